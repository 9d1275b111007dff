#!/usr/bin/env bash
# Installs what building and running needs, builds the program, and starts it.
# Arguments go to the program (for example --sim res/sim/demo.ini to work on
# simulated drives). Without a display it lists the disks in the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
bash scripts/build.sh -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCHMARKS=OFF >/dev/null
if [ -x build/app/kelvora ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/kelvora "$@"
fi
[ -x build/app/kelvora ] && echo "No display: listing the disks in the terminal (kelvora-cli list)." >&2
exec build/cli/kelvora-cli list "$@"
