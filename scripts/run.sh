#!/usr/bin/env bash
# Installs what is missing, builds Quillmere and starts it under Wine on the
# current X display. Its quillmere.ini is written beside the exe.
source "$(dirname "$0")/common.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display; set DISPLAY (or run it under xvfb-run)" >&2
  exit 1
fi
bash "$root/scripts/build.sh"

source "$root/scripts/wine-env.sh" "$build/run-wineprefix"
start_wine
wine "$build/win/app/Quillmere.exe"
