#!/usr/bin/env bash
# The health metrics file of the demo drives passes Prometheus' own checker.
#   metrics_test.sh KELVORA_CLI DEMO_INI
set -euo pipefail
promtool=${KELVORA_PROMTOOL:-/var/cache/kelvora/promtool/promtool}
[ -x "$promtool" ] || { echo "SKIP: no $promtool (scripts/deps.sh test fetches it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The simulated drives' images are made beside their description.
cp "$2" "$work/demo.ini"
: >"$work/main.ini"
"$1" smart --all --prometheus "$work/kelvora.prom" --sim "$work/demo.ini" --settings "$work/main.ini"
grep -q '^kelvora_smart_attribute_raw{' "$work/kelvora.prom" || { echo "FAIL: no SMART attribute in the file"; exit 1; }
grep -q '^kelvora_nvme_percentage_used{' "$work/kelvora.prom" || { echo "FAIL: no NVMe health in the file"; exit 1; }
"$promtool" check metrics <"$work/kelvora.prom"
echo "metrics: $(grep -vc '^#' "$work/kelvora.prom") samples pass promtool"
