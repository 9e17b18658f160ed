#!/usr/bin/env bash
# Assembles the static site (the page bundle's content): a copy of ui/, the
# pinned web libraries and fonts from node_modules, the compiled stylesheet,
# the pictures drawn from SVG, and the build settings filled into the text
# files (scripts/site/settings.env).
# Usage: scripts/build-site.sh UI_DIR OUT_DIR
# The stylesheet, fonts, archive and pictures are kept in OUT_DIR/../site-cache
# and made again only when what they are made from changes.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
site=$root/scripts/site
modules=$root/node_modules
ui=$(cd "$1" && pwd)
out=$(realpath -m "$2")
staging=$out.staging
cache=$(dirname "$out")/site-cache
# shellcheck source=site/cache.sh
source "$site/cache.sh"
# shellcheck source=site/recipes.sh
source "$site/recipes.sh"

if [ ! -d "$modules/tailwindcss" ] || [ ! -d "$modules/@expo-google-fonts/mukta" ]; then
  echo "build-site: the web libraries are missing from $modules; run npm ci (or scripts/setup.sh)" >&2
  exit 1
fi

rm -rf "$staging" "$cache"/.work-*
mkdir -p "$staging" "$cache"
cp -a "$ui"/. "$staging"/

# Libraries as their packages ship them; Font Awesome's sheet names ../webfonts/.
cp "$modules/lucide/dist/umd/lucide.min.js" "$modules/xlsx/dist/xlsx.full.min.js" "$modules/xlsx/dist/xlsx.mini.min.js" \
  "$modules/@fortawesome/fontawesome-free/css/all.min.css" "$staging"/
mkdir -p "$staging/webfonts"
cp "$modules/@fortawesome/fontawesome-free/webfonts"/*.{woff2,ttf} "$staging/webfonts"/
node "$site/fonts.mjs" "$modules" "$staging"
mapfile -d '' pages < <(find "$ui" -type f \( -name '*.html' -o -name '*.js' \) -print0 | LC_ALL=C sort -z)
stylesheet=$(cached stylesheet make_stylesheet "$site/tailwind.config.js" "$site/tailwind.input.css" \
  "$modules/tailwindcss/package.json" "${pages[@]}")
cp "$stylesheet/tailwind.css" "$staging"/

ttf=$modules/@expo-google-fonts/mukta
mukta=$(cached mukta make_mukta \
  "$ttf"/200ExtraLight/*.ttf "$ttf"/300Light/*.ttf "$ttf"/400Regular/*.ttf "$ttf"/500Medium/*.ttf \
  "$ttf"/600SemiBold/*.ttf "$ttf"/700Bold/*.ttf "$ttf"/800ExtraBold/*.ttf "$ttf"/LICENSE_FONT)
cp -a "$mukta"/. "$staging"/

# The drawings are rendered with the Mukta fonts and nothing else.
cat > "$cache/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$mukta/Mukta</dir><cachedir>$cache/fontconfig</cachedir></fontconfig>
EOF
export FONTCONFIG_FILE=$cache/fonts.conf
emblem=$(cached emblem make_emblem "$site/emblem.svg" "$mukta"/Mukta/*.ttf)
icons=$(cached icons make_icons "$ui/log.svg" "$mukta"/Mukta/*.ttf)
cp "$emblem/emblem.png" "$icons"/icon-*.png "$staging"/

node "$site/fill-settings.mjs" "$site/settings.env" "$staging" \
  "ZELVOR_EMBLEM_JPEG=$(<"$emblem/emblem.jpeg.txt")"

rm -rf "$out"
mv "$staging" "$out"
