"""The player's two skins (side view, facing right) and the characters of the island (front view).

Every character frame is 128 x 192 with the feet on the bottom rows, so the sprite's pivot is
its bottom centre for all of them.
"""

import math

from drawing import INK, Canvas, hex_colour, mix, outline_of, shade

W, H = 128, 192
GROUND = 186  # lowest row a shoe reaches; the soft outline needs the rows below it
SKIN = hex_colour("f2c29b")
BLUSH = hex_colour("f08f8f", 150)
EYE = hex_colour("2d2340")
WHITE = hex_colour("ffffff")


def _knee(hip, ankle, upper, lower):
    """Two-bone reach from hip to ankle with the knee bent forward (+x)."""
    dx, dy = ankle[0] - hip[0], ankle[1] - hip[1]
    d = min(math.hypot(dx, dy), upper + lower - 0.01)
    base = math.atan2(dy, dx)
    a = math.acos(max(-1.0, min(1.0, (upper * upper + d * d - lower * lower) / (2 * upper * d))))
    candidates = [(hip[0] + upper * math.cos(base + s * a), hip[1] + upper * math.sin(base + s * a))
                  for s in (1, -1)]
    return max(candidates, key=lambda p: p[0])


def _chord(c, cx, cy, r, start, end, fill):
    s = c.ss
    c.draw.chord([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start, end, fill=fill)


# Side-view walk: ankle offsets from the body's centre line (x) and ankle height (y), for the
# near leg and the far leg, and how far the body rises. Frames 0 and 2 are the contact poses,
# 1 and 3 the passing poses with one foot lifted.
WALK = [
    {"near": (14, 178), "far": (-12, 178), "bob": 0, "arm": -26},
    {"near": (1, 178), "far": (3, 169), "bob": -2, "arm": 0},
    {"near": (-12, 178), "far": (14, 178), "bob": 0, "arm": 26},
    {"near": (3, 169), "far": (1, 178), "bob": -2, "arm": 0},
]
IDLE = {"near": (5, 178), "far": (-4, 178), "bob": 0, "arm": 4}

SKINS = {
    "alpha1": {
        "shirt": hex_colour("2bb3a3"),
        "legs": hex_colour("35507a"),
        "shorts": True,
        "shoes": hex_colour("e8584a"),
        "hair": hex_colour("6b4226"),
        "pack": hex_colour("f4b942"),
    },
    "alpha2": {
        "shirt": hex_colour("f28c28"),
        "legs": hex_colour("3f6b45"),
        "shorts": False,
        "shoes": hex_colour("7a4a2a"),
        "hair": hex_colour("3b2a20"),
        "hat": hex_colour("e3c58f"),
        "band": hex_colour("c0392b"),
        "scarf": hex_colour("d94a5a"),
        "bag": hex_colour("a86b3c"),
    },
}


def _side_leg(c, skin, hip, ankle, far):
    dim = -0.18 if far else 0.0
    legs, shoes = shade(skin["legs"], dim), shade(skin["shoes"], dim)
    lower_colour = shade(SKIN, dim) if skin["shorts"] else legs
    knee = _knee(hip, ankle, 22, 21)
    c.capsule(knee, ankle, 6, lower_colour, outline_of(lower_colour))
    c.capsule(hip, knee, 6.5, lower_colour, outline_of(lower_colour))
    if skin["shorts"]:
        mid = (hip[0] + (knee[0] - hip[0]) * 0.4, hip[1] + (knee[1] - hip[1]) * 0.4)
        c.capsule(hip, mid, 7.5, legs, outline_of(legs))
    c.ellipse(ankle[0] + 4, ankle[1] + 3, 10, 5.5, shoes, outline_of(shoes))
    c.ellipse(ankle[0] + 6, ankle[1] + 6.5, 7, 1.6, shade(shoes, 0.35))


def _side_arm(c, skin, shoulder, angle, far):
    dim = -0.18 if far else 0.0
    sleeve, hand = shade(skin["shirt"], dim), shade(SKIN, dim)
    a = math.radians(angle)
    elbow = (shoulder[0] + 13 * math.sin(a), shoulder[1] + 13 * math.cos(a))
    # A slight bend at the elbow, always forwards, keeps the swing from looking stiff.
    b = a + math.radians(14)
    wrist = (elbow[0] + 12 * math.sin(b), elbow[1] + 12 * math.cos(b))
    c.capsule(elbow, wrist, 4.5, hand, outline_of(hand))
    c.capsule(shoulder, elbow, 5.5, sleeve, outline_of(sleeve))
    c.circle(wrist[0], wrist[1], 5.5, hand, outline_of(hand))


def _side_head(c, skin, cx, cy):
    hair = skin["hair"]
    c.circle(cx, cy, 33, SKIN, outline_of(SKIN))
    # Hair is drawn freely and then clipped to the head, so its edge follows the skull.
    part, mask = c.layer(), c.layer()
    mask.circle(cx, cy, 33, SKIN)
    part.rrect(cx - 40, cy - 40, cx + 40, cy - 13, 0, hair)
    part.rrect(cx - 40, cy - 40, cx - 7, cy + 6, 14, hair)
    part.ellipse(cx - 20, cy + 8, 14, 12, hair)
    for fx, fy, r in ((cx - 2, cy - 12, 9), (cx + 11, cy - 13, 8), (cx + 23, cy - 15, 7),
                      (cx + 32, cy - 17, 5)):
        part.circle(fx, fy, r, hair)
    c.composite_clipped(part, mask)
    # A lighter outline than elsewhere keeps the ear from reading as a second eye.
    c.ellipse(cx - 8, cy + 6, 5.5, 7.5, SKIN, mix(SKIN, INK, 0.35), 1.8)
    c.arc(cx - 8, cy + 6, 3, 100, 260, shade(SKIN, -0.2), 1.6)
    c.ellipse(cx + 17, cy + 2, 3.6, 5.4, EYE)
    c.circle(cx + 18.2, cy - 0.2, 1.5, WHITE)
    c.line([(cx + 11, cy - 7), (cx + 22, cy - 8)], outline_of(hair), 2.2)
    c.ellipse(cx + 14, cy + 13, 5.5, 3.5, BLUSH)
    c.arc(cx + 22, cy + 10, 6, 40, 130, outline_of(SKIN), 2)
    c.circle(cx + 33, cy + 4, 3.2, SKIN)


def _explorer_hat(c, skin, cx, cy):
    hat, band = skin["hat"], skin["band"]
    c.rrect(cx - 24, cy - 50, cx + 22, cy - 22, 14, hat, outline_of(hat))
    c.ellipse(cx, cy - 21, 44, 7.5, hat, outline_of(hat))
    c.rrect(cx - 24, cy - 31, cx + 22, cy - 24, 2, band)
    c.ellipse(cx - 1, cy - 46, 15, 3, shade(hat, 0.3))


def player_frame(skin_name, pose, frame_index=0):
    skin = SKINS[skin_name]
    c = Canvas(W, H)
    bob = pose["bob"]
    x = 62
    hip_near, hip_far = (x + 4, 136 + bob), (x - 2, 136 + bob)
    shoulder = (x + 1, 104 + bob)
    ankle_near = (x + pose["near"][0], pose["near"][1])
    ankle_far = (x + pose["far"][0], pose["far"][1])

    _side_arm(c, skin, (shoulder[0] - 3, shoulder[1]), -pose["arm"], True)
    _side_leg(c, skin, hip_far, ankle_far, True)
    if "pack" in skin:
        pack = skin["pack"]
        c.rrect(x - 26, 98 + bob, x - 9, 132 + bob, 7, pack, outline_of(pack))
        c.rrect(x - 25, 118 + bob, x - 12, 128 + bob, 3, shade(pack, -0.12))
    if "scarf" in skin:
        scarf = skin["scarf"]
        wave = [0, 3, 0, -3][frame_index % 4]
        c.polygon([(x - 8, 96 + bob), (x - 30, 104 + bob + wave), (x - 29, 114 + bob + wave),
                   (x - 6, 104 + bob)], scarf, outline_of(scarf))
    shirt = skin["shirt"]
    c.rrect(x - 15, 94 + bob, x + 16, 142 + bob, 12, shirt, outline_of(shirt))
    if "pack" in skin:
        c.capsule((x - 4, 97 + bob), (x + 2, 124 + bob), 2.6, shade(skin["pack"], -0.2))
    if "bag" in skin:
        bag = skin["bag"]
        c.capsule((x + 9, 97 + bob), (x - 10, 128 + bob), 2.4, shade(bag, -0.25))
        c.rrect(x - 20, 122 + bob, x - 4, 138 + bob, 4, bag, outline_of(bag))
        c.rrect(x - 20, 122 + bob, x - 4, 128 + bob, 3, shade(bag, -0.15))
    if skin["shorts"]:
        legs = skin["legs"]
        c.rrect(x - 15, 130 + bob, x + 16, 145 + bob, 7, legs, outline_of(legs))
    else:
        c.rrect(x - 15, 132 + bob, x + 16, 146 + bob, 7, skin["legs"], outline_of(skin["legs"]))
        c.rrect(x - 15, 130 + bob, x + 16, 134 + bob, 1, shade(skin["legs"], -0.25))
    _side_leg(c, skin, hip_near, ankle_near, False)
    _side_head(c, skin, x + 3, 62 + bob)
    if "scarf" in skin:
        scarf = skin["scarf"]
        c.capsule((x - 9, 96 + bob), (x + 10, 97 + bob), 5, scarf, outline_of(scarf))
    if "hat" in skin:
        _explorer_hat(c, skin, x + 3, 62 + bob)
    _side_arm(c, skin, (shoulder[0] + 3, shoulder[1] + 1), pose["arm"], False)
    return c.result()


def player_frames():
    """(name, image) for both skins: idle and four walk frames each."""
    out = []
    for skin in SKINS:
        out.append((f"player/{skin}_idle.png", player_frame(skin, IDLE)))
        for i, pose in enumerate(WALK):
            out.append((f"player/{skin}_walk_{i}.png", player_frame(skin, pose, i)))
    return out


# Front-view characters share one body; each has its own colours and props.
def _front_body(c, look, bob, spread):
    legs, shoes, shirt = look["legs"], look["shoes"], look["shirt"]
    for lx in (55, 73):
        c.capsule((lx, 140), (lx, 175), 7, legs, outline_of(legs))
        c.ellipse(lx + (-2 if lx < 64 else 2), 180, 10.5, 6, shoes, outline_of(shoes))
    arm_colour = look.get("sleeve", shirt)
    for side in (-1, 1):
        shoulder = (64 + side * 18, 104 + bob)
        hand = look.get("hands", {}).get(side, (64 + side * (25 + spread), 136 + bob))
        c.capsule(shoulder, hand, 6, arm_colour, outline_of(arm_colour))
    c.rrect(43, 94 + bob, 85, 148 + bob, 15, shirt, outline_of(shirt))


def _front_hands(c, look, bob, spread):
    for side in (-1, 1):
        hand = look.get("hands", {}).get(side, (64 + side * (25 + spread), 136 + bob))
        c.circle(hand[0], hand[1], 6, SKIN, outline_of(SKIN))


def _front_face(c, cy, eyes=True):
    c.circle(64, cy, 32, SKIN, outline_of(SKIN))
    c.ellipse(31, cy + 4, 5, 7, SKIN, outline_of(SKIN), 2)
    c.ellipse(97, cy + 4, 5, 7, SKIN, outline_of(SKIN), 2)
    c.circle(64, cy, 32, SKIN)
    if eyes:
        for ex in (52, 76):
            c.ellipse(ex, cy + 2, 3.8, 5.4, EYE)
            c.circle(ex + 1.3, cy - 0.4, 1.5, WHITE)
    c.ellipse(44, cy + 13, 5.5, 3.5, BLUSH)
    c.ellipse(84, cy + 13, 5.5, 3.5, BLUSH)
    c.arc(64, cy + 8, 8, 30, 150, outline_of(SKIN), 2.2)


def quiz_teacher(frame):
    bob = 2 * frame
    c = Canvas(W, H)
    vest, book = hex_colour("8a5a3b"), hex_colour("3f9b5a")
    look = {"legs": hex_colour("5b5f73"), "shoes": hex_colour("4a3426"),
            "shirt": hex_colour("f4f1e8"), "sleeve": hex_colour("f4f1e8"),
            "hands": {-1: (50, 126 + bob), 1: (78, 126 + bob)}}
    _front_body(c, look, bob, 0)
    c.polygon([(45, 100 + bob), (58, 100 + bob), (64, 122 + bob), (70, 100 + bob), (83, 100 + bob),
               (83, 140 + bob), (45, 140 + bob)], vest)
    c.polygon([(61, 100 + bob), (67, 100 + bob), (66, 110 + bob), (62, 110 + bob)],
              hex_colour("c0392b"))
    c.rrect(46, 114 + bob, 82, 142 + bob, 4, book, outline_of(book))
    c.rrect(48, 116 + bob, 80, 140 + bob, 3, shade(book, 0.15))
    c.text(64, 128 + bob, "?", 17, WHITE)
    _front_hands(c, look, bob, 0)
    cy = 60 + bob
    _front_face(c, cy)
    grey = hex_colour("c9c9d1")
    for side in (-1, 1):
        c.ellipse(64 + side * 27, cy - 10, 9, 13, grey, outline_of(grey))
    c.ellipse(64, cy - 30, 16, 5, grey, outline_of(grey))
    frame_colour = hex_colour("3b3b4f")
    for ex in (52, 76):
        c.circle(ex, cy + 2, 9, None, frame_colour, 2.2)
        c.circle(ex, cy + 2, 9, hex_colour("ffffff", 70))
        c.ellipse(ex, cy + 2, 3.8, 5.4, EYE)
        c.circle(ex + 1.3, cy - 0.4, 1.5, WHITE)
    c.line([(61, cy + 1), (67, cy + 1)], frame_colour, 2)
    c.ellipse(57, cy + 15, 8, 4, grey, outline_of(grey), 1.5)
    c.ellipse(71, cy + 15, 8, 4, grey, outline_of(grey), 1.5)
    return c.result()


def leaderboard_keeper(frame):
    bob = 2 * frame
    c = Canvas(W, H)
    hair, jacket, gold = hex_colour("4a2c2a"), hex_colour("d64550"), hex_colour("f5c542")
    look = {"legs": hex_colour("2f3b59"), "shoes": hex_colour("2d2340"), "shirt": jacket,
            "hands": {-1: (54, 124 + bob), 1: (74, 124 + bob)}}
    c.ellipse(95, 70 + bob, 11, 22, hair, outline_of(hair))
    _front_body(c, look, bob, 0)
    c.polygon([(58, 96 + bob), (64, 108 + bob), (70, 96 + bob)], hex_colour("ffffff"))
    # Trophy held in front of the chest.
    c.rrect(56, 132 + bob, 72, 138 + bob, 2, shade(gold, -0.15), outline_of(gold))
    c.rrect(61, 120 + bob, 67, 133 + bob, 1, gold, outline_of(gold))
    c.polygon([(48, 100 + bob), (80, 100 + bob), (74, 118 + bob), (64, 124 + bob), (54, 118 + bob)],
              gold, outline_of(gold))
    c.arc(47, 107 + bob, 7, 90, 270, outline_of(gold), 2.5)
    c.arc(81, 107 + bob, 7, 270, 90, outline_of(gold), 2.5)
    c.text(64, 109 + bob, "1", 13, shade(gold, -0.45))
    _front_hands(c, look, bob, 0)
    cy = 60 + bob
    _front_face(c, cy)
    s = c.ss
    c.draw.chord([(32 - 3) * s, (cy - 35) * s, (96 + 3) * s, (cy + 29) * s], 180, 360,
                 fill=outline_of(hair))
    _chord(c, 64, cy - 3, 33, 180, 360, hair)
    c.ellipse(50, cy - 14, 16, 8, hair)
    c.circle(92, cy - 22, 6, hex_colour("f5c542"), outline_of(gold), 1.5)
    return c.result()


def gate_keeper(frame):
    bob = 2 * frame
    c = Canvas(W, H)
    uniform, key = hex_colour("3d6fb6"), hex_colour("f0b93a")
    look = {"legs": hex_colour("2b3f66"), "shoes": hex_colour("2d2340"), "shirt": uniform,
            "hands": {-1: (39, 136 + bob), 1: (92, 124 + bob)}}
    # The big key leans against the keeper's side, held in the raised hand.
    c.capsule((96, 100 + bob), (96, 160 + bob), 3.5, key, outline_of(key))
    c.rrect(96, 150 + bob, 106, 155 + bob, 1, key, outline_of(key))
    c.rrect(96, 142 + bob, 104, 147 + bob, 1, key, outline_of(key))
    c.circle(96, 92 + bob, 11, key, outline_of(key))
    c.circle(96, 92 + bob, 4.5, shade(key, -0.4))
    _front_body(c, look, bob, 0)
    c.rrect(43, 128 + bob, 85, 134 + bob, 1, hex_colour("2d2340"))
    c.rrect(60, 127 + bob, 68, 135 + bob, 2, key)
    for by in (106, 116):
        c.circle(64, by + bob, 2, key)
    c.polygon([(72, 102 + bob), (78, 102 + bob), (78, 110 + bob), (75, 113 + bob), (72, 110 + bob)],
              key)
    _front_hands(c, look, bob, 0)
    cy = 60 + bob
    _front_face(c, cy)
    cap = hex_colour("2b4f8a")
    c.rrect(34, cy - 36, 94, cy - 14, 10, cap, outline_of(cap))
    c.ellipse(64, cy - 14, 34, 5, shade(cap, -0.25), outline_of(cap))
    c.circle(64, cy - 26, 5.5, key, outline_of(key), 1.5)
    c.ellipse(64, cy + 12, 10, 3, hex_colour("4a2c2a"))
    return c.result()


def shopkeeper(frame):
    bob = 2 * frame
    c = Canvas(W, H)
    shirt, apron, band = hex_colour("f0a04b"), hex_colour("4caf7a"), hex_colour("2f7d55")
    look = {"legs": hex_colour("6b4b3a"), "shoes": hex_colour("3a2a22"), "shirt": shirt}
    _front_body(c, look, bob, 2)
    c.rrect(47, 108 + bob, 81, 150 + bob, 8, apron, outline_of(apron))
    c.capsule((50, 108 + bob), (56, 96 + bob), 2, band)
    c.capsule((78, 108 + bob), (72, 96 + bob), 2, band)
    c.rrect(55, 126 + bob, 73, 140 + bob, 4, shade(apron, -0.15))
    c.circle(64, 133 + bob, 4.5, hex_colour("f5c542"), outline_of(hex_colour("f5c542")), 1.2)
    _front_hands(c, look, bob, 2)
    cy = 60 + bob
    _front_face(c, cy)
    hair = hex_colour("2d2340")
    c.ellipse(64, cy + 12, 12, 4, hair)
    c.arc(64, cy + 13, 7, 20, 160, outline_of(SKIN), 2)
    cap = hex_colour("e8584a")
    c.draw.chord([(30) * c.ss, (cy - 40) * c.ss, (98) * c.ss, (cy + 8) * c.ss], 180, 360,
                 fill=outline_of(cap))
    _chord(c, 64, cy - 16, 31, 180, 360, cap)
    c.rrect(30, cy - 19, 98, cy - 12, 3, shade(cap, -0.2), outline_of(cap))
    c.circle(64, cy - 47, 4, cap, outline_of(cap), 1.5)
    return c.result()


def chat_robot(frame):
    bob = 2 * frame
    c = Canvas(W, H)
    metal, screen, glow = hex_colour("b8c7d9"), hex_colour("2d3a55"), hex_colour("5ee0d0")
    for lx in (54, 74):
        c.capsule((lx, 140), (lx, 174), 6, shade(metal, -0.2), outline_of(metal))
        c.rrect(lx - 11, 174, lx + 11, 184, 4, shade(metal, -0.35), outline_of(metal))
    for side in (-1, 1):
        c.capsule((64 + side * 20, 108 + bob), (64 + side * 28, 134 + bob), 5.5, metal,
                  outline_of(metal))
        c.circle(64 + side * 28, 136 + bob, 6.5, shade(metal, -0.25), outline_of(metal))
    c.rrect(42, 98 + bob, 86, 146 + bob, 12, metal, outline_of(metal))
    c.rrect(52, 110 + bob, 76, 132 + bob, 6, screen)
    c.circle(64, 121 + bob, 5, glow if frame == 0 else shade(glow, -0.35))
    c.rrect(58, 90 + bob, 70, 98 + bob, 2, shade(metal, -0.3), outline_of(metal))
    cy = 60 + bob
    c.line([(64, cy - 30), (64, cy - 46)], outline_of(metal), 3)
    c.circle(64, cy - 48, 6, hex_colour("f5c542") if frame == 0 else hex_colour("f28c28"),
             outline_of(hex_colour("f28c28")), 2)
    c.rrect(30, cy - 30, 98, cy + 30, 18, metal, outline_of(metal))
    c.rrect(38, cy - 21, 90, cy + 21, 12, screen)
    for ex in (52, 76):
        c.rrect(ex - 5, cy - 8, ex + 5, cy + 4, 5, glow)
    c.arc(64, cy + 6, 9, 30, 150, glow, 2.6)
    for ex in (24, 104):
        c.rrect(ex - 5, cy - 10, ex + 5, cy + 10, 4, shade(metal, -0.25), outline_of(metal))
    # A small speech bubble says this character talks back.
    bubble = hex_colour("ffffff")
    c.rrect(88, 8, 122, 30, 10, bubble, outline_of(metal), 2)
    c.polygon([(94, 28), (100, 28), (92, 36)], bubble)
    for i, dx in enumerate((97, 105, 113)):
        c.circle(dx, 19, 2.6, screen if (i + frame) % 3 else glow)
    return c.result()


def guide(frame):
    """An older islander in a straw hat with a walking stick and a rolled map."""
    bob = 2 * frame
    c = Canvas(W, H)
    shirt, stick, straw = hex_colour("5aa9a0"), hex_colour("8a5a3b"), hex_colour("e9c46a")
    look = {"legs": hex_colour("c9b48a"), "shoes": hex_colour("5b3a2a"), "shirt": shirt,
            "hands": {-1: (36, 134 + bob), 1: (84, 122 + bob)}}
    # The stick stands on the ground in the left hand.
    c.capsule((34, 112 + bob), (30, 184), 3, stick, outline_of(stick))
    _front_body(c, look, bob, 0)
    # A flowered shirt: a few light spots.
    for fx, fy in ((52, 112), (74, 118), (58, 136), (78, 140)):
        c.circle(fx, fy + bob, 3.2, shade(shirt, 0.45))
    # The rolled map under the right arm.
    paper = hex_colour("f3e6c4")
    c.capsule((76, 114 + bob), (96, 126 + bob), 5, paper, outline_of(paper))
    c.circle(96, 126 + bob, 2.5, hex_colour("c0392b"))
    _front_hands(c, look, bob, 0)
    cy = 60 + bob
    _front_face(c, cy)
    # A white moustache and eyebrows.
    grey = hex_colour("eeeeee")
    c.ellipse(56, cy + 13, 9, 4, grey, outline_of(grey), 1.5)
    c.ellipse(72, cy + 13, 9, 4, grey, outline_of(grey), 1.5)
    for ex in (52, 76):
        c.rrect(ex - 7, cy - 9, ex + 7, cy - 6, 1.5, grey)
    # The straw hat: a wide brim and a crown with a band.
    c.ellipse(64, cy - 22, 48, 10, straw, outline_of(straw))
    c.rrect(40, cy - 50, 88, cy - 20, 14, straw, outline_of(straw))
    c.rrect(40, cy - 30, 88, cy - 22, 2, hex_colour("c0392b"))
    c.ellipse(64, cy - 22, 46, 8, shade(straw, -0.08))
    c.rrect(42, cy - 48, 86, cy - 30, 12, straw)
    return c.result()


NPCS = {
    "guide": guide,
    "quiz_teacher": quiz_teacher,
    "leaderboard_keeper": leaderboard_keeper,
    "gate_keeper": gate_keeper,
    "shopkeeper": shopkeeper,
    "chat_robot": chat_robot,
}


def npc_frames():
    return [(f"npc/{name}_idle_{frame}.png", draw(frame)) for name, draw in NPCS.items()
            for frame in (0, 1)]
