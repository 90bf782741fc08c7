#pragma once
// Test aid: SDIF HRTF sets written by the SDIF test writer (the "HrtfInfos" header table and
// "HRTF" frames) and coll texts on the full-sphere grid, for the HRTF set tests and the seeds of
// the loaders' fuzz targets.
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sdif/testing/ZspSdifTestWriter.h"

namespace legacy {
namespace Vorta {
namespace testing {

using HrtfSdifWriter = zsp::testing::SdifTestWriter;
using HrtfSdifMatrix = zsp::testing::SdifTestWriter::Matrix;

// The fifteen header keys of a biquad set of `points` points, 5 coefficients, 2 ears.
inline std::map<std::string, std::string> HrtfSdifKeys(int points, const std::string& filterType = "BiquadCells",
                                                const std::string& dataType = "Binaural", int channels = 2,
                                                int length = 5) {
    return {{"TableName", "HrtfInfos"},
            {"Author", "author"},
            {"Owner", "owner"},
            {"Subject", "subject"},
            {"Generated", "2001"},
            {"Copyright", "none"},
            {"SamplingRate", "48000"},
            {"DataType", dataType},
            {"FiltersType", filterType},
            {"NumChannels", std::to_string(channels)},
            {"NumPoints", std::to_string(points)},
            {"FiltersLength", std::to_string(length)},
            {"MeasurementSet", "set"},
            {"InterpolationSet", "none"},
            {"Symmetrization", "true"},
            {"SpatialInterpolation", "false"}};
}

inline HrtfSdifMatrix HrtfM(const std::string& signature, uint32_t rows, uint32_t columns, std::vector<double> values,
                     uint32_t dataType = 4) {
    HrtfSdifMatrix m;
    m.signature = signature;
    m.dataType = dataType;
    m.rows = rows;
    m.columns = columns;
    m.values = std::move(values);
    return m;
}

inline HrtfSdifWriter HrtfSdifHeader(const std::map<std::string, std::string>& keys, const std::string& moreTypes = "") {
    HrtfSdifWriter w;
    w.Header().NameValueTable(std::vector<std::pair<std::string, std::string>>(keys.begin(), keys.end()));
    w.Types(HrtfSdifWriter::SpatialTypes() + moreTypes);
    return w;
}

// One HRTF frame: position by azimuth, delay, two ears of 5 values (the gain `base` or
// `base` + 1, then one stable cell, poles at radius 0.5 and 0.71; below +60 dB for a base up to
// 40).
inline HrtfSdifWriter& HrtfBiquadFrame(HrtfSdifWriter& w, uint32_t stream, double azimuth, double itd, double base) {
    return w.Frame("HRTF", stream, 0.0,
                   {HrtfM("XAED", 1, 3, {azimuth, 0, 1}), HrtfM("XITD", 1, 1, {itd}),
                    HrtfM("XIIR", 2, 5, {base, 0.5, 0.25, -0.5, 0.25, base + 1, 0.75, 0.125, 0.25, 0.5}, 8)});
}

// 710 lines "r, delay c1 ... c25;" whose values name their line: the delay 1 + r / 1000 ms, then
// coefficient c (r + c / 100) / 1000, cells whose numerators nearly equal their denominators.
inline std::string HrtfCollText(int lines, int skip = 0, int valuesOnLine1 = 26, int shortLine = 0) {
    std::ostringstream text;
    for (int r = 1; r <= lines; ++r) {
        if (r == skip) continue;
        text << r << ",";
        const int count = r == 1 ? valuesOnLine1 : (r == shortLine ? 20 : 26);
        for (int c = 0; c < count; ++c) text << " " << (c == 0 ? 1.0 + r * 0.001 : (r + c * 0.01) / 1000.0);
        text << ";\r\n";
    }
    return text.str();
}

}  // namespace testing
}  // namespace Vorta
}  // namespace legacy
