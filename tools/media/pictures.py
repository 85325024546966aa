"""The pictures of the picture questions, 800 x 500 each.

Each function draws exactly what its question asks about; the numbers a question depends on
are named here once and the drawing follows from them (angles, bar heights, slice counts), so
a picture cannot disagree with its answer by a slip of the pen.
"""

import math

from PIL import Image

from drawing import INK, Canvas, hex_colour, outline_of, shade

W, H = 800, 500
SS = 3
PAPER = hex_colour("fffdf7")
INK_A = INK + (255,)
GRID = hex_colour("d9d4c7")
WHITE = hex_colour("ffffff")
ORANGE = hex_colour("f28c28")
BLUE = hex_colour("4c9be8")
GREEN = hex_colour("5cb85c")
RED = hex_colour("e8505b")
YELLOW = hex_colour("f5c542")
BROWN = hex_colour("8a5a3b")


def card():
    return Canvas(W, H, SS, PAPER)


def arrow(c, p0, p1, colour, width=5, head=18):
    """A straight arrow from p0 to p1 with a filled head at p1."""
    a = math.atan2(p1[1] - p0[1], p1[0] - p0[0])
    base = (p1[0] - head * math.cos(a), p1[1] - head * math.sin(a))
    c.line([p0, base], colour, width)
    left = (base[0] + head * 0.55 * math.sin(a), base[1] - head * 0.55 * math.cos(a))
    right = (base[0] - head * 0.55 * math.sin(a), base[1] + head * 0.55 * math.cos(a))
    c.polygon([p1, left, right], colour)


def label_disc(c, x, y, text):
    c.circle(x, y, 20, YELLOW, INK_A, 3)
    c.text(x, y + 1, text, 24, INK_A)


# Level 1 ------------------------------------------------------------------------------------

CLOCK_HOUR, CLOCK_MINUTE = 3, 30


def clock():
    """An analogue clock showing half past three (3:30)."""
    c = card()
    cx, cy, r = 400, 252, 215

    def at(angle_deg, length):
        a = math.radians(angle_deg)
        return (cx + length * math.sin(a), cy - length * math.cos(a))

    c.circle(cx, cy, r, WHITE, INK_A, 8)
    for tick in range(60):
        inner = r - (24 if tick % 5 == 0 else 12)
        c.line([at(tick * 6, inner), at(tick * 6, r - 6)], INK_A, 5 if tick % 5 == 0 else 2)
    for hour in range(1, 13):
        x, y = at(hour * 30, r - 52)
        c.text(x, y, str(hour), 38, INK_A)
    hour_angle = (CLOCK_HOUR % 12 + CLOCK_MINUTE / 60) * 30
    minute_angle = CLOCK_MINUTE * 6
    c.line([(cx, cy), at(hour_angle, 95)], INK_A, 15)
    c.line([(cx, cy), at(minute_angle, 138)], RED, 8)
    c.circle(cx, cy, 12, INK_A)
    return c


FRACTION_PARTS, FRACTION_SHADED = 8, 3


def fraction_circle():
    """A circle cut into 8 equal parts, 3 of them shaded (3/8)."""
    c = card()
    cx, cy, r = 400, 250, 205
    step = 360 / FRACTION_PARTS
    c.circle(cx, cy, r, WHITE, INK_A, 6)
    for part in range(FRACTION_SHADED):
        c.pie(cx, cy, r, -90 + part * step, -90 + (part + 1) * step, ORANGE)
    for part in range(FRACTION_PARTS):
        a = math.radians(-90 + part * step)
        c.line([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], INK_A, 5)
    return c


def _tree(c, x, y):
    c.rrect(x - 5, y, x + 5, y + 26, 2, BROWN, outline_of(BROWN), 2)
    c.circle(x, y - 4, 20, GREEN, outline_of(GREEN), 3)


