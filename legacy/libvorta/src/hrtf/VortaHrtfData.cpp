/*
 * Turns the header of a measured HRTF set to and from text, checks a set's values before use, and
 * answers position queries on loaded points. ReadFromSdif collects text entries from the file,
 * parses counts and type names through the two name tables, and hands over a complete header or
 * nothing. Print goes the other way, and GetInfoLines splits its output. DescribeRefusedValue
 * inspects points and header without changing them, while the HrtfData queries read the points_
 * and header_ that a loader has filled. The ring grid at the end gives the point numbering of the
 * 710-point sets.
 */
#include "hrtf/VortaHrtfData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "dsp/ZspFilterSetLimits.h"
#include "files/ZorvoDspFile.h"
#include "sdif/ZorvoDspSdifUtils.h"

namespace legacy {
namespace Vorta {

namespace {

// Indexed by the type number, so the order is part of the meaning. The bound 8 is written out in
// both lookup functions and has to move with the table when an entry is added.
const char* const kHrtfDataTypeNames[] = {
    "Binaural",
    "NearfieldCompensationFilter",
    "BinauralToTransauralShufflerSymmetric",
    "BinauralToTransauralShufflerAsymmetric",
    "BinauralToTransauralRecursiveSymmetric",
    "BinauralToTransauralRecursiveAsymmetric",
    "BinauralToTransauralFeedForwardSymmetric",
    "BinauralToTransauralFeedForwardAsymmetric",
    "BinauralToTransauralLeastSquares",
};
// The order follows HrtfFilterType, and the bound 5 is repeated in both lookups.
const char* const kHrtfFilterTypeNames[] = {"BiquadCells", "FIR", "FFT", "MultiChannel", "ARMA", "SH_COEFF"};

constexpr size_t kHrtfLabelWidth = 40;

// A label longer than the width is printed whole, which pushes its separator to the right.
// "original measurement set" has 24 characters and gets 16 spaces.
void HrtfPrintLine(std::ostream& stream, const std::string& label, const std::string& value) {
    std::string padded = label;
    if (padded.size() < kHrtfLabelWidth) padded.append(kHrtfLabelWidth - padded.size(), ' ');
    stream << padded << " : " << value << '\n';
}

// A decimal integer of 0 or more, the whole text.
bool HrtfParseCount(const std::string& text, int& value) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int parsed = 0;
    const std::from_chars_result r = std::from_chars(begin, end, parsed);
    // Requiring r.ptr to reach the end refuses trailing text: "44100.0" stops at the dot and
    // "48000 " at the blank. "-1" parses but is refused by the sign test, and an overflowing
    // number sets r.ec. In each case value keeps what it held.
    if (r.ec != std::errc() || r.ptr != end || parsed < 0) return false;
    value = parsed;
    return true;
}

}  // namespace

std::string HrtfDataTypeName(int type) {
    return type >= 0 && type <= 8 ? kHrtfDataTypeNames[type] : "";
}

std::string HrtfFilterTypeName(int type) {
    return type >= 0 && type <= 5 ? kHrtfFilterTypeNames[type] : "";
}

int HrtfDataTypeFromName(const std::string& name, bool* known) {
    for (int i = 0; i <= 8; ++i) {
        if (name == kHrtfDataTypeNames[i]) {
            if (known != nullptr) *known = true;
            return i;
        }
    }
    if (known != nullptr) *known = false;
    // 0 is also the number of "Binaural", so only the known flag tells an unknown name from that
    // type.
    return 0;
}

int HrtfFilterTypeFromName(const std::string& name, bool* known) {
    // Set before the searches so that the alias return and the table return both report success;
    // only falling through the loop clears it.
    if (known != nullptr) *known = true;
    // Further spellings accepted on reading only; printing gives "BiquadCells". The comparison is
    // case-sensitive.
    if (name == "Biquads" || name == "Biquad" || name == "BIQUAD") return kHrtfBiquadCells;
    for (int i = 0; i <= 5; ++i)
        if (name == kHrtfFilterTypeNames[i]) return i;
    if (known != nullptr) *known = false;
    return 0;
}

void HrtfHeader::Print(std::ostream& stream) const {
    HrtfPrintLine(stream, "filename", fileName);
    HrtfPrintLine(stream, "owner", owner);
    HrtfPrintLine(stream, "subject", subject);
    HrtfPrintLine(stream, "copyright", copyright);
    HrtfPrintLine(stream, "hrtf type", HrtfDataTypeName(dataType));
    HrtfPrintLine(stream, "filter type", HrtfFilterTypeName(filterType));
    HrtfPrintLine(stream, "symmetrization", symmetrization);
    HrtfPrintLine(stream, "spatial interpolation", spatialInterpolation);
    HrtfPrintLine(stream, "original measurement set", measurementSet);
    HrtfPrintLine(stream, "interpolation set", interpolationSet);
    HrtfPrintLine(stream, "coefficients", std::to_string(coefficients));
    HrtfPrintLine(stream, "channels", std::to_string(channels));
    HrtfPrintLine(stream, "sampling rate", std::to_string(samplingRate));
    HrtfPrintLine(stream, "points", std::to_string(points));
    HrtfPrintLine(stream, "date", date);
    if (zorvodsp::File::HasExtension(zorvodsp::String(fileName), "sofa")) {
        // The two lists may differ in length: a name without a value prints with an empty value,
        // and surplus values are ignored.
        for (size_t i = 0; i < extraNames.size(); ++i)
            HrtfPrintLine(stream, extraNames[i], i < extraValues.size() ? extraValues[i] : std::string());
    }
}

void HrtfHeader::GetInfoLines(std::vector<std::string>& lines) const {
    std::ostringstream text;
    Print(text);
    lines.clear();
    std::istringstream in(text.str());
    std::string line;
    // Each printed line holds a separator, so empty lines can come only from line breaks inside a
    // value, which also split that value over several entries.
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
}

bool HrtfHeader::ReadFromSdif(const std::string& fileName, HrtfHeader& header, std::vector<std::string>* warnings) {
    std::string refusal;
    // The gate runs before the SDIF library opens the path, so a refused file is never handed to
    // it.
    if (!outside::Check(fileName, outside::formats::SdifHrtfSet, refusal)) return false;
    legacy::SdifGenInitCond("");
    legacy::sdif::SdifFileS* const file = legacy::SdifFOpen(fileName.c_str(), legacy::sdif::eReadFile);
    if (file == nullptr) return false;
    legacy::SdifFReadGeneralHeader(file);
    // The name-value tables sit in the ASCII chunks that follow the general header, so both reads
    // must come, in this order, before the lookups below.
    legacy::SdifFReadAllASCIIChunks(file);
    static const char* const keys[] = {"Author",        "Owner",          "Subject",          "Generated",
                                       "Copyright",     "SamplingRate",   "DataType",         "FiltersType",
                                       "NumChannels",   "NumPoints",      "FiltersLength",    "MeasurementSet",
                                       "InterpolationSet", "Symmetrization", "SpatialInterpolation"};
    // Parallel to keys: values[i] is the text of keys[i], and the fixed indices below depend on
    // that order. "Author" must be present although its value is not stored.
    std::string values[15];
    bool complete = true;
    for (int i = 0; i < 15 && complete; ++i) complete = zorvodsp::SdifGetNameValue(values[i], file, "HrtfInfos", keys[i]);
    // Closed before complete is tested, so a missing key does not leave the file open.
    legacy::SdifFClose(file);
    if (!complete) return false;
    // Filled apart from the caller's header, which therefore stays unchanged if a count fails to
    // parse.
    HrtfHeader read;
    read.owner = values[1];
    read.subject = values[2];
    read.date = values[3];
    read.copyright = values[4];
    if (!HrtfParseCount(values[5], read.samplingRate) || !HrtfParseCount(values[8], read.channels) ||
        !HrtfParseCount(values[9], read.points) || !HrtfParseCount(values[10], read.coefficients))
        return false;
    // No failure return follows this point, so warnings are added only for a header that is really
    // delivered.
    bool known = true;
    read.dataType = HrtfDataTypeFromName(values[6], &known);
    if (!known && warnings != nullptr) warnings->push_back("unknown hrtf type " + values[6]);
    read.filterType = HrtfFilterTypeFromName(values[7], &known);
    if (!known && warnings != nullptr) warnings->push_back("unknown hrtf filter type " + values[7]);
    read.measurementSet = values[11];
    read.interpolationSet = values[12];
    read.symmetrization = values[13];
    read.spatialInterpolation = values[14];
    read.fileName = fileName;
    header = read;
    return true;
}

std::string HrtfData::DescribeRefusedValue(const std::vector<HrtfPoint>& points, const HrtfHeader& header) {
    namespace limits = ::zsp::FilterSetLimits;
    auto text = [](float value) {
        char buffer[32];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, r.ptr);
    };
    if (!limits::IsSampleRateWithinLimits(header.samplingRate))
        return "the sampling rate " + limits::OutOfRange(header.samplingRate, "Hz", limits::SampleRateLimits());
    // FIR taps get a level check and biquad cells a cascade check; for the other filter types the
    // coefficients need only be finite.
    const bool fir = header.filterType == kHrtfFir;
    const bool biquads = header.filterType == kHrtfBiquadCells;
    for (size_t i = 0; i < points.size(); ++i) {
        const HrtfPoint& point = points[i];
        const std::string ofPoint = " of point " + std::to_string(i);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            return "the position" + ofPoint + " is not finite";
        if (!std::isfinite(point.interauralDelay))
            return "the interaural delay" + ofPoint + " is not finite (" + text(point.interauralDelay) + ")";
        // The limit test takes seconds while the point holds milliseconds, hence the division; the
        // message keeps milliseconds.
        if (!limits::IsTimeDifferenceWithinLimits(point.interauralDelay / 1000.0))
            return "the interaural delay" + ofPoint + " " +
                   limits::OutOfRange(point.interauralDelay, "ms",
                                      limits::TimeDifferenceLimitsInMilliseconds("interaural delays"));
        // At least 1, because the divisions below would be undefined for 0. It is also the stride
        // of the cascade check, which skips an incomplete last ear.
        const size_t perEar = static_cast<size_t>(std::max(point.coefficientsPerEar, 1));
        auto coefficient = [&](size_t k) {
            // With 25 coefficients per ear, k = 32 is reported as coefficient 7 of ear 1 (32 % 25
            // and 32 / 25).
            return "coefficient " + std::to_string(k % perEar) + ofPoint + " (ear " + std::to_string(k / perEar) + ")";
        };
        for (size_t k = 0; k < point.coefficients.size(); ++k) {
            if (!std::isfinite(point.coefficients[k]))
                return coefficient(k) + " is not finite (" + text(point.coefficients[k]) + ")";
            if (fir && !limits::IsLevelWithinLimits(point.coefficients[k]))
                return coefficient(k) + " " +
                       limits::OutOfRange(point.coefficients[k], "", limits::LevelLimits("taps"));
        }
        // Each ear's cells once all their values are finite.
        for (size_t ear = 0; biquads && (ear + 1) * perEar <= point.coefficients.size(); ++ear)
            if (const limits::CascadeFault fault =
                    limits::CheckGainFirstCascade(point.coefficients.data() + ear * perEar, perEar))
                return limits::Describe(fault, "the filter" + ofPoint + " (ear " + std::to_string(ear) + ")");
    }
    return std::string();
}

