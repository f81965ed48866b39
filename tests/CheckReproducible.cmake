# Fails when EXE could differ between two builds of one commit: a link time in
# its PE header, or one of FOLDERS (the checkout, the build and dependency
# folders; separated by |) anywhere in its text.
cmake_minimum_required(VERSION 3.25)

file(READ "${EXE}" mz OFFSET 0 LIMIT 2 HEX)
if(NOT mz STREQUAL "4d5a")
  message(FATAL_ERROR "${EXE} is not a PE file")
endif()
# e_lfanew, little-endian, points to "PE\0\0"; the COFF header's time stamp
# follows the machine and the section count.
file(READ "${EXE}" lfanew OFFSET 60 LIMIT 4 HEX)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew "${lfanew}")
math(EXPR pe "0x${lfanew}")
file(READ "${EXE}" signature OFFSET ${pe} LIMIT 4 HEX)
if(NOT signature STREQUAL "50450000")
  message(FATAL_ERROR "${EXE} has no PE signature at ${pe}")
endif()
math(EXPR stamp_at "${pe} + 8")
file(READ "${EXE}" stamp OFFSET ${stamp_at} LIMIT 4 HEX)
if(NOT stamp STREQUAL "00000000")
  message(FATAL_ERROR "${EXE} has a link time in its PE header (TimeDateStamp bytes ${stamp})")
endif()

file(STRINGS "${EXE}" texts)
string(REPLACE "|" ";" folders "${FOLDERS}")
# An object's file name in the COFF symbol table keeps 18 characters, and ld
# cuts it back to its last "/": what is left of a long folder is looked for
# too, when it still names more than one level.
foreach(folder IN LISTS folders)
  string(LENGTH "${folder}" length)
  if(length GREATER 18)
    string(SUBSTRING "${folder}" 0 18 head)
    string(FIND "${head}" "/" last REVERSE)
    math(EXPR keep "${last} + 1")
    string(SUBSTRING "${head}" 0 ${keep} head)
    string(REGEX MATCHALL "/" slashes "${head}")
    list(LENGTH slashes levels)
    if(levels GREATER 2)
      list(APPEND folders "${head}")
    endif()
  endif()
endforeach()
foreach(folder IN LISTS folders)
  foreach(text IN LISTS texts)
    string(FIND "${text}" "${folder}" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${text}" ${at} 80 seen)
      message(FATAL_ERROR "${EXE} holds the build machine's folder ${folder}, as in: ${seen}")
    endif()
  endforeach()
endforeach()
message(STATUS "no link time, none of ${folders}")
