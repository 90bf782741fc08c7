# JUCE, from Debian's juce-modules-source: static, position-independent targets compiled once,
# `juce` for every library and external that draws, and under it `juce_core`, JUCE's core module
# alone, which libzorvodsp's MP3 decoder stands on.
#
# - No juceaide: the modules are compiled from their own unity sources with the settings below,
#   which every user of the target also sees (JUCE checks at link time that they agree).
# - Its warnings are not ours: the module headers come in as system headers and the targets
#   compile without -Wall/-Werror.
# - It is compiled without the address and undefined-behaviour sanitizers: JUCE under ASan takes
#   several times longer to build than all our code, and our own code (the subject of the
#   sanitizer runs) stays instrumented. LeakSanitizer still watches the whole process; JUCE's
#   runtime is shut down at exit.
# - Debian's libpng, libjpeg, zlib and FreeType replace JUCE's bundled copies; X11 and its
#   extensions are opened by JUCE at run time (dlopen), only their headers are needed here.

set(ZORVO_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE modules folder (juce-modules-source)")
if(NOT EXISTS "${ZORVO_JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
  message(FATAL_ERROR "JUCE modules not found in ${ZORVO_JUCE_MODULES_DIR}: install juce-modules-source")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORVO_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)

set(zorvo_juce_modules core events data_structures graphics gui_basics gui_extra opengl
                       audio_basics audio_formats)
set(zorvo_juce_sources "")
foreach(m IN LISTS zorvo_juce_modules)
  if(NOT m STREQUAL "core")
    list(APPEND zorvo_juce_sources "${ZORVO_JUCE_MODULES_DIR}/juce_${m}/juce_${m}.cpp")
  endif()
endforeach()

add_library(juce_core STATIC "${ZORVO_JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
add_library(juce STATIC ${zorvo_juce_sources})
target_link_libraries(juce PUBLIC juce_core)
foreach(t IN ITEMS juce_core juce)
  # Each module source is already a unity file of its module: batching them together clashes.
  set_target_properties(${t} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
  # Drop the project-wide sanitizer and debug-level flags for these targets only. Under
  # ThreadSanitizer the core stays instrumented: the sanitizer must see the atomics and locks of
  # the code our threads share (reference counts, streams), as it sees ours.
  get_target_property(zorvo_juce_options ${t} COMPILE_OPTIONS)
  if(zorvo_juce_options)
    if(ZORVO_TSAN AND t STREQUAL "juce_core")
      list(FILTER zorvo_juce_options EXCLUDE REGEX "^-O|^-g")
    else()
      list(FILTER zorvo_juce_options EXCLUDE REGEX "^-fsanitize|^-O|^-g")
    endif()
    set_target_properties(${t} PROPERTIES COMPILE_OPTIONS "${zorvo_juce_options}")
  endif()
  # The ThreadSanitizer build runs the drawing modules only to paint a few pictures of its stress
  # tests: unoptimised, they compile in about 40 % less time (they are not instrumented).
  if(ZORVO_TSAN AND t STREQUAL "juce")
    target_compile_options(${t} PRIVATE -O0 -g0 -w)
  else()
    target_compile_options(${t} PRIVATE -O1 -g0 -w)
  endif()
endforeach()

set(zorvo_juce_definitions
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_USE_FREETYPE_AMALGAMATED=0
  JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_CHECK_MEMORY_LEAKS=0
  JUCE_DONT_DECLARE_PROJECTINFO=1)
foreach(m IN LISTS zorvo_juce_modules)
  list(APPEND zorvo_juce_definitions JUCE_MODULE_AVAILABLE_juce_${m}=1)
endforeach()

# Every module of one program is compiled with the same settings: the core's users see them all.
target_compile_definitions(juce_core PUBLIC ${zorvo_juce_definitions})
target_include_directories(juce_core SYSTEM PUBLIC "${ZORVO_JUCE_MODULES_DIR}")
target_link_libraries(juce_core PUBLIC ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
target_link_libraries(juce PUBLIC PkgConfig::ZORVO_FREETYPE PNG::PNG JPEG::JPEG OpenGL::GL)
