#!/usr/bin/python3
"""Makes the pictures, sounds and videos of the quiz's media questions in content/quiz/media/.

Needs Debian's python3-pil, fonts-dejavu-core, espeak-ng and ffmpeg. Pictures and tone clips
come out byte-identical on every run; speech and video do on the same espeak-ng and ffmpeg
versions (single-threaded encoding, no timestamps or version strings in the files).
--check compares a fresh run with the folder instead of writing to it.
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

# Keeps the source tree free of compiled caches.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
sys.path.insert(0, HERE)

import pictures  # noqa: E402
from drawing import FONT_BOLD, INK, Canvas, generator_main, hex_colour, save_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RATE = 16000

# What each spoken clip says; the question text in the category file asks about exactly this.
SPEECH = {
    "six_times_seven.wav": "What is six times seven?",
    "riddle_blue_whale.wav": "I am the largest animal alive today. I live in the ocean "
                             "and breathe air. What am I?",
    "square_numbers.wav": "One. Four. Nine. Sixteen. Twenty-five. What comes next?",
    "rectangle_diagonal.wav": "A rectangle is twelve centimetres long and five centimetres "
                              "wide. How long is its diagonal?",
    "prime_numbers.wav": "Two. Three. Five. Seven. Eleven. Thirteen. What comes next?",
}


def speak(text, path, tmp):
    """Speaks text into a 16 kHz WAV file (espeak-ng's own 22 kHz is a third larger)."""
    raw = os.path.join(tmp, "speech.wav")
    # Written with -w: a clip piped from --stdout has placeholder sizes in its header.
    subprocess.run(["espeak-ng", "-v", "en-gb", "-s", "150", "-w", raw, text], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", raw, "-ar", str(RATE), "-c:a",
                    "pcm_s16le", "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a",
                    "+bitexact", path], check=True)


