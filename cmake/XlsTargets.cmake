# Helpers shared by every folder: one static library per engine folder, one
# test executable per test folder, each test labelled with its folder.

# Layers. Each library compiles against a folder of its own in the build
# tree, layers/<library>/, holding links to its own source folder and to
# those of the libraries it depends on (directly or not), and nothing else:
# a header of a higher layer is not found, so an upward include does not
# compile. Its users get the same folder. Generated headers of those
# libraries are linked the same way under layers/<library>/generated/.
set(XLS_LAYERS_DIR "${CMAKE_BINARY_DIR}/layers")
# Generated headers are included by their path below this folder.
set(XLS_GENERATED_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/generated")

# Links of an earlier configuration go, so a dependency taken out of a list
# takes its folder out of the layer (only links are removed, never what they
# point to).
file(GLOB_RECURSE xls_old_layer_links LIST_DIRECTORIES true "${XLS_LAYERS_DIR}/*")
foreach(link IN LISTS xls_old_layer_links)
  if(IS_SYMLINK "${link}")
    file(REMOVE "${link}")
  endif()
endforeach()

# xls_layer(<target> [DEPENDS ...]): makes the layer of <target>, whose
# sources are the current source folder, and puts it on its include path.
# Sources in the build tree are generated; the folders of their headers are
# exposed with the source folder.
function(xls_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(folders "${folder}")
  set(generated)
  foreach(src IN LISTS ARG_SOURCES)
    cmake_path(IS_PREFIX XLS_GENERATED_INCLUDE_ROOT "${src}" NORMALIZE in_generated)
    if(in_generated AND src MATCHES "\\.h$")
      get_filename_component(dir "${src}" DIRECTORY)
      file(RELATIVE_PATH dir "${XLS_GENERATED_INCLUDE_ROOT}" "${dir}")
      list(APPEND generated "${dir}")
    endif()
  endforeach()
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep})
      get_target_property(dep_folders ${dep} XLS_LAYER_FOLDERS)
      get_target_property(dep_generated ${dep} XLS_LAYER_GENERATED)
      if(dep_folders)
        list(APPEND folders ${dep_folders})
      endif()
      if(dep_generated)
        list(APPEND generated ${dep_generated})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES generated)
  set_target_properties(${target} PROPERTIES XLS_LAYER_FOLDERS "${folders}" XLS_LAYER_GENERATED "${generated}")

  set(layer "${XLS_LAYERS_DIR}/${target}")
  foreach(f IN LISTS folders)
    get_filename_component(parent "${layer}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${f}" "${layer}/${f}" SYMBOLIC)
  endforeach()
  set(dirs "${layer}")
  if(generated)
    foreach(f IN LISTS generated)
      get_filename_component(parent "${layer}/generated/${f}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${XLS_GENERATED_INCLUDE_ROOT}/${f}" "${layer}/generated/${f}" SYMBOLIC)
    endforeach()
    list(APPEND dirs "${layer}/generated")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dirs})
  else()
    target_include_directories(${target} PUBLIC ${dirs})
  endif()
endfunction()

