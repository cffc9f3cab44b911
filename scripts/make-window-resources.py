#!/usr/bin/env python3
"""make-window-resources.py - draws the main window's own images and tones:
the product icon, the three layer-type icons, the Labs mark and the two
short sounds of job completion and transfer failure. Plain Python (zlib,
wave), so it runs wherever the build does; the results are committed under
res/ and this script only needs to run again when a picture changes.

Usage: make-window-resources.py [--root DIR]
"""

import argparse
import math
import os
import struct
import wave
import zlib

SUPERSAMPLE = 4


# ---- pictures: each is a list of (coverage function, RGBA) painted in order


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    return inside


def ring(cx, cy, r_out, r_in):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d <= r_out * r_out
    return inside


def segment(ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width
    return inside



def arrow(ax, ay, bx, by, half_width, head, shaft_back=1.0):
    """An arrow from a to b as its shaft and its head, for one layer each or
    joined: the head is head long and 1.2 head wide, and the shaft stops
    shaft_back head lengths short of the tip."""
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    px, py = -uy * head * 0.6, ux * head * 0.6
    base = (bx - ux * head, by - uy * head)
    tip = polygon([(bx, by), (base[0] + px, base[1] + py), (base[0] - px, base[1] - py)])
    shaft = segment(ax, ay, bx - ux * head * shaft_back, by - uy * head * shaft_back, half_width)
    return shaft, tip

def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def outline(points, half_width):
    parts = [segment(*points[i], *points[(i + 1) % len(points)], half_width) for i in range(len(points))]
    return lambda x, y: any(p(x, y) for p in parts)


def clipped(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


def over(coverages):
    """One RGBA pixel from (alpha, (r, g, b)) layers, each premultiplied
    "over" the ones before it."""
    r = g = b = a = 0.0
    for alpha, (lr, lg, lb) in coverages:
        r = lr / 255.0 * alpha + r * (1 - alpha)
        g = lg / 255.0 * alpha + g * (1 - alpha)
        b = lb / 255.0 * alpha + b * (1 - alpha)
        a = alpha + a * (1 - alpha)
    if a > 0:
        return bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)))
    return bytes(4)


def render(size, layers):
    """Layers in unit coordinates (0..1 across the image); over-compositing
    of each layer's coverage, sampled SUPERSAMPLE x SUPERSAMPLE per pixel."""
    rows = []
    step = 1.0 / (size * SUPERSAMPLE)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            coverages = []
            for inside, (lr, lg, lb, la) in layers:
                hits = 0
                for sy in range(SUPERSAMPLE):
                    y = (py * SUPERSAMPLE + sy + 0.5) * step
                    for sx in range(SUPERSAMPLE):
                        x = (px * SUPERSAMPLE + sx + 0.5) * step
                        if inside(x, y):
                            hits += 1
                if hits:
                    coverages.append((la / 255.0 * hits / SUPERSAMPLE ** 2, (lr, lg, lb)))
            row += over(coverages)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows, height=None):
    """A size x size picture, or size wide and height high."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size if height is None else height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


BLUE = (32, 96, 176, 255)
DARK = (40, 44, 52, 255)
RED = (220, 48, 40, 255)
ORANGE = (244, 140, 36, 255)
WHITE = (255, 255, 255, 255)
GREEN = (64, 168, 96, 255)


def product_icon():
    # A dark tile with a beam coming down onto a V-shaped cut.
    return [
        (rounded_rect(0.04, 0.04, 0.96, 0.96, 0.18), DARK),
        (segment(0.5, 0.10, 0.5, 0.42, 0.035), RED),
        (ring(0.5, 0.44, 0.07, 0.0), ORANGE),
        (segment(0.22, 0.36, 0.5, 0.84, 0.06), WHITE),
        (segment(0.78, 0.36, 0.5, 0.84, 0.06), WHITE),
    ]


SQUARE = [(0.2, 0.2), (0.8, 0.2), (0.8, 0.8), (0.2, 0.8)]


def cut_icon():
    # A single outline: the path is followed once.
    return [(outline(SQUARE, 0.05), BLUE)]


def fill_icon():
    # Scan lines across the inside of the outline.
    inner = polygon(SQUARE)
    lines = [clipped(segment(0.0, y, 1.0, y, 0.035), inner) for y in (0.32, 0.44, 0.56, 0.68)]
    return [(outline(SQUARE, 0.05), BLUE)] + [(line, BLUE) for line in lines]


def offset_fill_icon():
    # Nested outlines stepping inwards.
    layers = []
    for inset in (0.2, 0.32, 0.44):
        sq = [(inset, inset), (1 - inset, inset), (1 - inset, 1 - inset), (inset, 1 - inset)]
        layers.append((outline(sq, 0.04), BLUE))
    return layers


def labs_icon():
    # A flask with liquid.
    flask = polygon([(0.40, 0.12), (0.60, 0.12), (0.60, 0.40), (0.84, 0.84), (0.16, 0.84), (0.40, 0.40)])
    liquid = clipped(flask, lambda x, y: y >= 0.58)
    return [
        (flask, (230, 236, 244, 255)),
        (liquid, GREEN),
        (outline([(0.40, 0.12), (0.60, 0.12), (0.60, 0.40), (0.84, 0.84), (0.16, 0.84), (0.40, 0.40)], 0.03),
         DARK),
        (segment(0.34, 0.12, 0.66, 0.12, 0.03), DARK),
        (ring(0.44, 0.70, 0.035, 0.0), WHITE),
        (ring(0.58, 0.76, 0.025, 0.0), WHITE),
    ]


IMAGES = [
    ("vantor-square-256.png", 256, product_icon),
    ("type_cut.png", 32, cut_icon),
    ("type_fill.png", 32, fill_icon),
    ("type_offset_fill.png", 32, offset_fill_icon),
    ("labs_128.png", 128, labs_icon),
]


# ---- tones


def write_tone(path, notes, rate=22050):
    """notes: (frequency in Hz, seconds) played one after the other, each
    with a short fade in and a decay so nothing clicks."""
    frames = bytearray()
    for freq, seconds in notes:
        n = int(rate * seconds)
        fade = int(rate * 0.01)
        for i in range(n):
            env = min(1.0, i / fade) * math.exp(-3.0 * i / n) if freq else 0.0
            value = 0.45 * env * math.sin(2 * math.pi * freq * i / rate)
            frames += struct.pack("<h", int(value * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


SOUNDS = [
    # A rising two-note chime.
    ("JobCompleted.wav", [(880.0, 0.18), (1318.5, 0.32)]),
    # Two low beeps with a gap.
    ("TransferError.wav", [(220.0, 0.2), (0.0, 0.08), (220.0, 0.2)]),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    icons = os.path.join(args.root, "res", "icons")
    audio = os.path.join(args.root, "res", "audio")
    os.makedirs(audio, exist_ok=True)
    for name, size, picture in IMAGES:
        write_png(os.path.join(icons, name), size, render(size, picture()))
    for name, notes in SOUNDS:
        write_tone(os.path.join(audio, name), notes)


if __name__ == "__main__":
    main()
