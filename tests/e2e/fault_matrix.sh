#!/usr/bin/env bash
# The fault matrix of the update: every row of fault_matrix.rows injects one fault into a
# whole update run (FTP, HTTP, file system, swap, Firebird) and checks the end state a user
# would find once the swap script has ended:
#   - the program under its name: the complete old or the complete new program, runnable;
#   - what the user saw: a failure never ends like a success;
#   - the package in TEMP;
#   - the database tag, where the run reaches the database.
#
#   fault_matrix.sh GROUP LINUX_BUILD [WINDOWS_EXE] [ROW_ID...]
#
# Rows of the group run one after another against servers shared by the group: one HTTP site
# and one FTP server that take their faults from files the row writes, and the Firebird
# server of the tests. Each row gets a fresh installation folder and a fresh database.
# A row marked "pending" documents a fault whose mend is still missing: its failure is
# reported but does not fail the suite, and it is reported when it starts to pass.
set -uo pipefail
FM_GROUP=${1:?group}
E2E_BUILD=$(cd "${2:?linux build folder}" && pwd)
FM_WINDOWS_EXE=${3:-}
shift $(($# < 3 ? $# : 3))
FM_ONLY=("$@")
FM_DIR=$(cd "$(dirname "$0")" && pwd)
if [ "$FM_GROUP" = windows ] && [ ! -f "$FM_WINDOWS_EXE" ]; then
  # scripts/test builds the Windows program and sets VUZURE_REQUIRE_WINDOWS_EXE.
  echo "the Windows program $FM_WINDOWS_EXE is not built"
  [ -n "${VUZURE_REQUIRE_WINDOWS_EXE:-}" ] && exit 1
  exit 77
fi
. "$FM_DIR/e2e-lib.sh"
set +e

FM_WORK="$E2E_BUILD/e2e/fault_matrix_$FM_GROUP"
demo_clean_leftovers "$FM_WORK"
mkdir -p "$FM_WORK/bin"
DEMO_WORK=$FM_WORK
: >"$FM_WORK/pids"
FM_RESULTS="$FM_WORK/results.txt"
: >"$FM_RESULTS"

# --- shared servers and programs ------------------------------------------------------------

fm_teardown() {
  fm_row_cleanup
  demo_teardown
}
trap fm_teardown EXIT

fm_suite_start() {
  local site="$FM_WORK/site" ftp="$FM_WORK/ftp"
  mkdir -p "$site" "$ftp"
  "$E2E_ROOT/scripts/lib/make-versioned-exe" "$FM_WORK/bin/old.exe" 1.0.0.5 1.0.0.5 || return 1
  "$E2E_ROOT/scripts/lib/make-versioned-exe" "$FM_WORK/bin/new.exe" 1.0.0.6 1.0.0.6 || return 1
  "$E2E_ROOT/scripts/lib/make-versioned-exe" "$FM_WORK/bin/older.exe" 1.0.0.4 1.0.0.4 || return 1
  if [ -n "$FM_WINDOWS_EXE" ]; then
    x86_64-w64-mingw32-gcc -municode -O1 -s -static -o "$FM_WORK/bin/holder.exe" \
      "$E2E_ROOT/tests/fixtures/file_holder.c" || return 1
  fi
  FM_SITE=$site FM_FTP=$ftp
  FM_REWRITES="$FM_WORK/http-rewrites" FM_FTP_FAULTS="$FM_WORK/ftp-faults"
  : >"$FM_REWRITES"
  : >"$FM_FTP_FAULTS"
  demo_firebird_start "$FM_WORK/fb" >/dev/null || return 1
  local http_port ftp_port
  http_port=$(demo_start_server http /usr/bin/python3 "$E2E_ROOT/tests/fixtures/http_server.py" "$site" \
    --rewrite-file "$FM_REWRITES") || return 1
  FM_FTP_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  ftp_port=$(demo_start_server ftp /usr/bin/python3 "$E2E_ROOT/tests/fixtures/ftp_fault_server.py" "$ftp" \
    --user demo --password "$FM_FTP_PASSWORD" --fault-file "$FM_FTP_FAULTS") || return 1
  FM_HTTP_PORT=$http_port FM_FTP_PORT=$ftp_port
}

# The published site and package, as every row starts from.
fm_publish() {
  rm -rf "${FM_SITE:?}"/* "${FM_FTP:?}"/*
  crlf 1006 BASE/0002 "Versão 1.0.0.6 do VOG erp:" "- notas fiscais mais rápidas" |
    iconv -f UTF-8 -t ISO-8859-1 >"$FM_SITE/vVUZure.ini"
  cp "$FM_SITE/vVUZure.ini" "$FM_SITE/vmodulo.ini"
  printf '1005' >"$FM_SITE/vVURuderevorod.ini"
  crlf "create table demo_log (id integer, texto varchar(40))" "" \
    "insert into demo_log values (1, 'base 0002 aplicada')" "" \
    "update pr010 set fone = '5511999990000'" "" "FIM" >"$FM_SITE/vBASE0002.ini"
  cp "$FM_WORK/bin/new.exe" "$FM_FTP/VOG.tmp"
  cp "$FM_WORK/bin/new.exe" "$FM_FTP/modulo.tmp"
  : >"$FM_REWRITES"
  : >"$FM_FTP_FAULTS"
}

fm_new_database() {
  DEMO_DB="$DEMO_DB_DIR/fault-matrix-$$-$1.fdb"
  rm -f "$DEMO_DB"
  demo_isql >/dev/null <<SQL
CREATE DATABASE '$DEMO_FB_SERVER:$DEMO_DB' DEFAULT CHARACTER SET ISO8859_1;
CREATE TABLE PR010 (EMPRESA VARCHAR(60), FONE VARCHAR(20), REGISTRO VARCHAR(20));
INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('Empresa Demo', 'BASE/0001');
COMMIT;
SQL
}

fm_sql() { demo_isql "$DEMO_FB_SERVER:$DEMO_DB"; }

# --- one row ---------------------------------------------------------------------------------

# Set up by fm_row_start, changed by a row's fault before the run.
#   ROW_FOLDER   the installation folder's name     ROW_MODULE  the program (VOG or modulo)
#   ROW_CWD      the updater's current folder       ROW_DURING  a function run while the updater runs
#   ROW_CLEANUP  commands run after the row, whatever happened
#   ROW_ENV      NAME=VALUE words added to the updater's environment
#   ROW_CHECK    a function run after the common checks: what it prints when it fails is
#                the row's note
fm_row_start() {
  local id=$1
  ROW_ID=$id
  ROW_WORK="$FM_WORK/rows/$id"
  rm -rf "$ROW_WORK"
  mkdir -p "$ROW_WORK"
  ROW_FOLDER="VOG erp" ROW_MODULE=VOG ROW_CWD="" ROW_DURING="" ROW_CLEANUP=() ROW_PROGRAM=linux ROW_MODE="" ROW_ENV=() ROW_CHECK=""
  ROW_SCRIPT_WAIT=90
  DEMO_INSTALL="" ROW_DB_SERVER=""
  fm_publish
  fm_new_database "$id"
}

fm_row_install() {
  DEMO_INSTALL="$ROW_WORK/$ROW_FOLDER"
  mkdir -p "$DEMO_INSTALL"
  if [ "$ROW_PROGRAM" = windows ]; then
    cp "$FM_WINDOWS_EXE" "$DEMO_INSTALL/VUZure_zidarivozi.exe"
  else
    cp "$E2E_BUILD/src/app/VUZure_zidarivozi" "$DEMO_INSTALL/"
  fi
  cp "$FM_WORK/bin/old.exe" "$DEMO_INSTALL/$ROW_MODULE.exe"
  { printf '[SISCONF]\r\n'; crlf "Servidor=${ROW_DB_SERVER:-$DEMO_FB_SERVER}" "DataBase=$DEMO_DB"; } >"$DEMO_INSTALL/ConfigPersonal.ini"
  [ -n "$ROW_CWD" ] || ROW_CWD=$DEMO_INSTALL
  mkdir -p "$ROW_CWD"
  export VUZURE_UPDATE_SITE="http://127.0.0.1:$FM_HTTP_PORT/"
  export VUZURE_SUPPORT_ADDRESS="www.vogerp.example/suporte"
  export VUZURE_FTP_HOST=127.0.0.1 VUZURE_FTP_PORT=$FM_FTP_PORT
  export VUZURE_FTP_USER=demo VUZURE_FTP_PASSWORD=$FM_FTP_PASSWORD
  export VUZURE_DB_USER=SYSDBA VUZURE_DB_PASSWORD=$DEMO_FB_PASSWORD
}

fm_row_cleanup() {
  local c
  for c in "${ROW_CLEANUP[@]}"; do eval "$c" >/dev/null 2>&1; done
  ROW_CLEANUP=()
}

fm_script_name() { [ "$ROW_PROGRAM" = windows ] && echo ATUALIZA.bat || echo ATUALIZA.sh; }

# Runs the updater with the text front-end: presses "Atualizar" once the window is up with it
# enabled, "Fechar" when it is not or when the run has stopped on a box; returns when the
# updater has ended.
# Whether a process runs with FOLDER as its current folder.
fm_runs_in() {
  python3 -c '
import os, sys
for pid in os.listdir("/proc"):
    try:
        if pid.isdigit() and os.readlink("/proc/%s/cwd" % pid) == sys.argv[1]:
            sys.exit(0)
    except OSError:
        pass
sys.exit(1)' "$1"
}

# A line to the updater's input; an updater that has ended already does not stop the driver.
fm_say() { (echo "$1" >&3) 2>/dev/null; }

fm_run() {
  local out="$ROW_WORK/out.txt" fifo="$ROW_WORK/input"
  mkfifo "$fifo"
  local cmd=(./VUZure_zidarivozi)
  if [ "$ROW_PROGRAM" = windows ]; then
    cmd=("$E2E_ROOT/scripts/lib/wine-run" "$DEMO_INSTALL/VUZure_zidarivozi.exe")
  else
    [ "$ROW_CWD" = "$DEMO_INSTALL" ] || cmd=("$DEMO_INSTALL/VUZure_zidarivozi")
  fi
  local program_path=$DEMO_INSTALL/${cmd[-1]##*/} base_cmd=("${cmd[@]}")
  [ "$ROW_MODULE" = VOG ] || cmd+=(/C modulo.tmp vmodulo.ini modulo.exe)
  # The swap script starts the updater again with "/F" to report a failure after the run.
  local relaunch="$ROW_WORK/relaunch.txt" watch_pid
  : >"$relaunch"
  python3 "$FM_DIR/fault_matrix_exec_watch.py" "$relaunch" "$program_path" >"$ROW_WORK/watch.out" 2>&1 &
  watch_pid=$!
  for _ in $(seq 100); do
    grep -q WATCHING "$ROW_WORK/watch.out" && break
    sleep 0.05
  done
  (cd "$ROW_CWD" && VUZURE_UI=text exec env "${ROW_ENV[@]}" "${cmd[@]}" <"$fifo" >"$out" 2>&1) &
  local pid=$!
  exec 3>"$fifo"
  local pressed="" closed="" during_pid=""
  for _ in $(seq 1800); do
    kill -0 "$pid" 2>/dev/null || break
    if [ -z "$pressed" ] && grep -q '^Window: ' "$out"; then
      if sed -n '/^Window: /,$p' "$out" | grep '^Enabled:' | tail -1 | grep -q 'Atualizar'; then
        fm_say Atualizar
        pressed=1
        if [ -n "$ROW_DURING" ]; then
          "$ROW_DURING" &
          during_pid=$!
        fi
      else
        fm_say Fechar
        pressed=0
      fi
    fi
    # After "Atualizar", a box means the run stopped or is about to end by itself; either
    # way "Fechar" ends a window left open.
    if [ "$pressed" = 1 ] && [ -z "$closed" ] &&
      sed -n '/^Focus: Atualizar/,$p' "$out" | grep -q '^\(Error\|Attention\|Message\) box'; then
      fm_say Fechar
      closed=1
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the updater did not end" >>"$out"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  exec 3>&-
  [ -z "$during_pid" ] || wait "$during_pid" 2>/dev/null
  # The swap script runs on after the updater: it deletes itself at its end.
  local script
  script="$ROW_CWD/$(fm_script_name)"
  for _ in $(seq $((ROW_SCRIPT_WAIT * 5))); do
    [ -e "$script" ] || break
    sleep 0.2
  done
  ROW_SCRIPT_LEFT=""
  [ ! -e "$script" ] || ROW_SCRIPT_LEFT=1
  # The script may still be starting the updater again: wait until nothing runs in its folder.
  for _ in $(seq 150); do
    fm_runs_in "$ROW_CWD" || break
    sleep 0.2
  done
  kill "$watch_pid" 2>/dev/null
  wait "$watch_pid" 2>/dev/null
  # What that start showed the user: the updater run again with the same arguments.
  local args
  while read -r args; do
    # shellcheck disable=SC2086
    (cd "$DEMO_INSTALL" && VUZURE_UI=text "${base_cmd[@]}" $args \
      </dev/null >>"$ROW_WORK/notice.txt" 2>&1)
  done < <(sort -u "$relaunch")
}

# --- what the row expects --------------------------------------------------------------------

fm_check_program() {
  local want=$1 exe="$DEMO_INSTALL/$ROW_MODULE.exe"
  [ -f "$exe" ] || { echo "no program under its name"; return 1; }
  case $want in
  old) cmp -s "$exe" "$FM_WORK/bin/old.exe" || { echo "the program is not the complete old one"; return 1; } ;;
  new) cmp -s "$exe" "$FM_WORK/bin/new.exe" || { echo "the program is not the complete new one"; return 1; } ;;
  esac
  if [ "$ROW_PROGRAM" = linux ]; then
    # A program that was runnable stays runnable: the new one takes the old one's mode.
    [ -z "$ROW_MODE" ] || [ "$(stat -c %a "$exe")" = "$ROW_MODE" ] ||
      { echo "the program's mode is $(stat -c %a "$exe"), not $ROW_MODE"; return 1; }
  elif [ "$want" = new ]; then
    # The script's last step starts the new program, which leaves its mark.
    [ -e "$exe.ran" ] || { echo "the new program was not started"; return 1; }
  fi
  return 0
}

