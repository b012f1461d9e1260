#!/usr/bin/env bash
# The Windows program under Wine updates VOG.exe with its own Firebird code against the test
# server: the database script runs upper-cased (only a to z: a quoted 'ação' is stored as
# 'AçãO'), a failing statement is skipped in silence, the tag is written, and the swap
# script puts the new program in place.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT
DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_update" "$E2E_BUILD"
install_gds32
serve_script "create table demo_log (id integer, texto varchar(40))" "" \
  "insert into demo_log values (1, 'ação')" "" \
  "insert into no_such_table values (1)" "" \
  "insert into demo_log" "  values (2, 'depois da falha')" "" \
  "FIM"

run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
! grep -q '^Attention box\|^Error box\|^Message box' "$DEMO_WORK/out.txt" || fail "a box was shown"
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "VOG.exe was not replaced by 1.0.0.6"
backup=$(backup_of VOG)
[ -n "$backup" ] || fail "no dated backup of VOG.exe"
expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "the backup's version"
expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
expect_eq "$(db_column 'SELECT ID, TEXTO FROM DEMO_LOG ORDER BY ID;' TEXTO | tr '\n' '|')" \
  "AçãO|DEPOIS DA FALHA|" "the rows the script inserted"
echo "PASSED"
