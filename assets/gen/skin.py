"""The default skin: 57 small images of buttons, key caps, scroll bar, check boxes and edit box frame."""
import math
import os
import sys

import cairo
from PIL import Image

from common import WHITE, centred_text, context, rgb, rounded_rect, save_png, set_font, surface

GREEN = ("#5cc85f", "#2f9e3e", "#1d7a2c")   # top, bottom, border
RED = ("#f36b55", "#d43c2c", "#a3271c")

PUSH_BUTTONS = [  # base name, size, colour, caption
    ("PrintButton", (84, 47), GREEN, "Печать"),
    ("SaveAsButton", (148, 47), GREEN, "Сохранить как..."),
    ("RetryButton", (109, 47), GREEN, "Повторить"),
    ("CloseButton", (111, 47), RED, "Закрыть"),
    ("StartPopStartButton", (84, 47), GREEN, "Пуск"),
    ("SubmitButton", (109, 47), GREEN, "Применить"),
    ("OptionsButton", (109, 47), GREEN, "Настройки"),
    ("CancelButton", (111, 47), RED, "Отмена"),
]

# The table order in which the resource manager registers the skin.
ORDER = (["DefaultBackGround", "ExitButton", "PrintButton", "SaveAsButton", "RetryButton", "CloseButton",
          "StartPopStartButton", "EscButton", "F1Button", "F12Button", "SubmitButton", "OptionsButton",
          "CancelButton"]
         + [b[0] + "Klick" for b in PUSH_BUTTONS] + [b[0] + "Nuv" for b in PUSH_BUTTONS]
         + ["SliderSliderVertical", "SliderSliderVerticalHover", "SliderSliderHorizontal",
            "SliderSliderHorizontalHover", "ScrollSlider", "ScrollSliderHorizontal", "ScrollBackground",
            "ScrollButtonUp", "ScrollButtonDown", "CheckBoxUnchecked", "CheckBoxChecked", "RadioButtonUnchecked",
            "RadioButtonChecked", "CheckBoxDisUnchecked", "CheckBoxDisChecked", "RadioButtonDisUnchecked",
            "RadioButtonDisChecked", "EditBarBackGround", "EditBarCornerLT", "EditBarCornerRT", "EditBarCornerLB",
            "EditBarCornerRB", "EditBarBorderL", "EditBarBorderR", "EditBarBorderT", "EditBarBorderB",
            "EditBarKaretka", "SelectionMask"])

# Images without any transparent pixel are stored as RGB.
OPAQUE = {"DefaultBackGround", "ExitButton", "ScrollSlider", "ScrollSliderHorizontal", "ScrollBackground",
          "ScrollButtonUp", "ScrollButtonDown", "EditBarBackGround", "EditBarKaretka"}


def shade(colour, factor):
    """factor > 1 brightens towards white, < 1 darkens towards black."""
    r = rgb(colour)
    if factor >= 1.0:
        return tuple(c + (1.0 - c) * (factor - 1.0) for c in r)
    return tuple(c * factor for c in r)


def push_button(size, colours, caption, look):
    w, h = size
    factor = {"": 1.0, "Nuv": 1.16, "Klick": 0.78}[look]
    top, bottom, border = (shade(c, factor) for c in colours)
    s = surface(w, h)
    cr = context(s)
    rounded_rect(cr, 0, 0, w, h, 11)
    cr.set_source_rgb(*border)
    cr.fill()
    g = cairo.LinearGradient(0, 2, 0, h - 2)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    rounded_rect(cr, 2, 2, w - 4, h - 4, 9)
    cr.set_source(g)
    cr.fill()
    # a soft gloss on the upper half
    rounded_rect(cr, 5, 4, w - 10, h / 2.0 - 4, 7)
    cr.set_source_rgba(1, 1, 1, 0.18)
    cr.fill()
    size_pt = 17.0
    set_font(cr, size_pt)
    while cr.text_extents(caption)[2] > w - 26 and size_pt > 9:
        size_pt -= 0.5
        set_font(cr, size_pt)
    dy = 1 if look == "Klick" else 0
    cr.set_source_rgba(0, 0, 0, 0.35)
    centred_text(cr, caption, w / 2.0 + 1, h / 2.0 + 1 + dy)
    cr.set_source_rgb(*WHITE)
    centred_text(cr, caption, w / 2.0, h / 2.0 + dy)
    return s


