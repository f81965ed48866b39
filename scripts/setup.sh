#!/usr/bin/env bash
# Installs what building and testing Quillmere needs on Debian 12, as root.
# Idempotent: a second run installs and downloads nothing.
set -euo pipefail

packages=(
  cmake ninja-build make
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  nasm dpkg-dev
  googletest
  wine wine32:i386 fonts-wine
  xvfb xauth x11-utils imagemagick xdotool python3
  clang libclang-rt-14-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libgtest-dev
  python3-yaml
)
# The workflow linter runs on Node.js (scripts/lint-workflows.sh). A Node.js
# from elsewhere brings its own npm, which Debian's npm package conflicts with.
if ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

# apt-get source needs a deb-src entry; derive it from the configured binary sources.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src_file=/etc/apt/sources.list.d/quillmere-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_file" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' \
      | as_root tee /etc/apt/sources.list.d/quillmere-deb-src.list >/dev/null
  else
    echo "setup: no apt sources found to derive a deb-src entry from" >&2
    exit 1
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  as_root apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
