#!/usr/bin/env bash
# The update log of whole runs with the Linux build: a successful update whose database
# script has a failing statement (after a log that has grown past 1 MiB), a dropped
# download, a failed check (404), a refused name and a log that cannot be written. Each
# leaves the block support needs; no password used reaches any log.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
BASE="$E2E_BUILD/e2e/linux_log"
rm -rf "$BASE.keep"
mkdir -p "$BASE.keep"
: >"$BASE.keep/passwords"

LOG_NAME=VUZure_zidarivozi.log
log_file() { echo "$DEMO_INSTALL/$LOG_NAME"; }
# expect_log TEXT WHAT: a line of the log holds TEXT.
expect_log() { grep -qF -- "$1" "$(log_file)" || { cat "$(log_file)"; fail "$2: no log line with '$1'"; }; }

# Starts a scenario and remembers the passwords it uses.
scenario() {
  local name=$1
  demo_setup "$BASE/$name" "$E2E_BUILD"
  printf '%s\n%s\n' "$DEMO_FTP_PASSWORD" "$DEMO_FB_PASSWORD" >>"$BASE.keep/passwords"
}

# Keeps the scenario's logs for the password search, then stops its servers.
finish_scenario() {
  local name=$1
  mkdir -p "$BASE.keep/$name"
  find "$DEMO_INSTALL" -maxdepth 1 -type f -name "$LOG_NAME*" -exec cp {} "$BASE.keep/$name/" \;
  demo_teardown
}

# Runs the updater with nothing on its input: it answers its boxes and closes once idle.
run_unattended() {
  (cd "$DEMO_INSTALL" && VUZURE_UI=text timeout 120 "$@" </dev/null >"$DEMO_WORK/out.txt" 2>&1) || true
  cat "$DEMO_WORK/out.txt"
}

echo "== A successful update with a failing statement, after a log past 1 MiB"
scenario success
crlf "create table demo_log (id integer, texto varchar(40))" "" \
     "insert into no_such_table" "values (1)" "" \
     "insert into demo_log values (1, 'base 0002 aplicada')" "" "FIM" >"$DEMO_SITE/vBASE0002.ini"
demo_sign vBASE0002.ini
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' 'a' >"$(log_file)"
echo "the old block" >>"$(log_file)"
# The passwords on the command line, where a careless call could put them.
run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi /C VOG.tmp vVUZure.ini VOG.exe \
  "$DEMO_FTP_PASSWORD" "password=$DEMO_FB_PASSWORD"
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 30 || fail "VOG.exe was not replaced"
grep -q "the old block" "$(log_file).1" || fail "the old log was not kept as $LOG_NAME.1"
[ "$(stat -c %s "$(log_file)")" -lt 100000 ] || fail "the log did not begin anew"
head -1 "$(log_file)" | grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Início: VUZure_zidarivozi 1\.0\.0\.5, programa VOG\.exe, versão instalada 1\.0\.0\.5' ||
  fail "the block does not begin with the start line: $(head -1 "$(log_file)")"
expect_log "linha de comando: " "the command line"
expect_log "Verificação de versão: publicada 1006, instalada 1005" "the versions compared"
expect_log "Versões publicadas são verificadas: ReleaseKeys com 1 chave" "the keys"
expect_log "Assinatura conferida: vVUZure.ini" "the version file's signature"
expect_log "Assinatura conferida: vBASE0002.ini" "the script's signature"
expect_log "Assinatura conferida: VOG.tmp" "the package's signature"
expect_log "Download: servidor FTP 127.0.0.1:$VUZURE_FTP_PORT, usuário demo" "the FTP server"
expect_log "FTP: 230 " "the login's reply"
expect_log "FTP: 226 " "the transfer's reply"
expect_log "Tamanho anunciado: 16384 bytes" "the size announced"
expect_log "Download concluído: 16384 bytes gravados em" "the bytes written"
expect_log "Banco: conectando a $DEMO_FB_SERVER:$DEMO_DB como SYSDBA" "the database"
expect_log 'Banco: tag lida "BASE/0001", esperada "BASE/0002"' "the tags"
expect_log "SQL: INSERT INTO NO_SUCH_TABLE -> falhou: SQLCODE -204, GDS 335544569: " "the failing statement"
expect_log "Table unknown" "the server's message"
expect_log "SQL: INSERT INTO DEMO_LOG VALUES (1, 'BASE 0002 APLICADA') -> gravado" "a committed statement"
expect_log 'Banco: tag gravada "BASE/0002"' "the tag written"
backup=$(basename "$(backup_of VOG)")
[ -n "$backup" ] || fail "no backup"
expect_log "VOG.exe passa a $backup" "the backup name"
expect_log "Fim: atualização concluída" "the end"
finish_scenario success

echo "== A dropped download"
DEMO_FTP_FAULT=drop-data scenario dropped
E2E_CLOSE_AFTER_FAILURE=1 run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
expect_log "FTP: 426 Connection closed; transfer aborted." "the server's reply"
expect_log "Download falhou: " "the failed download"
expect_log "Atualização interrompida: " "the stopped run"
expect_log "Fim: atualização interrompida: " "the end"
finish_scenario dropped

echo "== A failed check (404)"
scenario not_found
rm "$DEMO_SITE/vVUZure.ini"
run_unattended ./VUZure_zidarivozi
expect_log "Verificação de versão: http://127.0.0.1:" "the address"
expect_log "Verificação de versão falhou: HTTP/1.1 404" "the status"
expect_log "Fim: " "the end"
finish_scenario not_found

echo "== A refused name"
scenario refused
E2E_CLOSE_AFTER_FAILURE=1 run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi /C "x|$DEMO_FTP_PASSWORD.tmp" vVUZure.ini VOG.exe
expect_log 'Atualização interrompida: Nome de arquivo inválido para a atualização: "x|********.tmp"' "the refused name"
expect_log "Fim: atualização interrompida: " "the end"
finish_scenario refused

echo "== A log that cannot be written"
scenario unwritable
# A read-only file; root writes to those, so for root a folder takes the file's place.
if [ "$(id -u)" = 0 ]; then
  mkdir "$(log_file)"
else
  echo "read-only" >"$(log_file)"
  chmod a-w "$(log_file)"
fi
run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi
wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 30 || fail "the update did not complete without its log"
expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
if [ -d "$(log_file)" ]; then
  [ -z "$(ls -A "$(log_file)")" ] || fail "something was written into the folder"
else
  expect_eq "$(cat "$(log_file)")" read-only "the read-only log"
fi
finish_scenario unwritable

echo "== No password in any log"
found=0
while read -r password; do
  [ -n "$password" ] || continue
  if grep -rlF -- "$password" "$BASE.keep" --exclude=passwords; then
    found=1
  fi
done <"$BASE.keep/passwords"
[ "$found" = 0 ] || fail "a password reached a log"
[ "$(find "$BASE.keep" -type f -name "$LOG_NAME" | wc -l)" -ge 4 ] || fail "a scenario left no log"
echo "PASSED"
