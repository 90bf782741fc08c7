/*
 * Turns the matrices of an open SDIF file into floats and points, finds name-value entries by
 * table name, and probes whether a path holds SDIF data. The matrix readers work on the file's
 * current matrix header, so the caller must have read one first; they check it, then pull rows one
 * by one through SdifReadRow and take the columns from the file's current row. Points and
 * positions share SdifReadTriples and differ only in the conversion given to it. IsSdifFile also
 * flips the library's process-wide error output switch.
 */
#include "sdif/ZorvoDspSdifUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

// Points are allocated at most this many rows ahead of the data when the stream's size is unknown.
constexpr uint32_t kSdifRowsPerGrowth = 4096;

[[noreturn]] void ThrowInvalidMatrix(sdif::SdifFileS* file) {
    throw Exception(String("Invalid ") + String(SdifCurrentMatrixSignature(file)) + String(" matrix"), __FILE__,
                    __LINE__, true, false);
}

// Integer data is refused even when its elements are as wide as a float's: 0x0104 has the same low
// byte as Float4.
bool IsFloatMatrix(const sdif::SdifMatrixHeaderS& header) {
    return header.DataType == sdif::eFloat4 || header.DataType == sdif::eFloat8;
}

// Refuses a matrix whose data the library found beyond the end of the file, or that a byte count
// of 32 bits cannot report. Otherwise true when the data is known to be in the file, false when
// the stream's size is unknown (standard input).
bool SdifMatrixDataInFile(sdif::SdifFileS* file) {
    const sdif::SdifMatrixHeaderS& header = *file->CurrMatrixHeader;
    // The low byte of the data type is the element size, so 5 x 3 Float4 gives 60. The caller has
    // already checked for three float columns, which keeps the product within 64 bits for any row
    // count.
    const uint64_t bytes = uint64_t(header.NbRow) * header.NbCol * (header.DataType & 0xFFu);
    if (file->CurrMatrixFits == 0 || bytes > uint64_t(std::numeric_limits<int32_t>::max())) ThrowInvalidMatrix(file);
    uint64_t left = 0;
    if (!sdif::SdifFBytesLeft(file, left)) return false;
    if (bytes > left) ThrowInvalidMatrix(file);
    return true;
}

// Reads one row; false when it came short (the library has recorded its end-of-file error and the
// reading of this matrix stops).
bool SdifReadRow(sdif::SdifFileS* file, int32_t& bytes) {
    const sdif::SdifMatrixHeaderS& header = *file->CurrMatrixHeader;
    // A short row still adds its bytes to the count, so a total below rows x columns x size tells
    // the caller that the data ended early.
    const std::size_t expected = std::size_t(header.NbCol) * (header.DataType & 0xFFu);
    const std::size_t got = SdifFReadOneRow(file);
    bytes += int32_t(got);
    return got == expected;
}

float SdifValue(sdif::SdifFileS* file, uint32_t column) {
    // Columns count from 1. Float8 values are narrowed to single precision here.
    return float(SdifOneRowGetValue(file->CurrOneRow, column));
}

// Rows of three columns into points, each through convert(c1, c2, c3).
template <typename Convert>
int32_t SdifReadTriples(sdif::SdifFileS* file, std::vector<Point3>& points, Convert convert) {
    const sdif::SdifMatrixHeaderS& header = *file->CurrMatrixHeader;
    // The checks come before the first resize, so a refused matrix leaves the caller's points as
    // they were.
    if (!IsFloatMatrix(header) || header.NbCol != 3) ThrowInvalidMatrix(file);
    const bool sized = SdifMatrixDataInFile(file);
    const uint32_t rows = header.NbRow;
    ResizeOrThrow(points, sized ? rows : std::min(rows, kSdifRowsPerGrowth));
    int32_t bytes = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        // With an unknown stream size, 10000 rows grow the vector to 4096, 8192 and then 10000, so
        // a false row count costs memory only as rows really arrive. The sum is taken in
        // std::size_t because r + 4096 could wrap in 32 bits.
        if (r >= points.size()) ResizeOrThrow(points, std::min<std::size_t>(rows, std::size_t(r) + kSdifRowsPerGrowth));
        if (!SdifReadRow(file, bytes)) {
            if (!sized) points.resize(r);
            break;
        }
        points[r] = convert(SdifValue(file, 1), SdifValue(file, 2), SdifValue(file, 3));
    }
    return bytes;
}

}  // namespace

std::string SdifCurrentMatrixSignature(sdif::SdifFileS* file) {
    // The library returns a pointer into buffers it reuses; the returned string is a copy that
    // later calls cannot change.
    return SdifSignatureToString(SdifFCurrMatrixSignature(file));
}

bool IsSdifFile(const std::string& path, const outside::Format& format) {
    SdifGenInitCond("");
    gSdifErrorOutputEnabled.store(0);
    bool result = false;
    std::string refusal;
    // The SDIF library opens files by name: the gate first, so that its fopen() meets a regular file.
    sdif::SdifFileS* const file =
        outside::Check(path, format, refusal) ? SdifFOpen(path.c_str(), sdif::eReadFile) : nullptr;
    if (file != nullptr) {
        std::size_t counter = 0;
        result = SdifFGetSignature(file, &counter) == 1 && file->LastSignature == sdif::eSDIF;
        // Closed while error output is still off, so that closing stays silent too.
        SdifFClose(file);
    }
    gSdifErrorOutputEnabled.store(1);
    return result;
}

