#!/usr/bin/env bash
# Stations of one site sharing a release through a shared folder, with the Linux program and
# the project's FTP server counting the bytes it sends:
#   five           five stations started together: all swap, the server sends the package once
#   no-keys        without ReleaseKeys the folder is left alone and the log says why
#   unreachable    the folder cannot be reached: the station downloads as before
#   read-only      the folder is a read-only file system: the station downloads as before
#   tampered       the shared package changed by one byte, or another signed program under its
#                  name: refused, downloaded, and the folder mended
#   killed-writing a half-written package left under a temporary name is never used, and is
#                  removed with the releases past the last three
#   killed-holding the downloading station is killed mid-transfer: the waiting one downloads
#                  itself
#   close-waiting  "Fechar" ends a station's wait for another one's download
#   transfer-fails the downloading station's transfer fails: the waiting one downloads itself
E2E_BUILD=${1:?linux build folder}
SCENARIO=${2:?scenario}
. "$(dirname "$0")/e2e-lib.sh"
. "$(dirname "$0")/stations-lib.sh"
SENT_LOG=$E2E_BUILD/e2e/linux_shared_$SCENARIO.sent
FAULTS=$E2E_BUILD/e2e/linux_shared_$SCENARIO.faults
mkdir -p "$E2E_BUILD/e2e"
rm -f "$SENT_LOG" "$FAULTS"
SHARED=$E2E_BUILD/e2e/linux_shared_$SCENARIO.pasta
cleanup() {
  local rc=$?
  if mountpoint -q "$SHARED"; then umount "$SHARED"; fi
  demo_teardown
  exit "$rc"
}
trap cleanup EXIT
DEMO_FTP_FAULT=none DEMO_FTP_FAULT_ARGS="--sent-log $SENT_LOG --fault-file $FAULTS" \
  demo_setup "$E2E_BUILD/e2e/linux_shared_$SCENARIO" "$E2E_BUILD"
rm -rf "$SHARED"
mkdir -p "$SHARED"
export VUZURE_FTP_MODE=passive VUZURE_SHARED_FOLDER=$SHARED
stations_counter_table
stations_script 1
updater=./VUZure_zidarivozi
package_size=$(stat -c %s "$DEMO_FTP/$DEMO_MODULE.tmp")

# How many times the server sent the release's large file (the package, or the smaller
# file that stands in for it): RETRs of signature and checksum files are a few dozen bytes.
packages_sent() {
  awk '$3 > 4096 { n++ } END { print n + 0 }' "$SENT_LOG" 2>/dev/null || echo 0
}

# What the server sent of the release's large files, "whole W part B": W transfers of a
# whole large file, and B bytes of the transfers cut short. A transfer is matched to a file by
# its count alone; the signature and checksum files, a few dozen bytes, are left out.
large_sent() {
  local sizes
  sizes=$(find "$DEMO_FTP" -maxdepth 1 -type f -size +4096c -printf '%s ')
  awk -v sizes="$sizes" 'BEGIN { split(sizes, s, " "); for (i in s) large[s[i]] = 1 }
    large[$3] { whole++; next }
    $3 > 1024 { part += $3 }
    END { printf "whole %d part %d\n", whole, part }' "$SENT_LOG" 2>/dev/null
}

# expect_large_sent EXPECTED WHAT: the server logs a transfer as it ends, which for one cut
# short by a dead station may come a moment after the scenario's own end.
expect_large_sent() {
  local end=$((SECONDS + 30))
  until [ "$(large_sent)" = "$1" ] || [ "$SECONDS" -ge "$end" ]; do sleep 0.1; done
  expect_eq "$(large_sent)" "$1" "$2"
}

# run_station ID [ENV...]: one station alone, from start to end.
run_station() {
  local id=$1 folder
  shift
  folder=$(stations_copy "$id")
  station_start "$id" "$folder" env "$@" "$updater"
  station_wait_ready "$id"
  station_press "$id" Atualizar
  station_finish "$id" 300 >/dev/null
}

# expect_updated ID: the station ends with the new program, one backup and an empty TEMP.
expect_updated() {
  local folder="$DEMO_WORK/estação $1"
  wait_until_quiet 120 || fail "a swap script did not end"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$folder/$DEMO_MODULE.exe")" 1.0.0.6 "station $1's program"
  expect_eq "$(ls -A "$folder/TEMP")" "" "station $1's TEMP"
  ! grep -Eq '^(Error|Attention|Message) box' "${STATION_OUT[$1]}" || fail "station $1 showed a box"
}

