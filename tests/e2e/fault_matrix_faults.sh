# The faults of the fault matrix (sourced by fault_matrix.sh). Each "fault_NAME ARGS..."
# prepares one row: it sets the row's choices (ROW_FOLDER, ROW_MODULE, ROW_PROGRAM, ROW_CWD,
# ROW_DB_SERVER), installs with fm_row_install, then breaks what the row is about. A fault
# that needs acting while the updater runs names a function in ROW_DURING; whatever must be
# undone afterwards (an immutable flag, a mount, a holder) goes into ROW_CLEANUP.

# The package in TEMP: under its downloaded name, or the run's own name it takes once
# verified ("VOG_<stamp>_<id>.tmp"); nothing when there is none.
fm_package_in_temp() {
  local f
  for f in "$DEMO_INSTALL/TEMP/$ROW_MODULE.tmp" "$DEMO_INSTALL/TEMP/$ROW_MODULE"_*.tmp; do
    [ -e "$f" ] && { echo "$f"; return 0; }
  done
  return 0
}

# Waits until the downloaded package in TEMP is complete (it equals the published one) and
# sets FM_PACKAGE to its path.
fm_wait_package_complete() {
  for _ in $(seq 600); do
    FM_PACKAGE=$(fm_package_in_temp)
    [ -n "$FM_PACKAGE" ] && cmp -s "$FM_PACKAGE" "$FM_WORK/bin/new.exe" && return 0
    sleep 0.05
  done
  return 1
}

# Starts the Windows file holder on PATH for SECONDS (sharing nothing, or "read"); returns
# once it holds the file.
fm_hold_file() {
  local path=$1 seconds=$2
  "$E2E_ROOT/scripts/lib/wine-run" "$FM_WORK/bin/holder.exe" "$("$E2E_ROOT/scripts/lib/wine-run" winepath -w "$path" 2>/dev/null | tr -d '\r')" "$seconds" ${3:-} \
    >/dev/null 2>&1 &
  echo "$!" >>"$FM_WORK/pids"
  ROW_CLEANUP+=("kill $! 2>/dev/null")
  for _ in $(seq 300); do
    [ -e "$path.held" ] && return 0
    sleep 0.1
  done
  echo "the holder did not take $path"
  return 1
}

# Every stamp a swap started in the next two minutes may take as its backup name.
fm_take_backup_names() {
  local t
  for t in 0 60 120; do
    cp "$FM_WORK/bin/older.exe" "$DEMO_INSTALL/$ROW_MODULE$(date -d "@$(($(date +%s) + t))" +%Y%m%d_%H%M).exe"
  done
}

fm_immutable() {
  chattr +i "$1" || return 1
  ROW_CLEANUP+=("chattr -i '$1'")
}

# --- the run as published; the chosen folder, program or module ------------------------------
fault_none() { fm_row_install; }
fault_folder() {
  ROW_FOLDER="$*"
  fm_row_install
}
# The installed program runnable by its owner and group only: the new one must be so too.
fault_program_mode() {
  fm_row_install
  chmod 0750 "$DEMO_INSTALL/$ROW_MODULE.exe"
  ROW_MODE=750
}
fault_program_missing() {
  fm_row_install
  rm -f "$DEMO_INSTALL/$ROW_MODULE.exe"
}

