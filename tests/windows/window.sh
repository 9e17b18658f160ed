#!/usr/bin/env bash
# The window step under wine, with a stand-in in Edge's place (registered
# under Edge's App Paths key, where the program looks first): the program
# serves its fixed loopback origin, starts "Edge" in app mode on it with its
# own profile and the bridge key in the address's fragment, the page loads
# and the bridge answers the key (and refuses another); a second start has
# the first one open its window again and leaves; closing the window ends
# the program.
#   tests/windows/window.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/needs.sh"
need_built "$build/zelvor.exe" "$build/edge_standin.exe"
need_wine

work=$(mktemp -d /tmp/zelvor-window-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export ZELVOR_STANDIN_LOG=$work/standin.log ZELVOR_STANDIN_CLOSE=$work/close
first=
cleanup() {
  touch "$ZELVOR_STANDIN_CLOSE" 2>/dev/null || true
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/standin-prefix.sh"

failures=0 passed=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; passed=$((passed + 1)); else echo "not ok - $what"; failures=$((failures + 1)); fi
}
# Waits, bounded, for a line of the stand-in's log to match.
await_log() {  # PATTERN COUNT
  for _ in $(seq 600); do
    local seen
    seen=$(grep -c -E "$1" "$ZELVOR_STANDIN_LOG" 2>/dev/null || true)
    [ "${seen:-0}" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
ended_within() {  # PID SECONDS
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

wine "$build/zelvor.exe" >"$work/first.out" 2>&1 &
first=$!
check "the stand-in browser is started and loads a page" await_log '^loaded ' 1
check "it is started in app mode on the fixed loopback origin, with a key" \
  grep -q -E -- '--app=http://127.0.0.1:47251/#zelvor-key=[0-9a-f]{64} ' "$ZELVOR_STANDIN_LOG"
check "with the program's own profile under LOCALAPPDATA" \
  grep -q -E -- '--user-data-dir=[A-Z]:\\users\\[^\\]+\\AppData\\Local\\Zelvor\\Edge"' "$ZELVOR_STANDIN_LOG"
check "the page it loads is the home page" grep -q -E '^loaded 200 .*Zelvor' "$ZELVOR_STANDIN_LOG"
check "the bridge answers a call with the key" await_log '^bridge 200 \{"ok":true,"value":"0\.1\.0"\}' 1
check "and refuses one with another key" await_log '^bridge-wrong-key 403 .*"kind":"refused"' 1

wine "$build/zelvor.exe" >"$work/second.out" 2>&1 &
second=$!
check "a second start has the first one open its window again" await_log '^command ' 2
keys=$(grep -o -E 'zelvor-key=[0-9a-f]{64}' "$ZELVOR_STANDIN_LOG" | sort -u | wc -l)
check "with the same start's key" [ "$keys" -eq 1 ]
check "and ends without serving" ended_within "$second" 60
check "the first one still runs" kill -0 "$first"

touch "$ZELVOR_STANDIN_CLOSE"
check "closing the window ends the program" ended_within "$first" 60

# Another program on the fixed port: the start stops with its reason rather
# than moving the pages (and their stored work) to another origin.
rm -f "$ZELVOR_STANDIN_CLOSE"
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 47251)); s.listen(); print("held", flush=True); time.sleep(300)' \
  >"$work/holder.out" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q held "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
commands=$(grep -c '^command ' "$ZELVOR_STANDIN_LOG")
status=0
timeout 120 wine "$build/zelvor.exe" >"$work/held.out" 2>&1 || status=$?
kill "$holder" 2>/dev/null || true
check "a port held by another program stops the start" [ "$status" -eq 1 ]
check "with one line that says so" grep -q -E '^zelvor: .*another program holds .*127\.0\.0\.1:47251' "$work/held.out"
check "and no window" [ "$(grep -c '^command ' "$ZELVOR_STANDIN_LOG")" -eq "$commands" ]
echo "$passed passed, $failures failed"
if [ "$failures" -ne 0 ]; then
  echo "--- the stand-in's log"
  cat "$ZELVOR_STANDIN_LOG" 2>/dev/null || true
fi
[ "$failures" -eq 0 ]
