#!/usr/bin/python3
# Writes the DXF import fixtures with ezdxf and, beside them, expected.json:
# ezdxf's own bounding box and flattened path length of each drawing (or of
# each spline), and the placement of each text, which the import tests
# compare against. Run from this folder:
#   /usr/bin/python3 make_fixtures.py [drawing.dxf ...]
# With names, only those drawings are written and their entries replaced in
# expected.json; ezdxf stamps every file with new times and GUIDs, so a full
# run rewrites the other fixtures too.
# Every drawing sets $INSUNITS itself (ezdxf writes a unit into new ones).

import json
import math

import sys

import ezdxf
from ezdxf import bbox, disassemble
from ezdxf.enums import MTextEntityAlignment, TextEntityAlignment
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


def texts(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    t = msp.add_text("FLAT TEXT", height=2.5, rotation=30)
    t.set_placement((40, 30), align=TextEntityAlignment.RIGHT)
    # A justified TEXT is placed by its alignment point; the insertion point
    # is only the start that the writer computed, here deliberately stale.
    t.dxf.insert = (10, 12)
    m = msp.add_mtext("FLAT LINE\\PNEXT LINE",
                      dxfattribs={"char_height": 3.5, "width": 60,
                                  # ezdxf leaves out code 72 when it is 1,
                                  # the default; 5, by style, is written.
                                  "flow_direction": 5})
    m.set_location((100, 80), attachment_point=MTextEntityAlignment.BOTTOM_RIGHT)
    return doc


def text_facts(doc):
    """Per TEXT and MTEXT, in drawing order: ezdxf's placement point, height,
    rotation in degrees and plain text, with a TEXT's alignment and an MTEXT's
    attachment point."""
    facts = []
    for e in doc.modelspace().query("TEXT MTEXT"):
        if e.dxftype() == "TEXT":
            align, p1, _ = e.get_placement()
            facts.append({"type": "TEXT", "point": [p1.x, p1.y], "height": e.dxf.height,
                          "rotation": e.dxf.rotation, "align": align.name,
                          "text": e.plain_text()})
        else:
            p = e.dxf.insert
            facts.append({"type": "MTEXT", "point": [p.x, p.y], "height": e.dxf.char_height,
                          "rotation": e.get_rotation(),
                          "attachment": e.dxf.attachment_point, "text": e.plain_text()})
    return facts


def all_drawings():
    for version, tag in (("R12", "r12"), ("R2000", "r2000")):
        yield f"lines_{tag}.dxf", lambda n, v=version: finish(lines(v), n)
        yield f"curves_{tag}.dxf", lambda n, v=version: finish(curves(v), n)
        yield f"polylines_{tag}.dxf", lambda n, v=version: finish(polylines(v), n)
        yield f"polyface_{tag}.dxf", lambda n, v=version: finish(polyface(v), n)
        yield f"blocks_{tag}.dxf", lambda n, v=version: finish(blocks(v), n)
    yield "blocks_inch.dxf", lambda n: finish(blocks("R2000"), n, units=1)
    yield "blocks_extmin.dxf", lambda n: finish(blocks("R2000"), n, extmin=(-30, 20),
                                                expected={"extmin": [-30, 20]})
    for name, make in (("splines.dxf", splines), ("closed_spline.dxf", closed_spline)):
        yield name, lambda n, m=make: saved(m("R2000"), n, {"splines": spline_pieces})
    yield "texts.dxf", lambda n: saved(texts("R2000"), n, {"texts": text_facts},
                                       "TEXT and MTEXT placement fixture, by make_fixtures.py")


def saved(doc, name, facts, comment=None):
    doc.header["$INSUNITS"] = 4
    doc.saveas(name)
    if comment is not None:
        # A DXF comment (group 999) ahead of the first section.
        with open(name) as f:
            text = f.read()
        with open(name, "w") as f:
            f.write(f"999\n{comment}\n" + text)
    entry = {key: fn(doc) for key, fn in facts.items()}
    entry["units"] = 4
    return entry


def main():
    wanted = set(sys.argv[1:])
    expected = {}
    if wanted:
        with open("expected.json") as f:
            expected = json.load(f)
    for name, write in all_drawings():
        if not wanted or name in wanted:
            expected[name] = write(name)
            wanted.discard(name)
    if wanted:
        sys.exit("unknown drawings: " + " ".join(sorted(wanted)))
    with open("expected.json", "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