# --- FTP ----------------------------------------------------------------------------------------
fault_ftp() {
  fm_row_install
  echo "$*" >"$FM_FTP_FAULTS"
}
fault_ftp_refused() {
  fm_row_install
  # A port that was free a moment ago: nothing listens there.
  VUZURE_FTP_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  export VUZURE_FTP_PORT
}
# Active mode only, as a site may set it: no fallback when the server cannot connect back.
fault_ftp_active_only() {
  fault_ftp active-blocked
  export VUZURE_FTP_MODE=active
}
fault_ftp_wrong_password() {
  fm_row_install
  export VUZURE_FTP_PASSWORD=not-the-password
}
fault_package_missing() {
  fm_row_install
  rm -f "$FM_FTP/$ROW_MODULE.tmp"
}
# The published package: "text" (not a program), "older" (1.0.0.4), "unversioned".
fault_package() {
  fm_row_install
  case $1 in
  text) printf 'Este arquivo não é um programa.\r\n' >"$FM_FTP/$ROW_MODULE.tmp" ;;
  older) cp "$FM_WORK/bin/older.exe" "$FM_FTP/$ROW_MODULE.tmp" ;;
  unversioned) "$E2E_ROOT/scripts/lib/make-versioned-exe" "$FM_FTP/$ROW_MODULE.tmp" 0.0.0.0 0.0.0.0 --no-version ;;
  esac
}
# A checksum file beside the package: "good", "bad" (another file's) or "malformed".
fault_checksum() {
  fm_row_install
  local sum="$FM_FTP/$ROW_MODULE.tmp.sha256"
  case $1 in
  good) (cd "$FM_FTP" && sha256sum "$ROW_MODULE.tmp" | tr a-f A-F >"$sum") ;;
  bad) (cd "$FM_WORK/bin" && sha256sum older.exe >"$sum") ;;
  malformed) printf 'not a checksum\n' >"$sum" ;;
  # A digest that would pass, followed by megabytes.
  huge) (cd "$FM_FTP" && sha256sum "$ROW_MODULE.tmp" >"$sum" && head -c 3000000 /dev/zero | tr '\0' '#' >>"$sum") ;;
  esac
}
# The package's smaller copies beside it, with its checksum file: a delta from 1.0.0.5 made by
# zstd's "patch from" mode, the compressed package. KIND breaks one of them; every row must end
# with the package itself, fetched after the broken way was given up.
fm_zstd_delta() { zstd -q -f --patch-from="$1" "$2" -o "$3" 2>/dev/null; }
fm_flip_bytes() {
  python3 -c 'import sys
p, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray(open(p, "rb").read())
for i in range(start, min(end, len(b))): b[i] ^= 0xFF
open(p, "wb").write(b)' "$@"
}
fault_smaller() {
  fm_row_install
  local pkg="$FM_FTP/$ROW_MODULE.tmp" delta="$FM_FTP/$ROW_MODULE.tmp.1005.zstpatch" size
  (cd "$FM_FTP" && sha256sum "$ROW_MODULE.tmp" >"$ROW_MODULE.tmp.sha256")
  case $1 in
  delta-missing) fm_zstd_delta "$FM_WORK/bin/old.exe" "$pkg" "$FM_FTP/$ROW_MODULE.tmp.1004.zstpatch" ;;
  # 1.0.0.4 with other code: a delta from it cannot rebuild the package from 1.0.0.5.
  delta-other-version)
    cp "$FM_WORK/bin/older.exe" "$ROW_WORK/other.exe"
    fm_flip_bytes "$ROW_WORK/other.exe" 1024 5120
    fm_zstd_delta "$ROW_WORK/other.exe" "$pkg" "$delta" ;;
  delta-cut)
    fm_zstd_delta "$FM_WORK/bin/old.exe" "$pkg" "$delta"
    echo drop-data-zst >"$FM_FTP_FAULTS" ;;
  delta-byte)
    fm_zstd_delta "$FM_WORK/bin/old.exe" "$pkg" "$delta"
    size=$(stat -c %s "$delta")
    fm_flip_bytes "$delta" $((size / 2)) $((size / 2 + 1)) ;;
  zst-byte)
    zstd -q -f "$pkg" -o "$pkg.zst"
    size=$(stat -c %s "$pkg.zst")
    fm_flip_bytes "$pkg.zst" $((size / 2)) $((size / 2 + 1)) ;;
  delta-beyond)
    # Zeros: the delta itself stays small, what it expands to does not.
    { cat "$pkg"; head -c 1048576 /dev/zero; } >"$ROW_WORK/bigger.exe"
    fm_zstd_delta "$FM_WORK/bin/old.exe" "$ROW_WORK/bigger.exe" "$delta" ;;
  # The installed program's code changed here, its version resource left as it was.
  installed-changed)
    fm_zstd_delta "$FM_WORK/bin/old.exe" "$pkg" "$delta"
    fm_flip_bytes "$DEMO_INSTALL/$ROW_MODULE.exe" 1024 5120 ;;
  no-checksum)
    fm_zstd_delta "$FM_WORK/bin/old.exe" "$pkg" "$delta"
    zstd -q -f "$pkg" -o "$pkg.zst"
    rm -f "$pkg.sha256" ;;
  esac
}
# An FTP fault under a short network time-out (seconds), so the row ends soon.
fault_ftp_timeout() {
  local seconds=$1
  shift
  fault_ftp "$@"
  ROW_ENV=(VUZURE_NETWORK_TIMEOUT="$seconds")
}

