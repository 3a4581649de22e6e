"""The exercise's pictures: stage background, canvases, finished colour pictures, cloud, keyboard, icon."""
import math
import os
import sys

import cairo

from common import (BLACK, BLUE, BROWN, DARK_GREEN, GRASS, GREEN, INK, ORANGE, PICTURES, PINK, PURPLE, RED,
                    ROOF, SEA, SKY, SNOW, WALL, WHITE, YELLOW, ORDER, context, centred_text, px, rgb,
                    rounded_rect, save_png, set_font, star_path, surface)

# Finished pictures get a bolder ink line than the 2-pixel lines the pupil draws.
FINISHED_LINE = 4.0
DETAIL_LINE = 2.0


def polygon(cr, points):
    cr.move_to(*px(points[0]))
    for p in points[1:]:
        cr.line_to(*px(p))
    cr.close_path()


def fill_poly(cr, points, colour):
    polygon(cr, points)
    cr.set_source_rgb(*colour)
    cr.fill()


def paint(cr, colour, coloured):
    """Fill the current path in colour (finished picture) or leave it empty (canvas), then outline it."""
    if coloured and colour is not None:
        cr.set_source_rgb(*colour)
        cr.fill_preserve()
    cr.set_source_rgb(*(INK if coloured else BLACK))
    cr.set_line_width(3.0 if coloured else DETAIL_LINE)
    cr.stroke()


def line(cr, a, b, coloured):
    cr.move_to(*px(a))
    cr.line_to(*px(b))
    paint(cr, None, coloured)


def circle(cr, c, r, colour, coloured):
    cr.new_sub_path()
    cr.arc(c[0] + 0.5, c[1] + 0.5, r, 0, 2 * math.pi)
    paint(cr, colour, coloured)


def wave(cr, y, x0, x1, amp, period, colour, coloured, fill_to=None):
    def trace():
        cr.move_to(x0, y)
        x = x0
        while x < x1:
            cr.curve_to(x + period / 4.0, y - amp, x + period / 4.0, y - amp, x + period / 2.0, y)
            cr.curve_to(x + 3 * period / 4.0, y + amp, x + 3 * period / 4.0, y + amp, x + period, y)
            x += period
        return x

    x = trace()
    if coloured and fill_to is not None:
        cr.line_to(x, fill_to)
        cr.line_to(x0, fill_to)
        cr.close_path()
        cr.set_source_rgb(*colour)
        cr.fill_preserve()
        cr.new_path()
        trace()
    paint(cr, None, coloured)


def drop(cr, cx, cy, size, coloured):
    cr.move_to(cx, cy - size)
    cr.curve_to(cx + size * 0.2, cy - size * 0.4, cx + size * 0.6, cy, cx + size * 0.6, cy + size * 0.3)
    cr.arc(cx, cy + size * 0.3, size * 0.6, 0, math.pi)
    cr.curve_to(cx - size * 0.6, cy, cx - size * 0.2, cy - size * 0.4, cx, cy - size)
    cr.close_path()
    paint(cr, SKY, coloured)


# --- the parts of each picture that are not drawn dot to dot, and the fills of the finished picture ---

def fir_details(cr, coloured):
    d = PICTURES["fir"]["dots"]
    if coloured:
        fill_poly(cr, d, GREEN)
        fill_poly(cr, [d[6], d[7], d[8], d[9]], BROWN)
    # snow hill under the tree
    cr.move_to(6, 352)
    cr.curve_to(70, 340, 190, 340, 258, 352)
    if coloured:
        cr.line_to(258, 369)
        cr.line_to(6, 369)
        cr.close_path()
        cr.set_source_rgb(*SNOW)
        cr.fill()
        cr.move_to(6, 352)
        cr.curve_to(70, 340, 190, 340, 258, 352)
    paint(cr, None, coloured)
    # star on the top and baubles
    star_path(cr, 131.5, 16.5, 14, 6)
    paint(cr, YELLOW, coloured)
    for (x, y), colour in (((118, 96), RED), ((146, 112), BLUE), ((92, 180), YELLOW), ((140, 160), RED),
                           ((178, 192), BLUE), ((68, 282), RED), ((112, 248), BLUE), ((160, 272), YELLOW),
                           ((200, 286), RED), ((120, 196), PURPLE)):
        circle(cr, (x, y), 7, colour, coloured)