log_of() { echo "$DEMO_WORK/estação $1/VUZure_zidarivozi.log"; }
# The folder of the release the site announces: <SharedFolder>/<program>/<its number>.
release_folder() {
  local version_file
  version_file=$(grep -l "^BASE/0002" "$DEMO_SITE"/v*.ini | head -1)
  echo "$SHARED/$DEMO_MODULE.exe/$(head -1 "$version_file" | tr -dc 0-9)"
}

# holder_and_waiter: station "a" downloads slowly under the folder's lock (its faults from
# $1), station "b" waits for it.
holder_and_waiter() {
  echo "$1" >"$FAULTS"
  station_start a "$(stations_copy a)" env VUZURE_NETWORK_TIMEOUT="${2:-60}" "$updater"
  station_wait_ready a
  station_press a Atualizar
  for _ in $(seq 1200); do
    grep -q 'esta estação baixa a versão' "$(log_of a)" 2>/dev/null && break
    sleep 0.1
  done
  grep -q 'esta estação baixa a versão' "$(log_of a)" || fail "station a never took the lock"
  # Its transfer has begun under the fault: later sessions are faultless.
  for _ in $(seq 1200); do
    ls "$SHARED/$DEMO_MODULE.exe"/*/baixando.progresso >/dev/null 2>&1 && break
    sleep 0.1
  done
  ls "$SHARED/$DEMO_MODULE.exe"/*/baixando.progresso >/dev/null 2>&1 || fail "station a's transfer did not begin"
  : >"$FAULTS"
  station_start b "$(stations_copy b)" "$updater"
  station_wait_ready b
  station_press b Atualizar
  station_wait_line b '^Label2: Aguardando outra estação baixar a atualização\.\.\.$' 120 ||
    fail "station b did not wait for station a"
}

case $SCENARIO in
five)
  ids="1 2 3 4 5"
  for id in $ids; do station_start "$id" "$(stations_copy "$id")" "$updater"; done
  station_wait_ready $ids
  for id in $ids; do station_press "$id" Atualizar; done # the barrier: all windows were up
  for id in $ids; do station_finish "$id" 300; done
  downloaded=0 taken=0
  for id in $ids; do
    expect_updated "$id"
    grep -q 'esta estação baixa a versão' "$(log_of "$id")" && downloaded=$((downloaded + 1))
    grep -q 'Pasta compartilhada: pacote conferido' "$(log_of "$id")" && taken=$((taken + 1))
  done
  expect_eq "$downloaded" 1 "stations that downloaded"
  expect_eq "$taken" 4 "stations that took the package from the shared folder"
  expect_eq "$(packages_sent)" 1 "large files the FTP server sent"
  cmp "$(release_folder)/$DEMO_MODULE.tmp" "$DEMO_FTP/$DEMO_MODULE.tmp" || fail "the shared package"
  expect_eq "$(find "$SHARED" -name '*.parcial' | wc -l)" 0 "files left under a temporary name"
  ;;
no-keys)
  run_station 1 VUZURE_RELEASE_KEYS=
  expect_updated 1
  expect_eq "$(grep -c 'pasta compartilhada ignorada: sem ReleaseKeys, nada dela seria verificado' "$(log_of 1)")" 1 "the log's notice"
  expect_eq "$(ls -A "$SHARED")" "" "the shared folder"
  ;;
unreachable)
  rm -rf "$SHARED" && echo "não é uma pasta" >"$SHARED"
  run_station 1
  expect_updated 1
  grep -q 'Pasta compartilhada inacessível, download direto' "$(log_of 1)" || fail "the log does not say the folder was unreachable"
  rm -f "$SHARED"
  ;;
read-only)
  mount -t tmpfs -o ro,size=64k tmpfs "$SHARED" || exit 77
  run_station 1
  expect_updated 1
  grep -q 'Pasta compartilhada inacessível, download direto' "$(log_of 1)" || fail "the log does not say the folder was unusable"
  ;;
