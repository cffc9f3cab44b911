#!/usr/bin/env python3
"""make-network-wizard-resources.py - draws the Tessaly 2 wireless finder's
soft background (res/icons/Tessaly-Blur.png): a few blurred discs of colour
on a pale ramp. Plain Python (zlib), so it runs wherever the build does; the
result is committed and this script only needs to run again when the
picture changes.

Usage: make-network-wizard-resources.py [--root DIR]
"""

import argparse
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 200, 400
# (centre x, centre y, radius, RGB) in picture units, blurred by their radius.
DISCS = [
    (0.30, 0.25, 0.35, (90, 150, 220)),
    (0.75, 0.55, 0.30, (70, 190, 170)),
    (0.40, 0.85, 0.40, (150, 120, 210)),
]


def pixel(x, y):
    # Pale ramp, top to bottom.
    t = y
    r, g, b = 236 - 20 * t, 240 - 16 * t, 246 - 8 * t
    for cx, cy, radius, (dr, dg, db) in DISCS:
        d = math.hypot(x - cx, (y - cy) * HEIGHT / WIDTH / 2)
        a = 0.55 * math.exp(-(d / radius) ** 2 * 2.5)
        r, g, b = r + (dr - r) * a, g + (dg - g) * a, b + (db - b) * a
    return bytes((int(r), int(g), int(b), 255))


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    rows = [b"".join(pixel((px + 0.5) / WIDTH, (py + 0.5) / HEIGHT) for px in range(WIDTH)) for py in range(HEIGHT)]
    write_png(os.path.join(args.root, "res", "icons", "Tessaly-Blur.png"), WIDTH, HEIGHT, rows)


if __name__ == "__main__":
    main()
