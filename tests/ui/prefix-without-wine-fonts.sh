#!/usr/bin/env bash
# A Wine prefix of its own that lacks Wine's bitmap fonts (MS Sans Serif among
# them), as a prefix made by plain wineboot does on Debian: the window's font
# then falls back to whatever fontconfig offers. ctest fixture setup and
# cleanup:
#   prefix-without-wine-fonts.sh make PREFIX
#   prefix-without-wine-fonts.sh stop PREFIX
set -euo pipefail

action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

case $action in
make)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  if compgen -G "$WINEPREFIX/drive_c/windows/Fonts/*.fon" >/dev/null; then
    echo "$WINEPREFIX holds bitmap fonts: remove it to have it made again" >&2
    exit 1
  fi
  ;;
stop)
  wineserver -k 2>/dev/null || true
  ;;
*)
  echo "usage: prefix-without-wine-fonts.sh make|stop PREFIX" >&2
  exit 2
  ;;
esac