HrtfData::~HrtfData() = default;

const HrtfPoint* HrtfData::GetNearestHrtfPoint(const zorvodsp::Point3& position) const {
    if (points_.empty()) return nullptr;
    // The result points into points_, so it must not be kept across a load that replaces the
    // points.
    const HrtfPoint* nearest = &points_[0];
    float best = 0.0f;
    for (size_t i = 0; i < points_.size(); ++i) {
        const HrtfPoint& point = points_[i];
        const float dx = point.x - position.x, dy = point.y - position.y, dz = point.z - position.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // A position that is not finite compares smaller than nothing: the first point stays.
        if (i == 0 || d < best) {
            best = d;
            nearest = &point;
        }
    }
    return nearest;
}

float HrtfData::GetMeasurementRadius() const {
    float radius = 0.0f;
    // Takes the smaller of the stored and the announced count. A negative header count becomes 0
    // before the cast, which would otherwise turn it into a huge size.
    const size_t count = std::min(points_.size(), static_cast<size_t>(std::max(header_.points, 0)));
    for (size_t i = 0; i < count; ++i) {
        const HrtfPoint& p = points_[i];
        const float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (d > radius) radius = d;
    }
    return radius;
}

void HrtfData::GetPositions(std::vector<zorvodsp::Point3>& positions) const {
    positions.clear();
    positions.reserve(points_.size());
    for (const HrtfPoint& p : points_) positions.push_back(p.GetPosition());
}

HrtfInfo::~HrtfInfo() = default;

HrtfInfoBinauralBiquadFullSphere::HrtfInfoBinauralBiquadFullSphere() {
    // Ring k lies at elevation -40 + 10 x k degrees, so the last entry is the single point at 90.
    // The counts add up to 710.
    azimuthsPerRing = {56, 60, 72, 72, 72, 72, 72, 60, 56, 45, 36, 24, 12, 1};
    firstPointOfRing.resize(azimuthsPerRing.size());
    int first = 0;
    for (size_t k = 0; k < azimuthsPerRing.size(); ++k) {
        // A running sum of the earlier rings: 0, 56, 116, 188 and so on up to 709 for the top
        // point. Ring 4, at elevation 0, starts at point 260.
        firstPointOfRing[k] = first;
        first += azimuthsPerRing[k];
    }
}

void WrapAzimuthElevation(float& azimuth, float& elevation) {
    // NormaliseAed works on a full azimuth, elevation and distance triple; the unit distance only
    // fills the third place and is dropped afterwards.
    float distance = 1.0f;
    zorvodsp::NormaliseAed(azimuth, elevation, distance);
}

}  // namespace Vorta
}  // namespace legacy
