#!/usr/bin/env bash
# Three fresh tmpfs file systems under DIR for the folder checks' tests,
# mounted before the suite and unmounted after it (ctest fixture setup and
# cleanup):
#   disks-without-serial.sh mount DIR
#   disks-without-serial.sh unmount DIR
# Under Wine a file system that is not a drive letter's root has volume
# serial 0, and a folder's file index is its inode number; a fresh tmpfs
# numbers its inodes from 1 in the order they are made. So on Games, Shots
# and games (Games' twin but for the case of its name), each made alike with
# System and then System/Screenshots, the folders of one name have one
# identity. Games/System also holds UnrealTournament.exe, and alias is a
# link to Games. DIR/disks.ini gives, under [Disks], Folder (DIR as a Wine
# path), or Skipped with the reason.
set -uo pipefail

action=$1
dir=$2
disks=(Games Shots games)

wine_path() { local p=${1//\//\\}; echo "Z:$p"; }

unmount_all() {
  local disk
  for disk in "${disks[@]}"; do
    if mountpoint -q "$dir/$disk"; then
      # A Wine process that is still ending may hold a folder open.
      umount "$dir/$disk" 2>/dev/null || umount -l "$dir/$disk"
    fi
  done
  rm -f "$dir/alias" "$dir/disks.ini"
}

skip() {
  unmount_all
  printf '[Disks]\r\nSkipped=%s\r\n' "$1" >"$dir/disks.ini"
  echo "disks without a serial not made: $1"
  exit 0
}

case $action in
mount)
  mkdir -p "$dir"
  unmount_all
  [ "$(id -u)" -eq 0 ] || skip "mounting a file system needs root"
  for disk in "${disks[@]}"; do
    mkdir -p "$dir/$disk"
    mount -t tmpfs -o size=64k tmpfs "$dir/$disk" || skip "mount -t tmpfs failed here"
    mkdir "$dir/$disk/System" "$dir/$disk/System/Screenshots"
  done
  : >"$dir/Games/System/UnrealTournament.exe"
  ln -s "$dir/Games" "$dir/alias"
  for folder in System System/Screenshots; do
    inodes=$(for disk in "${disks[@]}"; do stat -c %i "$dir/$disk/$folder"; done | sort -u | wc -l)
    [ "$inodes" -eq 1 ] || skip "the file systems gave $folder different inode numbers"
  done
  printf '[Disks]\r\nFolder=%s\r\n' "$(wine_path "$dir")" >"$dir/disks.ini"
  ;;
unmount)
  unmount_all
  ;;
*)
  echo "usage: disks-without-serial.sh mount|unmount DIR" >&2
  exit 2
  ;;
esac
