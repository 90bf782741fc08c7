# How ctest runs the GoogleTest programs: each program as a few processes ("shards"), never one
# process per test. A sanitizer process costs up to a second of CPU and 140 MB before its first
# test; with one process per test, start-ups were most of the test phase's time.
#
# - GoogleTest deals a program's tests round-robin over the shards in their order of definition
#   (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), so the slow tests of one file or suite spread.
# - Every shard runs its tests in a random order (--gtest_shuffle): tests of one program share a
#   process, so none may depend on another having run or not. Each shard prints its seed
#   ("Randomizing tests' orders with a seed of N"); GTEST_RANDOM_SEED=N (which scripts/test.sh sets
#   for the whole run) or --gtest_random_seed=N repeats an order. ctest's "Test command:" line of a
#   shard is the command that reruns it.
# - Every shard writes a JSON report, <build>/test-reports/<program>.<i>of<n>.json, from which
#   scripts/test-report.py lists each test with its time, the failures and the slowest tests.
#   A test that needs a process of its own runs its body in a fresh process (a death test).
#
# A program's number of shards follows its number of tests (the TEST macros of its *_test.cpp
# files), at most ZORVO_TESTS_PER_SHARD a shard; programs that drive build/bin/maxhost (they link
# maxhosttesting) take a few seconds a test and get ZORVO_HOST_TESTS_PER_SHARD. Nothing to list:
# a program grows shards as tests are added (counted when CMake configures). Each shard's COST,
# its estimated length, makes ctest start the longest first, so that two cores end together.
option(ZORVO_TEST_SHARDS "Run each test program as a few ctest tests (OFF: one ctest test per test)" ON)
set(ZORVO_TESTS_PER_SHARD 50 CACHE STRING "Tests of a test program per ctest process")
set(ZORVO_HOST_TESTS_PER_SHARD 5 CACHE STRING "Tests per ctest process of programs that drive maxhost")
set(ZORVO_TEST_SHARD_TIMEOUT 600 CACHE STRING "Time limit of one shard (s)")

find_program(ZORVO_ENV_PROGRAM env REQUIRED)

# zorvo_test_shards(<target> [SHARDS <n>] [EXTRA_ARGS <args...>] [PROPERTIES <test properties...>])
# Registers the test program <target> as <n> ctest tests "<target>.<i>of<n>" (default: from its
# number of tests). PROPERTIES (LABELS, RUN_SERIAL, ENVIRONMENT...) apply to each.
function(zorvo_test_shards target)
  cmake_parse_arguments(ARG "" "SHARDS" "EXTRA_ARGS;PROPERTIES" ${ARGN})
  if(NOT ZORVO_TEST_SHARDS)
    # GoogleTest's own registration (before this file replaced it): one ctest test per test.
    _gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                          EXTRA_ARGS ${ARG_EXTRA_ARGS} PROPERTIES ${ARG_PROPERTIES})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "_test\\.cpp$")
  set(tests 0)
  foreach(source IN LISTS sources)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    file(STRINGS "${source}" macros REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
    list(LENGTH macros count)
    math(EXPR tests "${tests} + ${count}")
  endforeach()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links MATCHES "maxhosttesting")
    set(per_shard ${ZORVO_HOST_TESTS_PER_SHARD})
    set(seconds_per_test 10)
  else()
    set(per_shard ${ZORVO_TESTS_PER_SHARD})
    set(seconds_per_test 1)
  endif()
  set(shards ${ARG_SHARDS})
  if(NOT shards)
    math(EXPR shards "(${tests} + ${per_shard} - 1) / ${per_shard}")
    if(shards LESS 1)
      set(shards 1)
    endif()
  endif()
  math(EXPR cost "${tests} * ${seconds_per_test} / ${shards}")
  set(reports "${CMAKE_BINARY_DIR}/test-reports")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${target}.${number}of${shards}")
    # env(1) runs the program in its own place: ctest's time limit stops the test itself.
    add_test(NAME ${name}
             COMMAND "${ZORVO_ENV_PROGRAM}" GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index}
                     $<TARGET_FILE:${target}> --gtest_shuffle "--gtest_output=json:${reports}/${name}.json"
                     ${ARG_EXTRA_ARGS})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ZORVO_TEST_SHARD_TIMEOUT} COST ${cost} ${ARG_PROPERTIES})
  endforeach()
endfunction()

# Every test program of the tree runs in shards, those registered with GoogleTest's own
# gtest_discover_tests too: its options that discovery alone needs are ignored.
function(gtest_discover_tests target)
  cmake_parse_arguments(ARG "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
    "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;TEST_LIST;DISCOVERY_TIMEOUT;XML_OUTPUT_DIR;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES;TEST_FILTER" ${ARGN})
  if(ARG_TEST_PREFIX OR ARG_TEST_SUFFIX OR ARG_WORKING_DIRECTORY OR ARG_TEST_FILTER OR ARG_XML_OUTPUT_DIR)
    message(FATAL_ERROR "gtest_discover_tests(${target}): test programs run in shards "
                        "(cmake/ZorvoTests.cmake), which take only EXTRA_ARGS and PROPERTIES")
  endif()
  zorvo_test_shards(${target} EXTRA_ARGS ${ARG_EXTRA_ARGS} PROPERTIES ${ARG_PROPERTIES})
endfunction()
