#!/usr/bin/env bash
# Installs what is needed, builds, and starts Kelvora. Arguments go to the
# program (for example --sim res/sim/demo.ini to work on simulated drives).
# Without a display it lists the disks in the terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh >/dev/null
if [ -x build/app/kelvora ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/kelvora "$@"
fi
[ -x build/app/kelvora ] && echo "No display: listing the disks in the terminal (kelvora-cli list)." >&2
exec build/cli/kelvora-cli list "$@"
