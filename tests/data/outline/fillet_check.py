#!/usr/bin/env python3
"""Outside check of a corner rounding: for each case on stdin (one JSON object
a line: the arc's cubic pieces, four points each, the expected centre and
radius, and the expected two tangent points with the directions of their
sides) every piece, evaluated with numpy, must keep to the circle, the arc
must start and end on the tangent points, and its ends must be tangent to the
sides. Prints one line per failing case; exit status 1 then."""

import json
import sys

import numpy as np

BASIS = np.array([[1, 0, 0, 0], [-3, 3, 0, 0], [3, -6, 3, 0], [-1, 3, -3, 1]], dtype=float)
T = np.linspace(0.0, 1.0, 33)
POWERS = np.stack([np.ones_like(T), T, T * T, T ** 3], axis=1)
DPOWERS = np.stack([np.zeros_like(T), np.ones_like(T), 2 * T, 3 * T * T], axis=1)


def check(case):
    tol = case.get("tol", 1e-3)
    centre = np.asarray(case["centre"], dtype=float)
    r = float(case["radius"])
    pieces = [np.asarray(p, dtype=float) for p in case["pieces"]]
    errors = []
    for i, ctrl in enumerate(pieces):
        pts = POWERS @ BASIS @ ctrl
        dev = np.max(np.abs(np.linalg.norm(pts - centre, axis=1) - r))
        # A cubic arc of a quarter circle keeps within 2.7e-4 of r.
        if not dev <= max(tol, 3e-4 * r):
            errors.append(f"piece {i} leaves the circle by {dev}")
    start, end = pieces[0][0], pieces[-1][3]
    for name, got, want in (("start", start, case["from"]), ("end", end, case["to"])):
        if not np.linalg.norm(got - np.asarray(want)) <= tol:
            errors.append(f"{name} {got.tolist()} is not {want}")
    # Tangency: the arc's direction at each end is along its side.
    d0 = (DPOWERS @ BASIS @ pieces[0])[0]
    d1 = (DPOWERS @ BASIS @ pieces[-1])[-1]
    for name, d, side in (("start", d0, case["fromSide"]), ("end", d1, case["toSide"])):
        side = np.asarray(side, dtype=float)
        cross = abs(d[0] * side[1] - d[1] * side[0]) / (np.linalg.norm(d) * np.linalg.norm(side))
        if not cross <= 1e-3:
            errors.append(f"{name} direction {d.tolist()} crosses its side by {cross}")
    return errors


def main():
    bad = 0
    cases = 0
    for line in sys.stdin:
        if not line.strip():
            continue
        case = json.loads(line)
        cases += 1
        errors = check(case)
        if errors:
            bad += 1
            print(case.get("name", "?") + ": " + "; ".join(errors))
    print(f"{cases} cases, {bad} off")
    return 1 if bad or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
