# Sourced first by the scripts in this folder:
#   source "$(dirname "$0")/common.sh"
# Stops at the first failing command, and sets root (the checkout) and build
# (the build folder: $QUILLMERE_BUILD, default build/ in the checkout).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLMERE_BUILD:-$root/build}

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
