"""The island's buildings and the pieces made with them: the shop's hut, the level gate's arch
with its fence and its sign, and a rowing boat on the beach. Each stands on its bottom rows."""

import math

from drawing import INK, Canvas, hex_colour, outline_of, shade
from items import coin, star_points

WOOD = hex_colour("c58b4e")
WOOD_DARK = hex_colour("8d5a2b")
THATCH = hex_colour("e6b85c")
AWNING = hex_colour("ef5350")
CREAM = hex_colour("fff4d6")
STONE = hex_colour("b0a99f")
GOLD = hex_colour("f5c542")
LOCK = hex_colour("90a4ae")
BOAT = hex_colour("4f9fd6")
WHITE = hex_colour("ffffff")


def _planks(c, x0, y0, x1, y1, colour, step):
    """A wall of upright planks with their seams."""
    c.rrect(x0, y0, x1, y1, 4, colour, outline_of(colour), 3)
    x = x0 + step
    while x < x1 - step / 2:
        c.line([(x, y0 + 3), (x, y1 - 3)], shade(colour, -0.18), 2)
        x += step


def hut():
    """The shop: a wooden hut under a thatched roof, a striped awning over its counter and a coin
    sign on the roof; 320 x 288, its door in the middle."""
    c = Canvas(320, 288)
    # Stilts and the floor's edge, then the walls.
    for x in (52, 268):
        c.rrect(x - 8, 236, x + 8, 286, 3, WOOD_DARK, outline_of(WOOD_DARK), 3)
    c.rrect(34, 232, 286, 248, 4, WOOD_DARK, outline_of(WOOD_DARK), 3)
    _planks(c, 44, 120, 276, 236, WOOD, 20)
    # The door, open, with the shop's warm inside showing.
    c.rrect(136, 146, 184, 236, 8, shade(WOOD_DARK, -0.35), outline_of(WOOD_DARK), 3)
    c.rrect(142, 152, 178, 236, 6, hex_colour("ffcf7a"))
    c.circle(172, 196, 3, WOOD_DARK)
    # Counters either side of the door with goods on them.
    for x0, x1 in ((56, 124), (196, 264)):
        c.rrect(x0, 150, x1, 206, 5, shade(WOOD_DARK, -0.3), outline_of(WOOD_DARK), 3)
        c.rrect(x0 - 4, 200, x1 + 4, 214, 4, WOOD, outline_of(WOOD), 3)
    for cx, colour in ((74, hex_colour("ef4f5f")), (98, hex_colour("66bb6a")),
                       (216, hex_colour("56c2f0")), (244, hex_colour("ffb74d"))):
        c.circle(cx, 188, 10, colour, outline_of(colour), 2)
        c.circle(cx - 3, 184, 3.5, shade(colour, 0.5))
    # The striped awnings with scalloped edges.
    for x0, x1 in ((48, 132), (188, 272)):
        stripes = 4
        w = (x1 - x0) / stripes
        c.polygon([(x0 - 6, 150), (x0 + 6, 128), (x1 - 6, 128), (x1 + 6, 150)], AWNING,
                  outline_of(AWNING), 3)
        for i in range(stripes):
            if i % 2 == 0:
                continue
            a, b = x0 + i * w, x0 + (i + 1) * w
            c.polygon([(a - 6 + 12 * i / stripes, 150), (a + 6 - 0 * i, 128), (b, 128),
                       (b - 6 + 12 * (i + 1) / stripes, 150)], CREAM)
        for i in range(stripes):
            cx = x0 + (i + 0.5) * w
            c.pie(cx, 150, w / 2, 0, 180, AWNING if i % 2 == 0 else CREAM)
    # The thatched roof, overhanging, with rows of straw.
    roof = [(160, 18), (310, 128), (10, 128)]
    c.polygon(roof, THATCH, outline_of(THATCH), 3)
    for k in range(1, 5):
        y = 18 + k * 22
        half = (y - 18) * 150 / 110
        c.line([(160 - half + 8, y), (160 + half - 8, y)], shade(THATCH, -0.18), 2.5)
    for k in range(13):
        x = 22 + k * 23
        c.line([(x, 122), (x + 4, 132)], shade(THATCH, -0.25), 2.5)
    c.polygon([(160, 26), (200, 58), (120, 58)], shade(THATCH, 0.25))
    # The sign on the roof: a coin on a round board.
    c.circle(160, 80, 27, CREAM, outline_of(WOOD), 3)
    coin(c, 160, 80, 20)
    return c.result()


