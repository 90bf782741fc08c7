// The panning types the per-block benchmarks run vorta5.zorvoverb~ in: for each, the loudspeakers
// it renders onto and their layout, and the WFS filter sets of "wfs", written once into the
// temporary folder and removed when the benchmark program ends.
#pragma once

#include "wfs/WfsTestSets_test.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

inline constexpr PanningCase kPanningCases[] = {
    {"vbap", 64, 0.0},      {"vbip", 64, 0.0},        {"vbap2d", 64, 0.0},   {"vbip2d", 64, 0.0},
    {"vbap3d", 64, 20.0},   {"vbip3d", 64, 20.0},     {"dualbandvbp", 64, 20.0}, {"lbap", 64, 20.0},
    {"angular", 64, 0.0},   {"dbap2d", 64, 0.0},      {"dbap3d", 64, 20.0},  {"knn", 64, 20.0},
    {"spcap", 64, 20.0},    {"subwoofers", 64, 0.0},  {"laap", 64, -1.0},    {"panr", 6, 0.0},
    {"surround", 4, 0.0},   {"aep2d", 64, 0.0},       {"aep3d", 64, 20.0},   {"bformat", 4, 0.0},
    {"hoa2d", 15, 0.0},     {"hoa3d", 64, 0.0},       {"nfchoa2d", 15, 0.0}, {"nfchoa3d", 64, 0.0},
    {"wfs", 64, 0.0},       {"xy", 2, 0.0},           {"ms", 2, 0.0},        {"ab", 2, 0.0},
    {"stereopan", 2, 0.0},  {"binaural", 2, 0.0},     {"sphericalheadmodel", 2, 0.0},
    {"snowmanmodel", 2, 0.0}, {"nearfieldbinaural", 2, 0.0},
    // The largest two-dimensional ambisonic boxes within 64 outlets (order 31).
    {"hoa2d", 63, 0.0},     {"nfchoa2d", 63, 0.0},
    // "nfchoa2d" between them: orders 9, 11, 13 and 15.
    {"nfchoa2d", 19, 0.0},  {"nfchoa2d", 23, 0.0},    {"nfchoa2d", 27, 0.0}, {"nfchoa2d", 31, 0.0},
};

inline bool IsWfs(PanningCase const& c) { return std::string(c.type) == "wfs"; }

// "/speakers/xyz" with the case's layout.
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

// A file of the temporary folder, removed with the object.
struct TemporaryFile
{
    std::string path;
    ~TemporaryFile() { std::remove(path.c_str()); }
};

inline std::string WriteTemporary(std::string const& stem, std::string const& bytes,
                                  std::string const& extension = ".sdif")
{
    std::string const file =
        (std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + extension)).string();
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// 16 grid points ahead of the listener, a delay and a gain per loudspeaker each (the test sets'
// values).
inline std::string WfsSet(long speakers)
{
    static TemporaryFile const set{WriteTemporary(
        "zorvoverb_blocks_bench_wfs", wfs::testing::filterSet(16, static_cast<unsigned>(speakers)).Bytes())};
    return set.path;
}

// A set over the whole scene: a grid of 29 x 29 points 0.5 m apart around the listener (x and y
// from -7 to 7 m), each loudspeaker of the ring of Layout at its distance's delay (343 m/s) and a
// gain falling with it; `variant` 1 adds 0.7 ms to every delay, so that loading the two sets in
// turn changes every delay of every source. Every source of SourceMove lies within the grid and
// a move by a few degrees takes it to another point.
inline std::string WfsSceneSet(long speakers, int variant)
{
    auto write = [speakers](int v) {
        constexpr int kSide = 29;
        unsigned const points = kSide * kSide;
        unsigned const count = static_cast<unsigned>(speakers);
        wfs::testing::SdifTestWriter w = wfs::testing::startSet(wfs::testing::filterHeader(points, count));
        for (unsigned p = 0; p < points; ++p)
        {
            double const x = -7.0 + 0.5 * double(p % kSide);
            double const y = -7.0 + 0.5 * double(p / kSide);
            std::vector<double> delays, gains;
            for (unsigned s = 0; s < count; ++s)
            {
                double const a = 2.0 * 3.141592653589793 * double(s) / double(count);
                double const d = std::hypot(x - 2.0 * std::sin(a), y - 2.0 * std::cos(a));
                delays.push_back(1000.0 * d / 343.0 + 0.7 * v);
                gains.push_back(0.5 / std::max(d, 0.5) / std::sqrt(double(count)));
            }
            using Matrix = wfs::testing::Matrix;
            w.Frame("XWFS", p + 1, 0.0,
                    {Matrix{"XCAR", sdif::eFloat4, 1, 2, {x, y}, {}},
                     Matrix{"XDEL", sdif::eFloat4, 1, count, delays, {}},
                     Matrix{"XGAI", sdif::eFloat4, 1, count, gains, {}}});
        }
        return WriteTemporary("zorvoverb_changes_bench_wfs" + std::to_string(v), w.Bytes());
    };
    static TemporaryFile const sets[2] = {{write(0)}, {write(1)}};
    return sets[variant != 0].path;
}

} // namespace zorvoverbbench