fm_check_ui() {
  local want=$1 out="$ROW_WORK/out.txt"
  local failed=0 success=0
  grep -q '^\(Error\|Attention\) box\|^Message box.*: erro\|^Message box.*não' "$out" && failed=1
  # A failure the swap script reported by starting the updater again with "/F".
  if [ -s "$ROW_WORK/relaunch.txt" ]; then
    grep -q '^\(Error\|Attention\|Message\) box' "$ROW_WORK/notice.txt" 2>/dev/null ||
      { echo "the updater started with $(head -1 "$ROW_WORK/relaunch.txt") showed no box"; return 1; }
    failed=1
  fi
  grep -q '^Window closed' "$out" && grep -q '^Status: Desconectado!' "$out" && [ "$failed" = 0 ] && success=1
  case $want in
  ok) [ "$success" = 1 ] || { echo "the run did not end as a success"; return 1; } ;;
  fail)
    [ "$failed" = 1 ] || { echo "no failure was shown"; return 1; }
    ;;
  shown)
    # The database step's message, and the run went on to its end all the same.
    grep -q '^Message box.*: erro\.\.\. CONTATE' "$out" || { echo "no \"erro... CONTATE\" box"; return 1; }
    grep -q '^Window closed' "$out" && grep -q '^Status: Desconectado!' "$out" ||
      { echo "the run did not go on to its end"; return 1; }
    ;;
  checkfail)
    # The Windows program's console lines end with CR LF.
    tr -d '\r' <"$out" | grep -q '^Message box.*: erro\.\.\.$' || { echo "no \"erro...\" box from the check"; return 1; }
    grep '^Enabled:' "$out" | grep -q Atualizar && { echo "\"Atualizar\" was enabled"; return 1; }
    ;;
  esac
  return 0
}

