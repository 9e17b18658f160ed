#!/usr/bin/env bash
# Runs a program of the Windows build under wine, in the wine prefix kept in
# build-windows/wine (made on first use). Exits 77, which CTest reports as
# skipped, with one line saying why, when wine or the Windows build is absent.
#   tests/windows/wine-run.sh PROGRAM.exe [ARG...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$1
shift
. "$(dirname "$0")/needs.sh"
need_wine
need_built "$program"
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: nothing here needs .NET or an HTML engine.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
exec wine "$program" "$@"
