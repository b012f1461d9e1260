#!/usr/bin/env bash
# Runs a Windows scenario when the Windows program has been built; scripts/test builds it and
# sets VUZURE_REQUIRE_WINDOWS_EXE so that a missing program fails instead of skipping.
set -euo pipefail
scenario=$1 build=$2 exe=$3
if [ ! -f "$exe" ]; then
  echo "the Windows program $exe is not built"
  [ -n "${VUZURE_REQUIRE_WINDOWS_EXE:-}" ] && exit 1
  exit 77
fi
exec bash "$(dirname "$0")/$scenario" "$build" "$exe"
