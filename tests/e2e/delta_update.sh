#!/usr/bin/env bash
# A module updated through a delta from the installed version, with the Linux program or,
# given one, the Windows program under Wine: the FTP folder holds the package, its compressed
# copy and the delta from 1.0.0.5, each signed; only the delta travels, and the program put in
# place is byte for byte the published one. A part of the package an earlier run left in TEMP
# gives way to the rebuilt package.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:-}
. "$(dirname "$0")/e2e-lib.sh"
trap demo_teardown EXIT
if [ -n "$WINDOWS_EXE" ]; then
  DEMO_PREVIOUS=1 DEMO_PACKAGE_KIB=2048 DEMO_MODULE=modulo DEMO_UPDATER=$WINDOWS_EXE \
    demo_setup "$E2E_BUILD/e2e/windows_delta" "$E2E_BUILD"
  mkdir -p "$DEMO_INSTALL/TEMP" && head -c 4096 "$DEMO_WORK/release/modulo.exe" >"$DEMO_INSTALL/TEMP/modulo.tmp"
  run_updater "$DEMO_WORK/out.txt" "$E2E_ROOT/scripts/lib/wine-run" ./VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe
else
  DEMO_PREVIOUS=1 DEMO_PACKAGE_KIB=2048 DEMO_MODULE=modulo demo_setup "$E2E_BUILD/e2e/linux_delta" "$E2E_BUILD"
  mkdir -p "$DEMO_INSTALL/TEMP" && head -c 4096 "$DEMO_WORK/release/modulo.exe" >"$DEMO_INSTALL/TEMP/modulo.tmp"
  run_updater "$DEMO_WORK/out.txt" ./VUZure_zidarivozi /C modulo.tmp vmodulo.ini modulo.exe
fi
log="$DEMO_INSTALL/VUZure_zidarivozi.log"
[ -e "$DEMO_FTP/modulo.tmp.1005.zstpatch.sig" ] || fail "the publisher made no signed delta"
grep -q '^Status: Montando a nova versão do programa...' "$DEMO_WORK/out.txt" ||
  fail "the status bar never said the program was being rebuilt"
wait_for_version "$DEMO_INSTALL/modulo.exe" 1.0.0.6 60 || fail "modulo.exe was not replaced by 1.0.0.6"
cmp -s "$DEMO_INSTALL/modulo.exe" "$DEMO_WORK/release/modulo.exe" ||
  fail "the program put in place is not the published one"
delta_size=$(stat -c %s "$DEMO_FTP/modulo.tmp.1005.zstpatch")
dotted() { printf '%s' "$1" | rev | sed 's/[0-9]\{3\}/&./g; s/\.$//' | rev; }
line="Pacote por diferença da versão 1005: $(dotted "$delta_size") bytes em vez de $(dotted $((2048 * 1024)))"
grep -qF -- "$line" "$log" || { cat "$log"; fail "no log line '$line'"; }
! grep -qF "deixado de lado" "$log" || fail "a way was given up"
! grep -qF "modulo.tmp.zst" "$log" || fail "the compressed package was fetched as well"
wait_until_quiet 60 || fail "a process of the update did not end"
[ -z "$(ls "$DEMO_INSTALL/TEMP")" ] || fail "TEMP keeps $(ls "$DEMO_INSTALL/TEMP")"
echo "PASSED"
