#include "hrtf/VortaHrtf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "dsp/ZspFilterSetLimits.h"
#include "files/ZorvoDspFile.h"
#include "hrtf/VortaHrtfGrid.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace Vorta {

namespace {

[[noreturn]] void HrtfRefuse(const std::string& text, const char* path, int line) {
    throw zorvodsp::Exception(zorvodsp::String(text), path, line, false, false);
}

bool HrtfEndsWithKemar(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, "kemar") == 0;
}

// The last component of a path ('/' and '\' separate).
std::string HrtfBaseName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Trims blanks, tabs and carriage returns at both ends.
std::string HrtfTrim(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// One accepted coll line: its number and its values (numbers in the C conventions, read up to
// the first text that is not one).
bool HrtfParseCollLine(const std::string& line, int& number, std::vector<float>& values) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return false;
    const size_t semicolon = line.find(';', comma);
    if (semicolon == std::string::npos) return false;
    const std::string head = HrtfTrim(line.substr(0, comma));
    const std::from_chars_result r = std::from_chars(head.data(), head.data() + head.size(), number);
    if (r.ec != std::errc() || r.ptr != head.data() + head.size()) return false;
    values.clear();
    const char* p = line.data() + comma + 1;
    const char* const end = line.data() + semicolon;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) break;
        float value = 0.0f;
        const char* start = p;
        if (*start == '+') ++start;
        const std::from_chars_result v = std::from_chars(start, end, value);
        if (v.ec != std::errc() || (v.ptr != end && *v.ptr != ' ' && *v.ptr != '\t')) break;
        values.push_back(value);
        p = v.ptr;
    }
    return true;
}

}  // namespace

Hrtf::Hrtf(const std::string& name) { LoadFromFile(name); }

Hrtf::~Hrtf() = default;

void Hrtf::LoadFromFile(const std::string& name) {
    const zorvodsp::String path(name);
    if (zorvodsp::File::HasExtension(path, "coll")) {
        loadFromColl(name);
    } else if (zorvodsp::File::HasExtension(path, "hrtf")) {
        loadFromSdif(name);
    } else if (zorvodsp::File::HasExtension(path, "sofa")) {
        HrtfRefuse("SOFA is not yet implemented on this platform", __FILE__, __LINE__);
    } else if (name.empty() || HrtfEndsWithKemar(name)) {
        LoadDefault();
    } else {
        HrtfRefuse("invalid hrtf file : " + name, __FILE__, __LINE__);
    }
}

void Hrtf::LoadDefault() {
    HrtfHeader header;
    header.owner = "MIT";
    header.subject = "KEMAR";
    header.copyright = "MIT";
    header.dataType = kHrtfBinaural;
    header.filterType = kHrtfBiquadCells;
    header.symmetrization = "unknown";
    header.spatialInterpolation = "unknown";
    header.measurementSet = "unknown";
    header.interpolationSet = "none";
    header.coefficients = 25;
    header.channels = 2;
    header.samplingRate = 44100;
    header.points = 710;
    std::vector<HrtfPoint> points;
    BuildFullSphereGrid(points, [](int r) { return BuiltInHrtfRow(r); });
    points_.swap(points);
    header_ = header;
    warnings_.clear();
}

