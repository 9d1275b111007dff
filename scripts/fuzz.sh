#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (into build-fuzz/) and
# runs each one for a while. A crash, an over-read, undefined behaviour, a
# leak or a broken property fails the run; the input that caused it is kept
# in build-fuzz/findings/, and "fuzz_<harness> <file>" replays it.
#   fuzz.sh [seconds per harness, default 60] [harness ...]   (default: every harness)
# Seeds: the real drive data of tests/fixtures/smart-blobs, the demo drives,
# fuzz/seeds/<harness>/, and the captured drives in the folder
# KELVORA_FUZZ_SEEDS names (same format as smart-blobs). What a run learns
# stays in build-fuzz/corpus/<harness> for the next one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${KELVORA_FUZZ_BUILD:-build-fuzz}

# -O1: quicker to build than -O2 and as good for finding faults.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKELVORA_FUZZ=ON \
  -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCHMARKS=OFF -DKELVORA_BUILD_DESKTOP=ON >/dev/null
ninja -C "$build" -j "$(nproc)" kv_fuzzers

harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for f in "$build"/fuzz/fuzz_*; do harnesses+=("${f##*/fuzz_}"); done
fi

# Seeds, made fresh from the repository's files.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/AtaSectors" "$seeds/DriveCapture" "$seeds/SimDescription"
captures=(tests/fixtures/smart-blobs/*)
if [ -n "${KELVORA_FUZZ_SEEDS:-}" ]; then captures+=("$KELVORA_FUZZ_SEEDS"/*); fi
cp "${captures[@]}" "$seeds/DriveCapture/"
# A capture's IDENTIFY, SMART data and thresholds sectors, one after the other.
python3 - "$seeds/AtaSectors" "${captures[@]}" <<'PY'
import os, struct, sys
out = sys.argv[1]
for path in sys.argv[2:]:
    data, sections, at = open(path, "rb").read(), {}, 0
    while at + 8 <= len(data):
        tag, n = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        sections[tag], at = data[at + 8:at + 8 + n], at + 8 + n
    sector = lambda tag: sections.get(tag, b"").ljust(512, b"\0")[:512]
    open(os.path.join(out, os.path.basename(path)), "wb").write(sector(b"IDFY") + sector(b"SMDT") + sector(b"SMTH"))
PY
cp res/sim/demo.ini "$seeds/SimDescription/"
for dir in fuzz/seeds/*/; do
  mkdir -p "$seeds/$(basename "$dir")"
  cp "$dir"* "$seeds/$(basename "$dir")/"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$build/findings"
# The files the harnesses write for the file readers go to memory where it can
# be had: several times more inputs a second than on a disk.
scratch=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
failed=()
for h in "${harnesses[@]}"; do
  corpus=$build/corpus/$h
  mkdir -p "$corpus" "$seeds/$h"
  log=$build/findings/$h.log
  if "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$h-" "$corpus" "$seeds/$h" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $h: $runs inputs in ${seconds}s ($rate/s), corpus $(find "$corpus" -type f | wc -l), no fault"
  else
    echo "fuzz $h: FAULT (log: $log)" >&2
    grep -E -A30 "^==[0-9]+==ERROR|runtime error|deadly signal|Expect" "$log" | head -60 >&2 || tail -40 "$log" >&2
    failed+=("$h")
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
