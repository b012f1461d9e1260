#!/usr/bin/env bash
# The Windows program under Wine opens a database without table PR010: reading the tag
# fails, the standard error box shows the client library's own text (interpreted through
# the program's calls), the run stops there and nothing is replaced.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT
DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_no_tag_table" "$E2E_BUILD"
install_gds32
cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"
db_query "DROP TABLE PR010; COMMIT;" >/dev/null

# The window stays open after the error box: "Fechar" ends the program.
E2E_CLOSE_AFTER_FAILURE=1 run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not complete"
box=$(tr -d '\r' <"$DEMO_WORK/out.txt" | sed -n '/^Error box/,/^Box buttons/p')
[ -n "$box" ] || fail "no error box"
case $box in *"Table unknown"*PR010*) ;; *) fail "the error box lacks the server's text: $box" ;; esac
! grep -q '^Attention box' "$DEMO_WORK/out.txt" || fail "the connection was reported as failed"
cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "VOG.exe was changed"
[ -z "$(backup_of VOG)" ] || fail "a backup was made"
[ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "a swap script was written"
echo "PASSED"
