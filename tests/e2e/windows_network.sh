#!/usr/bin/env bash
# The Windows program under Wine updates VOG.exe in an installation on a file server, as
# many sites run the ERP: the package is downloaded there, the database script runs and the
# swap script renames and moves there. The share's folder has a blank and accents. One case
# a row:
#   drive  a mapped drive letter (a drive of Wine's dosdevices)
#   unc    a UNC path, \\servidor\vog (Wine's dosdevices/unc/servidor/vog)
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
. "$(dirname "$0")/windows_db-lib.sh"
prefix=${WINEPREFIX:-${VUZURE_WINEPREFIX:-$HOME/.vuzure-wine}}
[ -d "$prefix/dosdevices" ] || fail "no Wine prefix at $prefix"
# A letter no Wine prefix has by default; the share's name under unc.
drive_link="$prefix/dosdevices/s:"
unc_server="$prefix/dosdevices/unc/servidor"
unc_link="$unc_server/vog"
cleanup() {
  demo_teardown
  rm -f "$drive_link" "$unc_link"
  rmdir "$unc_server" 2>/dev/null || true
}
trap cleanup EXIT

# case | the program as the user starts it, from the share's root (the folder the link names)
CASES=(
  'drive|S:\VOG erp\VUZure_zidarivozi.exe'
  'unc|\\servidor\vog\VOG erp\VUZure_zidarivozi.exe'
)

run_case() {
  local name=$1 program=$2
  echo "==== case $name"
  DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/windows_network/$name/Gestão Contábil" "$E2E_BUILD"
  install_gds32
  serve_script "create table demo_log (id integer, texto varchar(40))" "" \
    "insert into demo_log values (1, 'Filial de São Paulo')" "" "FIM"
  rm -f "$drive_link" "$unc_link"
  case $name in
  drive) ln -s "$DEMO_WORK" "$drive_link" ;;
  unc) mkdir -p "$unc_server" && ln -s "$DEMO_WORK" "$unc_link" ;;
  esac

  run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" "$program"
  grep -q '^Status: Desconectado!' "$DEMO_WORK/out.txt" || fail "$name: the download did not end with Desconectado!"
  ! grep -q '^Attention box\|^Error box\|^Message box' "$DEMO_WORK/out.txt" ||
    { tr -d '\r' <"$DEMO_INSTALL/VUZure_zidarivozi.log"; fail "$name: a box was shown"; }
  expect_eq "$(demo_db_tag)" BASE/0002 "$name: the database tag"
  expect_eq "$(db_column "SELECT TEXTO FROM DEMO_LOG;" TEXTO)" "FILIAL DE SãO PAULO" \
    "$name: the row the script inserted"
  wait_for_version "$DEMO_INSTALL/VOG.exe" 1.0.0.6 60 || fail "$name: VOG.exe was not replaced by 1.0.0.6"
  local backup
  backup=$(backup_of VOG)
  [ -n "$backup" ] || fail "$name: no dated backup of VOG.exe"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$backup")" 1.0.0.5 "$name: the backup's version"
  wait_until_quiet 60 || fail "$name: processes the updater started still run"
  [ ! -e "$DEMO_INSTALL/TEMP/VOG.tmp" ] || fail "$name: the package is left in TEMP"
  demo_teardown
}

for row in "${CASES[@]}"; do
  [ -z "${ONLY_CASE:-}" ] || [ "${row%%|*}" = "$ONLY_CASE" ] || continue
  IFS='|' read -r name program <<<"$row"
  run_case "$name" "$program"
done
echo "PASSED"
