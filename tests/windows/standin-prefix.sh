# Sourced by the window and update tests: a fresh wine prefix in which the
# App Paths key names the Edge stand-in, as Edge's installer names msedge.exe.
# Needs $WINEPREFIX and $build (the Windows build folder).
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver --wait
wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /ve /d \
  "$(winepath -w "$build/edge_standin.exe")" /f >/dev/null 2>&1
