#!/usr/bin/env python3
"""Runs the include check on a copy of the tree whose ARCHITECTURE.md no
longer mentions one hook, and passes its output and exit status on.

Usage: map_without_hook.py CHECK ROOT HOOK"""

import os
import shutil
import subprocess
import sys
import tempfile

# The folders the check reads nothing of, as it passes them over itself.
NOT_READ = {"tests", "bench", "res", "scripts", "cmake"}


def main():
    check, root, hook = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as copy:
        for name in sorted(os.listdir(root)):
            source = os.path.join(root, name)
            if name in NOT_READ or name.startswith((".", "build")) or not os.path.isdir(source):
                continue
            if os.path.isfile(os.path.join(source, "CMakeCache.txt")):
                continue
            shutil.copytree(source, os.path.join(copy, name), symlinks=True)
        with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as f:
            page = f.read()
        mention = f"`{hook}`"
        if mention not in page:
            print(f"ARCHITECTURE.md does not mention {mention}")
            return 2
        with open(os.path.join(copy, "ARCHITECTURE.md"), "w", encoding="utf-8") as f:
            f.write(page.replace(mention + " ", "").replace(mention, ""))
        done = subprocess.run([sys.executable, check, "--root", copy], capture_output=True, text=True)
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
