#!/usr/bin/env bash
# An update over a slow link: while the package arrives, the text front-end shows the gauge
# and the counter growing; at the end the gauge stands at 100 and the update goes through.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_FTP_FAULT=slow-data demo_setup "$E2E_BUILD/e2e/linux_slow_download" "$E2E_BUILD"
# The package itself travels: its compressed copy would arrive in one or two pieces.
rm -f "$DEMO_FTP"/VOG.tmp.zst*

run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
between=$(grep -E '^Gauge: [0-9]+%$' "$DEMO_WORK/out.txt" | tr -dc '0-9\n' |
  awk '$1 > 0 && $1 < 100' | sort -un | wc -l)
[ "$between" -ge 3 ] || fail "only $between gauge values between 0 and 100 while the package arrived"
counters=$(grep -c '^lblcontador: Transferidos: ' "$DEMO_WORK/out.txt")
[ "$counters" -ge 3 ] || fail "the counter changed only $counters times"
[ "$(grep -E '^Gauge: ' "$DEMO_WORK/out.txt" | tail -1)" = "Gauge: 100%" ] || fail "the gauge did not end at 100"
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 30 || fail "VOG.exe was not replaced by 1.0.0.6"
echo "PASSED"
