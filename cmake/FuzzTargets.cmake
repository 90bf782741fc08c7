# Every libFuzzer target of the project is defined once, by a zorvo_fuzz_target call beside the
# library it drives, for both builds that make it:
#
# - the fuzz build (-DZORVO_FUZZ=ON, clang; scripts/fuzz-*.sh) links the target's harness with
#   libFuzzer into build-fuzz/bin/<target>, over the same libraries as every other build, which
#   that build compiles with libFuzzer's coverage instrumentation (all of the project's code; JUCE
#   is not instrumented);
# - the test build compiles the harness with the project's own compiler, sanitizers and warnings
#   against those same libraries, and links it with the replay driver (platform/fuzzreplay) in
#   place of libFuzzer's main. Each target's kept inputs then run as one test,
#   fuzz_replay.<target> (label fuzz-replay).
#
# So a change of a library or a harness that breaks a fuzz target's compilation or link breaks
# the test build (CI's) too: the two builds differ only in the compiler and its flags, never in
# what a target compiles or links.
#
# zorvo_fuzz_target(<target> SOURCE <harness.cpp> LINK <libraries...> INPUTS <files or folders...>
#                   [PROGRAM <name>] [WORKING_DIRECTORY <dir>] [ASAN_OPTIONS <options>]
#                   [ENVIRONMENT_MODIFICATION <VAR=op:value...>] [DEPENDS <targets...>])
# <target> is the fuzz target's name in the fuzz build (osc_decoder_fuzz). In the replay its
# harness's LLVMFuzzerTestOneInput and LLVMFuzzerInitialize are renamed, so that several harnesses
# share a program: PROGRAM (default fuzz_replay, build/bin/fuzz_replay) groups them, one link for
# all. ASAN_OPTIONS are appended to the run's own (the allocator settings the target's fuzz script
# uses), ENVIRONMENT_MODIFICATION is the test's (ctest's forms: DISPLAY=unset:); DEPENDS names
# programs the harness starts (built with the target in both builds). The replay is made only with
# the tests (not in the ThreadSanitizer build); relative INPUTS and WORKING_DIRECTORY are below the
# calling folder.
#
# zorvo_fuzz_program(<name> SOURCE <file.cpp> LINK <libraries...>): a helper program of the fuzz
# scripts (a writer of seeds), built in the fuzz build and, so that it cannot break unseen either,
# in the test build (built there, never run).
function(zorvo_fuzz_target target)
  cmake_parse_arguments(ARG "" "SOURCE;PROGRAM;WORKING_DIRECTORY;ASAN_OPTIONS"
                        "LINK;INPUTS;ENVIRONMENT_MODIFICATION;DEPENDS" ${ARGN})
  if(ZORVO_FUZZ)
    add_executable(${target} ${ARG_SOURCE})
    target_link_libraries(${target} PRIVATE ${ARG_LINK})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    zorvo_warnings(${target})
    if(ARG_DEPENDS)
      add_dependencies(${target} ${ARG_DEPENDS})
    endif()
    return()
  endif()
  if(NOT ZORVO_BUILD_TESTS OR ZORVO_TSAN)
    return()
  endif()
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM fuzz_replay)
  endif()
  set(harness ${target}_replay)
  add_library(${harness} OBJECT ${ARG_SOURCE})
  target_link_libraries(${harness} PRIVATE ${ARG_LINK})
  target_compile_definitions(${harness} PRIVATE LLVMFuzzerTestOneInput=zorvo_replay_${target}_TestOneInput
                             LLVMFuzzerInitialize=zorvo_replay_${target}_Initialize)
  set_target_properties(${harness} PROPERTIES UNITY_BUILD OFF)
  zorvo_warnings(${harness})

  set(inputs "")
  foreach(input IN LISTS ARG_INPUTS)
    get_filename_component(input "${input}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${input}")
  endforeach()
  set(work "${CMAKE_SOURCE_DIR}")
  if(ARG_WORKING_DIRECTORY)
    get_filename_component(work "${ARG_WORKING_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(environment "")
  if(ARG_ASAN_OPTIONS)
    list(APPEND environment "ASAN_OPTIONS=string_append::${ARG_ASAN_OPTIONS}")
  endif()
  list(APPEND environment ${ARG_ENVIRONMENT_MODIFICATION})

  set_property(GLOBAL APPEND PROPERTY ZORVO_FUZZ_REPLAY_PROGRAMS ${ARG_PROGRAM})
  set_property(GLOBAL APPEND PROPERTY ZORVO_FUZZ_REPLAY_${ARG_PROGRAM} ${target})
  set_property(GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_LINK_${target} ${harness} ${ARG_LINK})
  set_property(GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_DEPENDS_${target} ${ARG_DEPENDS})

  add_test(NAME fuzz_replay.${target} COMMAND ${ARG_PROGRAM} ${target} ${inputs} WORKING_DIRECTORY "${work}")
  set_tests_properties(fuzz_replay.${target} PROPERTIES LABELS fuzz-replay TIMEOUT 120)
  if(environment)
    set_tests_properties(fuzz_replay.${target} PROPERTIES ENVIRONMENT_MODIFICATION "${environment}")
  endif()
endfunction()

function(zorvo_fuzz_program name)
  cmake_parse_arguments(ARG "" "SOURCE" "LINK" ${ARGN})
  if(NOT ZORVO_FUZZ AND (NOT ZORVO_BUILD_TESTS OR ZORVO_TSAN))
    return()
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  zorvo_warnings(${name})
endfunction()

# What the test build cannot compile is the fuzz build itself (clang, libFuzzer): the test
# fuzz_scripts_targets configures it afresh in <build>/fuzz-scripts-check and runs every fuzz
# script with FUZZ_DRY_RUN=1, which has ninja list the commands that make every target the script
# names (nothing compiled, nothing fuzzed; an unknown target fails).
if(ZORVO_BUILD_TESTS AND NOT ZORVO_TSAN AND NOT ZORVO_FUZZ)
  set(zorvo_fuzz_check_dir "${CMAKE_BINARY_DIR}/fuzz-scripts-check")
  add_test(NAME fuzz_scripts_targets
           COMMAND sh -c "rm -rf \"$1\" && FUZZ_DRY_RUN=1 FUZZ_BUILD_DIR=\"$1\" scripts/fuzz-all.sh" sh
                   "${zorvo_fuzz_check_dir}"
           WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
  set_tests_properties(fuzz_scripts_targets PROPERTIES LABELS fuzz-replay TIMEOUT 300)
endif()

# Once every folder is configured: each replay program, with the table of its targets.
function(zorvo_fuzz_replay_programs)
  get_property(programs GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  foreach(program IN LISTS programs)
    get_property(targets GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_${program})
    set(declarations "")
    set(rows "")
    set(links "")
    set(depends "")
    foreach(target IN LISTS targets)
      string(APPEND declarations
        "extern \"C\" int zorvo_replay_${target}_TestOneInput(std::uint8_t const*, std::size_t);\n"
        "extern \"C\" int zorvo_replay_${target}_Initialize(int*, char***) __attribute__((weak));\n")
      string(APPEND rows
        "    {\"${target}\", zorvo_replay_${target}_TestOneInput, zorvo_replay_${target}_Initialize},\n")
      get_property(link GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_LINK_${target})
      get_property(depend GLOBAL PROPERTY ZORVO_FUZZ_REPLAY_DEPENDS_${target})
      list(APPEND links ${link})
      list(APPEND depends ${depend})
    endforeach()
    list(LENGTH targets count)
    set(table "${CMAKE_BINARY_DIR}/fuzz-replay/${program}_targets.cpp")
    file(CONFIGURE OUTPUT "${table}" @ONLY CONTENT
"// Written by cmake/FuzzTargets.cmake: the fuzz targets of ${program}.
#include \"FuzzReplay.h\"

@declarations@
namespace fuzzreplay
{
Target const targets[] = {
@rows@};
std::size_t const targetCount = @count@;
} // namespace fuzzreplay
")
    add_executable(${program} "${CMAKE_SOURCE_DIR}/platform/fuzzreplay/FuzzReplayMain.cpp" "${table}")
    target_include_directories(${program} PRIVATE "${CMAKE_SOURCE_DIR}/platform/fuzzreplay")
    target_link_libraries(${program} PRIVATE ${links})
    set_target_properties(${program} PROPERTIES UNITY_BUILD OFF)
    zorvo_warnings(${program})
    if(depends)
      add_dependencies(${program} ${depends})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zorvo_fuzz_replay_programs)
