#!/usr/bin/env bash
# Runs a test program with QUILLMERE_FULL_DISK naming (as a Wine path) a
# 256 KiB file system of its own, which it removes afterwards.
#   run-on-full-disk.sh TEST_EXE EMULATOR...
# Mounting needs root; without it the test is skipped (exit code 77).
set -euo pipefail

exe=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount a tmpfs: skipped"; exit 77; }

dir=$(mktemp -d)
cleanup() { umount "$dir" 2>/dev/null || true; rmdir "$dir"; }
trap cleanup EXIT
mount -t tmpfs -o size=256k tmpfs "$dir"
QUILLMERE_FULL_DISK="Z:${dir//\//\\}" "$@" "$exe"