# --- HTTP ---------------------------------------------------------------------------------------
# Serves the site's FILE through another route of the HTTP fixture.
fault_http() {
  fm_row_install
  echo "$1 $2" >"$FM_REWRITES"
}
# The same under a short network time-out (seconds): FILE ROUTE SECONDS.
fault_http_timeout() {
  fault_http "$1" "$2"
  ROW_ENV=(VUZURE_NETWORK_TIMEOUT="$3")
}
# The version file's tag names no database script: FILE ROUTE as for fault_http.
fault_http_no_base_tag() {
  crlf 1006 VERSAO7 "Versão 1.0.0.6 do VOG erp:" | iconv -f UTF-8 -t ISO-8859-1 >"$FM_SITE/vVUZure.ini"
  fault_http "$1" "$2"
}
# A database script whose last block is no "FIM": every block runs, the tag stays.
fault_http_script_without_fim() {
  crlf "create table demo_log (id integer, texto varchar(40))" "" \
    "insert into demo_log values (1, 'base 0002 aplicada')" "" \
    "update pr010 set fone = '5511999990000'" >"$FM_SITE/vBASE0002.ini"
  fm_row_install
}
fault_http_garbage() {
  fm_row_install
  head -c 3000 /dev/urandom >"$FM_SITE/garbage.ini"
  echo "$1 /garbage.ini" >"$FM_REWRITES"
}

# --- file system --------------------------------------------------------------------------------
fault_temp_immutable() {
  fm_row_install
  mkdir -p "$DEMO_INSTALL/TEMP"
  fm_immutable "$DEMO_INSTALL/TEMP"
}
fault_temp_is_file() {
  fm_row_install
  printf 'not a folder' >"$DEMO_INSTALL/TEMP"
}
# The package's place in TEMP is a link to the installation's ConfigPersonal.ini, with a resume
# record that matches the server's package: a download that followed the link would cut and
# append to the configuration, and a swap that moved it would make the program a link.
fault_temp_package_link() {
  fm_row_install
  mkdir -p "$DEMO_INSTALL/TEMP"
  ln -s "$DEMO_INSTALL/ConfigPersonal.ini" "$DEMO_INSTALL/TEMP/$ROW_MODULE.tmp"
  printf 'VUZure partial package v1\n%s\n%s\n' "$(stat -c %s "$FM_FTP/$ROW_MODULE.tmp")" \
    "$(date -u -r "$FM_FTP/$ROW_MODULE.tmp" +%Y%m%d%H%M%S)" >"$DEMO_INSTALL/TEMP/$ROW_MODULE.tmp.resume"
}
fault_folder_immutable() {
  fm_row_install
  fm_immutable "$DEMO_INSTALL"
}
# The updater started from a current folder where the script cannot be written.
fault_cwd_immutable() {
  ROW_CWD="$ROW_WORK/somewhere else"
  fm_row_install
  fm_immutable "$ROW_CWD"
}
fault_leftover_script() {
  fm_row_install
  if [ "$ROW_PROGRAM" = windows ]; then
    printf '@echo off\r\nexit\r\n' >"$ROW_CWD/ATUALIZA.bat"
  else
    printf '#!/bin/sh\nexit 3\n' >"$ROW_CWD/ATUALIZA.sh"
  fi
}
# TEMP on a file system too small for the package.
# With FTP faults after it (size550: no size to check the free space against), the server's.
fault_disk_full() {
  fm_row_install
  [ $# -eq 0 ] || echo "$*" >"$FM_FTP_FAULTS"
  mkdir -p "$DEMO_INSTALL/TEMP"
  mount -t tmpfs -o size=8k tmpfs "$DEMO_INSTALL/TEMP" || return 1
  ROW_CLEANUP+=("umount '$DEMO_INSTALL/TEMP'")
}
fault_backup_taken() {
  fm_row_install
  fm_take_backup_names
}
# Under the run's own name: the downloaded name may be renamed away between the look and the
# flag, and a flag on it before that rename would stop the run before the database step.
during_package_immutable() {
  fm_wait_package_claimed && chattr +i "$FM_PACKAGE"
}
fault_package_immutable_at_swap() {
  fm_row_install
  ROW_DURING=during_package_immutable
  ROW_CLEANUP+=("chattr -i '$DEMO_INSTALL/TEMP/'* 2>/dev/null")
}
during_package_deleted() {
  fm_wait_package_complete && rm -f "$FM_PACKAGE"
}
fault_package_deleted_at_swap() {
  fm_row_install
  ROW_DURING=during_package_deleted
}

# --- the swap under Wine (the Windows program updating a module given with /C) ----------------
fault_win() {
  ROW_PROGRAM=windows ROW_MODULE=modulo
  local what=${1:-none}
  shift
  case $what in
  none) fm_row_install ;;
  folder)
    ROW_FOLDER="$*"
    fm_row_install
    ;;
  held_exclusive)
    fm_row_install
    fm_hold_file "$DEMO_INSTALL/modulo.exe" "$1" || return 1
    ;;
  held)
    ROW_SCRIPT_WAIT=$(($1 + 60))
    fm_row_install
    # In use as a running program is: others may read it, nobody may rename it.
    fm_hold_file "$DEMO_INSTALL/modulo.exe" "$1" read || return 1
    ;;
  package_held)
    fm_row_install
    # The old program is held a while too, so that the script's first rename waits until the
    # package is surely held, however slowly the holder starts.
    fm_hold_file "$DEMO_INSTALL/modulo.exe" 25 read || return 1
    ROW_DURING=during_win_package_held
    ;;
  package_deleted)
    fm_row_install
    # The old program is held while the package goes away, so the script meets the missing
    # package whatever its order of checks.
    fm_hold_file "$DEMO_INSTALL/modulo.exe" 25 read || return 1
    ROW_DURING=during_win_package_deleted
    ;;
  backup_taken)
    fm_row_install
    fm_take_backup_names
    ;;
  leftover_script) fault_leftover_script ;;
  env)
    ROW_ENV=("$@")
    fm_row_install
    ;;
  cwd_immutable) fault_cwd_immutable ;;
  esac
}
# Until the verified package has taken its run's own name, the file the swap script moves;
# sets FM_PACKAGE to its path.
fm_wait_package_claimed() {
  local f
  for _ in $(seq 600); do
    for f in "$DEMO_INSTALL/TEMP/$ROW_MODULE"_*.tmp; do
      [ -e "$f" ] && cmp -s "$f" "$FM_WORK/bin/new.exe" && { FM_PACKAGE=$f; return 0; }
    done
    sleep 0.05
  done
  return 1
}
# The package the script will move is the one under the run's own name: delete that one.
during_win_package_deleted() {
  fm_wait_package_claimed && rm -f "$FM_PACKAGE"
}
during_win_package_held() {
  fm_wait_package_claimed && fm_hold_file "$FM_PACKAGE" 45
}