# xls_add_library(<name> SOURCES ... [DEPENDS ...])
function(xls_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)  # a folder whose first sources are still to come
    add_library(${name} INTERFACE)
    xls_layer(${name} DEPENDS ${ARG_DEPENDS})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  xls_layer(${name} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(XLS_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# xls_test_unity(<target>): with XLS_UNITY, the files of a test program or
# of a test folder's support library are compiled in batches too: each file
# parses GoogleTest and the engine's headers, which is most of its compile
# time. A batch stays small enough for two of them to compile side by side
# on a small machine (their memory, and one batch left alone at the end).
set(XLS_TEST_UNITY_BATCH_SIZE 8)
function(xls_test_unity target)
  if(XLS_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${XLS_TEST_UNITY_BATCH_SIZE})
  endif()
endfunction()

set(XLS_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH
    "Folder holding corpus/ and tools/ (the test oracles); tests skip when absent")

# xls_add_test_suite(<name> LABEL <folder> SOURCES ... [DEPENDS ...] [CORPUS])
# CORPUS marks a suite whose tests read the shared corpus (extra label "corpus").
function(xls_add_test_suite name)
  cmake_parse_arguments(ARG "CORPUS" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  xls_test_unity(${name})
  target_link_libraries(${name} PRIVATE xls_test_support ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES LABELS "${ARG_LABEL}")
  if(ARG_CORPUS)
    # The discovery script flattens a property list, so a second label given
    # there would become a property name: label the discovered tests after it.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${script}"
      "if(DEFINED ${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABEL};corpus\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# xls_add_test_labels(<suite> MATCHING <regex> LABELS ...): the labels of the
# discovered tests of a suite whose names match, in place of the suite's own
# (ctest's scripts cannot read a test's properties: give them all).
function(xls_add_test_labels suite)
  cmake_parse_arguments(ARG "" "MATCHING" "LABELS" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${suite}_extra_labels_${ARG_LABELS}.cmake")
  string(REPLACE ";" "_" script "${script}")
  file(WRITE "${script}"
    "foreach(test IN LISTS ${suite}_TESTS)\n"
    "  if(test MATCHES \"${ARG_MATCHING}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# xls_add_test_folder(<label> DEPENDS ... [SUPPORT <sources>...]): the suites
# of one test folder.
# Files named *CorpusTest.cpp read the shared corpus and form a second suite
# with the extra label "corpus"; every other *Test.cpp goes into the first.
# Each *Fuzz.cpp is a fuzz target: XmlReaderFuzz.cpp becomes fuzz_xml_reader
# with its seed files in seeds/xml_reader/.
# SUPPORT: the folder's test support, compiled once into the static library
# xls_test_support_<label> that both suites link.
function(xls_add_test_folder label)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUPPORT" ${ARGN})
  set(suite_depends ${ARG_DEPENDS})
  if(ARG_SUPPORT)
    add_library(xls_test_support_${label} STATIC ${ARG_SUPPORT})
    xls_test_unity(xls_test_support_${label})
    target_link_libraries(xls_test_support_${label} PUBLIC xls_test_support ${ARG_DEPENDS} GTest::gtest)
    list(PREPEND suite_depends xls_test_support_${label})
  endif()
  file(GLOB all_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  file(GLOB corpus_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*CorpusTest.cpp")
  if(corpus_tests)
    list(REMOVE_ITEM all_tests ${corpus_tests})
  endif()
  if(all_tests)
    xls_add_test_suite(test_${label} LABEL ${label} SOURCES ${all_tests} DEPENDS ${suite_depends})
  endif()
  if(corpus_tests)
    xls_add_test_suite(test_${label}_corpus LABEL ${label} CORPUS SOURCES ${corpus_tests} DEPENDS ${suite_depends})
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Fuzz.cpp")
  foreach(src IN LISTS fuzzers)
    get_filename_component(base "${src}" NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" base "${base}")
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" base "${base}")
    string(TOLOWER "${base}" base)
    xls_add_fuzzer(fuzz_${base} LABEL ${label} SEEDS "${CMAKE_CURRENT_SOURCE_DIR}/seeds/${base}"
      SOURCES "${src}" DEPENDS ${ARG_DEPENDS})
  endforeach()
endfunction()

# xls_add_part_model_test_folder(<label> MODELS <.xpg files>... DEPENDS ...):
# the test folder of a part model (xls_add_test_folder), with the check of
# its model descriptions against the published schema (<label>_schema_order:
# every class's attributes and children in the schema's order and
# namespace, every enumeration with the schema's values; see
# tools/xpggen/schemacheck.py). Its corpus suite keeps the packages it makes
# at test time in the build's fixture cache (XLS_DML_FIXTURE_CACHE), shared
# with the DrawingML suites.
function(xls_add_part_model_test_folder label)
  cmake_parse_arguments(ARG "" "" "MODELS;DEPENDS" ${ARGN})
  xls_add_test_folder(${label} DEPENDS ${ARG_DEPENDS})
  add_test(NAME ${label}_schema_order
    COMMAND "${XLS_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/xpggen/schemacheck.py" ${ARG_MODELS})
  set_tests_properties(${label}_schema_order PROPERTIES LABELS "${label}")
  if(TARGET test_${label}_corpus)
    target_compile_definitions(test_${label}_corpus PRIVATE
      XLS_DML_FIXTURE_CACHE="${CMAKE_BINARY_DIR}/dml-fragment-fixtures")
  endif()
endfunction()

# xls_add_fuzzer(<name> LABEL <folder> SOURCES ... [DEPENDS ...])
# A fuzz target defines LLVMFuzzerTestOneInput. With XLS_FUZZ (a clang build,
# see scripts/run-fuzz) it is a real libFuzzer program run for a short time
# by ctest; in the normal build it is linked with our replay driver, which
# feeds it its seed inputs and a fixed number of pseudo-random mutations of
# them, so every test run exercises the target too. Seed inputs, if any, are
# the files of the folder SEEDS, and the corpus files (../shared/corpus)
# that match the glob pattern <name>_corpus_seeds, when the caller sets it
# and the corpus is there (nothing of the corpus is committed).
# A target that reads XML parts takes a dictionary (<name>.dict beside it),
# made at build time from the model descriptions of those parts by
# tools/xpggen/xpgdict.py: their tags, attribute names and enumeration
# texts. XLS_FUZZ_DICTIONARY_MODELS lists the targets, each with the
# descriptions its dictionary is made of (globs below the source tree, apart
# by commas).
option(XLS_FUZZ "Build the fuzz targets with libFuzzer (needs clang)" OFF)
set(XLS_FUZZ_SECONDS 10 CACHE STRING "How long each libFuzzer target runs under ctest")
set(XLS_FUZZ_DICTIONARY_MODELS
  "fuzz_xml_reader=workbook/*/schema/*.xpg"
  "fuzz_xpg_models=workbook/core/schema/*.xpg"
  "fuzz_part_models=workbook/xlsx/schema/*.xpg"
  "fuzz_sheet_parts=workbook/xlsx/schema/*.xpg"
  "fuzz_chart_model=workbook/chartml/schema/*.xpg"
  "fuzz_drawing_model=workbook/drawingml/schema/*.xpg,workbook/chartml/schema/*.xpg"
  "fuzz_pivot_model=workbook/pivot/schema/*.xpg")
# Targets that read whole packages: libFuzzer keeps their inputs this small
# (a package of a few parts; a megabyte one runs a few times a second).
set(XLS_FUZZ_PACKAGE_TARGETS fuzz_opcpackage fuzz_xlsx_sheet_reader fuzz_zip_reader)
set(XLS_FUZZ_PACKAGE_MAX_LEN 65536)
function(xls_add_fuzzer name)
  cmake_parse_arguments(ARG "" "LABEL;SEEDS" "SOURCES;DEPENDS" ${ARGN})
  set(seeds "${ARG_SEEDS}")
  set(corpus_seeds "")
  if(DEFINED ${name}_corpus_seeds AND IS_DIRECTORY "${XLS_SHARED_DIR}/corpus")
    file(GLOB corpus_seeds "${XLS_SHARED_DIR}/corpus/${${name}_corpus_seeds}")
  endif()
  set(dict_args "")
  foreach(entry IN LISTS XLS_FUZZ_DICTIONARY_MODELS)
    if(entry MATCHES "^${name}=(.*)$")
      set(models "")
      string(REPLACE "," ";" patterns "${CMAKE_MATCH_1}")
      foreach(pattern IN LISTS patterns)
        file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${pattern}")
        list(APPEND models ${found})
      endforeach()
      set(dict "${CMAKE_CURRENT_BINARY_DIR}/${name}.dict")
      set(tool "${PROJECT_SOURCE_DIR}/tools/xpggen/xpgdict.py")
      add_custom_command(OUTPUT "${dict}"
        COMMAND "${XLS_PYTHON}" "${tool}" "${dict}" ${models}
        DEPENDS "${tool}" "${PROJECT_SOURCE_DIR}/tools/xpggen/xpggen.py" ${models}
        COMMENT "Fuzzing dictionary of ${name}" VERBATIM)
      add_custom_target(${name}_dictionary DEPENDS "${dict}")
      set(dict_args "-dict=${dict}")
    endif()
  endforeach()
  if(XLS_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    set(corpus_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus")
    file(MAKE_DIRECTORY "${corpus_dir}")
    set(args "-max_total_time=${XLS_FUZZ_SECONDS}" "-rss_limit_mb=2048" "-timeout=10" ${dict_args})
    if(name IN_LIST XLS_FUZZ_PACKAGE_TARGETS)
      list(APPEND args "-max_len=${XLS_FUZZ_PACKAGE_MAX_LEN}")
    endif()
    list(APPEND args "${corpus_dir}")
    if(seeds AND EXISTS "${seeds}")
      list(APPEND args "${seeds}")
    endif()
    if(corpus_seeds)
      file(COPY ${corpus_seeds} DESTINATION "${corpus_dir}")
    endif()
    add_test(NAME ${name} COMMAND ${name} ${args})
  else()
    # The replay driver is the same for every target: compiled once.
    if(NOT TARGET xls_fuzz_replay)
      add_library(xls_fuzz_replay OBJECT "${PROJECT_SOURCE_DIR}/tests/support/FuzzReplay.cpp")
    endif()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:xls_fuzz_replay>)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    add_test(NAME ${name} COMMAND ${name} ${dict_args} "${seeds}" ${corpus_seeds})
  endif()
  if(dict_args)
    add_dependencies(${name} ${name}_dictionary)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL};fuzz")
endfunction()
