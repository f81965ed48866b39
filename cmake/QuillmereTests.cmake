include(GoogleTest)

if(QUILLMERE_WINDOWS)
  # Every test runs under Wine, in a prefix of this build folder. The display
  # comes from the environment (scripts/test.sh starts a virtual one).
  set(QUILLMERE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${QUILLMERE_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
endif()

# The bound on one test, or one script that runs a suite: a test ends as soon
# as it is done, so only a hung one waits this long, and the slowest takes a
# fraction of it on a loaded two-core machine.
set(QUILLMERE_TEST_TIMEOUT 300)

# quillmere_add_test(NAME SOURCES ... [LIBS ...] [DESKTOP | SWEEP_LOCK] [PROPERTIES ...])
# DESKTOP marks tests that use windows, the tray or message boxes: they share
# one Wine desktop and tray, so they run one at a time. SWEEP_LOCK marks tests
# that sweep without a window: the lock between copies is the Wine session's,
# and the programs of the desktop's tests take it too when they sweep, so
# these run one at a time beside those as well. PROPERTIES are added to every
# test of the suite (for a ctest fixture, say).
function(quillmere_add_test name)
  cmake_parse_arguments(T "DESKTOP;SWEEP_LOCK" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(props TIMEOUT ${QUILLMERE_TEST_TIMEOUT} ${T_PROPERTIES})
  if(T_DESKTOP OR T_SWEEP_LOCK)
    list(APPEND props RESOURCE_LOCK wine_desktop)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props})
endfunction()
