# Sourced first by the scripts in this folder:
#   source "$(dirname "$0")/common.sh"
# Stops at the first failing command, and sets root (the checkout) and build
# (the build folder: $QUILLMERE_BUILD, default build/ in the checkout).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLMERE_BUILD:-$root/build}

# Prints the version in project(Quillmere VERSION ...) of CMakeLists.txt, the
# one the build stamps into the exe and the zip's name; fails without one.
project_version() {
  local version
  version=$(sed -nE 's/^project\(Quillmere VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
  [ -n "$version" ] || { echo "no version in $root/CMakeLists.txt" >&2; return 1; }
  echo "$version"
}

# Prints "identical: NAME (size, sha256)" or "DIFFERENT: NAME" for each file
# of two dist folders; fails when any differs or either holds other files.
compare_dist_folders() {
  local one=$1 two=$2 status=0 f
  if [ "$(cd "$one" && ls)" != "$(cd "$two" && ls)" ]; then
    echo "DIFFERENT: the dist folders hold other files" >&2
    status=1
  fi
  for f in $(cd "$one" && ls); do
    if cmp -s "$one/$f" "$two/$f"; then
      echo "identical: $f ($(stat -c %s "$one/$f") bytes, sha256 $(sha256sum <"$one/$f" | cut -d' ' -f1))"
    else
      echo "DIFFERENT: $f" >&2
      status=1
    fi
  done
  return $status
}
