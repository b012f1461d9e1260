#!/usr/bin/env bash
# An update that fails halfway: the FTP server drops the package transfer. The run stops
# with the error box, and the installed program is unchanged and still runs.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_FTP_FAULT=drop-data demo_setup "$E2E_BUILD/e2e/linux_transfer_dropped" "$E2E_BUILD"
cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"

E2E_CLOSE_AFTER_FAILURE=1 run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
grep -q '^Error box' "$DEMO_WORK/out.txt" || fail "no error box for the dropped transfer"
wait_until_quiet 60 || fail "processes the updater started still run"
cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "VOG.exe was changed"
[ -z "$(backup_of VOG)" ] || fail "a backup was made although the update failed"
[ ! -e "$DEMO_INSTALL/ATUALIZA.sh" ] && [ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "a swap script was written"
expect_eq "$(demo_db_tag)" BASE/0001 "the database tag"
# The installed program still runs.
(cd "$DEMO_INSTALL" && "$E2E_ROOT/scripts/lib/wine-run" ./VOG.exe still-here >/dev/null 2>&1) || fail "VOG.exe does not run"
grep -q still-here "$DEMO_INSTALL/VOG.exe.ran" || fail "VOG.exe did not run"
echo "PASSED"
