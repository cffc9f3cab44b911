#!/usr/bin/python3
# Writes the DXF import fixtures with ezdxf and, beside them, expected.json:
# ezdxf's own bounding box and flattened path length of each drawing, which
# the import tests compare against. Run from this folder:
#   /usr/bin/python3 make_fixtures.py
# Every drawing sets $INSUNITS itself (ezdxf writes a unit into new ones).

import json
import math

import ezdxf
from ezdxf import bbox, disassemble
from ezdxf.math import BSpline
from ezdxf.path import make_path

FLAT = 0.0005


def finish(doc, name, units=4, expected=None, extmin=None):
    doc.header["$INSUNITS"] = units
    # ezdxf writes reversed extents (1e20, -1e20), which the import ignores.
    doc.saveas(name)
    if extmin is not None:
        # Sane extents, set in the written text since saving resets them.
        with open(name) as f:
            text = f.read()
        text = text.replace("$EXTMIN\n 10\n1e+20\n 20\n1e+20\n",
                            f"$EXTMIN\n 10\n{extmin[0]}\n 20\n{extmin[1]}\n", 1)
        text = text.replace("$EXTMAX\n 10\n-1e+20\n 20\n-1e+20\n",
                            f"$EXTMAX\n 10\n{extmin[0] + 1000}\n 20\n{extmin[1] + 1000}\n", 1)
        assert f"{extmin[0] + 1000}" in text
        with open(name, "w") as f:
            f.write(text)
    msp = doc.modelspace()
    box = bbox.extents(msp, flatten=FLAT)
    length = 0.0
    entities = 0
    for e in disassemble.recursive_decompose(msp):
        if e.dxftype() in ("TEXT", "MTEXT", "ATTRIB"):
            continue
        try:
            p = make_path(e)
        except TypeError:
            continue
        pts = list(p.flattening(FLAT))
        length += sum(pts[i].distance(pts[i + 1]) for i in range(len(pts) - 1))
        entities += 1
    entry = {
        "min": [box.extmin.x, box.extmin.y],
        "size": [box.size.x, box.size.y],
        "length": length,
        "entities": entities,
        "units": units,
    }
    if expected is not None:
        entry.update(expected)
    return entry


def spline_pieces(doc):
    """Per SPLINE: box and length of ezdxf's flattening. A periodic spline is
    sampled by ezdxf's BSpline over its periodic domain [knot p, knot n], since
    the entity's own flattening runs over the whole, unclamped knot vector."""
    pieces = []
    for e in doc.modelspace().query("SPLINE"):
        if e.closed:
            p = e.dxf.degree
            n = len(e.control_points)
            k = list(e.knots)
            curve = BSpline(e.control_points, order=p + 1, knots=k)
            steps = 4000
            pts = [curve.point(k[p] + (k[n] - k[p]) * i / steps) for i in range(steps + 1)]
        else:
            pts = list(e.flattening(FLAT))
        xs = [q.x for q in pts]
        ys = [q.y for q in pts]
        pieces.append({
            "min": [min(xs), min(ys)],
            "size": [max(xs) - min(xs), max(ys) - min(ys)],
            "length": sum(pts[i].distance(pts[i + 1]) for i in range(len(pts) - 1)),
            "degree": e.dxf.degree,
            "closed": bool(e.closed),
        })
    return pieces


def lines(version):
    doc = ezdxf.new(version)
    doc.linetypes.add("DASHV", pattern=[0.75, 0.5, -0.25], description="dash")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_line((0, 5), (10, 5), dxfattribs={"linetype": "DASHV"})
    return doc


