#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmark, and runs the
# benchmark under Wine on the current X display (a virtual one when there is
# none). The tables go to stdout, the build's output and progress to stderr.
#   bash scripts/bench.sh [--backlog]
#   --backlog        only the backlog's rows (table 6), in a few minutes
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

bash "$root/scripts/build.sh" >&2

source "$root/scripts/wine-env.sh" "$build/bench-wineprefix"
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
fi
start_wine
bench=$build/win/bench/QuillmereBench.exe
if [ "${1:-}" = --backlog ]; then
  exec wine "$bench" --backlog
fi

# The PNG rows: the bench writes its screenshots as bitmaps, Debian's
# ImageMagick (native, 64-bit; by its full path) encodes them as the PNG files
# both sides convert, and times its own conversion of each here: a fresh copy
# of the PNG, then convert and rm timed together, the median of 7 runs.
pngs=$build/bench-pngs
rm -rf "$pngs"
mkdir -p "$pngs"
wine "$bench" --write-png-sources "$(winepath -w "$pngs")" >&2
for bmp in "$pngs"/*.bmp; do
  name=$(basename "$bmp" .bmp)
  /usr/bin/convert "$bmp" "PNG24:$pngs/$name.png"
  rm "$bmp"
  times=()
  for _ in 1 2 3 4 5 6 7; do
    cp "$pngs/$name.png" "$pngs/in.png"
    sync "$pngs/in.png"
    start=$(date +%s%N)
    /usr/bin/convert "$pngs/in.png" -quality 75 "$pngs/out.jpg"
    rm "$pngs/in.png"
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 4p)
  echo "$name $(awk "BEGIN { printf \"%.2f\", $median / 1000 }")" >>"$pngs/imagemagick.txt"
  rm -f "$pngs/out.jpg"
done
echo "bench: ImageMagick, milliseconds: $(tr '\n' ' ' <"$pngs/imagemagick.txt")" >&2

wine "$bench" --png-sources "$(winepath -w "$pngs")"
