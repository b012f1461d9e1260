#!/usr/bin/env bash
# The start of the updater after a power cut stopped a swap: the Linux program, or with a
# second argument the Windows program under Wine. The swap's record and the folder are left
# as the cut left them; the updater, started with nothing on its input, ends the swap before
# its check (completing it when the new program is whole, else putting the backup back) and
# then finds the program current or offers the update as usual.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:-}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
if [ -n "$WINDOWS_EXE" ]; then
  name=windows_power_cut updater=("$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe)
else
  name=linux_power_cut updater=(./VUZure_zidarivozi)
fi
LOG="VUZure_zidarivozi.log"
PACKAGE=VOG_20261217_2201_a1b2c3.tmp
BACKUP=VOG20261217_2201.exe

# cut_swap STEP: the folder as a swap cut at STEP leaves it, with its record.
cut_swap() {
  local step=$1 new="$DEMO_WORK/release/VOG.exe"
  mkdir -p "$DEMO_INSTALL/TEMP"
  mv "$DEMO_INSTALL/VOG.exe" "$DEMO_INSTALL/$BACKUP"
  case $step in
    renomeado) cp "$new" "$DEMO_INSTALL/TEMP/$PACKAGE" ;;
    movido) cp "$new" "$DEMO_INSTALL/VOG.tmp" ;;
    estragado) cp "$new" "$DEMO_INSTALL/TEMP/$PACKAGE" && printf 'x' >>"$DEMO_INSTALL/TEMP/$PACKAGE" ;;
  esac
  {
    printf 'VUZure swap journal v1\nprograma=VOG.exe\ncopia=%s\npacote=%s\nmovido=VOG.tmp\n' "$BACKUP" "$PACKAGE"
    printf 'tamanho=%s\nsha256=%s\npasso=iniciado\npasso=renomeado\n' "$(stat -c %s "$new")" "$(sha256sum "$new" | cut -c1-64)"
    [ "$step" != movido ] || printf 'passo=movido\n'
  } >"$DEMO_INSTALL/VUZure_zidarivozi.troca"
}

start_updater() {
  (cd "$DEMO_INSTALL" && VUZURE_UI=text timeout 180 "${updater[@]}" </dev/null >"$DEMO_WORK/out.txt" 2>&1) || true
}
expect_log() { grep -qF -- "$1" "$DEMO_INSTALL/$LOG" || { cat "$DEMO_INSTALL/$LOG" "$DEMO_WORK/out.txt"; fail "$2: no log line with '$1'"; }; }
version() { "$E2E_BUILD/tools/vuzure-pe-version" "$1"; }

for step in renomeado movido estragado; do
  echo "== cut after the step \"$step\""
  DEMO_UPDATER=$WINDOWS_EXE demo_setup "$E2E_BUILD/e2e/$name-$step" "$E2E_BUILD"
  cut_swap "$step"
  start_updater
  expect_log "Troca interrompida encontrada (passo \"${step/estragado/renomeado}\")" "the record found"
  [ ! -e "$DEMO_INSTALL/VUZure_zidarivozi.troca" ] || fail "the record is still there"
  if [ "$step" = estragado ]; then
    expect_log "Troca interrompida desfeita: a cópia $BACKUP voltou a ser VOG.exe" "the backup put back"
    expect_eq "$(version "$DEMO_INSTALL/VOG.exe")" 1.0.0.5 "the program after the cut"
    # The window came up as usual and offered the update again.
    grep -q '^Focus: Atualizar' "$DEMO_WORK/out.txt" || { cat "$DEMO_WORK/out.txt"; fail "no update offered"; }
  else
    expect_log "Troca interrompida completada" "the swap completed"
    expect_eq "$(version "$DEMO_INSTALL/VOG.exe")" 1.0.0.6 "the program after the cut"
    expect_eq "$(version "$DEMO_INSTALL/$BACKUP")" 1.0.0.5 "the backup"
    [ ! -e "$DEMO_INSTALL/VOG.tmp" ] || fail "the package is still in the folder"
    # The check ran after it, against the program now in place.
    grep -q '^Label2: Seu VUZure está com a última versão\.\.\.' "$DEMO_WORK/out.txt" ||
      { cat "$DEMO_WORK/out.txt"; fail "the check did not run after the swap was completed"; }
  fi
  demo_teardown
done
echo "PASSED"
