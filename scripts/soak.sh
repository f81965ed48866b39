#!/usr/bin/env bash
# The soak: builds Quillmere and its tests, then runs the real Quillmere.exe
# under Wine, on a virtual X display of its own, through 1,000 cycles of the
# stand-in game after a warm-up, and judges its handle counts and private
# bytes. The report is shown as it grows and kept in $QUILLMERE_BUILD/soak-report.txt;
# Wine's own messages go to $QUILLMERE_BUILD/soak-wine.log. Exit code 0 when
# every target is met.
#   bash scripts/soak.sh [--cycles N] [--warm-up N] [--record-every N] [--poll-ms N]
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

bash "$root/scripts/build.sh"

source "$root/scripts/wine-env.sh" "$build/win/wineprefix"
start_virtual_display
start_wine

report="$build/soak-report.txt"
# Into a file, not a pipe: a Wine service started for the program would hold
# a pipe open after the program has ended.
wine "$build/win/tests/soak/QuillmereSoak.exe" "$@" >"$report" 2>"$build/soak-wine.log" </dev/null &
soak=$!
tail --pid="$soak" -n +1 -f "$report"
wait "$soak"
