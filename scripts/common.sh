# Sourced first by the scripts in this folder:
#   source "$(dirname "$0")/common.sh"
# Stops at the first failing command, and sets root (the checkout) and build
# (the build folder: $QUILLMERE_BUILD, default build/ in the checkout).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLMERE_BUILD:-$root/build}
