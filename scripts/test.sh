#!/usr/bin/env bash
# Builds everything and runs every test: once in the normal build, once more
# under AddressSanitizer and UBSan (ownership faults in shapes and undo
# commands only show there), then the importers' fuzz entries for a short
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs="${VT_JOBS:-$(nproc)}"
# Each step says how long it took, so a slow one is seen before it nears CI's limit.
step_start=$start
step_done() {
  local now
  now=$(date +%s)
  # Free disk too: both build trees and the compiler cache share it.
  echo "step: $1 took $(( now - step_start )) s, $(df -h --output=avail . | tail -1 | tr -d ' ') free"
  step_start=$now
}
bash scripts/install-deps.sh
step_done packages
# Includes must point down the tree (ARCHITECTURE.md) and files are written
# through the one checked helper; cheap, so first.
python3 scripts/check-includes.py
step_done checks
bash scripts/build.sh
step_done build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
step_done tests

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Without these, ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
step_done "sanitizer build"
# The leak checker misreads the dynamic TLS of libraries loaded at run time
# (Qt's image plugins) and stops the process; the heap is still checked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
step_done "sanitizer tests"
# Untrusted files through every importer, in the one fuzz tree.
bash scripts/fuzz.sh
step_done fuzz
echo "test run took $(( $(date +%s) - start )) s"
