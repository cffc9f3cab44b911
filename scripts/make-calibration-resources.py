#!/usr/bin/env python3
"""make-calibration-resources.py - draws the galvo calibration's pictures and
writes its test project: the measuring guide (a box with a centre cross, its
nine marks and the orientation figure), the orientation picture (the same
figure in a ring), the wizard's soft background, and the project with the
six shapes the wizard marks. The figure is one asymmetric outline (a flag
with a notch) whose eight mirror and quarter-turn images all differ. The
results are committed under res/; run again only when a picture changes.

Usage: make-calibration-resources.py [--root DIR]
"""

import argparse
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("windowres", os.path.join(HERE, "make-window-resources.py"))
windowres = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windowres)

# The figure in its own unit square, y up: an outline and a small wedge.
FIGURE_OUTLINE = [(0.0, 0.0), (0.3, 0.0), (0.3, 0.4), (0.7, 0.4), (0.7, 0.6), (0.3, 0.6), (0.3, 0.8),
                  (1.0, 0.8), (1.0, 1.0), (0.0, 1.0)]
FIGURE_WEDGE = [(0.55, 0.0), (0.85, 0.0), (0.55, 0.25)]

# Where the figure sits in the test project's 100 x 100 design (y up).
FIGURE_ORIGIN, FIGURE_SIZE = (80.0, 80.0), 15.0

INK = (24, 24, 28, 255)
WHITE = (255, 255, 255, 255)
MARK = (200, 40, 40, 255)


def figure_in(x0, y0, size, flip_y_in=None):
    """The figure's two parts placed at (x0, y0) with the given size; with
    flip_y_in, y is turned downward inside that height (picture space)."""
    def place(points):
        out = []
        for u, v in points:
            x, y = x0 + u * size, y0 + v * size
            if flip_y_in is not None:
                y = flip_y_in - y
            out.append((x, y))
        return out
    return place(FIGURE_OUTLINE), place(FIGURE_WEDGE)


def guide_picture():
    size = 479.0
    n = lambda v: v / size
    lo, hi, mid = n(35), n(444), n(239.5)
    w = n(1.6)
    layers = [(lambda x, y: True, WHITE)]
    # The box outline, the centre cross across the picture.
    box = [(lo, lo), (hi, lo), (hi, hi), (lo, hi)]
    layers.append((windowres.outline(box, w), INK))
    layers.append((windowres.segment(mid, 0.0, mid, 1.0, w), INK))
    layers.append((windowres.segment(0.0, mid, 1.0, mid, w), INK))
    for mx in (lo, mid, hi):
        for my in (lo, mid, hi):
            layers.append((windowres.ring(mx, my, n(5), 0.0), MARK))
    # The figure where the project has it: design 0..100 spans the box.
    scale = (hi - lo) / 100.0
    outline_pts, wedge_pts = figure_in(lo + FIGURE_ORIGIN[0] * scale, FIGURE_ORIGIN[1] * scale,
                                       FIGURE_SIZE * scale, flip_y_in=hi)
    layers.append((windowres.polygon(outline_pts), INK))
    layers.append((windowres.polygon(wedge_pts), INK))
    return layers


def orientation_picture():
    layers = [(windowres.ring(0.5, 0.5, 0.48, 0.42), INK)]
    outline_pts, wedge_pts = figure_in(0.22, 0.22, 0.56, flip_y_in=1.0)
    layers.append((windowres.polygon(outline_pts), INK))
    layers.append((windowres.polygon(wedge_pts), INK))
    return layers


def blurred_background(width, height):
    """A soft glow for the wizard's side: two blurred discs, fading out."""
    rows = []
    blobs = [(0.5, 0.3, 0.35, (32, 96, 176)), (0.45, 0.7, 0.3, (244, 140, 36))]
    for py in range(height):
        row = bytearray()
        for px in range(width):
            x, y = (px + 0.5) / width, (py + 0.5) / width
            coverages = []
            for cx, cy, radius, colour in blobs:
                d2 = ((x - cx) ** 2 + (y - cy * height / width) ** 2) / (radius * radius)
                coverages.append((0.55 * math.exp(-2.5 * d2), colour))
            row += windowres.over(coverages)
        rows.append(bytes(row))
    return rows


def fmt(v):
    return ("%.4f" % v).rstrip("0").rstrip(".")


def path_shape(points, closed, transform="1 0 0 1 0 0", cut_index=0):
    verts = "".join("V%s %s" % (fmt(x), fmt(y)) for x, y in points)
    prims = "LineClosed" if closed else "LineOpen"
    return ('<Shape Type="Path" CutIndex="%d"><XForm>%s</XForm><VertList>%s</VertList>'
            '<PrimList>%s</PrimList></Shape>' % (cut_index, transform, verts, prims))


def test_project():
    shapes = []
    # 0: the centre cross.
    shapes.append('<Shape Type="Group" CutIndex="0"><XForm>1 0 0 1 0 0</XForm><Children>\n'
                  + path_shape([(50, 0), (50, 100)], False) + "\n"
                  + path_shape([(0, 50), (100, 50)], False) + "\n</Children></Shape>")
    # 1: the orientation figure in the upper right quadrant.
    outline_pts, wedge_pts = figure_in(FIGURE_ORIGIN[0], FIGURE_ORIGIN[1], FIGURE_SIZE)
    shapes.append('<Shape Type="Group" CutIndex="0"><XForm>1 0 0 1 0 0</XForm><Children>\n'
                  + path_shape(outline_pts, True) + "\n" + path_shape(wedge_pts, True)
                  + "\n</Children></Shape>")
    # 2-5: bottom, left, top and right sides about the centre, moved there.
    centred = "1 0 0 1 50 50"
    for a, b in [((50, -50), (-50, -50)), ((-50, -50), (-50, 50)), ((-50, 50), (50, 50)), ((50, 50), (50, -50))]:
        shapes.append(path_shape([a, b], False, centred))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<VantorProject AppVersion="2.0.02" FormatVersion="1" MirrorX="False" MirrorY="False">\n'
            + "\n".join(shapes) + "\n</VantorProject>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    res = os.path.join(args.root, "res")
    os.makedirs(os.path.join(res, "misc"), exist_ok=True)
    windowres.SUPERSAMPLE = 2
    windowres.write_png(os.path.join(res, "graphics", "CalibrationGuide.png"), 479, windowres.render(479, guide_picture()))
    windowres.SUPERSAMPLE = 4
    windowres.write_png(os.path.join(res, "graphics", "OrientationDragon.png"), 180,
                        windowres.render(180, orientation_picture()))
    windowres.write_png(os.path.join(res, "icons", "logo-blur.png"), 160, blurred_background(160, 320), 320)
    with open(os.path.join(res, "misc", "GalvoCalibration.vtrn2"), "w", newline="\n") as f:
        f.write(test_project())


if __name__ == "__main__":
    main()
