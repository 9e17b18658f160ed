# The slow products of the site build, each made in a folder of its own and
# kept by `cached` (sourced by scripts/build-site.sh). The pictures are drawn
# with the Mukta fonts alone (FONTCONFIG_FILE), so they come out the same on
# every machine with the same tools.

# make_mukta FOLDER TTF×7 LICENCE — the seven TrueType weights, light to heavy,
# and the licence: /Mukta/*, the two WOFF2 files and /Mukta.zip.
make_mukta() {
  local folder=$1 weight
  shift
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
    cp "$folder/Mukta/Mukta-$weight.ttf" "$folder/"
    woff2_compress "$folder/Mukta-$weight.ttf" >"$folder/woff2-$weight.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || { cat "$folder"/woff2-*.log >&2; return 1; }
  done
  rm "$folder"/Mukta-*.ttf "$folder"/woff2-*.log

  # Fixed names, order, dates and modes, no extra fields: the same bytes every time.
  (cd "$folder/Mukta" && TZ=UTC zip -X -q -9 ../Mukta.zip OFL.txt \
    Mukta-ExtraLight.ttf Mukta-Light.ttf Mukta-Regular.ttf Mukta-Medium.ttf \
    Mukta-SemiBold.ttf Mukta-Bold.ttf Mukta-ExtraBold.ttf)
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
