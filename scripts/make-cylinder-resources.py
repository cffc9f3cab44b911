#!/usr/bin/env python3
"""make-cylinder-resources.py - draws the pictures of the cylinder projection
set-up: the object curving along X and along Y (a cylinder seen from the
galvo head, its round ends left and right or top and bottom, with the axis
arrow it curves along) and the beam on the outside (convex) or the inside
(concave) of a curved surface. The results are committed under res/; run
again only when a picture changes.

Usage: make-cylinder-resources.py [--root DIR]
"""

import argparse
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("windowres", os.path.join(HERE, "make-window-resources.py"))
windowres = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windowres)

INK = (40, 44, 52, 255)
BODY = (150, 170, 196, 255)
SHADE = (96, 120, 156, 255)
BEAM = (220, 48, 40, 255)
ARROW = (32, 96, 176, 255)
SIZE = 96


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ellipse_ring(cx, cy, rx, ry, w):
    outer = ellipse(cx, cy, rx + w, ry + w)
    inner = ellipse(cx, cy, max(rx - w, 1e-6), max(ry - w, 1e-6))
    return lambda x, y: outer(x, y) and not inner(x, y)


def arrow(ax, ay, bx, by, w, head):
    shaft, tip = windowres.arrow(ax, ay, bx, by, w, head)
    return lambda x, y: shaft(x, y) or tip(x, y)


def swapped(f):
    return lambda x, y: f(y, x)


def cylinder_along_x():
    """The cylinder's axis runs up the picture, so its surface curves along
    X: shaded across, ellipse ends at top and bottom, arrow along X."""
    w = 0.012
    body = windowres.polygon([(0.3, 0.22), (0.7, 0.22), (0.7, 0.72), (0.3, 0.72)])
    shade = windowres.polygon([(0.58, 0.22), (0.7, 0.22), (0.7, 0.72), (0.58, 0.72)])
    layers = [(body, BODY), (ellipse(0.5, 0.72, 0.2, 0.06), BODY), (shade, SHADE),
              (ellipse(0.5, 0.22, 0.2, 0.06), BODY),
              (ellipse_ring(0.5, 0.22, 0.2, 0.06, w), INK),
              (windowres.segment(0.3, 0.22, 0.3, 0.72, w), INK),
              (windowres.segment(0.7, 0.22, 0.7, 0.72, w), INK),
              (lambda x, y: ellipse_ring(0.5, 0.72, 0.2, 0.06, w)(x, y) and y >= 0.72, INK),
              (arrow(0.14, 0.88, 0.86, 0.88, 0.018, 0.07), ARROW)]
    return layers


def cylinder_along_y():
    return [(swapped(f), colour) for f, colour in cylinder_along_x()]


def surface(convex):
    """A curved wall, thick, with the beam coming down onto its outer face
    (convex: the arc bulges up to meet it) or its inner face (concave)."""
    cx, cy, r = (0.5, 0.95, 0.5) if convex else (0.5, 0.15, 0.5)
    band = windowres.ring(cx, cy, r, r - 0.1)
    if convex:
        wall = lambda x, y: band(x, y) and y < cy
    else:
        wall = lambda x, y: band(x, y) and y > cy
    edge = windowres.ring(cx, cy, r + 0.012, r - 0.012)
    face = (lambda x, y: edge(x, y) and y < cy) if convex else (lambda x, y: edge(x, y) and y > cy)
    top = 0.45 if convex else 0.65 - 0.02
    beam = arrow(0.5, 0.04, 0.5, top, 0.02, 0.08)
    return [(wall, BODY), (face, INK), (beam, BEAM)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    res = os.path.join(args.root, "res")
    windowres.SUPERSAMPLE = 3
    pictures = [(os.path.join(res, "graphics", "project_on_x.png"), cylinder_along_x()),
                (os.path.join(res, "graphics", "project_on_y.png"), cylinder_along_y()),
                (os.path.join(res, "icons", "convex.png"), surface(True)),
                (os.path.join(res, "icons", "concave.png"), surface(False))]
    for path, layers in pictures:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        windowres.write_png(path, SIZE, windowres.render(SIZE, layers))


if __name__ == "__main__":
    main()
