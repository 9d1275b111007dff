#!/usr/bin/env bash
# The menu's launcher as a normal user: through pkexec when it is there, the
# program as the user when polkit cannot help (no pkexec, dismissed, no agent),
# and never a second start after the program ran through pkexec.
#   root_launcher_test.sh KELVORA_ROOT_SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/tools"
cp "$1" "$work/bin/kelvora-root"
# Stand-ins: the program says how it was started; pkexec answers as told.
cat >"$work/bin/kelvora" <<'SCRIPT'
#!/bin/sh
echo "kelvora ${KELVORA_VIA:-direct} $*" >>"$LAUNCH_LOG"
exit "${PROGRAM_STATUS:-0}"
SCRIPT
cat >"$work/tools/pkexec" <<'SCRIPT'
#!/bin/sh
[ "$PKEXEC_STATUS" = run ] || exit "$PKEXEC_STATUS"
KELVORA_VIA=pkexec "$@"
SCRIPT
chmod 755 "$work/bin/"* "$work/tools/pkexec"

# As a user other than root: the launcher goes to pkexec only then.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
failures=0
check() {  # check NAME PATH PKEXEC_STATUS PROGRAM_STATUS EXPECTED_STATUS EXPECTED_LOG
    local log=$work/$1.log status=0
    : >"$log"
    chmod 666 "$log"
    "${as_user[@]}" env -i PATH="$2" LAUNCH_LOG="$log" PKEXEC_STATUS="$3" PROGRAM_STATUS="$4" \
        "$work/bin/kelvora-root" --sim demo.ini || status=$?
    if [ "$status" != "$5" ] || [ "$(cat "$log")" != "$6" ]; then
        echo "FAIL $1: exit $status (want $5), log '$(cat "$log")' (want '$6')"
        failures=$((failures + 1))
    fi
}
# The launcher's own tools alone on the path, so that the machine's pkexec (if any) plays no part.
mkdir "$work/sys"
for tool in dirname readlink id; do ln -s "$(command -v "$tool")" "$work/sys/$tool"; done
with=$work/tools:$work/sys
without=$work/sys
check authorised "$with" run 0 0 "kelvora pkexec --sim demo.ini"
check program-failed "$with" run 3 3 "kelvora pkexec --sim demo.ini"
check dismissed "$with" 126 0 0 "kelvora direct --sim demo.ini"
check no-agent "$with" 127 0 0 "kelvora direct --sim demo.ini"
check no-pkexec "$without" run 0 0 "kelvora direct --sim demo.ini"
# Root already has the rights: no question asked.
if [ "$(id -u)" -eq 0 ]; then
    as_user=()
    check as-root "$with" run 0 0 "kelvora direct --sim demo.ini"
fi
((failures == 0)) && echo "launcher: ok"
exit $((failures > 0))
