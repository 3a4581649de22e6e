"""Draws the frames of the instruction and praise videos and writes them, raw BGRA, to standard output.

Usage: video_frames.py instruction | praise INDEX
"""
import math
import random
import sys

import cairo

from common import (BLACK, BLUE, GREEN, ORANGE, PICTURES, PINK, PURPLE, RED, WHITE, YELLOW, context, centred_text,
                    rgb, rounded_rect, set_font, star_path, surface)
from pictures import draw_canvas, draw_dots, draw_finished, draw_segments, draw_stage_background

INSTRUCTION_FRAMES = 574
PRAISE_FRAMES = 26


def emit(surf):
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = bytes(surf.get_data())
    if stride == w * 4:
        sys.stdout.buffer.write(data)
    else:
        for y in range(h):
            sys.stdout.buffer.write(data[y * stride:y * stride + w * 4])


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


# --- instruction: the split screen, a pointer drawing the fir tree dot to dot ---

EXAMPLE_AT = (68, 116)
WORK_AT = (468, 116)


def pointer(cr, x, y, pressed):
    if pressed:
        cr.new_sub_path()
        cr.arc(x, y, 9, 0, 2 * math.pi)
        cr.set_source_rgba(*ORANGE, 0.55)
        cr.fill()
    cr.save()
    cr.translate(x, y)
    cr.scale(1.3, 1.3)
    cr.move_to(0, 0)
    for p in ((0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)):
        cr.line_to(*p)
    cr.close_path()
    cr.set_source_rgb(*WHITE)
    cr.fill_preserve()
    cr.set_source_rgb(*BLACK)
    cr.set_line_width(1.2)
    cr.stroke()
    cr.restore()


def highlight(cr, at, size, t):
    a = 0.55 + 0.45 * math.sin(t * 2 * math.pi / 25.0)
    rounded_rect(cr, at[0] - 8, at[1] - 8, size[0] + 16, size[1] + 16, 12)
    cr.set_source_rgba(*ORANGE, a)
    cr.set_line_width(6)
    cr.stroke()


def instruction_plan():
    """The pointer's path as a list of per-frame states: (point, pressed, committed segments, stroke from, stray)."""
    pic = PICTURES["fir"]
    dots = [(WORK_AT[0] + x + 0.5, WORK_AT[1] + y + 0.5) for x, y in pic["dots"]]
    frames = []
    start = (700.0, 560.0)
    for i in range(165):
        frames.append((start, False, 0, None, False))
    for i in range(30):
        frames.append((lerp(start, dots[0], ease(i / 29.0)), False, 0, None, False))
    for i in range(10):
        frames.append((dots[0], True, 0, None, False))
    segments = pic["segments"]
    done = 0
    stray_after = 5    # the hand slips on the sixth line
    speed = 5.0        # pixels per frame
    for k, (a, b) in enumerate(segments):
        pa, pb = dots[a], dots[b]
        n = max(6, int(math.hypot(pb[0] - pa[0], pb[1] - pa[1]) / speed))
        if k == stray_after:
            # go a third of the way, then wander off the line: the stroke is erased
            for i in range(1, 8):
                frames.append((lerp(pa, pb, 0.35 * i / 7.0), True, done, pa, False))
            side = lerp(pa, pb, 0.35)
            off = (side[0] + 10, side[1] + 40)
            for i in range(1, 9):
                frames.append((lerp(side, off, i / 8.0), True, done, pa, False))
            for i in range(14):
                frames.append((off, False, done, None, True))
            for i in range(1, 16):
                frames.append((lerp(off, pa, ease(i / 15.0)), False, done, None, i < 8))
            for i in range(6):
                frames.append((pa, True, done, None, False))
        for i in range(1, n + 1):
            frames.append((lerp(pa, pb, i / float(n)), True, done, pa, False))
        done += 1
        for i in range(3):
            frames.append((pb, True, done, None, False))
    last = frames[-1][0]
    while len(frames) < INSTRUCTION_FRAMES:
        frames.append((last, False, done, None, False))
    return frames


