#!/usr/bin/env bash
# The Windows program under Wine, with the Firebird client beside it, when the database
# cannot be opened: the "Atenção" box with its four lines, then the program ends with
# nothing replaced and the tag unchanged. One case a row:
#   wrong-password   the server refuses the configured password
#   no-config        no ConfigPersonal.ini: the connection string is ":"
#   no-native-client gds32.dll is there but cannot load the client it hands calls to
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
trap demo_teardown EXIT

run_case() {
  local name=$1
  echo "==== case $name"
  DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_db_refused/$name" "$E2E_BUILD"
  install_gds32
  cp "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before"
  local secret=$VUZURE_DB_PASSWORD
  case $name in
  wrong-password) secret="wrong-$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
                  export VUZURE_DB_PASSWORD=$secret ;;
  no-config) rm "$DEMO_INSTALL/ConfigPersonal.ini" ;;
  no-native-client) export VUZURE_GDS32_NATIVE=libfbclient-not-installed.so.2 ;;
  esac

  run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe
  unset VUZURE_GDS32_NATIVE
  grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "$name: the download did not complete"
  expect_lines "$DEMO_WORK/out.txt" "${ATTENTION_LINES[@]}"
  grep -q '^Window closed' "$DEMO_WORK/out.txt" || fail "$name: the program did not end by itself"
  ! grep -qF -- "$secret" "$DEMO_WORK/out.txt" || fail "$name: the password was shown"
  cmp -s "$DEMO_INSTALL/VOG.exe" "$DEMO_WORK/VOG.exe.before" || fail "$name: VOG.exe was changed"
  [ -z "$(backup_of VOG)" ] || fail "$name: a backup was made"
  [ ! -e "$DEMO_INSTALL/ATUALIZA.bat" ] || fail "$name: a swap script was written"
  expect_eq "$(demo_db_tag)" BASE/0001 "$name: the database tag"
  demo_teardown
}

for name in wrong-password no-config no-native-client; do
  run_case "$name"
done
echo "PASSED"
