#!/usr/bin/env bash
# Several stations on one database, and several runs in one folder, with the Linux program:
#   five       five stations started together run the version's script exactly once and all
#              end swapped
#   killed     the station running the script is killed (SIGKILL) mid-script; the waiting one
#              runs it all and swaps
#   one-folder three runs started together in one folder: one swaps, the others are told an
#              update is already running there and change nothing
E2E_BUILD=${1:?linux build folder}
SCENARIO=${2:?five|killed|one-folder}
. "$(dirname "$0")/e2e-lib.sh"
. "$(dirname "$0")/stations-lib.sh"
trap demo_teardown EXIT
demo_setup "$E2E_BUILD/e2e/linux_stations_$SCENARIO" "$E2E_BUILD"
# pyftpdlib in active mode stops serving some sessions when several log in at once.
export VUZURE_FTP_MODE=passive
stations_counter_table
updater=./VUZure_zidarivozi

case $SCENARIO in
five)
  stations_script 1
  ids="1 2 3 4 5"
  for id in $ids; do station_start "$id" "$(stations_copy "$id")" "$updater"; done
  station_wait_ready $ids
  for id in $ids; do station_press "$id" Atualizar; done # the barrier: all windows were up
  for id in $ids; do station_finish "$id" 300; done
  wait_until_quiet 120 || fail "a swap script did not end"
  expect_eq "$(stations_counter)" 1 "the counter the script raises"
  expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
  ran=0
  for id in $ids; do
    folder="$DEMO_WORK/estação $id"
    expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$folder/VOG.exe")" 1.0.0.6 "station $id's VOG.exe"
    expect_eq "$(backups_in "$folder")" 1 "station $id's backups"
    expect_eq "$(ls -A "$folder/TEMP")" "" "station $id's TEMP"
    ! grep -Eq '^(Error|Attention|Message) box' "${STATION_OUT[$id]}" || fail "station $id showed a box"
    grep -q 'o script do banco será executado' "$folder/VUZure_zidarivozi.log" && ran=$((ran + 1))
  done
  expect_eq "$ran" 1 "stations that ran the script"
  ;;
killed)
  stations_script 3
  holder=$(stations_copy holder)
  waiter=$(stations_copy waiter)
  station_start holder "$holder" "$updater"
  station_wait_ready holder
  station_press holder Atualizar
  # Mid-script: the first statement is committed, two are to come.
  for _ in $(seq 600); do
    grep -q 'SQL: UPDATE CONTADOR.*-> gravado' "$holder/VUZure_zidarivozi.log" 2>/dev/null && break
    sleep 0.1
  done
  grep -q 'SQL: UPDATE CONTADOR.*-> gravado' "$holder/VUZure_zidarivozi.log" || fail "the holder never ran the script"
  # Held still mid-script, its connection open, until the other station waits for it; what
  # it committed so far stays.
  kill -STOP "${STATION_PID[holder]}"
  before=$(stations_counter)
  [ "$before" -ge 1 ] || fail "the holder committed nothing before it was held"
  station_start waiter "$waiter" "$updater"
  station_wait_ready waiter
  station_press waiter Atualizar
  station_wait_line waiter '^Label2: Aguardando outra estação terminar a atualização do banco de dados\.\.\.$' 120 ||
    fail "the second station did not wait for the first"
  kill -KILL "${STATION_PID[holder]}"
  station_finish holder 30
  station_finish waiter 300
  wait_until_quiet 120 || fail "a swap script did not end"
  expect_eq "$(stations_counter)" "$((before + 3))" "the counter (what the killed run committed, then the whole script)"
  expect_eq "$(demo_db_tag)" BASE/0002 "the database tag"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$waiter/VOG.exe")" 1.0.0.6 "the waiting station's VOG.exe"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$holder/VOG.exe")" 1.0.0.5 "the killed station's VOG.exe"
  expect_eq "$(backups_in "$holder")" 0 "the killed station's backups"
  grep -q 'Banco: a outra estação terminou após' "$waiter/VUZure_zidarivozi.log" || fail "the wait is not in the log"
  ;;
one-folder)
  stations_script 1
  stations_race_one_folder 120 "$updater"
  expect_eq "$("$E2E_BUILD/tools/vuzure-pe-version" "$DEMO_INSTALL/VOG.exe")" 1.0.0.6 "VOG.exe"
  expect_eq "$(backups_in "$DEMO_INSTALL")" 1 "backups"
  expect_eq "$(ls -A "$DEMO_INSTALL/TEMP")" "" "TEMP"
  expect_eq "$(stations_counter)" 1 "the counter"
  ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASSED"
