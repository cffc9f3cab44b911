#!/usr/bin/env python3
"""make-test-pattern-resources.py - writes what the focus and interval tests
draw with: the single-line stroke font of the focus test's Z labels (an SHX
shapes file with the digits, "+", "-", ".", ",", a space and the "X" and "j"
that give the reader its cap height and descent) and the grey ramp of the
interval test's dithered cells (black to white, 256 x 16). The results are
committed under res/; run again only when a glyph changes.

Usage: make-test-pattern-resources.py [--root DIR]
"""

import argparse
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("windowres", os.path.join(HERE, "make-window-resources.py"))
windowres = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windowres)

CAP_HEIGHT, DESCENT = 8, 3

# Strokes on a grid 4 wide and 8 high, y up; each entry is (advance, strokes).
GLYPHS = {
    "0": (6, [[(0, 0), (4, 0), (4, 8), (0, 8), (0, 0)]]),
    "1": (6, [[(1, 6), (2, 8), (2, 0)], [(1, 0), (3, 0)]]),
    "2": (6, [[(0, 7), (1, 8), (3, 8), (4, 7), (4, 5), (0, 0), (4, 0)]]),
    "3": (6, [[(0, 8), (4, 8), (4, 0), (0, 0)], [(1, 4), (4, 4)]]),
    "4": (6, [[(3, 0), (3, 8), (0, 2), (4, 2)]]),
    "5": (6, [[(4, 8), (0, 8), (0, 4), (4, 4), (4, 0), (0, 0)]]),
    "6": (6, [[(4, 8), (0, 8), (0, 0), (4, 0), (4, 4), (0, 4)]]),
    "7": (6, [[(0, 8), (4, 8), (1, 0)]]),
    "8": (6, [[(0, 0), (4, 0), (4, 8), (0, 8), (0, 0)], [(0, 4), (4, 4)]]),
    "9": (6, [[(4, 4), (0, 4), (0, 8), (4, 8), (4, 0), (0, 0)]]),
    "+": (6, [[(2, 2), (2, 6)], [(0, 4), (4, 4)]]),
    "-": (6, [[(0, 4), (4, 4)]]),
    ".": (3, [[(1, 0), (1, 1)]]),
    ",": (3, [[(1, 1), (1, 0), (0, -2)]]),
    " ": (6, []),
    "X": (6, [[(0, 0), (4, 8)], [(0, 8), (4, 0)]]),
    "j": (6, [[(3, 6), (3, 7)], [(3, 4), (3, -2), (1, -3)]]),
}


def glyph_codes(advance, strokes):
    """Pen up, then each stroke as displacement moves (code 8), back to the
    base line at the advance; ends with code 0."""
    codes, pen = [2], (0, 0)

    def move(to):
        nonlocal pen
        codes.extend([8, (to[0] - pen[0]) & 0xFF, (to[1] - pen[1]) & 0xFF])
        pen = to

    for stroke in strokes:
        move(stroke[0])
        codes.append(1)
        for point in stroke[1:]:
            move(point)
        codes.append(2)
    move((advance, 0))
    codes.append(0)
    return bytes(codes)


def shapes_file(name):
    info = name.encode() + b"\x00" + bytes([CAP_HEIGHT, DESCENT, 0, 0])
    defs = sorted((ord(ch), ch.encode() + b"\x00" + glyph_codes(*g)) for ch, g in GLYPHS.items())
    out = b"AutoCAD-86 shapes 1.0\r\n\x1a"
    out += struct.pack("<HHH", defs[0][0], defs[-1][0], len(defs) + 1)
    out += struct.pack("<HH", 0, len(info))
    for code, body in defs:
        out += struct.pack("<HH", code, len(body))
    out += info
    for _, body in defs:
        out += body
    return out


def gradient_rows(width=256, height=16):
    row = b"".join(bytes([x, x, x, 255]) for x in range(width))
    return [row] * height


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    fonts = os.path.join(args.root, "res", "fonts")
    icons = os.path.join(args.root, "res", "icons")
    os.makedirs(fonts, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(fonts, "SingleLine.SHX"), "wb") as f:
        f.write(shapes_file("Vantor Single Line"))
    windowres.write_png(os.path.join(icons, "HorizontalGradient.png"), 256, gradient_rows(), height=16)


if __name__ == "__main__":
    main()
