# Fails when EXE carries a COFF symbol table or debug sections: the exe that
# ships is linked stripped, and so is every exe the tests run.
cmake_minimum_required(VERSION 3.25)

# e_lfanew points to "PE\0\0"; the COFF header's symbol table pointer and
# symbol count follow the machine, the section count and the time stamp.
file(READ "${EXE}" lfanew OFFSET 60 LIMIT 4 HEX)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew "${lfanew}")
math(EXPR symbols_at "0x${lfanew} + 12")
file(READ "${EXE}" symbols OFFSET ${symbols_at} LIMIT 8 HEX)
if(NOT symbols STREQUAL "0000000000000000")
  message(FATAL_ERROR "${EXE} has a symbol table (PointerToSymbolTable and NumberOfSymbols bytes ${symbols})")
endif()

execute_process(COMMAND ${OBJDUMP} -h ${EXE} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
string(REGEX MATCHALL "[.]debug[_a-z]*" debug "${sections}")
if(debug)
  list(REMOVE_DUPLICATES debug)
  message(FATAL_ERROR "${EXE} has debug sections: ${debug}")
endif()
file(SIZE "${EXE}" size)
message(STATUS "stripped, ${size} bytes")