def house_details(cr, coloured):
    d = PICTURES["house"]["dots"]
    if coloured:
        fill_poly(cr, [d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13],
                       d[14]], WALL)
        fill_poly(cr, [d[0], d[1], d[10], d[11], d[14]], ROOF)
        fill_poly(cr, [d[13], d[12], d[11], d[14]], rgb("#b5523b"))
        fill_poly(cr, [d[4], d[5], d[6], d[7]], BROWN)
        cr.rectangle(0, 256, 317, 25)
        cr.set_source_rgb(*GRASS)
        cr.fill()
    # where the roof meets the walls
    line(cr, (70, 138), (248, 138), coloured)
    # window with its cross, round attic window, door knob
    cr.rectangle(172.5, 165.5, 52, 48)
    paint(cr, SKY, coloured)
    line(cr, (198, 165), (198, 213), coloured)
    line(cr, (172, 189), (224, 189), coloured)
    circle(cr, (158, 100), 12, SKY, coloured)
    circle(cr, (138, 212), 3, YELLOW, coloured)
    # smoke and the ground
    for c, r in (((218, 28), 6), ((232, 17), 8), ((250, 9), 6)):
        circle(cr, c, r, rgb("#dde3ea"), coloured)
    cr.move_to(4, 257)
    cr.line_to(313, 257)
    paint(cr, None, coloured)
    for x in (20, 44, 270, 294):
        cr.move_to(x, 257)
        cr.line_to(x - 4, 246)
        cr.move_to(x, 257)
        cr.line_to(x + 4, 246)
        paint(cr, None, coloured)


def ship_details(cr, coloured):
    d = PICTURES["ship"]["dots"]
    if coloured:
        wave(cr, 201, -10, 361, 4, 40, SEA, coloured, fill_to=228)
        fill_poly(cr, [d[4], d[5], d[6], d[7]], RED)
        fill_poly(cr, [d[2], d[3], d[8], d[9]], WHITE)
        fill_poly(cr, [d[0], d[1], d[10], d[11]], YELLOW)
        cr.rectangle(181.5, 50.5, 28, 11)
        cr.set_source_rgb(*RED)
        cr.fill()
    else:
        wave(cr, 201, -10, 361, 4, 40, SEA, coloured)
    wave(cr, 217, 10, 341, 3, 30, SEA, coloured)
    # deck line, funnel base and band
    line(cr, (119, 135), (237, 135), coloured)
    line(cr, (181, 85), (209, 85), coloured)
    line(cr, (181, 50), (209, 50), coloured)
    line(cr, (181, 61), (209, 61), coloured)
    # cabin windows and portholes
    for x in (131, 163, 195):
        rounded_rect(cr, x + 0.5, 98.5, 22, 20, 4)
        paint(cr, SKY, coloured)
    for x in (100, 140, 180, 220, 260):
        circle(cr, (x, 162), 8, SKY, coloured)
    # smoke
    for c, r in (((214, 20), 7), ((230, 11), 8), ((248, 8), 5)):
        circle(cr, c, r, rgb("#dde3ea"), coloured)


def umbrella_details(cr, coloured):
    d = PICTURES["umbrella"]["dots"]
    if coloured:
        fill_poly(cr, [d[0], d[1], d[2], d[3], d[4]], RED)
        fill_poly(cr, [d[0], d[4], d[3], d[5], d[6], d[7]], YELLOW)
        fill_poly(cr, [d[0], d[7], d[6], d[8], d[9]], BLUE)
    # the tip and the handle's hook
    cr.move_to(146.5, 33.5)
    cr.line_to(146.5, 22)
    paint(cr, None, coloured)
    circle(cr, (146, 18), 4, ORANGE, coloured)
    cr.move_to(146.5, 240.5)
    cr.line_to(146.5, 262)
    cr.arc(130.5, 262, 16, 0, math.pi)
    cr.line_to(114.5, 255)
    if coloured:
        cr.set_source_rgb(*INK)
        cr.set_line_width(8)
        cr.stroke_preserve()
        cr.set_source_rgb(*BROWN)
        cr.set_line_width(4)
        cr.stroke()
    else:
        paint(cr, None, coloured)
    # rain drops
    for x, y in ((30, 30), (262, 28), (22, 190), (270, 180), (60, 262), (232, 250), (200, 290), (84, 160)):
        drop(cr, x, y, 9, coloured)


