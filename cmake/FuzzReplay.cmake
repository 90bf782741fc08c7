# The fuzz targets' replay in the test build: every libFuzzer harness is compiled by the
# project's own compiler, with its sanitizers and warnings, against the libraries this build has
# anyway (no instrumented copies: those are the clang fuzz build's, scripts/fuzz-*.sh), and linked
# with the replay driver (platform/fuzzreplay) in place of libFuzzer's main. Each target's kept
# inputs then run as one test, fuzz_replay.<target> (label fuzz-replay).
#
# zorvo_fuzz_replay(<target> SOURCE <harness.cpp> LINK <libraries...> INPUTS <files or folders...>
#                   [PROGRAM <name>] [WORKING_DIRECTORY <dir>] [ASAN_OPTIONS <options>]
#                   [ENVIRONMENT_MODIFICATION <VAR=op:value...>] [DEPENDS <targets...>])
# <target> is the fuzz target's name in the fuzz build (osc_decoder_fuzz). Its harness's
# LLVMFuzzerTestOneInput and LLVMFuzzerInitialize are renamed, so that several harnesses share a
# program: PROGRAM (default fuzz_replay, build/bin/fuzz_replay) groups them, one link for all.
# ASAN_OPTIONS are appended to the run's own (the allocator settings the target's fuzz script
# uses), ENVIRONMENT_MODIFICATION is the test's (ctest's forms: DISPLAY=unset:); DEPENDS names
# programs the harness starts. Built only with the tests (not in the fuzz or
# ThreadSanitizer builds); relative INPUTS and WORKING_DIRECTORY are below the calling folder.
function(zorvo_fuzz_replay target)
  if(NOT ZORVO_BUILD_TESTS OR ZORVO_TSAN OR ZORVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;PROGRAM;WORKING_DIRECTORY;ASAN_OPTIONS"
                        "LINK;INPUTS;ENVIRONMENT_MODIFICATION;DEPENDS" ${ARGN})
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
"// Written by cmake/FuzzReplay.cmake: the fuzz targets of ${program}.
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
