"""Shared helpers for the asset generators: PNG output, palette, the four pictures' dots and segments."""
import math

import cairo
from PIL import Image

# Picture-book palette, shared by every picture so that the style stays the same.
INK = (0.17, 0.16, 0.20)          # outlines of the finished pictures
BLACK = (0.0, 0.0, 0.0)
WHITE = (1.0, 1.0, 1.0)


def rgb(hexcode):
    hexcode = hexcode.lstrip("#")
    return tuple(int(hexcode[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


GREEN = rgb("#43b649")
DARK_GREEN = rgb("#2e8b3a")
BROWN = rgb("#9a6131")
YELLOW = rgb("#ffd23f")
ORANGE = rgb("#ff9a2e")
RED = rgb("#e84a5f")
BLUE = rgb("#3b8ee8")
SKY = rgb("#9fd8ff")
WALL = rgb("#ffe08a")
ROOF = rgb("#e4572e")
SEA = rgb("#4fb8ea")
GRASS = rgb("#8fd16f")
SNOW = rgb("#eaf6ff")
PINK = rgb("#ff8fb1")
PURPLE = rgb("#9b6ee8")

# The four pictures: canvas and finished resource ids, canvas size, dots (x, y) and segments (a, b).
def _ring(n):
    return [(i, i + 1) for i in range(n - 1)] + [(n - 1, 0)]


PICTURES = {
    "fir": dict(canvas=102, finished=109, size=(264, 369), dots=[
        (131, 33), (62, 129), (106, 129), (48, 212), (98, 212), (33, 303), (104, 303), (104, 335),
        (159, 335), (159, 303), (230, 303), (165, 212), (215, 212), (157, 129), (201, 129)], segments=_ring(15)),
    "house": dict(canvas=103, finished=108, size=(317, 281), dots=[
        (158, 34), (34, 138), (70, 138), (70, 247), (101, 247), (101, 171), (147, 171), (147, 247),
        (248, 247), (248, 138), (282, 138), (227, 92), (227, 44), (200, 44), (200, 69)], segments=_ring(15)),
    "ship": dict(canvas=104, finished=107, size=(351, 228), dots=[
        (181, 33), (181, 85), (119, 85), (119, 135), (35, 135), (90, 194), (262, 194), (316, 135),
        (237, 135), (237, 85), (209, 85), (209, 33)], segments=_ring(12)),
    "umbrella": dict(canvas=105, finished=110, size=(293, 305), dots=[
        (146, 33), (67, 63), (34, 112), (96, 126), (112, 74), (146, 126), (197, 126), (180, 74),
        (259, 112), (225, 63), (146, 240)], segments=[
        (0, 1), (1, 2), (2, 3), (3, 4), (4, 0), (3, 5), (5, 6), (6, 7), (7, 0), (6, 8), (8, 9), (9, 0), (5, 10)]),
}
ORDER = ["fir", "house", "ship", "umbrella"]


def px(p):
    """Centre of the pixel at integer coordinates p."""
    return (p[0] + 0.5, p[1] + 0.5)


def surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


def context(surf):
    cr = cairo.Context(surf)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    cr.set_font_options(fo)
    return cr


def to_image(surf):
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    data = bytes(surf.get_data())
    return Image.frombuffer("RGBa", (w, h), data, "raw", "BGRa", surf.get_stride(), 1).convert("RGBA")


def save_png(surf_or_image, path, alpha=True):
    """8-bit RGB or RGBA PNG with only IHDR, IDAT and IEND: no gamma, time, text or background chunks."""
    img = surf_or_image if isinstance(surf_or_image, Image.Image) else to_image(surf_or_image)
    img = img.convert("RGBA" if alpha else "RGB")
    img.save(path, format="PNG", optimize=True)


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def star_path(cr, cx, cy, r_out, r_in, points=5, rotation=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rotation + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            cr.move_to(x, y)
        else:
            cr.line_to(x, y)
    cr.close_path()


def set_font(cr, size, bold=True, face="Liberation Sans"):
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)


def centred_text(cr, text, cx, cy):
    """Draws text centred on (cx, cy) by its ink extents."""
    xb, yb, tw, th, _, _ = cr.text_extents(text)
    cr.move_to(cx - tw / 2.0 - xb, cy - th / 2.0 - yb)
    cr.show_text(text)