fm_check_package() {
  local want=$1 pkg
  pkg=$(fm_package_in_temp)
  case $want in
  gone) [ ! -e "$pkg" ] || { echo "the package is still in TEMP"; return 1; } ;;
  full) cmp -s "$pkg" "$FM_WORK/bin/new.exe" || { echo "the complete package is not in TEMP"; return 1; } ;;
  partial) [ -f "$pkg" ] && ! cmp -s "$pkg" "$FM_WORK/bin/new.exe" || { echo "no partial package in TEMP"; return 1; } ;;
  any) ;;
  esac
  return 0
}

fm_check_tag() {
  local want=$1
  [ "$want" = - ] && return 0
  local tag
  tag=$(printf 'SET LIST ON;\nSELECT REGISTRO FROM PR010;\n' | fm_sql | awk '$1 == "REGISTRO" { print $2 }')
  [ "$tag" = "BASE/$want" ] || { echo "the database tag is '$tag', not BASE/$want"; return 1; }
}

# --- faults: each prepares one row before its run ---------------------------------------------
# shellcheck source=fault_matrix_faults.sh
. "$FM_DIR/fault_matrix_faults.sh"

# --- the table -------------------------------------------------------------------------------

fm_run_row() {
  local id=$1 title=$2 fault=$3 program=$4 ui=$5 package=$6 tag=$7 pending=$8
  fm_row_start "$id"
  local notes="" setup_ok=1
  # The fault's words are its function and arguments; "?" and "*" in them stay as they are.
  set -f
  # shellcheck disable=SC2086
  set -- $fault
  set +f
  local fn="fault_$1"
  shift
  if ! "$fn" "$@" >"$ROW_WORK/setup.txt" 2>&1; then
    setup_ok=0
    notes="could not set up the fault: $(tail -1 "$ROW_WORK/setup.txt")"
  fi
  if [ "$setup_ok" = 1 ] && [ -z "${DEMO_INSTALL:-}" ]; then
    setup_ok=0
    notes="the fault did not install the program"
  fi
  if [ "$setup_ok" = 1 ]; then
    fm_run
    # Checked before the fault is undone: a mount over TEMP still shows what was written.
    local n
    [ -z "$ROW_SCRIPT_LEFT" ] || notes+="the swap script did not end; "
    n=$(fm_check_program "$program") || notes+="$n; "
    n=$(fm_check_ui "$ui") || notes+="$n; "
    n=$(fm_check_package "$package") || notes+="$n; "
    n=$(fm_check_tag "$tag") || notes+="$n; "
    if [ -n "$ROW_CHECK" ]; then n=$("$ROW_CHECK") || notes+="$n; "; fi
  fi
  fm_row_cleanup
  local result
  if [ -z "$notes" ]; then
    result=$([ -n "$pending" ] && echo "PASS (was pending)" || echo PASS)
  elif [ -n "$pending" ]; then
    result="PENDING"
  else
    result="FAIL"
  fi
  printf '%s|%s|%s\n' "$id" "$result" "${notes%; }" >>"$FM_RESULTS"
  printf '%-28s %-8s %s\n' "$id" "$result" "${notes%; }"
  if [ "$result" = FAIL ]; then
    echo "---- $id: updater output"
    cat "$ROW_WORK/out.txt" 2>/dev/null
    echo "---- $id: end"
  fi
  rm -f "$DEMO_DB"
}

fm_suite_start || { echo "FAILED: the servers of the suite did not start"; exit 1; }
while IFS='|' read -r group id title fault program ui package tag pending_note; do
  [ -n "$group" ] && [ "${group:0:1}" != "#" ] || continue
  [ "$group" = "$FM_GROUP" ] || continue
  if [ ${#FM_ONLY[@]} -gt 0 ] && [[ ! " ${FM_ONLY[*]} " == *" $id "* ]]; then continue; fi
  fm_run_row "$id" "$title" "$fault" "$program" "$ui" "$package" "$tag" "$pending_note" </dev/null
done < <(sed 's/[[:space:]]*|[[:space:]]*/|/g; s/^[[:space:]]*//; s/[[:space:]]*$//' "$FM_DIR/fault_matrix.rows")
passed=$(grep -c '|PASS' "$FM_RESULTS")
failed=$(grep -c '|FAIL|' "$FM_RESULTS")
pending=$(grep -c '|PENDING|' "$FM_RESULTS")
echo "fault matrix $FM_GROUP: $passed rows passed, $failed failed, $pending pending a mend"
[ "$failed" = 0 ]