def map_compass():
    """A map with the school in the middle: park to the north, lake to the east, farm to the south,
    market to the west; the compass marks only north."""
    c = Canvas(W, H, SS, hex_colour("cfe8b4"))
    road = hex_colour("e8dcc0")
    c.rrect(385, 0, 415, H, 0, road)
    c.rrect(0, 235, W, 265, 0, road)
    # School in the middle, one place in each direction; only north is marked on the compass.
    c.rrect(345, 205, 455, 290, 6, hex_colour("f4a261"), INK_A, 3)
    c.polygon([(335, 208), (400, 160), (465, 208)], RED, INK_A, 3)
    c.rrect(388, 250, 412, 290, 2, BROWN)
    c.rrect(360, 220, 380, 240, 2, hex_colour("bfe3f5"), INK_A, 2)
    c.rrect(420, 220, 440, 240, 2, hex_colour("bfe3f5"), INK_A, 2)
    c.text(400, 312, "School", 24, INK_A)
    for x, y in ((350, 55), (400, 40), (450, 55), (375, 95), (425, 95)):
        _tree(c, x, y)
    c.text(400, 138, "Park", 24, INK_A)
    c.ellipse(660, 250, 95, 60, BLUE, outline_of(BLUE), 3)
    c.ellipse(640, 235, 40, 12, shade(BLUE, 0.35))
    c.text(660, 335, "Lake", 24, INK_A)
    c.rrect(355, 375, 445, 445, 4, RED, INK_A, 3)
    c.polygon([(345, 378), (400, 342), (455, 378)], shade(RED, -0.25), INK_A, 3)
    c.rrect(385, 410, 415, 445, 2, WHITE, INK_A, 2)
    c.text(400, 472, "Farm", 24, INK_A)
    for i, colour in enumerate((YELLOW, BLUE, ORANGE)):
        x = 95 + i * 45
        c.rrect(x - 18, 235, x + 18, 270, 2, hex_colour("f4f1e8"), INK_A, 2)
        c.polygon([(x - 22, 238), (x, 218), (x + 22, 238)], colour, INK_A, 2)
    c.text(140, 300, "Market", 24, INK_A)
    c.circle(700, 85, 55, WHITE, INK_A, 3)
    c.text(700, 50, "N", 24, INK_A)
    c.polygon([(700, 68), (715, 124), (700, 113), (685, 124)], RED, INK_A, 2)
    return c


FRUIT = [("Apples", 6, RED), ("Bananas", 9, YELLOW), ("Grapes", 4, hex_colour("8e5cd9")),
         ("Oranges", 7, ORANGE)]


def bar_chart_fruit():
    """A bar chart of a class's favourite fruit: apples 6, bananas 9, grapes 4, oranges 7."""
    c = card()
    x0, y0, unit, top = 120, 420, 33, 10
    c.text(430, 34, "Our class's favourite fruit", 28, INK_A)
    for v in range(top + 1):
        y = y0 - v * unit
        c.line([(x0, y), (740, y)], GRID if v else INK_A, 2 if v else 4)
        c.text(x0 - 16, y, str(v), 20, INK_A, anchor="rm", bold=False)
    for i, (name, count, colour) in enumerate(FRUIT):
        x = 190 + i * 145
        c.rrect(x, y0 - count * unit, x + 90, y0, 0, colour, INK_A, 3)
        c.text(x + 45, y0 + 28, name, 22, INK_A)
    c.line([(x0, y0 - top * unit - 10), (x0, y0)], INK_A, 4)
    # The axis title is set sideways so the scale stays wide.
    return _rotate_axis_title(c, "Children", 44, 250)


def _rotate_axis_title(c, text, x, y):
    """Writes text turned a quarter turn anticlockwise, centred on (x, y)."""
    width = math.ceil(c.text_width(text, 22)) + 8
    label = Canvas(width, 40, SS, (0, 0, 0, 0))
    label.text(width / 2, 20, text, 22, INK_A)
    turned = label.img.transpose(Image.Transpose.ROTATE_90)
    c.img.alpha_composite(turned, (round((x - 20) * SS), round((y - width / 2) * SS)))
    return c


# Level 2 ------------------------------------------------------------------------------------

TRIANGLE_A, TRIANGLE_B = 50, 70  # the third angle, x, is 180 - 50 - 70 = 60


