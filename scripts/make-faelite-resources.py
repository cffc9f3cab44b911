#!/usr/bin/env python3
"""make-faelite-resources.py - writes what the Faelite wizards show and send:
the wizards' soft background, the calibration illustrations, the plain
drawings that stand for the photographs of the lens cleaning and the
Faelite Pro calibration (JPEG where the wizard names a JPEG: a baseline
grey-scale file of flat 8 x 8 blocks, written here without any image
library), and the Faelite 2 calibration program: a Z ramp, seventeen
lines each burnt one millimetre higher, and their values in the stroke
digits of the focus test's single-line font. The results are committed
under res/faelite/; run again only when a picture or the program changes.

Usage: make-faelite-resources.py [--root DIR]
"""

import argparse
import importlib.util
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def _load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


windowres = _load("windowres", "make-window-resources.py")
patternres = _load("patternres", "make-test-pattern-resources.py")


# ---- the calibration program ----------------------------------------------

LABEL_SCALE = 3.5 / patternres.CAP_HEIGHT  # mm per glyph unit: digits 3.5 mm high
ODD_BASE, EVEN_BASE = 159.25, 166.25       # label rows 159-163 and 166-170


def num(v):
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def label_strokes(text, centre_x, base_y):
    """The strokes of text in mm, centred on centre_x, standing on base_y."""
    glyphs = [patternres.GLYPHS[ch] for ch in text]
    width = sum(g[0] for g in glyphs) - 2  # the last advance's gap
    x = centre_x - width * LABEL_SCALE / 2
    out = []
    for advance, strokes in glyphs:
        for stroke in strokes:
            out.append([(x + px * LABEL_SCALE, base_y + py * LABEL_SCALE) for px, py in stroke])
        x += advance * LABEL_SCALE
    return out


def calibration_program():
    lines = ["G00 G17 G40 G21 G54", "G90", "G4 P1", "M3",
             "G0 X218 Y136 Z0", "G1 X282 Z16 F1000 S.80"]
    for k in range(17):
        x = 218 + 4 * k
        start, end = (140, 155) if k % 2 == 0 else (155, 140)
        if k == 10:
            end = 157
        lines.append(f"G0 X{x} Y{start} Z{k}")
        lines.append(f"G1 Y{end}")
    for k in range(17):
        value = k - 10
        text = ("+" if value > 0 else "") + str(value)
        base = ODD_BASE if k % 2 else EVEN_BASE
        first = True
        for stroke in label_strokes(text, 218 + 4 * k, base):
            sx, sy = stroke[0]
            # Each label at its own line's height.
            lines.append(f"G0 X{num(sx)} Y{num(sy)}" + (f" Z{k}" if first else ""))
            first = False
            for px, py in stroke[1:]:
                lines.append(f"G1 X{num(px)} Y{num(py)}")
    lines += ["G1 S0", "M5", "M2", "G21", "G0 Z50", "G0 X0 Y300",
              "M911 G4P0.5", "M912 G4P0.1", "M911 G4P0.1", "M912 G4P0.05", "M911 G4P0.1", "M912", "M2"]
    return "\n".join(lines) + "\n"