def default_background():
    img = Image.new("RGB", (800, 600), (229, 230, 230))
    img.paste((216, 217, 217), (0, 0, 800, 64))
    return img


def exit_button():
    s = surface(21, 21)
    cr = context(s)
    cr.rectangle(0, 0, 21, 21)
    cr.set_source_rgb(*rgb("#b8281e"))
    cr.fill()
    cr.rectangle(1, 1, 19, 19)
    cr.set_source_rgb(*rgb("#e8473a"))
    cr.fill()
    cr.set_source_rgb(*WHITE)
    cr.set_line_width(2.6)
    cr.move_to(6, 6)
    cr.line_to(15, 15)
    cr.move_to(15, 6)
    cr.line_to(6, 15)
    cr.stroke()
    return s


def key_cap(caption):
    s = surface(37, 25)
    cr = context(s)
    rounded_rect(cr, 0, 0, 37, 25, 5)
    cr.set_source_rgb(*rgb("#8a929c"))
    cr.fill()
    rounded_rect(cr, 1, 1, 35, 21, 4)
    g = cairo.LinearGradient(0, 1, 0, 22)
    g.add_color_stop_rgb(0, *rgb("#fbfcfd"))
    g.add_color_stop_rgb(1, *rgb("#d9dee4"))
    cr.set_source(g)
    cr.fill()
    set_font(cr, 11)
    cr.set_source_rgb(*rgb("#2c3440"))
    centred_text(cr, caption, 18.5, 11.5)
    return s


def slider_vertical(edge):
    s = surface(19, 10)
    cr = context(s)
    rounded_rect(cr, 0, 0, 19, 10, 3)
    cr.set_source_rgb(*rgb(edge))
    cr.fill()
    rounded_rect(cr, 2, 2, 15, 6, 2)
    cr.set_source_rgb(*rgb("#f4f7f9"))
    cr.fill()
    return s


def slider_horizontal(fill):
    s = surface(11, 20)
    cr = context(s)
    cr.move_to(1, 0.5)
    cr.line_to(10, 0.5)
    cr.line_to(10, 13)
    cr.line_to(5.5, 19.5)
    cr.line_to(1, 13)
    cr.close_path()
    cr.set_source_rgb(*rgb(fill))
    cr.fill_preserve()
    cr.set_source_rgb(*shade(fill, 0.7))
    cr.set_line_width(1)
    cr.stroke()
    return s


def flat(w, h, colour):
    img = Image.new("RGB", (w, h), tuple(int(round(c * 255)) for c in rgb(colour)))
    return img


def scroll_button(up):
    s = surface(16, 16)
    cr = context(s)
    cr.rectangle(0, 0, 16, 16)
    cr.set_source_rgb(*rgb("#7d93ab"))
    cr.fill()
    cr.rectangle(1, 1, 14, 14)
    cr.set_source_rgb(*rgb("#9fb3c8"))
    cr.fill()
    if up:
        cr.move_to(4, 10.5)
        cr.line_to(8, 5)
        cr.line_to(12, 10.5)
    else:
        cr.move_to(4, 5.5)
        cr.line_to(8, 11)
        cr.line_to(12, 5.5)
    cr.close_path()
    cr.set_source_rgb(*WHITE)
    cr.fill()
    return s


def check_box(checked, disabled):
    s = surface(16, 16)
    cr = context(s)
    rounded_rect(cr, 0, 0, 16, 16, 3)
    cr.set_source_rgb(*rgb("#a9b1ba" if disabled else "#5d7a99"))
    cr.fill()
    rounded_rect(cr, 1.5, 1.5, 13, 13, 2)
    cr.set_source_rgb(*rgb("#eceef0" if disabled else "#ffffff"))
    cr.fill()
    if checked:
        cr.move_to(3.8, 8.2)
        cr.line_to(6.8, 11.4)
        cr.line_to(12.4, 4.4)
        cr.set_line_width(2.4)
        cr.set_source_rgb(*rgb("#a9b1ba" if disabled else "#2f9e3e"))
        cr.stroke()
    return s


