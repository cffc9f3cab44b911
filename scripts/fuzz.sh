#!/usr/bin/env bash
# Builds the importers' fuzz entries in their own tree (clang, libFuzzer and
# AddressSanitizer) and runs each over its corpus for a short, bounded time,
# all entries side by side. A crash, leak, time-out or memory overrun fails
# the run. Without clang's libFuzzer runtime it says so and skips.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VT_JOBS:-$(nproc)}"
seconds="${VT_FUZZ_SECONDS:-20}"

runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)
if ! command -v clang++ >/dev/null || [[ ! -f "$runtime" ]]; then
  echo "fuzz: clang or its libFuzzer runtime (libclang-rt-14-dev) is missing; skipped"
  exit 0
fi

start=$(date +%s)
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Without these, ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVT_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target vt_fuzz
built=$(date +%s)

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for entry in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$entry" _fuzz)
  corpus="tests/data/fuzz/$name"
  [[ -d "$corpus" ]] || { echo "fuzz: $name has no corpus in $corpus"; exit 1; }
  # New inputs go to a scratch folder; the committed corpus stays as it is.
  mkdir -p "$work/$name"
  # An entry's own bounds (tests/fuzz/<format>.flags) follow the shared ones
  # and win over them.
  extra=()
  [[ -f "tests/fuzz/$name.flags" ]] && read -r -a extra <"tests/fuzz/$name.flags"
  "$entry" "$work/$name" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "${extra[@]}" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} ran clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}.log" | grep -o '[0-9]*$') inputs)"
  else
    failed=1
    echo "fuzz: ${names[$i]} FAILED"
    tail -n 60 "$work/${names[$i]}.log"
    for a in "$work/${names[$i]}"-*; do
      [[ -f "$a" ]] && echo "fuzz: failing input $(basename "$a"), base64: $(base64 -w0 "$a" | head -c 2000)"
    done
  fi
done
echo "fuzz: build $(( built - start )) s, run $(( $(date +%s) - built )) s"
exit $failed
