#!/usr/bin/env python3
"""make-camera-calibration-resources.py - draws the three step pictures of
the camera calibration wizard: the printed tag board coming out of a
printer, the camera over the board taking a view, and the three lens models
side by side (a bent grid, a straight one, a bulging one). Plain Python
through make-window-resources.py's painter; the results are committed under
res/graphics/ and this script only needs to run again when a picture changes.

Usage: make-camera-calibration-resources.py [--root DIR]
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
PAPER = (250, 250, 250, 255)
LIGHT = (214, 218, 226, 255)
BLUE = (32, 96, 176, 255)
GREEN = (64, 168, 96, 255)
RED = (220, 48, 40, 255)


def rect(x0, y0, x1, y1):
    return w.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def tag_board(x0, y0, x1, y1, columns, rows):
    """A sheet with a grid of black squares, each with a white dot: a tag board."""
    layers = [(rect(x0, y0, x1, y1), PAPER), (w.outline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], 0.008), INK)]
    pitch_x = (x1 - x0) / (columns + 0.5)
    pitch_y = (y1 - y0) / (rows + 0.5)
    side = min(pitch_x, pitch_y) * 0.62
    for r in range(rows):
        for c in range(columns):
            cx = x0 + pitch_x * (c + 0.75)
            cy = y0 + pitch_y * (r + 0.75)
            layers.append((rect(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2), INK))
            layers.append((rect(cx - side / 6, cy - side / 6, cx + side / 8, cy + side / 8), PAPER))
    return layers


def print_target():
    # A printer with the board sliding out of it.
    layers = [
        (w.rounded_rect(0.10, 0.20, 0.90, 0.52, 0.05), LIGHT),
        (w.outline([(0.10, 0.20), (0.90, 0.20), (0.90, 0.52), (0.10, 0.52)], 0.015), INK),
        (rect(0.22, 0.10, 0.78, 0.20), PAPER),
        (w.outline([(0.22, 0.10), (0.78, 0.10), (0.78, 0.20), (0.22, 0.20)], 0.01), INK),
        (w.ring(0.80, 0.30, 0.03, 0.0), GREEN),
        (rect(0.18, 0.42, 0.82, 0.47), INK),
    ]
    return layers + tag_board(0.24, 0.45, 0.76, 0.94, 4, 6)


def capture_frames():
    # A camera over a tilted board, with its field of view.
    board = [(0.16, 0.62), (0.78, 0.56), (0.90, 0.92), (0.08, 0.96)]
    layers = [
        (w.polygon([(0.46, 0.26), (0.12, 0.66), (0.90, 0.60)]), (32, 96, 176, 60)),
        (w.polygon(board), PAPER),
        (w.outline(board, 0.01), INK),
    ]
    for r in range(3):
        for c in range(5):
            u, v = (c + 0.6) / 5.4, (r + 0.6) / 3.4
            top = (board[0][0] + (board[1][0] - board[0][0]) * u, board[0][1] + (board[1][1] - board[0][1]) * u)
            bottom = (board[3][0] + (board[2][0] - board[3][0]) * u, board[3][1] + (board[2][1] - board[3][1]) * u)
            cx = top[0] + (bottom[0] - top[0]) * v
            cy = top[1] + (bottom[1] - top[1]) * v
            layers.append((rect(cx - 0.035, cy - 0.03, cx + 0.035, cy + 0.03), INK))
    layers += [
        (w.rounded_rect(0.30, 0.08, 0.62, 0.28, 0.03), INK),
        (w.ring(0.46, 0.20, 0.07, 0.0), LIGHT),
        (w.ring(0.46, 0.20, 0.045, 0.0), BLUE),
        (rect(0.52, 0.05, 0.60, 0.08), INK),
    ]
    return layers


def bent_grid(x0, y0, x1, y1, k, colour):
    """Grid lines of a square, pulled (k < 0) or pushed (k > 0) from its centre."""
    cx, cy, half = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2

    def warp(u, v):
        r2 = u * u + v * v
        f = 1 + k * r2
        return cx + u * f * half, cy + v * f * half

    parts = []
    steps = 12
    for i in range(5):
        t = -1 + i * 0.5
        for j in range(steps):
            a, b = -1 + 2 * j / steps, -1 + 2 * (j + 1) / steps
            parts.append(w.segment(*warp(t, a), *warp(t, b), 0.008))
            parts.append(w.segment(*warp(a, t), *warp(b, t), 0.008))
    return [(lambda x, y, parts=parts: any(p(x, y) for p in parts), colour)]


def choose_model():
    # Barrel, straight and pincushion: the straight one is the pick.
    layers = []
    layers += bent_grid(0.04, 0.36, 0.30, 0.62, -0.18, INK)
    layers += bent_grid(0.37, 0.36, 0.63, 0.62, 0.0, GREEN)
    layers += bent_grid(0.70, 0.36, 0.96, 0.62, 0.14, INK)
    layers.append((w.outline([(0.35, 0.34), (0.65, 0.34), (0.65, 0.64), (0.35, 0.64)], 0.012), GREEN))
    tick = [w.segment(0.42, 0.80, 0.48, 0.86, 0.025), w.segment(0.48, 0.86, 0.60, 0.72, 0.025)]
    layers.append((lambda x, y: any(p(x, y) for p in tick), GREEN))
    return layers


IMAGES = [
    ("camera-calibration-step1.png", print_target),
    ("camera-calibration-step2.png", capture_frames),
    ("camera-calibration-step3.png", choose_model),
]
SIZE = 96


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    folder = os.path.join(args.root, "res", "graphics")
    os.makedirs(folder, exist_ok=True)
    for name, picture in IMAGES:
        w.write_png(os.path.join(folder, name), SIZE, w.render(SIZE, picture()))


if __name__ == "__main__":
    main()
