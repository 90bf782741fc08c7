# Helpers shared by every library, external and tool of the project.
#
# A library folder holds src/ with its sources. Files named *_test.cpp are unit tests and
# files named *_bench.cpp are benchmarks; they live beside the code they exercise and are
# collected here, so adding a source, a test or a benchmark never touches a CMakeLists.txt.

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
    if(ARG_EXCLUDE AND f MATCHES "${ARG_EXCLUDE}")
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
    gtest_discover_tests(${name}_concurrency_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${name}-concurrency)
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
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${name})
  endif()

  if(ZORVO_BUILD_BENCHMARKS AND benches AND NOT ZORVO_TSAN)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCH_LINK} benchmark::benchmark_main)
    target_compile_definitions(${name}_bench PRIVATE ZORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    zorvo_warnings(${name}_bench)
  endif()
endfunction()

# zorvo_external(<class name> SOURCES <files...> [LINK <targets...>])
# Builds a Max external as build/externals/<class name>.so, loadable by maxhost.
function(zorvo_external class_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  string(MAKE_C_IDENTIFIER "external_${class_name}" target)
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${class_name}"
    LIBRARY_OUTPUT_DIRECTORY "${ZORVO_EXTERNALS_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  zorvo_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY ZORVO_EXTERNAL_TARGETS ${target})
endfunction()
