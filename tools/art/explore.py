"""The side-view course "Explore": ground tiles, animated water, the sky and two hill layers for
the parallax background, the patrolling crab and the goal flag; and the foliage (grass tufts and
bushes) that bends around the player on the island."""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

from drawing import INK, Canvas, hex_colour, mix, outline_of, shade, with_alpha

GRASS = hex_colour("6fc25a")
DIRT = hex_colour("b07a4a")
WATER = hex_colour("3f9fd6")
SKY_TOP = hex_colour("7ec8f2")
SKY_LOW = hex_colour("d8f1fb")
CRAB = hex_colour("f06a4e")
TILE = 128
WATER_FRAMES = 4
CRAB_FRAMES = 4


def _pebbles(c, rng, count, y0, y1):
    for _ in range(count):
        x, y = rng.uniform(0, TILE), rng.uniform(y0, y1)
        r = rng.uniform(2, 5)
        tone = shade(DIRT, rng.uniform(-0.25, 0.2))
        for dx in (-TILE, 0, TILE):
            c.ellipse(x + dx, y, r, r * 0.7, tone)


def ground_fill():
    """Dirt, seamless in both directions."""
    rng = random.Random(501)
    c = Canvas(TILE, TILE, background=DIRT)
    for _ in range(14):
        x, y = rng.uniform(0, TILE), rng.uniform(0, TILE)
        r = rng.uniform(10, 22)
        tone = with_alpha(shade(DIRT, rng.uniform(-0.12, 0.1)), 140)
        for dx in (-TILE, 0, TILE):
            for dy in (-TILE, 0, TILE):
                c.ellipse(x + dx, y + dy, r, r * 0.6, tone)
    _pebbles(c, rng, 18, 6, TILE - 6)
    return c.result().convert("RGB")


def ground_top():
    """A grass lip over dirt, seamless across: the top row of a platform."""
    rng = random.Random(502)
    c = Canvas(TILE, TILE, background=DIRT)
    _pebbles(c, rng, 10, 50, TILE - 6)
    edge = [(x, 34 + 4 * math.sin(2 * math.pi * 2 * x / TILE)) for x in range(0, TILE + 1, 4)]
    c.polygon([(0, 0)] + edge + [(TILE, 0)], shade(GRASS, -0.25))
    lip = [(x, y - 6) for x, y in edge]
    c.polygon([(0, 0)] + lip + [(TILE, 0)], GRASS)
    for i in range(16):
        x = (i + 0.5) * TILE / 16
        c.line([(x, 10), (x + rng.uniform(-3, 3), 2)], shade(GRASS, 0.3), 2)
    return c.result().convert("RGB")


def water(frame):
    """Water with crests that travel one tile to the right over the frames; loops."""
    c = Canvas(TILE, TILE, background=WATER)
    phase = 2 * math.pi * frame / WATER_FRAMES
    for row in range(4):
        y = 18 + row * 30
        pts = [(x, y + 4 * math.sin(2 * math.pi * 2 * x / TILE - phase + row))
               for x in range(0, TILE + 1, 4)]
        c.line(pts, shade(WATER, 0.35 - row * 0.06), 3)
    top = [(x, 6 + 3 * math.sin(2 * math.pi * 2 * x / TILE - phase)) for x in range(0, TILE + 1, 4)]
    c.polygon([(0, 0)] + top + [(TILE, 0)], (0, 0, 0, 0))
    c.line(top, shade(WATER, 0.6), 3)
    img = c.result()
    # The band above the surface stays clear, so the sky shows over the water.
    return img


def sky():
    """A tall gradient with a few soft clouds, stretched behind the course."""
    w, h = 512, 512
    img = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(SKY_TOP, SKY_LOW, y / (h - 1)))
    clouds = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    cd = ImageDraw.Draw(clouds)
    rng = random.Random(503)
    for _ in range(7):
        x, y = rng.uniform(40, w - 40), rng.uniform(40, h * 0.55)
        for _ in range(5):
            r = rng.uniform(18, 34)
            ox, oy = rng.uniform(-40, 40), rng.uniform(-8, 8)
            cd.ellipse([x + ox - r * 1.6, y + oy - r, x + ox + r * 1.6, y + oy + r],
                       fill=(255, 255, 255, 200))
    img.alpha_composite(clouds.filter(ImageFilter.GaussianBlur(6)))
    return img.convert("RGB")


