#!/usr/bin/env bash
# Builds everything and runs every test: once in the normal build, once more
# under AddressSanitizer and UBSan (ownership faults in shapes and undo
# commands only show there), then the importers' fuzz entries for a short
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs="${VT_JOBS:-$(nproc)}"
bash scripts/install-deps.sh
# Includes must point down the tree (ARCHITECTURE.md); cheap, so first.
python3 scripts/check-includes.py
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Without these, ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
# Untrusted files through every importer, in the one fuzz tree.
bash scripts/fuzz.sh
echo "test run took $(( $(date +%s) - start )) s"