def _angle_mark(c, vertex, toward1, toward2, radius, text, text_distance):
    a1 = math.degrees(math.atan2(toward1[1] - vertex[1], toward1[0] - vertex[0]))
    a2 = math.degrees(math.atan2(toward2[1] - vertex[1], toward2[0] - vertex[0]))
    start, end = sorted((a1, a2))
    if end - start > 180:
        start, end = end, start + 360
    c.arc(vertex[0], vertex[1], radius, start, end, INK_A, 3)
    mid = math.radians((start + end) / 2)
    c.text(vertex[0] + text_distance * math.cos(mid), vertex[1] + text_distance * math.sin(mid),
           text, 28, INK_A)


def triangle_angles():
    """A triangle with angles 50° and 70° and the third marked x (60°)."""
    c = card()
    a, b = (190, 440), (610, 440)
    base = b[0] - a[0]
    third = 180 - TRIANGLE_A - TRIANGLE_B
    side_ac = base * math.sin(math.radians(TRIANGLE_B)) / math.sin(math.radians(third))
    apex = (a[0] + side_ac * math.cos(math.radians(TRIANGLE_A)),
            a[1] - side_ac * math.sin(math.radians(TRIANGLE_A)))
    c.polygon([a, b, apex], hex_colour("d8ecfb"), INK_A, 3)
    _angle_mark(c, a, b, apex, 56, f"{TRIANGLE_A}°", 92)
    _angle_mark(c, b, a, apex, 56, f"{TRIANGLE_B}°", 92)
    _angle_mark(c, apex, a, b, 50, "x", 82)
    return c


def _grass_icon(c, x, y):
    for dx, h in ((-28, 46), (-14, 64), (0, 54), (14, 70), (28, 44)):
        c.polygon([(x + dx - 7, y + 40), (x + dx + 3, y + 40 - h), (x + dx + 7, y + 40)], GREEN,
                  outline_of(GREEN), 2)


def _grasshopper_icon(c, x, y):
    body = hex_colour("8cc63f")
    c.line([(x - 10, y + 6), (x - 30, y - 16), (x - 38, y + 30)], outline_of(body), 5)
    c.line([(x + 6, y + 10), (x + 2, y + 32)], outline_of(body), 4)
    c.line([(x + 20, y + 8), (x + 26, y + 30)], outline_of(body), 4)
    c.ellipse(x, y, 42, 15, body, outline_of(body), 3)
    c.circle(x + 38, y - 6, 12, body, outline_of(body), 3)
    c.circle(x + 42, y - 9, 3.5, INK_A)
    c.line([(x + 42, y - 16), (x + 62, y - 40)], outline_of(body), 2.5)


def _frog_icon(c, x, y):
    body = hex_colour("4caf50")
    c.ellipse(x, y + 12, 44, 30, body, outline_of(body), 3)
    for side in (-1, 1):
        c.circle(x + side * 20, y - 16, 13, body, outline_of(body), 3)
        c.circle(x + side * 20, y - 16, 7, WHITE)
        c.circle(x + side * 20, y - 16, 3.5, INK_A)
        c.ellipse(x + side * 38, y + 38, 16, 7, body, outline_of(body), 3)
    c.arc(x, y + 8, 20, 20, 160, outline_of(body), 3)


def _hawk_icon(c, x, y):
    body = hex_colour("9c6b3e")
    c.polygon([(x - 60, y - 4), (x - 10, y - 28), (x + 10, y - 28), (x + 60, y - 4),
               (x + 12, y + 4), (x - 12, y + 4)], body, outline_of(body), 3)
    c.ellipse(x, y + 8, 15, 30, body, outline_of(body), 3)
    c.polygon([(x - 12, y + 34), (x + 12, y + 34), (x + 18, y + 52), (x - 18, y + 52)],
              shade(body, -0.1), outline_of(body), 3)
    c.circle(x, y - 28, 13, shade(body, 0.3), outline_of(body), 3)
    c.polygon([(x - 5, y - 24), (x + 5, y - 24), (x, y - 12)], YELLOW)
    c.circle(x - 5, y - 31, 2.6, INK_A)
    c.circle(x + 5, y - 31, 2.6, INK_A)


