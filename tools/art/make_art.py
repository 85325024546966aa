#!/usr/bin/python3
"""Draws all of the game's art into content/art/ (or --out DIR).

Needs Debian's python3-pil and fonts-dejavu-core. The output depends on nothing but this
script: seeds are fixed and the PNG files carry no time or text chunks, so a second run writes
byte-identical files. --check compares against the folder instead of writing to it.
"""

import os
import sys

# Keeps the source tree free of compiled caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import buildings  # noqa: E402
import characters  # noqa: E402
import explore  # noqa: E402
import items  # noqa: E402
import menu  # noqa: E402
import terrain  # noqa: E402
import scenery  # noqa: E402
import ui  # noqa: E402
from drawing import generator_main, save_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

GROUPS = [
    ("menu", "The main menu. background 16 x 512: sky above and sea below the horizon at 62 % of "
     "its height, changing only from top to bottom so it stretches to any screen; title "
     "640 x 210, the game's name with its question coin; cloud 256 x 112.", menu.menu_frames),
    ("player", "The player, side view facing right (mirror for left). `alpha1` is the starting "
     "skin, `alpha2` the one bought in the shop (drawn by the game at 1.2 times the scale). "
     "Frames are 128 x 192 with the feet on the bottom rows: pivot at the bottom centre. "
     "`_idle` stands still; `_walk_0` to `_walk_3` loop at about 8 frames per second.",
     characters.player_frames),
    ("npc", "The island's characters, front view, 128 x 192, pivot at the bottom centre; two "
     "idle frames each (a small breathing bob), about 2 frames per second. guide greets the "
     "player at the start, quiz_teacher offers the quiz, leaderboard_keeper the leaderboards, gate_keeper the level gate, shopkeeper "
     "the upgrade shop, chat_robot the chat.", characters.npc_frames),
    ("token", "The collectible token, 64 x 64: `token_idle_0` to `_7` (a turn with a bob, "
     "looped) and `token_collect_0` to `_5` (swell, rise and fade; the last frame is nearly "
     "empty, after which the token is hidden).", items.token_frames),
    ("badge", "The five badges, 128 x 128: level 1 quiz completed, 4000 coins collected, a "
     "quiz completed within 10 s, the skin bought, health at its top upgrade.",
     items.badge_frames),
    ("ui", f"Interface pieces. panel, panel_dark (96 x 96) and button_normal / _hover / "
     f"_pressed (128 x 64) are 9-slice images with a border of {ui.SLICE} px on every side. "
     f"joystick_base 192 x 192 and joystick_handle 96 x 96 (translucent). healthbar_frame "
     f"256 x 48 with healthbar_fill 240 x 32 laid over it at ({ui.FILL_INSET[0]}, "
     f"{ui.FILL_INSET[1]}), cut by the fill amount from the left. coin 64 x 64 for the coin "
     f"label. lock 64 x 64 for a quiz level not bought yet; speaker and speaker_playing "
     f"128 x 128 for a sound question, silent and playing.", lambda: ui.ui_frames() + items.coin_frames()),
    ("fx", "shadow 128 x 48: a soft dark ellipse for under a character's feet.",
     items.shadow_frames),
    ("terrain", "Ground textures, 256 x 256, seamless in both directions: grass, sand and the "
     "trodden earth of the paths.",
     terrain.terrain_frames),
    ("explore", "The side-view course. ground_top (a grass lip over dirt) and ground_fill (dirt) "
     "are 128 x 128 tiles, seamless across (fill also down); water_0 to _3 a 128 x 128 water tile "
     "whose crests travel across over the loop, clear above the surface; sky 512 x 512 behind "
     "everything; hills_far and hills_near 1024 x 256 bands, seamless across, for the parallax "
     "layers, with hills_far_fill and hills_near_fill (32 x 32) their colour below them; "
     "crab_walk_0 to _3 the patrolling crab, 128 x 96, feet on the bottom rows; "
     "goal_flag 96 x 192, its pole's foot at the bottom.", explore.explore_frames),
    ("foliage", "Island plants that bend around the player: grass_tuft 96 x 64 and bush "
     "160 x 128, rooted on their bottom rows.", explore.foliage_frames),
    ("scenery", "The island's standing scenery, each rooted on its bottom rows: tree 160 x 224, "
     "pine 128 x 224, palm 192 x 256, rock 128 x 96, signpost 96 x 144, flower_0 to _2 48 x 48, "
     "boat 192 x 96; the shop's hut 320 x 288, the level gate's arch 288 x 288 with fence "
     "224 x 112 beside it and gate_sign 192 x 144 (hung from its top edge, drawn centred on its "
     "place); and the health pickup heart_0 to _7, 64 x 64, a heart that bobs and glows over the "
     "loop (about 8 frames per second).",
     lambda: scenery.scenery_frames() + buildings.building_frames()),
]


def build():
    """(group, text, [(relative path, image)]) for everything the game uses."""
    return [(name, text, make()) for name, text, make in GROUPS]


def readme(groups, out):
    lines = [
        "# Art",
        "",
        "Every picture here is drawn by `tools/art/make_art.py`; none is downloaded or drawn by "
        "hand. Change the script, not the files, and run it again from the top folder:",
        "",
        "```",
        "/usr/bin/python3 tools/art/make_art.py            # rewrites content/art/",
        "/usr/bin/python3 tools/art/make_art.py --check    # reports files that differ",
        "```",
        "",
        "It needs Debian's `python3-pil` and `fonts-dejavu-core` (only to make the art; the "
        "game and its build use the committed files). Seeds are fixed and the PNG files carry "
        "no timestamps or text, so the same script gives byte-identical files on the same "
        "library versions.",
        "",
        "One style throughout: flat colours, a soft outline in a darker tone of each fill "
        "pulled towards one shared ink colour, drawn at four times the size and reduced.",
        "",
    ]
    for name, text, files in groups:
        lines += [f"## {name}/", "", text, ""]
        for path, image in files:
            size = os.path.getsize(os.path.join(out, path))
            lines.append(f"- `{path}` ({image.width} x {image.height}, {size} bytes)")
        lines.append("")
    return "\n".join(lines)


def write_all(out):
    groups = build()
    for _, _, files in groups:
        for path, image in files:
            save_png(image, os.path.join(out, path))
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8") as f:
        f.write(readme(groups, out))
    return [path for _, _, files in groups for path, _ in files] + ["README.md"]


if __name__ == "__main__":
    sys.exit(generator_main(__doc__, os.path.join(ROOT, "content", "art"), write_all))
