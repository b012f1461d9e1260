#!/usr/bin/env bash
# The Windows program under Wine sharing a release through a shared folder that Windows names
# the way a company's stations do, each with its own installation (a module given with "/C");
# E2E_SHARED_FOLDER_FORM says which name:
#   unc    SharedFolder=\\vuzure-servidor\atualizacoes\..., Wine's dosdevices/unc/<server>/<share>
#   drive  SharedFolder=<letter>:\..., a mapped drive: Wine's dosdevices/<letter>:
# In each: one station downloads and publishes into the share's (or drive's) root, the next
# takes the package from there; a package changed by one byte there is refused, downloaded and
# replaced; then, while another program holds a release's lock file, two stations started
# together wait, and once it dies one downloads and the other takes what it published; last, a
# station whose server or drive is missing (not shared, not mapped for its user) downloads.
E2E_BUILD=${1:?linux build folder}
WINDOWS_EXE=${2:?the Windows program}
SCENARIO=${E2E_SHARED_FOLDER_FORM:?unc or drive}
. "$(dirname "$0")/e2e-lib.sh"
. "$(dirname "$0")/stations-lib.sh"
export WINEPREFIX="${WINEPREFIX:-${VUZURE_WINEPREFIX:-$HOME/.vuzure-wine}}"
WINE_RUN=$E2E_ROOT/scripts/lib/wine-run
DOSDEVICES=$WINEPREFIX/dosdevices
[ -d "$DOSDEVICES" ] || fail "no Wine prefix at $WINEPREFIX"

# Absolute: the prefix's links point at it.
WORK=$(cd "$E2E_BUILD" && pwd)/e2e/windows_shared_$SCENARIO
SENT_LOG=$WORK.sent
SHARE=$WORK.compartilhamento # the folder the server machine shares
mkdir -p "$E2E_BUILD/e2e"
rm -f "$SENT_LOG"

# The prefix is shared with the other Windows tests: whatever this test adds to its devices
# goes again at its end, however it ends.
ADDED=()
HOLDER_PID=
MISSING_SERVER=
cleanup() {
  local rc=$? path
  [ -z "$HOLDER_PID" ] || kill -KILL "$HOLDER_PID" 2>/dev/null || true
  [ -z "$MISSING_SERVER" ] || rm -rf "$MISSING_SERVER"
  for path in "${ADDED[@]}"; do
    if [ -L "$path" ]; then rm -f "$path"; else rmdir "$path" 2>/dev/null || true; fi
  done
  demo_teardown
  exit "$rc"
}
trap cleanup EXIT

# add_device PATH [TARGET]: a folder (or a link to TARGET) the test adds under dosdevices.
add_device() {
  [ ! -e "$1" ] && [ ! -L "$1" ] || fail "$1 is there already"
  if [ $# -eq 2 ]; then ln -s "$2" "$1"; else mkdir "$1"; fi
  ADDED=("$1" "${ADDED[@]}")
}

# A run killed outright leaves its links to this test's own folder: they are taken back first.
find "$DOSDEVICES" -maxdepth 3 -type l -lname "$SHARE" -delete
[ ! -d "$DOSDEVICES/unc/vuzure-servidor" ] || rmdir "$DOSDEVICES/unc/vuzure-servidor" 2>/dev/null || true
rm -rf "$SHARE"
mkdir -p "$SHARE"
case $SCENARIO in
unc)
  # Wine opens \\server\share\rest as dosdevices/unc/server/share/rest, the server and share
  # looked up without regard to case.
  [ -d "$DOSDEVICES/unc" ] || add_device "$DOSDEVICES/unc"
  [ ! -e "$DOSDEVICES/unc/vuzure-servidor" ] || fail "the prefix already has the server vuzure-servidor"
  add_device "$DOSDEVICES/unc/vuzure-servidor"
  add_device "$DOSDEVICES/unc/vuzure-servidor/atualizacoes" "$SHARE"
  ROOT='\\VUZURE-SERVIDOR\Atualizacoes'
  MISSING='\\vuzure-ausente\atualizacoes'
  # Wine would make a missing server's name as a folder if asked to; what a run leaves there
  # goes too.
  [ ! -e "$DOSDEVICES/unc/vuzure-ausente" ] || fail "the prefix already has the server vuzure-ausente"
  MISSING_SERVER=$DOSDEVICES/unc/vuzure-ausente
  TOP=$ROOT # the share itself, as the README's example
  ;;
