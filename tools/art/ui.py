"""Panels, buttons, the on-screen joystick and the health bar.

Panels and buttons are rounded rectangles whose corners and bottom lip fit inside a border of
SLICE pixels on every side, so they stretch to any size as 9-slice images.
"""

from drawing import INK, Canvas, hex_colour, shade, with_alpha

SLICE = 24
OW = 3
WHITE = hex_colour("ffffff")
INK_A = INK + (255,)


def panel(face, lip):
    c = Canvas(96, 96)
    c.rrect(OW, OW, 96 - OW, 96 - OW, 18, lip, INK_A, OW)
    c.rrect(OW, OW, 96 - OW, 96 - OW - 6, 18, face)
    c.rrect(OW + 8, OW + 5, 96 - OW - 8, OW + 9, 2, with_alpha(WHITE, 90))
    return c.result()


BUTTON_FACE = hex_colour("4cb6e8")
BUTTON_LIP = hex_colour("2f86b8")


def button(state):
    """normal, hover (lighter) or pressed (face pushed down onto a thinner lip)."""
    c = Canvas(128, 64)
    face = {"normal": BUTTON_FACE, "hover": shade(BUTTON_FACE, 0.2),
            "pressed": shade(BUTTON_FACE, -0.1)}[state]
    top = OW + (4 if state == "pressed" else 0)
    lip = 2 if state == "pressed" else 6
    c.rrect(OW, top, 128 - OW, 64 - OW, 16, BUTTON_LIP, INK_A, OW)
    c.rrect(OW, top, 128 - OW, 64 - OW - lip, 16, face)
    c.rrect(OW + 10, top + 5, 128 - OW - 10, top + 9, 2, with_alpha(WHITE, 110))
    return c.result()


def joystick_base():
    c = Canvas(192, 192)
    c.circle(96, 96, 88, with_alpha(WHITE, 70), with_alpha(WHITE, 170), 4)
    c.circle(96, 96, 60, None, with_alpha(WHITE, 60), 2)
    c.circle(96, 96, 60, with_alpha(WHITE, 70))
    arrow = with_alpha(WHITE, 190)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        tip = (96 + dx * 78, 96 + dy * 78)
        base = (96 + dx * 66, 96 + dy * 66)
        side = (dy * 10, dx * 10)
        c.polygon([tip, (base[0] + side[0], base[1] + side[1]),
                   (base[0] - side[0], base[1] - side[1])], arrow)
    return c.result()


def joystick_handle():
    c = Canvas(96, 96)
    c.circle(48, 50, 40, with_alpha(INK, 70))
    c.circle(48, 46, 40, with_alpha(WHITE, 235), with_alpha(INK, 200), 3)
    c.circle(48, 46, 30, with_alpha(hex_colour("dfe9f5"), 235))
    c.ellipse(40, 34, 12, 6, with_alpha(WHITE, 200))
    return c.result()


# The fill sits inside the frame with its top-left corner at FILL_INSET.
FILL_INSET = (8, 8)


def healthbar_frame():
    c = Canvas(256, 48)
    c.rrect(OW, OW, 256 - OW, 48 - OW, 14, hex_colour("3a2f4f"), INK_A, OW)
    c.rrect(FILL_INSET[0], FILL_INSET[1], 256 - FILL_INSET[0], 48 - FILL_INSET[1], 11,
            hex_colour("241d33"))
    return c.result()


def healthbar_fill():
    c = Canvas(240, 32)
    red = hex_colour("e8505b")
    c.rrect(0, 0, 240, 32, 11, red)
    lower, mask = c.layer(), c.layer()
    lower.rrect(0, 20, 240, 32, 0, shade(red, -0.15))
    mask.rrect(0, 0, 240, 32, 11, red)
    c.composite_clipped(lower, mask)
    c.rrect(8, 5, 232, 10, 2, with_alpha(WHITE, 110))
    return c.result()


GOLD = hex_colour("ffd35c")


def lock():
    """A padlock, 64 x 64: a level not bought yet."""
    c = Canvas(64, 64)
    c.arc(32, 28, 14, 180, 360, INK_A, 12)
    c.arc(32, 28, 14, 180, 360, hex_colour("c9d3e0"), 6)
    c.rrect(12, 27, 52, 60, 7, GOLD, INK_A, OW)
    c.circle(32, 41, 5, INK_A)
    c.rrect(30, 42, 34, 52, 1, INK_A)
    return c.result()


def speaker(playing):
    """A loudspeaker, 128 x 128, with sound waves while it plays."""
    c = Canvas(128, 128)
    body = WHITE
    c.polygon([(22, 48), (44, 48), (72, 24), (72, 104), (44, 80), (22, 80)], body, INK_A, 4)
    waves = GOLD if playing else with_alpha(WHITE, 70)
    for r in (18, 32, 46):
        c.arc(70, 64, r, -50, 50, waves, 7)
    return c.result()


def ui_frames():
    return [
        ("ui/panel.png", panel(hex_colour("fff6e0"), hex_colour("e6cf9f"))),
        ("ui/panel_dark.png", panel(hex_colour("2d3a55", 235), hex_colour("1f2840", 235))),
        ("ui/button_normal.png", button("normal")),
        ("ui/button_hover.png", button("hover")),
        ("ui/button_pressed.png", button("pressed")),
        ("ui/joystick_base.png", joystick_base()),
        ("ui/joystick_handle.png", joystick_handle()),
        ("ui/healthbar_frame.png", healthbar_frame()),
        ("ui/healthbar_fill.png", healthbar_fill()),
        ("ui/lock.png", lock()),
        ("ui/speaker.png", speaker(False)),
        ("ui/speaker_playing.png", speaker(True)),
    ]