def radio_button(checked, disabled):
    s = surface(16, 16)
    cr = context(s)
    cr.arc(8, 8, 8, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb("#a9b1ba" if disabled else "#5d7a99"))
    cr.fill()
    cr.arc(8, 8, 6.5, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb("#eceef0" if disabled else "#ffffff"))
    cr.fill()
    if checked:
        cr.arc(8, 8, 3.5, 0, 2 * math.pi)
        cr.set_source_rgb(*rgb("#a9b1ba" if disabled else "#2f9e3e"))
        cr.fill()
    return s


FRAME = "#6f7f8f"


def edit_corner(corner):
    """A quarter of a rounded frame; the round side faces out of the box."""
    s = surface(8, 8)
    cr = context(s)
    cx = 8 if corner[1] == "L" else 0
    cy = 8 if corner[0] == "T" else 0
    cr.arc(cx, cy, 7.5, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(FRAME))
    cr.fill()
    cr.arc(cx, cy, 6.5, 0, 2 * math.pi)
    cr.set_source_rgb(*WHITE)
    cr.fill()
    return s


def edit_border(side):
    horizontal = side in "LR"
    w, h = (8, 1) if horizontal else (1, 8)
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    frame = tuple(int(round(c * 255)) for c in rgb(FRAME)) + (255,)
    edge = {"L": (0, 0), "R": (7, 0), "T": (0, 0), "B": (0, 7)}[side]
    img.putpixel(edge, (0, 0, 0, 0))
    inner = {"L": (1, 0), "R": (6, 0), "T": (0, 1), "B": (0, 6)}[side]
    img.putpixel(inner, frame)
    return img


def build():
    images = {"DefaultBackGround": default_background(), "ExitButton": exit_button()}
    for base, size, colours, caption in PUSH_BUTTONS:
        for look in ("", "Klick", "Nuv"):
            images[base + look] = push_button(size, colours, caption, look)
    for name, caption in (("EscButton", "Esc"), ("F1Button", "F1"), ("F12Button", "F12")):
        images[name] = key_cap(caption)
    images["SliderSliderVertical"] = slider_vertical("#2f9e3e")
    images["SliderSliderVerticalHover"] = slider_vertical("#ff9a2e")
    images["SliderSliderHorizontal"] = slider_horizontal("#43b649")
    images["SliderSliderHorizontalHover"] = slider_horizontal("#ff9a2e")
    images["ScrollSlider"] = flat(16, 2, "#8ecbf2")
    images["ScrollSliderHorizontal"] = flat(2, 16, "#8ecbf2")
    images["ScrollBackground"] = flat(16, 16, "#e6e9ec")
    images["ScrollButtonUp"] = scroll_button(True)
    images["ScrollButtonDown"] = scroll_button(False)
    for dis in ("", "Dis"):
        images["CheckBox%sUnchecked" % dis] = check_box(False, dis != "")
        images["CheckBox%sChecked" % dis] = check_box(True, dis != "")
        images["RadioButton%sUnchecked" % dis] = radio_button(False, dis != "")
        images["RadioButton%sChecked" % dis] = radio_button(True, dis != "")
    images["EditBarBackGround"] = flat(1, 1, "#ffffff")
    for c in ("LT", "RT", "LB", "RB"):
        images["EditBarCorner" + c] = edit_corner(c[1] + c[0])
    for side in "LRTB":
        images["EditBarBorder" + side] = edit_border(side)
    images["EditBarKaretka"] = flat(1, 19, "#000000")
    images["SelectionMask"] = Image.new("RGBA", (1, 1), (0, 86, 255, 28))
    assert sorted(images) == sorted(ORDER), set(images) ^ set(ORDER)
    return images


def main(out):
    folder = os.path.join(out, "skin")
    os.makedirs(folder, exist_ok=True)
    for name, img in build().items():
        save_png(img, os.path.join(folder, name + ".png"), alpha=name not in OPAQUE)


if __name__ == "__main__":
    main(sys.argv[1])
