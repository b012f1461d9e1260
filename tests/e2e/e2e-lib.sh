# Shared steps of the end-to-end scenarios: a demo installation (scripts/lib/demo-env), the
# updater driven through its text front-end, and checks of what is on disk afterwards.
set -euo pipefail
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$E2E_ROOT/scripts/lib/demo-env"

fail() { echo "FAILED: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

# Every process the updater starts (a swap script, Wine's own) inherits this mark in its
# environment, so that a scenario can wait until all of them have ended.
E2E_RUN_MARK="vuzure-e2e-$$-$RANDOM"

# run_updater OUTPUT COMMAND...: runs the updater in the installation folder with the text
# front-end, presses "Atualizar" once the window is up and keeps its input open until it ends.
# With E2E_CLOSE_AFTER_FAILURE set to the pattern of the line that shows the run has stopped
# ("1": the answer to the box, after which the run only unwinds), "Fechar" is pressed once
# that line follows an error or attention box.
run_updater() {
  local out=$1
  shift
  local fifo="$DEMO_WORK/input"
  local stopped=${E2E_CLOSE_AFTER_FAILURE:-}
  [ "$stopped" = 1 ] && stopped='^Box answer: '
  local box=${E2E_FAILURE_LINE:-'^(Error|Attention) box'}
  rm -f "$fifo"
  mkfifo "$fifo"
  (cd "$DEMO_INSTALL" && E2E_RUN_MARK=$E2E_RUN_MARK VUZURE_UI=text "$@" <"$fifo" >"$out" 2>&1) &
  local pid=$!
  exec 3>"$fifo"
  for _ in $(seq 600); do
    grep -q '^Focus: Atualizar' "$out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Atualizar" >&3
  # A failed run leaves the window open: "Fechar" ends it once the run has stopped. The box
  # that shows the failure is an error or attention box, or the line E2E_FAILURE_LINE names.
  for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || break
    if [ -n "$stopped" ] && awk -v box="$box" -v stopped="$stopped" '$0 ~ box { shown = 1 }
        shown && $0 ~ stopped { seen = 1 } END { exit !seen }' "$out" 2>/dev/null; then
      echo "Fechar" >&3 || true
      break
    fi
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  exec 3>&-
  echo "---- updater output"
  cat "$out"
  echo "---- end of updater output (status $status)"
  return 0
}

# wait_until_quiet SECONDS: waits until every process the updater started has ended, so that
# a check that nothing was changed cannot run ahead of a late change. False after SECONDS.
wait_until_quiet() {
  local end=$((SECONDS + $1))
  # The mark is a shell variable here, never exported: grep's own environment lacks it.
  while grep -qszxF "E2E_RUN_MARK=$E2E_RUN_MARK" /proc/[0-9]*/environ; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# wait_for_version FILE VERSION SECONDS
wait_for_version() {
  for _ in $(seq $(($3 * 5))); do
    [ "$("$E2E_BUILD/tools/vuzure-pe-version" "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

backup_of() { find "$DEMO_INSTALL" -maxdepth 1 -name "$1"'2[0-9][0-9][0-9][0-9][0-9][0-9][0-9]_[0-9][0-9][0-9][0-9].exe' | head -1; }
