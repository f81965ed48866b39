#!/usr/bin/env bash
# Runs a test program with three small file systems of its own, named as
# Wine paths, which it removes afterwards:
#   QUILLMERE_FULL_DISK       an empty 256 KiB file system
#   QUILLMERE_OTHER_DISK      an empty 4 MiB file system, another volume than
#                             the test's temporary folders
#   QUILLMERE_READ_ONLY_DISK  a file system mounted read-only that holds two
#                             1x1 bitmaps, shot0000.bmp and shot0001.bmp
#   run-on-small-disks.sh TEST_EXE EMULATOR...
# Mounting needs root; without it the test is skipped (exit code 77).
set -euo pipefail

exe=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount a tmpfs: skipped"; exit 77; }

dir=$(mktemp -d)
cleanup() {
  umount "$dir/full" "$dir/readonly" "$dir/other" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$dir/full" "$dir/readonly" "$dir/other"
mount -t tmpfs -o size=256k tmpfs "$dir/full"
mount -t tmpfs -o size=4m tmpfs "$dir/other"
mount -t tmpfs -o size=64k tmpfs "$dir/readonly"
# A 58-byte bitmap: file header, 40-byte info header, one pixel of blue $1.
bitmap() {
  printf 'BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0'
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
  printf "\\x$1\\x20\\x30\\0"
}
bitmap 10 >"$dir/readonly/shot0000.bmp"
bitmap 80 >"$dir/readonly/shot0001.bmp"
mount -o remount,ro "$dir/readonly"
QUILLMERE_FULL_DISK="Z:${dir//\//\\}\\full" QUILLMERE_OTHER_DISK="Z:${dir//\//\\}\\other" \
  QUILLMERE_READ_ONLY_DISK="Z:${dir//\//\\}\\readonly" "$@" "$exe"
