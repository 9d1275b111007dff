#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: unit and engine tests,
# loop-device and GUI tests, the QEMU real-stack test, and the Windows cross
# build with its Wine smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/windows-build.sh --tests
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error --timeout 1200
