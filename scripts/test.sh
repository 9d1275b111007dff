#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: unit and engine tests,
# loop-device and GUI tests, the QEMU real-stack test, and the Windows cross
# build with its Wine smoke run, the tests under the sanitizers, and a short run
# of every fuzz harness. With CI=true a test that did not run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
KELVORA_DEBIAN_ROOT=later bash scripts/deps.sh test
bash scripts/format.sh --check
# The package test's Debian root comes over the network while the programs build.
root_log=$(mktemp)
tests/package/debian-root.sh download >"$root_log" 2>&1 &
root_fetch=$!
bash scripts/build.sh -DKELVORA_BUILD_TESTS=ON -DKELVORA_BUILD_BENCHMARKS=ON -DKELVORA_WARNINGS_AS_ERRORS=ON
KELVORA_WARNINGS_AS_ERRORS=ON bash scripts/windows-build.sh --tests
wait "$root_fetch" || { cat "$root_log"; exit 1; }
QT_QPA_PLATFORM=offscreen bash scripts/ctest.sh build --output-on-failure --no-tests=error --timeout 1200
# The tests again with AddressSanitizer and UndefinedBehaviorSanitizer, then with
# ThreadSanitizer, each in a build folder of its own.
bash scripts/sanitizer-test.sh asan
bash scripts/sanitizer-test.sh tsan
# Every parser of outside bytes for a few seconds each (scripts/fuzz.sh runs them for longer).
bash scripts/fuzz.sh 10
