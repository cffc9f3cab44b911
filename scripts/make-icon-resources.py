#!/usr/bin/env python3
"""make-icon-resources.py - draws the main window's action icons (menus,
tool bars and the Laser dock's buttons) into res/icons and res/faelite.

Each icon is a small SVG on a 24-unit grid, rendered by rsvg-convert to a
48 x 48 PNG (an exact 2:1 for the 24-pixel tool bars, 3:1 for 16-pixel
menus). The pictures use the icon engine's marker colours only: black ink
(Foreground), white (Base), cyan (Highlight), green (Success), red
(Critical) and amber (Warning), so the themed icon engine can repaint them
for a dark theme; no separate dark files are drawn. A thin white keyline
round the ink keeps an icon legible on a dark tool bar when nothing
recolours it; the engine turns that white transparent.

The results are committed; run this again only when a picture changes.

Usage: make-icon-resources.py [--root DIR] [--only NAME ...]
"""

import argparse
import math
import os
import subprocess

INK = "#000000"
BASE = "#ffffff"
HL = "#00e1ff"
GO = "#00b61d"
RED = "#ff0000"
AMBER = "#db9b11"

SIZE = 48

# Paper (a page, a window, a tool body) stays unfilled: the dark theme keeps
# white as white and turns the ink light, so ink drawn on white would vanish.
PAPER = "none"


# ---- primitives (24-unit grid) ----------------------------------------

def _attrs(stroke=INK, width=2.0, fill="none", dash=None, cap="round", join="round", extra=""):
    a = f'fill="{fill}"'
    if stroke:
        a += f' stroke="{stroke}" stroke-width="{width}" stroke-linecap="{cap}" stroke-linejoin="{join}"'
    if dash:
        a += f' stroke-dasharray="{dash}"'
    return a + extra


def line(x1, y1, x2, y2, **k):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" {_attrs(**k)}/>'


def rect(x, y, w, h, r=0, **k):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {_attrs(**k)}/>'


def box(x, y, w, h, r=0.5, fill=HL, width=1.5, **k):
    """A filled object with an ink outline: what the arrange icons move."""
    return rect(x, y, w, h, r, fill=fill, width=width, **k)


def circle(cx, cy, r, **k):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {_attrs(**k)}/>'


def path(d, **k):
    return f'<path d="{d}" {_attrs(**k)}/>'


def poly(points, closed=True, **k):
    tag = "polygon" if closed else "polyline"
    pts = " ".join(f"{x:.3f},{y:.3f}" for x, y in points)
    return f'<{tag} points="{pts}" {_attrs(**k)}/>'


def head(x, y, angle, size=3.2, colour=INK):
    """A filled arrow head with its tip at x, y pointing along angle
    (degrees, 0 = right, 90 = down)."""
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    bx, by = x - ux * size, y - uy * size
    px, py = -uy * size * 0.6, ux * size * 0.6
    return poly([(x, y), (bx + px, by + py), (bx - px, by - py)], stroke=colour, width=0.8, fill=colour)


def arrow(x1, y1, x2, y2, colour=INK, width=2.0, size=3.2, both=False):
    a = math.degrees(math.atan2(y2 - y1, x2 - x1))
    u = (math.cos(math.radians(a)), math.sin(math.radians(a)))
    back = size * 0.7
    sx, sy = (x1 + u[0] * back, y1 + u[1] * back) if both else (x1, y1)
    out = line(sx, sy, x2 - u[0] * back, y2 - u[1] * back, stroke=colour, width=width)
    out += head(x2, y2, a, size, colour)
    if both:
        out += head(x1, y1, a + 180, size, colour)
    return out


def arc_arrow(cx, cy, r, start, end, colour=INK, width=2.0, size=3.4):
    """A circular arc from start to end (degrees, clockwise on screen when
    end > start) with a head at its end."""
    sweep = 1 if end > start else 0
    step = 0.55 * size / r * 180 / math.pi * (1 if sweep else -1)
    e2 = end - step
    p = lambda t: (cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t)))
    (x1, y1), (x2, y2) = p(start), p(e2)
    large = 1 if abs(e2 - start) > 180 else 0
    out = path(f"M{x1:.3f} {y1:.3f} A{r} {r} 0 {large} {sweep} {x2:.3f} {y2:.3f}", stroke=colour, width=width)
    tip = p(end + step * 0.6)
    tangent = end + (90 if sweep else -90)
    return out + head(tip[0], tip[1], tangent, size, colour)


def regular(n, r, cx=12, cy=12.5, rot=-90, inner=None):
    pts = []
    for i in range(n * (2 if inner else 1)):
        rr = r if (not inner or i % 2 == 0) else inner
        t = math.radians(rot + i * 360 / (n * (2 if inner else 1)))
        pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
    return pts


def group(body, transform):
    return f'<g transform="{transform}">{body}</g>'


def turned(body, degrees):
    return group(body, f"rotate({degrees} 12 12)")


def mirrored(body):
    return group(body, "matrix(-1 0 0 1 24 0)")


def digit(n, x, y, colour=INK):
    """The digits 1 and 2 as strokes in a 4 x 6 cell at x, y."""
    if n == 1:
        d = f"M{x + 0.8} {y + 1.4} L{x + 2.4} {y} L{x + 2.4} {y + 6}"
    else:
        d = f"M{x} {y + 1.5} C{x + 0.3} {y - 0.5} {x + 4} {y - 0.5} {x + 4} {y + 1.6} C{x + 4} {y + 3} {x} {y + 4.5} {x} {y + 6} L{x + 4.2} {y + 6}"
    return path(d, stroke=colour, width=1.6)


# ---- families ----------------------------------------------------------

def on_fill(on, off="none"):
    return HL if on else off


def shape_tool(kind):
    """The draw tools: the outline they draw, filled when the tool is on."""
    def draw(on):
        f = on_fill(on)
        if kind == "square":
            return rect(3.5, 3.5, 17, 17, 1, fill=f)
        if kind == "circle":
            return circle(12, 12, 8.5, fill=f)
        if kind == "triangle":
            return poly([(12, 3.5), (21, 20), (3, 20)], fill=f)
        if kind == "star":
            return poly(regular(5, 9.5, inner=4.0, cy=13), fill=f)
        if kind == "dualstar":
            return poly(regular(8, 9.5, inner=5.5, cy=12), fill=f, width=1.7)
        n = {"pentagon": 5, "hexagon": 6, "octagon": 8}[kind]
        return poly(regular(n, 9.2, cy=12.4 if n == 5 else 12, rot=-90 if n != 8 else -67.5), fill=f)
    return draw


