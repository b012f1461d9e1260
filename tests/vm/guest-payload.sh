#!/bin/bash
# Runs in the guest (from the shared folder, as /share/payload.sh): boots a 32-bit Wine
# prefix in pt_BR.UTF-8 and runs each scenario the host prepared under /share/<name>/, one
# after another, in the order of /share/scenarios. A scenario's folder holds:
#   guest.env     the updater's settings as the guest reaches the host (10.0.2.2)
#   install       the path of the installation folder, below the scenario's folder
#   client        which gds32.dll goes beside the program: stdcall, cdecl, pe64 or none
#   kind          text (a whole run through the text front-end), window (a picture of the
#                 window) or running (a whole run in the window, with its frames)
# and gets guest.out (the program's output) and finally guest-done; /share/guest-times gets
# the seconds each step took.
set -uo pipefail
# A program that ends before it reads "Fechar" must not end this script with it.
trap "" PIPE
share=/share
say() { echo "vuzure-vm: $*"; }

export LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8
export WINEARCH=win32 WINEPREFIX=/root/.wine32
# No debugger: a program that crashes ends at once instead of waiting on Wine's crash dialog.
export WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Wine's session must see the display from its first process on. The screen is kept as an
# XWD file in /tmp/fb, the pictures' source.
mkdir -p /tmp/fb
Xvfb :1 -screen 0 1024x768x24 -fbdir /tmp/fb -nolisten tcp >/tmp/xvfb.log 2>&1 &
for _ in $(seq 300); do [ -e /tmp/.X11-unix/X1 ] && break; sleep 0.1; done
export DISPLAY=:1

# A win32 prefix: booted here (a minute or more under emulation), or the one an earlier boot
# of the same image left in the host's cache, given as a second disk (/dev/vdb).
start=$SECONDS
mkdir -p "$WINEPREFIX"
if [ -b /dev/vdb ] && mount /dev/vdb "$WINEPREFIX"; then
  echo "prefix $((SECONDS - start))" >"$share/guest-times"
  say "win32 prefix taken from the host's cache"
else
  timeout 600 wineboot -i >/tmp/wineboot.log 2>&1
  status=$?
  timeout 120 wineserver -w
  echo "wineboot $((SECONDS - start))" >"$share/guest-times"
  say "wineboot ended with status $status in $((SECONDS - start)) s"
  if [ "$status" = 0 ]; then
    tar -C "$WINEPREFIX" -cf "$share/wine32-prefix.tar" .
  else
    cat /tmp/wineboot.log
  fi
fi

[ -f "$share/winedebug" ] && WINEDEBUG=$(cat "$share/winedebug")

# put_client DIR CLIENT: the Firebird client beside the program, as the scenario asks.
put_client() {
  case $2 in
    stdcall | cdecl) cp "/opt/gds32/$2/gds32.dll.so" "$1/gds32.dll" ;;
    pe64) cp "$share/gds32-pe64.dll" "$1/gds32.dll" ;;
    none) ;;
  esac
}

# run_text DIR OUT: the program with its text front-end; "Atualizar" once its window is up,
# "Fechar" once a box has been answered (a failed run leaves the window open).
run_text() {
  local dir=$1 out=$2
  local fifo=/tmp/input
  rm -f "$fifo"
  mkfifo "$fifo"
  (cd "$dir" && VUZURE_UI=text exec timeout 900 wine ./VUZure_zidarivozi.exe <"$fifo" >"$out" 2>&1) &
  local pid=$!
  exec 3>"$fifo"
  while kill -0 "$pid" 2>/dev/null && ! grep -q '^Focus: Atualizar' "$out"; do sleep 0.2; done
  echo Atualizar >&3
  while kill -0 "$pid" 2>/dev/null; do
    if grep -q '^Box answer: ' "$out"; then
      echo Fechar >&3 || true
      break
    fi
    sleep 0.2
  done
  wait "$pid"
  local status=$?
  exec 3>&-
  # The swap script and whatever else the program started end before the scenario does.
  timeout 300 wineserver -w
  echo "---- status $status" >>"$out"
}

# open_window SCENARIO DIR: starts the program of folder DIR in its window and waits until the
# window is up, the site has served the version file (SCENARIO/http.log) and two pictures a
# second apart are alike (the version check's result has been drawn). Sets window_pid and
# window_id (empty when the window did not come up); the window's place goes to
# SCENARIO/guest.out as a "geometry WxH+X+Y" line and the settled screen to /tmp/frame.xwd.
open_window() {
  local scenario=$1 dir=$2
  local out="$scenario/guest.out"
  (cd "$dir" && exec timeout 900 wine ./VUZure_zidarivozi.exe >"$out" 2>&1) &
  window_pid=$! window_id=""
  while kill -0 "$window_pid" 2>/dev/null; do
    window_id=$(xdotool search --onlyvisible --name '^VOG erp \[Atualizador do Sistema\]$' 2>/dev/null | head -1)
    [ -n "$window_id" ] && break
    sleep 0.5
  done
  if [ -z "$window_id" ]; then
    say "the window did not come up"
    return
  fi
  echo "window $window_id" >>"$out"
  xwininfo -id "$window_id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "geometry %dx%d+%d+%d\n", w, h, x, y }' >>"$out"
  while kill -0 "$window_pid" 2>/dev/null && ! grep -q '^/vVUZure.ini ' "$scenario/http.log" 2>/dev/null; do
    sleep 0.5
  done
  # The pointer, which Xvfb draws into the screen, goes out of the picture.
  xdotool mousemove 1023 767
  settle_screen "$out"
}