def write_tones(path, notes):
    """notes: (frequency in Hz or 0 for silence, seconds); 16-bit mono PCM."""
    frames = bytearray()
    ramp = int(0.008 * RATE)  # soft edges, so a beep does not click
    for frequency, seconds in notes:
        count = int(round(seconds * RATE))
        for i in range(count):
            if frequency == 0:
                value = 0.0
            else:
                envelope = min(1.0, i / ramp, (count - 1 - i) / ramp)
                value = 0.45 * envelope * math.sin(2 * math.pi * frequency * i / RATE)
            frames += struct.pack("<h", int(round(value * 32767)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


MORSE = {"S": "...", "O": "---"}
DOT = 0.09


def morse_notes(message, pitch=700):
    notes = [(0, 0.3)]
    for letter in message:
        for k, mark in enumerate(MORSE[letter]):
            if k:
                notes.append((0, DOT))
            notes.append((pitch, DOT if mark == "." else 3 * DOT))
        notes.append((0, 3 * DOT))
    return notes


def _sos_twice():
    # Twice, with a pause between, since the clip plays only once.
    sos = morse_notes("SOS")
    return sos + [(0, 0.7)] + sos


TONES = {
    "morse_sos.wav": ("SOS in Morse code (three short, three long, three short beeps), "
                      "played twice.", _sos_twice),
    "octave.wav": ("A note of 220 Hz, then a note of 440 Hz: an octave higher, twice the "
                   "frequency.",
                   lambda: [(0, 0.3), (220, 1.2), (0, 0.5), (440, 1.2), (0, 0.3)]),
}


def sounds(out, tmp):
    for name, text in SPEECH.items():
        speak(text, os.path.join(out, name), tmp)
    for name, (_, notes) in TONES.items():
        write_tones(os.path.join(out, name), notes())


FPS = 25
SIZE = (640, 360)


def ffmpeg(args, path):
    """Encodes one VP9 clip; single-threaded and bit-exact so a run repeats byte for byte."""
    command = ["ffmpeg", "-v", "error", "-y"] + args + [
        "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "36",
        "-deadline", "good", "-cpu-used", "2", "-threads", "1", "-row-mt", "0",
        "-an", "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
        path]
    subprocess.run(command, check=True)


def _still(tmp, name, canvas):
    path = os.path.join(tmp, name)
    save_png(canvas.result(), path)
    return path


def _card():
    return Canvas(SIZE[0], SIZE[1], 3, hex_colour("fffdf7"))


INK_A = INK + (255,)


def _number_line_x(n):
    return 40 + n * 56


HOP_START, HOP_SIZE, HOPS = 2, 3, 2
LINE_Y = 230


def video_number_line(tmp, path):
    """A dot starts at 2 and makes two hops of 3 along a number line: 2 + 3 + 3 = 8."""
    bg = _card()
    bg.text(320, 50, "Watch the dot hop", 28, INK_A)
    bg.line([(20, LINE_Y), (620, LINE_Y)], INK_A, 4)
    for n in range(11):
        x = _number_line_x(n)
        bg.line([(x, LINE_Y - 12), (x, LINE_Y + 12)], INK_A, 3)
        bg.text(x, LINE_Y + 36, str(n), 24, INK_A)
    dot = Canvas(32, 32, 3)
    red = hex_colour("e8505b")
    dot.circle(16, 16, 12, red, INK_A, 3)
    # Each hop takes one second and is followed by a one-second rest.
    x_of = {}
    for k in range(HOPS + 1):
        x_of[k] = _number_line_x(HOP_START + k * HOP_SIZE)
    x_expr = (f"if(lt(t,1),{x_of[0]},if(lt(t,2),{x_of[0]}+{x_of[1] - x_of[0]}*(t-1),"
              f"if(lt(t,3),{x_of[1]},if(lt(t,4),{x_of[1]}+{x_of[2] - x_of[1]}*(t-3),"
              f"{x_of[2]}))))-16")
    y_expr = (f"{LINE_Y}-16-90*(if(between(t,1,2),sin(PI*(t-1)),0)"
              f"+if(between(t,3,4),sin(PI*(t-3)),0))")
    labels = "".join(
        f",drawtext=fontfile={FONT_BOLD}:text='+{HOP_SIZE}':fontsize=30:fontcolor=0x2d2340"
        f":x={(x_of[k] + x_of[k + 1]) // 2}-tw/2:y={LINE_Y - 140}:enable='gte(t,{2 * k + 2})'"
        for k in range(HOPS))
    graph = (f"[0:v][1:v]overlay=x='{x_expr}':y='{y_expr}':eval=frame{labels},"
             f"format=yuv420p[v]")
    ffmpeg(["-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "line.png", bg),
            "-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "dot.png", dot),
            "-filter_complex", graph, "-map", "[v]", "-t", "5.5", "-r", str(FPS)], path)


TURN_DEGREES, TURN_SECONDS = 270, 4


def video_turning_arrow(tmp, path):
    """An arrow starts pointing north and turns clockwise by 270 degrees, ending at west."""
    bg = _card()
    cx, cy = 320, 190
    bg.circle(cx, cy, 130, hex_colour("ffffff"), INK_A, 4)
    for angle, name in ((0, "N"), (90, "E"), (180, "S"), (270, "W")):
        a = math.radians(angle)
        bg.line([(cx + 118 * math.sin(a), cy - 118 * math.cos(a)),
                 (cx + 130 * math.sin(a), cy - 130 * math.cos(a))], INK_A, 4)
        bg.text(cx + 158 * math.sin(a), cy - 158 * math.cos(a), name, 28, INK_A)
    arrow = Canvas(220, 220, 3)
    blue = hex_colour("3d8bd9")
    arrow.polygon([(110, 14), (140, 60), (121, 60), (121, 112), (99, 112), (99, 60), (80, 60)],
                  blue, INK_A, 3)
    arrow.circle(110, 110, 12, INK_A)
    angle = f"min(t,{TURN_SECONDS})/{TURN_SECONDS}*{TURN_DEGREES}*PI/180"
    # rotate turns clockwise for a positive angle.
    graph = (f"[1:v]format=rgba,rotate=a='{angle}':c=none:ow=iw:oh=ih[r];"
             f"[0:v][r]overlay=x={cx - 110}:y={cy - 110},format=yuv420p[v]")
    ffmpeg(["-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "compass.png", bg),
            "-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "arrow.png", arrow),
            "-filter_complex", graph, "-map", "[v]", "-t", "5.5", "-r", str(FPS)], path)


CAR_SPEED, CAR_SECONDS, TRACK_METRES = 4, 5, 20
TRACK_X0, PX_PER_METRE, TRACK_Y = 100, 25, 250


def video_car_speed(tmp, path):
    """A car drives 20 m in 5 s at a steady 4 m/s while a timer counts whole seconds."""
    assert CAR_SPEED * CAR_SECONDS == TRACK_METRES
    bg = _card()
    road = hex_colour("b9b4a8")
    bg.rrect(20, TRACK_Y - 40, 620, TRACK_Y, 0, road)
    for m in range(TRACK_METRES + 1):
        x = TRACK_X0 + m * PX_PER_METRE
        bg.line([(x, TRACK_Y), (x, TRACK_Y + (16 if m % 5 == 0 else 8))], INK_A, 3)
        if m % 5 == 0:
            bg.text(x, TRACK_Y + 36, f"{m} m", 22, INK_A)
    bg.text(200, 50, "Time:", 30, INK_A)
    car = Canvas(64, 40, 3)
    red = hex_colour("e8505b")
    car.rrect(4, 12, 60, 30, 6, red, INK_A, 2.5)
    car.rrect(16, 3, 46, 16, 5, red, INK_A, 2.5)
    car.rrect(20, 6, 31, 14, 2, hex_colour("bfe3f5"))
    car.rrect(33, 6, 43, 14, 2, hex_colour("bfe3f5"))
    for wx in (18, 48):
        car.circle(wx, 31, 6.5, INK_A)
        car.circle(wx, 31, 2.5, hex_colour("d9d4c7"))
    # The car's front bumper (right edge) is on the 0 m mark at the start.
    x_expr = f"{TRACK_X0}+{CAR_SPEED * PX_PER_METRE}*min(t,{CAR_SECONDS})-62"
    timer = "".join(
        f",drawtext=fontfile={FONT_BOLD}:text='{s} s':fontsize=34:fontcolor=0xe8505b"
        f":x=270:y=32:enable='between(t,{s},{s + 1})*lt(t,{s + 1})'"
        for s in range(CAR_SECONDS + 1))
    graph = (f"[0:v][1:v]overlay=x='{x_expr}':y={TRACK_Y - 42}:eval=frame{timer},"
             f"format=yuv420p[v]")
    ffmpeg(["-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "track.png", bg),
            "-loop", "1", "-framerate", str(FPS), "-i", _still(tmp, "car.png", car),
            "-filter_complex", graph, "-map", "[v]", "-t", str(CAR_SECONDS + 1), "-r",
            str(FPS)], path)


VIDEOS = {
    "number_line_hops.webm": video_number_line,
    "turning_arrow.webm": video_turning_arrow,
    "car_speed.webm": video_car_speed,
}


def _first_line(function):
    return " ".join(function.__doc__.split())


def readme(out):
    rows = [(name, "picture", _first_line(draw)) for name, draw in pictures.PICTURES.items()]
    rows += [(name, "speech", f'says "{text}"') for name, text in SPEECH.items()]
    rows += [(name, "tones", text) for name, (text, _) in TONES.items()]
    rows += [(name, "video", _first_line(make)) for name, make in VIDEOS.items()]
    lines = [
        "# Quiz media",
        "",
        "The pictures, sounds and videos of the media questions in `../level1.json` to "
        "`../level3.json`. All are made by `tools/media/make_media.py`; none is downloaded. "
        "Change the script, not the files, and run it from the top folder:",
        "",
        "```",
        "/usr/bin/python3 tools/media/make_media.py            # rewrites content/quiz/media/",
        "/usr/bin/python3 tools/media/make_media.py --check    # reports files that differ",
        "```",
        "",
        "It needs Debian's `python3-pil`, `fonts-dejavu-core`, `espeak-ng` and `ffmpeg` (only "
        "to make the media; the game uses the committed files). Pictures and tone clips are "
        "byte-identical on every run. Speech (espeak-ng, resampled to 16 kHz by ffmpeg) and "
        "video (VP9 in WebM, one encoder thread, bit-exact flags) repeat byte for byte with the "
        "same espeak-ng and ffmpeg versions; another version may change the bytes, not what "
        "is shown or said.",
        "",
        "Pictures are 800 x 500 PNG; sounds 16 kHz 16-bit mono PCM WAV; videos 640 x 360, "
        f"{FPS} frames per second, yuv420p.",
        "",
        "| File | Kind | Content | Bytes |",
        "|---|---|---|---|",
    ]
    for name, kind, text in rows:
        lines.append(f"| `{name}` | {kind} | {text} | {os.path.getsize(os.path.join(out, name))} |")
    return "\n".join(lines) + "\n"


def write_all(out):
    os.makedirs(out, exist_ok=True)
    names = []
    for name, draw in pictures.PICTURES.items():
        save_png(draw().result(), os.path.join(out, name))
        names.append(name)
    names += list(SPEECH) + list(TONES)
    with tempfile.TemporaryDirectory() as tmp:
        sounds(out, tmp)
        for name, make in VIDEOS.items():
            make(tmp, os.path.join(out, name))
            names.append(name)
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8") as f:
        f.write(readme(out))
    return names + ["README.md"]


def main():
    for tool in ("espeak-ng", "ffmpeg"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} not found: install the Debian package {tool}")
    return generator_main(__doc__, os.path.join(ROOT, "content", "quiz", "media"), write_all)


if __name__ == "__main__":
    sys.exit(main())
