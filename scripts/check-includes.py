#!/usr/bin/env python3
"""check-includes.py - keeps every include of the program and the SDK pointing
down the tree: a folder may include its own files and those of the folders
below it, never one above.

Program order, from the ground up, and why each floor sits where it does:
  platform       the Linux layers under everything; knows nothing of Vantor.
  app/core       types, maths, units, events, the debug log, static tables and
                 the program-wide state record (its header only names the
                 model's classes, so everything above may include it).
  model/layers   the cut-setting record and palette: plain records that
                 shapes point at, so they sit under the shapes.
  model/shapes   shapes, paths, text and fonts, with the path helpers the
                 shapes call themselves (walker, grid, containment tree, array
                 settings, clone set). What they need of the open document
                 comes through ShapeHost, which the document implements.
  model/document the open document, its project and shape-list files, device
                 profiles and the preferences record.
  model/undo     the commands change shapes, layers and the document, so they
                 sit above all three.
  geometry       operations over shapes that record undo steps.
  job            turns the document into a cut plan.
  CoreGui/laser  connections and protocols encode the plan. The model reaches
                 the active protocol and the device types only through hooks
                 that this layer installs.
  io             translators; some read machine job files, so they sit above
                 the protocols.
  vision         camera capture, used by the camera dialogs.
  CoreGui        the laser status line widget, used by the main window.
  ui             canvas, main window, commands, dialogs and wizards.
  app/program    the entry and start-up build everything, so they are the roof.

plugins/ is a tree of its own that includes nothing of the program or the
SDK. The SDK is checked by the link graph of its libraries (utils under
param and transfer, TvkCal alone, executor over utils, param and TvkCal,
kmx2dllx64 over all of them), and no program folder includes SDK sources:
the program reaches the SDK only through the flat interface it loads at run
time.

Usage: check-includes.py [--root DIR]. Prints one line per wrong include and
exits 1 when there is any.
"""

import argparse
import os
import re
import sys

PROGRAM_ORDER = [
    "platform",
    "app/core",
    "model/layers",
    "model/shapes",
    "model/document",
    "model/undo",
    "geometry",
    "job",
    "CoreGui/laser",
    "io",
    "vision",
    "CoreGui",
    "ui",
    "app/program",
]

# SDK folder -> the SDK folders it may include besides its own (the libraries
# it links against, directly or through another).
SDK_FOLDERS = {
    "sdk/inc/utils": "utils",
    "sdk/src/utils": "utils",
    "sdk/param": "param",
    "sdk/transfer": "transfer",
    "sdk/calib": "TvkCal",
    "sdk/executor": "executor",
    "sdk/capi": "kmx2dllx64",
}
SDK_MAY_INCLUDE = {
    "utils": set(),
    "param": {"utils"},
    "transfer": {"utils"},
    "TvkCal": set(),
    "executor": {"utils", "param", "TvkCal"},
    "kmx2dllx64": {"utils", "param", "executor", "transfer", "TvkCal"},
}

# Folders whose sources stand apart from both trees.
STANDALONE = ["plugins"]

# Includes that may point upward, each with its reason. Keep it short.
ALLOWED_EXCEPTIONS = {
    # ("from/file.cpp", "to/file.h"): "reason",
    ("sdk/calib/taglenpar.h", "sdk/param/galvocalpar.h"):
        "a header-only record shared with param; nothing is linked",
    ("sdk/executor/executor.h", "sdk/transfer/devpar.h"):
        "the found-board record, a plain struct the executor copies whole",
    ("sdk/executor/executor.h", "sdk/transfer/transfer.h"):
        "the card's transport, reached only through its virtual calls; nothing is linked",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".cc")
# Not program sources: tests and benchmarks may include anything they test.
SKIPPED_TOP = {"tests", "bench", "res", "scripts", "cmake"}
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
SDK_ROOTS = ["sdk/inc", "sdk/src", "sdk"]


def longest_prefix(path, prefixes):
    best = None
    for p in prefixes:
        if (path == p or path.startswith(p + "/")) and (best is None or len(p) > len(best)):
            best = p
    return best


def classify(path):
    """('program', level index) | ('sdk', library) | ('standalone', name) | (None, None)."""
    sdk = longest_prefix(path, SDK_FOLDERS)
    if sdk:
        return "sdk", SDK_FOLDERS[sdk]
    if path.startswith("sdk/"):
        return "sdk", None
    top = longest_prefix(path, STANDALONE)
    if top:
        return "standalone", top
    level = longest_prefix(path, PROGRAM_ORDER)
    if level:
        return "program", PROGRAM_ORDER.index(level)
    return None, None


def resolve(root, including, text):
    """The tree path an include names, or None when it is not in the tree."""
    here = os.path.dirname(including)
    bases = [here, ""] + SDK_ROOTS
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, text))
        if candidate.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel == ".":
            # Build trees (build/, build-asan/, any folder CMake configured)
            # and hidden folders hold no sources of ours.
            dirnames[:] = [d for d in dirnames
                           if d not in SKIPPED_TOP and not d.startswith((".", "build"))
                           and not os.path.isfile(os.path.join(dirpath, d, "CMakeCache.txt"))]
            rel = ""
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield (rel + "/" + name) if rel else name


def level_name(kind, value):
    if kind == "program":
        return PROGRAM_ORDER[value]
    return str(value)


def check(root):
    problems = []
    for path in source_files(root):
        kind, value = classify(path)
        if kind is None:
            problems.append(f"{path}: its folder is in no layer of the include check; "
                            f"add it to scripts/check-includes.py and ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE_RE.finditer(text):
            target = resolve(root, path, match.group(2))
            if target is None or target == path:
                continue
            if (path, target) in ALLOWED_EXCEPTIONS:
                continue
            line = text.count("\n", 0, match.start()) + 1
            tkind, tvalue = classify(target)
            where = f"{path}:{line}: includes \"{match.group(2)}\""
            if kind == "program":
                if tkind == "sdk":
                    problems.append(f"{where}, an SDK source; the program reaches the SDK "
                                    f"only through the flat interface loaded at run time")
                elif tkind == "standalone":
                    problems.append(f"{where}, which belongs to {tvalue}/, a tree of its own")
                elif tkind == "program" and tvalue > value:
                    problems.append(f"{where}: {level_name(tkind, tvalue)} sits above "
                                    f"{level_name(kind, value)}")
            elif kind == "sdk":
                if tkind != "sdk":
                    problems.append(f"{where}: the SDK includes nothing of the program")
                elif value is None or tvalue is None:
                    problems.append(f"{where}: an SDK folder that no library owns")
                elif tvalue != value and tvalue not in SDK_MAY_INCLUDE[value]:
                    problems.append(f"{where}: {value} does not link against {tvalue}")
            elif kind == "standalone" and (tkind != "standalone" or tvalue != value):
                problems.append(f"{where}: {value}/ includes nothing outside itself")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Checks that includes point down the tree.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"include check: {len(problems)} wrong include(s)")
        return 1
    print("include check: every include points down the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