def hills(seed, colour, height, bumps):
    """A band of round hills, seamless across, clear above them."""
    w, h = 1024, 256
    c = Canvas(w, h, ss=2)
    rng = random.Random(seed)
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(2)]

    def top(x):
        t = 2 * math.pi * x / w
        return h - height * (0.7 + 0.22 * math.sin(bumps * t + phases[0]) +
                             0.06 * math.sin(2 * bumps * t + phases[1]))
    outline = [(x, top(x)) for x in range(0, w + 1, 8)]
    c.polygon(outline + [(w, h), (0, h)], colour)
    c.line(outline, shade(colour, 0.18), 3)
    return c.result()


def hills_fill(colour):
    """The hills' colour below the band, to fill the view under it."""
    return Image.new("RGB", (32, 32), colour[:3])


def crab(frame):
    """The patrolling crab, side-on, legs stepping; 128 x 96, feet on the bottom rows."""
    c = Canvas(128, 96)
    t = 2 * math.pi * frame / CRAB_FRAMES
    leg = outline_of(CRAB)
    for i in range(3):
        for side in (-1, 1):
            x0 = 64 + side * (14 + i * 9)
            lift = 4 * max(0.0, math.sin(t + i * 2.1 + (0 if side < 0 else math.pi)))
            c.line([(x0, 62), (x0 + side * 12, 76 - lift), (x0 + side * 16, 93 - lift)], leg, 5)
    for side in (-1, 1):
        snap = 3 * math.sin(t * 2) if side > 0 else 0
        c.line([(64 + side * 26, 52), (64 + side * 40, 36)], leg, 6)
        c.ellipse(64 + side * 44, 30 - snap, 12, 10, CRAB, outline_of(CRAB), 2.5)
    c.ellipse(64, 60, 34, 22, CRAB, outline_of(CRAB), 3)
    c.ellipse(58, 54, 18, 8, shade(CRAB, 0.3))
    for side in (-1, 1):
        c.line([(64 + side * 8, 42), (64 + side * 10, 28)], leg, 4)
        c.circle(64 + side * 10, 26, 6, hex_colour("ffffff"), INK, 2)
        c.circle(64 + side * 11, 26, 2.8, INK)
    return c.result()


def goal_flag():
    c = Canvas(96, 192)
    c.rrect(20, 10, 28, 190, 3, hex_colour("e8e2d0"), INK, 2.5)
    flag = hex_colour("ffcf3f")
    c.polygon([(28, 16), (86, 34), (28, 56)], flag, outline_of(flag), 2.5)
    c.circle(24, 12, 7, flag, outline_of(flag), 2)
    return c.result()


def grass_tuft():
    """A tuft of blades rooted on the bottom row; the game bends it from the bottom up."""
    c = Canvas(96, 64)
    rng = random.Random(504)
    for i in range(11):
        x = 14 + i * 6.8 + rng.uniform(-2, 2)
        lean = rng.uniform(-10, 10)
        tip = rng.uniform(10, 26)
        tone = shade(GRASS, rng.uniform(-0.2, 0.2))
        c.polygon([(x - 3.5, 64), (x + 3.5, 64), (x + lean, tip)], tone, outline_of(GRASS), 1.2)
    return c.result()


def bush():
    c = Canvas(160, 128)
    leaf = hex_colour("4fa34a")
    for cx, cy, r in ((48, 86, 34), (112, 86, 34), (80, 62, 42), (80, 96, 36)):
        c.circle(cx, cy, r, leaf, outline_of(leaf), 3)
    for cx, cy, r in ((62, 52, 14), (98, 60, 10), (44, 80, 9)):
        c.circle(cx, cy, r, shade(leaf, 0.25))
    for cx, cy in ((58, 90), (104, 78), (82, 104)):
        c.circle(cx, cy, 5, hex_colour("f25f7a"), outline_of(hex_colour("f25f7a")), 1.5)
    return c.result()


def explore_frames():
    out = [("explore/ground_top.png", ground_top()), ("explore/ground_fill.png", ground_fill())]
    out += [(f"explore/water_{i}.png", water(i)) for i in range(WATER_FRAMES)]
    out += [("explore/sky.png", sky()),
            ("explore/hills_far.png", hills(505, hex_colour("a6d7b8"), 200, 3)),
            ("explore/hills_near.png", hills(506, hex_colour("79bf7d"), 140, 5)),
            ("explore/hills_far_fill.png", hills_fill(hex_colour("a6d7b8"))),
            ("explore/hills_near_fill.png", hills_fill(hex_colour("79bf7d")))]
    out += [(f"explore/crab_walk_{i}.png", crab(i)) for i in range(CRAB_FRAMES)]
    out.append(("explore/goal_flag.png", goal_flag()))
    return out


def foliage_frames():
    return [("foliage/grass_tuft.png", grass_tuft()), ("foliage/bush.png", bush())]
