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

# Every test has one CTest label for its kind: "unit" (a library's GoogleTest cases, tests/ of
# the library folders), "e2e" (tests/e2e/: the built programs run on files) or "collection" (the
# sweeps over the full problem collections: cases with "Collection" in their name). Tests that
# take more than about five seconds on an idle machine also get "slow", so that
#   ctest --preset release -LE 'collection|slow'
# runs the fast ones alone. The slow GoogleTest cases, as gtest filter patterns; the slow tests
# registered with add_test are named by SUITE_SLOW_TEST_REGEX (see suite_label_plain_tests).
set(SUITE_SLOW_GTESTS
  ProcessHygiene.TimeLimitLeavesNothing ProcessHygiene.SignalsLeaveNothing
  ProcessHygiene.SixteenRunsInOneFolderShareNoFile TarvikEquisatisfiable.RangeEnds
  SindralBigNumbers.CutsDoNotPileUpInALongSearch DeepInput.ReadersAnswerOrRefuse
  SindralExistsForall.RandomProblemsAgainstZ3 SindralExistsForall.DeepUniversalPart
  ExistsForallOracle.FarkasTranslationAgainstZ3 CorvaneDriver.Examples
  EagerModulesRandom.AnswersAgreeWithAnInnermostLoopSearch
  SatE2E.AnswersAgreeWithZ3AndModelsSatisfyTheAssertions Examples.QuarmTakesTheDocumentedSolverNames
  Examples.LoopsAndWeakRulesAsDocumented
  CutSolverCall.TimeLimitDuringTheRouteLeavesNothing Mace4StandIn.GroundingsTooLargeAreRefused
  Mace4StandIn.CapturedTheoriesOfTheProverReadAsBefore QuarmReports.TimeLimitHoldsOnALargeScript
  QuarmOverloadingRandom.EveryPrintedModelHoldsTheModule
  ProductDomains.MidSizeBenchmarkAnswersUnknownAtASmallLimit
  ProductDomains.MidSizeBenchmarkRunsOutOfMemoryInTheCheckUnderAMemoryCap
  SindralManyBounds.LargeShapesAnswerFarInsideTheirLimit SindralManyBounds.LargeShapesAnswerOrSayUnknownAtASmallLimit
  SindralIntegerQuotient.ChainOfManyQuotientsIsDecidedAtTheDefaultLimit
  SindralIntegerQuotient.BoundedRemaindersBesideUnboundedQuotientsAreDecided
  SindralIntegerQuotient.QuotientRaysOfSmallScriptsAreDecided
  SindralDeepTerms.AnswerOrTheOutOfMemoryLineUnderEveryCap
  Sweeps/CorvaneUnderCaps.* Ranges/ProgramUnderCaps.* Programs/StartUnderCaps.*/Quarm)
set(SUITE_SLOW_TEST_REGEX "^SindralDifferential[.](Boolean|Arithmetic|BigNumbers|SparseTableau|Optimisation|Nonlinear)|^Labels[.]UnitCasesRunNoProgram$")

# suite_discover_tests(<target> [gtest_discover_tests options...] [E2E <patterns...>])
# Registers every case of a GoogleTest executable with CTest, labelled as above: "e2e" for a
# target defined below tests/e2e/, "unit" for any other. E2E (after every other option, which it
# would take for patterns) names, as gtest filter patterns, the cases of a library's tests that
# run built programs: they are labelled "e2e" (the target must depend on those programs; see
# suite_tests).
function(suite_discover_tests target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES;E2E" ${ARGN})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/e2e(/|$)")
    set(kind e2e)
  else()
    set(kind unit)
  endif()
  list(JOIN SUITE_SLOW_GTESTS ":" slow)
  set(besides "")
  if(ARG_E2E)
    # These cases are listed in no other run: an e2e case is never also slow.
    list(JOIN ARG_E2E ":" e2e)
    gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "${e2e}-*Collection*"
      TEST_LIST ${target}_E2E PROPERTIES ${ARG_PROPERTIES} LABELS e2e)
    set(besides ":${e2e}")
  endif()
  gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "-*Collection*:${slow}${besides}"
    PROPERTIES ${ARG_PROPERTIES} LABELS ${kind})
  gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "${slow}-*Collection*${besides}"
    TEST_LIST ${target}_SLOW PROPERTIES ${ARG_PROPERTIES} LABELS ${kind})
  # A second label does not pass through the discovery's properties; CTest adds it once it knows
  # the slow cases.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${target}_slow_labels.cmake)
  file(WRITE ${labels} "if(${target}_SLOW)\n  set_tests_properties(\${${target}_SLOW} PROPERTIES LABELS \"${kind};slow\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
  gtest_discover_tests(${target} ${ARG_UNPARSED_ARGUMENTS} TEST_FILTER "*Collection*"
    PROPERTIES ${ARG_PROPERTIES} LABELS collection)
endfunction()

# suite_label_plain_tests()
# Labels the tests the calling folder registered with add_test: "e2e", and "slow" where
# SUITE_SLOW_TEST_REGEX names them. Called at the end of such a folder's CMakeLists.txt.
function(suite_label_plain_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY LABELS e2e)
    if(test MATCHES "${SUITE_SLOW_TEST_REGEX}")
      set_property(TEST ${test} APPEND PROPERTY LABELS slow)
    endif()
  endforeach()
endfunction()

# suite_tests(NAME <target> [DEPS <targets...>] [PROGRAMS <programs...> E2E <patterns...>])
# One GoogleTest executable from every .cpp below tests/, each case registered with CTest.
# Tests run from their tests/ folder so that fixtures are found by relative path. Cases that run
# built programs are named by E2E (gtest filter patterns) and labelled "e2e"; the programs they
# run are named by PROGRAMS and built before the executable; such a suite's cases run with a
# folder of its build as TMPDIR, so that the programs' temporaries (and the cases' own) stay out
# of the shared /tmp.
function(suite_tests)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PROGRAMS;E2E" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} suite_testdata GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_PROGRAMS)
    add_dependencies(${ARG_NAME} ${ARG_PROGRAMS})
  endif()
  set(e2e "")
  if(ARG_E2E)
    set(e2e E2E ${ARG_E2E})
  endif()
  set(environment "")
  if(ARG_PROGRAMS)
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch)
    file(MAKE_DIRECTORY ${scratch})
    set(environment ENVIRONMENT TMPDIR=${scratch})
  endif()
  suite_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${environment}
    ${e2e})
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
