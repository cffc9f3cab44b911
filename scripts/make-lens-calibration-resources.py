#!/usr/bin/env python3
"""make-lens-calibration-resources.py - draws what the lens calibration
wizard shows beside the live view: for each of its nine capture steps where
the printed pattern should lie in the camera's picture (res/graphics/
tictac_1.jpg to tictac_9.jpg; the Faelite 2's own set on its honeycomb bed,
res/faelite/f2_tictac_1.jpg to f2_tictac_9.jpg), and the three pictures of
how to hold it under an overhead camera (flat for the first step, then
tilted towards the camera for a fisheye lens or tilted a little for a
standard one). JPEG through make-faelite-resources.py's writer, PNG through
make-window-resources.py's. Beside them the two printable patterns the
download link opens, as A4 SVG in millimetres (res/misc/): the 6 x 9
AprilTag 36h11 board (ids 42 to 95, 22 mm tags at a 30 mm pitch) and the
asymmetric 4 x 11 circle grid (12 mm discs at 21.75 mm). The results are
committed under res/; run again only when a picture changes.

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


# ---- the printable patterns -----------------------------------------------

# The 6 x 6 data bits of AprilTag 36h11 ids 42 to 95, row by row from the
# top-left, most significant first; a set bit is a white cell.
TAG_CODES = [
    0xdee55094b, 0xa0cd1479b, 0x2a23abb27, 0x4f67f4b5f, 0x58a815818, 0x743427d64,
    0x1dec40874, 0x892ab3a02, 0x38d5742ee, 0x0c43567a1, 0x5db311cb1, 0xc957ca1f9,
    0xa22457823, 0x29ace98f3, 0xccc52c528, 0xda8b3578c, 0xd5b4b9e36, 0xac9cdd3ce,
    0xcbdaa8391, 0x1986256b1, 0xbae6cc889, 0xdf91b10e5, 0xa1a9d5a75, 0x2b651aa9d,
    0x4d5c2e19d, 0x5b163736b, 0xf753d60a8, 0x5e84b37d2, 0xfce43a9f2, 0xbb926d1a6,
    0xed8d236e5, 0x6af846f37, 0xea56a5138, 0x5d497146c, 0x470360eca, 0x8c4bcd67a,
    0x295f3901e, 0xf6b577e97, 0x520602f5a, 0xb5119492e, 0x48e299ab7, 0xb79f5737a,
    0xa814c683e, 0x2da900583, 0xd4aba4797, 0x982a0e65c, 0xf480ccc15, 0x0b20ea732,
    0xa9506710a, 0x0486e2ee1, 0xb0a972615, 0xe73f3a257, 0x17e205b98, 0xec9ab2b24,
]
PAGE_W, PAGE_H = 210, 297  # A4, mm


def svg_page(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{PAGE_W}mm" height="{PAGE_H}mm" '
            f'viewBox="0 0 {PAGE_W} {PAGE_H}" shape-rendering="crispEdges">\n'
            f'<rect width="{PAGE_W}" height="{PAGE_H}" fill="#fff"/>\n' + body + '</svg>\n')


def fmt(v):
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return text or "0"


def tag_board_svg():
    tag, pitch, cols, rows = 22.0, 30.0, 6, 9
    cell = tag / 8
    x0 = (PAGE_W - ((cols - 1) * pitch + tag)) / 2
    y0 = (PAGE_H - ((rows - 1) * pitch + tag)) / 2
    body = []
    for r in range(rows):
        for c in range(cols):
            x, y = x0 + c * pitch, y0 + r * pitch
            body.append(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(tag)}" height="{fmt(tag)}" fill="#000"/>')
            code = TAG_CODES[r * cols + c]
            for k in range(36):
                if code >> (35 - k) & 1:
                    cx, cy = x + (1 + k % 6) * cell, y + (1 + k // 6) * cell
                    body.append(f'<rect x="{fmt(cx)}" y="{fmt(cy)}" width="{fmt(cell)}" height="{fmt(cell)}" '
                                'fill="#fff"/>')
    return svg_page("\n".join(body) + "\n")


def circle_grid_svg():
    spacing, radius, cols, rows = 21.75, 6.0, 4, 11
    width, height = (2 * (cols - 1) + 1) * spacing, (rows - 1) * spacing
    x0, y0 = (PAGE_W - width) / 2, (PAGE_H - height) / 2
    body = []
    for i in range(rows):
        for j in range(cols):
            cx, cy = x0 + (2 * j + i % 2) * spacing, y0 + i * spacing
            body.append(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(radius)}" fill="#000"/>')
    return svg_page("\n".join(body) + "\n").replace(' shape-rendering="crispEdges"', "")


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
    misc = os.path.join(args.root, "res", "misc")
    os.makedirs(misc, exist_ok=True)
    for name, text in (("calibration-pattern-apriltags.svg", tag_board_svg()),
                       ("calibration-pattern-circles.svg", circle_grid_svg())):
        with open(os.path.join(misc, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
