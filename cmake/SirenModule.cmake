# One helper to declare a module library from the sources of its folder, so adding a file needs no CMake edit.

set(SIREN_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# Each layer's headers are reachable only from itself and the layers above: a library's include root is a
# folder of the build holding one link, to its own layer (build/layers/kit/kit -> kit/), and it sees the
# layers below through the libraries it links. An upward include (engine including game) finds no file.
function(siren_layer_root out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${rel}")
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  if(NOT EXISTS ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# siren_module(NAME folder DEPS dep... PRIVATE_DEPS dep...) builds library NAME from folder/*.cpp. DEPS are
# part of its interface; PRIVATE_DEPS (back ends such as Bullet or SQLite) are linked but their headers stay
# out of reach of the libraries above.
function(siren_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    message(FATAL_ERROR "siren_module(${name}): folder ${dir} does not exist")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    message(FATAL_ERROR "siren_module(${name}): folder ${dir} has no sources; add the library with its first one")
  endif()
  add_library(${name} STATIC ${srcs})
  siren_layer_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE ${SIREN_WARNINGS})
endfunction()

# siren_tests(NAME folder DEPS dep...) builds one GoogleTest program from folder/*.cpp and registers its tests.
function(siren_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SIREN_WARNINGS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${SIREN_TEST_TIMEOUT})
endfunction()