FOOD_CHAIN = [("Grass", _grass_icon), ("Grasshopper", _grasshopper_icon), ("Frog", _frog_icon),
              ("Hawk", _hawk_icon)]


def food_chain():
    """A food chain: grass, grasshopper, frog, hawk, arrows from food to eater."""
    c = card()
    c.text(400, 50, "A food chain", 32, INK_A)
    xs = [100, 300, 500, 700]
    for x, (name, icon) in zip(xs, FOOD_CHAIN):
        c.rrect(x - 82, 130, x + 82, 330, 18, WHITE, INK_A, 3)
        icon(c, x, 215)
        c.text(x, 300, name, 20, INK_A)
    for x in xs[:-1]:
        arrow(c, (x + 88, 230), (x + 112, 230), INK_A, 6, 14)
    c.text(400, 400, "Each arrow points from the food", 24, INK_A, bold=False)
    c.text(400, 436, "to the living thing that eats it.", 24, INK_A, bold=False)
    return c


def water_cycle():
    """The water cycle: A rain falling, B water evaporating from the sea, C a river flowing back to
    the sea."""
    c = Canvas(W, H, SS, hex_colour("d8f0fc"))
    c.circle(95, 85, 48, YELLOW, outline_of(YELLOW), 3)
    sea = hex_colour("3f88d8")
    c.polygon([(0, 360), (470, 360), (470, H), (0, H)], sea)
    for x in range(20, 460, 70):
        c.arc(x + 20, 385, 18, 200, 340, shade(sea, 0.4), 3)
    land = hex_colour("7cc46a")
    c.polygon([(430, H), (470, 360), (560, 250), (640, 150), (720, 250), (800, 300), (800, H)],
              land, outline_of(land), 3)
    c.polygon([(612, 190), (640, 150), (668, 190), (652, 182), (640, 194), (628, 182)], WHITE)
    river = hex_colour("5aa7e8")
    c.line([(640, 262), (600, 320), (560, 372), (480, 405), (446, 418)], river, 12)
    cloud = hex_colour("ffffff")
    for cx, cy, r in ((520, 95, 42), (570, 75, 50), (625, 95, 40), (565, 112, 38)):
        c.circle(cx, cy, r, cloud, hex_colour("9aa8b8"), 3)
    for cx, cy, r in ((520, 95, 42), (570, 75, 50), (625, 95, 40), (565, 112, 38)):
        c.circle(cx, cy, r, cloud)
    # B: water rising from the warm sea.
    for x in (150, 230, 310):
        points = [(x + 10 * math.sin(k / 3), 330 - k * 8) for k in range(0, 21)]
        c.line(points, hex_colour("e07b39"), 4)
        arrow(c, points[-2], (points[-1][0], points[-1][1] - 16), hex_colour("e07b39"), 4, 16)
    label_disc(c, 350, 240, "B")
    # A: rain falling from the cloud onto the mountain.
    for x in (535, 565, 595, 625):
        for k in range(3):
            c.line([(x - k * 6, 158 + k * 26), (x - 6 - k * 6, 174 + k * 26)], river, 4)
    arrow(c, (690, 150), (690, 220), hex_colour("2d5fa8"), 5, 16)
    label_disc(c, 725, 180, "A")
    # C: the river carrying the water back to the sea.
    arrow(c, (560, 420), (490, 450), hex_colour("2d5fa8"), 5, 16)
    label_disc(c, 590, 440, "C")
    return c


POINT_P = (5, 2)


def coordinates():
    """A grid with axes from 0 to 6 and point P at (5, 2)."""
    c = card()
    ox, oy, unit, top = 250, 440, 58, 6
    for v in range(top + 1):
        c.line([(ox + v * unit, oy), (ox + v * unit, oy - top * unit)], GRID, 2)
        c.line([(ox, oy - v * unit), (ox + top * unit, oy - v * unit)], GRID, 2)
        c.text(ox + v * unit, oy + 24, str(v), 22, INK_A, bold=False)
        if v:
            c.text(ox - 22, oy - v * unit, str(v), 22, INK_A, bold=False)
    arrow(c, (ox, oy), (ox + top * unit + 36, oy), INK_A, 4, 16)
    arrow(c, (ox, oy), (ox, oy - top * unit - 36), INK_A, 4, 16)
    c.text(ox + top * unit + 56, oy, "x", 28, INK_A)
    c.text(ox, oy - top * unit - 52, "y", 28, INK_A)
    px, py = ox + POINT_P[0] * unit, oy - POINT_P[1] * unit
    c.circle(px, py, 10, RED, INK_A, 3)
    c.text(px + 26, py - 24, "P", 28, INK_A)
    return c


