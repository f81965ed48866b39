#!/usr/bin/env bash
# Runs a test program in a Wine prefix of its own, beside folders that it
# cannot open, which it removes afterwards:
#   run-without-root-powers.sh PREFIX WINE_RUN TEST_EXE ARGS...
# QUILLMERE_REFUSED_FOLDERS names, as a Wine path, a folder that can be
# searched but not listed (so names below it keep the case they are typed
# in), holding Game: UnrealTournament.exe, and Screenshots and Shots, two
# folders without any permission. Wine opens files in its server, so a root
# run drops the powers that override permissions (setpriv) for a server of
# its own; the shared server keeps them.
set -euo pipefail

prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
drop=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "root opens every folder, and setpriv is missing: skipped"; exit 77; }
  powers=-dac_override,-dac_read_search
  drop=(setpriv "--inh-caps=$powers" "--bounding-set=$powers" --)
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

dir=$(mktemp -d "$(dirname "$prefix")/refused-folders.XXXXXX")
cleanup() {
  wineserver -k 2>/dev/null || true
  chmod -R u+rwx "$dir"
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/Game/Screenshots" "$dir/Game/Shots"
: >"$dir/Game/UnrealTournament.exe"
chmod 000 "$dir/Game/Screenshots" "$dir/Game/Shots"
chmod 111 "$dir"
QUILLMERE_REFUSED_FOLDERS="Z:${dir//\//\\}" "${drop[@]}" "$@"
