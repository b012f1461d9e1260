# Several updaters at once, each driven through its own text front-end: started apart,
# released together. Sourced after e2e-lib.sh.

declare -A STATION_PID STATION_FD STATION_OUT

# station_start ID FOLDER COMMAND...: starts the updater in FOLDER; its output goes to
# $DEMO_WORK/out-ID.txt, its presses come from station_press.
station_start() {
  local id=$1 folder=$2
  shift 2
  local fifo="$DEMO_WORK/in-$id"
  STATION_OUT[$id]="$DEMO_WORK/out-$id.txt"
  rm -f "$fifo" "${STATION_OUT[$id]}"
  mkfifo "$fifo"
  (cd "$folder" && E2E_RUN_MARK=$E2E_RUN_MARK VUZURE_UI=text exec "$@" <"$fifo" >"${STATION_OUT[$id]}" 2>&1) &
  STATION_PID[$id]=$!
  local fd
  exec {fd}>"$fifo"
  STATION_FD[$id]=$fd
}

# A station that has just ended has no reader on its input: the write then fails in a subshell
# that ignores SIGPIPE, never killing the test's own shell.
station_press() { (trap '' PIPE && echo "$2" >&"${STATION_FD[$1]}") 2>/dev/null || true; }

# station_wait_line ID PATTERN SECONDS: until the station's output has a line matching
# PATTERN (extended regular expression); false when it did not come in time.
station_wait_line() {
  local end=$((SECONDS + $3))
  until grep -Eq "$2" "${STATION_OUT[$1]}" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# station_wait_ready ID...: every window is up with "Atualizar" enabled.
station_wait_ready() {
  local id
  for id in "$@"; do
    station_wait_line "$id" '^Focus: Atualizar' 120 || fail "station $id: the window did not offer Atualizar"
  done
}

# station_finish ID SECONDS: presses "Fechar" when the run stopped on a box, and waits for
# the program to end; prints its output.
station_finish() {
  local id=$1 end=$((SECONDS + $2))
  while kill -0 "${STATION_PID[$id]}" 2>/dev/null; do
    if grep -Eq '^(Error|Attention|Message) box' "${STATION_OUT[$id]}"; then
      station_press "$id" Fechar
    fi
    [ "$SECONDS" -lt "$end" ] || fail "station $id did not end"
    sleep 0.1
  done
  wait "${STATION_PID[$id]}" || true
  exec {STATION_FD[$id]}>&-
  echo "---- station $id"
  cat "${STATION_OUT[$id]}"
}

# stations_race_one_folder QUIET_SECONDS COMMAND...: three runs of COMMAND in $DEMO_INSTALL,
# released together once every window is up. One must download and swap; the other two must
# be told that an update is already running in the folder.
stations_race_one_folder() {
  local quiet=$1 id swapped=0 told=0
  shift
  local busy='Já existe uma atualização em andamento nesta pasta'
  for id in 1 2 3; do station_start "$id" "$DEMO_INSTALL" "$@"; done
  station_wait_ready 1 2 3
  for id in 1 2 3; do station_press "$id" Atualizar; done # the barrier: all windows were up
  for id in 1 2 3; do station_finish "$id" 300; done
  wait_until_quiet "$quiet" || fail "the swap script did not end"
  for id in 1 2 3; do
    grep -q '^Status: Desconectado!' "${STATION_OUT[$id]}" && swapped=$((swapped + 1))
    grep -q "^Error box .*$busy" "${STATION_OUT[$id]}" && told=$((told + 1))
  done
  expect_eq "$swapped" 1 "runs that downloaded and swapped"
  expect_eq "$told" 2 "runs told that an update is running in the folder"
}

# The demo's database with a counter the version's script raises.
stations_counter_table() {
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" >/dev/null <<SQL
CREATE TABLE CONTADOR (N INTEGER);
COMMIT;
INSERT INTO CONTADOR VALUES (0);
COMMIT;
SQL
}

stations_counter() {
  printf 'SET LIST ON;\nSELECT N FROM CONTADOR;\n' |
    demo_isql "$DEMO_FB_SERVER:$DEMO_DB" | awk '$1 == "N" { print $2 }'
}

# stations_script BLOCKS: the version's script raises the counter in BLOCKS statements.
stations_script() {
  local i lines=()
  for i in $(seq "$1"); do lines+=("update contador set n = n + 1" ""); done
  crlf "${lines[@]}" FIM >"$DEMO_SITE/vBASE0002.ini"
  demo_sign vBASE0002.ini
}

# stations_copy ID: a station's own installation, a copy of the demo's, on the same database.
stations_copy() {
  local folder="$DEMO_WORK/estação $1"
  rm -rf "$folder"
  cp -a "$DEMO_INSTALL" "$folder"
  echo "$folder"
}

backups_in() { find "$1" -maxdepth 1 -name 'VOG2[0-9][0-9][0-9][0-9][0-9][0-9][0-9]_[0-9][0-9][0-9][0-9]*.exe' | wc -l; }