def edit_tool(kind):
    """The other canvas tools, with the part that says "on" lit."""
    def draw(on):
        f = on_fill(on)
        if kind == "lines":     # a pencil drawing a line
            return (poly([(2.5, 21), (7, 12), (11, 17), (15.5, 10)], closed=False, width=1.6)
                    + poly([(9.5, 19.5), (19, 4.5), (22, 6.5), (12.5, 21.5), (9, 22.5)], fill=f, width=1.5)
                    + line(17.5, 6.8, 20.5, 8.8, width=1.3))
        if kind == "nodes":     # a pen nib over a node
            return (poly([(12, 2.5), (19, 9), (16.5, 18), (7.5, 18), (5, 9)], fill=f, width=1.6)
                    + line(12, 2.5, 12, 9.5, width=1.4) + circle(12, 11, 1.6, fill=INK, width=0.5)
                    + rect(8, 19, 8, 3.2, 0.5, fill=INK, width=1))
        if kind == "tabs":      # an outline with two bridges left standing
            return (path("M3 8 V3.5 H9 M15 3.5 H20.5 V20.5 H15 M9 20.5 H3.5 V16", width=1.8)
                    + path("M3.5 8 V16", width=1.8, dash="1.5 2")
                    + rect(8.5, 1.5, 7, 4, 1, fill=on_fill(on, AMBER), width=1.3)
                    + rect(8.5, 18.5, 7, 4, 1, fill=on_fill(on, AMBER), width=1.3))
        if kind == "text":      # a letter A and the text cursor
            return (rect(1.5, 1.5, 21, 21, 3, fill=HL, stroke=None) if on else "") + (
                path("M3 21 L9.5 3 H11.5 L18 21 M6 14 H15", width=2.4)
                + path("M19 4 V20 M17 4 H21 M17 20 H21", width=1.4))
        if kind == "pin":       # a location pin with the laser spot
            return (path("M12 22 C7 15.5 4.5 12 4.5 9 A7.5 7.5 0 0 1 19.5 9 C19.5 12 17 15.5 12 22 Z", fill=f)
                    + circle(12, 9, 3, fill=RED, width=1.3))
        if kind == "offset":    # a shape and its dashed offset outline
            return (rect(2.5, 2.5, 19, 19, 5, width=1.6, dash="2.4 2.2")
                    + rect(7.5, 7.5, 9, 9, 1.5, fill=f))
        if kind.startswith("target"):   # a print-and-cut target and its number
            return (circle(10, 10, 6, fill=on_fill(on), width=1.6)
                    + line(10, 1.5, 10, 18.5, width=1.3) + line(1.5, 10, 18.5, 10, width=1.3)
                    + circle(10, 10, 1.6, fill=RED, stroke=None)
                    + digit(int(kind[-1]), 17, 15.5))
        raise KeyError(kind)
    return draw


def align(edge):
    """Two objects against one guide line. edge: left, right, top, bottom,
    hcenter (centres on a vertical line) or vcenter (on a horizontal one);
    three: three objects, for the short tool bar's pair."""
    def draw(three=False):
        if edge in ("left", "right", "hcenter"):
            rows = [(4.5, 14), (10, 9), (15.5, 12)] if three else [(5, 15), (13.5, 9)]
            h = 4 if three else 5.5
            out = ""
            for y, w in rows:
                x = 5 if edge == "left" else 19 - w if edge == "right" else 12 - w / 2
                out += box(x, y, w, h)
            gx = 3 if edge == "left" else 21 if edge == "right" else 12
            return out + line(gx, 2, gx, 22, width=1.6, stroke=RED if edge == "hcenter" else INK)
        return turned(mirrored(align({"top": "right", "bottom": "left", "vcenter": "hcenter"}[edge])(three)), 90)
    return draw


def distribute(kind):
    """Three objects spread evenly: spaced (equal gaps, the gaps marked) or
    centred (equal steps between centre lines), across or down; "even": the
    short tool bar's form with a two-headed arrow."""
    def draw(vertical=False):
        if kind == "spaced":
            out = box(2, 6, 4, 12) + box(10, 4, 4, 16) + box(18, 8, 4, 8)
            out += line(8, 2, 8, 22, width=1.2, dash="1.5 1.5") + line(16, 2, 16, 22, width=1.2, dash="1.5 1.5")
        elif kind == "centered":
            out = box(2, 6, 5, 12) + box(10.5, 4, 3, 16) + box(17, 8, 5, 8)
            for x in (4.5, 12, 19.5):
                out += line(x, 1.5, x, 22.5, width=1.3, stroke=RED)
        else:
            out = box(2, 3, 5, 9) + box(9.5, 3, 5, 9) + box(17, 3, 5, 9) + arrow(2, 18, 22, 18, both=True, size=3)
        return turned(out, 90) if vertical else out
    return draw


def same_size(vertical):
    """Two objects brought to one width (or height)."""
    out = box(3, 10, 18, 5) + box(3, 17, 18, 5) + arrow(3, 4.5, 21, 4.5, both=True, size=3, width=1.6)
    return turned(mirrored(out), 90) if vertical else out


PAGE = rect(2, 2, 20, 20, 1.5, width=1.5, fill=PAPER)


def place(where):
    """The page with the selection moved to one of its spots."""
    x = {"l": 4, "c": 9, "r": 14}[where[1]]
    y = {"t": 4, "c": 9, "b": 14}[where[0]]
    out = PAGE + box(x, y, 6, 6)
    if where == "cc":
        out += line(12, 3, 12, 6.5, width=1.2) + line(12, 17.5, 12, 21, width=1.2)
        out += line(3, 12, 6.5, 12, width=1.2) + line(17.5, 12, 21, 12, width=1.2)
    return out


