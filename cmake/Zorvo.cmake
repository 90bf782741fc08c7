# Helpers shared by every library, external and tool of the project.
#
# A library folder holds src/ with its sources. Files named *_test.cpp are unit tests and
# files named *_bench.cpp are benchmarks; they live beside the code they exercise and are
# collected here, so adding a source, a test or a benchmark never touches a CMakeLists.txt.

# Build speed. CI builds everything under the sanitizers on machines with as few as two cores,
# so every target of the tree gets, without a line of its own:
# - a unity build for every target: libraries, externals, tools, test programs and benchmarks.
#   A target's sources compile in batches, which parses the shared headers once a batch: a test
#   file spends about two thirds of its compile time in GoogleTest and the library headers.
#   A target may set its own UNITY_BUILD_BATCH_SIZE, or UNITY_BUILD OFF; a source that cannot
#   share a batch sets SKIP_UNITY_BUILD_INCLUSION. File-local helpers (anonymous namespace,
#   static, file-scope using-declarations and aliases) therefore need names of their own within
#   the target, tests included (MultiTapMessage, not Message): batches merge anonymous namespaces,
#   and a helper of one file can hide or make ambiguous a name another file of its batch uses.
#   scripts/check-unity.sh finds such clashes whatever the batches.
#   ZORVO_PRECOMPILED_TEST_HEADERS precompiles GoogleTest, GoogleMock and common standard headers
#   per test program. Off: it saved a fifth of the test files' compile time but spent over half
#   of that on the headers themselves (about 100 MB each in the sanitizer build).
# - a fast linker (lld) when the compiler can use it;
# - in the sanitizer build, test and benchmark programs compiled without optimisation: the code
#   under test stays at the build's level, while test code, on which the optimiser spends most of
#   its time (inlined assertions under instrumentation), builds up to four times faster.
#   Benchmarks are only compile-checked there (never run), in one batch per program.
# See zorvo_finish_targets below.
option(ZORVO_UNITY_BUILD "Compile the sources of each target in batches" ON)
# The ThreadSanitizer build makes only what its tests need (the target concurrency_tests): its
# libraries compile in batches twice as large, which parse the large headers (JUCE's, the
# libraries' own) half as often: a third less CPU time for the DSP, GUI and kernel libraries.
if(ZORVO_TSAN)
  set(zorvo_default_batch_size 16)
else()
  set(zorvo_default_batch_size 8)
endif()
set(ZORVO_UNITY_BATCH_SIZE ${zorvo_default_batch_size} CACHE STRING
    "Sources per batch in a unity build (0: one batch a target)")
# Test programs share one framework header and few large ones: twice the batch parses them half
# as often (a sixth less compile time for the largest test programs).
set(ZORVO_UNITY_TEST_BATCH_SIZE 16 CACHE STRING
    "Sources per batch of test programs (empty: ZORVO_UNITY_BATCH_SIZE)")
option(ZORVO_UNITY_TESTS "Unity build for test and benchmark programs too" ON)
option(ZORVO_PRECOMPILED_TEST_HEADERS "Precompile the test framework headers of each test program" OFF)
set(ZORVO_TEST_OPTIMIZATION -O0 CACHE STRING
    "Optimisation of test and benchmark code in the sanitizer build (empty: the build's own)")
set(ZORVO_LINKER lld CACHE STRING "Linker for -fuse-ld= when the compiler accepts it (empty: the default)")

if(ZORVO_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZORVO_UNITY_BATCH_SIZE})
  # Meant for headers, where a type of the anonymous namespace in a class is an ODR hazard; in a
  # batch, the source files themselves are included and trip it.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

