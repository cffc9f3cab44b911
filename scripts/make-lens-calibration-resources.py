#!/usr/bin/env python3
"""make-lens-calibration-resources.py - draws what the lens calibration
wizard shows beside the live view: for each of its nine capture steps where
the printed pattern should lie in the camera's picture (res/graphics/
tictac_1.jpg to tictac_9.jpg; the Faelite 2's own set on its honeycomb bed,
res/faelite/f2_tictac_1.jpg to f2_tictac_9.jpg), and the three pictures of
how to hold it under an overhead camera (flat for the first step, then
tilted towards the camera for a fisheye lens or tilted a little for a
standard one). JPEG through make-faelite-resources.py's writer, PNG through
make-window-resources.py's. The results are committed under res/; run
again only when a picture changes.

Usage: make-lens-calibration-resources.py [--root DIR]
"""

import argparse
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def _load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


faeliteres = _load("faeliteres", "make-faelite-resources.py")
windowres = faeliteres.windowres

W, H = 320, 240  # the step pictures, blocks of 8; the wizard shows them 120 high


# Where the pattern lies in each step's picture: its centre as fractions of
# the frame, its size as a fraction of the frame's width, and a tilt that
# narrows one side (left, right, top, bottom) as a board turned away does.
STEPS = [
    (0.50, 0.50, 0.55, None),
    (0.28, 0.30, 0.40, "left"),
    (0.72, 0.30, 0.40, "right"),
    (0.72, 0.70, 0.40, "right"),
    (0.28, 0.70, 0.40, "left"),
    (0.50, 0.28, 0.45, "top"),
    (0.50, 0.72, 0.45, "bottom"),
    (0.25, 0.50, 0.36, "left"),
    (0.75, 0.50, 0.36, "right"),
]


def board_corners(cx, cy, size, tilt):
    """The four corners of the pattern (top-left, then clockwise) in pixels."""
    half_w = size * W / 2
    half_h = half_w * 2 / 3
    x, y = cx * W, cy * H
    tl, tr = [x - half_w, y - half_h], [x + half_w, y - half_h]
    br, bl = [x + half_w, y + half_h], [x - half_w, y + half_h]
    squeeze = half_h * 0.35
    if tilt == "left":
        tl[1] += squeeze
        bl[1] -= squeeze
    elif tilt == "right":
        tr[1] += squeeze
        br[1] -= squeeze
    elif tilt == "top":
        tl[0] += squeeze
        tr[0] -= squeeze
    elif tilt == "bottom":
        bl[0] += squeeze
        br[0] -= squeeze
    return [tuple(tl), tuple(tr), tuple(br), tuple(bl)]


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def board_shapes(corners, ink):
    """The white board with a 3 x 4 field of dark tags mapped onto it."""
    tl, tr, br, bl = corners
    shapes = [(windowres.polygon(corners), 252)]
    cols, rows = 4, 3
    for r in range(rows):
        for c in range(cols):
            u0, u1 = (c + 0.2) / cols, (c + 0.8) / cols
            v0, v1 = (r + 0.2) / rows, (r + 0.8) / rows

            def at(u, v):
                return lerp(lerp(tl, tr, u), lerp(bl, br, u), v)
            shapes.append((windowres.polygon([at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)]), ink))
    return shapes


def frame_shapes():
    """The camera picture's outline and the centre cross."""
    border = 5
    edge = lambda x, y: x < border or y < border or x > W - border or y > H - border
    return [(edge, 70), (faeliteres.rect(W / 2 - 1.6, H / 2 - 12, W / 2 + 1.6, H / 2 + 12), 150),
            (faeliteres.rect(W / 2 - 12, H / 2 - 1.6, W / 2 + 12, H / 2 + 1.6), 150)]


def step_picture(index, faelite2):
    cx, cy, size, tilt = STEPS[index]
    if faelite2:
        # The Faelite 2's honeycomb bed under the camera: dark cells.
        background = 120
        cells = [(lambda x, y: (int(x) % 16 < 2) or (int(y) % 16 < 2), 90)]
    else:
        background = 200
        cells = []
    return faeliteres.paint(W, H, background, cells + board_shapes(board_corners(cx, cy, size, tilt), 40)
                            + frame_shapes())


def angle_picture(kind):
    """A side view: the camera above the bed, the board under it."""
    w, h = 200, 150
    ink = (40, 44, 52)
    camera_body = faeliteres.rect(86, 12, 114, 34)
    lens = faeliteres.rect(94, 34, 106, 42)
    bed = faeliteres.rect(10, 128, 190, 134)
    cone = windowres.polygon([(100, 42), (30, 126), (170, 126)])
    shapes = [(cone, (222, 232, 246)), (camera_body, ink), (lens, ink), (bed, (150, 160, 175))]
    if kind == "overhead":
        board = faeliteres.bar(62, 124, 138, 124, 2.5)
    elif kind == "facing":
        # Tilted well up towards the camera.
        a = math.radians(35)
        board = faeliteres.bar(130, 124, 130 - 76 * math.cos(a), 124 - 76 * math.sin(a), 2.5)
    else:
        a = math.radians(15)
        board = faeliteres.bar(130, 124, 130 - 76 * math.cos(a), 124 - 76 * math.sin(a), 2.5)
    shapes.append((board, (32, 96, 176)))
    return faeliteres.paint(w, h, (255, 255, 255), shapes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    graphics = os.path.join(args.root, "res", "graphics")
    faelite = os.path.join(args.root, "res", "faelite")
    os.makedirs(graphics, exist_ok=True)
    os.makedirs(faelite, exist_ok=True)
    for i in range(9):
        faeliteres.write_jpeg(os.path.join(graphics, f"tictac_{i + 1}.jpg"), step_picture(i, False))
        faeliteres.write_jpeg(os.path.join(faelite, f"f2_tictac_{i + 1}.jpg"), step_picture(i, True))
    for kind, name in (("overhead", "capture_angle_overhead.png"),
                       ("facing", "capture_angle_overhead_facing.png"),
                       ("flat", "capture_angle_overhead_flat.png")):
        faeliteres.write_rgb_png(os.path.join(graphics, name), angle_picture(kind))


if __name__ == "__main__":
    main()