def dock(side):
    """A window with its panels docked to one side."""
    out = rect(2, 3, 20, 18, 1.5, width=1.5, fill=PAPER) + rect(2.75, 3.75, 6, 16.5, 0.5, fill=HL, stroke=None)
    out += line(8.75, 3.75, 8.75, 20.25, width=1.2) + arrow(19, 12, 11.5, 12, size=3, width=1.8)
    return {"left": out, "right": mirrored(out), "up": turned(out, 90), "down": turned(out, -90)}[side]


def zoom(sign):
    out = circle(10, 10, 6.8, fill=PAPER, width=2) + line(15, 15, 21, 21, width=3.2)
    if sign in "+-":
        out += line(6.8, 10, 13.2, 10, width=1.8)
    if sign == "+":
        out += line(10, 6.8, 10, 13.2, width=1.8)
    if sign == "page":
        out += rect(6.5, 7.5, 7, 5, 0.3, width=1.3, fill=HL)
    return out


def lock(closed):
    shackle = "M7.5 11 V7.5 A4.5 4.5 0 0 1 16.5 7.5 V11" if closed else "M7.5 11 V7.5 A4.5 4.5 0 0 1 16.5 7.5 V8"
    return (path(shackle, width=2.2) + rect(4.5, 11, 15, 10.5, 1.5, fill=AMBER if closed else PAPER, width=1.6)
            + circle(12, 15.5, 1.4, fill=INK, stroke=None) + line(12, 16, 12, 18.5, width=1.3))


def page(fold=True, fill=PAPER, x=4, y=2, w=16, h=20):
    c = 5
    return path(f"M{x} {y} H{x + w - c} L{x + w} {y + c} V{y + h} H{x} Z", fill=fill, width=1.5) + (
        path(f"M{x + w - c} {y} V{y + c} H{x + w}", width=1.2) if fold else "")


def page_lines(x=7, y0=9, n=4, w=10):
    return "".join(line(x, y0 + 3 * i, x + (w if i % 2 == 0 else w - 3), y0 + 3 * i, width=1.2) for i in range(n))


def badge(kind, x=18, y=18, r=4.8):
    colour = {"+": GO, "x": RED}[kind]
    out = circle(x, y, r, fill=colour, stroke=BASE, width=1)
    out += line(x - 2.4, y, x + 2.4, y, stroke=BASE, width=1.5) if kind == "+" else ""
    out += line(x, y - 2.4, x, y + 2.4, stroke=BASE, width=1.5) if kind == "+" else ""
    if kind == "x":
        out += line(x - 2, y - 2, x + 2, y + 2, stroke=BASE, width=1.5) + line(x - 2, y + 2, x + 2, y - 2, stroke=BASE, width=1.5)
    return out


def window(fill=PAPER):
    return rect(2, 3.5, 18, 15, 1.5, fill=fill, width=1.5) + rect(2.75, 4.25, 16.5, 3, 0, fill=HL, stroke=None) + line(
        2.75, 7.5, 19.25, 7.5, width=1.2)


def scissors():
    return (circle(6.5, 17.5, 3, width=1.6, fill=PAPER) + circle(17.5, 17.5, 3, width=1.6, fill=PAPER)
            + path("M8.3 15.2 L17 2.5", width=1.9) + path("M15.7 15.2 L7 2.5", width=1.9)
            + circle(12, 9, 0.9, fill=INK, stroke=None))


def gear(cx=12, cy=12, r=9, teeth=8, fill=PAPER, hole=3):
    pts = []
    for i in range(teeth * 4):
        t = math.radians(i * 360 / (teeth * 4) + 360 / (teeth * 8))
        rr = r if (i % 4) in (1, 2) else r * 0.74
        pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
    return poly(pts, fill=fill, width=1.5) + circle(cx, cy, hole, fill=PAPER, width=1.5)


def floppy(fill=HL):
    return (path("M3 3 H17 L21 7 V21 H3 Z", fill=fill, width=1.6) + rect(7, 3, 9, 6, 0, fill=PAPER, width=1.3)
            + rect(13, 4.2, 1.8, 3.4, 0, fill=INK, stroke=None) + rect(6.5, 13, 11, 8, 0.5, fill=PAPER, width=1.3))


def cylinder(x, y, w, h, fill=PAPER, lying=False):
    """An upright cylinder (or lying, turned a quarter)."""
    e = w * 0.22
    out = (path(f"M{x} {y + e} V{y + h - e} A{w / 2} {e} 0 0 0 {x + w} {y + h - e} V{y + e}", fill=fill, width=1.5)
           + f'<ellipse cx="{x + w / 2}" cy="{y + e}" rx="{w / 2}" ry="{e}" {_attrs(fill=fill, width=1.5)}/>')
    return turned(out, 90) if lying else out


def machine_bed():
    """A laser bed seen from above with its gantry and head."""
    return (rect(2, 4, 20, 17, 1, fill=PAPER, width=1.5) + rect(2, 10, 20, 3, 0, fill=HL, width=1.3)
            + rect(13, 8.5, 4.5, 6, 0.7, fill=INK, stroke=None) + circle(15.25, 11.5, 1, fill=RED, stroke=None)
            + line(5, 17.5, 9, 17.5, width=1.2) + line(5, 6.5, 9, 6.5, width=1.2))