void Hrtf::loadFromColl(const std::string& name) {
    if (zorvodsp::File(zorvodsp::String(name)).IsAbsent())
        HrtfRefuse("can't open the file " + name, __FILE__, __LINE__);
    // Read whole through the outside-file gate: a fifo, a device, a folder or a file beyond the
    // coll limit is refused with the gate's reason before a line is parsed.
    std::string text, refusal;
    if (!outside::ReadWhole(name, outside::formats::CollHrtfSet, text, refusal))
        HrtfRefuse(refusal, __FILE__, __LINE__);
    std::istringstream in(text);
    // Rows of the accepted lines 1, 2, ... (those beyond the grid are counted, not kept).
    std::vector<std::vector<float>> rows;
    int last = 0;
    size_t rowLength = 0;
    bool shortLine = false;
    std::string line;
    std::vector<float> values;
    while (std::getline(in, line)) {
        int number = 0;
        if (!HrtfParseCollLine(HrtfTrim(line), number, values) || number != last + 1) continue;
        last = number;
        if (number == 1) rowLength = values.size();
        if (values.size() < rowLength) shortLine = true;
        values.resize(std::min(values.size(), rowLength));
        if (rows.size() < 710) rows.push_back(values);
    }
    if (rowLength != 26 || shortLine) HrtfRefuse("The number of coefficients doesn't match", __FILE__, __LINE__);
    if (last != 710) HrtfRefuse("Not enough measures : " + std::to_string(last), __FILE__, __LINE__);
    // "nan" and "inf" read as numbers; any of them would turn the panners' output into NaN.
    for (size_t r = 0; r < rows.size(); ++r)
        for (const float value : rows[r])
            if (!std::isfinite(value))
                HrtfRefuse("entry " + std::to_string(r + 1) + " holds a value that is not finite : " + name, __FILE__,
                           __LINE__);

    HrtfHeader header;
    header.fileName = name;
    header.owner = "ZORVO";
    header.copyright = "Public";
    // The subject and the sampling rate are read from the file's own name (not its folders):
    // "set-<subject>-<rate>.coll".
    const std::string base = HrtfBaseName(name);
    const size_t dash1 = base.find('-');
    const size_t dash2 = dash1 == std::string::npos ? std::string::npos : base.find('-', dash1 + 1);
    if (dash2 != std::string::npos) header.subject = base.substr(dash1 + 1, dash2 - dash1 - 1);
    header.samplingRate = 44100;
    const size_t lastDash = base.rfind('-');
    if (lastDash != std::string::npos) {
        int rate = 0;
        const char* const begin = base.data() + lastDash + 1;
        const std::from_chars_result r = std::from_chars(begin, base.data() + base.size(), rate);
        if (r.ec == std::errc() && r.ptr != begin) header.samplingRate = rate;
    }
    header.measurementSet = "public KEMAR measurements";
    header.interpolationSet = "unknown";
    header.dataType = kHrtfBinaural;
    header.filterType = kHrtfBiquadCells;
    header.symmetrization = "true";
    header.spatialInterpolation = "true";
    header.channels = 2;
    header.coefficients = 25;
    header.points = 710;
    // The limits of every filter set: the rate the name gives, each entry's delay and cells.
    namespace limits = ::zsp::FilterSetLimits;
    if (!limits::IsSampleRateWithinLimits(header.samplingRate))
        HrtfRefuse("the sampling rate " + limits::OutOfRange(header.samplingRate, "Hz", limits::SampleRateLimits()) +
                       " : " + name,
                   __FILE__, __LINE__);
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string entry = "entry " + std::to_string(r + 1);
        if (!limits::IsDelayWithinLimits(rows[r][0] / 1000.0))
            HrtfRefuse("the delay of " + entry + " " +
                           limits::OutOfRange(rows[r][0], "ms", limits::DelayLimitsInMilliseconds("delays")) + " : " +
                           name,
                       __FILE__, __LINE__);
        if (const limits::CascadeFault fault = limits::CheckGainFirstCascade(rows[r].data() + 1, rows[r].size() - 1))
            HrtfRefuse(limits::Describe(fault, "the filter of " + entry) + " : " + name, __FILE__, __LINE__);
    }
    std::vector<HrtfPoint> points;
    BuildFullSphereGrid(points, [&rows](int r) { return rows[static_cast<size_t>(r)].data(); });
    points_.swap(points);
    header_ = header;
    warnings_.clear();
}

NearfieldCompensationFilters::NearfieldCompensationFilters(const std::string& name) {
    header_.dataType = kHrtfNearfieldCompensationFilter;
    header_.filterType = kHrtfBiquadCells;
    header_.symmetrization = "true";
    header_.spatialInterpolation = "unknown";
    LoadFromFile(name);
}

NearfieldCompensationFilters::~NearfieldCompensationFilters() = default;

void NearfieldCompensationFilters::LoadFromFile(const std::string& name) {
    if (zorvodsp::File::HasExtension(zorvodsp::String(name), "near")) {
        loadFromSdif(name);
    } else if (!name.empty()) {
        HrtfRefuse("invalid file extension " + name, __FILE__, __LINE__);
    }
}

SphericalHarmonicData::~SphericalHarmonicData() = default;

SphericalHarmonicManager::SphericalHarmonicManager(const std::string& name) { LoadFromFile(name); }

SphericalHarmonicManager::~SphericalHarmonicManager() = default;

void SphericalHarmonicManager::LoadFromFile(const std::string& name) {
    // Only ".shb" names are taken; no reader of their contents exists, so the record keeps its
    // empty tables (no ears, filter length 0) and the panner that asks for it stays silent.
    if (zorvodsp::File::HasExtension(zorvodsp::String(name), "shb")) fileName = name;
}

}  // namespace Vorta
}  // namespace legacy