DETAILS = {"fir": fir_details, "house": house_details, "ship": ship_details, "umbrella": umbrella_details}


def draw_canvas(cr, name):
    """The blank on which the dots and lines are drawn: white with the parts not drawn dot to dot."""
    w, h = PICTURES[name]["size"]
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(*WHITE)
    cr.fill()
    DETAILS[name](cr, False)


def draw_finished(cr, name):
    w, h = PICTURES[name]["size"]
    sky = cairo.LinearGradient(0, 0, 0, h)
    sky.add_color_stop_rgb(0, *rgb("#dff1ff"))
    sky.add_color_stop_rgb(1, *rgb("#ffffff"))
    cr.rectangle(0, 0, w, h)
    cr.set_source(sky)
    cr.fill()
    DETAILS[name](cr, True)
    pic = PICTURES[name]
    cr.set_source_rgb(*INK)
    cr.set_line_width(FINISHED_LINE)
    for a, b in pic["segments"]:
        cr.move_to(*px(pic["dots"][a]))
        cr.line_to(*px(pic["dots"][b]))
        cr.stroke()


def draw_dots(cr, name):
    for p in (PICTURES[name]["dots"]):
        cr.new_sub_path()
        cr.arc(p[0] + 0.5, p[1] + 0.5, 5.0, 0, 2 * math.pi)
    cr.set_source_rgb(*BLACK)
    cr.fill()


def draw_segments(cr, name, segments=None, width=2.0):
    pic = PICTURES[name]
    cr.set_source_rgb(*BLACK)
    cr.set_line_width(width)
    for a, b in (pic["segments"] if segments is None else segments):
        cr.move_to(*px(pic["dots"][a]))
        cr.line_to(*px(pic["dots"][b]))
        cr.stroke()


def draw_stage_background(cr):
    g = cairo.LinearGradient(0, 0, 0, 600)
    g.add_color_stop_rgb(0, *rgb("#d7eefc"))
    g.add_color_stop_rgb(0.75, *rgb("#eef8f2"))
    g.add_color_stop_rgb(1, *rgb("#dcf1cf"))
    cr.rectangle(0, 0, 800, 600)
    cr.set_source(g)
    cr.fill()
    # a few soft, pale shapes keep the stage friendly without drawing the eye
    for x, y, r, colour in ((60, 560, 90, "#cdebc0"), (220, 600, 120, "#d2eec5"), (560, 590, 110, "#d2eec5"),
                            (760, 560, 100, "#cdebc0"), (400, 40, 30, "#fff6c8"), (130, 60, 22, "#ffffff"),
                            (160, 56, 30, "#ffffff"), (195, 62, 22, "#ffffff"), (620, 80, 20, "#ffffff"),
                            (650, 74, 28, "#ffffff"), (682, 80, 20, "#ffffff")):
        cr.new_sub_path()
        cr.arc(x, y, r, 0, 2 * math.pi)
        cr.set_source_rgb(*rgb(colour))
        cr.fill()


# --- praise cloud ---

CLOUD_SIZE = (506, 350)
CLOUD_COLOUR = (237 / 255.0, 1.0, 253 / 255.0)
HOLE_RECT = (93, 76, 413, 276)


def cloud_hole_path(cr):
    cr.new_sub_path()
    rounded_rect(cr, 118, 104, 270, 146, 40)
    for x in (140, 190, 240, 290, 340, 366):
        cr.new_sub_path()
        cr.arc(x, 112, 28, 0, 2 * math.pi)
        cr.new_sub_path()
        cr.arc(x, 246, 26, 0, 2 * math.pi)
    for y in (140, 178, 214):
        cr.new_sub_path()
        cr.arc(124, y, 28, 0, 2 * math.pi)
        cr.new_sub_path()
        cr.arc(378, y, 27, 0, 2 * math.pi)


