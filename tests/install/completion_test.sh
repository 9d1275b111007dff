#!/usr/bin/env bash
# The bash completion of kelvora-cli: what each position offers.
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
source /usr/share/bash-completion/bash_completion || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
source "$1"

failures=0
# check "COMMAND LINE WITH CURSOR AT THE END" "expected words, sorted"
check() {
  local line=$1 want=$2
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kelvora_cli kelvora-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $got != "$want" ]]; then
    echo "FAIL: '$line' offers '$got', expected '$want'" >&2
    failures=$((failures + 1))
  fi
}

check "kelvora-cli " "defects features help identify list scan selftest smart temp"
check "kelvora-cli s" "scan selftest smart"
check "kelvora-cli --" "--help --loop --settings --sim --verbose"
check "kelvora-cli --sim demo.ini li" "list"
check "kelvora-cli list --" "--json --loop --settings --sim --verbose"
check "kelvora-cli smart /dev/sda --r" "--raw"
check "kelvora-cli defects /dev/sdb --p" "--physical --primary"
check "kelvora-cli selftest /dev/sda --" "--abort --conveyance --extended --loop --settings --short --sim --verbose"
check "kelvora-cli scan /dev/sda --mode " "butterfly erase read verify"
check "kelvora-cli scan /dev/sda --mode b" "butterfly"
check "kelvora-cli features /dev/sda --a" "--aam --apm"
check "kelvora-cli temp /dev/sda --watch " ""

# File arguments complete to files.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/drives.ini"
check "kelvora-cli --sim $dir/dr" "$dir/drives.ini"
check "kelvora-cli smart /dev/sda --xml $dir/d" "$dir/drives.ini"
check "kelvora-cli smart --all --prometheus $dir/d" "$dir/drives.ini"

((failures == 0)) && echo "completion: ok"
exit $((failures > 0))
