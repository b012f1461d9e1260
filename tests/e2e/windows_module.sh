#!/usr/bin/env bash
# The Windows program under Wine updates a module given with "/C": the download, then the
# swap run by Wine's cmd.exe, which backs up the old program, puts the new one in place,
# starts it and deletes itself.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_MODULE=modulo DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_module" "$E2E_BUILD"

run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
wait_for_version "$DEMO_INSTALL/modulo.exe" 1.0.0.6 60 || fail "modulo.exe was not replaced by 1.0.0.6"
backup=$(backup_of modulo)
[ -n "$backup" ] || fail "no dated backup of modulo.exe"
expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "the backup's version"
for _ in $(seq 150); do
  [ -e "$DEMO_INSTALL/modulo.exe.ran" ] && [ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] && break
  sleep 0.2
done
[ -e "$DEMO_INSTALL/modulo.exe.ran" ] || fail "the new program was not started"
[ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "the swap script did not delete itself"
expect_eq "$(demo_db_tag)" BASE/0001 "the database tag (a module other than VOG.exe leaves it)"
echo "PASSED"
