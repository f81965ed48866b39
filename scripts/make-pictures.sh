#!/usr/bin/env bash
# Makes the README's pictures again from the real program: builds Quillmere,
# starts Quillmere.exe under Wine on a virtual X display of its own with a
# settings file for each picture, and writes into docs/:
#   options-window.png  the options window, the pointer on the game folder
#   tray-watching.png   the tray icon while Quillmere watches for the game
#   tray-busy.png       the tray icon during a sweep of the stand-in game's
#                       screenshots
#   tray-disabled.png   the tray icon with converting and moving disabled
#   tray-menu.png       the tray with its menu open
# The tray icons are shown three times their size. Run it whenever the window
# or the icons change, and look at the pictures before committing them.
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

bash "$root/scripts/build.sh" >&2

work=$build/pictures
docs=$root/docs
rm -rf "$work"
mkdir -p "$work/System" "$docs"
cp "$build/win/app/Quillmere.exe" "$build/win/tools/StandInGame/StandInGame.exe" "$work/"
winwork="Z:${work//\//\\}"

source "$root/scripts/wine-env.sh" "$build/pictures-wineprefix"
start_virtual_display
start_wine

# settings MINIMIZED ACTION [GAME_FOLDER TARGET_FOLDER]: a quillmere.ini
# beside the exe; ACTION is the one of the four keys Convert, Convertmove,
# move and disable that is on, the folders are those in $work by default.
settings() {
  local minimized=$1 action=$2 game=${3:-$winwork\\System} target=${4:-$winwork} key
  {
    printf '[Settings]\r\n'
    printf 'UT System Folder=%s\r\nScreenshot Folder=%s\r\n' "$game" "$target"
    printf 'Timer=250\r\nCompression=25\r\nMinimized=%s\r\n' "$minimized"
    for key in Convert Convertmove move disable; do
      printf '%s=%s\r\n' "$key" "$([ "$key" = "$action" ] && echo 1 || echo 0)"
    done
    printf 'firstrun=0\r\n'
  } >"$work/quillmere.ini"
}

# geometry NAME: "WxH+X+Y" of the shown top-level X window of that name,
# waiting up to 10 s for it. Wine maps a window once it is shown, and X
# lists it from its creation on.
geometry() {
  local tries id info
  for tries in $(seq 1 100); do
    for id in $(xwininfo -root -children | grep -F "\"$1\": (" | awk '{print $1}'); do
      info=$(xwininfo -id "$id")
      if grep -q 'Map State: IsViewable' <<<"$info"; then
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}' <<<"$info"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "make-pictures: no window \"$1\" was shown" >&2
  return 1
}

