#!/usr/bin/env bash
# Installs what is missing and cross-builds Quillmere into $QUILLMERE_BUILD/win
# (default build/win).
source "$(dirname "$0")/common.sh"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build-deps.sh" "$build/deps"
cmake -S "$root" -B "$build/win" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DQUILLMERE_DEPS_DIR="$build/deps" >/dev/null
cmake --build "$build/win" -j "$(nproc)"
