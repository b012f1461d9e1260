#!/usr/bin/env bash
# Three runs of the Windows program under Wine started together in one installation folder
# (a module given with "/C"): one swaps through Wine's cmd.exe, the others are told an update
# is already running there and change nothing.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/e2e-lib.sh"
. "$(dirname "$0")/stations-lib.sh"
trap demo_teardown EXIT
DEMO_MODULE=modulo DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_one_folder" "$E2E_BUILD"
export VUZURE_FTP_MODE=passive

stations_race_one_folder 180 "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe
expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$DEMO_INSTALL/modulo.exe")" 1.0.0.6 "modulo.exe"
expect_eq "$(find "$DEMO_INSTALL" -maxdepth 1 -name 'modulo2*.exe' | wc -l)" 1 "backups"
expect_eq "$(ls -A "$DEMO_INSTALL/TEMP")" "" "TEMP"
[ -e "$DEMO_INSTALL/modulo.exe.ran" ] || fail "the new program was not started"
[ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "the swap script did not delete itself"
echo "PASSED"