def arch():
    """The level gate: a wooden arch with a closed double gate and a star on its top beam;
    288 x 288, the gate's middle at the bottom centre."""
    c = Canvas(288, 288)
    # Posts with stone feet.
    for x in (40, 248):
        c.rrect(x - 14, 70, x + 14, 270, 5, WOOD_DARK, outline_of(WOOD_DARK), 3)
        c.line([(x - 4, 80), (x - 4, 260)], shade(WOOD_DARK, 0.2), 3)
        c.rrect(x - 22, 252, x + 22, 286, 6, STONE, outline_of(STONE), 3)
    # The beams over the way, the upper one curved.
    c.rrect(18, 72, 270, 94, 6, WOOD, outline_of(WOOD), 3)
    top = [(10 + 268 * k / 24, 48 - 18 * math.sin(math.pi * k / 24)) for k in range(25)]
    bottom = [(x, y + 22) for x, y in reversed(top)]
    c.polygon(top + bottom, WOOD, outline_of(WOOD), 3)
    c.line([(x, y + 6) for x, y in top[2:-2]], shade(WOOD, 0.25), 3)
    # The star at the top, gold, for the levels to earn.
    c.polygon(star_points(144, 34, 22, 10), GOLD, outline_of(GOLD), 3)
    c.polygon(star_points(144, 32, 12, 5.5), shade(GOLD, 0.4))
    # The closed gate: two leaves of boards with a cross brace each, a ring between them.
    for x0, x1, brace in ((56, 142, 1), (146, 232, -1)):
        top_y = 168
        c.rrect(x0, top_y, x1, 266, 4, WOOD, outline_of(WOOD), 3)
        for x in range(x0 + 17, x1 - 8, 17):
            c.line([(x, top_y + 4), (x, 262)], shade(WOOD, -0.2), 2)
        c.rrect(x0 + 2, top_y + 14, x1 - 2, top_y + 26, 3, WOOD_DARK)
        c.rrect(x0 + 2, 240, x1 - 2, 252, 3, WOOD_DARK)
        a, b = (x0 + 6, 246), (x1 - 6, top_y + 20)
        if brace < 0:
            a, b = (x1 - 6, 246), (x0 + 6, top_y + 20)
        c.capsule(a, b, 5, WOOD_DARK)
    c.circle(144, 214, 9, None, LOCK, 3.5)
    return c.result()


def fence():
    """A stretch of picket fence beside the gate, 224 x 112."""
    c = Canvas(224, 112)
    for y in (46, 82):
        c.rrect(4, y, 220, y + 12, 4, WOOD_DARK, outline_of(WOOD_DARK), 2.5)
    for k in range(7):
        x = 16 + k * 32
        c.polygon([(x - 11, 108), (x - 11, 30), (x, 14), (x + 11, 30), (x + 11, 108)], WOOD,
                  outline_of(WOOD), 2.5)
        c.line([(x - 4, 34), (x - 4, 102)], shade(WOOD, 0.22), 2.5)
    return c.result()


def gate_sign():
    """The gate's sign over the keeper: a board on two ropes, a padlock and "LEVELS"; 192 x 144,
    hung from its top edge."""
    c = Canvas(192, 144)
    for x in (36, 156):
        c.line([(x, 2), (x, 34)], shade(WOOD_DARK, -0.2), 3)
    c.rrect(8, 30, 184, 136, 14, CREAM, outline_of(WOOD), 4)
    c.rrect(16, 38, 176, 128, 10, shade(CREAM, -0.05))
    # The padlock.
    c.arc(50, 72, 14, 180, 360, LOCK, 6)
    c.rrect(32, 70, 68, 108, 6, GOLD, outline_of(GOLD), 2.5)
    c.circle(50, 85, 4.5, INK)
    c.rrect(48, 86, 52, 98, 1.5, INK)
    c.text(124, 68, "LEVELS", 23, WOOD_DARK)
    for i, x in enumerate((98, 124, 150)):
        c.circle(x, 106, 12, GOLD if i == 0 else shade(CREAM, -0.2), outline_of(GOLD), 2)
        c.text(x, 106, str(i + 1), 15, INK if i == 0 else shade(INK, 0.45))
    return c.result()


def boat():
    """A rowing boat pulled up on the sand, 192 x 96."""
    c = Canvas(192, 96)
    hull = [(6, 40), (186, 40), (168, 86), (26, 86)]
    c.polygon(hull, BOAT, outline_of(BOAT), 3)
    c.polygon([(8, 40), (184, 40), (180, 50), (12, 50)], WHITE)
    c.polygon([(22, 74), (172, 74), (168, 86), (26, 86)], shade(BOAT, -0.2))
    c.rrect(40, 30, 152, 42, 4, WOOD, outline_of(WOOD), 2.5)
    # An oar resting across it.
    c.capsule((30, 22), (150, 58), 3.5, WOOD_DARK, outline_of(WOOD_DARK), 2)
    c.ellipse(158, 62, 14, 6, WOOD, outline_of(WOOD), 2)
    return c.result()


def building_frames():
    return [("scenery/hut.png", hut()), ("scenery/arch.png", arch()),
            ("scenery/fence.png", fence()), ("scenery/gate_sign.png", gate_sign()),
            ("scenery/boat.png", boat())]
