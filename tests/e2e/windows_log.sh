#!/usr/bin/env bash
# The Windows program's update log under Wine: a module update whose command line carries
# the passwords. The log holds the start line, the download, the swap script with the
# backup name and the end, each line ended by CR LF, and no password.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
DEMO_MODULE=modulo DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_log" "$E2E_BUILD"
log="$DEMO_INSTALL/VUZure_zidarivozi.log"
expect_log() { grep -qF -- "$1" "$log" || { cat "$log"; fail "$2: no log line with '$1'"; }; }

run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe \
  "$DEMO_FTP_PASSWORD" "$DEMO_FB_PASSWORD"
wait_for_version "$DEMO_INSTALL/modulo.exe" 1.0.0.6 60 || fail "modulo.exe was not replaced by 1.0.0.6"
backup=$(basename "$(backup_of modulo)")
[ -n "$backup" ] || fail "no dated backup of modulo.exe"
[ -f "$log" ] || fail "no log beside the program"
head -1 "$log" | grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Início: VUZure_zidarivozi 1\.0\.0\.5, programa modulo\.exe, versão instalada 1\.0\.0\.5' ||
  fail "the block does not begin with the start line: $(head -1 "$log")"
expect_log "/c modulo.tmp vmodulo.ini modulo.exe ******** ********" "the command line, masked"
expect_log "Tamanho anunciado: 16384 bytes" "the size announced"
expect_log "Download concluído: 16384 bytes gravados em" "the bytes written"
expect_log "Script de troca ATUALIZA.bat iniciado: modulo.exe passa a $backup" "the backup name"
expect_log "Fim: atualização concluída" "the end"
# Lines of the program end with CR LF, as the swap script's own lines do.
[ "$(grep -c $'\r$' "$log")" = "$(wc -l <"$log")" ] || fail "a line does not end with CR LF"
for password in "$DEMO_FTP_PASSWORD" "$DEMO_FB_PASSWORD"; do
  ! grep -qF -- "$password" "$log" || fail "a password reached the log"
done
echo "PASSED"