drive)
  letter='' unmapped=''
  for l in s t u v w x y; do
    if [ ! -e "$DOSDEVICES/$l:" ] && [ ! -L "$DOSDEVICES/$l:" ] && [ ! -e "$DOSDEVICES/$l::" ]; then
      if [ -z "$letter" ]; then letter=$l; else unmapped=$l && break; fi
    fi
  done
  [ -n "$letter" ] && [ -n "$unmapped" ] || fail "no free drive letters in the prefix"
  add_device "$DOSDEVICES/$letter:" "$SHARE"
  ROOT="${letter^^}:"
  TOP="$ROOT\\"
  MISSING="${unmapped^^}:\\atualizacoes"
  ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

DEMO_MODULE=modulo DEMO_UPDATER=$WINDOWS_EXE DEMO_FTP_FAULT=none DEMO_FTP_FAULT_ARGS="--sent-log $SENT_LOG" \
  demo_setup "$WORK" "$E2E_BUILD"
export VUZURE_FTP_MODE=passive
VERSION=$(head -1 "$DEMO_SITE/vmodulo.ini" | tr -dc 0-9)
[ -n "$VERSION" ] || fail "the site announces no version"

# How many times the server sent the release's large file: RETRs of signature and checksum
# files are a few dozen bytes.
packages_sent() { awk '$3 > 4096 { n++ } END { print n + 0 }' "$SENT_LOG" 2>/dev/null || echo 0; }
log_of() { echo "$DEMO_WORK/estação $1/VUZure_zidarivozi.log"; }

# start_station ID [FOLDER_UNDER_ROOT]: its own installation, the shared folder given in the
# Windows form (the share's or drive's root without a folder).
start_station() {
  local shared=$TOP
  [ -z "${2:-}" ] || shared="$ROOT\\$2"
  [ "${2:-}" != missing ] || shared=$MISSING
  station_start "$1" "$(stations_copy "$1")" env "VUZURE_SHARED_FOLDER=$shared" \
    "$WINE_RUN" ./VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe
}

# run_alone ID [FOLDER_UNDER_ROOT]: one station from start to end, its swap script ended.
run_alone() {
  start_station "$1" "${2:-}"
  station_wait_ready "$1"
  station_press "$1" Atualizar
  station_finish "$1" 300
  wait_until_quiet 120 || fail "station $1's swap script did not end"
  expect_updated "$1"
}

# expect_updated ID: the new program in place and started by the swap script, TEMP empty.
expect_updated() {
  local folder="$DEMO_WORK/estação $1"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$folder/modulo.exe")" 1.0.0.6 "station $1's program"
  [ -e "$folder/modulo.exe.ran" ] || fail "station $1: the new program was not started"
  [ ! -e "$folder/ATUALIZA.bat" ] || fail "station $1: the swap script did not delete itself"
  expect_eq "$(ls -A "$folder/TEMP")" "" "station $1's TEMP"
  ! grep -Eq '^(Error|Attention|Message) box' "${STATION_OUT[$1]}" || fail "station $1 showed a box"
}

# expect_published RELEASE_FOLDER: the release's files stand in the Linux folder behind the
# share, whole, with nothing left under a temporary name.
expect_published() {
  cmp "$1/modulo.tmp" "$DEMO_FTP/modulo.tmp" || fail "$1: the shared package"
  cmp "$1/modulo.tmp.sig" "$DEMO_FTP/modulo.tmp.sig" || fail "$1: the shared signature"
  grep -q "^$(sha256sum <"$DEMO_FTP/modulo.tmp" | cut -d' ' -f1)  modulo.tmp\$" "$1/modulo.tmp.sha256" ||
    fail "$1: the shared checksum"
  expect_eq "$(find "$SHARE" -name '*.parcial' | wc -l)" 0 "$1: files left under a temporary name"
}