# --- Firebird -----------------------------------------------------------------------------------
fault_db_server_down() {
  # A port that was free a moment ago: no Firebird server listens there.
  ROW_DB_SERVER="127.0.0.1/$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  fm_row_install
}
fault_db_wrong_password() {
  fm_row_install
  export VUZURE_DB_PASSWORD=not-the-password
}
fault_db_tag() {
  fm_row_install
  echo "UPDATE PR010 SET REGISTRO = '$1'; COMMIT;" | fm_sql
}
fault_db_no_pr010() {
  fm_row_install
  echo "DROP TABLE PR010; COMMIT;" | fm_sql
}
fault_db_failing_statement() {
  fm_row_install
  crlf "create table demo_log (id integer, texto varchar(40))" "" \
    "insert into no_such_table values (1)" "" \
    "insert into demo_log values (1, 'base 0002 aplicada')" "" "FIM" >"$FM_SITE/vBASE0002.ini"
}
# Another connection holds the row of PR010 in an open transaction while the script runs.
fault_db_locked_row() {
  fm_row_install
  local fifo="$ROW_WORK/locker"
  mkfifo "$fifo"
  demo_isql "$DEMO_FB_SERVER:$DEMO_DB" <"$fifo" >"$ROW_WORK/locker.out" 2>&1 &
  echo "$!" >>"$FM_WORK/pids"
  ROW_CLEANUP+=("kill $! 2>/dev/null" "exec 4>&-")
  exec 4>"$fifo"
  echo "SET TRANSACTION NO WAIT; UPDATE PR010 SET FONE = 'x'; SELECT 'LOCKED' FROM RDB\$DATABASE;" >&4
  for _ in $(seq 100); do
    grep -q LOCKED "$ROW_WORK/locker.out" && return 0
    sleep 0.1
  done
  echo "the row was not locked"
  return 1
}
# The database is reached through a proxy that is stopped once the script's first statement
# has run: the server is lost in the middle of the script.
fault_db_lost_mid_script() {
  local port
  port=$(demo_start_server "fbproxy-$ROW_ID" /usr/bin/python3 "$E2E_ROOT/tests/fixtures/tcp_cut_proxy.py" "${DEMO_FB_SERVER#*/}") || return 1
  FM_PROXY_PID=$(tail -1 "$FM_WORK/pids")
  ROW_DB_SERVER="127.0.0.1/$port"
  fm_row_install
  ROW_DURING=during_db_lost
}
during_db_lost() {
  for _ in $(seq 600); do
    printf "SELECT 'HAS' FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'DEMO_LOG';\n" | fm_sql 2>/dev/null | grep -q HAS && break
    sleep 0.1
  done
  kill "$FM_PROXY_PID" 2>/dev/null
}

