#!/usr/bin/python3
"""Makes the game's sound effects in content/audio/ (or --out DIR).

Standard library only (wave and math): every clip is a sum of a few tones with soft envelopes,
scaled to a peak of -3 dBFS, written as 22050 Hz 16-bit mono PCM. Nothing is random and the
files hold no time, so a second run writes byte-identical files. --check compares a fresh run
with the folder instead of writing to it.
"""

import math
import os
import sys
import wave

# Keeps the source tree free of compiled caches.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

from generating import generator_main  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RATE = 22050
PEAK_DBFS = -3.0
# Every clip fades in and out over this many seconds, so it never starts or ends on a click.
EDGE = 0.004

# Partials as (multiple of the fundamental, amplitude); higher ones die away sooner.
MALLET = ((1, 1.0), (2, 0.28), (3, 0.08))
BELL = ((1, 1.0), (2, 0.42), (3, 0.16), (4.2, 0.07))
SOFT = ((1, 1.0), (2, 0.12))
HORN = ((1, 1.0), (2, 0.45), (3, 0.25), (4, 0.12), (5, 0.05))
PURE = ((1, 1.0),)


def note(name):
    """The frequency of a note such as "C5" or "F#4" (equal temperament, A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + name.count("#") - name.count("b")
    octave = int(name.lstrip("ABCDEFG#b"))
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


class Tone:
    """One voice: starts at `start`, lasts `length` seconds, rises over `attack`, decays with
    time constant `decay` and is faded out over its last `release` seconds. `glide` bends the
    pitch from `frequency` to frequency * glide over the first `glide_time` seconds;
    `vibrato` is a depth in semitones at 5.5 Hz, reached after the attack."""

    def __init__(self, start, frequency, length, *, level=1.0, partials=MALLET, attack=0.006,
                 decay=0.25, release=0.04, glide=1.0, glide_time=0.0, vibrato=0.0):
        self.start, self.frequency, self.length = start, frequency, length
        self.level, self.partials = level, partials
        self.attack, self.decay, self.release = attack, decay, release
        self.glide, self.glide_time, self.vibrato = glide, glide_time, vibrato

    def envelope(self, t):
        rise = 0.5 - 0.5 * math.cos(math.pi * min(1.0, t / self.attack))
        fall = min(1.0, (self.length - t) / self.release)
        return rise * math.exp(-t / self.decay) * (0.5 - 0.5 * math.cos(math.pi * max(0.0, fall)))

    def pitch(self, t):
        bend = self.glide ** min(1.0, t / self.glide_time) if self.glide_time else 1.0
        wobble = 0.0
        if self.vibrato:
            wobble = self.vibrato * min(1.0, t / (self.attack * 4)) * math.sin(2 * math.pi * 5.5 * t)
        return self.frequency * bend * 2 ** (wobble / 12)

    def add_to(self, samples):
        first = int(round(self.start * RATE))
        count = int(round(self.length * RATE))
        phase = 0.0
        for i in range(count):
            t = i / RATE
            value = 0.0
            for multiple, amplitude in self.partials:
                # Higher partials fade faster, which keeps the sound round rather than buzzy.
                value += amplitude * math.exp(-t * (multiple - 1) * 3.0) * math.sin(phase * multiple)
            samples[first + i] += self.level * self.envelope(t) * value
            phase += 2 * math.pi * self.pitch(t) / RATE


def render(tones):
    """The tones mixed, edged with short fades and scaled to the peak, as 16-bit integers."""
    end = max(t.start + t.length for t in tones)
    samples = [0.0] * (int(round(end * RATE)) + 1)
    for tone in tones:
        tone.add_to(samples)
    edge = int(EDGE * RATE)
    for i in range(edge):
        fade = i / edge
        samples[i] *= fade
        samples[-1 - i] *= fade
    peak = max(abs(s) for s in samples)
    scale = 32767 * 10 ** (PEAK_DBFS / 20) / peak
    return [int(round(s * scale)) for s in samples]


def quiz_start():
    """A rising arpeggio, C major from C5 to C6, on a soft mallet."""
    names = ("C5", "E5", "G5", "C6")
    return [Tone(0.085 * k, note(n), 0.5 if k == 3 else 0.32, level=0.8 + 0.1 * k, decay=0.22)
            for k, n in enumerate(names)]


def correct():
    """A bright two-note chime, B5 then E6, the second ringing longer."""
    return [Tone(0.0, note("B5"), 0.3, partials=BELL, decay=0.16),
            Tone(0.11, note("E6"), 0.55, partials=BELL, decay=0.26, level=1.1)]


def wrong():
    """A soft, low "bonk": a round tone that sags from G3 towards D3."""
    return [Tone(0.0, note("G3"), 0.34, partials=SOFT, attack=0.008, decay=0.12, glide=0.75,
                 glide_time=0.16),
            Tone(0.0, note("G2"), 0.3, partials=PURE, attack=0.01, decay=0.09, level=0.35,
                 glide=0.75, glide_time=0.16)]


def game_end():
    """A short fanfare: G4, C5, E5 and a held C major chord with a little vibrato."""
    lead = [Tone(0.12 * k, note(n), 0.2, partials=HORN, attack=0.015, decay=0.5, release=0.05)
            for k, n in enumerate(("G4", "C5", "E5"))]
    chord = [Tone(0.36, note(n), 0.76, partials=HORN, attack=0.02, decay=0.6, release=0.3,
                  level=level, vibrato=0.12)
             for n, level in (("C5", 0.55), ("E5", 0.5), ("G5", 0.6), ("C6", 0.35))]
    return lead + chord


def notice():
    """A soft pop: a quick tone that drops from A5 to about D5."""
    return [Tone(0.0, note("A5"), 0.16, partials=SOFT, attack=0.003, decay=0.05, release=0.05,
                 glide=0.65, glide_time=0.05)]


def coin():
    """A sparkle: E6 and B6 struck together, then a quick run of high glints above them."""
    tones = [Tone(0.0, note("E6"), 0.45, partials=BELL, decay=0.14, level=0.8),
             Tone(0.05, note("B6"), 0.45, partials=BELL, decay=0.16, level=0.7)]
    for k, name in enumerate(("E7", "G#7", "B7", "E8")):
        tones.append(Tone(0.1 + 0.04 * k, note(name), 0.2, partials=PURE, attack=0.003,
                          decay=0.05, release=0.05, level=0.35 - 0.05 * k))
    return tones


def jump():
    """A springy hop: a round tone that slides up from D4 to about A4, with a quiet octave."""
    return [Tone(0.0, note("D4"), 0.2, partials=SOFT, attack=0.004, decay=0.09, release=0.06,
                 glide=1.5, glide_time=0.09),
            Tone(0.0, note("D5"), 0.16, partials=PURE, attack=0.004, decay=0.05, release=0.05,
                 level=0.25, glide=1.5, glide_time=0.09)]


SOUNDS = {
    "quiz_start.wav": quiz_start,
    "correct.wav": correct,
    "wrong.wav": wrong,
    "game_end.wav": game_end,
    "notice.wav": notice,
    "coin.wav": coin,
    "jump.wav": jump,
}

# Where the game plays each clip.
USES = {
    "quiz_start.wav": "a quiz level starts (`QuizManager/QuizStartSound`)",
    "correct.wav": "a right answer (`QuizManager/AnswerSound`)",
    "wrong.wav": "a wrong answer (`QuizManager/AnswerSound`)",
    "game_end.wav": "a game ends, won or lost (`QuizManager/AnswerSound`)",
    "notice.wav": "the shop's 0.5 s notices (`Shop`, its audio source)",
    "coin.wav": "a token is collected (`TokenInstance`, at the token, Island and Explore)",
    "jump.wav": "the Explore player leaves the ground (`PlayAudioClip` on its animator's \"Jump\" state)",
}


def write_wav(path, values):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(v.to_bytes(2, "little", signed=True) for v in values))


def readme(out, lengths):
    lines = [
        "# Sound effects",
        "",
        "The game's sound effects, made by `tools/media/make_sounds.py`; none is downloaded or "
        "recorded. Change the script, not the files, and run it from the top folder:",
        "",
        "```",
        "/usr/bin/python3 tools/media/make_sounds.py            # rewrites content/audio/",
        "/usr/bin/python3 tools/media/make_sounds.py --check    # reports files that differ",
        "```",
        "",
        "It needs only Python's standard library. Each clip is a few tones with soft attack and "
        "release, scaled to a peak of -3 dBFS (never clipped), and starts and ends in "
        "silence. All are 22050 Hz 16-bit mono PCM WAV; a second run writes the same bytes.",
        "",
        "| File | Sound | Played when | Seconds | Bytes |",
        "|---|---|---|---|---|",
    ]
    for name, make in SOUNDS.items():
        text = " ".join(make.__doc__.split())
        size = os.path.getsize(os.path.join(out, name))
        lines.append(f"| `{name}` | {text} | {USES[name]} | {lengths[name]:.3f} | {size} |")
    return "\n".join(lines) + "\n"


def write_all(out):
    os.makedirs(out, exist_ok=True)
    lengths = {}
    for name, make in SOUNDS.items():
        values = render(make())
        write_wav(os.path.join(out, name), values)
        lengths[name] = len(values) / RATE
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8") as f:
        f.write(readme(out, lengths))
    return list(SOUNDS) + ["README.md"]


if __name__ == "__main__":
    sys.exit(generator_main(__doc__, os.path.join(ROOT, "content", "audio"), write_all))
