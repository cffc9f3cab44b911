#!/usr/bin/env python3
"""make-camera-resources.py - draws the camera dock's setting icons (one
128-pixel icon per camera property: exposure, brightness, contrast, white
balance, hue, focus, zoom, pan, tilt, roll) and the mounting chooser's two
pictures (a camera fixed above the bed, a camera riding on the laser head).
Plain Python through make-window-resources.py's painter; the results are
committed under res/ and this script only needs to run again when a picture
changes.

Usage: make-camera-resources.py [--root DIR]
"""

import argparse
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("windowres", os.path.join(HERE, "make-window-resources.py"))
w = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(w)

INK = (40, 44, 52, 255)
LIGHT = (236, 236, 240, 255)
BLUE = (32, 96, 176, 255)
ORANGE = (244, 140, 36, 255)
RED = (220, 48, 40, 255)
GREEN = (64, 168, 96, 255)
BED = (150, 160, 175, 255)


def rect(x0, y0, x1, y1):
    return w.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def half_disc(cx, cy, r, right):
    def inside(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and ((x >= cx) == right)
    return inside


def sector(cx, cy, r_out, r_in, a0, a1):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d <= r_out * r_out):
            return False
        a = math.atan2(y - cy, x - cx) % (2 * math.pi)
        return a0 <= a < a1
    return inside


def arrow(ax, ay, bx, by, colour):
    shaft, tip = w.arrow(ax, ay, bx, by, 0.03, 0.12, shaft_back=0.5)
    return [(shaft, colour), (tip, colour)]


def exposure():
    # the aperture: a ring with a plus and a minus either side of it
    return [(w.ring(0.5, 0.5, 0.40, 0.32), INK), (w.segment(0.32, 0.5, 0.44, 0.5, 0.035), INK),
            (w.segment(0.38, 0.44, 0.38, 0.56, 0.035), INK), (w.segment(0.56, 0.5, 0.68, 0.5, 0.035), INK)]


def brightness():
    layers = [(w.ring(0.5, 0.5, 0.18, 0.0), ORANGE)]
    for i in range(8):
        a = i * math.pi / 4
        layers.append((w.segment(0.5 + 0.27 * math.cos(a), 0.5 + 0.27 * math.sin(a),
                                 0.5 + 0.40 * math.cos(a), 0.5 + 0.40 * math.sin(a), 0.035), ORANGE))
    return layers


def contrast():
    return [(half_disc(0.5, 0.5, 0.38, False), INK), (half_disc(0.5, 0.5, 0.38, True), LIGHT),
            (w.ring(0.5, 0.5, 0.40, 0.36), INK)]


def white_balance():
    # warm and cold halves with "WB" bars between them
    return [(sector(0.5, 0.5, 0.40, 0.0, 0.5 * math.pi, 1.5 * math.pi), ORANGE),
            (sector(0.5, 0.5, 0.40, 0.0, 1.5 * math.pi, 2 * math.pi), BLUE),
            (sector(0.5, 0.5, 0.40, 0.0, 0.0, 0.5 * math.pi), BLUE),
            (w.ring(0.5, 0.5, 0.14, 0.0), LIGHT)]


def hue():
    colours = [RED, ORANGE, (240, 220, 40, 255), GREEN, BLUE, (140, 60, 170, 255)]
    return [(sector(0.5, 0.5, 0.40, 0.18, i * math.pi / 3, (i + 1) * math.pi / 3), c)
            for i, c in enumerate(colours)]


def focus():
    # the four corners of a focus frame round a dot
    layers = [(w.ring(0.5, 0.5, 0.08, 0.0), INK)]
    for sx in (0.18, 0.82):
        for sy in (0.18, 0.82):
            dx = 0.18 if sx < 0.5 else -0.18
            dy = 0.18 if sy < 0.5 else -0.18
            layers.append((w.segment(sx, sy, sx + dx, sy, 0.035), INK))
            layers.append((w.segment(sx, sy, sx, sy + dy, 0.035), INK))
    return layers


