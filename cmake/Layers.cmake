# Each product library sees only the folders its layer may include (see
# DEVELOPERS.md): its include path is a folder of links to exactly those
# source folders, so an include that runs the wrong way does not compile.
# Product libraries export no include path; tests, tools and the benchmark
# add the source root themselves.
#   quillmere_layer(target folder...)
function(quillmere_layer target)
  set(view "${CMAKE_BINARY_DIR}/layer-views/${target}")
  file(REMOVE_RECURSE "${view}")
  file(MAKE_DIRECTORY "${view}")
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE "${view}")
endfunction()
