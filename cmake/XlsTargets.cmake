# Helpers shared by every folder: one static library per engine folder, one
# test executable per test folder, each test labelled with its folder.

# xls_add_library(<name> SOURCES ... [DEPENDS ...])
function(xls_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(XLS_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

set(XLS_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH
    "Folder holding corpus/ and tools/ (the test oracles); tests skip when absent")

# xls_add_test_suite(<name> LABEL <folder> SOURCES ... [DEPENDS ...] [CORPUS])
# CORPUS marks a suite whose tests read the shared corpus (extra label "corpus").
function(xls_add_test_suite name)
  cmake_parse_arguments(ARG "CORPUS" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE xls_test_support ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  set(labels ${ARG_LABEL})
  if(ARG_CORPUS)
    list(APPEND labels corpus)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES LABELS "${labels}")
endfunction()

# xls_add_test_folder(<label> DEPENDS ...): the suites of one test folder.
# Files named *CorpusTest.cpp read the shared corpus and form a second suite
# with the extra label "corpus"; every other *Test.cpp goes into the first.
function(xls_add_test_folder label)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB all_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  file(GLOB corpus_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*CorpusTest.cpp")
  if(corpus_tests)
    list(REMOVE_ITEM all_tests ${corpus_tests})
  endif()
  if(all_tests)
    xls_add_test_suite(test_${label} LABEL ${label} SOURCES ${all_tests} DEPENDS ${ARG_DEPENDS})
  endif()
  if(corpus_tests)
    xls_add_test_suite(test_${label}_corpus LABEL ${label} CORPUS SOURCES ${corpus_tests} DEPENDS ${ARG_DEPENDS})
  endif()
endfunction()
