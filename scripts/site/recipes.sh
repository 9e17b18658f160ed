# The slow products of the site build, each made in a folder of its own and
# kept by `cached` (sourced by scripts/build-site.sh). The pictures are drawn
# with the Mukta fonts alone (FONTCONFIG_FILE), so they come out the same on
# every machine with the same tools.

# make_mukta FOLDER UNICODES TTF×7 LICENCE — the seven TrueType weights, light
# to heavy, and the licence: /Mukta/* and /Mukta.zip whole, for users to
# install; the two faces the pages use as WOFF2 cut down to the code points of
# UNICODES (a U+… list), with every layout feature kept for Devanagari shaping.
# The TrueType hinting goes (a third of the file): browsers on Linux draw with
# FreeType's light autohinting, which does not run it.
make_mukta() {
  local folder=$1 unicodes=$2 weight
  shift 2
  mkdir -p "$folder/Mukta"
  for weight in ExtraLight Light Regular Medium SemiBold Bold ExtraBold; do
    cp "$1" "$folder/Mukta/Mukta-$weight.ttf"
    shift
  done
  cp "$1" "$folder/Mukta/OFL.txt"
  chmod 644 "$folder"/Mukta/*
  touch -d '2026-01-01T00:00:00Z' "$folder"/Mukta/*

  local pids=() pid
  for weight in Regular Bold; do
    subset_woff2 "$folder/Mukta/Mukta-$weight.ttf" "$unicodes" "$folder/Mukta-$weight.woff2" \
      --layout-features='*' --name-IDs='*' --no-hinting >"$folder/subset-$weight.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || { cat "$folder"/subset-*.log >&2; return 1; }
  done
  rm "$folder"/subset-*.log

  # Fixed names, order, dates and modes, no extra fields: the same bytes every time.
  (cd "$folder/Mukta" && TZ=UTC zip -X -q -9 ../Mukta.zip OFL.txt \
    Mukta-ExtraLight.ttf Mukta-Light.ttf Mukta-Regular.ttf Mukta-Medium.ttf \
    Mukta-SemiBold.ttf Mukta-Bold.ttf Mukta-ExtraBold.ttf)
}

# subset_woff2 FONT UNICODES OUT [OPTION...] — FONT cut down to the code points
# listed in the file UNICODES, as WOFF2.
subset_woff2() {
  local font=$1 unicodes=$2 output=$3
  shift 3
  pyftsubset "$font" --unicodes="$(<"$unicodes")" --flavor=woff2 --drop-tables+=FFTM --output-file="$output" "$@"
}

# make_glyph_lists FOLDER MUKTA_TTF EMOJI_TTF SYMBOL_TTF PAGE_FILE... — which of the
# pages' characters each bundled font carries (scripts/site/glyphs.mjs).
make_glyph_lists() {
  node "$site/glyphs.mjs" "$ui" "$1" "$2" "$3" "$4"
}

# make_symbol_fonts FOLDER EMOJI_LIST SYMBOL_LIST EMOJI_TTF SYMBOL_TTF — the
# emoji and symbol faces: only the characters of the two lists.
make_symbol_fonts() {
  local folder=$1
  [ -z "$(tr -d '[:space:]' <"$2")" ] || subset_woff2 "$4" "$2" "$folder/emoji.woff2"
  [ -z "$(tr -d '[:space:]' <"$3")" ] || subset_woff2 "$5" "$3" "$folder/symbols.woff2"
}

# make_fontawesome FOLDER GLYPH_LIST TTF... — each Font Awesome font cut down to
# the glyphs the pages use, under its own name.
make_fontawesome() {
  local folder=$1 glyphs=$2 font
  shift 2
  for font in "$@"; do
    subset_woff2 "$font" "$glyphs" "$folder/$(basename "$font" .ttf).woff2"
  done
}

# make_emblem FOLDER EMBLEM_SVG FONT... — /emblem.png and the 93×88 JPEG of the
# letterhead as a data address (emblem.jpeg.txt, not part of the site).
make_emblem() {
  local folder=$1 svg=$2
  rsvg-convert -w 465 -h 440 "$svg" -o "$folder/emblem.png"
  rsvg-convert -w 93 -h 88 "$svg" -o "$folder/emblem-93.png"
  convert "$folder/emblem-93.png" -background white -flatten -strip -quality 92 \
    -sampling-factor 4:4:4 "jpeg:$folder/emblem.jpeg"
  printf 'data:image/jpeg;base64,%s' "$(base64 -w0 "$folder/emblem.jpeg")" > "$folder/emblem.jpeg.txt"
  rm "$folder/emblem-93.png" "$folder/emblem.jpeg"
}

# make_icons FOLDER LOGO_SVG FONT... — the app icons named by the manifest.
make_icons() {
  local folder=$1 svg=$2 size
  for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$folder/icon-$size.png"
  done
}

# make_stylesheet FOLDER CONFIG INPUT_CSS TAILWIND_PACKAGE_JSON PAGE_FILE... —
# /tailwind.css compiled from the classes the pages use (the config scans $ui).
# Tailwind reports its progress on stderr; only its warnings and errors are kept.
make_stylesheet() {
  SITE_UI_DIR=$ui BROWSERSLIST_IGNORE_OLD_DATA=1 node "$modules/tailwindcss/lib/cli.js" --minify \
    --config "$2" --input "$3" --output "$1/tailwind.css" \
    2> >(grep -v -E '^(Rebuilding\.\.\.|Done in [0-9.]+m?s\.|)$' >&2)
}
