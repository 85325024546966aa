"""The island's standing scenery and the health pickup: trees, palms, rocks, flowers, a signpost
and the heart that bobs and glows."""

import math

from PIL import ImageFilter

from drawing import Canvas, hex_colour, outline_of, shade, with_alpha

LEAF = hex_colour("4caf50")
LEAF_DARK = hex_colour("2e7d32")
BARK = hex_colour("8d6e63")
STONE = hex_colour("9e9e9e")
WOOD = hex_colour("c58b4e")
HEART = hex_colour("ef4f5f")
WHITE = hex_colour("ffffff")
PETALS = [hex_colour("ffd54f"), hex_colour("f48fb1"), hex_colour("90caf9")]

HEART_FRAMES = 8


def tree():
    """A round-crowned tree, 160 x 224, its trunk's foot on the bottom rows."""
    c = Canvas(160, 224)
    c.rrect(68, 120, 92, 222, 8, BARK, outline_of(BARK), 3)
    for cx, cy, r in ((80, 70, 54), (46, 104, 36), (114, 104, 36), (80, 118, 40)):
        c.circle(cx, cy, r, LEAF, outline_of(LEAF), 3)
    for cx, cy, r in ((80, 70, 54), (46, 104, 36), (114, 104, 36), (80, 118, 40)):
        c.circle(cx - r * 0.25, cy - r * 0.3, r * 0.45, shade(LEAF, 0.18))
    return c.result()


def pine():
    """A pointed tree, 128 x 224, for variety along the coast."""
    c = Canvas(128, 224)
    c.rrect(54, 168, 74, 222, 6, BARK, outline_of(BARK), 3)
    for top, bottom, half in ((8, 90, 36), (50, 136, 48), (92, 182, 60)):
        c.polygon([(64, top), (64 + half, bottom), (64 - half, bottom)], LEAF_DARK,
                  outline_of(LEAF_DARK), 3)
        c.polygon([(64, top + 10), (64 - half * 0.55, bottom - 8), (58, bottom - 8)],
                  shade(LEAF_DARK, 0.2))
    return c.result()


def rock():
    """A boulder, 128 x 96, resting on the bottom rows."""
    c = Canvas(128, 96)
    c.polygon([(10, 94), (22, 44), (52, 16), (92, 22), (118, 56), (122, 94)], STONE,
              outline_of(STONE), 3)
    c.polygon([(30, 50), (54, 26), (84, 30), (60, 48)], shade(STONE, 0.25))
    c.polygon([(80, 94), (104, 60), (118, 94)], shade(STONE, -0.15))
    return c.result()


def flower(i):
    """A small flower, 48 x 48, its stem's foot on the bottom rows."""
    c = Canvas(48, 48)
    c.line([(24, 46), (24, 24)], LEAF_DARK, 3)
    c.ellipse(17, 36, 6, 3, LEAF)
    petal = PETALS[i % len(PETALS)]
    for k in range(5):
        a = 2 * math.pi * k / 5
        c.circle(24 + 8 * math.cos(a), 18 + 8 * math.sin(a), 6, petal, outline_of(petal), 1.5)
    c.circle(24, 18, 5, hex_colour("ffb300"))
    return c.result()


def signpost():
    """A wooden signpost with an arrow board, 96 x 144, its post's foot on the bottom rows."""
    c = Canvas(96, 144)
    c.rrect(42, 40, 54, 142, 4, shade(WOOD, -0.2), outline_of(WOOD), 3)
    c.polygon([(8, 22), (74, 22), (90, 40), (74, 58), (8, 58)], WOOD, outline_of(WOOD), 3)
    for y in (32, 40, 48):
        c.line([(18, y), (66, y)], shade(WOOD, -0.25), 2.5)
    return c.result()


def _heart_points(cx, cy, size):
    pts = []
    for k in range(48):
        t = 2 * math.pi * k / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 16, cy - y * size / 16))
    return pts