# white_run PICTURE LINE: where along LINE (a one-pixel-wide crop geometry)
# the first run of at least ten white pixels begins, and its length.
white_run() {
  convert "$1" -crop "$2" +repage txt:- | awk -F'[,:]' '
    NR > 1 { i = $1 + $2; white = /#FFFFFF/ }
    NR > 1 && white && start == "" { if (run == 0) first = i; run++ }
    NR > 1 && !white && start == "" { if (run >= 10) start = first; else run = 0 }
    END { if (start == "" && run >= 10) start = first; if (start != "") print start, run }'
}

start_quillmere() {
  wine "$work/Quillmere.exe" </dev/null >/dev/null 2>&1 &
  quillmere=$!
}

# Ends the program and Wine with it, so that the next picture starts with an
# empty tray.
stop_quillmere() {
  wineserver -k
  wait "$quillmere" 2>/dev/null || true
  wineserver -p 2>/dev/null || true
}

screen() {
  import -window root "$work/screen.png"
}

tray_icon() {
  screen
  convert "$work/screen.png" -crop "$tray_box" +repage -scale 300% "$1"
}

echo "options window" >&2
# The folders as a player's would read; the window does not check them.
settings 0 Convertmove 'C:\UnrealTournament\System' 'D:\Pictures\Unreal Tournament'
start_quillmere
window=$(geometry Quillmere)
IFS='x+' read -r width height left top <<<"$window"
# The status bar shows the hint of the control under the pointer: the game
# folder's edit box.
xdotool mousemove $((left + 120)) $((top + 68))
sleep 1
xdotool mousemove $((left + 121)) $((top + 69))
sleep 1
screen
convert "$work/screen.png" -crop "$window" +repage "$docs/options-window.png"
stop_quillmere

echo "tray, watching" >&2
settings 1 Convert
xdotool mousemove 600 600
start_quillmere
tray=$(geometry "Wine System Tray")
IFS='x+' read -r width height left top <<<"$tray"
sleep 1
screen
# The tray's client area is white but for the icon in its square cell at
# the top left; the same box serves all three states.
convert "$work/screen.png" -crop "$tray" +repage "$work/tray.png"
read -r cell_top cell_size < <(white_run "$work/tray.png" "1x${height}+$((width - 5))+0")
read -r cell_left _ < <(white_run "$work/tray.png" "${width}x1+0+${cell_top}")
if [ -z "$cell_size" ] || [ -z "$cell_left" ]; then
  echo "make-pictures: no icon cell in the tray" >&2
  exit 1
fi
icon_left=$((left + cell_left))
icon_top=$((top + cell_top))
tray_box="${cell_size}x${cell_size}+${icon_left}+${icon_top}"
tray_icon "$docs/tray-watching.png"

echo "tray menu" >&2
xdotool mousemove $((icon_left + cell_size / 2)) $((icon_top + cell_size / 2)) click 3
sleep 1
screen
# The tray and the menu, on the display's black, trimmed to them.
convert "$work/screen.png" -crop 400x300+0+0 +repage -bordercolor black -border 1 -trim +repage \
  "$docs/tray-menu.png"
xdotool key Escape
stop_quillmere

echo "tray, busy" >&2
# A sweep of large screenshots, converted in place, lasts long enough to be
# caught. The game's window may cover the tray while it runs, and the sweep
# begins at the first poll after it has gone: from then on the icon is
# captured until it differs from the watching one, and then until it is back.
touch "$work/System/UnrealTournament.exe"
settings 1 Convert
start_quillmere
geometry "Wine System Tray" >/dev/null
sleep 1
screen
convert "$work/screen.png" -crop "$tray_box" +repage "$work/watching.png"
shots=()
for i in $(seq 1 16); do shots+=(--shot 3840x2160); done
wine "$work/StandInGame.exe" --system "$winwork\\System" "${shots[@]}" --run-ms 1500 </dev/null >/dev/null 2>&1 &
game=$!
wait "$game" || true
caught=
for tries in $(seq 1 100); do
  screen
  convert "$work/screen.png" -crop "$tray_box" +repage "$work/now.png"
  if [ "$(compare -metric AE "$work/now.png" "$work/watching.png" null: 2>&1 || true)" != "0" ]; then
    convert "$work/now.png" -scale 300% "$docs/tray-busy.png"
    caught=1
    break
  fi
done
for tries in $(seq 1 200); do
  screen
  convert "$work/screen.png" -crop "$tray_box" +repage "$work/now.png"
  [ "$(compare -metric AE "$work/now.png" "$work/watching.png" null: 2>&1 || true)" = "0" ] && break
done
stop_quillmere
if [ -z "$caught" ]; then
  echo "make-pictures: the sweep was not caught in the tray" >&2
  exit 1
fi

echo "tray, disabled" >&2
settings 1 disable
start_quillmere
geometry "Wine System Tray" >/dev/null
sleep 1
tray_icon "$docs/tray-disabled.png"
stop_quillmere

# No time stamps in the files: made again from the same window, a picture
# keeps its bytes.
pictures=(options-window tray-watching tray-busy tray-disabled tray-menu)
for picture in "${pictures[@]}"; do
  mogrify -strip -define png:exclude-chunks=date,time "$docs/$picture.png"
done
(cd "$docs" && ls -l "${pictures[@]/%/.png}") >&2