# ---- pictures ---------------------------------------------------------------
# A picture is a background grey and a list of (inside(x, y), grey) shapes in
# pixel coordinates, painted in order; colour pictures use (r, g, b).


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def bar(ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half
    return inside


def arrow(ax, ay, bx, by, half):
    """A shaft from a to b with a head at b."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    head = half * 4
    left = (bx - ux * head - uy * head * 0.6, by - uy * head + ux * head * 0.6)
    right = (bx - ux * head + uy * head * 0.6, by - uy * head - ux * head * 0.6)
    shaft = bar(ax, ay, bx - ux * head * 0.5, by - uy * head * 0.5, half)
    tip = windowres.polygon([(bx, by), left, right])
    return lambda x, y: shaft(x, y) or tip(x, y)


def paint(width, height, background, shapes):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            colour = background
            for inside, c in shapes:
                if inside(x + 0.5, y + 0.5):
                    colour = c
            row.append(colour)
        rows.append(row)
    return rows


def write_rgb_png(path, rows):
    height, width = len(rows), len(rows[0])
    data = [b"".join(bytes((*c, 255)) for c in row) for row in rows]
    windowres.write_png(path, width, data, height)


# ---- a baseline JPEG of flat 8 x 8 blocks (DC terms only) -----------------

def _huffman_codes(counts, symbols):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


DC_COUNTS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_SYMBOLS = list(range(12))
AC_COUNTS = [1] + [0] * 15  # one symbol: end of block
AC_SYMBOLS = [0x00]
DC_STEP = 8


def write_jpeg(path, grey_rows):
    """grey_rows: height x width values 0-255, both multiples of 8; each
    block is written as its mean."""
    height, width = len(grey_rows), len(grey_rows[0])
    assert height % 8 == 0 and width % 8 == 0
    dc_codes = _huffman_codes(DC_COUNTS, DC_SYMBOLS)
    eob_code = _huffman_codes(AC_COUNTS, AC_SYMBOLS)[0x00]
    bits = []

    def put(code, length):
        for i in range(length - 1, -1, -1):
            bits.append((code >> i) & 1)

    previous = 0
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            total = sum(grey_rows[y][x] for y in range(by, by + 8) for x in range(bx, bx + 8))
            # F(0,0) of the block is 8 x (mean - 128).
            dc = round(8 * (total / 64.0 - 128) / DC_STEP)
            diff = dc - previous
            previous = dc
            size = abs(diff).bit_length()
            put(*dc_codes[size])
            if size:
                put(diff if diff > 0 else diff + (1 << size) - 1, size)
            put(*eob_code)
    while len(bits) % 8:
        bits.append(1)
    scan = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        scan.append(byte)
        if byte == 0xFF:
            scan.append(0x00)

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0, DC_STEP] + [16] * 63))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    out += segment(0xC4, bytes([0x00] + DC_COUNTS + DC_SYMBOLS))
    out += segment(0xC4, bytes([0x10] + AC_COUNTS + AC_SYMBOLS))
    out += segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    out += bytes(scan) + b"\xff\xd9"
    with open(path, "wb") as f:
        f.write(out)


# ---- the scenes -------------------------------------------------------------

W, H = 480, 240  # photographs: blocks of 8, shown scaled up to 745 x 365


def machine_scene(extra):
    """The laser unit as seen from the front: a rail, the unit, the lens
    housing under it, and the step's own marks."""
    shapes = [
        (rect(40, 40, 440, 56), 150),           # rail
        (rect(200, 56, 280, 150), 90),          # laser unit
        (rect(224, 150, 256, 184), 60),         # lens housing
        (rect(40, 208, 440, 216), 170),         # bed
    ]
    return paint(W, H, 236, shapes + extra)


def lens_scene(extra):
    shapes = [(disc(240, 120, 70), 190), (ring(240, 120, 70, 62), 110), (disc(220, 100, 14), 230)]
    return paint(W, H, 236, shapes + extra)


GEN1_STEPS = {
    "002_Step_02.jpg": [(bar(300, 110, 270, 110, 4), 40), (disc(300, 110, 8), 40)],       # hex tool at the screw
    "003_Step_03.jpg": [(arrow(340, 150, 340, 70, 5), 40), (rect(210, 186, 270, 200), 200)],  # raise, hand below
    "004_Step_04.jpg": [(ring(240, 167, 34, 26), 250), (bar(200, 200, 280, 200, 3), 120)],  # tissue wrap
    "005_Step_05.jpg": [(bar(240, 100, 240, 190, 5), 40), (disc(240, 196, 12), 200)],     # removal tool
    "006_Step_06.jpg": [(bar(150, 200, 330, 200, 2), 60)],                               # flatter side
    "007_Step_07.jpg": [(rect(300, 60, 380, 110), 252), (bar(300, 150, 380, 150, 4), 80)],  # wipe and pen
    "008_Step_08.jpg": [(ring(240, 120, 80, 74), 60), (arrow(380, 120, 330, 120, 4), 40)],  # retaining ring
    "009_Step_09.jpg": [(rect(226, 184, 254, 200), 120), (arrow(300, 200, 262, 192, 3), 40)],  # nozzle
    "010_Step_10.jpg": [(arrow(340, 70, 340, 150, 5), 40)],                              # lower over it
    "011_Step_11.jpg": [(arrow(240, 230, 240, 190, 5), 40), (bar(300, 110, 270, 110, 4), 40)],  # push up, screw
}

GEN2_PHOTOS = {
    "gen2_lens_cap.jpg": [(arrow(330, 70, 330, 170, 4), 40)],
    "gen2_lens_orientation.jpg": [(ring(240, 120, 86, 80), 70), (arrow(360, 60, 300, 100, 3), 40)],
    "gen2_lens_clean.jpg": [(rect(290, 40, 380, 100), 252)],
    "gen2_lens_reinstall.jpg": [(arrow(150, 60, 150, 170, 4), 40)],
}

PRO_PHOTOS = {
    # The focus bed with a card in the middle of the tray.
    "FaelitePro_FocusBed.jpg": lambda: paint(W, H, 230, [
        (rect(40, 40, 440, 200), 150), (rect(48, 48, 432, 192), 180), (rect(190, 90, 290, 150), 252)]),
    # The machine's function button, lit.
    "FaelitePro_FunctionButton.jpg": lambda: paint(W, H, 230, [
        (rect(80, 60, 400, 180), 120), (disc(240, 120, 36), 60), (disc(240, 120, 26), 210)]),
    # The burnt card: a line of ticks, one thinnest.
    "FaelitePro_FocusCard.jpg": lambda: paint(W, H, 236, [(rect(60, 40, 420, 200), 252)] + [
        (bar(80 + 20 * k, 80, 80 + 20 * k, 160, 1 + abs(k - 9) * 0.6), 40) for k in range(17)]),
}


def lineart(index):
    """Line drawings of the Faelite 2 calibration steps, 744 x 366."""
    w, h = 744, 366
    ink = (40, 44, 52)
    base = [(rect(60, 300, 684, 308), ink)]
    steps = {
        1: [(ring(372, 170, 90, 84), ink), (bar(372, 80, 372, 40, 3), ink)],                 # the machine, ready
        2: [(rect(340, 60, 404, 180), ink), (rect(346, 66, 398, 174), (255, 255, 255)),
            (rect(356, 190, 388, 240), (220, 48, 40)), (arrow(440, 240, 440, 180, 3), ink)],  # nozzle off
        3: [(rect(260, 250, 484, 296), ink), (rect(266, 256, 478, 290), (255, 255, 255)),
            (rect(330, 262, 414, 284), (32, 96, 176))],                                      # card on the support
        4: [(rect(560, 60, 640, 120), ink), (disc(600, 90, 18), (220, 48, 40))],              # enable button
        5: [(bar(220 + 18 * k, 140, 220 + 18 * k, 230, 1 + abs(k - 9) * 0.5), ink) for k in range(17)],
        6: [(rect(356, 190, 388, 240), (64, 168, 96)), (arrow(440, 180, 440, 240, 3), ink)],  # nozzle back
    }
    rows = paint(w, h, (255, 255, 255), base + steps[index])
    return rows


def background():
    """The wizards' backdrop: a pale ramp with a soft glow low on the left."""
    w, h = 240, 600
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            d = math.hypot(x - 70, y - 460) / 220.0
            glow = max(0.0, 1.0 - d) ** 2
            t = y / (h - 1)
            r = round(238 - 18 * t + 17 * glow)
            g = round(240 - 14 * t + 10 * glow)
            b = round(246 - 6 * t - 30 * glow)
            row.append((min(255, r), min(255, g), max(0, min(255, b))))
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE))
    args = parser.parse_args()
    out = os.path.join(args.root, "res", "faelite")
    os.makedirs(out, exist_ok=True)

    with open(os.path.join(out, "faelite2-calibration.gc"), "w", newline="\n") as f:
        f.write(calibration_program())
    write_rgb_png(os.path.join(out, "ombrel_bulb_blur.png"), background())
    for i in range(1, 7):
        write_rgb_png(os.path.join(out, f"Calibration_Lineart_{i:02d}.png"), lineart(i))
    title = machine_scene([(disc(120, 110, 30), 200), (ring(120, 110, 30, 24), 80)])
    write_rgb_png(os.path.join(out, "000_Title.png"), [[(v, v, v) for v in row] for row in title])
    for name, extra in GEN1_STEPS.items():
        write_jpeg(os.path.join(out, name), machine_scene(extra))
    for name, extra in GEN2_PHOTOS.items():
        write_jpeg(os.path.join(out, name), lens_scene(extra))
    for name, draw in PRO_PHOTOS.items():
        write_jpeg(os.path.join(out, name), draw())


if __name__ == "__main__":
    main()
