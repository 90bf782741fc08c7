// The fuzz targets a replay program holds (cmake/FuzzTargets.cmake writes the table): each
// target's libFuzzer entry points, renamed when its harness was compiled for the replay.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzreplay
{

struct Target
{
    char const* name; // the libFuzzer target's name, e.g. "osc_decoder_fuzz"
    int (*testOneInput)(std::uint8_t const* data, std::size_t size);
    int (*initialize)(int* argc, char*** argv); // null: the harness has none
};

extern Target const targets[];
extern std::size_t const targetCount;

} // namespace fuzzreplay
