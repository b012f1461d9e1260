#!/usr/bin/env bash
# The Windows program under Wine updates VOG.exe with its own Firebird code against the test
# server, and the swap script puts the new program in place. One case a row:
#   upgrade  the tag is older: the script runs upper-cased (only a to z: a quoted 'ação' is
#            stored as 'AçãO'), a failing statement is skipped in silence, the tag is written
#   current  the tag read from PR010 already equals the version file's: no statement runs
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT

run_case() {
  local name=$1
  echo "==== case $name"
  DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_update/$name" "$E2E_BUILD"
  install_gds32
  serve_script "create table demo_log (id integer, texto varchar(40))" "" \
    "insert into demo_log values (1, 'ação')" "" \
    "insert into no_such_table values (1)" "" \
    "insert into demo_log" "  values (2, 'depois da falha')" "" \
    "FIM"
  [ "$name" = current ] && db_query "UPDATE PR010 SET REGISTRO = 'BASE/0002'; COMMIT;" >/dev/null

  run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
  grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "$name: the download did not end with Desconectado!"
  ! grep -q '^Attention box\|^Error box\|^Message box' "$DEMO_WORK/out.txt" || fail "$name: a box was shown"
  wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "$name: VOG.exe was not replaced by 1.0.0.6"
  backup=$(backup_of VOG)
  [ -n "$backup" ] || fail "$name: no dated backup of VOG.exe"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "$name: the backup's version"
  expect_eq "$(demo_db_tag)" BASE/0002 "$name: the database tag"
  local tables
  tables=$(db_column "SELECT COUNT(*) AS N FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'DEMO_LOG';" N)
  if [ "$name" = upgrade ]; then
    expect_eq "$(db_column 'SELECT ID, TEXTO FROM DEMO_LOG ORDER BY ID;' TEXTO | tr '\n' '|')" \
      "AçãO|DEPOIS DA FALHA|" "$name: the rows the script inserted"
  else
    expect_eq "$tables" 0 "$name: tables the script would have made"
  fi
  demo_teardown
}

for name in upgrade current; do
  run_case "$name"
done
echo "PASSED"
