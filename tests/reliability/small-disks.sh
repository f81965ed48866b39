#!/usr/bin/env bash
# Small file systems for the reliability tests, mounted under DIR before the
# suite and unmounted after it (ctest fixture setup and cleanup):
#   small-disks.sh mount DIR QUILLMERE_EXE
#   small-disks.sh unmount DIR
# DIR/disks.ini names them as Wine paths, [Disks] ReadOnly, Full and Program,
# or gives [Disks] Skipped with the reason when they cannot be made. Run as
# root, Unix permissions stop nothing, and Wine's read-only attribute on a
# folder stops nothing either: a file system mounted read-only does.
#   ReadOnly  an empty 1 MiB file system mounted read-only
#   Full      an empty 1 MiB file system, which the tests fill
#   Program   a read-only file system holding Quillmere.exe and a quillmere.ini
set -uo pipefail

action=$1
dir=$2
disks=(readonly full program)

wine_path() { local p=${1//\//\\}; echo "Z:$p"; }

unmount_all() {
  local disk
  for disk in "${disks[@]}"; do
    if mountpoint -q "$dir/$disk"; then
      # A Wine process that is still ending may hold the folder open.
      umount "$dir/$disk" 2>/dev/null || umount -l "$dir/$disk"
    fi
  done
  rm -f "$dir/disks.ini"
}

skip() {
  unmount_all
  printf '[Disks]\r\nSkipped=%s\r\n' "$1" >"$dir/disks.ini"
  echo "small disks not made: $1"
  exit 0
}

case $action in
mount)
  exe=$3
  mkdir -p "$dir"
  unmount_all
  [ "$(id -u)" -eq 0 ] || skip "mounting a file system needs root"
  for disk in "${disks[@]}"; do mkdir -p "$dir/$disk"; done
  mount -t tmpfs -o ro,size=1m tmpfs "$dir/readonly" || skip "mount -t tmpfs failed here"
  mount -t tmpfs -o size=1m tmpfs "$dir/full" || skip "mount -t tmpfs failed here"
  mount -t tmpfs -o size=32m tmpfs "$dir/program" || skip "mount -t tmpfs failed here"
  cp "$exe" "$dir/program/Quillmere.exe"
  printf '[Settings]\r\nTimer=300\r\nCompression=40\r\nMinimized=1\r\nfirstrun=0\r\n' >"$dir/program/quillmere.ini"
  mount -o remount,ro "$dir/program" || skip "remounting read-only failed here"
  printf '[Disks]\r\nReadOnly=%s\r\nFull=%s\r\nProgram=%s\r\n' \
    "$(wine_path "$dir/readonly")" "$(wine_path "$dir/full")" "$(wine_path "$dir/program")" >"$dir/disks.ini"
  ;;
unmount)
  unmount_all
  ;;
*)
  echo "usage: small-disks.sh mount DIR QUILLMERE_EXE | unmount DIR" >&2
  exit 2
  ;;
esac
