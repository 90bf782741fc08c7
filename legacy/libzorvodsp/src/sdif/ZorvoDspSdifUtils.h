#pragma once
// SDIF helpers of the older library over its own build of the SDIF library (namespace legacy):
// whether a path is an SDIF file, name-value lookups by table name ("TableName" entry), and
// readers of the matrix whose header the caller has just read, as a scalar, a vector, Cartesian
// points or positions in degrees. A reader consumes exactly rows x columns values (no padding) and
// returns the data bytes it read; the caller reads the padding (SdifFPaddingCalculate,
// SdifFReadPadding). A matrix of the wrong data type or shape throws "Invalid <signature> matrix"
// before anything is read. No state of their own; the SDIF library is used by one thread at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"
#include "outsidefiles.h"
#include "sdif/libsdif/ZorvoDspSdifLibrary.h"

namespace legacy {
namespace zorvodsp {

// The four characters of the current matrix header's signature.
std::string SdifCurrentMatrixSignature(sdif::SdifFileS* file);

// True when the path passes the outside-file gate for the format (a regular file within its
// limit, opened without waiting: a fifo or a device is never handed to the SDIF library) and
// begins with "SDIF". Prints nothing; leaves the library's error output switched on.
bool IsSdifFile(const std::string& path, const outside::Format& format = outside::formats::SdifHrtfSet);

// Number (from 1) of the first table whose "TableName" entry equals the name; -1 when none.
int32_t SdifGetNameValueTableIndex(sdif::SdifFileS* file, const std::string& tableName);
// True and the value when the table has the entry; false with the value unchanged otherwise.
bool SdifGetNameValue(std::string& value, sdif::SdifFileS* file, const std::string& tableName,
                      const std::string& entryName);

// 1 x 1 Float4 or Float8 matrix.
int32_t SdifReadScalar(sdif::SdifFileS* file, float& value);
// rows x columns equal to values.size() (not resized), row-major.
int32_t SdifReadVector(sdif::SdifFileS* file, std::vector<float>& values);
// Three columns (x, y, z); the vector takes one point per row.
int32_t SdifReadPoints(sdif::SdifFileS* file, std::vector<Point3>& points);
// Three columns (azimuth and elevation in degrees, distance): azimuth 0 is +y, 90 is +x,
// elevation 90 is +z. With normalise, each row goes through NormaliseAed first.
int32_t SdifReadPositions(sdif::SdifFileS* file, std::vector<Point3>& points, bool normalise);

// Degrees, single precision: elevation into [-90, 90], distance to 0 or more, azimuth into
// [-180, 180); the same point in space.
void NormaliseAed(float& azimuth, float& elevation, float& distance);

}  // namespace zorvodsp
}  // namespace legacy
