#!/usr/bin/env bash
# Assembles the static site (the page bundle's content): a copy of ui/ with
# the pieces written once put in (side bars, the keyboard layouts read from
# m17n-db's tables, the Lucide icons drawn into the pages), the pinned web
# libraries and fonts from node_modules cut down to what the pages use
# (icons, glyphs, characters; scripts/site/page-usage.mjs reads which),
# the emoji and symbols the pages write from Debian's fonts, the compiled
# stylesheet, the pictures drawn from SVG, and the build settings filled into
# the text files (scripts/site/settings.env).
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

emoji_font=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
symbol_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for need in pyftsubset ttx "$emoji_font" "$symbol_font"; do
  if ! command -v "$need" >/dev/null && [ ! -f "$need" ]; then
    echo "build-site: $need is missing (Debian packages fonttools, python3-brotli, fonts-noto-color-emoji, fonts-dejavu-core); run scripts/setup.sh" >&2
    exit 1
  fi
done

rm -rf "$staging" "$cache"/.work-*
mkdir -p "$staging" "$cache"

# The pages with what is written once put in: the side bars (sidebar.mjs),
# the keyboard layouts and the icons. Everything
# below reads the pages from here, so the icons, classes and characters of
# the shared pieces count as the pages' own.
pages_dir=$out.pages
rm -rf "$pages_dir"
cp -a "$ui" "$pages_dir"
# The source tree's guide for its developers is not part of the site.
rm -f "$pages_dir/README.md"
node "$site/sidebar.mjs" "$pages_dir"
# The built-in keyboards' layouts, from the input-method tables of m17n-db.
node "$site/keyboard-layouts.mjs" /usr/share/m17n "$pages_dir/lib/keyboard/layouts.js"
# The Lucide icons drawn into the pages as SVG (and into /reuse/icons.js for
# the few page scripts make), so that no page loads an icon library.
node "$site/lucide.mjs" "$modules" "$pages_dir"
# A page's behaviour lives in a module beside it; a page with script of its
# own stops the build.
node "$site/page-scripts.mjs" "$pages_dir"
ui=$pages_dir
cp -a "$ui"/. "$staging"/

# SheetJS as its package ships it (pages fetch the writing-only build on
# their first export); Font Awesome with only what the pages name.
cp "$modules/xlsx/dist/xlsx.full.min.js" "$modules/xlsx/dist/xlsx.mini.min.js" "$staging"/
mkdir -p "$cache/usage" "$staging/webfonts"
node "$site/fontawesome.mjs" "$modules" "$ui" "$cache/usage"
cp "$cache/usage/fontawesome.css" "$staging"/
webfonts=$modules/@fortawesome/fontawesome-free/webfonts
fontawesome=$(cached fontawesome make_fontawesome "$cache/usage/fontawesome-glyphs.txt" \
  "$webfonts"/fa-solid-900.ttf "$webfonts"/fa-regular-400.ttf "$webfonts"/fa-brands-400.ttf)
cp "$fontawesome"/*.woff2 "$staging/webfonts"/

mapfile -d '' pages < <(find "$ui" -type f \( -name '*.html' -o -name '*.js' \) -print0 | LC_ALL=C sort -z)
mapfile -d '' styles < <(find "$ui" -type f -name '*.css' -print0 | LC_ALL=C sort -z)
stylesheet=$(cached stylesheet make_stylesheet "$site/tailwind.config.js" "$site/tailwind.input.css" \
  "$modules/tailwindcss/package.json" "${pages[@]}")
cp "$stylesheet/tailwind.css" "$staging"/

# Fonts: each face carries the characters the pages write (glyphs.mjs).
ttf=$modules/@expo-google-fonts/mukta
glyphs=$(cached glyphs make_glyph_lists "$ttf"/400Regular/*.ttf "$emoji_font" "$symbol_font" \
  "$site/glyphs.mjs" "$site/page-usage.mjs" "${pages[@]}" "${styles[@]}")
mukta=$(cached mukta make_mukta "$glyphs/mukta.txt" \
  "$ttf"/200ExtraLight/*.ttf "$ttf"/300Light/*.ttf "$ttf"/400Regular/*.ttf "$ttf"/500Medium/*.ttf \
  "$ttf"/600SemiBold/*.ttf "$ttf"/700Bold/*.ttf "$ttf"/800ExtraBold/*.ttf "$ttf"/LICENSE_FONT)
cp -a "$mukta"/. "$staging"/
symbols=$(cached symbols make_symbol_fonts "$glyphs/emoji.txt" "$glyphs/symbols.txt" "$emoji_font" "$symbol_font")
mkdir -p "$staging/fonts"
cp -a "$symbols"/. "$staging/fonts"/
node "$site/fonts.mjs" "$modules" "$staging" "$glyphs"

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

# Every page's font lines come from one file: the two faces of the first
# paint preloaded, then the font sheet.
node "$site/fill-settings.mjs" "$site/settings.env" "$staging" \
  "ZELVOR_EMBLEM_JPEG=$(<"$emblem/emblem.jpeg.txt")" "ZELVOR_FONT_HEAD=$(<"$site/font-head.html")"

# Every module a page imports, however deep, asked for at once, with the
# stylesheets those modules link; and the Font Awesome faces a page draws.
node "$site/modulepreload.mjs" "$staging"
node "$site/fontawesome-preload.mjs" "$staging"

rm -rf "$out" "$pages_dir"
mv "$staging" "$out"
