#!/usr/bin/env python3
"""Outside check of the shape maker's regions. Reads one JSON object on stdin:
"sources" (closed outlines as point lists), "regions" (the region outlines as
point lists) and "tol" (an area). The expected regions are the faces of the
arrangement: for every non-empty set S of sources, the part inside all of S
and outside all others, split into its connected parts. Every region must
match one face (symmetric difference below tol) and every face one region.
Prints one line per fault; exit status 1 then."""

import itertools
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def parts(geom):
    if geom.is_empty:
        return []
    if geom.geom_type == "Polygon":
        return [geom]
    return [g for g in getattr(geom, "geoms", []) if g.geom_type == "Polygon"]


def main():
    case = json.load(sys.stdin)
    tol = case["tol"]
    sources = [Polygon(s).buffer(0) for s in case["sources"]]
    faces = []
    for k in range(1, len(sources) + 1):
        for inside in itertools.combinations(range(len(sources)), k):
            geom = sources[inside[0]]
            for i in inside[1:]:
                geom = geom.intersection(sources[i])
            others = [sources[j] for j in range(len(sources)) if j not in inside]
            if others:
                geom = geom.difference(unary_union(others))
            faces += [p for p in parts(geom) if p.area > tol]
    regions = [Polygon(r).buffer(0) for r in case["regions"]]
    bad = []
    used = set()
    for n, r in enumerate(regions):
        match = [i for i, f in enumerate(faces) if r.symmetric_difference(f).area < tol]
        if len(match) != 1:
            bad.append("region %d (area %.3f) matches %d faces" % (n, r.area, len(match)))
        used.update(match)
    for i, f in enumerate(faces):
        if i not in used:
            bad.append("face %d (area %.3f) has no region" % (i, f.area))
    for line in bad:
        print(line)
    print("%d regions, %d faces" % (len(regions), len(faces)))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