if(ZORVO_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${ZORVO_LINKER}" ZORVO_HAVE_LINKER_${ZORVO_LINKER})
  if(ZORVO_HAVE_LINKER_${ZORVO_LINKER})
    add_link_options("-fuse-ld=${ZORVO_LINKER}")
  else()
    message(STATUS "${ZORVO_LINKER} not usable: linking with the compiler's default linker")
  endif()
endif()

# Every target defined in <dir> and the folders below it.
function(zorvo_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zorvo_targets_below("${sub}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Runs once the whole tree is configured: test programs (linking GoogleTest) and benchmark
# programs (linking Google Benchmark) get the settings above, wherever they were defined.
function(zorvo_finish_targets)
  zorvo_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    if(links MATCHES "benchmark::")
      set(kind bench)
    elseif(links MATCHES "GTest::")
      set(kind test)
    else()
      continue()
    endif()
    if(NOT ZORVO_UNITY_TESTS)
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    elseif(kind STREQUAL "test" AND NOT ZORVO_UNITY_TEST_BATCH_SIZE STREQUAL "")
      set_target_properties(${t} PROPERTIES UNITY_BUILD_BATCH_SIZE ${ZORVO_UNITY_TEST_BATCH_SIZE})
    elseif(kind STREQUAL "bench" AND ZORVO_SANITIZE)
      # Never run in the sanitizer build: one batch per program is the cheapest compile check.
      set_target_properties(${t} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
    endif()
    get_target_property(own_headers ${t} PRECOMPILE_HEADERS)
    if(kind STREQUAL "test" AND ZORVO_PRECOMPILED_TEST_HEADERS AND NOT own_headers)
      set(headers <gtest/gtest.h>)
      if(links MATCHES "GTest::gmock")
        list(APPEND headers <gmock/gmock.h>)
      endif()
      target_precompile_headers(${t} PRIVATE ${headers} <algorithm> <cmath> <filesystem> <functional>
        <limits> <memory> <numbers> <sstream> <string> <vector>)
    endif()
    if(ZORVO_SANITIZE AND ZORVO_TEST_OPTIMIZATION)
      target_compile_options(${t} PRIVATE ${ZORVO_TEST_OPTIMIZATION})
    endif()
    if(kind STREQUAL "test")
      zorvo_allocation_hook_alone(${t})
    endif()
  endforeach()
endfunction()

# The file of a test program that defines the counting allocation hook
# (memory/ZspAllocationCounter.h) compiles alone: in a batch, another file may have included the
# header first, without the hook, and the counters would count nothing.
function(zorvo_allocation_hook_alone target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${dir}/${f}")
    endif()
    file(STRINGS "${f}" hook REGEX "^#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK" LIMIT_COUNT 1)
    if(hook)
      set_source_files_properties("${f}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zorvo_finish_targets)

function(zorvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zorvo_library(<name> [SOURCE_DIR <dir>] [LINK <targets...>] [TEST_LINK <targets...>]
#               [BENCH_LINK <targets...>] [EXCLUDE <regex>])
# Builds a static, position-independent library from <dir>/*.cpp (default: src), with <dir>
# as its public include root; builds <name>_tests from the *_test.cpp files and
# <name>_bench from the *_bench.cpp files found under the same folder. Tests that exercise threads
# live in *_concurrency_test.cpp files and form <name>_concurrency_tests (label
# <name>-concurrency, matched by both "ctest -L <name>" and "ctest -L concurrency"): the only
# tests of the ThreadSanitizer build (ZORVO_TSAN). Helpers shared by a library's tests live in
# *_testsupport.cpp files and go into both test executables.
function(zorvo_library name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;EXCLUDE" "LINK;TEST_LINK;BENCH_LINK" ${ARGN})
  if(NOT ARG_SOURCE_DIR)
    set(ARG_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${ARG_SOURCE_DIR}/*.cpp" "${ARG_SOURCE_DIR}/*.c")
  set(sources "")
  set(tests "")
  set(benches "")
  set(concurrency_tests "")
  set(test_support "")
  foreach(f IN LISTS all_sources)
    # EXCLUDE matches the path below <dir> (with a leading "/"), never the folders above it: a
    # checkout inside a folder named like an excluded one keeps its sources.
    file(RELATIVE_PATH relative "${ARG_SOURCE_DIR}" "${f}")
    if(ARG_EXCLUDE AND "/${relative}" MATCHES "${ARG_EXCLUDE}")
      continue()
    endif()
    if(f MATCHES "_concurrency_test\\.cpp$")
      list(APPEND concurrency_tests "${f}")
    elseif(f MATCHES "_testsupport\\.cpp$")
      list(APPEND test_support "${f}")
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    elseif(f MATCHES "_bench\\.cpp$")
      list(APPEND benches "${f}")
    else()
      list(APPEND sources "${f}")
    endif()
  endforeach()

  # Test support may replace the global allocation functions: in a batch with tests, the
  # optimiser would see operator new and that delete together (-Wmismatched-new-delete).
  if(test_support)
    set_source_files_properties(${test_support} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${ARG_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  zorvo_warnings(${name})

  if(ZORVO_BUILD_TESTS AND concurrency_tests)
    add_executable(${name}_concurrency_tests ${concurrency_tests} ${test_support})
    target_link_libraries(${name}_concurrency_tests PRIVATE ${name} ${ARG_TEST_LINK} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_concurrency_tests PRIVATE
      ZORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZORVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
      ZORVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    zorvo_warnings(${name}_concurrency_tests)
    zorvo_test_shards(${name}_concurrency_tests PROPERTIES LABELS ${name}-concurrency)
    if(NOT TARGET concurrency_tests)
      add_custom_target(concurrency_tests)
    endif()
    add_dependencies(concurrency_tests ${name}_concurrency_tests)
  endif()

  if(ZORVO_BUILD_TESTS AND tests AND NOT ZORVO_TSAN)
    add_executable(${name}_tests ${tests} ${test_support})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_LINK} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      ZORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZORVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
      ZORVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    zorvo_warnings(${name}_tests)
    zorvo_test_shards(${name}_tests PROPERTIES LABELS ${name})
  endif()

  if(ZORVO_BUILD_BENCHMARKS AND benches AND NOT ZORVO_TSAN)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCH_LINK} benchmark::benchmark_main)
    target_compile_definitions(${name}_bench PRIVATE ZORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    zorvo_warnings(${name}_bench)
  endif()
endfunction()

# zorvo_host_concurrency_tests(<target> LABEL <label> SOURCES <files...> [LINK <targets...>]
#                              [DEPENDS <targets...>])
# A test program that runs externals in maxhost --threaded (or drives threads in process): built in
# every configuration with tests, and the only kind of test, with the libraries' concurrency
# tests, of the ThreadSanitizer build (target concurrency_tests, "ctest -L concurrency" through
# its label). DEPENDS names maxhost and the externals it runs.
function(zorvo_host_concurrency_tests target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LINK;DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ZORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
  zorvo_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${ARG_LABEL})
  if(NOT TARGET concurrency_tests)
    add_custom_target(concurrency_tests)
  endif()
  add_dependencies(concurrency_tests ${target})
endfunction()

# zorvo_external(<class name> [TEST_ONLY] SOURCES <files...> [LINK <targets...>])
# Builds a Max external as build/externals/<class name>.so, loadable by maxhost. TEST_ONLY marks
# an external that exists for the tests (built only with them); the others are listed, one class
# a line, in build/externals/main-externals.txt, which the documentation check reads.
function(zorvo_external class_name)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;LINK" ${ARGN})
  string(MAKE_C_IDENTIFIER "external_${class_name}" target)
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${class_name}"
    LIBRARY_OUTPUT_DIRECTORY "${ZORVO_EXTERNALS_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  zorvo_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY ZORVO_EXTERNAL_TARGETS ${target})
  if(NOT ARG_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY ZORVO_MAIN_EXTERNALS "${class_name}")
  endif()
endfunction()

# Writes build/externals/main-externals.txt: the externals a build without tests produces.
function(zorvo_write_main_externals)
  get_property(classes GLOBAL PROPERTY ZORVO_MAIN_EXTERNALS)
  list(SORT classes)
  list(JOIN classes "\n" text)
  file(WRITE "${ZORVO_EXTERNALS_DIR}/main-externals.txt" "${text}\n")
endfunction()
