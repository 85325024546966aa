"""Seamless ground tiles. Every mark is drawn at its place and wrapped across the edges, and the
blur runs over a 3 x 3 repeat of the tile, so the tile repeats without a visible seam."""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

from drawing import hex_colour, mix, shade

SIZE = 256
SS = 2  # marks are drawn at twice the size and reduced, for smooth edges


def _wrapped(draw_one):
    for dx in (-SIZE, 0, SIZE):
        for dy in (-SIZE, 0, SIZE):
            draw_one(dx, dy)


def _blur_wrapped(img, radius):
    w, h = img.size
    tiled = Image.new(img.mode, (w * 3, h * 3))
    for i in range(3):
        for j in range(3):
            tiled.paste(img, (i * w, j * h))
    return tiled.filter(ImageFilter.GaussianBlur(radius)).crop((w, h, 2 * w, 2 * h))


def _blotches(img, rng, base, count, spread):
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    for _ in range(count):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        r = rng.uniform(12, 34)
        tone = shade(base, rng.uniform(-spread, spread))
        colour = tone[:3] + (rng.randint(60, 120),)
        _wrapped(lambda dx, dy: d.ellipse([(x + dx - r) * SS, (y + dy - r * 0.7) * SS,
                                           (x + dx + r) * SS, (y + dy + r * 0.7) * SS],
                                          fill=colour))
    layer = _blur_wrapped(layer, 10 * SS)
    img.alpha_composite(layer)


def _speckles(rng, d, count, radii, dark, light, dark_share):
    """Small grains scattered over the tile: `dark_share` of them dark, the rest light."""
    for _ in range(count):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        r = rng.uniform(*radii)
        colour = dark if rng.random() < dark_share else light
        _wrapped(lambda dx, dy: d.ellipse([(x + dx - r) * SS, (y + dy - r) * SS,
                                           (x + dx + r) * SS, (y + dy + r) * SS], fill=colour))


def _ground(seed, base, blotches, spread):
    """A fresh tile of the base colour with soft lighter and darker patches."""
    rng = random.Random(seed)
    img = Image.new("RGBA", (SIZE * SS, SIZE * SS), base)
    _blotches(img, rng, base, blotches, spread)
    return rng, img, ImageDraw.Draw(img)


def grass():
    base = hex_colour("7cc46a")
    rng, img, d = _ground(1201, base, 46, 0.12)
    light, dark = shade(base, 0.22), shade(base, -0.2)
    for _ in range(520):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        length = rng.uniform(4, 8)
        lean = rng.uniform(-0.5, 0.5)
        colour = light if rng.random() < 0.55 else dark
        _wrapped(lambda dx, dy: d.line([((x + dx) * SS, (y + dy) * SS),
                                        ((x + dx + lean * length) * SS,
                                         (y + dy - length) * SS)], fill=colour, width=SS * 2))
    for _ in range(14):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        colour = hex_colour("fff3c4") if rng.random() < 0.6 else hex_colour("f7a8c4")
        _wrapped(lambda dx, dy: d.ellipse([(x + dx - 2) * SS, (y + dy - 2) * SS,
                                           (x + dx + 2) * SS, (y + dy + 2) * SS], fill=colour))
    return img.resize((SIZE, SIZE), Image.BOX).convert("RGB")


def sand():
    base = hex_colour("ead39c")
    rng, img, d = _ground(2203, base, 40, 0.06)
    ripple = mix(base, hex_colour("c9a96a"), 0.55)
    # Ripples repeat 8 times down the tile and 2 or 3 times across it, so they wrap exactly.
    for row in range(8):
        y0 = row * SIZE / 8 + rng.uniform(-4, 4)
        waves = rng.choice((2, 3))
        phase = rng.uniform(0, 2 * math.pi)
        points = [(x * SS, (y0 + 3.5 * math.sin(2 * math.pi * waves * x / SIZE + phase)) * SS)
                  for x in range(0, SIZE + 1, 2)]
        for dy in (-SIZE, 0, SIZE):
            d.line([(px, py + dy * SS) for px, py in points], fill=ripple, width=SS * 2,
                   joint="curve")
    _speckles(rng, d, 380, (0.6, 1.4), shade(base, -0.25), shade(base, 0.4), 0.6)
    return img.resize((SIZE, SIZE), Image.BOX).convert("RGB")


def path():
    """Trodden earth with small pebbles, for the paths over the grass."""
    base = hex_colour("cfa46a")
    rng, img, d = _ground(3307, base, 44, 0.08)
    for _ in range(150):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        rx, ry = rng.uniform(2.0, 4.5), rng.uniform(1.5, 3.2)
        stone = mix(hex_colour("b9ab9a"), base, rng.uniform(0.0, 0.4))
        _wrapped(lambda dx, dy: d.ellipse([(x + dx - rx) * SS, (y + dy - ry) * SS,
                                           (x + dx + rx) * SS, (y + dy + ry) * SS],
                                          fill=shade(stone, -0.3)))
        _wrapped(lambda dx, dy: d.ellipse([(x + dx - rx + 0.6) * SS, (y + dy - ry + 0.2) * SS,
                                           (x + dx + rx - 0.6) * SS, (y + dy + ry - 0.8) * SS],
                                          fill=stone))
    _speckles(rng, d, 420, (0.6, 1.3), shade(base, -0.22), shade(base, 0.3), 0.6)
    return img.resize((SIZE, SIZE), Image.BOX).convert("RGB")


def terrain_frames():
    return [("terrain/grass.png", grass()), ("terrain/sand.png", sand()),
            ("terrain/path.png", path())]
