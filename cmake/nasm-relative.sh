#!/usr/bin/env bash
# nasm for the cross build. nasm writes its input's name, as given, into the
# object's symbol table and has no option to map it, and CMake gives it an
# absolute path; made relative to the build folder it is the same in every
# checkout.
args=()
for arg in "$@"; do
  if [[ $arg == /*.asm ]]; then
    arg=$(realpath -s --relative-to=. "$arg")
  fi
  args+=("$arg")
done
exec nasm "${args[@]}"