def instruction():
    name = "fir"
    pic = PICTURES[name]
    w, h = pic["size"]
    base = surface(800, 600)
    cr = context(base)
    draw_stage_background(cr)
    cr.save()
    cr.translate(*EXAMPLE_AT)
    draw_canvas(cr, name)
    draw_dots(cr, name)
    draw_segments(cr, name)
    cr.restore()
    set_font(cr, 22)
    cr.set_source_rgb(*rgb("#072134"))
    centred_text(cr, "Образец", EXAMPLE_AT[0] + w / 2.0, 80)
    centred_text(cr, "Рисуй здесь", WORK_AT[0] + w / 2.0, 80)
    work = surface(w, h)
    wc = context(work)
    draw_canvas(wc, name)
    draw_dots(wc, name)
    finished = surface(w, h)
    draw_finished(context(finished), name)

    plan = instruction_plan()
    done_at = next(i for i, f in enumerate(plan) if f[2] == len(pic["segments"]))
    frame = surface(800, 600)
    for t, (pt, pressed, done, stroke_from, stray) in enumerate(plan):
        cr = context(frame)
        cr.set_source_surface(base, 0, 0)
        cr.paint()
        cr.save()
        cr.translate(*WORK_AT)
        cr.set_source_surface(work, 0, 0)
        cr.paint()
        draw_segments(cr, name, pic["segments"][:done])
        cr.restore()
        if stroke_from is not None:
            cr.move_to(*stroke_from)
            cr.line_to(*pt)
            cr.set_source_rgb(*BLACK)
            cr.set_line_width(2)
            cr.stroke()
        if t >= done_at:
            fade = ease((t - done_at) / 20.0)
            cr.set_source_surface(finished, *WORK_AT)
            cr.paint_with_alpha(fade)
            for i in range(7):
                a = i * 2 * math.pi / 7 + (t - done_at) * 0.05
                r = 150 + 25 * math.sin((t - done_at) * 0.2 + i)
                cx = WORK_AT[0] + w / 2.0 + r * math.cos(a)
                cy = WORK_AT[1] + h / 2.0 + 1.2 * r * math.sin(a)
                star_path(cr, cx, cy, 13 * fade, 5.5 * fade, rotation=a)
                cr.set_source_rgb(*(YELLOW, PINK, BLUE, ORANGE, GREEN, PURPLE, RED)[i])
                cr.fill()
        elif t < 120:
            highlight(cr, EXAMPLE_AT, (w, h), t)
        elif t < 170:
            highlight(cr, WORK_AT, (w, h), t)
        if stray:
            cr.set_source_rgb(*RED)
            cr.set_line_width(5)
            x, y = pt[0] + 22, pt[1] - 22
            cr.move_to(x - 9, y - 9)
            cr.line_to(x + 9, y + 9)
            cr.move_to(x + 9, y - 9)
            cr.line_to(x - 9, y + 9)
            cr.stroke()
        pointer(cr, pt[0], pt[1], pressed)
        # a progress bar along the bottom also makes every frame differ from the one before, so that the
        # encoder never emits an empty (repeated) frame
        cr.rectangle(0, 594, 800, 6)
        cr.set_source_rgb(*rgb("#cfe6f5"))
        cr.fill()
        cr.rectangle(0, 594, 800.0 * (t + 1) / len(plan), 6)
        cr.set_source_rgb(*ORANGE)
        cr.fill()
        emit(frame)


# --- praise: five short cheerful animations; drawn 20% taller because they are shown at 320x200 ---

def praise_frame(index, t):
    s = surface(320, 240)
    cr = context(s)
    cr.scale(1.0, 1.2)
    u = t / float(PRAISE_FRAMES)
    {0: praise_star, 1: praise_balloons, 2: praise_sun, 3: praise_five, 4: praise_fireworks}[index](cr, t, u)
    return s


