#!/usr/bin/env python3
"""Compares the action rows of the form dump (form_dump.txt) with the
action table transcribed by hand from the form's design (form_actions.tsv:
object name, caption, shortcut text, icon, tab-separated; an icon with a
checked-state file reads "off.png on: on.png"). Prints every difference
and exits 1 when there is one."""

import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROW = re.compile(r'^action (\S+) "((?:[^"\\]|\\.)*)"(.*)$')


def unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def field(rest, key):
    m = re.search(r'\b' + key + r'="((?:[^"\\]|\\.)*)"', rest)
    return unescape(m.group(1)) if m else ""


def dumped(path):
    rows = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        m = ROW.match(line)
        if m:
            name, caption, rest = m.groups()
            rows[name] = (unescape(caption), field(rest, "key"), field(rest, "icon"))
    return rows


def table(path):
    rows = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.strip():
            name, caption, key, icon = (line.split("\t") + ["", "", ""])[:4]
            rows[name] = (caption, key, icon)
    return rows


def main():
    dump = dumped(Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "form_dump.txt")
    want = table(HERE / "form_actions.tsv")
    problems = []
    for name in sorted(set(want) - set(dump)):
        problems.append(f"{name}: in the table, not in the form")
    for name in sorted(set(dump) - set(want)):
        problems.append(f"{name}: in the form, not in the table")
    for name in sorted(set(want) & set(dump)):
        for what, a, b in zip(("caption", "shortcut", "icon"), dump[name], want[name]):
            if a != b:
                problems.append(f'{name}: {what} "{a}", the table has "{b}"')
    for p in problems:
        print(p)
    print(f"{len(dump)} action rows against {len(want)} in the table: {len(problems)} difference(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
