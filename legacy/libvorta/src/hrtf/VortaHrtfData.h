#pragma once
// HRTF data sets of the binaural panners: the measured points (position, interaural delay, the
// left ear's filter then the right ear's), the set's header with its printable form, and the grid
// of the 710-point full-sphere sets. Positions in metres (x right, y front, z up); delays in ms.
// A set is filled by its loader on the main thread and read-only while audio runs.
#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace Vorta {

// One measured direction.
struct HrtfPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Left delay minus right delay (ms); the panners use half of it.
    float interauralDelay = 0.0f;
    // n, the filter length of one ear, and the offset of the right ear's coefficients.
    int coefficientsPerEar = 0;
    int ears = 0;
    // n x ears values: the left ear's n coefficients, then the right ear's.
    std::vector<float> coefficients;
    int index = 0;

    zorvodsp::Point3 GetPosition() const { return zorvodsp::Point3::Cartesian(x, y, z); }
    const float* GetLeftCoefficients() const { return coefficients.data(); }
    const float* GetRightCoefficients() const { return coefficients.data() + coefficientsPerEar; }
};

enum HrtfDataType {
    kHrtfBinaural = 0,
    kHrtfNearfieldCompensationFilter = 1,
};

enum HrtfFilterType {
    kHrtfBiquadCells = 0,
    kHrtfFir = 1,
    kHrtfFft = 2,
    kHrtfMultiChannel = 3,
    kHrtfArma = 4,
    kHrtfShCoeff = 5,
};

// Names of the data types 0..8 and of the filter types 0..5; "" for any other value.
std::string HrtfDataTypeName(int type);
std::string HrtfFilterTypeName(int type);
// 0 for a name not in the table, with known set to false (when given).
int HrtfDataTypeFromName(const std::string& name, bool* known = nullptr);
int HrtfFilterTypeFromName(const std::string& name, bool* known = nullptr);

struct HrtfHeader {
    std::string fileName;
    std::string owner;
    std::string subject;
    std::string copyright;
    int dataType = 0;
    int filterType = 0;
    std::string symmetrization;
    std::string spatialInterpolation;
    std::string measurementSet;
    std::string interpolationSet;
    int coefficients = 0;
    int channels = 0;
    int samplingRate = 0;
    int points = 0;
    std::string date;
    std::vector<std::string> extraNames;
    std::vector<std::string> extraValues;

    // One line per field, "label" padded with spaces to 40 characters, " : ", the value; the
    // extra names follow for SOFA file names.
    void Print(std::ostream& stream) const;
    // The printed lines that are not empty (the list is replaced).
    void GetInfoLines(std::vector<std::string>& lines) const;
    // The "HrtfInfos" table of an SDIF file: false when the file does not open (or the
    // outside-file gate refuses it: a fifo, a device, a folder, a file beyond the limit), a key is
    // missing or a count is not a decimal integer of 0 or more. Type names not in the tables
    // read as 0 and add a warning text to warnings (when given).
    static bool ReadFromSdif(const std::string& fileName, HrtfHeader& header,
                             std::vector<std::string>* warnings = nullptr);
};

// A set of measured points with its header.
class HrtfData {
public:
    HrtfData() = default;
    HrtfData(const HrtfData&) = delete;
    HrtfData& operator=(const HrtfData&) = delete;
    virtual ~HrtfData();
    // Fills the set from a file; throws zorvodsp::Exception with the reason and the name.
    virtual void LoadFromFile(const std::string& name) = 0;

    // The point nearest to the position (squared distance; the first on ties); null for an empty
    // set. A position that is not finite gives the first point.
    const HrtfPoint* GetNearestHrtfPoint(const zorvodsp::Point3& position) const;
    const HrtfHeader& GetHeader() const { return header_; }
    int GetNumPoints() const { return header_.points; }
    const std::vector<HrtfPoint>& GetPoints() const { return points_; }
    // The largest distance from the origin among the points (0 for none).
    float GetMeasurementRadius() const;
    void GetPositions(std::vector<zorvodsp::Point3>& positions) const;
    // Texts the last load noted without failing (unexpected frames, unknown type names), for the
    // owner to post as warnings.
    const std::vector<std::string>& GetWarnings() const { return warnings_; }

protected:
    // The SDIF reader of ".hrtf" and ".near" files: on success the points, header and warnings
    // replace this set's; on failure the set is unchanged and the reason is thrown. A set with a
    // value the panners cannot take is refused (DescribeRefusedValue).
    void loadFromSdif(const std::string& name);
    // The first value of the set that the panners cannot take, described ("coefficient 7 of
    // point 3 (ear 1) is not finite (nan)", counted from 0): a position, interaural delay or
    // coefficient that is not finite, and what the limits of zsp::FilterSetLimits refuse (the
    // header's sampling rate, an interaural delay or FIR tap out of range, biquad cells with a
    // pole too near or beyond the unit circle or a level too high). Empty when every value is
    // accepted. Such a value would turn the panners' output into NaN or far above full scale.
    static std::string DescribeRefusedValue(const std::vector<HrtfPoint>& points, const HrtfHeader& header);
    std::vector<HrtfPoint> points_;
    HrtfHeader header_;
    std::vector<std::string> warnings_;
};

// The grid of a set measured in elevation rings (degrees): 14 rings from -40 to 90 by 10,
// azimuths -180 to 180, rows of one delay and 25 coefficients.
struct HrtfInfo {
    virtual ~HrtfInfo();
    int elevationMin = -40;
    int elevationMax = 90;
    int elevationStep = 10;
    int numRings = 14;
    int azimuthMin = -180;
    int azimuthMax = 180;
    int valuesPerRow = 26;
    std::vector<int> azimuthsPerRing;
    std::vector<int> firstPointOfRing;
};

// The 710-point full sphere of the coll and built-in sets.
struct HrtfInfoBinauralBiquadFullSphere : HrtfInfo {
    HrtfInfoBinauralBiquadFullSphere();
};

// Degrees: elevation folded into [-90, 90] (the azimuth turned by 180 when it folds), azimuth
// wrapped into [-180, 180).
void WrapAzimuthElevation(float& azimuth, float& elevation);

}  // namespace Vorta
}  // namespace legacy
