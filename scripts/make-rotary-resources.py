#!/usr/bin/env python3
"""make-rotary-resources.py - draws the rotary set-up's pictures: the chuck
rotary (a motor block, a three-jaw chuck and the tumbler it holds, from the
side), the roller rotary (two rollers with the object resting on them, from
the end), each also in the partner vendor's colours ("-Marrowind"), and the
two axis pictures (an upright or lying cylinder with the design axis that is
wrapped round it). Plain Python through make-window-resources.py's painter;
the results are committed under res/graphics and this script only needs to
run again when a picture changes.

Usage: make-rotary-resources.py [--root DIR]
"""

import argparse
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("windowres", os.path.join(HERE, "make-window-resources.py"))
windowres = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windowres)

INK = (40, 44, 52, 255)
OBJECT = (236, 236, 240, 255)
X_AXIS = (210, 50, 50, 255)
Y_AXIS = (40, 150, 60, 255)

# Body and accent colours: the program's own, and the partner vendor's.
PALETTES = {
    "": ((70, 110, 170, 255), (150, 160, 175, 255)),
    "-Marrowind": ((196, 96, 32, 255), (90, 60, 48, 255)),
}


def rect(x0, y0, x1, y1):
    return windowres.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def chuck_picture(body, accent):
    layers = [
        (rect(0.06, 0.30, 0.30, 0.70), body),            # motor block
        (windowres.outline([(0.06, 0.30), (0.30, 0.30), (0.30, 0.70), (0.06, 0.70)], 0.01), INK),
        (rect(0.30, 0.24, 0.40, 0.76), accent),           # chuck body
        (rect(0.40, 0.24, 0.48, 0.34), INK),              # upper jaw
        (rect(0.40, 0.66, 0.48, 0.76), INK),              # lower jaw
        (rect(0.40, 0.45, 0.48, 0.55), INK),              # middle jaw
        (rect(0.44, 0.34, 0.92, 0.66), OBJECT),           # the tumbler
        (windowres.outline([(0.44, 0.34), (0.92, 0.34), (0.92, 0.66), (0.44, 0.66)], 0.01), INK),
        (rect(0.02, 0.78, 0.98, 0.84), accent),           # base rail
    ]
    return layers


def roller_picture(body, accent):
    layers = [
        (rect(0.06, 0.80, 0.94, 0.88), accent),           # frame
        (windowres.ring(0.30, 0.68, 0.13, 0.0), body),    # rollers
        (windowres.ring(0.70, 0.68, 0.13, 0.0), body),
        (windowres.ring(0.30, 0.68, 0.13, 0.11), INK),
        (windowres.ring(0.70, 0.68, 0.13, 0.11), INK),
        (windowres.ring(0.30, 0.68, 0.03, 0.0), INK),
        (windowres.ring(0.70, 0.68, 0.03, 0.0), INK),
        (windowres.ring(0.50, 0.36, 0.24, 0.0), OBJECT),  # the object on top
        (windowres.ring(0.50, 0.36, 0.24, 0.22), INK),
    ]
    return layers


def arrow(ax, ay, bx, by, colour, half_width=0.025, head=0.08):
    shaft, tip = windowres.arrow(ax, ay, bx, by, half_width, head, shaft_back=0.5)
    return [(shaft, colour), (tip, colour)]


def axis_picture(wrapped_x):
    """The object with the wrapped axis running round it: for X the object
    stands upright and X crosses it; for Y it lies down and Y crosses it."""
    if wrapped_x:
        layers = [(rect(0.34, 0.14, 0.66, 0.86), OBJECT),
                  (windowres.outline([(0.34, 0.14), (0.66, 0.14), (0.66, 0.86), (0.34, 0.86)], 0.015), INK)]
        layers += arrow(0.12, 0.50, 0.88, 0.50, X_AXIS)
        # the axis of rotation, dashed
        for i in range(6):
            y0 = 0.06 + i * 0.16
            layers.append((windowres.segment(0.50, y0, 0.50, y0 + 0.07, 0.008), INK))
    else:
        layers = [(rect(0.14, 0.34, 0.86, 0.66), OBJECT),
                  (windowres.outline([(0.14, 0.34), (0.86, 0.34), (0.86, 0.66), (0.14, 0.66)], 0.015), INK)]
        layers += arrow(0.50, 0.88, 0.50, 0.12, Y_AXIS)
        for i in range(6):
            x0 = 0.06 + i * 0.16
            layers.append((windowres.segment(x0, 0.50, x0 + 0.07, 0.50, 0.008), INK))
    return layers


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    graphics = os.path.join(args.root, "res", "graphics")
    os.makedirs(graphics, exist_ok=True)
    windowres.SUPERSAMPLE = 2
    for suffix, (body, accent) in PALETTES.items():
        windowres.write_png(os.path.join(graphics, "ChuckRotary%s.png" % suffix), 192,
                            windowres.render(192, chuck_picture(body, accent)))
        windowres.write_png(os.path.join(graphics, "RollerRotary%s.png" % suffix), 192,
                            windowres.render(192, roller_picture(body, accent)))
    windowres.write_png(os.path.join(graphics, "RotaryAxisX.png"), 128, windowres.render(128, axis_picture(True)))
    windowres.write_png(os.path.join(graphics, "RotaryAxisY.png"), 128, windowres.render(128, axis_picture(False)))


if __name__ == "__main__":
    main()
