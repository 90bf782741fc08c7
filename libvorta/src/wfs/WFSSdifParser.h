// WFS data sets stored in SDIF files: a header name-value table "WfsInfos" and one "XWFS" frame
// per grid point (filter sets: delays "XDEL" and gains "XGAI" per loudspeaker) or per grid point
// and loudspeaker (directivity sets: one FIR per circular harmonic, "XFIR"), each with the grid
// point's position "XCAR". Sets are built complete by their constructor and never change; they
// are loaded off the audio thread.
#pragma once

#include "files/ZspFile.h"
#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint2.h"

#include <vector>

namespace sdif
{
struct SdifFileS;
}

namespace wfs
{

enum class DataType
{
    WfsFilters = 0,
    WfsDirectivityFilters = 1,
    PostFilters = 2
};

// The type of a "DataType" keyword, ignoring case and surrounding double quotes; an unknown
// keyword throws "unknown wfs data type : " + the keyword.
DataType GetDataType(zsp::String const& keyword);

// Readers of the "WfsInfos" header table. The functions taking an SDIF file need its ASCII
// chunks read; their out values are written only on success.
class WfsSdifParser
{
public:
    // Opens the file and tells whether it holds a "WfsInfos" table with a "TableName" entry.
    static bool ContainsWfsInfosHeader(zsp::File const& file);
    // A valid SDIF file with a "WfsInfos" table whose data type is `type`; never throws.
    static bool ContainsThisTypeOfData(zsp::File const& file, DataType type);

    // "SamplingRate", not negative (Hz).
    static bool GetSampleRate(sdif::SdifFileS* file, double& sampleRate);
    // "DataType": false also for an unknown keyword.
    static bool GetDataType(sdif::SdifFileS* file, DataType& type);
    // Whole numbers, not negative.
    static bool GetNumSources(sdif::SdifFileS* file, unsigned int& value);
    static bool GetNumSpeakers(sdif::SdifFileS* file, unsigned int& value);
    static bool GetNumHarmonics(sdif::SdifFileS* file, unsigned int& value);
    static bool GetFiltersLength(sdif::SdifFileS* file, unsigned int& value);
};

// One grid point of a filter set: a delay (ms) and a linear gain per loudspeaker. Every point has
// one value per loudspeaker; a point no frame filled is at (0, 0) and silent.
struct WfsFilterPoint
{
    zsp::Point2 position;
    zsp::Vector<double> gains;
    zsp::Vector<double> delays;
    unsigned int numSpeakers = 0;
    unsigned int pointNumber = 0;
};

// One grid point of a directivity set: filters[speaker][harmonic], each of the filter length.
struct WfsDirectivityPoint
{
    zsp::Point2 position;
    std::vector<std::vector<zsp::Vector<double>>> filters;
    unsigned int numSpeakers = 0;
    unsigned int numHarmonics = 0;
    unsigned int filtersLength = 0;
    unsigned int pointNumber = 0;
};

class WfsFilterSet
{
public:
    // Loads the whole file or throws a zsp::Exception naming the quoted path. Every value is
    // checked against zsp::FilterSetLimits: the sampling rate, delays within 0 to 1000 ms
    // (sound travels 343 m in that time, farther than any array's virtual sources lie; the delay
    // lines are sized from the delays, times the delay scaling of at most 200 %, so a set is
    // refused before a wild value can size them) and gains within the level limit; positions
    // finite.
    explicit WfsFilterSet(zsp::File const& file);
    virtual ~WfsFilterSet() = default;

    std::vector<WfsFilterPoint> const& GetPoints() const noexcept { return points; }
    unsigned int GetNumSpeakers() const noexcept { return numSpeakers; }
    unsigned int GetNumPoints() const noexcept { return numPoints; }
    double GetSampleRate() const noexcept { return sampleRate; }
    zsp::String const& GetPath() const noexcept { return path; }
    // The grid positions in point order.
    zsp::Point2Array GetPositions() const;

private:
    void loadFromFile(zsp::File const& file);
    // Throws for the first value outside the limits above.
    void validate(zsp::String const& quoted) const;

    std::vector<WfsFilterPoint> points;
    unsigned int numSpeakers = 0;
    unsigned int numPoints = 0;
    double sampleRate = 0.0;
    zsp::String path;
};

class WfsDirectivitySet
{
public:
    // As the filter set: the sampling rate, finite positions and FIR coefficients within the
    // level limit.
    explicit WfsDirectivitySet(zsp::File const& file);
    virtual ~WfsDirectivitySet() = default;

    std::vector<WfsDirectivityPoint> const& GetPoints() const noexcept { return points; }
    unsigned int GetNumSpeakers() const noexcept { return numSpeakers; }
    unsigned int GetNumPoints() const noexcept { return numPoints; }
    unsigned int GetNumHarmonics() const noexcept { return numHarmonics; }
    unsigned int GetFiltersLength() const noexcept { return filtersLength; }
    double GetSampleRate() const noexcept { return sampleRate; }
    zsp::String const& GetPath() const noexcept { return path; }
    zsp::Point2Array GetPositions() const;

private:
    void loadFromFile(zsp::File const& file);
    void validate(zsp::String const& quoted) const;

    std::vector<WfsDirectivityPoint> points;
    unsigned int numSpeakers = 0;
    unsigned int numPoints = 0;
    unsigned int numHarmonics = 0;
    unsigned int filtersLength = 0;
    double sampleRate = 0.0;
    zsp::String path;
};

} // namespace wfs
