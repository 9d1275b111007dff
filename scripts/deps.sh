#!/usr/bin/env bash
# Installs what Kelvora needs on Debian 12 (with sudo when not root).
#   deps.sh run    what building and running the program needs
#   deps.sh test   that, what the tests and benchmarks need, and the QEMU
#                  guest's kernel package, the package test's Debian root and
#                  the metrics checker in their caches (the default)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-test}

run_packages=(
  cmake ninja-build g++ pkg-config
  libsimpleini-dev nlohmann-json3-dev libxml2-dev libxslt1-dev libjpeg-dev zlib1g-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-webengine-dev libgl-dev libqt6opengl6-dev
  # the update checker: HTTPS through Qt Network's OpenSSL back end, Ed25519 signatures
  libssl-dev
  # the menu icons, rendered from the program's picture
  librsvg2-bin
)
test_packages=(
  libgtest-dev libgmock-dev util-linux python3
  # the update tests' loopback HTTPS server and its certificate
  openssl
  # Windows cross build and its Wine runs
  g++-mingw-w64-x86-64-posix wine wine64
  # the real stack: a QEMU guest with emulated drives and reference tools
  qemu-system-x86 busybox-static smartmontools sg3-utils nvme-cli kmod cpio
  # the desktop files' validators, the manual page and completion checks, the
  # Debian package and the Debian root it is tried in
  desktop-file-utils appstream libxml2-utils groff-base bash-completion dpkg-dev file debootstrap
  # the fuzz harnesses: clang with its fuzzer and sanitizer libraries, and the
  # symbolizer that names the lines in their reports
  clang libclang-rt-14-dev llvm
  # the source layout check
  clang-format
)

case $mode in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
kernel_missing=0
debian_root_missing=0
# Prometheus' own checker of metrics files, taken from its package without
# installing the monitoring server (tests/install/metrics_test.sh reads it here).
promtool=/var/cache/kelvora/promtool/promtool
promtool_missing=0
if [ "$mode" = test ]; then
  tests/qemu/guest-kernel.sh path >/dev/null || kernel_missing=1
  # KELVORA_DEBIAN_ROOT=later: the caller fetches it (scripts/test.sh, while it builds).
  [ "${KELVORA_DEBIAN_ROOT:-}" = later ] || tests/package/debian-root.sh path >/dev/null || debian_root_missing=1
  [ -x "$promtool" ] || promtool_missing=1
fi

if ((${#missing[@]} || kernel_missing || promtool_missing)); then
  "${sudo[@]}" apt-get update
fi
if ((${#missing[@]})); then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ((kernel_missing)); then
  tests/qemu/guest-kernel.sh download
fi
if ((debian_root_missing)); then
  tests/package/debian-root.sh download
fi
if ((promtool_missing)); then
  work=$(mktemp -d)
  (cd "$work" && "${sudo[@]}" apt-get -q -o APT::Sandbox::User=root download prometheus)
  dpkg-deb --fsys-tarfile "$work"/prometheus_*.deb | tar -x -C "$work" ./usr/bin/promtool
  "${sudo[@]}" install -D "$work/usr/bin/promtool" "$promtool"
  "${sudo[@]}" rm -rf "$work"
fi
