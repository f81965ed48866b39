#!/usr/bin/env bash
# A second drive letter onto the prefix's C:\users, for the folder checks'
# tests (ctest fixture setup and cleanup):
#   mapped-drive.sh map DIR WINEPREFIX
#   mapped-drive.sh unmap DIR WINEPREFIX
# Under Wine a drive letter is a symlink in the prefix's dosdevices folder,
# seen at once by a running wineserver. DIR/drive.ini gives, under [Drive],
# Letter (the mapped drive's root, "M:\"), MapsOnto ("C:\users\") and CDrive
# (C:\ as a path through Wine's Z:), or Skipped with the reason.
set -uo pipefail

action=$1
dir=$2
prefix=$3
devices=$prefix/dosdevices

wine_path() { local p=${1//\//\\}; echo "Z:$p"; }

unmap() {
  local letter
  letter=$(cat "$dir/letter" 2>/dev/null) || return 0
  [ -L "$devices/$letter:" ] && rm -f "$devices/$letter:"
  rm -f "$dir/letter" "$dir/drive.ini"
}

skip() {
  printf '[Drive]\r\nSkipped=%s\r\n' "$1" >"$dir/drive.ini"
  echo "no drive mapped: $1"
  exit 0
}

case $action in
map)
  mkdir -p "$dir"
  unmap
  [ -d "$devices" ] && [ -d "$prefix/drive_c/users" ] || skip "no Wine prefix at $prefix"
  for letter in m n o p q r s t u v w x y; do
    [ -e "$devices/$letter:" ] || [ -L "$devices/$letter:" ] && continue
    ln -s "$prefix/drive_c/users" "$devices/$letter:" || skip "cannot write $devices"
    echo "$letter" >"$dir/letter"
    printf '[Drive]\r\nLetter=%s:\\\r\nMapsOnto=C:\\users\\\r\nCDrive=%s\\\r\n' "${letter^^}" \
      "$(wine_path "$(realpath "$prefix/drive_c")")" >"$dir/drive.ini"
    exit 0
  done
  skip "no free drive letter in $devices"
  ;;
unmap)
  unmap
  ;;
*)
  echo "usage: mapped-drive.sh map|unmap DIR WINEPREFIX" >&2
  exit 2
  ;;
esac
