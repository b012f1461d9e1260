#!/usr/bin/env bash
# The Windows program under Wine runs the database script while another connection holds
# PR010's row: the statements before the terminator run and stay, the tag cannot be written
# (the transaction does not wait for locks), the user is told "erro... CONTATE" with the
# support address, and the tag keeps its old value.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}

# What becomes of the installed program after the failed tag write: "swapped" (the run goes
# on to the swap script) or "kept" (the run stops before the swap and the old program stays).
PROGRAM_AFTER_FAILED_TAG_WRITE=kept

. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT
DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_locked" "$E2E_BUILD"
install_gds32
cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"
serve_script "create table demo_log (id integer, texto varchar(40))" "" \
  "insert into demo_log values (1, 'antes da trava')" "" \
  "FIM"
hold_pr010_lock

contact='erro... CONTATE WWW.VOGERP.EXAMPLE/SUPORTE'
if [ "$PROGRAM_AFTER_FAILED_TAG_WRITE" = kept ]; then
  # The window stays open after the message: "Fechar" ends the program.
  export E2E_CLOSE_AFTER_FAILURE=1 E2E_FAILURE_LINE="^Message box .*: $contact"
fi
run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
release_pr010_lock

grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not complete"
tr -d '\r' <"$DEMO_WORK/out.txt" | grep -qx "Message box \"[^\"]*\": $contact" ||
  fail "no message \"$contact\""
! grep -q '^Attention box' "$DEMO_WORK/out.txt" || fail "the connection was reported as failed"
expect_eq "$(demo_db_tag)" BASE/0001 "the database tag"
expect_eq "$(db_column 'SELECT TEXTO FROM DEMO_LOG;' TEXTO)" "ANTES DA TRAVA" \
  "the row committed before the tag write"
case $PROGRAM_AFTER_FAILED_TAG_WRITE in
swapped)
  wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "VOG.exe was not replaced by 1.0.0.6"
  [ -n "$(backup_of VOG)" ] || fail "no dated backup of VOG.exe"
  ;;
kept)
  cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "VOG.exe was changed"
  [ -z "$(backup_of VOG)" ] || fail "a backup was made"
  [ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "a swap script was written"
  ;;
*) fail "PROGRAM_AFTER_FAILED_TAG_WRITE is neither swapped nor kept" ;;
esac
echo "PASSED"
