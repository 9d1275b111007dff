#!/usr/bin/env bash
# Installs what building, running and testing Kelvora needs on Debian 12.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  libsimpleini-dev nlohmann-json3-dev libxml2-dev libxslt1-dev libjpeg-dev zlib1g-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-webengine-dev libgl-dev libqt6opengl6-dev
  # the update checker: HTTPS through Qt Network's OpenSSL back end, Ed25519 signatures
  libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev util-linux python3 xvfb xauth
  # the update tests' loopback HTTPS server and its certificate
  openssl
  # Windows cross build and its smoke run
  g++-mingw-w64-x86-64-posix wine wine64
  # the real stack: a QEMU guest with emulated drives and reference tools
  qemu-system-x86 busybox-static smartmontools sg3-utils kmod cpio
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
