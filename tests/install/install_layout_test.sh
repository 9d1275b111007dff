#!/usr/bin/env bash
# Installs the build into a staging root (DESTDIR, prefix /usr) and runs the
# installed programs from there: they must find their read-only files in the
# shared data folder and write only into the user's folders.
#   install_layout_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# Every file that is installed, and nothing else.
sed 's/^ *//' >"$work/expected" <<'LIST'
usr/bin/kelvora
usr/bin/kelvora-cli
usr/bin/kelvora-root
usr/lib/systemd/system/kelvora-metrics.service
usr/lib/systemd/system/kelvora-metrics.timer
usr/share/applications/io.github.kelvora.Kelvora.desktop
usr/share/bash-completion/completions/kelvora-cli
usr/share/doc/kelvora/README.md
usr/share/doc/kelvora/examples/demo.ini
usr/share/icons/hicolor/128x128/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/16x16/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/22x22/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/24x24/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/256x256/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/32x32/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/48x48/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/64x64/apps/io.github.kelvora.Kelvora.png
usr/share/icons/hicolor/scalable/apps/io.github.kelvora.Kelvora.svg
usr/share/man/man1/kelvora-cli.1
usr/share/metainfo/io.github.kelvora.Kelvora.metainfo.xml
usr/share/polkit-1/actions/io.github.kelvora.Kelvora.policy
LIST
# The stylesheets and tables of res/, whichever there are.
(cd "$source/res" && ls -- *.xslt *.ini) | sed 's|^|usr/share/kelvora/|' >>"$work/expected"
expected=$(sort "$work/expected")
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$expected" = "$actual" ] || fail "installed files differ from the list: $(diff <(echo "$expected") <(echo "$actual"))"

# Each icon has the size its folder names.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$png")
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done
# polkit lets pkexec start exactly the installed program, with the display kept.
policy=$root/usr/share/polkit-1/actions/io.github.kelvora.Kelvora.policy
grep -q '<annotate key="org.freedesktop.policykit.exec.path">/usr/bin/kelvora</annotate>' "$policy" ||
  fail "the polkit action does not name /usr/bin/kelvora: $(grep exec.path "$policy")"
grep -q '<annotate key="org.freedesktop.policykit.exec.allow_gui">true</annotate>' "$policy" || fail "allow_gui missing"
xmllint --noout "$policy" || fail "the polkit action is not well-formed"
# The metrics service runs the installed terminal program.
service=$root/usr/lib/systemd/system/kelvora-metrics.service
grep -qx 'ExecStart=/usr/bin/kelvora-cli smart --all --prometheus /var/lib/prometheus/node-exporter/kelvora.prom' \
  "$service" || fail "the metrics service does not run /usr/bin/kelvora-cli: $(grep ExecStart "$service")"

# The user's folders start empty; the simulated drives sit in a copy of their own.
home=$work/home
mkdir -p "$home"
cp "$root/usr/share/doc/kelvora/examples/demo.ini" "$work/demo.ini"
before=$(cd "$root" && find . | sort)
run() { env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$@"; }

run "$root/usr/bin/kelvora-cli" list --sim "$work/demo.ini" >"$work/list.txt" || fail "kelvora-cli list"
grep -q "KELVORA DEMO HDD 1TB" "$work/list.txt" || fail "list does not show the demo drive: $(cat "$work/list.txt")"

# The HTML rendering reads IDEID.xslt: from the shared data folder, as nothing else has it.
run "$root/usr/bin/kelvora-cli" identify sim:sata --sim "$work/demo.ini" --xml "$work/IDEID.xml" --html "$work/id.html" \
  >/dev/null || fail "kelvora-cli identify --html"
grep -q "KELVORA DEMO HDD 1TB" "$work/id.html" || fail "identity page not rendered"
grep -q "<html" "$work/id.html" || fail "identity page is not HTML"

# The desktop program: settings from the user's config folder (this one says the
# agreement was accepted), its command-line mode on a simulated drive.
mkdir -p "$home/.config/kelvora"
printf "[MAIN]\nVersion=%s\nCheckUpdate=NO\n" "$2" >"$home/.config/kelvora/main.ini"
run "$root/usr/bin/kelvora" --sim "$work/demo.ini" sim:sata -AAM 128 || fail "desktop program's command line (exit $?)"

after=$(cd "$root" && find . | sort)
[ "$before" = "$after" ] || fail "the programs wrote into the installation: $(diff <(echo "$before") <(echo "$after"))"
echo "install layout: ok"
