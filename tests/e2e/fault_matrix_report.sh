#!/usr/bin/env bash
# Prints the fault matrix as a Markdown table (fault, expected end state, result), from
# fault_matrix.rows and the results that fault_matrix.sh left in the build folder; a row
# without a result reads "not run".
#
#   fault_matrix_report.sh LINUX_BUILD
set -euo pipefail
build=${1:?linux build folder}
dir=$(cd "$(dirname "$0")" && pwd)
results=$(cat "$build"/e2e/fault_matrix_*/results.txt 2>/dev/null || true)
program_text() { [ "$1" = new ] && echo "new program" || echo "old program"; }
ui_text() {
  case $1 in
  ok) echo "ends as a success" ;;
  fail) echo "a failure shown" ;;
  checkfail) echo "\"erro...\", no \"Atualizar\"" ;;
  shown) echo "\"erro... CONTATE\" shown, the run ended" ;;
  esac
}
package_text() {
  case $1 in
  gone) echo "none in TEMP" ;;
  full) echo "complete package kept in TEMP" ;;
  partial) echo "partial package in TEMP" ;;
  any) echo "TEMP not checked" ;;
  esac
}
echo "| Group | Row | Fault | Expected end state | Result |"
echo "|---|---|---|---|---|"
sed 's/[[:space:]]*|[[:space:]]*/|/g; s/^[[:space:]]*//; s/[[:space:]]*$//' "$dir/fault_matrix.rows" |
  while IFS='|' read -r group id title _fault program ui package tag pending; do
    [ -n "$group" ] && [ "${group:0:1}" != "#" ] || continue
    state="$(program_text "$program"); $(ui_text "$ui"); $(package_text "$package")"
    [ "$tag" = - ] || state+="; tag BASE/$tag"
    line=$(printf '%s\n' "$results" | grep "^$id|" | tail -1 || true)
    result=${line#*|}
    notes=${result#*|}
    result=${result%%|*}
    [ -n "$line" ] || result="not run"
    if [ -n "$pending" ] && [ "$result" = PENDING ]; then
      result="pending (waits for: $pending); today: $notes"
    elif [ "$result" = FAIL ]; then
      result="FAIL: $notes"
    fi
    echo "| $group | $id | $title | $state | $result |"
  done