# --- other stations and other runs ----------------------------------------------------------
# Another station holds the database's script lock: an isql session with its mark raised, as
# a station running the version's script has. FM_STATION_PID is that session.
fm_hold_script_lock() {
  local fifo="$ROW_WORK/station"
  mkfifo "$fifo"
  isql-fb -q -user SYSDBA -password "$DEMO_FB_PASSWORD" "$DEMO_FB_SERVER:$DEMO_DB" <"$fifo" >"$ROW_WORK/station.out" 2>&1 &
  FM_STATION_PID=$!
  echo "$!" >>"$FM_WORK/pids"
  ROW_CLEANUP+=("kill $! 2>/dev/null" "exec 5>&-")
  exec 5>"$fifo"
  echo "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'VUZURE_SCRIPT_LOCK', '1') FROM RDB\$DATABASE; SELECT 'MARKED' FROM RDB\$DATABASE;" >&5
  for _ in $(seq 100); do
    grep -q MARKED "$ROW_WORK/station.out" && return 0
    sleep 0.1
  done
  echo "the other station did not raise its mark"
  return 1
}
# Until the updater has begun to wait for the other station.
fm_wait_for_waiting() {
  for _ in $(seq 1200); do
    grep -q 'outra estação está atualizando o banco de dados; aguardando' "$DEMO_INSTALL/VUZure_zidarivozi.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
during_lock_holder_killed() {
  fm_wait_for_waiting && kill -KILL "$FM_STATION_PID"
}
fault_db_lock_holder_killed() {
  fm_row_install
  fm_hold_script_lock || return 1
  ROW_DURING=during_lock_holder_killed
}
# The other station applies the script (the tag is all the updater reads) and lets go.
during_lock_holder_finishes() {
  fm_wait_for_waiting || return 1
  echo "UPDATE PR010 SET REGISTRO = 'BASE/0002'; COMMIT; SELECT RDB\$SET_CONTEXT('USER_SESSION', 'VUZURE_SCRIPT_LOCK', NULL) FROM RDB\$DATABASE;" >&5
}
fault_db_lock_holder_finishes() {
  fm_row_install
  fm_hold_script_lock || return 1
  ROW_DURING=during_lock_holder_finishes
}
# Another run holds the installation folder's lock (flock on the folder, as the Linux program
# does); "removed" then deletes the lock file, which must not let the updater in.
fault_folder_lock_held() {
  fm_row_install
  local ready="$ROW_WORK/folder-lock-held"
  : >"$DEMO_INSTALL/VUZure_zidarivozi.lock"
  /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(600)' "$DEMO_INSTALL" "$ready" &
  echo "$!" >>"$FM_WORK/pids"
  ROW_CLEANUP+=("kill $! 2>/dev/null")
  for _ in $(seq 100); do
    if [ -e "$ready" ]; then
      [ "${1:-}" != removed ] || rm -f "$DEMO_INSTALL/VUZure_zidarivozi.lock"
      return 0
    fi
    sleep 0.1
  done
  echo "the folder's lock was not taken"
  return 1
}
# A dead run's lock file, held by nobody.
fault_folder_lock_left() {
  fm_row_install
  : >"$DEMO_INSTALL/VUZure_zidarivozi.lock"
}

# --- signed releases ---------------------------------------------------------------------------
# The release published with vuzure-publish and the installation given its key (ReleaseKeys);
# then WHAT breaks one thing after the signing. "windows" after WHAT runs the Windows program,
# which verifies with BCrypt, on the module.
fm_publisher() { "$E2E_BUILD/tools/publish/vuzure-publish" "$@"; }
fm_publish_signed() {
  local keys=$1 version_file=vVUZure.ini script=()
  [ "$ROW_MODULE" = VOG ] || version_file=v$ROW_MODULE.ini
  printf '%s\n' "Versão 1.0.0.6 do VOG erp:" "- notas fiscais mais rápidas" >"$ROW_WORK/notes.txt"
  if [ "$ROW_MODULE" = VOG ]; then
    printf '%s\n' "create table demo_log (id integer, texto varchar(40))" "" \
      "insert into demo_log values (1, 'base 0002 aplicada')" "" \
      "update pr010 set fone = '5511999990000'" "" "FIM" >"$ROW_WORK/script.sql"
    script=(--script "$ROW_WORK/script.sql" --tag BASE/0002)
  fi
  fm_publisher release --key "$keys/release-key.pem" --program "$FM_WORK/bin/new.exe" \
    --target "$ROW_MODULE.exe" --package "$ROW_MODULE.tmp" --version-file "$version_file" \
    "${script[@]}" --notes "$ROW_WORK/notes.txt" --site "$FM_SITE" --ftp "$FM_FTP"
}
fm_keygen() { fm_publisher keygen "$1" | sed -n 's/^ReleaseKeys=//p'; }
# Changes the byte at OFFSET (counted from the end when negative) of FILE.
fm_flip_byte() {
  python3 - "$1" "$2" <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[at] ^= 0x01
open(path, "wb").write(data)
PY
}
fault_signed() {
  local what=$1
  if [ "${2:-}" = windows ]; then ROW_PROGRAM=windows ROW_MODULE=modulo; fi
  fm_row_install
  local keys
  keys=$(fm_keygen "$ROW_WORK/keys") || return 1
  [ -n "$keys" ] || return 1
  fm_publish_signed "$ROW_WORK/keys" >"$ROW_WORK/publish.txt" 2>&1 || return 1
  case $what in
  none) ;;
  version_tampered)                                                         # 1006 -> 1007
    if [ "$ROW_MODULE" = VOG ]; then fm_flip_byte "$FM_SITE/vVUZure.ini" 3; else fm_flip_byte "$FM_SITE/v$ROW_MODULE.ini" 3; fi ;;
  script_tampered) fm_flip_byte "$FM_SITE/vBASE0002.ini" -10 ;;
  # Without its smaller copies the changed package itself travels: an intact copy would
  # rebuild the signed program instead (the next case).
  package_tampered)
    fm_flip_byte "$FM_FTP/$ROW_MODULE.tmp" -100
    rm -f "$FM_FTP/$ROW_MODULE.tmp".zst* ;;
  package_tampered_copy_intact) fm_flip_byte "$FM_FTP/$ROW_MODULE.tmp" -100 ;;
  package_unsigned) rm "$FM_FTP/$ROW_MODULE.tmp.sig" ;;
  package_older)
    # An older release, validly signed under the package's name, replayed.
    cp "$FM_WORK/bin/older.exe" "$FM_FTP/$ROW_MODULE.tmp"
    (cd "$FM_FTP" && sha256sum "$ROW_MODULE.tmp" >"$ROW_MODULE.tmp.sha256")
    { printf '%s\n' "$ROW_MODULE.tmp"; cat "$FM_FTP/$ROW_MODULE.tmp"; } |
      openssl dgst -sha256 -sign "$ROW_WORK/keys/release-key.pem" -out "$FM_FTP/$ROW_MODULE.tmp.sig"
    ;;
  other_key) keys=$(fm_keygen "$ROW_WORK/other-keys") ;;
  rotation) keys="$(fm_keygen "$ROW_WORK/new-keys"),$keys" ;;
  keys_garbage) keys="não é base64" ;;
  esac
  ROW_ENV+=("VUZURE_RELEASE_KEYS=$keys")
}