# The Windows program's text front-end ends its lines with CR LF.
CR=$'\r'
downloaded() { grep -q 'esta estação baixa a versão' "$(log_of "$1")"; }
took() { grep -q 'Pasta compartilhada: pacote conferido' "$(log_of "$1")"; }

# One after the other: the first downloads and publishes, the second copies.
run_alone 1
run_alone 2
release="$SHARE/modulo.exe/$VERSION"
downloaded 1 || fail "station 1 did not download"
expect_published "$release"
[ ! -e "$release/baixando.progresso" ] || fail "the progress file was left"
took 2 || fail "station 2 did not take the package from the shared folder"
! downloaded 2 || fail "station 2 downloaded"
grep -Eq "^Status: Copiando da pasta compartilhada\\.\\.\\.$CR?\$" "${STATION_OUT[2]}" || fail "station 2's status bar"
expect_eq "$(packages_sent)" 1 "large files the FTP server sent"

# One byte changed in the shared package, its signature left: refused, downloaded, and the
# package replaced by the verified one under its name.
printf '\x00' | dd of="$release/modulo.tmp" bs=1 seek=8192 conv=notrunc status=none
run_alone 3
grep -q 'Pasta compartilhada: pacote ignorado' "$(log_of 3)" || fail "station 3: the refusal is not in the log"
downloaded 3 || fail "station 3 did not download"
expect_published "$release"
expect_eq "$(packages_sent)" 2 "large files the FTP server sent"

# Another program holds the lock file of an empty release folder: two stations started
# together wait; once it dies one of them downloads, and the other takes its package.
release="$SHARE/juntas/modulo.exe/$VERSION"
mkdir -p "$release"
: >"$release/baixando.trava"
x86_64-w64-mingw32-gcc -municode -O1 -s -static -o "$DEMO_WORK/holder.exe" \
  "$E2E_ROOT/tests/fixtures/file_holder.c" || fail "the lock holder did not build"
lock_windows="$ROOT\\juntas\\modulo.exe\\$VERSION\\baixando.trava"
(cd "$DEMO_WORK" && LC_ALL=pt_BR.UTF-8 WINEDEBUG=-all exec wine ./holder.exe "$lock_windows" 900 >/dev/null 2>&1) &
HOLDER_PID=$!
end=$((SECONDS + 120))
until [ -e "$release/baixando.trava.held" ]; do
  kill -0 "$HOLDER_PID" 2>/dev/null || fail "the lock holder ended without holding $lock_windows"
  [ "$SECONDS" -lt "$end" ] || fail "the lock holder did not take $lock_windows"
  sleep 0.1
done
for id in 4 5; do start_station "$id" juntas; done
station_wait_ready 4 5
for id in 4 5; do station_press "$id" Atualizar; done
for id in 4 5; do
  station_wait_line "$id" "^Label2: Aguardando outra estação baixar a atualização\\.\\.\\.$CR?\$" 120 ||
    fail "station $id did not wait for the lock's holder"
done
kill -KILL "$HOLDER_PID"
wait "$HOLDER_PID" 2>/dev/null || true
HOLDER_PID=
rm -f "$release/baixando.trava.held"
for id in 4 5; do station_finish "$id" 300; done
wait_until_quiet 120 || fail "a swap script did not end"
n_downloaded=0 n_took=0
for id in 4 5; do
  expect_updated "$id"
  downloaded "$id" && n_downloaded=$((n_downloaded + 1))
  took "$id" && n_took=$((n_took + 1))
done
expect_eq "$n_downloaded" 1 "stations started together that downloaded"
expect_eq "$n_took" 1 "stations started together that took the package from the folder"
expect_published "$release"
expect_eq "$(packages_sent)" 3 "large files the FTP server sent"

# A folder Windows cannot reach: the station downloads as if there were none.
run_alone 6 missing
grep -q 'Pasta compartilhada inacessível, download direto' "$(log_of 6)" ||
  fail "station 6: the log does not say the folder was unreachable"
[ -z "$MISSING_SERVER" ] || [ ! -e "$MISSING_SERVER" ] || fail "station 6 made the missing server's folder"
expect_eq "$(packages_sent)" 4 "large files the FTP server sent"
echo "PASSED"