def cloud_outer_path(cr):
    cr.new_sub_path()
    rounded_rect(cr, 50, 40, 406, 270, 90)
    for x, y, r in ((90, 70, 62), (175, 58, 56), (255, 52, 50), (335, 58, 56), (415, 72, 60),
                    (446, 175, 56), (415, 282, 62), (335, 292, 54), (255, 296, 50), (175, 292, 54),
                    (90, 280, 64), (60, 175, 56)):
        cr.new_sub_path()
        cr.arc(x, y, r, 0, 2 * math.pi)


def draw_cloud():
    w, h = CLOUD_SIZE
    ring = surface(w, h)
    cr = context(ring)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    cloud_outer_path(cr)
    cr.set_source_rgb(*rgb("#8cc8e6"))
    cr.fill()
    # the pale body sits 4 pixels inside a soft blue rim
    body = surface(w, h)
    bc = context(body)
    cloud_outer_path(bc)
    bc.set_source_rgb(*CLOUD_COLOUR)
    bc.fill()
    cr.save()
    cr.translate(w / 2.0, h / 2.0)
    cr.scale((w - 8.0) / w, (h - 8.0) / h)
    cr.translate(-w / 2.0, -h / 2.0)
    cr.set_source_surface(body, 0, 0)
    cr.paint()
    cr.restore()
    # sparkles on the ring
    for x, y, r, colour in ((70, 110, 9, YELLOW), (440, 110, 8, PINK), (62, 250, 8, BLUE), (452, 250, 9, YELLOW),
                            (250, 28, 8, PINK), (250, 318, 8, BLUE), (150, 30, 6, YELLOW), (360, 320, 6, YELLOW)):
        star_path(cr, x, y, r, r * 0.45)
        cr.set_source_rgb(*colour)
        cr.fill()
    # rim of the window, then the window itself cut out
    cr.set_operator(cairo.OPERATOR_SOURCE)
    cloud_hole_path(cr)
    cr.set_source_rgb(*rgb("#8cc8e6"))
    cr.set_line_width(6)
    cr.stroke_preserve()
    cr.set_source_rgba(0, 0, 0, 0)
    cr.fill()
    return ring


# --- keyboard hint ---

KEYBOARD_SIZE = (524, 230)
SPACE_RECT = (130, 155, 112, 14)   # the space bar's top face; the highlighted picture covers exactly this


def key(cr, x, y, w, h, face):
    rounded_rect(cr, x - 2.5, y - 2.5, w + 5, h + 6, 3)
    cr.set_source_rgb(*rgb("#8e99a6"))
    cr.fill()
    cr.rectangle(x, y, w, h)
    cr.set_source_rgb(*face)
    cr.fill()


