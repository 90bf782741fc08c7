// Readers of spatial data sets over the SDIF library: positions (XCAR, XAED), scalars (XITD),
// filter coefficients (XIIR, XFIR), single rows, and name-value lookups. The caller has opened the
// file, read a matrix header and, after a reader returns, reads the padding of the byte count it
// returned (SdifFPaddingCalculate, SdifFReadPadding). Refusals throw zsp::Exception with the text
// "Invalid <signature> matrix" before any row is read; file errors stay in the file's error list.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint2.h"
#include "geometry/ZspPoint3Array.h"
#include "sdif/libsdif/sdif.h"

#include <cstdint>

namespace zsp
{

class File;

class SdifUtils
{
public:
    SdifUtils() = delete;

    // Whether the path opens for reading and begins with "SDIF"; prints nothing, never throws.
    static bool IsValidSdifFile(File const& file);

    // Whether the current frame's (matrix's) signature is exactly the given four characters.
    static bool CheckFrameSignature(sdif::SdifFileS* file, String const& signature);
    static bool CheckMatrixSignature(sdif::SdifFileS* file, String const& signature);

    // Number (from 1) of the first name-value table whose "TableName" entry is the name; -1 if none.
    static int GetIndexOfNVTByName(sdif::SdifFileS* file, String const& tableName);
    // The value of `key` in that table; false (value untouched) when the table or key is missing.
    static bool GetValueFromNVT(String& value, sdif::SdifFileS* file, String const& tableName, String const& key);

    // One point per row (x, y, z) from 3 columns of Float4 or Float8.
    static std::uint64_t ReadXCARMatrix(sdif::SdifFileS* file, Point3Array& points);
    // One point per row (x, y) from 2 or 3 columns of Float4 or Float8 (a third column is dropped).
    static std::uint64_t ReadXCARMatrix(sdif::SdifFileS* file, Vector<Point2>& points);
    // Rows of (azimuth°, elevation°, distance): azimuth 0 is +y, 90 is +x, elevation towards +z.
    // A non-finite value refuses the matrix (after its rows are read).
    static std::uint64_t ReadXAEDMatrix(sdif::SdifFileS* file, Point3Array& points, bool normalise);
    // The single value of a 1 x 1 matrix.
    static std::uint64_t ReadXITDMatrix(sdif::SdifFileS* file, double& value);
    // Rows x columns values row by row into a vector already of that size.
    static std::uint64_t ReadFilterCoeffsMatrix(sdif::SdifFileS* file, Vector<double>& values);
    static std::uint64_t ReadXIIRMatrix(sdif::SdifFileS* file, Vector<double>& values);
    static std::uint64_t ReadXFIRMatrix(sdif::SdifFileS* file, Vector<double>& values);
    // The next unread row into a vector of the column count (any data type).
    static std::uint64_t ReadOneRow(sdif::SdifFileS* file, Vector<double>& values);
    // The only row of a one-row matrix.
    static std::uint64_t ReadRowVectorCoefficients(sdif::SdifFileS* file, Vector<double>& values);
};

} // namespace zsp
