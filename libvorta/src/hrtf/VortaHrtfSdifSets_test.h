// Test aid: SDIF HRTF sets written with the SDIF test writer (a BiquadCells set in the gain-first
// form and a FIR set), with their known values, for the loader tests, the panner and host tests
// and the fuzz seeds.
#pragma once

#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace Vorta::testing
{

using zsp::testing::SdifTestWriter;
using HrtfMatrix = SdifTestWriter::Matrix;
using HrtfEntries = std::vector<std::pair<std::string, std::string>>;

// dataType "NearfieldCompensationFilter" (in a ".near" file) makes a near-field compensation set.
inline HrtfEntries hrtfHeader(std::string const& filterType, unsigned points, unsigned length,
                              unsigned channels = 2, std::string const& rate = "44100",
                              std::string const& dataType = "Binaural")
{
    return {{"TableName", "HrtfInfos"},
            {"Author", "tests"},
            {"Owner", "Zorvo"},
            {"Subject", "dummy head"},
            {"Generated", "2026-12-17"},
            {"Copyright", "free"},
            {"SamplingRate", rate},
            {"DataType", dataType},
            {"FiltersType", filterType},
            {"NumChannels", std::to_string(channels)},
            {"NumPoints", std::to_string(points)},
            {"FiltersLength", std::to_string(length)},
            {"MeasurementSet", "ring"},
            {"InterpolationSet", "none"},
            {"Symmetrization", "no"},
            {"SpatialInterpolation", "nearest"}};
}

inline SdifTestWriter startHrtfSet(HrtfEntries const& header)
{
    SdifTestWriter w;
    w.Header().NameValueTable(header).Types(SdifTestWriter::SpatialTypes());
    return w;
}

// Point p of the biquad fixture: azimuth 90 p degrees on the horizontal unit circle, ITD
// 0.1 (p + 1) ms. Channel k's gain-first run: gain 0.5 (k + 1), then per section s the values
// b1 = 0.1 s, b2 = 0.01 k, a1 = −0.2, a2 = 0.05 p (exact in Float8).
inline double biquadFixtureItd(unsigned p) { return 0.1 * (p + 1); }
inline std::vector<double> biquadFixtureRun(unsigned p, unsigned k, unsigned length)
{
    std::vector<double> run{0.5 * (k + 1)};
    for (unsigned s = 0; run.size() + 4 <= length; ++s)
        for (double v : {0.1 * s, 0.01 * k, -0.2, 0.05 * p})
            run.push_back(v);
    run.resize(length, 0.0);
    return run;
}

// One value of the biquad fixture replaced (a NaN, an infinity): value `index` of matrix
// `matrix` ("XAED", "XITD" or "XIIR", its values row after row) of point `point`.
struct HrtfFixtureEdit
{
    std::string matrix;
    unsigned point = 0;
    unsigned index = 0;
    double value = 0.0;
};

// A BiquadCells set of `points` points (XAED, XITD and one XIIR of channels × length values,
// shaped rows × columns).
inline SdifTestWriter biquadHrtfSet(unsigned points, unsigned length = 25, unsigned rows = 2,
                                    HrtfFixtureEdit const& edit = {}, std::string const& dataType = "Binaural",
                                    std::string const& rate = "44100")
{
    SdifTestWriter w = startHrtfSet(hrtfHeader("BiquadCells", points, length, 2, rate, dataType));
    for (unsigned p = 0; p < points; ++p)
    {
        std::vector<double> values;
        for (unsigned k = 0; k < 2; ++k)
            for (double v : biquadFixtureRun(p, k, length))
                values.push_back(v);
        std::vector<double> position{90.0 * p, 0.0, 1.0};
        std::vector<double> itd{biquadFixtureItd(p)};
        if (p == edit.point && !edit.matrix.empty())
            (edit.matrix == "XAED" ? position : edit.matrix == "XITD" ? itd : values).at(edit.index) = edit.value;
        w.Frame("HRTF", p + 1, 0.0,
                {HrtfMatrix{"XAED", sdif::eFloat8, 1, 3, position, {}},
                 HrtfMatrix{"XITD", sdif::eFloat8, 1, 1, itd, {}},
                 HrtfMatrix{"XIIR", sdif::eFloat8, rows, 2 * length / rows, values, {}}});
    }
    return w;
}

// Tap t of point p, channel k in the FIR fixture: 0.001 (t + 1) (k + 1) + p; point p at
// (p, 1, 0) (XCAR).
inline double firFixtureTap(unsigned p, unsigned k, unsigned t) { return float(0.001 * (t + 1) * (k + 1) + p); }

inline SdifTestWriter firHrtfSet(unsigned points, unsigned length = 256, std::string const& dataType = "Binaural")
{
    SdifTestWriter w = startHrtfSet(hrtfHeader("FIR", points, length, 2, "48000", dataType));
    for (unsigned p = 0; p < points; ++p)
    {
        std::vector<double> taps;
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned t = 0; t < length; ++t)
                taps.push_back(firFixtureTap(p, k, t));
        w.Frame("HRTF", p + 1, 0.0,
                {HrtfMatrix{"XCAR", sdif::eFloat4, 1, 3, {double(p), 1.0, 0.0}, {}},
                 HrtfMatrix{"XFIR", sdif::eFloat4, 2, length, taps, {}}});
    }
    return w;
}

} // namespace Vorta::testing
