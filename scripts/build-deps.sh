#!/usr/bin/env bash
# Cross-builds the static libraries Quillmere links into DEPS_DIR (default
# build/deps): libjpeg-turbo from Debian's source package, with its SIMD code,
# cjpeg and its licence texts; zlib and libpng from Debian's source packages of
# the versions pinned below, with their licence texts; and GoogleTest from
# Debian's googletest sources.
# Kept when present and built by this script and toolchain as they are now.
source "$(dirname "$0")/common.sh"

deps=${1:-$root/build/deps}
toolchain=$root/cmake/toolchain-i686-mingw.cmake
jobs=$(nproc)
mkdir -p "$deps"

# Debian 12's source packages, with Debian's patches, pinned so that every
# checkout builds the same libraries. The native build (sanitizers, fuzzers)
# links Debian's libpng-dev and zlib1g-dev, of the same upstream versions.
# They are the newest revisions whose sources the mirror serves; when it serves
# a newer one, a line says so, so that the pin moves on before the pinned
# source leaves the mirror.
zlib_version=1:1.2.13.dfsg-1
libpng_version=1.6.39-2+deb12u5
python3 "$root/scripts/newer-sources.py" "zlib=$zlib_version" "libpng1.6=$libpng_version"

stamp=$(cat "$0" "$toolchain" "$root/cmake/nasm-relative.sh" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$deps/built-by" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$deps/src" "$deps/jpeg-build" "$deps/jpeg" "$deps/zlib-build" "$deps/zlib" "$deps/png-build" "$deps/png" \
    "$deps/gtest-build" "$deps/gtest" "$deps/built-by"
fi

if [ ! -f "$deps/jpeg/lib/libjpeg.a" ]; then
  rm -rf "$deps/src/jpeg" "$deps/jpeg-build"
  mkdir -p "$deps/src/jpeg"
  (cd "$deps/src/jpeg" && apt-get source -q libjpeg-turbo >/dev/null)
  src=$(find "$deps/src/jpeg" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
  # The same library from every checkout, on any day: the build string that
  # libjpeg-turbo puts into its version text is the date of the source
  # package, not of today (CMake reads SOURCE_DATE_EPOCH), and the folders of
  # this build do not reach the objects.
  (
    export SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp)
    cmake -S "$src" -B "$deps/jpeg-build" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$deps/jpeg" \
      -DCMAKE_C_FLAGS="-ffile-prefix-map=$src/=libjpeg-turbo/ -ffile-prefix-map=$deps/jpeg-build/=" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,--no-insert-timestamp" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
      -DREQUIRE_SIMD=ON >/dev/null
  )
  cmake --build "$deps/jpeg-build" -j "$jobs" --target jpeg-static cjpeg-static >/dev/null
  mkdir -p "$deps/jpeg/lib" "$deps/jpeg/include" "$deps/jpeg/bin" "$deps/jpeg/licenses"
  cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$deps/jpeg-build/jconfig.h" "$deps/jpeg/include/"
  cp "$deps/jpeg-build/cjpeg-static.exe" "$deps/jpeg/bin/cjpeg.exe"
  cp "$deps/jpeg-build/libjpeg.a" "$deps/jpeg/lib/libjpeg.a"
  # LICENSE.md names the licences; the IJG licence itself is README.ijg.
  cp "$src/LICENSE.md" "$src/README.ijg" "$deps/jpeg/licenses/"
fi

# Unpacks the pinned version of a Debian source package into $deps/src/NAME and
# prints the folder.
debian_source() {
  local name=$1 version=$2
  rm -rf "$deps/src/$name"
  mkdir -p "$deps/src/$name"
  (cd "$deps/src/$name" && apt-get source -q "$name=$version" >/dev/null)
  find "$deps/src/$name" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# zlib and libpng: static libraries only, no programs; as for libjpeg-turbo,
# the folders of this build do not reach the objects.
if [ ! -f "$deps/zlib/lib/libz.a" ]; then
  rm -rf "$deps/zlib-build" "$deps/zlib"
  src=$(debian_source zlib "$zlib_version")
  cmake -S "$src" -B "$deps/zlib-build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$src/=zlib/ -ffile-prefix-map=$deps/zlib-build/=" >/dev/null
  cmake --build "$deps/zlib-build" -j "$jobs" --target zlibstatic >/dev/null
  mkdir -p "$deps/zlib/lib" "$deps/zlib/include" "$deps/zlib/licenses"
  cp "$src/zlib.h" "$deps/zlib-build/zconf.h" "$deps/zlib/include/"
  cp "$deps/zlib-build/libzlibstatic.a" "$deps/zlib/lib/libz.a"
  cp "$src/LICENSE" "$deps/zlib/licenses/"
fi

if [ ! -f "$deps/png/lib/libpng.a" ]; then
  rm -rf "$deps/png-build" "$deps/png"
  src=$(debian_source libpng1.6 "$libpng_version")
  cmake -S "$src" -B "$deps/png-build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$src/=libpng/ -ffile-prefix-map=$deps/png-build/=" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DZLIB_INCLUDE_DIR="$deps/zlib/include" -DZLIB_LIBRARY="$deps/zlib/lib/libz.a" >/dev/null
  cmake --build "$deps/png-build" -j "$jobs" --target png_static >/dev/null
  mkdir -p "$deps/png/lib" "$deps/png/include" "$deps/png/licenses"
  cp "$src/png.h" "$src/pngconf.h" "$deps/png-build/pnglibconf.h" "$deps/png/include/"
  cp "$deps/png-build/libpng16.a" "$deps/png/lib/libpng.a"
  cp "$src/LICENSE" "$deps/png/licenses/"
fi

if [ ! -f "$deps/gtest/lib/libgtest.a" ]; then
  rm -rf "$deps/gtest-build"
  cmake -S /usr/src/googletest -B "$deps/gtest-build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/gtest" -Dgtest_disable_pthreads=OFF \
    -DCMAKE_CXX_FLAGS="-static" >/dev/null
  cmake --build "$deps/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$deps/gtest-build" >/dev/null
fi

echo "$stamp" >"$deps/built-by"