def sky(cr, top, bottom):
    g = cairo.LinearGradient(0, 0, 0, 200)
    g.add_color_stop_rgb(0, *rgb(top))
    g.add_color_stop_rgb(1, *rgb(bottom))
    cr.rectangle(0, 0, 320, 200)
    cr.set_source(g)
    cr.fill()


def smile(cr, cx, cy, r):
    for dx in (-0.3, 0.3):
        cr.new_sub_path()
        cr.arc(cx + dx * r, cy - 0.15 * r, 0.09 * r, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb("#3a2a1a"))
    cr.fill()
    cr.arc(cx, cy + 0.05 * r, 0.42 * r, 0.15 * math.pi, 0.85 * math.pi)
    cr.set_line_width(max(2.0, 0.08 * r))
    cr.stroke()


def praise_star(cr, t, u):
    sky(cr, "#7fd0ff", "#d8f1ff")
    for i in range(8):
        a = i * math.pi / 4 + u * 2 * math.pi
        r = 70 + 8 * math.sin(t * 0.7 + i)
        star_path(cr, 160 + r * math.cos(a), 100 + r * 0.8 * math.sin(a), 12, 5, rotation=a)
        cr.set_source_rgb(*(PINK, ORANGE, GREEN, PURPLE)[i % 4])
        cr.fill()
    scale = 1.0 + 0.12 * math.sin(u * 4 * math.pi)
    star_path(cr, 160, 102, 52 * scale, 24 * scale, rotation=-math.pi / 2 + 0.15 * math.sin(u * 2 * math.pi))
    cr.set_source_rgb(*YELLOW)
    cr.fill_preserve()
    cr.set_source_rgb(*ORANGE)
    cr.set_line_width(3)
    cr.stroke()
    smile(cr, 160, 106, 26 * scale)


def praise_balloons(cr, t, u):
    sky(cr, "#a8e0ff", "#f2fbff")
    for i, (x, colour, phase) in enumerate(((60, RED, 0.0), (115, YELLOW, 0.35), (170, BLUE, 0.15),
                                            (225, GREEN, 0.5), (275, PINK, 0.25))):
        y = 230 - ((u + phase) % 1.0) * 280 if i % 2 else 200 - u * 150 - phase * 60
        x += 8 * math.sin(t * 0.5 + i)
        cr.move_to(x, y + 28)
        cr.curve_to(x - 6, y + 45, x + 6, y + 55, x, y + 70)
        cr.set_source_rgb(*rgb("#6b6b6b"))
        cr.set_line_width(1.2)
        cr.stroke()
        cr.save()
        cr.translate(x, y)
        cr.scale(1.0, 1.2)
        cr.arc(0, 0, 22, 0, 2 * math.pi)
        cr.restore()
        cr.set_source_rgb(*colour)
        cr.fill()
        cr.new_sub_path()
        cr.arc(x - 8, y - 9, 5, 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 1, 0.6)
        cr.fill()


def praise_sun(cr, t, u):
    sky(cr, "#5cc0ff", "#c9ecff")
    for x, y, r in ((50, 40, 16), (68, 36, 20), (88, 42, 14), (240, 160, 15), (258, 154, 20), (278, 160, 14)):
        cr.new_sub_path()
        cr.arc(x + 10 * math.sin(u * 2 * math.pi), y, r, 0, 2 * math.pi)
    cr.set_source_rgb(*WHITE)
    cr.fill()
    cr.save()
    cr.translate(160, 100)
    cr.rotate(u * math.pi / 2)
    for i in range(12):
        cr.rotate(math.pi / 6)
        cr.move_to(52, -7)
        cr.line_to(80 + 6 * math.sin(t * 0.8 + i), 0)
        cr.line_to(52, 7)
        cr.close_path()
    cr.set_source_rgb(*ORANGE)
    cr.fill()
    cr.restore()
    cr.new_sub_path()
    cr.arc(160, 100, 48, 0, 2 * math.pi)
    cr.set_source_rgb(*YELLOW)
    cr.fill()
    for dx in (-26, 26):
        cr.new_sub_path()
        cr.arc(160 + dx, 112, 8, 0, 2 * math.pi)
    cr.set_source_rgba(*PINK, 0.7)
    cr.fill()
    smile(cr, 160, 100, 46)