def boolean(kind):
    """Two overlapping circles; the part the operation keeps is filled."""
    (ax, ay), (bx, by), r = (9, 12), (15, 12), 6.5
    clip_a = f'<clipPath id="ca"><circle cx="{ax}" cy="{ay}" r="{r}"/></clipPath>'
    mask_b = (f'<mask id="mb"><rect x="0" y="0" width="24" height="24" fill="#fff"/>'
              f'<circle cx="{bx}" cy="{by}" r="{r}" fill="#000"/></mask>')
    defs = f"<defs>{clip_a}{mask_b}</defs>"
    if kind == "union":
        fill = circle(ax, ay, r, fill=HL, stroke=None) + circle(bx, by, r, fill=HL, stroke=None)
        outline = (path(f"M12 6.4 A{r} {r} 0 1 0 12 17.6", width=1.6)
                   + path(f"M12 6.4 A{r} {r} 0 1 1 12 17.6", width=1.6))
        return defs + fill + outline
    if kind == "difference":
        return (defs + f'<circle cx="{ax}" cy="{ay}" r="{r}" fill="{HL}" mask="url(#mb)"/>'
                + path(f"M12 6.4 A{r} {r} 0 1 0 12 17.6 A{r} {r} 0 0 1 12 6.4", width=1.6)
                + circle(bx, by, r, width=1.2, dash="1.6 1.6"))
    if kind == "difference2":
        # B less A: the right circle kept, the left one dashed.
        mask_a = (f'<mask id="ma"><rect x="0" y="0" width="24" height="24" fill="#fff"/>'
                  f'<circle cx="{ax}" cy="{ay}" r="{r}" fill="#000"/></mask>')
        return (f"<defs>{mask_a}</defs>" + f'<circle cx="{bx}" cy="{by}" r="{r}" fill="{HL}" mask="url(#ma)"/>'
                + path(f"M12 6.4 A{r} {r} 0 1 1 12 17.6 A{r} {r} 0 0 0 12 6.4", width=1.6)
                + circle(ax, ay, r, width=1.2, dash="1.6 1.6"))
    if kind == "intersection":
        return (defs + f'<circle cx="{bx}" cy="{by}" r="{r}" fill="{HL}" clip-path="url(#ca)"/>'
                + circle(ax, ay, r, width=1.2, dash="1.6 1.6") + circle(bx, by, r, width=1.2, dash="1.6 1.6")
                + path(f"M12 6.4 A{r} {r} 0 0 1 12 17.6 A{r} {r} 0 0 1 12 6.4", width=1.6))
    # the assistant: both outlines and a wand
    return (circle(8, 10, 5.8, width=1.5) + circle(14, 10, 5.8, width=1.5)
            + line(11, 21.5, 19, 13.5, width=2.2) + poly(regular(4, 3.2, 20.2, 12.3, inner=1.1), fill=AMBER, width=0.8))


def monogram(letter, fill):
    """A partner's mark: its letter knocked out of a round tile."""
    strokes = {"M": "M6.5 17 V7 L12 13 L17.5 7 V17", "P": "M8 18 V6 H13 A3.5 3.5 0 0 1 13 13 H8"}[letter]
    return circle(12, 12, 10, fill=fill, stroke=None) + path(strokes, stroke=BASE, width=2.4)


# ---- the icons -----------------------------------------------------------

def pair(name, on_name, draw):
    return [(name, draw(False)), (on_name, draw(True))]


def mode(name, body):
    """A mode's icon and its "-on" form, marked with a green dot."""
    return [(name + ".png", body),
            (name + "-on.png", body + circle(19, 19, 4.2, fill=GO, stroke=BASE, width=1.2))]


ICONS = []
ICONS += pair("square-outline-128.png", "square-outline-C-128.png", shape_tool("square"))
ICONS += pair("circle-outline-128.png", "circle-outline-C-128.png", shape_tool("circle"))
ICONS += pair("triangle-128.png", "triangle-C-128.png", shape_tool("triangle"))
ICONS += pair("pentagon-128.png", "pentagon-C-128.png", shape_tool("pentagon"))
ICONS += pair("hexagon-128.png", "hexagon-C-128.png", shape_tool("hexagon"))
ICONS += pair("octagon-128.png", "octagon-C-128.png", shape_tool("octagon"))
ICONS += pair("star-128.png", "star-C-128.png", shape_tool("star"))
ICONS += pair("dualstar-128.png", "dualstar-C-128.png", shape_tool("dualstar"))
ICONS += pair("edit-2-128.png", "edit-C-128.png", edit_tool("lines"))
ICONS += pair("polygon-128.png", "polygon-C-128.png", edit_tool("nodes"))
ICONS += pair("tabs-128.png", "tabs-C-128.png", edit_tool("tabs"))
# The material library's entry kinds: a filled outline, a picture.
ICONS += [("polygon-fill-128.png", poly(regular(6, 9.2), fill=HL, width=1.7)
           + "".join(line(6 + 3 * i, 6.5, 6 + 3 * i, 18.5, stroke=INK, width=0.9) for i in range(5))),
          ("ImageMaterial-128.png", rect(2.5, 4, 19, 16, 1, width=1.5)
           + poly([(4.5, 18), (10, 10), (14, 15), (16.5, 12.5), (19.5, 18)], fill=HL, width=1.2)
           + circle(16.5, 8, 1.8, fill=AMBER, width=0.9))]
ICONS += pair("letter-a-128.png", "letter-a-C-128.png", edit_tool("text"))
ICONS += pair("pin-5-128.png", "pin-C-128.png", edit_tool("pin"))
ICONS += pair("offset.png", "offset-C.png", edit_tool("offset"))
ICONS += pair("pnc-target-1.png", "pnc-target-c1.png", edit_tool("target1"))
ICONS += pair("pnc-target-2.png", "pnc-target-c2.png", edit_tool("target2"))

