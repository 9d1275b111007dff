#!/usr/bin/env bash
# Builds the tests with sanitizers in a build folder of their own and runs them.
#   sanitizer-test.sh asan   AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   sanitizer-test.sh tsan   ThreadSanitizer (build-tsan/)
# Arguments after the first go to CTest. The first report of a sanitizer ends
# its test with a stack trace. Reports from code we do not build (Qt, system
# libraries) are suppressed in tests/sanitizers/, each entry with its reason.
# Not run here: the QEMU guests, the package and the install checks (they test
# the scripts and the static copy, not our code under a sanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-}
shift || true
supp=$PWD/tests/sanitizers
case "$kind" in
asan)
  dir=build-asan
  # The GUI tests run too, under Qt's offscreen platform.
  configure=(-DKELVORA_SANITIZE=address)
  exclude='qemu|package|install'
  ;;
tsan)
  dir=build-tsan
  # Qt is not built with ThreadSanitizer, so over the GUI it reports only its
  # own unseen locks: the threads of our core are tested without the desktop
  # program (tasks, disk, platform, reports and kelvora-cli).
  configure=(-DKELVORA_SANITIZE=thread -DKELVORA_BUILD_DESKTOP=OFF)
  exclude='qemu|package|install|app|update'
  ;;
*)
  echo "usage: $0 asan|tsan [ctest arguments]" >&2
  exit 2
  ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O1 and line tables only: a much shorter instrumented build than -O2 -g,
# and the stack traces still name files and lines.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "${launcher[@]}" \
  -DKELVORA_BUILD_TESTS=ON -DKELVORA_BUILD_BENCHMARKS=OFF -DKELVORA_WARNINGS_AS_ERRORS=ON "${configure[@]}"
ninja -C "$dir" -j "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$supp/tsan.supp"
export QT_QPA_PLATFORM=offscreen
if [ "$kind" = tsan ]; then
  # The timed mutexes' steady-clock lock through a call ThreadSanitizer sees
  # (tests/sanitizers/tsan-clocklock.c says why).
  cc -shared -fPIC -O1 -o "$dir/tsan-clocklock.so" tests/sanitizers/tsan-clocklock.c
  export LD_PRELOAD="$PWD/$dir/tsan-clocklock.so"
fi
# A test that makes a 2 GiB buffer fail under an address-space limit: the
# sanitizers' operator new ends the program there instead of throwing bad_alloc.
skip='^SurfaceWorker\.BlockBufferThatCannotBeHadEndsWithError$'
run_tests() {
  bash scripts/ctest.sh "$dir" --output-on-failure --no-tests=error --timeout 1200 -j "$(nproc)" -E "$skip" "$@"
}
if [ "$kind" = tsan ]; then
  run_tests -LE "$exclude" "$@"
  exit
fi
rc=0
run_tests -LE "$exclude|app" "$@" || rc=$?
# Qt WebEngine's Chromium frees some objects through a base of another size
# (sized delete), which AddressSanitizer reports from inside the library as a
# new/delete type mismatch: that check is off for the GUI tests only, which
# are the ones that start WebEngine.
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" run_tests -L app -LE "$exclude" "$@" || rc=$?
exit "$rc"
