#!/usr/bin/env bash
# The Windows program under Wine finds its Firebird client, or says in the update log why it
# cannot. A client that cannot serve gives the "Atenção" box, unchanged, and nothing is
# replaced. One case a row:
#   missing      neither gds32.dll nor fbclient.dll is there
#   other-bits   gds32.dll is a 32-bit DLL beside this x86-64 program
#   no-entry     gds32.dll lacks the entry points after the first
#   fbclient     only fbclient.dll, as newer Firebird installations ship it: the update runs
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT

FAULTS=${VUZURE_CLIENT_FAULTS_DIR:-}
[ -f "$FAULTS/client_32bit.dll" ] && [ -f "$FAULTS/client_partial.dll" ] ||
  fail "the client fault DLLs are not built (VUZURE_CLIENT_FAULTS_DIR=$FAULTS)"

# case | client files (SOURCE>NAME, NAME relative to the program's folder) | the folder the
# program is started from, relative to its own | the update log's line on the connection
not_found="Banco: conexão falhou: gds32.dll não encontrada (erro 126); fbclient.dll não encontrada (erro 126)"
CASES=(
  "missing|||$not_found"
  "other-bits|$FAULTS/client_32bit.dll>gds32.dll||Banco: conexão falhou: gds32.dll é de 32 bits; este programa é de 64 bits (erro 193)"
  "no-entry|$FAULTS/client_partial.dll>gds32.dll||Banco: conexão falhou: gds32.dll não tem a função isc_detach_database (erro 127)"
  "fbclient|$GDS32_DLL>fbclient.dll||Banco: conectado"
)

run_case() {
  local name=$1 files=$2 start_in=$3 log_line=$4
  echo "==== case $name"
  DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_client/$name" "$E2E_BUILD"
  local file
  for file in $files; do
    mkdir -p "$(dirname "$DEMO_INSTALL/${file#*>}")"
    cp "${file%>*}" "$DEMO_INSTALL/${file#*>}"
  done
  serve_script "create table demo_log (id integer)" "" "FIM"
  cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"

  run_updater "$DEMO_WORK/out.txt" bash -c 'cd "$1" && shift && exec "$@"' start-in \
    "$DEMO_INSTALL/$start_in" "$E2E_ROOT/scripts/lib/wine-run" "$DEMO_INSTALL/VUZure_zidarivozi.exe"
  grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "$name: the download did not complete"
  local log="$DEMO_INSTALL/VUZure_zidarivozi.log"
  tr -d '\r' <"$log" | grep -qF -- "$log_line" || { cat "$log"; fail "$name: no log line '$log_line'"; }
  if [ "$name" = fbclient ]; then
    ! grep -q '^Attention box\|^Error box' "$DEMO_WORK/out.txt" || fail "$name: a box was shown"
    wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "$name: VOG.exe was not replaced"
    expect_eq "$(demo_db_tag)" BASE/0002 "$name: the database tag"
  else
    expect_lines "$DEMO_WORK/out.txt" "${ATTENTION_LINES[@]}"
    grep -q '^Window closed' "$DEMO_WORK/out.txt" || fail "$name: the program did not end by itself"
    wait_until_quiet 60 || fail "$name: processes the updater started still run"
    cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "$name: VOG.exe was changed"
    [ -z "$(backup_of VOG)" ] || fail "$name: a backup was made"
    [ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "$name: a swap script was written"
    expect_eq "$(demo_db_tag)" BASE/0001 "$name: the database tag"
  fi
  demo_teardown
}

for row in "${CASES[@]}"; do
  IFS='|' read -r name files start_in log_line <<<"$row"
  run_case "$name" "$files" "$start_in" "$log_line"
done
echo "PASSED"