def zoom():
    return [(w.ring(0.42, 0.42, 0.26, 0.20), INK), (w.segment(0.60, 0.60, 0.84, 0.84, 0.05), INK),
            (w.segment(0.30, 0.42, 0.54, 0.42, 0.03), INK), (w.segment(0.42, 0.30, 0.42, 0.54, 0.03), INK)]


def pan():
    return arrow(0.5, 0.5, 0.12, 0.5, BLUE) + arrow(0.5, 0.5, 0.88, 0.5, BLUE)


def tilt():
    return arrow(0.5, 0.5, 0.5, 0.12, BLUE) + arrow(0.5, 0.5, 0.5, 0.88, BLUE)


def roll():
    layers = [(sector(0.5, 0.5, 0.36, 0.30, 0.25 * math.pi, 1.9 * math.pi), BLUE)]
    a = 1.9 * math.pi
    tx, ty = 0.5 + 0.33 * math.cos(a), 0.5 + 0.33 * math.sin(a)
    layers.append((w.polygon([(tx + 0.10, ty), (tx - 0.08, ty - 0.02), (tx, ty + 0.14)]), BLUE))
    return layers


def camera_body(cx, cy, s):
    return [(w.rounded_rect(cx - 0.16 * s, cy - 0.09 * s, cx + 0.16 * s, cy + 0.09 * s, 0.03 * s), INK),
            (w.ring(cx, cy + 0.02 * s, 0.06 * s, 0.0), LIGHT), (w.ring(cx, cy + 0.02 * s, 0.035 * s, 0.0), BLUE)]


def overhead_mount():
    # the machine bed from the front, a camera on a mast high above its centre
    layers = [(rect(0.08, 0.78, 0.92, 0.86), BED), (rect(0.10, 0.86, 0.16, 0.94), INK),
              (rect(0.84, 0.86, 0.90, 0.94), INK), (rect(0.49, 0.14, 0.51, 0.20), INK),
              (rect(0.30, 0.10, 0.70, 0.14), INK)]
    layers.append((w.polygon([(0.5, 0.26), (0.12, 0.78), (0.88, 0.78)]), (244, 140, 36, 70)))
    layers += camera_body(0.5, 0.22, 0.8)
    return layers


def head_mount():
    # the gantry with the laser head, a small camera riding beside it
    layers = [(rect(0.08, 0.78, 0.92, 0.86), BED), (rect(0.06, 0.30, 0.94, 0.36), INK),
              (rect(0.40, 0.36, 0.52, 0.60), BLUE), (w.polygon([(0.42, 0.60), (0.50, 0.60), (0.46, 0.68)]), INK),
              (w.segment(0.46, 0.68, 0.46, 0.78, 0.008), RED)]
    layers.append((w.polygon([(0.64, 0.52), (0.54, 0.78), (0.74, 0.78)]), (244, 140, 36, 70)))
    layers += camera_body(0.64, 0.46, 0.5)
    layers.append((rect(0.52, 0.42, 0.58, 0.46), INK))
    return layers


ICONS = {
    "Exposure": exposure, "Brightness": brightness, "Contrast": contrast, "WhiteBalance": white_balance,
    "Hue": hue, "Focus": focus, "Zoom": zoom, "Pan": pan, "Tilt": tilt, "Roll": roll,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    icons = os.path.join(args.root, "res", "icons")
    graphics = os.path.join(args.root, "res", "graphics")
    w.SUPERSAMPLE = 2
    for name, draw in ICONS.items():
        w.write_png(os.path.join(icons, "Icons_Camera_%s_128.png" % name), 128, w.render(128, draw()))
    w.write_png(os.path.join(graphics, "Cam-OverheadMount.png"), 192, w.render(192, overhead_mount()))
    w.write_png(os.path.join(graphics, "Cam-HeadMount.png"), 192, w.render(192, head_mount()))


if __name__ == "__main__":
    main()
