#!/usr/bin/env bash
# The demo's database step with the Linux build and the text front-end, against the server
# VUZURE_TEST_FIREBIRD names (3 by default, 4 from tests/lib/firebird4-chroot): the script's
# statements, the tag, and the log's lines of the step.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
demo_setup "$E2E_BUILD/e2e/linux_database${VUZURE_TEST_FIREBIRD:+_fb$VUZURE_TEST_FIREBIRD}" "$E2E_BUILD"

# The run is against the server this scenario was asked for, not whichever was running.
version=$(printf "SET LIST ON;\nSELECT RDB\$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS V FROM RDB\$DATABASE;\n" |
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" | awk '$1 == "V" { print $2 }')
case "$version" in
  "${VUZURE_TEST_FIREBIRD:-3}".*) echo "Firebird $version on $DEMO_FB_SERVER" ;;
  *) fail "the server is Firebird '$version', not ${VUZURE_TEST_FIREBIRD:-3}" ;;
esac

run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
rows=$(printf 'SET LIST ON;\nSELECT TEXTO, FONE FROM DEMO_LOG, PR010;\n' |
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" | awk '$1 == "TEXTO" || $1 == "FONE" { $1 = ""; print substr($0, 2) }' | paste -sd'|')
expect_eq "$rows" "BASE 0002 APLICADA|5511999990000" "what the script wrote"
log="$DEMO_INSTALL/VUZure_zidarivozi.log"
[ -f "$log" ] || fail "no update log"
steps=$(sed -n 's/.*\(Banco: \(conectado\|tag .*\)\|SQL: .*\)$/\1/p' "$log")
expected='Banco: conectado
Banco: tag lida "BASE/0001", esperada "BASE/0002"; o script do banco será executado
SQL: CREATE TABLE DEMO_LOG (ID INTEGER, TEXTO VARCHAR(40)) -> gravado
SQL: INSERT INTO DEMO_LOG VALUES (1, '"'BASE 0002 APLICADA'"') -> gravado
SQL: UPDATE PR010 SET FONE = '"'5511999990000'"' -> gravado
Banco: tag gravada "BASE/0002"'
expect_eq "$steps" "$expected" "the database step's lines in the log"
wait_until_quiet 30 || fail "the swap script's processes did not end"
echo "PASSED"
