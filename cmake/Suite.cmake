# Helpers shared by every folder's CMakeLists.txt.
#
# A library folder holds include/<lib>/... (public headers), src/... and tests/...; the sources
# are collected from the folders, so adding a file needs no edit here.

# suite_library(NAME <target> [DEPS <targets...>])
# A static library from every .cpp below src/, with its public headers in include/.
function(suite_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    # A folder whose code is all in headers so far.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# suite_testdata: what every test executable links. It names the source tree (SUITE_SOURCE_DIR)
# and offers tests/include/suite/Collection.hpp, which finds the data at run time: the selection
# kept in the repository, and the full collections where SUITE_COLLECTION points.
if(SUITE_BUILD_TESTS AND NOT TARGET suite_testdata)
  add_library(suite_testdata INTERFACE)
  target_include_directories(suite_testdata INTERFACE ${PROJECT_SOURCE_DIR}/tests/include)
  target_compile_definitions(suite_testdata INTERFACE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endif()

# suite_discover_tests(<target> [gtest_discover_tests options...])
# Registers every case of a GoogleTest executable with CTest. Cases with "Collection" in their
# name read the full problem collections and get the label "collection", so that a run can be
# limited to them (ctest -L collection).
function(suite_discover_tests target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "-*Collection*"
    PROPERTIES ${ARG_PROPERTIES})
  gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "*Collection*"
    PROPERTIES ${ARG_PROPERTIES} LABELS collection)
endfunction()

# suite_tests(NAME <target> [DEPS <targets...>])
# One GoogleTest executable from every .cpp below tests/, each case registered with CTest.
# Tests run from their tests/ folder so that fixtures are found by relative path.
function(suite_tests)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} suite_testdata GTest::gtest GTest::gmock GTest::gtest_main)
  suite_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# suite_program(NAME <program> SOURCES <files...> DEPS <targets...>)
# A program; it lands in the build's bin/ folder beside the others. The target "programs"
# builds them all and nothing else (no test binaries).
if(NOT TARGET programs)
  add_custom_target(programs)
endif()
function(suite_program)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  add_dependencies(programs ${ARG_NAME})
endfunction()
