#!/usr/bin/env bash
# Configures and builds Kelvora into build/ (Release with debug information).
# Arguments go to CMake (for example -DKELVORA_BUILD_TESTS=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
ninja -C build -j "$(nproc)"
