# Fails when EXE lacks IMAGE_FILE_LARGE_ADDRESS_AWARE: without it a 32-bit
# process keeps to 2 GiB even on 64-bit Windows, and a 16384x16384 screenshot
# no longer finds its decoded picture's 768 MiB in one piece.
cmake_minimum_required(VERSION 3.25)

# e_lfanew points to "PE\0\0"; the COFF header's characteristics follow the
# machine, the section count, the time stamp, the symbol table's pointer and
# count, and the optional header's size.
file(READ "${EXE}" lfanew OFFSET 60 LIMIT 4 HEX)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew "${lfanew}")
math(EXPR characteristics_at "0x${lfanew} + 22")
file(READ "${EXE}" characteristics OFFSET ${characteristics_at} LIMIT 2 HEX)
string(REGEX REPLACE "(..)(..)" "\\2\\1" characteristics "${characteristics}")
math(EXPR large_address_aware "0x${characteristics} & 0x20")
if(NOT large_address_aware)
  message(FATAL_ERROR "${EXE} is not large-address-aware (characteristics 0x${characteristics})")
endif()
message(STATUS "large-address-aware, characteristics 0x${characteristics}")
