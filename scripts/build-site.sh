#!/usr/bin/env bash
# Assembles the static site (the page bundle's content) from ui/.
# Usage: scripts/build-site.sh UI_DIR OUT_DIR
set -euo pipefail
ui=$1
out=$2
staging="$out.staging"
rm -rf "$staging"
mkdir -p "$staging"
cp -a "$ui"/. "$staging"/
rm -rf "$out"
mv "$staging" "$out"
