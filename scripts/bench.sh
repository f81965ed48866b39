#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmark, and runs the
# benchmark under Wine on the current X display (a virtual one when there is
# none). The tables go to stdout, the build's output and progress to stderr.
#   bash scripts/bench.sh [--backlog | --every-core]
#   --backlog        only the backlog's rows (table 6), in a few minutes
#   --every-core     only table 9, the backlog on every core
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

every_core_alone=0
[ "${1:-}" = "--every-core" ] && every_core_alone=1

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

if [ "$every_core_alone" -eq 0 ]; then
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
fi

# Table 9, a backlog on every core: the native references are built natively,
# optimised, write the backlog's screenshots and run beside the program's
# sweep, each run a process of its own, by turns in every round.
native_build=$build/bench-native
cmake -S "$root" -B "$native_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native_build" --target QuillmereNativeReference >&2
native=$native_build/bench/native/QuillmereNativeReference
backlog=$build/bench-backlog
rm -rf "$backlog"
mkdir -p "$backlog/work"
echo "bench: writing the backlog's screenshots" >&2
"$native" write-sources "$backlog/sets"
"$native" write-large-among-small "$backlog/large-among-small"
results=$backlog/results.txt
work=$(winepath -w "$backlog/work")
for round in 1 2 3 4 5; do
  for set_folder in "$backlog"/sets/*; do
    set=$(basename "$set_folder")
    echo "bench: backlog of $set, round $round of 5" >&2
    for workers in 1 2 4 per-core; do
      line=$(wine "$bench" --every-core-sweep "$(winepath -w "$set_folder")" "$workers" "$work" | tr -d '\r')
      echo "$set $workers $line" >>"$results"
    done
    echo "$set native $("$native" convert "$set_folder" "$backlog/work")" >>"$results"
    echo "$set imagemagick $("$native" imagemagick "$set_folder" "$backlog/work")" >>"$results"
  done
  echo "bench: a 16384x16384 bitmap among small ones, round $round of 5" >&2
  for workers in 1 per-core; do
    line=$(wine "$bench" --every-core-sweep "$(winepath -w "$backlog/large-among-small")" "$workers" "$work" |
      tr -d '\r')
    echo "16384x16384-among-640x480 $workers $line" >>"$results"
  done
done
wine "$bench" --every-core-report "$(winepath -w "$results")"
