"""Drawing helpers shared by the art and media generators.

Everything is drawn at a multiple of the final size and reduced with an area filter, which
gives smooth edges without any randomness, so a run always yields the same pixels. PNG files
are written without text chunks or timestamps, so the same pixels give the same bytes.
"""

import math
import os
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFont

# The generators' shared command line lives apart from the drawing, so the sound generator runs
# without the picture library; it is re-exported here for the picture generators.
from generating import differing_files, generator_main  # noqa: F401

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")

# The one ink every outline leans towards, so all pieces read as one family.
INK = (45, 35, 64)


def hex_colour(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    """Blends colour a towards b by t (0..1); keeps a's alpha."""
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (a[3] if len(a) > 3 else 255,)


def shade(colour, t):
    """A darker (t < 0, towards black) or lighter (t > 0, towards white) tone."""
    return mix(colour, (0, 0, 0) if t < 0 else (255, 255, 255), abs(t))


def outline_of(colour):
    """The soft outline that goes with a fill: the fill pulled most of the way to the ink."""
    return mix(colour, INK, 0.7)


def with_alpha(colour, alpha):
    return tuple(colour[:3]) + (alpha,)


_fonts = {}


def font(size, bold=True):
    key = (size, bold)
    if key not in _fonts:
        path = FONT_BOLD if bold else FONT_REGULAR
        if not os.path.exists(path):
            raise SystemExit(f"font {path} not found: install fonts-dejavu-core")
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


class Canvas:
    """A picture of w x h final pixels, drawn in final-pixel coordinates at ss times the size.

    Shapes take a fill and an optional outline of width ow (final pixels) drawn outside the
    shape, so a shape keeps its size whether it is outlined or not.
    """

    def __init__(self, w, h, ss=4, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), background)
        self.draw = ImageDraw.Draw(self.img)

    def _p(self, point):
        return (point[0] * self.ss, point[1] * self.ss)

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, ow=2.5):
        s = self.ss
        if outline is not None and ow > 0:
            self.draw.ellipse(
                [(cx - rx - ow) * s, (cy - ry - ow) * s, (cx + rx + ow) * s, (cy + ry + ow) * s],
                fill=outline,
            )
        if fill is not None:
            self.draw.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s],
                              fill=fill)

    def circle(self, cx, cy, r, fill, outline=None, ow=2.5):
        self.ellipse(cx, cy, r, r, fill, outline, ow)

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, ow=2.5):
        s = self.ss
        if outline is not None and ow > 0:
            self.draw.rounded_rectangle(
                [(x0 - ow) * s, (y0 - ow) * s, (x1 + ow) * s, (y1 + ow) * s],
                radius=(r + ow) * s,
                fill=outline,
            )
        if fill is not None:
            self.draw.rounded_rectangle(
                [x0 * s, y0 * s, x1 * s, y1 * s], radius=max(r, 0) * s, fill=fill
            )

    def polygon(self, points, fill, outline=None, ow=2.5):
        pts = [self._p(p) for p in points]
        if outline is not None and ow > 0:
            width = round(2 * ow * self.ss)
            self.draw.polygon(pts, fill=outline)
            self.draw.line(pts + [pts[0]], fill=outline, width=width, joint="curve")
            for x, y in pts:
                r = ow * self.ss
                self.draw.ellipse([x - r, y - r, x + r, y + r], fill=outline)
        if fill is not None:
            self.draw.polygon(pts, fill=fill)

    def capsule(self, p0, p1, r, fill, outline=None, ow=2.5):
        """A thick stroke with round ends from p0 to p1 (limbs, straps)."""
        if outline is not None and ow > 0:
            self._capsule(p0, p1, r + ow, outline)
        if fill is not None:
            self._capsule(p0, p1, r, fill)

    def _capsule(self, p0, p1, r, colour):
        s = self.ss
        for x, y in (p0, p1):
            self.draw.ellipse([(x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s], fill=colour)
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        length = math.hypot(dx, dy)
        if length == 0:
            return
        nx, ny = -dy / length * r, dx / length * r
        quad = [(p0[0] + nx, p0[1] + ny), (p1[0] + nx, p1[1] + ny), (p1[0] - nx, p1[1] - ny),
                (p0[0] - nx, p0[1] - ny)]
        self.draw.polygon([self._p(p) for p in quad], fill=colour)

    def line(self, points, colour, width):
        """A polyline with round joins and round ends."""
        pts = [self._p(p) for p in points]
        self.draw.line(pts, fill=colour, width=round(width * self.ss), joint="curve")
        r = width * self.ss / 2
        for x, y in (pts[0], pts[-1]):
            self.draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    def arc(self, cx, cy, r, start, end, colour, width):
        """An arc of a circle, angles in degrees clockwise from the +x axis (screen y down)."""
        s = self.ss
        self.draw.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start, end,
                      fill=colour, width=round(width * s))

    def pie(self, cx, cy, r, start, end, fill):
        s = self.ss
        self.draw.pieslice([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start, end,
                           fill=fill)

    def text(self, x, y, text, size, fill, anchor="mm", bold=True, stroke=0, stroke_fill=None):
        self.draw.text(self._p((x, y)), text, font=font(round(size * self.ss), bold), fill=fill,
                       anchor=anchor, stroke_width=round(stroke * self.ss),
                       stroke_fill=stroke_fill)

    def text_width(self, text, size, bold=True):
        return self.draw.textlength(text, font=font(round(size * self.ss), bold)) / self.ss

    def paste(self, other, x, y):
        """Composites another canvas (same ss) with its top-left corner at (x, y)."""
        self.img.alpha_composite(other.img, (round(x * self.ss), round(y * self.ss)))

    def layer(self):
        """An empty canvas of the same size, to draw a part that is then clipped."""
        return Canvas(self.w, self.h, self.ss)

    def composite_clipped(self, part, mask):
        """Draws canvas `part` over this one, only where canvas `mask` is opaque."""
        alpha = ImageChops.multiply(part.img.getchannel("A"), mask.img.getchannel("A"))
        clipped = part.img.copy()
        clipped.putalpha(alpha)
        self.img.alpha_composite(clipped)

    def result(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def save_png(image, path):
    """Writes a PNG with no metadata chunks, so equal pixels give equal bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if image.mode == "RGBA" and image.getextrema()[3] == (255, 255):
        image = image.convert("RGB")
    image.save(path, format="PNG", optimize=True, compress_level=9)
    _check_plain_png(path)


def _check_plain_png(path):
    """Guards against a library upgrade that starts adding time or text chunks."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        if kind in (b"tIME", b"tEXt", b"zTXt", b"iTXt"):
            raise SystemExit(f"{path}: unexpected {kind.decode()} chunk")
        crc = int.from_bytes(data[pos + 8 + length:pos + 12 + length], "big")
        if zlib.crc32(data[pos + 4:pos + 8 + length]) != crc:
            raise SystemExit(f"{path}: bad chunk CRC")
        pos += 12 + length