def curves(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_arc((0, 0), 5, 0, 90)
    msp.add_arc((20, 0), 3, 350, 10)
    msp.add_circle((40, 0), 4)
    if version != "R12":
        msp.add_ellipse((60, 0), major_axis=(6, 2), ratio=0.5)
        msp.add_ellipse((80, 0), major_axis=(0, 5), ratio=0.4, start_param=0.5,
                        end_param=4.0)
    return doc


def polylines(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    pts = [(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, -1), (0, 10, 0, 0, 0)]
    if version != "R12":
        msp.add_lwpolyline(pts, format="xyseb", close=True)
        msp.add_lwpolyline([(20, 0, 0, 0, 1), (30, 0, 0, 0, 0)], format="xyseb")
    p = msp.add_polyline2d([(40, 0), (50, 0), (50, 8)], close=True)
    p.vertices[0].dxf.bulge = 0.4
    q = msp.add_polyline2d([(60, 0), (70, 0), (70, 6)])
    q.vertices[1].dxf.bulge = -0.7
    return doc


def polyface(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    mesh = msp.add_polyface()
    mesh.append_face([(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)])
    mesh.append_face([(10, 0, 0), (20, 0, 0), (20, 10, 0), (10, 10, 0)])
    mesh.optimize()
    return doc


def blocks(version):
    doc = ezdxf.new(version)
    inner = doc.blocks.new("INNER", base_point=(1, 1))
    inner.add_circle((3, 1), 1)
    inner.add_line((1, 1), (5, 1))
    outer = doc.blocks.new("OUTER", base_point=(0, 0))
    outer.add_lwpolyline([(0, 0), (8, 0), (8, 4)]) if version != "R12" else \
        outer.add_polyline2d([(0, 0), (8, 0), (8, 4)])
    outer.add_blockref("INNER", (2, 2), dxfattribs={"xscale": 2, "yscale": 1.5,
                                                       "rotation": 30})
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (100, 50), dxfattribs={"xscale": 1.5, "yscale": 1.5,
                                                        "rotation": 45})
    msp.add_blockref("INNER", (0, 0), dxfattribs={"rotation": -60})
    return doc


def splines(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    ctrl = [(0, 0), (10, 20), (20, -10), (30, 15), (40, 0), (50, 10)]
    for degree, dy in ((2, 0), (3, 40), (4, 80), (5, 120)):
        msp.add_open_spline([(x, y + dy) for x, y in ctrl], degree=degree)
    msp.add_rational_spline([(x, y + 160) for x, y in ctrl],
                            weights=[1, 2, 0.5, 1.5, 1, 1], degree=3)
    msp.add_open_spline([(x, y + 200) for x, y in ctrl], degree=1)
    return doc


def closed_spline(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    s = msp.add_spline()
    s.set_closed([(0, 0, 0), (10, 0, 0), (15, 8, 0), (5, 14, 0), (-5, 8, 0)], degree=3)
    return doc


def main():
    expected = {}
    for version, tag in (("R12", "r12"), ("R2000", "r2000")):
        expected[f"lines_{tag}.dxf"] = finish(lines(version), f"lines_{tag}.dxf")
        expected[f"curves_{tag}.dxf"] = finish(curves(version), f"curves_{tag}.dxf")
        expected[f"polylines_{tag}.dxf"] = finish(polylines(version), f"polylines_{tag}.dxf")
        expected[f"polyface_{tag}.dxf"] = finish(polyface(version), f"polyface_{tag}.dxf")
        expected[f"blocks_{tag}.dxf"] = finish(blocks(version), f"blocks_{tag}.dxf")
    expected["blocks_inch.dxf"] = finish(blocks("R2000"), "blocks_inch.dxf", units=1)
    expected["blocks_extmin.dxf"] = finish(blocks("R2000"), "blocks_extmin.dxf",
                                           extmin=(-30, 20))
    expected["blocks_extmin.dxf"]["extmin"] = [-30, 20]
    for name, make in (("splines.dxf", splines), ("closed_spline.dxf", closed_spline)):
        doc = make("R2000")
        doc.header["$INSUNITS"] = 4
        doc.saveas(name)
        expected[name] = {"splines": spline_pieces(doc), "units": 4}
    with open("expected.json", "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
