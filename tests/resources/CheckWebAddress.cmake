# Fails unless EXE holds ADDRESS, the web page its build was given, and not
# the reserved name; with ADDRESS empty, unless it holds that reserved name,
# the one a build given no page keeps.
cmake_minimum_required(VERSION 3.25)

set(reserved "http://www.velbrook.example")
if(ADDRESS STREQUAL "")
  set(expected "${reserved}")
else()
  set(expected "${ADDRESS}")
endif()

# A string literal ends at its zero byte; the bytes before it may be text too.
function(holds_text_ending_in result text)
  string(LENGTH "${text}" length)
  set(${result} FALSE PARENT_SCOPE)
  foreach(found IN LISTS texts)
    string(LENGTH "${found}" found_length)
    if(found_length LESS length)
      continue()
    endif()
    math(EXPR from "${found_length} - ${length}")
    string(SUBSTRING "${found}" ${from} ${length} tail)
    if(tail STREQUAL text)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Only the texts with an address in them: the others can hold brackets, which
# a CMake list does not split.
file(STRINGS "${EXE}" texts REGEX "://")
holds_text_ending_in(holds_expected "${expected}")
if(NOT holds_expected)
  message(FATAL_ERROR "${EXE} does not hold the web address ${expected}")
endif()
if(NOT ADDRESS STREQUAL "")
  foreach(found IN LISTS texts)
    string(FIND "${found}" "${reserved}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${EXE} holds the reserved ${reserved} beside the given ${ADDRESS}")
    endif()
  endforeach()
endif()
message(STATUS "${EXE} opens ${expected}")
