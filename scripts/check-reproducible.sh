#!/usr/bin/env bash
# Checks that the download is reproducible: clones the checkout's HEAD twice,
# into two fresh folders of different names, places and depths, runs
# scripts/package.sh in each, one after the other (so at two different times,
# the second also in another time zone and with another umask), and compares
# the two dist/ folders byte for byte. Uncommitted changes take no part.
# Exit code 0 when they are identical.
source "$(dirname "$0")/common.sh"

# Folders that differ from their first characters on: the symbol table keeps
# only the start of an object's path.
work=$(mktemp -d /tmp/qm.XXXXXX)
other=$(mktemp -d /var/tmp/quillmere-reproducible.XXXXXX)
trap 'rm -rf "$work" "$other"' EXIT
one=$work/one
two=$other/second/clone-of-quillmere
commit=$(git -C "$root" rev-parse HEAD)

package() {
  local clone=$1 log=$2
  git clone -q --no-local "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  local start=$SECONDS
  env -u QUILLMERE_BUILD -u SOURCE_DATE_EPOCH bash "$clone/scripts/package.sh" >"$log" 2>&1 \
    || { cat "$log" >&2; echo "check-reproducible: package.sh failed in $clone" >&2; exit 1; }
  echo "packaged $commit in $clone at $(date -u '+%H:%M:%S UTC') ($((SECONDS - start)) s)"
}

package "$one" "$work/one.log"
sleep 2
(umask 077; TZ=Pacific/Kiritimati package "$two" "$work/two.log")

status=0
compare_dist_folders "$one/dist" "$two/dist" || status=1
exe_one=$one/build/package/win/app/Quillmere.exe
exe_two=$two/build/package/win/app/Quillmere.exe
if cmp -s "$exe_one" "$exe_two"; then
  echo "identical: Quillmere.exe ($(stat -c %s "$exe_one") bytes, sha256 $(sha256sum <"$exe_one" | cut -d' ' -f1))"
else
  echo "DIFFERENT: Quillmere.exe" >&2
  cmp "$exe_one" "$exe_two" | head -n 5 >&2 || true
  status=1
fi
exit $status
