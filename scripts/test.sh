#!/usr/bin/env bash
# Installs what is missing, builds Quillmere and its tests, and runs every test
# under Wine on a virtual X display of its own.
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMERE_BUILD:-$root/build}

bash "$root/scripts/build.sh"

source "$root/scripts/wine-env.sh" "$build/win/wineprefix"
start_virtual_display
start_wine

ctest --test-dir "$build/win" --output-on-failure --no-tests=error -j "$(nproc)"
