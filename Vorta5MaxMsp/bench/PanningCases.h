// The panning cases of the benchmarks: the loudspeakers a type renders onto and their layout,
// and the WFS filter set "wfs" renders from.
#pragma once

#include "wfs/WfsTestSets_test.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zorvoverbbench
{

// The loudspeakers a type renders onto (a count it takes) and their layout: a ring 2 m away,
// tilted up and down in turn by `tilt` degrees (0: horizontal); a negative tilt: a line 4 m ahead.
struct PanningCase
{
    char const* type;
    long speakers;
    double tilt;
};

inline std::string Layout(PanningCase const& c)
{
    std::string text = "/speakers/xyz";
    for (long k = 0; k < c.speakers; ++k)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        if (c.tilt < 0.0)
        {
            x = -8.0 + 16.0 * double(k) / double(c.speakers - 1);
            y = 4.0;
        }
        else
        {
            double const a = 2.0 * 3.141592653589793 * double(k) / double(c.speakers);
            double const e = (k % 2 == 0 ? c.tilt : -c.tilt) * 3.141592653589793 / 180.0;
            x = 2.0 * std::cos(e) * std::sin(a);
            y = 2.0 * std::cos(e) * std::cos(a);
            z = 2.0 * std::sin(e);
        }
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, " %.6f %.6f %.6f", x, y, z);
        text += numbers;
    }
    return text;
}

// "wfs" renders from a filter set: 16 grid points ahead of the listener, a delay and a gain per
// loudspeaker each (the test sets' values), written once into the temporary folder and removed
// when the benchmark program ends.
struct TemporaryFile
{
    std::string path;
    ~TemporaryFile() { std::remove(path.c_str()); }
};

inline std::string WfsSet(long speakers)
{
    static TemporaryFile const set = [speakers] {
        std::string const file = (std::filesystem::temp_directory_path() /
                                  ("zorvoverb_bench_wfs_" + std::to_string(::getpid()) + ".sdif"))
                                     .string();
        std::string const bytes = wfs::testing::filterSet(16, static_cast<unsigned>(speakers)).Bytes();
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return TemporaryFile{file};
    }();
    return set.path;
}

} // namespace zorvoverbbench
