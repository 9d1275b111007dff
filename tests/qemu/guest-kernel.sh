#!/usr/bin/env bash
# The QEMU guest's kernel: Debian's kernel image package (the one
# linux-image-amd64 points at), kept as a .deb in one fixed folder so that the
# test never fetches anything while it runs.
#
# Usage:
#   guest-kernel.sh download   fetch the package into the folder unless one is
#                              there (set-up time: needs the package lists;
#                              uses sudo when not root)
#   guest-kernel.sh path       print the newest .deb in the folder; exit 1 when
#                              there is none
#
# Environment: KELVORA_KERNEL_CACHE overrides the folder.
set -euo pipefail

CACHE=${KELVORA_KERNEL_CACHE:-/var/cache/kelvora/guest-kernel}

cached() {
    local f
    f=$(find "$CACHE" -maxdepth 1 -name 'linux-image-*-amd64_*_amd64.deb' 2>/dev/null | sort -V | tail -n1)
    [[ -n $f ]] && echo "$f"
}

fetch() {
    local pkg
    pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: *//p' | grep '^linux-image-' | head -n1)
    [[ -n $pkg ]] || { echo "guest kernel: apt knows no linux-image-amd64 (run apt-get update)" >&2; return 1; }
    "${SUDO[@]}" mkdir -p "$CACHE"
    # apt checks the package against the signed lists; root downloads it itself.
    (cd "$CACHE" && "${SUDO[@]}" apt-get -q -o APT::Sandbox::User=root download "$pkg")
}

source "$(dirname "$0")/../support/cache-command.sh"
cache_command "guest kernel" "$@"
