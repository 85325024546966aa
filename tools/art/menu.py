"""The main menu's pictures: the sky and sea behind it, the title, and clouds.

The background changes only from top to bottom, so it stretches to any screen shape; the title
and the clouds keep their proportions and are placed by the menu's layout.
"""

from drawing import INK, Canvas, hex_colour, mix, outline_of, shade, with_alpha

WHITE = hex_colour("ffffff")
SKY_TOP, SKY_LOW = hex_colour("3f8fd8"), hex_colour("9ad8f2")
SEA_TOP, SEA_LOW = hex_colour("2fb3c4"), hex_colour("1d6f9c")
HORIZON = 0.62  # the horizon's height as a fraction of the picture, counted from the top


def background():
    w, h = 16, 512
    c = Canvas(w, h, ss=1)
    horizon = round(h * HORIZON)
    for y in range(h):
        if y < horizon:
            colour = mix(SKY_TOP, SKY_LOW, y / horizon)
        else:
            t = (y - horizon) / (h - horizon)
            colour = mix(SEA_TOP, SEA_LOW, t)
            # Soft bands of light on the water, thinner towards the horizon.
            if (y - horizon) % max(6, round(22 * t)) < 2 and t > 0.04:
                colour = mix(colour, WHITE, 0.18)
        c.draw.line([(0, y), (w, y)], fill=colour)
    # A thin bright line where the sky meets the sea.
    c.draw.line([(0, horizon), (w, horizon)], fill=mix(SKY_LOW, WHITE, 0.6))
    return c.result()


def title():
    """The word "quizworld" in chunky letters with an outline, over a coin-gold question badge."""
    c = Canvas(640, 210)
    gold, orange = hex_colour("ffd24a"), hex_colour("f28c28")
    # The badge: a round gold coin with a question mark, tilted behind the word's start.
    c.circle(74, 92, 62, shade(gold, -0.2), outline_of(gold), 5)
    c.circle(74, 86, 60, gold)
    c.circle(74, 86, 46, None, shade(gold, 0.35), 3)
    c.text(74, 88, "?", 84, orange, stroke=3, stroke_fill=outline_of(orange))
    # The word, with a drop shadow in the ink colour.
    word = "quizworld"
    size = 90
    x = 390
    c.text(x + 5, 102 + 7, word, size, with_alpha(INK, 150), stroke=9,
           stroke_fill=with_alpha(INK, 150))
    c.text(x, 102, word, size, WHITE, stroke=9, stroke_fill=INK + (255,))
    # A gold shine across the letters' lower half.
    shine = c.layer()
    shine.rrect(0, 112, 640, 160, 0, with_alpha(gold, 120))
    mask = c.layer()
    mask.text(x, 102, word, size, WHITE)
    c.composite_clipped(shine, mask)
    # A small sand island with a palm under the word's end.
    sand, leaf = hex_colour("f4d58d"), hex_colour("3fa45b")
    c.ellipse(540, 188, 56, 13, sand, outline_of(sand), 3)
    c.capsule((546, 184), (554, 154), 4, hex_colour("9a6a3f"), outline_of(hex_colour("9a6a3f")), 2)
    for dx, dy in ((-26, 6), (24, 4), (-14, -10), (16, -12)):
        c.polygon([(554, 154), (554 + dx, 154 + dy + 8), (554 + dx * 0.6, 154 + dy)], leaf,
                  outline_of(leaf), 2)
    return c.result()


def cloud():
    c = Canvas(256, 112)
    body = with_alpha(WHITE, 235)
    for cx, cy, r in ((70, 70, 34), (118, 52, 44), (170, 64, 36), (206, 78, 24), (40, 84, 22)):
        c.circle(cx, cy, r, body)
    c.rrect(30, 70, 226, 102, 16, body)
    c.rrect(40, 92, 220, 102, 6, with_alpha(hex_colour("d7e9f7"), 235))
    return c.result()


def menu_frames():
    return [("menu/background.png", background()), ("menu/title.png", title()),
            ("menu/cloud.png", cloud())]