ICONS += [
    ("undo-5-128.png", path("M20 20 V13 A5.5 5.5 0 0 0 14.5 7.5 H7", width=2.2) + head(3, 7.5, 180, 5)),
    ("redo-5-128.png", mirrored(path("M20 20 V13 A5.5 5.5 0 0 0 14.5 7.5 H7", width=2.2) + head(3, 7.5, 180, 5))),

    # arranging
    ("align-left-128.png", align("left")()),
    ("align-right-128.png", align("right")()),
    ("align-top-128.png", align("top")()),
    ("align-bottom-128.png", align("bottom")()),
    ("align-h-center-128.png", align("hcenter")()),
    ("align-center-128.png", align("vcenter")()),
    ("align-vertical.png", align("hcenter")(True)),
    ("align-horizontal.png", align("vcenter")(True)),
    ("center-both-icon-128.png", box(3, 3, 18, 18, fill=PAPER) + box(7.5, 7.5, 9, 9)
     + line(12, 1, 12, 23, stroke=RED, width=1.3) + line(1, 12, 23, 12, stroke=RED, width=1.3)),
    ("distribute-h-spaced-128.png", distribute("spaced")()),
    ("distribute-h-center-128.png", distribute("centered")()),
    ("distribute-v-spaced-128.png", distribute("spaced")(True)),
    ("distribute-v-center-128.png", distribute("centered")(True)),
    ("distribute-horizontal.png", distribute("even")()),
    ("distribute-vertical.png", turned(mirrored(distribute("even")()), 90)),
    ("picture-size-width_128.png", same_size(False)),
    ("picture-size-height_128.png", same_size(True)),
    ("upper-left-128.png", place("tl")),
    ("upper-right-128.png", place("tr")),
    ("lower-left-128.png", place("bl")),
    ("lower-right-128.png", place("br")),
    ("mid-left.png", place("cl")),
    ("mid-right.png", place("cr")),
    ("mid-top.png", place("tc")),
    ("mid-bottom.png", place("bc")),
    ("cenetered-128.png", place("cc")),
    ("cenetered-menu.png", box(8, 8, 8, 8) + arrow(12, 6.5, 12, 1.5, size=3) + arrow(12, 17.5, 12, 22.5, size=3)
     + arrow(6.5, 12, 1.5, 12, size=3) + arrow(17.5, 12, 22.5, 12, size=3)),
    ("laserpos-128.png", PAGE + box(10, 4, 8, 7) + line(10, 11, 10, 20.5, stroke=RED, width=1.4)
     + line(3.5, 11, 16, 11, stroke=RED, width=1.4) + circle(10, 11, 2, fill=RED, stroke=BASE, width=0.8)),
    ("dock-left-128.png", dock("left")),
    ("dock-right-128.png", dock("right")),
    ("dock-up-128.png", dock("up")),
    ("dock-down-128.png", dock("down")),
    ("conference-128.png", rect(1.5, 3.5, 21, 17, 1, width=1.3, dash="2 1.6") + box(4, 6.5, 7, 7)
     + circle(15.5, 13.5, 4.2, fill=HL, width=1.5)),
    ("user-4-128.png", box(2, 3, 8, 8) + circle(17, 16, 5, fill=HL, width=1.5)
     + rect(1, 2, 10, 10, 0, width=1, dash="1.5 1.3") + rect(11, 10, 12, 12, 0, width=1, dash="1.5 1.3")),
    ("flip-horizontal-128.png", line(12, 1.5, 12, 22.5, width=1.3, dash="2 1.6")
     + poly([(10, 5), (10, 19), (2, 19)], fill=HL, width=1.5) + poly([(14, 5), (14, 19), (22, 19)], width=1.5)),
    ("flip-vertical-128.png", turned(mirrored(
        line(12, 1.5, 12, 22.5, width=1.3, dash="2 1.6") + poly([(10, 5), (10, 19), (2, 19)], fill=HL, width=1.5)
        + poly([(14, 5), (14, 19), (22, 19)], width=1.5)), 90)),
    ("mirror-along-line.png", line(2, 22, 22, 2, stroke=RED, width=1.4, dash="2 1.6")
     + poly([(3, 3), (11, 3), (3, 11)], fill=HL, width=1.5) + poly([(21, 21), (21, 13), (13, 21)], width=1.5)),
    ("cw-2-128.png", box(7, 12, 10, 9) + arc_arrow(12, 13, 8, 195, 345)),
    ("ccw-2-128.png", mirrored(box(7, 12, 10, 9) + arc_arrow(12, 13, 8, 195, 345))),
    ("grid-three-up-128.png", "".join(box(2 + 7.5 * i, 2 + 7.5 * j, 5, 5) for i in range(3) for j in range(3))),
    ("CircularArray.png", circle(12, 12, 7.5, width=1, dash="1.4 1.4")
     + "".join(circle(12 + 7.5 * math.cos(math.radians(a)), 12 + 7.5 * math.sin(math.radians(a)), 2.6,
                      fill=HL, width=1.3) for a in range(-90, 270, 60))),
    ("padlock-3-128.png", lock(True)),
    ("padlock-4-128.png", lock(False)),

    # shape modifiers
    ("weld-128.png", path("M3 9 H13 A6.5 6.5 0 1 1 13 21.5 H3 Z", fill=HL, width=1.6)
     + path("M12.5 9.5 V20.5", width=1, dash="1.3 1.3")),
    ("bool-union.png", boolean("union")),
    ("bool-difference.png", boolean("difference")),
    ("bool-difference2.png", boolean("difference2")),
    ("bool-intersection.png", boolean("intersection")),
    ("boolean.png", boolean("assistant")),
    ("startpoint-128.png", path("M6 19 C1 12 5 4 12 4 C19 4 23 12 17.5 19", width=1.8)
     + head(17.5, 19, 130, 3.5) + circle(6, 19, 2.6, fill=GO, stroke=INK, width=1.2)),
    ("cornerfillet.png", path("M3 21 V9 A6 6 0 0 1 9 3 H21", width=2.2)
     + path("M3 9 V3 H9", width=1.1, dash="1.4 1.4", stroke=RED) + circle(6.5, 6.5, 1.3, fill=RED, stroke=None)),
    # trim: the piece beyond the crossing goes
    ("cut-128.png", line(14, 2, 14, 22, width=2.2) + line(2, 12, 14, 12, width=2.2)
     + line(16, 12, 22.5, 12, stroke=RED, width=2, dash="1.8 1.6")
     + line(17, 15.5, 21.5, 20, stroke=RED, width=1.6) + line(17, 20, 21.5, 15.5, stroke=RED, width=1.6)),

    # files and the clipboard
    ("add-file-128.png", page() + badge("+")),
    ("open-folder-128.png", path("M2 6 V19 H18 L21.5 10 H6 L2.5 19", width=1.5, fill=PAPER)
     + path("M2 19 V5 H8 L10 7 H17 V10", width=1.5) + path("M6 10 H21.5 L18 19 H2.5 Z", fill=AMBER, width=1.5)),
    ("save-128.png", floppy()),
    ("save-as-128.png", group(floppy(), "translate(0 1) scale(0.85)")
     + poly([(12.5, 21.5), (20, 12), (22.5, 14), (15, 23.2), (12, 23.5)], fill=AMBER, width=1.2)),
    ("import-icon.png", path("M14 3 H20 V21 H14", width=1.6) + arrow(2, 12, 15, 12, colour=GO, width=2.2)),
    ("export-icon.png", path("M10 3 H4 V21 H10", width=1.6) + arrow(8, 12, 22, 12, colour=RED, width=2.2)),
    ("notes-icon.png", page() + page_lines() + line(7, 6, 12, 6, width=1.4)),
    ("Print.png", path("M6 8 V2.5 H18 V8", width=1.4) + rect(2, 8, 20, 8.5, 1.5, fill=HL, width=1.5)
     + path("M6 16.5 V21.5 H18 V16.5", width=1.4) + line(6, 13.5, 18, 13.5, width=1.4) + line(8.5, 19, 15.5, 19, width=1)
     + circle(18.5, 10.8, 0.9, fill=GO, stroke=None)),
    ("Window-New.png", window() + badge("+", 18.5, 18.5, 4.5)),
    ("close-window-128.png", window() + badge("x", 18.5, 18.5, 4.5)),
    ("copy-128.png", page(x=2, y=1.5, w=13, h=16) + page(x=9, y=6.5, w=13, h=16, fill=HL)),
    ("paste-icon.png", rect(3, 4, 14, 18, 1.5, fill=AMBER, width=1.5) + rect(6.5, 2, 7, 4, 1, fill=PAPER, width=1.3)
     + page(x=10, y=9, w=11, h=13.5, fill=HL, fold=False) + page_lines(12.5, 13, 3, 6)),
    ("cut-clipboard-icon.png", scissors()),
    ("delete-128.png", rect(5, 6.5, 14, 15.5, 1.5, fill=PAPER, width=1.6) + line(3, 5.5, 21, 5.5, width=1.8)
     + path("M9 5.5 V2.5 H15 V5.5", width=1.5) + line(9.5, 10, 9.5, 18.5, width=1.3, stroke=RED)
     + line(14.5, 10, 14.5, 18.5, width=1.3, stroke=RED)),
    ("frame-all-128.png", rect(1.5, 1.5, 21, 21, 0, width=1.3, dash="2 1.6") + box(4.5, 5, 7, 7)
     + circle(15, 15.5, 4, fill=HL, width=1.5) + poly([(15, 4.5), (19.5, 11), (11, 11)], fill=HL, width=1.3)),
    ("filetype-hotkeys-256.png", rect(1.5, 6, 21, 13, 2, fill=PAPER, width=1.5)
     + "".join(rect(4 + 4 * i, 8.5, 2.6, 2.6, 0.4, fill=INK, stroke=None) for i in range(4))
     + "".join(rect(5.8 + 4 * i, 12.3, 2.6, 2.6, 0.4, fill=INK, stroke=None) for i in range(3))
     + rect(7, 16, 10, 1.6, 0.4, fill=INK, stroke=None)),
    # the bundle dialogs' file kinds: a page with the kind's mark
    ("filetype-material-library-256.png", page() + rect(7, 10, 10, 3, 0.4, fill=AMBER, width=1.1)
     + rect(7, 14.5, 10, 3, 0.4, fill=HL, width=1.1) + line(7, 19.5, 14, 19.5, width=1.2)),
    ("filetype-art-library-256.png", page() + circle(10, 11.5, 2.6, fill=HL, width=1.2)
     + poly([(7, 19.5), (11.5, 14), (13.5, 16.5), (15, 15), (17, 19.5)], fill=GO, width=1.1)),
    ("filetype-bit-library-256.png", page() + path("M12 8.5 V18 M9.5 10.5 L14.5 12.5 M9.5 13.5 L14.5 15.5", width=1.4)
     + path("M10.5 18 L12 20.5 L13.5 18 Z", fill=INK, width=1)),
    ("filetype-image-presets-256.png", page() + rect(7, 9.5, 10, 8, 0.5, fill=HL, width=1.2)
     + poly([(7.5, 17), (10.5, 13), (12.5, 15.5), (14, 14), (16.5, 17)], fill=GO, stroke=None)
     + line(7, 20, 17, 20, width=1.2)),
    ("filetype-materialtest-presets-256.png", page()
     + "".join(rect(7 + 3.6 * i, 9.5 + 3.6 * j, 2.6, 2.6, 0.3, fill=[HL, AMBER, INK][(i + j) % 3], width=0.8)
               for i in range(3) for j in range(3))),
    ("ProfileManager.png", circle(8, 7, 3.5, fill=HL, width=1.5) + path("M1.5 19 C1.5 12.5 14.5 12.5 14.5 19 Z", fill=HL, width=1.5)
     + line(16, 8, 22, 8, width=1.6) + line(16, 12.5, 22, 12.5, width=1.6) + line(17.5, 17, 22, 17, width=1.6)),

    # view
    ("zoom-in-2-128.png", zoom("+")),
    ("zoom-out-2-128.png", zoom("-")),
    ("zoom-page-128.png", zoom("page")),
    ("square-dashed-rounded-128.png", rect(2.5, 2.5, 19, 19, 4, width=1.8, dash="3 2.2")
     + box(8, 8, 8, 8)),
    ("circle-dashed-6-256.png", circle(12, 12, 9.5, width=1.8, dash="2.6 2.2") + circle(12, 12, 4, fill=HL, width=1.5)),
    ("desktop-2-128.png", rect(1.5, 3, 21, 14, 1.5, fill=HL, width=1.6) + line(12, 17, 12, 20.5, width=2)
     + line(7, 21, 17, 21, width=1.8)),
    ("hand-3-128.png", path("M7 13 V5.5 A1.5 1.5 0 0 1 10 5.5 V11 V3.5 A1.5 1.5 0 0 1 13 3.5 V11 V4.5 A1.5 1.5 0 0 1 16 4.5"
                             " V11.5 V7 A1.5 1.5 0 0 1 19 7 V15 C19 19 16.5 22 12.5 22 C9.5 22 8 20.5 6 17.5 L3.3 13.3"
                             " A1.5 1.5 0 0 1 5.8 11.8 L7 13.5", fill=PAPER, width=1.5)),
    ("cursor-move_323814_256.png", arrow(12, 12, 12, 1.5) + arrow(12, 12, 12, 22.5) + arrow(12, 12, 1.5, 12)
     + arrow(12, 12, 22.5, 12) + circle(12, 12, 2.2, fill=HL, width=1.3)),
    ("ruler-120.png", group(rect(1, 8, 22, 8, 1, fill=AMBER, width=1.5)
                            + "".join(line(4 + 2.5 * i, 8, 4 + 2.5 * i, 11 if i % 2 else 12.5, width=1.1) for i in range(7)),
                            "rotate(-35 12 12)")),

    # machine and its set-ups
    ("play-128.png", poly([(6, 3), (20.5, 12), (6, 21)], fill=GO, width=1.4)),
    ("pause-128.png", rect(5, 3.5, 5, 17, 1, fill=AMBER, width=1.4) + rect(14, 3.5, 5, 17, 1, fill=AMBER, width=1.4)),
    ("stop-128.png", rect(3.5, 3.5, 17, 17, 2, fill=RED, width=1.4)),
    ("home-3-128.png", path("M2.5 12 L12 3 L21.5 12", width=2) + path("M5.5 10 V21 H18.5 V10", fill=PAPER, width=1.6)
     + rect(10, 14, 4, 7, 0, fill=AMBER, width=1.3)),
    ("arrow-up-6-128.png", path("M3 15 V21 H21 V15", width=1.8) + arrow(12, 17, 12, 2.5, colour=GO, width=2.6, size=5)),
    ("arrow-141-up-128.png", arrow(12, 21.5, 12, 2.5, width=2.6, size=7)),
    ("arrow-203-down-128.png", arrow(12, 2.5, 12, 21.5, width=2.6, size=7)),
    ("arrow-88-left-128.png", arrow(21.5, 12, 2.5, 12, width=2.6, size=7)),
    ("arrow-24-right-128.png", arrow(2.5, 12, 21.5, 12, width=2.6, size=7)),
    ("ban-128.png", circle(12, 12, 9, stroke=RED, width=2.4) + line(5.6, 5.6, 18.4, 18.4, stroke=RED, width=2.4)),
    ("settings-5-256.png", gear()),
    ("settings-24-128.png", line(3, 6, 21, 6, width=1.6) + line(3, 12, 21, 12, width=1.6) + line(3, 18, 21, 18, width=1.6)
     + rect(6, 3.5, 4, 5, 1, fill=HL, width=1.4) + rect(14, 9.5, 4, 5, 1, fill=HL, width=1.4)
     + rect(8.5, 15.5, 4, 5, 1, fill=HL, width=1.4)),
    ("cnc-machine-128.png", machine_bed()),
    ("focus.png", path("M5 2.5 H19 L12 15 Z", fill=HL, width=1.4) + line(12, 15, 12, 17.5, stroke=RED, width=1.6)
     + line(2, 18, 22, 18, width=2) + arrow(3.5, 21.5, 3.5, 9, size=2.6, width=1.2, both=True)),
    ("bidirectional.png", arrow(3, 5, 21, 5, size=3, width=1.6) + arrow(21, 10, 3, 10, size=3, width=1.6)
     + arrow(3, 15, 21, 15, size=3, width=1.6) + arrow(21, 20, 3, 20, size=3, width=1.6)),
    ("conveyor.png", rect(1.5, 13, 21, 7, 3.5, fill=PAPER, width=1.5) + circle(5, 16.5, 1.8, fill=INK, stroke=None)
     + circle(12, 16.5, 1.8, fill=INK, stroke=None) + circle(19, 16.5, 1.8, fill=INK, stroke=None)
     + box(9, 6.5, 6, 6.5, fill=AMBER) + arrow(2, 4, 9, 4, size=2.6, width=1.4)),
    ("camera-4-128.png", path("M2 8 H7 L9 5 H15 L17 8 H22 V20 H2 Z", fill=PAPER, width=1.5)
     + circle(12, 13.5, 4.5, fill=HL, width=1.5) + circle(12, 13.5, 1.6, fill=INK, stroke=None)),
    ("wireless-128.png", path("M2 9 A14 14 0 0 1 22 9", width=2) + path("M5.5 12.8 A9 9 0 0 1 18.5 12.8", width=2)
     + path("M9 16.5 A4.2 4.2 0 0 1 15 16.5", width=2) + circle(12, 20, 1.8, fill=INK, stroke=None)),
    # The connection kinds of the new-device wizard: a USB plug, a network
    # socket, and the bridge (a socket with the link out over the air).
    ("usb-off-128.png", rect(8, 2.5, 8, 6, 0.8, fill=PAPER, width=1.5) + rect(10, 4.5, 1.4, 1.6, 0, fill=INK, stroke=None)
     + rect(12.6, 4.5, 1.4, 1.6, 0, fill=INK, stroke=None) + rect(6, 8.5, 12, 8, 1.5, fill=HL, width=1.6)
     + line(12, 16.5, 12, 22, width=2.2)),
    ("ethernet-off-128.png", rect(3, 4, 18, 16, 2, fill=PAPER, width=1.6)
     + path("M7 16 V10 H9 V8 H15 V10 H17 V16 Z", fill=HL, width=1.4)
     + "".join(line(9 + 1.5 * i, 13.5, 9 + 1.5 * i, 16, width=0.9) for i in range(5))),
    ("vt_bridge-128.png", rect(2, 10, 12, 11, 1.5, fill=PAPER, width=1.5)
     + path("M4.5 18.5 V14 H6 V12.5 H10 V14 H11.5 V18.5 Z", fill=HL, width=1.2)
     + path("M16 6.5 A4 4 0 0 1 20 10.5", stroke=GO, width=1.8) + path("M16 2.5 A8 8 0 0 1 24 10.5", stroke=GO, width=1.8)
     + circle(16.5, 10, 1.5, fill=GO, stroke=None)),
    ("help-128.png", circle(12, 12, 10, fill=HL, width=1.5)
     + path("M8.5 9 A3.5 3.5 0 1 1 13.2 12.3 C12.2 12.8 12 13.5 12 15", width=2.2) + circle(12, 18.2, 1.3, fill=INK, stroke=None)),
    ("hashtag.png", line(9.5, 3, 7.5, 21, width=2) + line(16.5, 3, 14.5, 21, width=2)
     + line(4, 8.5, 20.5, 8.5, width=2) + line(3.5, 15.5, 20, 15.5, width=2)),
    ("qrcode.png", "".join(rect(x, y, 6, 6, 0, fill=PAPER, width=1.6) + rect(x + 2, y + 2, 2, 2, 0, fill=INK, stroke=None)
                          for x, y in ((2.5, 2.5), (15.5, 2.5), (2.5, 15.5)))
     + "".join(rect(x, y, 2.2, 2.2, 0, fill=INK, stroke=None)
               for x, y in ((11, 3), (11, 7), (13.5, 11), (16, 13.5), (19.5, 11), (11, 16), (14, 19.5), (19.5, 17), (16.5, 20), (3, 11), (7, 11)))),
    ("rotate-rotary", None),
    ("cylinder-project", None),
    ("print_and_cut", None),
    ("TaperWarp-Icon.png", path("M4 5 L7.5 20 A4.5 1.6 0 0 0 16.5 20 L20 5", fill=PAPER, width=1.5)
     + f'<ellipse cx="12" cy="5" rx="8" ry="2.4" {_attrs(fill=HL, width=1.5)}/>'
     + path("M6.3 11 A7 2 0 0 0 17.7 11", stroke=RED, width=1.2, dash="1.4 1.2")
     + path("M7.2 15.5 A5.8 1.8 0 0 0 16.8 15.5", stroke=RED, width=1.2, dash="1.4 1.2")),

    # partners' marks
    ("marrowind_icon.png", monogram("M", "#c46020")),
    ("Peonix-Icon.png", monogram("P", "#8040b0")),
]