namespace {

// The table numbered `number`, or null.
sdif::SdifNameValueTableS* SdifTableNumbered(sdif::SdifFileS* file, int32_t number) {
    for (sdif::SdifListNodeS* n = file->NameValues->NVTList->Head; n != nullptr; n = n->Next) {
        auto* const table = static_cast<sdif::SdifNameValueTableS*>(n->Data);
        if (table != nullptr && int64_t(table->NumTable) == number) return table;
    }
    return nullptr;
}

}  // namespace

int32_t SdifGetNameValueTableIndex(sdif::SdifFileS* file, const std::string& tableName) {
    // A missing file or table list counts as "no such table", not as an error.
    if (file == nullptr || file->NameValues == nullptr || file->NameValues->NVTList == nullptr) return -1;
    for (sdif::SdifListNodeS* n = file->NameValues->NVTList->Head; n != nullptr; n = n->Next) {
        auto* const table = static_cast<sdif::SdifNameValueTableS*>(n->Data);
        if (table == nullptr) continue;
        const sdif::SdifNameValueS* const entry = SdifNameValueTableGetNV(table, "TableName");
        if (entry != nullptr && entry->Value != nullptr && tableName == entry->Value) return int32_t(table->NumTable);
    }
    return -1;
}

bool SdifGetNameValue(std::string& value, sdif::SdifFileS* file, const std::string& tableName,
                      const std::string& entryName) {
    const int32_t number = SdifGetNameValueTableIndex(file, tableName);
    // Only the first table of that name is searched: an entry that stands only in a later table of
    // the same name is not found.
    if (number <= 0) return false;
    sdif::SdifNameValueTableS* const table = SdifTableNumbered(file, number);
    if (table == nullptr) return false;
    const sdif::SdifNameValueS* const entry = SdifNameValueTableGetNV(table, entryName.c_str());
    if (entry == nullptr || entry->Value == nullptr) return false;
    value = entry->Value;
    return true;
}

int32_t SdifReadScalar(sdif::SdifFileS* file, float& value) {
    const sdif::SdifMatrixHeaderS& header = *file->CurrMatrixHeader;
    if (!IsFloatMatrix(header) || header.NbRow != 1 || header.NbCol != 1) ThrowInvalidMatrix(file);
    int32_t bytes = 0;
    // A row cut short leaves value as it was; the caller sees it from the returned byte count.
    if (SdifReadRow(file, bytes)) value = SdifValue(file, 1);
    return bytes;
}

int32_t SdifReadVector(sdif::SdifFileS* file, std::vector<float>& values) {
    const sdif::SdifMatrixHeaderS& header = *file->CurrMatrixHeader;
    if (!IsFloatMatrix(header)) ThrowInvalidMatrix(file);
    // The product is taken in 64 bits so that a huge header cannot wrap round to the expected
    // size. Zero rows match an empty vector.
    if (uint64_t(header.NbRow) * header.NbCol != values.size()) ThrowInvalidMatrix(file);
    int32_t bytes = 0;
    for (uint32_t r = 0; r < header.NbRow; ++r) {
        if (!SdifReadRow(file, bytes)) break;
        for (uint32_t c = 0; c < header.NbCol; ++c) values[std::size_t(r) * header.NbCol + c] = SdifValue(file, c + 1);
    }
    return bytes;
}

int32_t SdifReadPoints(sdif::SdifFileS* file, std::vector<Point3>& points) {
    return SdifReadTriples(file, points, [](float x, float y, float z) { return Point3::Cartesian(x, y, z); });
}

int32_t SdifReadPositions(sdif::SdifFileS* file, std::vector<Point3>& points, bool normalise) {
    return SdifReadTriples(file, points, [normalise](float a, float e, float d) {
        // The lambda holds the row by value, so NormaliseAed changes these copies in place.
        if (normalise) NormaliseAed(a, e, d);
        const SphericalPoint s = SphericalPoint::FromNavigation(a, e, d);
        return Point3::Cartesian(std::cos(s.azimuth) * s.distance * std::cos(s.elevation),
                                 std::sin(s.azimuth) * s.distance * std::cos(s.elevation),
                                 std::sin(s.elevation) * s.distance);
    });
}

void NormaliseAed(float& azimuth, float& elevation, float& distance) {
    float a = azimuth, e = elevation, d = distance;
    // Folds elevation into one turn around zero: 270 becomes 450, wraps to 90 and ends as -90.
    e = WrapAngle(e + 180.0f, 360.0f) - 180.0f;
    // Past a pole the point lies on the opposite side: elevation 100 is elevation 80 with the
    // azimuth turned by 180.
    if (e > 90.0f) {
        a = a + 180.0f;
        e = 180.0f - e;
    } else if (e < -90.0f) {
        a = a + 180.0f;
        e = -180.0f - e;
    }
    // A negative distance points through the origin: (30, 10, -2) becomes (210, -10, 2) here and
    // (-150, -10, 2) after the azimuth wrap.
    if (d < 0.0f) {
        d = -d;
        e = -e;
        a = a + 180.0f;
    }
    // Wrapped last, since both steps above may add 180.
    a = WrapAngle(a + 180.0f, 360.0f) - 180.0f;
    azimuth = a;
    elevation = e;
    distance = d;
}

}  // namespace zorvodsp
}  // namespace legacy
