#!/usr/bin/env bash
# Installs zelvor-<version>.msi with wine's msiexec into a fresh wine prefix,
# checks what it put in place, uninstalls it and checks what it took away and
# what it left (the user's data). Wine's msiexec answers 0 even when it did
# nothing, so every check looks at the effect, never at the exit status.
#   tests/windows/msi.sh MSI VERSION
set -euo pipefail
msi=$1 version=$2
. "$(dirname "$0")/needs.sh"
need_wine
need_built "$msi"
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/zelvor-msi-XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
wineserver --wait

program="$WINEPREFIX/drive_c/Program Files/Zelvor/zelvor.exe"
user="$WINEPREFIX/drive_c/users/$(whoami)"
data="$user/AppData/Local/Zelvor"
# The all-users Start menu on Windows; wine puts a per-machine shortcut in the
# user's own.
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelvor.lnk"
  "$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zelvor.lnk")
shortcut_present() { test -f "${shortcuts[0]}" || test -f "${shortcuts[1]}"; }
shortcut_gone() { ! shortcut_present; }
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
uninstall_entry() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    grep -Eq "DisplayName +REG_SZ +Zelvor$"
}
no_uninstall_entry() { ! uninstall_entry; }

wine msiexec /i "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || true
wineserver --wait
check "the program is installed under Program Files" test -f "$program"
check "the installed program runs and is version $version" \
  sh -c "wine \"\$0\" --version 2>/dev/null | tr -d '\r' | grep -qx 'Zelvor $version'" "$program"
check "the Start menu has its shortcut" shortcut_present
check "Programs and Features lists it" uninstall_entry

mkdir -p "$data" && echo "a clerk's work" > "$data/kept.txt"
wine msiexec /x "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || true
wineserver --wait
check "uninstalling removes the program" test ! -e "$program"
check "uninstalling removes the shortcut" shortcut_gone
check "uninstalling removes the Programs and Features entry" no_uninstall_entry
check "the user's data stays" grep -q "a clerk's work" "$data/kept.txt"
echo "$((8 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
