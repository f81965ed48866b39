#!/usr/bin/env bash
# Installs what is missing, builds Quillmere and its tests, lints the release
# workflow, and runs every test under Wine on a virtual X display of its own.
# First the parts that touch no Win32 API are built natively with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer into $QUILLMERE_BUILD/native,
# and their tests and bounded fuzzer runs go first.
#   QUILLMERE_BUILD  build folder (default: build/ in the checkout)
source "$(dirname "$0")/common.sh"

bash "$root/scripts/build.sh"
bash "$root/scripts/lint-workflows.sh"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build/native" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build/native" -j "$(nproc)"
ctest --test-dir "$build/native" --output-on-failure --no-tests=error -j "$(nproc)"

source "$root/scripts/wine-env.sh" "$build/win/wineprefix"
start_virtual_display
start_wine

ctest --test-dir "$build/win" --output-on-failure --no-tests=error -j "$(nproc)"
