#!/usr/bin/env bash
# The Windows program under Wine updates VOG.exe on a machine without the Firebird client:
# the download succeeds, the database cannot be opened, the "Atenção" box is shown and the
# program ends, with nothing replaced.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_no_firebird" "$E2E_BUILD"
cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"

run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not complete"
grep -q '^Attention box' "$DEMO_WORK/out.txt" || fail "no Atenção box"
grep -q '^Window closed' "$DEMO_WORK/out.txt" || fail "the program did not end by itself"
wait_until_quiet 60 || fail "processes the updater started still run"
cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "VOG.exe was changed"
[ -z "$(backup_of VOG)" ] || fail "a backup was made"
[ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "a swap script was written"
[ -e "$DEMO_INSTALL/TEMP/VOG.tmp" ] || fail "the downloaded package is not left in TEMP"
expect_eq "$(demo_db_tag)" BASE/0001 "the database tag"
echo "PASSED"
