# Cached build steps for the site build (sourced by scripts/build-site.sh).
#
# cached NAME RECIPE INPUT...
#   Prints the folder holding what RECIPE makes from the INPUT files. The folder
#   is $cache/NAME-KEY, KEY a hash of the recipe's own text and the inputs'
#   contents, so the recipe runs again only when one of them changed; older
#   folders of the same NAME are dropped. RECIPE is called as
#   RECIPE FOLDER INPUT... and writes its files into FOLDER.
cached() {
  local name=$1 recipe=$2
  shift 2
  local key folder work
  key=$({ declare -f "$recipe"; sha256sum "$@" | cut -d' ' -f1; } | sha256sum | cut -c1-20)
  folder=$cache/$name-$key
  if [ ! -d "$folder" ]; then
    work=$(mktemp -d "$cache/.work-$name.XXXXXX")
    chmod 755 "$work"
    "$recipe" "$work" "$@" >&2
    rm -rf "$cache/$name"-*
    mv "$work" "$folder"
  fi
  printf '%s\n' "$folder"
}