def heart(i):
    """A health pickup, 64 x 64: a heart that bobs and glows over the loop of frames."""
    phase = 2 * math.pi * i / HEART_FRAMES
    bob = -3.0 * math.sin(phase)
    glow = 0.5 + 0.5 * math.cos(phase)
    halo = Canvas(64, 64)
    halo.circle(32, 32 + bob, 22 + 4 * glow, with_alpha(hex_colour("ffd0d6"), int(70 + 90 * glow)))
    image = halo.result().filter(ImageFilter.GaussianBlur(5))
    c = Canvas(64, 64)
    c.polygon(_heart_points(32, 31 + bob, 19), HEART, outline_of(HEART), 2.5)
    c.ellipse(24, 24 + bob, 5, 4, shade(HEART, 0.55))
    image.alpha_composite(c.result())
    return image


PALM_TRUNK = hex_colour("b08456")
PALM_LEAF = hex_colour("5cbf4a")


def _frond(crown, angle, length, droop):
    """A palm frond bent down from the crown: its leaf outline, cut into a few broad leaflets
    along both edges, and its rib."""
    a = math.radians(angle)
    dx, dy = math.cos(a), math.sin(a) * 0.6

    def at(t):
        return (crown[0] + dx * length * t, crown[1] + dy * length * t + droop * t * t)

    steps = 14
    upper, lower = [], []
    for k in range(steps + 1):
        t = k / steps
        x, y = at(t)
        nx, ny = at(min(1.0, t + 0.02))
        px, py = at(max(0.0, t - 0.02))
        tx, ty = nx - px, ny - py
        n = math.hypot(tx, ty) or 1
        ox, oy = -ty / n, tx / n
        # Broad in the middle, pointed at the tip; every other point cut in, so the edge is
        # notched into leaflets that lean towards the tip.
        w = 17 * math.sin(math.pi * min(t * 1.1, 1.0)) ** 0.7
        cut = 0.45 if k % 2 else 1.0
        lean = 0 if k % 2 else 5
        upper.append((x + ox * w * cut + tx / n * lean, y + oy * w * cut + ty / n * lean))
        lower.append((x - ox * w * cut + tx / n * lean, y - oy * w * cut + ty / n * lean))
    return upper + lower[::-1], [at(k / 10) for k in range(11)]


def palm():
    """A palm leaning over the beach, 192 x 256, its trunk's foot on the bottom rows."""
    c = Canvas(192, 256)
    # The trunk: rings along a gentle curve from the foot to the crown.
    ring = 14
    for k in range(ring, -1, -1):
        t = k / ring
        x = 92 + 26 * math.sin(t * 1.3) - 8 * t
        y = 250 - t * 170
        r = 11 - 3.5 * t
        c.ellipse(x, y, r + 1, 8, PALM_TRUNK, outline_of(PALM_TRUNK), 2)
        c.line([(x - r * 0.7, y - 2), (x + r * 0.4, y - 2)], shade(PALM_TRUNK, 0.2), 2)
    crown = (110, 80)
    # Fronds round the crown, those behind drawn first in a darker green; all outlines go under
    # all leaves so the fronds join into one crown.
    fronds = [(250, 64, -4, True), (290, 64, -4, True), (212, 92, 30, True), (328, 92, 30, True),
              (180, 98, 50, False), (0, 98, 50, False), (142, 80, 44, False), (38, 80, 44, False)]
    drawn = [(_frond(crown, a, length, droop), back) for a, length, droop, back in fronds]
    for (leaf, _), _ in drawn:
        c.polygon(leaf, None, outline_of(PALM_LEAF), 2.5)
    for (leaf, rib), back in drawn:
        colour = shade(PALM_LEAF, -0.18) if back else PALM_LEAF
        c.polygon(leaf, colour)
        c.line(rib, shade(colour, 0.3), 2.5)
    for dx, dy in ((-8, 8), (6, 10), (-1, 16)):
        c.circle(crown[0] + dx, crown[1] + dy, 7, hex_colour("8d6e63"), outline_of(BARK), 2)
    return c.result()


def scenery_frames():
    out = [("scenery/tree.png", tree()), ("scenery/pine.png", pine()), ("scenery/palm.png", palm()),
           ("scenery/rock.png", rock()), ("scenery/signpost.png", signpost())]
    out += [(f"scenery/flower_{i}.png", flower(i)) for i in range(len(PETALS))]
    out += [(f"scenery/heart_{i}.png", heart(i)) for i in range(HEART_FRAMES)]
    return out
