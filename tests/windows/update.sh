#!/usr/bin/env bash
# The update facility on Windows, under wine, against a loopback endpoint
# (tests/windows/update-endpoint.mjs) and the test build that trusts the
# test key: `--check-update` finds a newer signed version and refuses a
# rollback and a forged signature; then the window's page asks the bridge
# to check and to download and install, and msiexec installs the package,
# the program ends and the package starts the installed program again.
# Wine's msiexec answers 0 even when it did nothing: effects are checked.
#   tests/windows/update.sh BUILD_DIR MSI
set -euo pipefail
build=$1 msi=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/needs.sh"
need_built "$build/zelvor_update_test.exe" "$build/edge_standin.exe" "$msi"
need_wine

work=$(mktemp -d /tmp/zelvor-update-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export ZELVOR_STANDIN_LOG=$work/standin.log ZELVOR_STANDIN_CLOSE=$work/close
endpoint= program=
cleanup() {
  touch "$ZELVOR_STANDIN_CLOSE" 2>/dev/null || true
  for pid in $program $endpoint; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/standin-prefix.sh"

node "$root/tests/windows/update-endpoint.mjs" "$msi" >"$work/port" 2>"$work/endpoint.log" &
endpoint=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")

failures=0 passed=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; passed=$((passed + 1)); else echo "not ok - $what"; failures=$((failures + 1)); fi
}
await_log() {  # PATTERN
  for _ in $(seq 1200); do grep -q -E "$1" "$ZELVOR_STANDIN_LOG" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
ended_within() {  # PID SECONDS
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
check_update() {  # SHAPE: prints the program's answer and its status
  local status=0
  ZELVOR_TEST_UPDATE_ENDPOINT="http://127.0.0.1:$port/$1/update.json" \
    wine "$build/zelvor_update_test.exe" --check-update >"$work/check.out" 2>&1 || status=$?
  tr -d '\r' <"$work/check.out"
  echo "status $status"
}
export -f check_update
export build work port
check "a newer signed version is found" bash -c 'check_update good | grep -qx "Update available: 0.2.0 (running 0.1.0)"'
check "the check asks for JSON" grep -q 'request GET /good/update.json application/json' "$work/endpoint.log"
check "an older version is no update" bash -c 'check_update rollback | grep -qx "No update available (running 0.1.0)."'
check "204 is no update" bash -c 'check_update none | grep -qx "No update available (running 0.1.0)."'
check "a forged signature fails the check" bash -c 'check_update forged | grep -q "^Update check failed: signature"'
check "and says so by its status" bash -c 'check_update forged | grep -qx "status 1"'

# The window: the page checks, then downloads and installs.
installed="$WINEPREFIX/drive_c/Program Files/Zelvor/zelvor.exe"
ZELVOR_TEST_UPDATE_ENDPOINT="http://127.0.0.1:$port/good/update.json" \
ZELVOR_STANDIN_CALLS=update.check,update.downloadAndInstall \
  wine "$build/zelvor_update_test.exe" >"$work/program.out" 2>&1 &
program=$!
check "the page's check finds the update" await_log '^call update.check 200 \{"ok":true,"value":\{.*"available":true.*"version":"0.2.0"'
check "its install is started" await_log '^call update.downloadAndInstall 200 \{"ok":true'
check "the package is fetched as a download" grep -q 'request GET /package.msi application/octet-stream' "$work/endpoint.log"
check "the program ends for the installer" ended_within "$program" 90
for _ in $(seq 1200); do [ -f "$installed" ] && break; sleep 0.1; done
check "msiexec installed the package" test -f "$installed"
started_again() {  # a window opened by another start: its own key
  [ "$(grep -o -E 'zelvor-key=[0-9a-f]{64}' "$ZELVOR_STANDIN_LOG" | sort -u | wc -l)" -ge 2 ]
}
await_start() { for _ in $(seq 1200); do started_again && return 0; sleep 0.1; done; return 1; }
check "the package starts the installed program again, which opens its window" await_start
echo "$passed passed, $failures failed"
if [ "$failures" -ne 0 ]; then
  echo "--- the stand-in's log"
  cat "$ZELVOR_STANDIN_LOG" 2>/dev/null || true
fi
[ "$failures" -eq 0 ]