# Level 3 ------------------------------------------------------------------------------------

QUAD_A, QUAD_B, QUAD_D = 110, 70, 95  # the angle at C, x, is 360 - 110 - 70 - 95 = 85


def _intersect(p, d, q, e):
    """Where the line p + s d meets the line q + u e."""
    det = d[0] * (-e[1]) - d[1] * (-e[0])
    s = ((q[0] - p[0]) * (-e[1]) - (q[1] - p[1]) * (-e[0])) / det
    return (p[0] + s * d[0], p[1] + s * d[1])


def _interior_angle(prev, vertex, nxt):
    a1 = math.atan2(prev[1] - vertex[1], prev[0] - vertex[0])
    a2 = math.atan2(nxt[1] - vertex[1], nxt[0] - vertex[0])
    return abs(math.degrees((a1 - a2 + math.pi) % (2 * math.pi) - math.pi))


def quadrilateral_angles():
    """A four-sided shape with angles 110°, 70° and 95° and the fourth marked x (85°)."""
    c = card()
    # Built in maths orientation (y up) from A along AB, then flipped onto the screen.
    a, b = (0.0, 0.0), (380.0, 0.0)
    d = (300 * math.cos(math.radians(QUAD_A)), 300 * math.sin(math.radians(QUAD_A)))
    dir_bc = (math.cos(math.radians(180 - QUAD_B)), math.sin(math.radians(180 - QUAD_B)))
    dc_angle = math.radians(QUAD_A + 180 + QUAD_D)
    dir_dc = (math.cos(dc_angle), math.sin(dc_angle))
    cc = _intersect(b, dir_bc, d, dir_dc)
    pts = [a, b, cc, d]
    expected = [QUAD_A, QUAD_B, 360 - QUAD_A - QUAD_B - QUAD_D, QUAD_D]
    for i, want in enumerate(expected):
        got = _interior_angle(pts[i - 1], pts[i], pts[(i + 1) % 4])
        assert abs(got - want) < 1e-6, (i, got, want)
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    shift_x = 400 - (min(xs) + max(xs)) / 2
    shift_y = 250 + (min(ys) + max(ys)) / 2
    screen = [(x + shift_x, shift_y - y) for x, y in pts]
    c.polygon(screen, hex_colour("fde2c4"), INK_A, 3)
    labels = [f"{QUAD_A}°", f"{QUAD_B}°", "x", f"{QUAD_D}°"]
    for i, text in enumerate(labels):
        _angle_mark(c, screen[i], screen[i - 1], screen[(i + 1) % 4], 44, text, 80)
    return c


TRAVEL_PUPILS = 200
TRAVEL = [("Walk", 50, GREEN), ("Bus", 25, YELLOW), ("Car", 15, BLUE), ("Bike", 10, RED)]


def pie_chart_travel():
    """A pie chart of how 200 pupils travel to school: walk 50%, bus 25%, car 15%, bike 10%."""
    c = card()
    assert sum(p for _, p, _ in TRAVEL) == 100
    c.text(400, 40, f"How {TRAVEL_PUPILS} pupils travel to school", 28, INK_A)
    cx, cy, r = 280, 275, 185
    c.circle(cx, cy, r, WHITE, INK_A, 4)
    start = -90.0
    for name, percent, colour in TRAVEL:
        end = start + 360 * percent / 100
        c.pie(cx, cy, r, start, end, colour)
        mid = math.radians((start + end) / 2)
        c.text(cx + r * 0.62 * math.cos(mid), cy + r * 0.62 * math.sin(mid), f"{percent}%", 24,
               INK_A)
        start = end
    start = -90.0
    for _, percent, _ in TRAVEL:
        a = math.radians(start)
        c.line([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], INK_A, 4)
        start += 360 * percent / 100
    for i, (name, _, colour) in enumerate(TRAVEL):
        y = 170 + i * 62
        c.rrect(540, y - 18, 576, y + 18, 6, colour, INK_A, 3)
        c.text(596, y, name, 26, INK_A, anchor="lm")
    return c