# The three modes, each with its "-on" form.
_modes = {
    "rotate-rotary": cylinder(5, 3, 14, 18, fill=PAPER, lying=True)
    + arc_arrow(12, 12, 10, 200, 340, colour=GO, size=3.2, width=1.8),
    "cylinder-project": cylinder(5, 2, 14, 20, fill=PAPER)
    + path("M5 9.5 A7 2.4 0 0 0 19 9.5", width=1.1, stroke=RED)
    + path("M5 14.5 A7 2.4 0 0 0 19 14.5", width=1.1, stroke=RED)
    + line(12, 7, 12, 22, width=1.1, stroke=RED, dash="1.4 1.2"),
    "print_and_cut": rect(2, 3, 15, 19, 1, fill=PAPER, width=1.5) + circle(8, 12.5, 3.2, fill=HL, width=1.3)
    + circle(17, 7, 4.5, fill=PAPER, stroke=RED, width=1.3) + line(17, 1, 17, 13, stroke=RED, width=1.2)
    + line(11, 7, 23, 7, stroke=RED, width=1.2),
}
# The galvo settings' port level buttons: a signal that is active high
# (a rising edge to the upper level) or active low (falling to the lower).
ICONS += [
    ("Signal_High.png", line(2, 19, 9, 19, width=2) + path("M9 19 V5 H22", stroke=GO, width=2.6)),
    ("Signal_Low.png", line(2, 5, 9, 5, width=2) + path("M9 5 V19 H22", stroke=RED, width=2.6)),
]
# The controller file list's buttons: read the list again, time a file
# and take one back from the controller.
ICONS += [
    ("refresh-256.png", arc_arrow(12, 12, 8, -60, 230, colour=GO, width=2.4, size=4.2)),
    ("time-8-128.png", circle(12, 12, 9, fill=PAPER, width=1.8) + line(12, 12, 12, 6.5, width=1.8)
     + line(12, 12, 16, 14, stroke=RED, width=1.6) + circle(12, 12, 0.9, fill=INK, width=0.5)),
    ("arrow-down-6-128.png", path("M3 15 V21 H21 V15", width=1.8) + arrow(12, 2.5, 12, 17, colour=GO, width=2.6, size=5)),
]
ICONS = [i for i in ICONS if i[1] is not None]
for _name, _body in _modes.items():
    ICONS += mode(_name, _body)

