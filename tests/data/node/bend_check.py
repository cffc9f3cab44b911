#!/usr/bin/env python3
"""Outside check of a segment bend: for each case on stdin (one JSON object a
line: the four control points before and after, the grab parameter t and the
drag d) the cubic's point at t, evaluated with numpy in matrix form, must
move by exactly d. Prints one line per failing case; exit status 1 then."""

import json
import sys

import numpy as np

BASIS = np.array([[1, 0, 0, 0], [-3, 3, 0, 0], [3, -6, 3, 0], [-1, 3, -3, 1]], dtype=float)


def point(ctrl, t):
    return np.array([1.0, t, t * t, t ** 3]) @ BASIS @ np.asarray(ctrl, dtype=float)


def main():
    bad = 0
    cases = 0
    for line in sys.stdin:
        if not line.strip():
            continue
        case = json.loads(line)
        cases += 1
        moved = point(case["after"], case["t"]) - point(case["before"], case["t"])
        err = np.linalg.norm(moved - np.asarray(case["d"], dtype=float))
        if not err <= case.get("tol", 1e-3):
            bad += 1
            print(f"t={case['t']}: moved {moved.tolist()} for d {case['d']} (error {err})")
    print(f"{cases} cases, {bad} off")
    return 1 if bad or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