# settle_screen OUT: waits until two pictures of the screen a second apart are alike (at most
# a minute), the last one left in /tmp/frame.xwd; each picture's sum goes to OUT.
settle_screen() {
  local previous="" current n=0
  while kill -0 "$window_pid" 2>/dev/null && ((n < 60)); do
    sleep 1
    n=$((n + 1))
    cp /tmp/fb/Xvfb_screen0 /tmp/frame.xwd
    current=$(md5sum </tmp/frame.xwd | cut -c1-32)
    echo "frame $n: $current" >>"$1"
    [ "$current" = "$previous" ] && return
    previous=$current
  done
}

# shoot_window SCENARIO DIR: SCENARIO/screen.xwd is the screen once the window has settled.
shoot_window() {
  local scenario=$1
  open_window "$@"
  [ -n "$window_id" ] || return
  cp /tmp/frame.xwd "$scenario/screen.xwd"
  wineserver -k
  wait "$window_pid"
}

# run_window SCENARIO DIR: a whole update in the window. Once the offer is drawn, Return
# presses "Atualizar" (it has the focus); then every change of the screen is kept, compressed,
# as SCENARIO/frames/frame-NNN.xwd.gz until the window closes. Return is pressed again only
# while the screen stays as it was: once the run has begun "Fechar" has the focus, and Return
# would cancel it.
run_window() {
  local scenario=$1
  local out="$scenario/guest.out"
  open_window "$@"
  [ -n "$window_id" ] || return
  local settled tries=0 waited
  # Focus first, and a settled screen after it: a focus drawn late must not pass for the press.
  xdotool windowfocus "$window_id" 2>/dev/null
  settle_screen "$out"
  settled=$(md5sum </tmp/frame.xwd | cut -c1-32)
  while [ "$(md5sum </tmp/fb/Xvfb_screen0 | cut -c1-32)" = "$settled" ]; do
    if ((tries == 3)) || ! kill -0 "$window_pid" 2>/dev/null; then
      say "\"Atualizar\" did not start the update"
      wineserver -k
      wait "$window_pid"
      return
    fi
    tries=$((tries + 1))
    xdotool key --window "$window_id" Return
    echo "pressed Return" >>"$out"
    waited=0
    while ((waited < 40)) && [ "$(md5sum </tmp/fb/Xvfb_screen0 | cut -c1-32)" = "$settled" ]; do
      sleep 0.5
      waited=$((waited + 1))
    done
  done
  mkdir -p "$scenario/frames"
  local previous="" current n=0
  while kill -0 "$window_pid" 2>/dev/null && ((n < 300)) &&
    xwininfo -id "$window_id" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    cp /tmp/fb/Xvfb_screen0 /tmp/frame.xwd
    current=$(md5sum </tmp/frame.xwd | cut -c1-32)
    if [ "$current" != "$previous" ]; then
      gzip -1 -c /tmp/frame.xwd >"$(printf '%s/frames/frame-%03d.xwd.gz' "$scenario" "$n")"
      n=$((n + 1))
      previous=$current
    fi
    sleep 0.3
  done
  echo "frames $n" >>"$out"
  wait "$window_pid"
  echo "---- status $?" >>"$out"
  # The swap script the program started ends before the scenario does.
  timeout 300 wineserver -w
}

while read -r name; do
  dir="$share/$name"
  [ -d "$dir" ] || continue
  say "scenario $name"
  start=$SECONDS
  # Wine cannot run a program from the 9p share (it faults in the program's first code), so
  # the installation runs from the guest's own disk, under the same folder names, and goes
  # back to the share for the host's checks once everything it started has ended.
  relative=$(cat "$dir/install")
  install="/root/$name/$relative"
  mkdir -p "$(dirname "$install")"
  cp -a "$dir/$relative" "$install"
  put_client "$install" "$(cat "$dir/client")"
  (
    set -a
    . "$dir/guest.env"
    set +a
    case $(cat "$dir/kind") in
      text) run_text "$install" "$dir/guest.out" ;;
      window) shoot_window "$dir" "$install" ;;
      running) run_window "$dir" "$install" ;;
    esac
  )
  rm -rf "${dir:?}/$relative"
  cp -a "$install" "$dir/$relative"
  echo "$name $((SECONDS - start))" >>"$share/guest-times"
  say "scenario $name ended in $((SECONDS - start)) s"
  touch "$dir/guest-done"
done <"$share/scenarios"
sync