FAELITE = [
    ("OmbrelBulb.png", path("M8.5 16.5 C8.5 13.5 5 11.8 5 8.5 A7 7 0 0 1 19 8.5 C19 11.8 15.5 13.5 15.5 16.5 Z",
                            fill=AMBER, width=1.5)
     + rect(8.5, 17.5, 7, 2, 0.8, fill=PAPER, width=1.3) + rect(9.5, 20.5, 5, 2, 0.8, fill=PAPER, width=1.3)
     + path("M10 12 L12 9.5 L14 12", stroke=BASE, width=1.2)),
    ("calibration.png", rect(2, 18, 20, 3.5, 0.5, fill=AMBER, width=1.3)
     + "".join(line(4 + 2.5 * i, 18, 4 + 2.5 * i, 19.8 if i % 2 else 21, width=1) for i in range(7))
     + path("M7 2.5 H17 L12 11 Z", fill=HL, width=1.4) + line(12, 11, 12, 16, stroke=RED, width=1.6)
     + arrow(20.5, 4, 20.5, 15.5, size=2.4, width=1.2, both=True)),
    ("lensClean.png", f'<ellipse cx="10" cy="13" rx="7.5" ry="7.5" {_attrs(fill=HL, width=1.6)}/>'
     + path("M6.5 10.5 A4.5 4.5 0 0 1 10 7", stroke=BASE, width=1.5)
     + poly(regular(4, 4.2, 19, 5, inner=1.3), fill=AMBER, width=0.8)
     + poly(regular(4, 2.4, 20, 13.5, inner=0.8), fill=AMBER, width=0.6)),
]

KEYLINE = ('<filter id="key" x="-20%" y="-20%" width="140%" height="140%" color-interpolation-filters="sRGB">'
           '<feMorphology in="SourceAlpha" operator="dilate" radius="0.7" result="grown"/>'
           '<feFlood flood-color="#ffffff" flood-opacity="0.4"/><feComposite in2="grown" operator="in" result="line"/>'
           '<feMerge><feMergeNode in="line"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 24 24">'
            f'<defs>{KEYLINE}</defs><g filter="url(#key)">{body}</g></svg>')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--only", nargs="*", default=None)
    args = parser.parse_args()
    for folder, icons in (("icons", ICONS), ("faelite", FAELITE)):
        out = os.path.join(args.root, "res", folder)
        for name, body in icons:
            if args.only and name not in args.only:
                continue
            subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-o", os.path.join(out, name)],
                           input=svg(body).encode(), check=True)


if __name__ == "__main__":
    main()
