# libjpeg, libpng with zlib, and GoogleTest: cross-built by scripts/build-deps.sh into
# QUILLMERE_DEPS_DIR for Windows, Debian's own packages for the native build.
if(QUILLMERE_WINDOWS)
  set(QUILLMERE_DEPS_DIR "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Cross-built dependencies")
  foreach(lib jpeg/lib/libjpeg.a zlib/lib/libz.a png/lib/libpng.a gtest/lib/libgtest.a)
    if(NOT EXISTS "${QUILLMERE_DEPS_DIR}/${lib}")
      message(FATAL_ERROR "${QUILLMERE_DEPS_DIR}/${lib} is missing: run scripts/build-deps.sh ${QUILLMERE_DEPS_DIR}")
    endif()
  endforeach()

  add_library(libjpeg STATIC IMPORTED GLOBAL)
  set_target_properties(libjpeg PROPERTIES
    IMPORTED_LOCATION "${QUILLMERE_DEPS_DIR}/jpeg/lib/libjpeg.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLMERE_DEPS_DIR}/jpeg/include")
  set(QUILLMERE_CJPEG "${QUILLMERE_DEPS_DIR}/jpeg/bin/cjpeg.exe")

  add_library(zlib STATIC IMPORTED GLOBAL)
  set_target_properties(zlib PROPERTIES
    IMPORTED_LOCATION "${QUILLMERE_DEPS_DIR}/zlib/lib/libz.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLMERE_DEPS_DIR}/zlib/include")
  add_library(libpng STATIC IMPORTED GLOBAL)
  set_target_properties(libpng PROPERTIES
    IMPORTED_LOCATION "${QUILLMERE_DEPS_DIR}/png/lib/libpng.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLMERE_DEPS_DIR}/png/include"
    INTERFACE_LINK_LIBRARIES zlib)

  foreach(name gtest gtest_main gmock)
    add_library(GTest::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(GTest::${name} PROPERTIES
      IMPORTED_LOCATION "${QUILLMERE_DEPS_DIR}/gtest/lib/lib${name}.a"
      INTERFACE_INCLUDE_DIRECTORIES "${QUILLMERE_DEPS_DIR}/gtest/include")
  endforeach()
  set_property(TARGET GTest::gtest_main GTest::gmock APPEND PROPERTY INTERFACE_LINK_LIBRARIES GTest::gtest)
else()
  find_package(JPEG REQUIRED)
  add_library(libjpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(libjpeg INTERFACE JPEG::JPEG)
  find_package(PNG REQUIRED)
  find_package(ZLIB REQUIRED)
  add_library(zlib INTERFACE IMPORTED GLOBAL)
  target_link_libraries(zlib INTERFACE ZLIB::ZLIB)
  add_library(libpng INTERFACE IMPORTED GLOBAL)
  target_link_libraries(libpng INTERFACE PNG::PNG)
  find_package(GTest REQUIRED)
endif()