tampered)
  run_station first
  expect_updated first
  release=$(release_folder)
  # case: what lies in the folder under the package's name
  for case in one-byte other-program; do
    case $case in
    one-byte)
      printf '\x00' | dd of="$release/$DEMO_MODULE.tmp" bs=1 seek=$((package_size / 2)) conv=notrunc status=none
      ;;
    other-program)
      cp "$DEMO_INSTALL/$DEMO_MODULE.exe" "$release/$DEMO_MODULE.tmp"
      { printf '%s\n' "$DEMO_MODULE.tmp"; cat "$release/$DEMO_MODULE.tmp"; } |
        openssl dgst -sha256 -sign "$DEMO_WORK/keys/release-key.pem" -out "$release/$DEMO_MODULE.tmp.sig"
      ;;
    esac
    : >"$SENT_LOG"
    run_station "$case"
    expect_updated "$case"
    grep -q "Pasta compartilhada: pacote ignorado" "$(log_of "$case")" || fail "$case: the refusal is not in the log"
    expect_eq "$(packages_sent)" 1 "$case: large files the FTP server sent"
    cmp "$release/$DEMO_MODULE.tmp" "$DEMO_FTP/$DEMO_MODULE.tmp" || fail "$case: the shared package was not mended"
  done
  ;;
killed-writing)
  # What a station killed while publishing leaves: a part under its temporary name.
  release=$(release_folder)
  mkdir -p "$release"
  head -c $((package_size / 2)) "$DEMO_FTP/$DEMO_MODULE.tmp" >"$release/$DEMO_MODULE.tmp.4f2a9c.parcial"
  cp "$DEMO_FTP/$DEMO_MODULE.tmp.sig" "$release/$DEMO_MODULE.tmp.sig"
  # Older releases, of which the folder keeps the last three with this one.
  for old in 1002 1003 1004 1005; do
    mkdir -p "$SHARED/$DEMO_MODULE.exe/$old" && echo antigo >"$SHARED/$DEMO_MODULE.exe/$old/$DEMO_MODULE.tmp"
  done
  run_station 1
  expect_updated 1
  expect_eq "$(packages_sent)" 1 "large files the FTP server sent"
  ! grep -q 'Pasta compartilhada: copiando' "$(log_of 1)" || fail "a half-written package was copied"
  expect_eq "$(find "$SHARED" -name '*.parcial' | wc -l)" 0 "the dead station's part"
  expect_eq "$(ls "$SHARED/$DEMO_MODULE.exe" | tr '\n' ' ')" "1004 1005 1006 " "the releases kept"
  cmp "$(release_folder)/$DEMO_MODULE.tmp" "$DEMO_FTP/$DEMO_MODULE.tmp" || fail "the shared package"
  ;;
killed-holding)
  holder_and_waiter stall-data-large
  kill -KILL "${STATION_PID[a]}"
  station_finish a 30 >/dev/null
  station_finish b 300
  expect_updated b
  grep -q 'esta estação baixa a versão' "$(log_of b)" || fail "station b did not download itself"
  cmp "$(release_folder)/$DEMO_MODULE.tmp" "$DEMO_FTP/$DEMO_MODULE.tmp" || fail "the shared package"
  # The stall sends one 4 KiB piece to the holder before it dies; station b then fetches the
  # large file once, whole.
  expect_large_sent "whole 1 part 4096" "the large files the FTP server sent"
  ;;
close-waiting)
  holder_and_waiter stall-data-large
  station_press b Fechar
  station_finish b 60
  kill -KILL "${STATION_PID[a]}"
  station_finish a 30 >/dev/null
  wait_until_quiet 120 || fail "a process of the updater did not end"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$DEMO_WORK/estação b/$DEMO_MODULE.exe")" 1.0.0.5 "station b's program"
  grep -q 'Pasta compartilhada: espera interrompida' "$(log_of b)" || fail "the end of the wait is not in the log"
  # Only the holder's stalled piece: station b, closed while waiting, fetched no large file.
  expect_large_sent "whole 0 part 4096" "the large files the FTP server sent"
  ! grep -Eq '^(Error|Attention|Message) box' "${STATION_OUT[b]}" || fail "station b showed a box on closing"
  ;;
transfer-fails)
  holder_and_waiter stall-data-large 20
  station_finish a 300 >/dev/null
  station_finish b 300
  expect_updated b
  grep -q '^Error box' "${STATION_OUT[a]}" || fail "station a's transfer did not fail"
  grep -q 'esta estação baixa a versão' "$(log_of b)" || fail "station b did not download itself"
  cmp "$(release_folder)/$DEMO_MODULE.tmp" "$DEMO_FTP/$DEMO_MODULE.tmp" || fail "the shared package"
  # The holder gave up the compressed copy, then the package itself, each stalled after one
  # 4 KiB piece; station b fetched the large file once, whole.
  expect_large_sent "whole 1 part 8192" "the large files the FTP server sent"
  ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASSED"