RIDE = [(0, 0), (2, 30), (3, 30), (4, 50)]  # (hours, km): 15 km/h, a stop, then 20 km/h


def distance_time_graph():
    """A distance-time graph of a bike ride: 30 km in the first 2 hours, a stop of 1 hour, then 20
    km in the last hour."""
    c = card()
    ox, oy, per_hour, per_km = 130, 410, 140, 6.4
    c.text(420, 36, "A bike ride", 28, INK_A)
    for h in range(5):
        c.line([(ox + h * per_hour, oy), (ox + h * per_hour, oy - 50 * per_km)], GRID, 2)
        c.text(ox + h * per_hour, oy + 24, str(h), 22, INK_A, bold=False)
    for km in range(0, 51, 10):
        c.line([(ox, oy - km * per_km), (ox + 4 * per_hour, oy - km * per_km)], GRID, 2)
        c.text(ox - 16, oy - km * per_km, str(km), 22, INK_A, anchor="rm", bold=False)
    c.line([(ox, oy - 50 * per_km - 8), (ox, oy), (ox + 4 * per_hour + 8, oy)], INK_A, 4)
    c.text(ox + 2 * per_hour, oy + 62, "Time (hours)", 22, INK_A)
    points = [(ox + h * per_hour, oy - km * per_km) for h, km in RIDE]
    c.line(points, RED, 6)
    for x, y in points:
        c.circle(x, y, 7, RED, INK_A, 2)
    return _rotate_axis_title(c, "Distance (km)", 46, oy - 25 * per_km)


SPINNER = ["Red", "Blue", "Red", "Green", "Yellow", "Blue", "Red", "Green"]
SPINNER_COLOURS = {"Red": RED, "Blue": BLUE, "Green": GREEN, "Yellow": YELLOW}


def spinner():
    """A spinner of 8 equal parts: 3 red, 2 blue, 2 green, 1 yellow."""
    c = card()
    cx, cy, r = 400, 255, 220
    step = 360 / len(SPINNER)
    c.circle(cx, cy, r, WHITE, INK_A, 6)
    for i, name in enumerate(SPINNER):
        c.pie(cx, cy, r, -90 + i * step, -90 + (i + 1) * step, SPINNER_COLOURS[name])
    for i, name in enumerate(SPINNER):
        a = math.radians(-90 + i * step)
        c.line([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], INK_A, 4)
        mid = math.radians(-90 + (i + 0.5) * step)
        c.text(cx + r * 0.66 * math.cos(mid), cy + r * 0.66 * math.sin(mid), name, 22, INK_A)
    # The pointer rests inside a part, never on a line, so it points at no answer.
    a = math.radians(-90 + 0.5 * step)
    tip = (cx + 120 * math.cos(a), cy + 120 * math.sin(a))
    side = (14 * math.cos(a + math.pi / 2), 14 * math.sin(a + math.pi / 2))
    c.polygon([tip, (cx + side[0], cy + side[1]), (cx - side[0], cy - side[1])], WHITE, INK_A, 3)
    c.circle(cx, cy, 18, WHITE, INK_A, 4)
    return c


PICTURES = {
    "clock.png": clock,
    "fraction_circle.png": fraction_circle,
    "map_compass.png": map_compass,
    "bar_chart_fruit.png": bar_chart_fruit,
    "triangle_angles.png": triangle_angles,
    "food_chain.png": food_chain,
    "water_cycle.png": water_cycle,
    "coordinates.png": coordinates,
    "quadrilateral_angles.png": quadrilateral_angles,
    "pie_chart_travel.png": pie_chart_travel,
    "distance_time_graph.png": distance_time_graph,
    "spinner.png": spinner,
}
