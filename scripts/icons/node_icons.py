#!/usr/bin/env python3
"""Draws the node tool bar's icons (128 x 128 PNG, transparent) into
res/icons/: each is a small SVG rendered by rsvg-convert."""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "res" / "icons"

PATH = 'fill="none" stroke="#1f2d3d" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"'
THIN = 'fill="none" stroke="#3a7bd5" stroke-width="4" stroke-linecap="round"'


def node(x, y, smooth=False, fill="#ffffff"):
    if smooth:
        return f'<circle cx="{x}" cy="{y}" r="10" fill="{fill}" stroke="#1f2d3d" stroke-width="5"/>'
    return f'<rect x="{x - 9}" y="{y - 9}" width="18" height="18" fill="{fill}" stroke="#1f2d3d" stroke-width="5"/>'


def badge(kind, x=96, y=96, colour="#2e9e44"):
    bar = f'stroke="#ffffff" stroke-width="7" stroke-linecap="round"'
    out = f'<circle cx="{x}" cy="{y}" r="24" fill="{colour}"/>'
    if kind in ("+", "-"):
        out += f'<line x1="{x - 12}" y1="{y}" x2="{x + 12}" y2="{y}" {bar}/>'
    if kind == "+":
        out += f'<line x1="{x}" y1="{y - 12}" x2="{x}" y2="{y + 12}" {bar}/>'
    if kind == "x":
        out += (f'<line x1="{x - 10}" y1="{y - 10}" x2="{x + 10}" y2="{y + 10}" {bar}/>'
                f'<line x1="{x - 10}" y1="{y + 10}" x2="{x + 10}" y2="{y - 10}" {bar}/>')
    return out


def arrow(x1, y1, x2, y2):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="#d9822b" stroke-width="6"'
            f' stroke-linecap="round" marker-end="url(#head)"/>')


DEFS = ('<defs><marker id="head" markerWidth="4" markerHeight="4" refX="2" refY="2" orient="auto">'
        '<path d="M0,0 L4,2 L0,4 z" fill="#d9822b"/></marker></defs>')

ICONS = {
    "cursor-128.png":
        '<path d="M34 14 L34 104 L56 84 L72 118 L88 110 L72 78 L102 76 Z" fill="#1f2d3d"'
        ' stroke="#ffffff" stroke-width="5" stroke-linejoin="round"/>',
    "add-node-128.png":
        f'<path d="M14 96 C34 20 70 20 92 52" {PATH}/>' + node(14, 96) + node(56, 34, True) + badge("+"),
    "del-node-128.png":
        f'<path d="M14 96 C34 20 70 20 92 52" {PATH}/>' + node(14, 96) + node(56, 34, True, "#e04848")
        + badge("-", colour="#c0392b"),
    "del-line-128.png":
        f'<line x1="16" y1="100" x2="100" y2="24" {PATH} stroke-dasharray="12 12"/>' + node(16, 100)
        + node(100, 24) + badge("x", 64, 62, "#c0392b"),
    "corner-to-smooth-128.png":
        f'<path d="M12 104 C30 40 98 40 116 104" {PATH}/>' + f'<line x1="28" y1="58" x2="100" y2="58" {THIN}/>'
        + node(64, 58, True) + '<circle cx="28" cy="58" r="6" fill="#3a7bd5"/>'
        + '<circle cx="100" cy="58" r="6" fill="#3a7bd5"/>',
    "smooth-to-corner-128.png":
        f'<polyline points="12,108 64,24 116,108" {PATH}/>' + node(64, 24),
    "break-node-128.png":
        f'<path d="M10 100 C20 50 40 40 54 44" {PATH}/><path d="M74 44 C88 40 108 50 118 100" {PATH}/>'
        + node(54, 44) + node(74, 44) + badge("x", 64, 96, "#c0392b"),
    "line-to-curve-128.png":
        f'<line x1="12" y1="40" x2="116" y2="40" {PATH}/>' + node(12, 40) + node(116, 40)
        + f'<path d="M12 112 C40 70 88 70 116 112" {PATH}/>' + node(12, 112) + node(116, 112) + arrow(64, 54, 64, 74),
    "curve-to-line-128.png":
        f'<path d="M12 56 C40 14 88 14 116 56" {PATH}/>' + node(12, 56) + node(116, 56)
        + f'<line x1="12" y1="110" x2="116" y2="110" {PATH}/>' + node(12, 110) + node(116, 110) + arrow(64, 62, 64, 90),
    "align-to-axis-128.png":
        '<line x1="8" y1="112" x2="120" y2="112" stroke="#8a97a6" stroke-width="4" stroke-dasharray="8 6"/>'
        f'<line x1="20" y1="104" x2="104" y2="40" {PATH}/>' + node(20, 104) + node(104, 40)
        + '<path d="M108 58 A 70 70 0 0 1 112 96" fill="none" stroke="#d9822b" stroke-width="6"'
        ' stroke-linecap="round" marker-end="url(#head)"/>',
}


def main():
    for name, body in ICONS.items():
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
               f'{DEFS}{body}</svg>')
        png = OUT / name
        subprocess.run(["rsvg-convert", "-w", "128", "-h", "128", "-o", str(png)],
                       input=svg.encode(), check=True)
        print(png.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
