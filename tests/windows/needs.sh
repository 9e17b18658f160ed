# Sourced by the wine tests: each says SKIPPED and leaves with 77 (CTest's
# skip code) when wine or a file it runs is missing, instead of failing.
need_wine() {
  command -v wine >/dev/null || { echo "SKIPPED: wine is not installed (bash scripts/setup.sh installs wine and wine64)"; exit 77; }
}
need_built() {
  for file in "$@"; do
    [ -f "$file" ] || { echo "SKIPPED: $file was not built (bash scripts/build-windows.sh)"; exit 77; }
  done
}
