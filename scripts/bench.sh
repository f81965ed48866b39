#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmark, and runs the
# benchmark under Wine on the current X display (a virtual one when there is
# none). The tables go to stdout, the build's output and progress to stderr.
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

bash "$root/scripts/build.sh" >&2

source "$root/scripts/wine-env.sh" "$build/bench-wineprefix"
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
fi
start_wine
wine "$build/win/bench/QuillmereBench.exe"
