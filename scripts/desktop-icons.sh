#!/usr/bin/env bash
# Draws the desktop icons of the installed program from the portal logo, at the
# sizes of the hicolor icon theme, with the Mukta fonts alone (as the site
# build draws the page icons), so the menu, the task bar and the pages show
# the same picture.
# Usage: scripts/desktop-icons.sh LOGO_SVG MUKTA_TTF_FOLDER OUT_DIR ICON_NAME
set -euo pipefail
logo=$1 fonts=$2 out=$3 name=$4

rm -rf "$out"
mkdir -p "$out"
cat > "$out/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$(cd "$fonts" && pwd)</dir><cachedir>$(cd "$out" && pwd)/fontconfig</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE=$out/fonts.conf
for size in 16 22 24 32 48 64 128 256 512; do
  folder=$out/hicolor/${size}x${size}/apps
  mkdir -p "$folder"
  rsvg-convert -w "$size" -h "$size" "$logo" -o "$folder/$name.png"
done
rm -rf "$out/fonts.conf" "$out/fontconfig"
