// Test aid: WFS filter and directivity sets written with the SDIF test writer, and their known
// values, for the loader, processor and panner tests.
#pragma once

#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace wfs::testing
{

using zsp::testing::SdifTestWriter;
using Matrix = SdifTestWriter::Matrix;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Grid point p sits at (p − 1, 2 + 0.5 p); its delay to speaker s is 1 + p + 0.25 s ms, its gain
// 0.1 (s + 1) / (p + 1). Values are exact in Float4.
inline double fixtureX(unsigned p) { return double(p) - 1.0; }
inline double fixtureY(unsigned p) { return 2.0 + 0.5 * p; }
inline double fixtureDelay(unsigned p, unsigned s) { return 1.0 + p + 0.25 * s; }
inline double fixtureGain(unsigned p, unsigned s) { return float(0.1 * (s + 1) / (p + 1)); }
// Directivity FIR of point p, speaker s, harmonic k: tap t is (p + 1) + 10 s + 100 k + 1000 t,
// over 1024 (exact in Float4, and within the limit of taps).
inline double fixtureTap(unsigned p, unsigned s, unsigned k, unsigned t)
{
    return ((p + 1) + 10.0 * s + 100.0 * k + 1000.0 * t) / 1024.0;
}

inline Entries filterHeader(unsigned points, unsigned speakers)
{
    return {{"TableName", "WfsInfos"},
            {"SamplingRate", "48000"},
            {"DataType", "WfsFilters"},
            {"NumSources", std::to_string(points)},
            {"NumSpeakers", std::to_string(speakers)}};
}

inline Entries directivityHeader(unsigned points, unsigned speakers, unsigned harmonics, unsigned length)
{
    return {{"TableName", "WfsInfos"},
            {"SamplingRate", "44100"},
            {"DataType", "WfsDirectivityFilters"},
            {"NumSources", std::to_string(points)},
            {"NumSpeakers", std::to_string(speakers)},
            {"NumHarmonics", std::to_string(harmonics)},
            {"FiltersLength", std::to_string(length)}};
}

inline SdifTestWriter startSet(Entries const& header)
{
    SdifTestWriter w;
    w.Header().NameValueTable(header).Types(SdifTestWriter::SpatialTypes());
    return w;
}

inline std::vector<Matrix> filterMatrices(unsigned p, unsigned speakers)
{
    std::vector<double> delays, gains;
    for (unsigned s = 0; s < speakers; ++s)
    {
        delays.push_back(fixtureDelay(p, s));
        gains.push_back(fixtureGain(p, s));
    }
    return {Matrix{"XCAR", sdif::eFloat4, 1, 2, {fixtureX(p), fixtureY(p)}, {}},
            Matrix{"XDEL", sdif::eFloat4, 1, speakers, delays, {}},
            Matrix{"XGAI", sdif::eFloat4, 1, speakers, gains, {}}};
}

// One value of a fixture replaced (a NaN, an infinity, a wild delay): value `index` of matrix
// `matrix` ("XCAR", "XDEL", "XGAI"; "XFIR" of a directivity set, row after row) of point `point`
// (in its last speaker's frame, for a directivity set: the XCAR that stays). The matrix is then
// stored as Float8, so that a value beyond the float range stays what it is.
struct WfsFixtureEdit
{
    std::string matrix;
    unsigned point = 0;
    unsigned index = 0;
    double value = 0.0;
};

inline void applyWfsEdit(std::vector<Matrix>& matrices, WfsFixtureEdit const& edit)
{
    for (Matrix& m : matrices)
        if (m.signature == edit.matrix)
        {
            m.values.at(edit.index) = edit.value;
            m.dataType = sdif::eFloat8;
        }
}

// A complete filter set.
inline SdifTestWriter filterSet(unsigned points, unsigned speakers, WfsFixtureEdit const& edit = {})
{
    SdifTestWriter w = startSet(filterHeader(points, speakers));
    for (unsigned p = 0; p < points; ++p)
    {
        std::vector<Matrix> matrices = filterMatrices(p, speakers);
        if (p == edit.point)
            applyWfsEdit(matrices, edit);
        w.Frame("XWFS", p + 1, 0.0, matrices);
    }
    return w;
}

// The fixture's points and gains with long delays: speaker s is 100 + 60 s ms from every point
// (1000 ms, the longest a set may hold, at 16 speakers).
inline SdifTestWriter longDelayFilterSet(unsigned points, unsigned speakers)
{
    SdifTestWriter w = startSet(filterHeader(points, speakers));
    for (unsigned p = 0; p < points; ++p)
    {
        std::vector<Matrix> matrices = filterMatrices(p, speakers);
        for (unsigned s = 0; s < speakers; ++s)
            matrices[1].values[s] = 100.0 + 60.0 * s;
        w.Frame("XWFS", p + 1, 0.0, matrices);
    }
    return w;
}

inline std::vector<Matrix> directivityMatrices(unsigned p, unsigned s, unsigned harmonics, unsigned length)
{
    std::vector<double> taps;
    for (unsigned k = 0; k < harmonics; ++k)
        for (unsigned t = 0; t < length; ++t)
            taps.push_back(fixtureTap(p, s, k, t));
    return {Matrix{"XCAR", sdif::eFloat8, 1, 3, {fixtureX(p), fixtureY(p), 0.0}, {}},
            Matrix{"XFIR", sdif::eFloat4, harmonics, length, taps, {}}};
}

// A complete directivity set: one frame per point and speaker (time = speaker number).
inline SdifTestWriter directivitySet(unsigned points, unsigned speakers, unsigned harmonics, unsigned length,
                                     WfsFixtureEdit const& edit = {})
{
    SdifTestWriter w = startSet(directivityHeader(points, speakers, harmonics, length));
    for (unsigned p = 0; p < points; ++p)
        for (unsigned s = 0; s < speakers; ++s)
        {
            std::vector<Matrix> matrices = directivityMatrices(p, s, harmonics, length);
            if (p == edit.point && s + 1 == speakers)
                applyWfsEdit(matrices, edit);
            w.Frame("XWFS", p + 1, s + 1.0, matrices);
        }
    return w;
}

} // namespace wfs::testing
