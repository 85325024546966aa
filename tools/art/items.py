"""Tokens, the coin icon, badges and the soft shadow."""

import math

from PIL import Image, ImageDraw, ImageFilter

from drawing import INK, Canvas, hex_colour, outline_of, shade, with_alpha

GOLD = hex_colour("f5c542")
TOKEN = hex_colour("56c2f0")
WHITE = hex_colour("ffffff")


def star_points(cx, cy, outer, inner, points=5, rotation=-90.0, squash=1.0):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180.0 / points)
        out.append((cx + r * math.cos(a) * squash, cy + r * math.sin(a)))
    return out


def sparkle(c, cx, cy, size, colour):
    """A four-pointed glint."""
    c.polygon(star_points(cx, cy, size, size * 0.28, 4, -90), colour)


def coin(c, cx, cy, r):
    c.circle(cx, cy, r, GOLD, outline_of(GOLD), max(1.5, r / 11))
    c.circle(cx, cy, r * 0.74, shade(GOLD, -0.12))
    c.circle(cx, cy, r * 0.66, shade(GOLD, 0.05))
    c.polygon(star_points(cx, cy, r * 0.46, r * 0.2), shade(GOLD, -0.2))
    c.arc(cx, cy, r * 0.86, 200, 250, shade(GOLD, 0.6), max(1.2, r / 12))


def coin_icon():
    c = Canvas(64, 64)
    coin(c, 32, 32, 27)
    return c.result()


def _token_star(c, cx, cy, squash, back):
    body = shade(TOKEN, -0.2) if back else TOKEN
    squash = max(squash, 0.12)
    c.polygon(star_points(cx, cy, 25, 12, squash=squash), body, outline_of(TOKEN), 2.5)
    c.polygon(star_points(cx, cy - 1, 15, 7.5, squash=squash), shade(body, 0.35))


IDLE_FRAMES = 8
COLLECT_FRAMES = 6


def token_idle(i):
    """One turn of the token about its upright axis, with a gentle bob."""
    c = Canvas(64, 64)
    turn = math.cos(2 * math.pi * i / IDLE_FRAMES)
    bob = -2.0 * math.sin(2 * math.pi * i / IDLE_FRAMES)
    _token_star(c, 32, 32 + bob, abs(turn), turn < 0)
    if i in (0, 1):
        sparkle(c, 45, 16 + bob, 6 - 2 * i, WHITE)
    return c.result()


def token_collect(i):
    """The token swells, rises and fades while glints fly out; the last frame is almost empty."""
    c = Canvas(64, 64)
    t = i / (COLLECT_FRAMES - 1)
    layer = Canvas(64, 64)
    scale = 1.0 + 0.45 * t
    cy = 32 - 6 * t
    layer.polygon(star_points(32, cy, 25 * scale * 0.8, 12 * scale * 0.8), TOKEN,
                  outline_of(TOKEN), 2.5)
    layer.polygon(star_points(32, cy - 1, 15 * scale * 0.8, 7.5 * scale * 0.8), shade(TOKEN, 0.5))
    fade = layer.img.getchannel("A").point(lambda a: round(a * (1 - t) ** 1.5))
    layer.img.putalpha(fade)
    c.img.alpha_composite(layer.img)
    for k in range(6):
        a = math.radians(k * 60 - 90)
        d = 8 + 20 * t
        glint = with_alpha(WHITE if k % 2 == 0 else shade(TOKEN, 0.5), round(255 * (1 - t * 0.85)))
        sparkle(c, 32 + d * math.cos(a), cy + d * math.sin(a), 3 + 3 * math.sin(math.pi * t), glint)
    return c.result()


def token_frames():
    out = [(f"token/token_idle_{i}.png", token_idle(i)) for i in range(IDLE_FRAMES)]
    out += [(f"token/token_collect_{i}.png", token_collect(i)) for i in range(COLLECT_FRAMES)]
    return out