# --- the shared folder ----------------------------------------------------------------------
# A signed release and an installation sharing "pasta compartilhada" with other stations; WHAT
# breaks the folder or what another station left in it. Each case names what the folder and
# the log must show afterwards in ROW_CHECK.
FM_SHARED_LOG() { cat "$DEMO_INSTALL/VUZure_zidarivozi.log" 2>/dev/null; }
fm_shared_release() { echo "$FM_SHARED/$ROW_MODULE.exe/1006"; }
# The release as a station that downloaded it publishes it.
fm_shared_put() {
  local release
  release=$(fm_shared_release)
  mkdir -p "$release"
  cp "$FM_FTP/$ROW_MODULE.tmp.sig" "$FM_FTP/$ROW_MODULE.tmp.sha256" "$release/"
  cp "$FM_FTP/$ROW_MODULE.tmp" "$release/$ROW_MODULE.tmp.1a2b3c.parcial"
  mv "$release/$ROW_MODULE.tmp.1a2b3c.parcial" "$release/$ROW_MODULE.tmp"
}
# The server keeps the version files only: a run that ends well took the package from the folder.
fm_shared_server_without_package() { rm -f "$FM_FTP/$ROW_MODULE".tmp*; }
# Another station's hold of the release's lock, as the Linux program takes it; FM_HOLDER_PID.
fm_shared_hold_lock() {
  local release ready="$ROW_WORK/shared-lock-held"
  release=$(fm_shared_release)
  mkdir -p "$release"
  /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(600)' "$release/baixando.trava" "$ready" &
  FM_HOLDER_PID=$!
  echo "$!" >>"$FM_WORK/pids"
  ROW_CLEANUP+=("kill $! 2>/dev/null")
  for _ in $(seq 100); do
    [ -e "$ready" ] && return 0
    sleep 0.1
  done
  echo "the shared folder's lock was not taken"
  return 1
}
fm_shared_wait_for_waiting() {
  for _ in $(seq 1200); do
    FM_SHARED_LOG | grep -q 'outra estação está baixando; aguardando' && return 0
    sleep 0.1
  done
  return 1
}
during_shared_holder_killed() { fm_shared_wait_for_waiting && kill -KILL "$FM_HOLDER_PID"; }
during_shared_holder_publishes() {
  fm_shared_wait_for_waiting || return 1
  fm_shared_put
  fm_shared_server_without_package
  kill "$FM_HOLDER_PID"
}
# What the folder must hold after the run: the complete new package with its companions, and
# nothing under a temporary name.
fm_shared_expect_published() {
  local release
  release=$(fm_shared_release)
  cmp -s "$release/$ROW_MODULE.tmp" "$FM_WORK/bin/new.exe" || { echo "the shared folder does not hold the new package"; return 1; }
  cmp -s "$release/$ROW_MODULE.tmp.sig" "$FM_FTP_KEEP/$ROW_MODULE.tmp.sig" || { echo "the shared folder does not hold the package's signature"; return 1; }
  fm_shared_expect_no_part
}
fm_shared_expect_no_part() {
  [ -z "$(find "$FM_SHARED" -name '*.parcial' 2>/dev/null)" ] || { echo "a part is left in the shared folder"; return 1; }
}
fm_shared_expect_log() {
  FM_SHARED_LOG | grep -q "$1" || { echo "the log lacks \"$1\""; return 1; }
}
check_shared_none() { fm_shared_expect_log 'esta estação baixa a versão' && fm_shared_expect_published; }
check_shared_taken() { fm_shared_expect_log 'Pasta compartilhada: pacote conferido' && fm_shared_expect_no_part; }
check_shared_no_keys() {
  fm_shared_expect_log 'pasta compartilhada ignorada: sem ReleaseKeys, nada dela seria verificado' || return 1
  cmp -s "$(fm_shared_release)/$ROW_MODULE.tmp" "$ROW_WORK/left.tmp" || { echo "the shared folder was changed"; return 1; }
}
check_shared_unusable() { fm_shared_expect_log 'Pasta compartilhada inacessível, download direto'; }
check_shared_full() {
  fm_shared_expect_log 'não foi possível publicar' || return 1
  fm_shared_expect_no_part || return 1
  [ ! -e "$(fm_shared_release)/$ROW_MODULE.tmp" ] || { echo "a package stands in the shared folder"; return 1; }
}
check_shared_refused() { fm_shared_expect_log 'Pasta compartilhada: pacote ignorado' && fm_shared_expect_published; }
check_shared_downloaded() { fm_shared_expect_log 'esta estação baixa a versão' && fm_shared_expect_published; }
check_shared_waited_and_downloaded() {
  fm_shared_expect_log 'outra estação está baixando; aguardando' && check_shared_downloaded
}
check_shared_waited_and_taken() {
  fm_shared_expect_log 'outra estação está baixando; aguardando' && check_shared_taken
}
fault_shared() {
  local what=$1
  fm_row_install
  local keys
  keys=$(fm_keygen "$ROW_WORK/keys") || return 1
  [ -n "$keys" ] || return 1
  fm_publish_signed "$ROW_WORK/keys" >"$ROW_WORK/publish.txt" 2>&1 || return 1
  # The smaller files would stand in for the package on the server; the folder shares only it.
  rm -f "$FM_FTP/$ROW_MODULE".tmp.zst* "$FM_FTP/$ROW_MODULE".tmp.*.zstpatch*
  FM_FTP_KEEP="$ROW_WORK/published"
  mkdir -p "$FM_FTP_KEEP" && cp "$FM_FTP/$ROW_MODULE".tmp* "$FM_FTP_KEEP/"
  FM_SHARED="$ROW_WORK/pasta compartilhada"
  mkdir -p "$FM_SHARED"
  ROW_ENV+=("VUZURE_RELEASE_KEYS=$keys" "VUZURE_SHARED_FOLDER=$FM_SHARED")
  local release
  release=$(fm_shared_release)
  case $what in
  none) ROW_CHECK=check_shared_none ;;
  taken)
    fm_shared_put
    fm_shared_server_without_package
    ROW_CHECK=check_shared_taken ;;
  no_keys)
    fm_shared_put
    fm_flip_byte "$release/$ROW_MODULE.tmp" -100
    cp "$release/$ROW_MODULE.tmp" "$ROW_WORK/left.tmp"
    ROW_ENV+=("VUZURE_RELEASE_KEYS=")
    ROW_CHECK=check_shared_no_keys ;;
  unreachable)
    rmdir "$FM_SHARED" && echo "não é uma pasta" >"$FM_SHARED"
    ROW_CHECK=check_shared_unusable ;;
  read_only)
    mount -t tmpfs -o ro,size=64k tmpfs "$FM_SHARED" || return 1
    ROW_CLEANUP+=("umount '$FM_SHARED'")
    ROW_CHECK=check_shared_unusable ;;
  full)
    # Room for the small files, not for the package.
    mount -t tmpfs -o size=16k tmpfs "$FM_SHARED" || return 1
    ROW_CLEANUP+=("umount '$FM_SHARED'")
    ROW_CHECK=check_shared_full ;;
  byte_changed)
    fm_shared_put
    fm_flip_byte "$release/$ROW_MODULE.tmp" -100
    ROW_CHECK=check_shared_refused ;;
  other_program)
    # An older release, validly signed, with its own checksum, under the package's name.
    fm_shared_put
    cp "$FM_WORK/bin/older.exe" "$release/$ROW_MODULE.tmp"
    (cd "$release" && sha256sum "$ROW_MODULE.tmp" >"$ROW_MODULE.tmp.sha256")
    { printf '%s\n' "$ROW_MODULE.tmp"; cat "$release/$ROW_MODULE.tmp"; } |
      openssl dgst -sha256 -sign "$ROW_WORK/keys/release-key.pem" -out "$release/$ROW_MODULE.tmp.sig"
    ROW_CHECK=check_shared_refused ;;
  half_written)
    mkdir -p "$release"
    cp "$FM_FTP/$ROW_MODULE.tmp.sig" "$release/"
    head -c 8000 "$FM_FTP/$ROW_MODULE.tmp" >"$release/$ROW_MODULE.tmp.9f8e7d.parcial"
    ROW_CHECK=check_shared_downloaded ;;
  lock_left)
    mkdir -p "$release"
    : >"$release/baixando.trava"
    echo 4096 >"$release/baixando.progresso"
    ROW_CHECK=check_shared_downloaded ;;
  holder_killed)
    fm_shared_hold_lock || return 1
    ROW_DURING=during_shared_holder_killed
    ROW_CHECK=check_shared_waited_and_downloaded ;;
  holder_publishes)
    fm_shared_hold_lock || return 1
    ROW_DURING=during_shared_holder_publishes
    ROW_CHECK=check_shared_waited_and_taken ;;
  *) echo "unknown shared-folder fault $what"; return 1 ;;
  esac
}
