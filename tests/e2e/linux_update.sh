#!/usr/bin/env bash
# The demo's whole update with the Linux build and the text front-end: the download, the
# database script, and the swap by the shell script, checked on disk and in the database.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
demo_setup "$E2E_BUILD/e2e/linux_update" "$E2E_BUILD"

# Every command the swap script runs by name passes through a shim that records the
# environment it received, then runs the real command.
shims="$DEMO_WORK/shims"
mkdir -p "$shims" "$DEMO_WORK/child-env"
for command in date mv chmod rm sleep; do
  real=$(command -v "$command")
  printf '#!/bin/sh
env >"%s/%s.$$"
exec %s "$@"
' "$DEMO_WORK/child-env" "$command" "$real" >"$shims/$command"
  chmod +x "$shims/$command"
done
export VUZURE_TEST_TOKEN_PASSWORD=child-must-not-see-this ISC_PASSWORD=child-must-not-see-this-either

run_updater "$DEMO_WORK/out.txt" env PATH="$shims:$PATH" ./VUZure_zidarivozi
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 30 || fail "VOG.exe was not replaced by 1.0.0.6"
backup=$(backup_of VOG)
[ -n "$backup" ] || fail "no dated backup of VOG.exe"
expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "the backup's version"
[ ! -e "$DEMO_INSTALL/TEMP/VOG.tmp" ] || fail "the package is still in TEMP"
expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
wait_until_quiet 30 || fail "the swap script's processes did not end"
ls "$DEMO_WORK/child-env"/mv.* >/dev/null 2>&1 || fail "the swap script ran no mv through the shims"
if grep -l "PASSWORD=\|$VUZURE_FTP_PASSWORD\|$VUZURE_DB_PASSWORD" "$DEMO_WORK/child-env"/*; then
  fail "a child of the update received a password"
fi
rows=$(printf 'SET LIST ON;\nSELECT TEXTO FROM DEMO_LOG;\n' |
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" | awk '$1 == "TEXTO" { $1 = ""; print substr($0, 2) }')
expect_eq "$rows" "BASE 0002 APLICADA" "the row the script inserted"
echo "PASSED"
