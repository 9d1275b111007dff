#!/usr/bin/env bash
# A Debian 12 root file system for the package test: debootstrap's minimal
# variant with the libraries the package depends on and an X server to run the
# desktop program in, kept as a tarball in one fixed folder so that the test
# never fetches anything while it runs.
#
# Usage:
#   debian-root.sh download   debootstrap from deb.debian.org and pack the root
#                             unless it is there (set-up time; root or sudo)
#   debian-root.sh path       print the tarball; exit 1 when there is none
#
# Environment: KELVORA_ROOT_CACHE overrides the folder.
set -euo pipefail

CACHE=${KELVORA_ROOT_CACHE:-/var/cache/kelvora/debian-root}
MIRROR=http://deb.debian.org/debian
# What the package's Depends name on Debian 12 (the test's dpkg -i fails
# naming anything missing here), then what the test itself runs.
PACKAGES=(
  libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6svg6 libqt6network6 libqt6printsupport6
  libqt6webenginecore6 libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6opengl6 qt6-qpa-plugins
  libxml2 libxslt1.1
  libjpeg62-turbo libssl3 zlib1g libgcc-s1 libstdc++6
  xvfb xauth xdotool
)
# The name changes with the list, so a changed list is fetched anew.
NAME=bookworm-$(printf '%s\n' "${PACKAGES[@]}" | sha256sum | cut -c1-12).tar.gz

cached() {
    [[ -f $CACHE/$NAME ]] && echo "$CACHE/$NAME"
}

fetch() {
    local work include
    work=$(mktemp -d)
    # Once, for this function: left set, it would fire again when the callers
    # return, after $work has gone out of scope.
    trap '"${SUDO[@]}" rm -rf "$work"; trap - RETURN' RETURN
    include=$(IFS=,; echo "${PACKAGES[*]}")
    "${SUDO[@]}" debootstrap --variant=minbase --include="$include" bookworm "$work/root" "$MIRROR" >"$work/log" 2>&1 ||
        { tail -n 20 "$work/log" >&2; echo "Debian root: debootstrap failed" >&2; return 1; }
    "${SUDO[@]}" rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*_Packages
    "${SUDO[@]}" mkdir -p "$CACHE"
    "${SUDO[@]}" tar -C "$work/root" -czf "$CACHE/$NAME.part" .
    "${SUDO[@]}" mv "$CACHE/$NAME.part" "$CACHE/$NAME"
}

source "$(dirname "$0")/../support/cache-command.sh"
cache_command "Debian root" "$@"
