#!/usr/bin/env bash
# Builds the Debian package, installs it into a fresh Debian 12 root, runs the
# terminal program and the desktop program (under Xvfb) from there, removes the
# package and checks that nothing of it is left in the system folders.
#   package_test.sh BUILD_DIR
# Exit 77 (a skip): not root, or the root tarball is not in its cache
# (tests/package/debian-root.sh download fetches it at set-up time).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing into a root file system needs root"; exit 77; }
tarball=$("$here/debian-root.sh" path) || { echo "SKIP: no Debian root in its cache (debian-root.sh download)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package, named and depending as Debian expects.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/deb/kelvora_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/deb")"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6widgets6 libqt6charts6 libqt6webenginewidgets6 libxml2 libxslt1.1 libjpeg62-turbo \
  qt6-qpa-plugins; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done

root=$work/root
mkdir "$root"
tar -C "$root" -xzf "$tarball"
# Runs a command in the root with its own /proc (the programs find themselves
# through /proc/self/exe) in a mount namespace that ends with the command.
in_root() { unshare --mount --pid --fork --mount-proc="$root/proc" chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# What the system folders hold; the package manager's own records and logs change by design.
system_files() {
  (cd "$root" && find etc usr opt var -xdev \
    -not -path 'var/lib/dpkg/*' -not -path 'var/log/*' -not -path 'var/cache/*' -not -path 'var/lib/apt/*' | sort)
}
system_files >"$work/before"

cp "$deb" "$root/tmp/kelvora.deb"
in_root dpkg -i /tmp/kelvora.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
for f in usr/bin/kelvora usr/bin/kelvora-cli usr/bin/kelvora-root usr/share/kelvora/SMART.xslt \
  usr/share/man/man1/kelvora-cli.1 usr/share/applications/io.github.kelvora.Kelvora.desktop \
  usr/lib/systemd/system/kelvora-metrics.service usr/lib/systemd/system/kelvora-metrics.timer; do
  [ -e "$root/$f" ] || fail "the package did not install /$f"
done
# The metrics timer waits for an administrator to enable it.
[ -z "$(find "$root/etc/systemd" -name 'kelvora-metrics.*' 2>/dev/null)" ] || fail "the metrics timer was enabled"

cp "$root/usr/share/doc/kelvora/examples/demo.ini" "$root/tmp/demo.ini"
in_root kelvora-cli list --sim /tmp/demo.ini >"$work/list.txt" 2>&1 || { cat "$work/list.txt"; fail "kelvora-cli list --sim"; }
grep -q "KELVORA DEMO HDD 1TB" "$work/list.txt" || fail "the installed kelvora-cli does not list the demo drive: $(cat "$work/list.txt")"
in_root kelvora-cli smart --all --prometheus /tmp/kelvora.prom --sim /tmp/demo.ini >"$work/metrics.txt" 2>&1 ||
  { cat "$work/metrics.txt"; fail "kelvora-cli smart --all --prometheus"; }
grep -q '^kelvora_smart_attribute_raw{' "$root/tmp/kelvora.prom" || fail "the installed kelvora-cli wrote no metrics"

# The desktop program under Xvfb: its main window appears. The settings in the user's folder say the agreement was accepted.
mkdir -p "$root/root/.config/kelvora"
printf '[MAIN]\nVersion=%s\nCheckUpdate=NO\n' "$version" >"$root/root/.config/kelvora/main.ini"
cat >"$root/tmp/desktop.sh" <<'SCRIPT'
set -eu
# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>/tmp/display 2>/tmp/xvfb.log &
xvfb=$!
tries=0
until [ -s /tmp/display ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || { echo "Xvfb did not start"; cat /tmp/xvfb.log; exit 1; }
  sleep 0.1
done
export DISPLAY=:$(cat /tmp/display)
kelvora --sim /tmp/demo.ini >/tmp/kelvora.log 2>&1 &
pid=$!
window=$(timeout 120 xdotool search --sync --name '^KELVORA v4\.0$' | head -n1) || true
[ -n "$window" ] || { echo "no main window"; cat /tmp/kelvora.log; kill "$pid" "$xvfb"; exit 1; }
# Still running with its window up; without a window manager nothing closes it politely.
kill -0 "$pid" || { echo "kelvora ended"; cat /tmp/kelvora.log; exit 1; }
kill "$pid" "$xvfb"
SCRIPT
in_root sh /tmp/desktop.sh >"$work/desktop.log" 2>&1 || { cat "$work/desktop.log"; fail "the installed desktop program under Xvfb"; }

in_root dpkg --purge kelvora >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
system_files >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || { cat "$work/left"; fail "the system folders differ after removing the package"; }
echo "package: $(basename "$deb") installed, run and removed without a trace"
