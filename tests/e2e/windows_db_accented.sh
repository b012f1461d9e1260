#!/usr/bin/env bash
# The Windows program under Wine updates VOG.exe from an installation folder whose name has
# an accent ("Pasta Médica"), with its database file in a folder named with others ("Pasta
# ação/demonstração.fdb") on the server: the program finds ConfigPersonal.ini in its own
# folder, reads the accented DataBase path from the ANSI file and hands it to the client,
# runs the script, writes the tag, and the swap script renames and moves in that folder.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}

# The swap script is written in the OEM code page, the one the command interpreter reads it
# in: 850 in the users' locale, pt_BR, which the Windows programs of the tests run in.
CHECK_SWAP_IN_ACCENTED_FOLDER=yes
. "$(dirname "$0")/windows_db-lib.sh"
db_folder=
cleanup() {
  demo_teardown
  [ -z "$db_folder" ] || rm -rf "$db_folder"
}
trap cleanup EXIT
DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_accented/Pasta Médica" "$E2E_BUILD"
install_gds32

# The database moves to a folder with accents, which the server's user owns.
db_folder="$DEMO_DB_DIR/windows-db-$$"
install -d -o firebird -g firebird -m 0770 "$db_folder" "$db_folder/Pasta ação"
mv "$DEMO_DB" "$db_folder/Pasta ação/demonstração.fdb"
DEMO_DB="$db_folder/Pasta ação/demonstração.fdb"
# The ERP's configuration file is ANSI text (Windows-1252, Wine's code page here).
{ printf '[SISCONF]\r\n'; crlf "Servidor=$DEMO_FB_SERVER" "DataBase=$DEMO_DB"; } |
  iconv -f UTF-8 -t WINDOWS-1252 >"$DEMO_INSTALL/ConfigPersonal.ini"
serve_script "insert into pr010 (empresa) values ('Empresa de São Paulo')" "" "FIM"

run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "the download did not end with Desconectado!"
! grep -q '^Attention box\|^Error box\|^Message box' "$DEMO_WORK/out.txt" || fail "a box was shown"
expect_eq "$(db_column "SELECT EMPRESA FROM PR010 WHERE REGISTRO IS NULL;" EMPRESA)" \
  "EMPRESA DE SãO PAULO" "the row the script inserted"
expect_eq "$(db_column "SELECT REGISTRO FROM PR010 WHERE REGISTRO IS NOT NULL;" REGISTRO)" \
  BASE/0002 "the database tag"
if [ "$CHECK_SWAP_IN_ACCENTED_FOLDER" = yes ]; then
  wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "VOG.exe was not replaced by 1.0.0.6"
  [ -n "$(backup_of VOG)" ] || fail "no dated backup of VOG.exe"
fi
echo "PASSED"