def draw_keyboard():
    w, h = KEYBOARD_SIZE
    s = surface(w, h)
    cr = context(s)
    rounded_rect(cr, 34, 20, 478, 168, 14)
    cr.set_source_rgb(*rgb("#5b6775"))
    cr.fill()
    rounded_rect(cr, 38, 22, 470, 160, 12)
    cr.set_source_rgb(*rgb("#c9d2dc"))
    cr.fill()
    face = rgb("#f7f9fb")
    u = 19.0
    x0, fy = 58.0, 155.0   # left edge of the main block, top of the bottom row
    rows = [[1.5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5],
            [1.75, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25],
            [2.25, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.75],
            [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2]]
    for r, widths in enumerate(reversed(rows)):
        y = fy - (r + 1) * u
        x = x0
        for kw in widths:
            key(cr, x, y, kw * u - 5, 14, face)
            x += kw * u
    # function row
    y = fy - 5 * u - 8
    key(cr, x0, y, 14, 14, face)
    x = x0 + 2 * u
    for group in range(3):
        for _ in range(4):
            key(cr, x, y, 14, 14, face)
            x += u
        x += u / 2.0
    # bottom row: three modifiers, the space bar, four keys
    x = x0
    for kw in (1.25, 1.25, 1.25):
        key(cr, x, fy, kw * u - 5, 14, face)
        x += kw * u
    key(cr, SPACE_RECT[0], SPACE_RECT[1], SPACE_RECT[2], SPACE_RECT[3], face)
    x = SPACE_RECT[0] + SPACE_RECT[2] + 5
    for kw in (1.25, 1.25, 1.25, 1.25):
        key(cr, x, fy, kw * u - 5, 14, face)
        x += kw * u
    # arrows and navigation block
    nx = 360.0
    for col in range(3):
        for row in range(2):
            key(cr, nx + col * u, fy - 4 * u + row * u, 14, 14, face)
        key(cr, nx + col * u, fy, 14, 14, face)
    key(cr, nx + u, fy - u, 14, 14, face)
    # numeric block
    px0 = 426.0
    for row in range(5):
        for col in range(4):
            key(cr, px0 + col * u, fy - 4 * u + row * u, 14, 14, face)
    # three lights
    for i, colour in enumerate((GREEN, GREEN, rgb("#a6e3a1"))):
        cr.new_sub_path()
        cr.arc(440 + i * 20, 40, 3, 0, 2 * math.pi)
        cr.set_source_rgb(*colour)
        cr.fill()
    # the caption under the keyboard points at the space bar
    cx = SPACE_RECT[0] + SPACE_RECT[2] / 2.0
    cr.move_to(cx, 176)
    cr.line_to(cx - 9, 192)
    cr.line_to(cx + 9, 192)
    cr.close_path()
    cr.set_source_rgb(*ORANGE)
    cr.fill()
    rounded_rect(cr, cx - 62, 192, 124, 32, 10)
    cr.set_source_rgb(*ORANGE)
    cr.fill()
    set_font(cr, 20)
    cr.set_source_rgb(*WHITE)
    centred_text(cr, "ПРОБЕЛ", cx, 208)
    return s


def draw_keyspace():
    w, h = SPACE_RECT[2], SPACE_RECT[3]
    s = surface(w, h)
    cr = context(s)
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(*rgb("#ff8a1e"))
    cr.fill()
    cr.rectangle(1, 1, w - 2, h - 2)
    cr.set_source_rgb(*rgb("#ffd23f"))
    cr.fill()
    cr.rectangle(2, 2, w - 4, 4)
    cr.set_source_rgb(*rgb("#ffe88a"))
    cr.fill()
    return s


def draw_icon():
    s = surface(32, 32)
    cr = context(s)
    rounded_rect(cr, 1, 1, 30, 30, 7)
    cr.set_source_rgb(*SKY)
    cr.fill()
    star_path(cr, 16, 17, 13, 5.5)
    cr.set_source_rgb(*YELLOW)
    cr.fill_preserve()
    cr.set_source_rgb(*INK)
    cr.set_line_width(1.5)
    cr.stroke()
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        cr.new_sub_path()
        cr.arc(16 + 13 * math.cos(a), 17 + 13 * math.sin(a), 2.2, 0, 2 * math.pi)
    cr.set_source_rgb(*BLACK)
    cr.fill()
    return s


def main(out):
    images = os.path.join(out, "images")
    os.makedirs(images, exist_ok=True)
    s = surface(800, 600)
    draw_stage_background(context(s))
    save_png(s, os.path.join(images, "106.png"), alpha=False)
    for name in ORDER:
        pic = PICTURES[name]
        w, h = pic["size"]
        s = surface(w, h)
        draw_canvas(context(s), name)
        save_png(s, os.path.join(images, "%d.png" % pic["canvas"]), alpha=False)
        s = surface(w, h)
        draw_finished(context(s), name)
        save_png(s, os.path.join(images, "%d.png" % pic["finished"]), alpha=False)
    save_png(draw_cloud(), os.path.join(images, "oblako.png"))
    save_png(draw_keyboard(), os.path.join(images, "keyboard.png"))
    save_png(draw_keyspace(), os.path.join(images, "keyspace.png"), alpha=False)
    save_png(draw_icon(), os.path.join(images, "icon500.png"))
    from PIL import Image
    save_png(Image.new("RGBA", (1, 1), (255, 255, 255, 0)), os.path.join(images, "blank.png"))


if __name__ == "__main__":
    main(sys.argv[1])
