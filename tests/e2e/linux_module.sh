#!/usr/bin/env bash
# The Linux program with the text front-end updates a module given with "/C": the download
# into TEMP, no database step, and the swap by the shell script, which backs up the old
# program, puts the new one in place and deletes itself.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_MODULE=modulo demo_setup "$E2E_BUILD/e2e/linux_module" "$E2E_BUILD"

run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi /C modulo.tmp vmodulo.ini modulo.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
wait_for_version "$DEMO_INSTALL/modulo.exe" 1.0.0.6 30 || fail "modulo.exe was not replaced by 1.0.0.6"
backup=$(backup_of modulo)
[ -n "$backup" ] || fail "no dated backup of modulo.exe"
expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "the backup's version"
[ ! -e "$DEMO_INSTALL/TEMP/modulo.tmp" ] || fail "the package is still in TEMP"
for _ in $(seq 100); do [ -e "$DEMO_INSTALL/ATUALIZA.sh" ] || break; sleep 0.1; done
[ ! -e "$DEMO_INSTALL/ATUALIZA.sh" ] || fail "the swap script did not delete itself"
expect_eq "$(demo_db_tag)" BASE/0001 "the database tag (a module other than VOG.exe leaves it)"
echo "PASSED"