def confetti(cr, t, seed, count):
    rnd = random.Random(seed)
    for i in range(count):
        x = rnd.uniform(0, 320)
        y = (rnd.uniform(-200, 200) + t * rnd.uniform(5, 9)) % 220 - 10
        a = rnd.uniform(0, math.pi) + t * 0.3
        cr.save()
        cr.translate(x, y)
        cr.rotate(a)
        cr.rectangle(-4, -2, 8, 4)
        cr.restore()
        cr.set_source_rgb(*(RED, YELLOW, BLUE, GREEN, PINK, PURPLE, ORANGE)[i % 7])
        cr.fill()


def praise_five(cr, t, u):
    sky(cr, "#fff3c4", "#ffe1ec")
    confetti(cr, t, 5, 40)
    bounce = abs(math.sin(u * 3 * math.pi)) * 12
    set_font(cr, 130, face="DejaVu Sans")
    cr.set_source_rgb(*rgb("#b81f33"))
    centred_text(cr, "5", 163, 103 - bounce)
    cr.set_source_rgb(*RED)
    centred_text(cr, "5", 160, 100 - bounce)
    for i, (x, y) in enumerate(((90, 50), (235, 60), (95, 150), (230, 150))):
        k = 0.6 + 0.4 * math.sin(t * 0.9 + i * 1.7)
        star_path(cr, x, y, 16 * k, 7 * k)
        cr.set_source_rgb(*YELLOW)
        cr.fill_preserve()
        cr.set_source_rgb(*ORANGE)
        cr.set_line_width(1.5)
        cr.stroke()


def praise_fireworks(cr, t, u):
    sky(cr, "#1b2a6b", "#3b4fa0")
    for i, (cx, cy, start, colour) in enumerate(((90, 70, 0, YELLOW), (220, 60, 5, PINK), (160, 120, 10, GREEN),
                                                 (70, 140, 14, BLUE), (250, 140, 18, ORANGE))):
        age = t - start
        if age < 0:
            continue
        if age < 3:
            cr.new_sub_path()
            cr.arc(cx, 200 - (200 - cy) * age / 3.0, 3, 0, 2 * math.pi)
            cr.set_source_rgb(*WHITE)
            cr.fill()
            continue
        r = min(1.0, (age - 3) / 6.0) * 45
        fade = max(0.55, 1.0 - (age - 3) / 30.0)
        for k in range(14):
            a = k * 2 * math.pi / 14 + i
            cr.move_to(cx + 0.35 * r * math.cos(a), cy + 0.35 * r * math.sin(a))
            cr.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
        cr.set_source_rgba(*colour, fade)
        cr.set_line_width(3)
        cr.stroke()
        for k in range(14):
            a = k * 2 * math.pi / 14 + i
            cr.new_sub_path()
            cr.arc(cx + r * math.cos(a), cy + r * math.sin(a), 2.5, 0, 2 * math.pi)
        cr.set_source_rgba(*WHITE, fade)
        cr.fill()
    set_font(cr, 40)
    cr.set_source_rgb(*YELLOW)
    centred_text(cr, "УРА!", 160, 170 - 4 * abs(math.sin(u * 4 * math.pi)))


def main(argv):
    if argv[1] == "instruction":
        instruction()
    else:
        index = int(argv[2])
        for t in range(PRAISE_FRAMES):
            emit(praise_frame(index, t))


if __name__ == "__main__":
    main(sys.argv)