def _badge_base(c, colour, caption):
    ribbon = shade(colour, -0.15)
    for side in (-1, 1):
        x = 64 + side * 18
        c.polygon([(x - 12, 84), (x + 12, 84), (x + 12 + side * 6, 122), (x + side * 6, 114),
                   (x - 12 + side * 6, 122)], ribbon, outline_of(ribbon))
    c.polygon(star_points(64, 56, 50, 44, 16, -90), GOLD, outline_of(GOLD), 2.5)
    c.circle(64, 56, 40, colour, outline_of(colour), 2.5)
    c.circle(64, 56, 34, shade(colour, 0.18))
    c.rrect(28, 84, 100, 104, 10, WHITE, outline_of(colour), 2.5)
    c.text(64, 94.5, caption, 14, outline_of(colour))


def badge_complete_lv1_quiz():
    c = Canvas(128, 128)
    green = hex_colour("4caf50")
    _badge_base(c, green, "LEVEL 1")
    c.line([(46, 56), (59, 69), (83, 42)], outline_of(green), 13)
    c.line([(46, 56), (59, 69), (83, 42)], WHITE, 7.5)
    return c.result()


def badge_collect_4000_coins():
    c = Canvas(128, 128)
    orange = hex_colour("f0932b")
    _badge_base(c, orange, "4000")
    for dx, dy in ((-10, 10), (10, 10), (0, -6)):
        coin(c, 64 + dx, 52 + dy, 14)
    return c.result()


def badge_complete_quiz_10s():
    c = Canvas(128, 128)
    blue = hex_colour("3d8bd9")
    _badge_base(c, blue, "10 s")
    face = WHITE
    c.rrect(59, 22, 69, 30, 2, GOLD, outline_of(GOLD), 2)
    c.circle(64, 56, 22, face, outline_of(blue), 3)
    for k in range(12):
        a = math.radians(k * 30)
        r0 = 16 if k % 3 else 13
        c.line([(64 + r0 * math.cos(a), 56 + r0 * math.sin(a)),
                (64 + 19 * math.cos(a), 56 + 19 * math.sin(a))], outline_of(blue), 1.6)
    # Ten seconds of a minute is a sixth of the dial: the hand and a wedge show it.
    c.pie(64, 56, 15, -90, -30, shade(blue, 0.4))
    hand = math.radians(-30)
    c.line([(64, 56), (64 + 15 * math.cos(hand), 56 + 15 * math.sin(hand))], hex_colour("e8505b"),
           3)
    c.circle(64, 56, 3, outline_of(blue))
    return c.result()


def badge_skin():
    c = Canvas(128, 128)
    purple = hex_colour("8e5cd9")
    _badge_base(c, purple, "SKIN")
    hat, band = hex_colour("e3c58f"), hex_colour("c0392b")
    c.rrect(44, 30, 84, 60, 14, hat, outline_of(hat))
    c.ellipse(64, 60, 32, 8, hat, outline_of(hat))
    c.rrect(44, 49, 84, 56, 2, band)
    c.ellipse(62, 34, 12, 3, shade(hat, 0.3))
    sparkle(c, 88, 32, 7, WHITE)
    return c.result()


def badge_max_upgrade():
    c = Canvas(128, 128)
    red = hex_colour("e8505b")
    _badge_base(c, red, "MAX")
    heart = []
    for k in range(0, 180, 2):
        t = math.radians(k * 2)
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        heart.append((64 + x * 1.25, 56 + y * 1.25))
    c.polygon(heart, WHITE, outline_of(red), 2.5)
    c.polygon([(64, 39), (76, 52), (69, 52), (69, 65), (59, 65), (59, 52), (52, 52)], red)
    return c.result()


def badge_frames():
    return [
        ("badge/badge_complete_lv1_quiz.png", badge_complete_lv1_quiz()),
        ("badge/badge_collect_4000_coins.png", badge_collect_4000_coins()),
        ("badge/badge_complete_quiz_10s.png", badge_complete_quiz_10s()),
        ("badge/badge_skin.png", badge_skin()),
        ("badge/badge_max_upgrade.png", badge_max_upgrade()),
    ]


def shadow():
    """A soft dark ellipse to lay under a character's feet."""
    w, h = 128, 48
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).ellipse([14, 10, w - 14, h - 10], fill=120)
    alpha = img.filter(ImageFilter.GaussianBlur(6))
    out = Image.new("RGBA", (w, h), INK + (0,))
    out.putalpha(alpha)
    return out


def coin_frames():
    return [("ui/coin.png", coin_icon())]


def shadow_frames():
    return [("fx/shadow.png", shadow())]
