#!/usr/bin/env bash
#   package.sh [WEB_ADDRESS]
# Builds Quillmere.exe from a clean state and writes the download for players:
#   dist/Quillmere-<version>-win32.zip  Quillmere.exe, the player's guide
#                                       Quillmere.txt, its licence LICENSE.txt
#                                       and, in licenses/, those of what is
#                                       linked into the exe
#   dist/SHA256SUMS
# WEB_ADDRESS is the page the window's link and the tray menu open (the
# release gives the project's page); without it they keep the reserved name
# of ui/MakerAddresses.h. The build folder is $QUILLMERE_BUILD/package
# (default build/package); both it and dist/ are made afresh. Every build of
# one commit with one address gives the same bytes
# (scripts/check-reproducible.sh compares two).
source "$(dirname "$0")/common.sh"

web_address=${1:-}
pkg=$build/package
dist=$root/dist
version=$(project_version)
# The files' times in the zip are the commit's. A plain assignment, so that
# strict mode sees git fail (as on a checkout owned by another user).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) \
    || { echo "package: git cannot read the commit's time in $root (see its message above)" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

rm -rf "$pkg" "$dist"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build-deps.sh" "$pkg/deps"
toolchain=$root/cmake/toolchain-i686-mingw.cmake
cmake -S "$root" -B "$pkg/win" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUILLMERE_DEPS_DIR="$pkg/deps" \
  -DQUILLMERE_WEB_ADDRESS="$web_address" >/dev/null
cmake --build "$pkg/win" -j "$(nproc)" --target Quillmere
exe=$pkg/win/app/Quillmere.exe

# The checks of the test suite that need no Wine, on the exe that ships.
cmake -DEXE="$exe" -DOBJDUMP=i686-w64-mingw32-objdump -P "$root/tests/CheckImports.cmake" >/dev/null
cmake -DEXE="$exe" "-DFOLDERS=$root|$pkg" -P "$root/tests/CheckReproducible.cmake" >/dev/null
cmake -DEXE="$exe" -DOBJDUMP=i686-w64-mingw32-objdump -P "$root/tests/resources/CheckStripped.cmake" >/dev/null
cmake -DEXE="$exe" -DADDRESS="$web_address" -P "$root/tests/resources/CheckWebAddress.cmake"

stage=$pkg/stage
mkdir -p "$stage"
# Players read the texts in the zip with Windows tools: CRLF line endings and
# the .txt extension, after a file's own name where other texts refer to it.
to_windows_text() {
  sed 's/\r$//; s/$/\r/' "$1" >"$2"
  [ -s "$2" ] || { echo "package: $1 gave an empty text" >&2; exit 1; }
}
to_windows_text "$root/docs/Quillmere.txt" "$stage/Quillmere.txt"
python3 "$root/tests/release/CheckGuide.py" "$stage/Quillmere.txt" "$version"
to_windows_text "$root/LICENSE" "$stage/LICENSE.txt"

# The licence texts of the static runtime come from the Debian packages that
# hold the libraries the compiler links.
copyright_of() {
  local lib package
  lib=$(realpath "$(i686-w64-mingw32-g++-posix -print-file-name="$1")")
  package=$(dpkg -S "$lib" | cut -d: -f1)
  echo "/usr/share/doc/$package/copyright"
}
gcc_copyright=$(copyright_of libstdc++.a)
mingw_copyright=$(copyright_of libmingwex.a)
for lib in libgcc.a libgcc_eh.a; do
  [ "$(copyright_of $lib)" -ef "$gcc_copyright" ] || { echo "package: $lib has another licence file" >&2; exit 1; }
done
[ "$(copyright_of libwinpthread.a)" -ef "$mingw_copyright" ] || { echo "package: libwinpthread.a has another licence file" >&2; exit 1; }
# Debian's copyright files point at /usr/share/common-licenses for the GPL, and
# the GCC one holds the runtime exception among other texts: a Windows player
# gets both as texts of their own.
sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' "$gcc_copyright" >"$stage/exception"
grep -q '^requirements of the license of GCC\.$' "$stage/exception" \
  || { echo "package: no GCC Runtime Library Exception in $gcc_copyright" >&2; exit 1; }
to_windows_text "$stage/exception" "$stage/GCC-RUNTIME-LIBRARY-EXCEPTION.txt"
to_windows_text /usr/share/common-licenses/GPL-3 "$stage/GPL-3.txt"
to_windows_text "$gcc_copyright" "$stage/gcc-copyright.txt"
to_windows_text "$mingw_copyright" "$stage/mingw-w64-copyright.txt"
to_windows_text "$pkg/deps/jpeg/licenses/LICENSE.md" "$stage/LICENSE.md.txt"
to_windows_text "$pkg/deps/jpeg/licenses/README.ijg" "$stage/README.ijg.txt"
to_windows_text "$pkg/deps/png/licenses/LICENSE" "$stage/libpng-LICENSE.txt"
to_windows_text "$pkg/deps/zlib/licenses/LICENSE" "$stage/zlib-LICENSE.txt"

zip=$dist/Quillmere-$version-win32.zip
mkdir -p "$dist"
python3 "$root/scripts/write-zip.py" "$zip" "$SOURCE_DATE_EPOCH" \
  "Quillmere.exe=$exe" \
  "Quillmere.txt=$stage/Quillmere.txt" \
  "LICENSE.txt=$stage/LICENSE.txt" \
  "licenses/libjpeg-turbo/LICENSE.md.txt=$stage/LICENSE.md.txt" \
  "licenses/libjpeg-turbo/README.ijg.txt=$stage/README.ijg.txt" \
  "licenses/libpng/LICENSE.txt=$stage/libpng-LICENSE.txt" \
  "licenses/zlib/LICENSE.txt=$stage/zlib-LICENSE.txt" \
  "licenses/gcc-runtime/GPL-3.txt=$stage/GPL-3.txt" \
  "licenses/gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION.txt=$stage/GCC-RUNTIME-LIBRARY-EXCEPTION.txt" \
  "licenses/gcc-runtime/copyright.txt=$stage/gcc-copyright.txt" \
  "licenses/mingw-w64/copyright.txt=$stage/mingw-w64-copyright.txt"
(cd "$dist" && sha256sum "$(basename "$zip")" >SHA256SUMS)
cat "$dist/SHA256SUMS"
