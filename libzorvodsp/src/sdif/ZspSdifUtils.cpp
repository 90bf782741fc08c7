/*
 * Decodes the current matrix of an open SDIF file into points, scalars or coefficient vectors, and
 * looks up name-value tables. Control follows one pattern: a reader checks the matrix header,
 * calls Refuse on a mismatch, then pulls rows one at a time through the file's CurrOneRow and
 * returns the bytes consumed. The file record carries the shared state, so the caller must have
 * read a matrix header first and must skip the padding afterwards. Table lookups find a table's
 * number by its name, then search that table's hash buckets for the key.
 */
#include "sdif/ZspSdifUtils.h"

#include "common/ZspExceptions.h"
#include "files/ZspFile.h"

#include <cmath>
#include <cstring>

namespace zsp
{

namespace
{

// Needs a current matrix header, whose signature goes into the text. Callers pass a fixed number
// to mark the check that failed; both checks of ReadXAEDMatrix pass 513.
[[noreturn]] void Refuse(sdif::SdifFileS* file, unsigned long line)
{
    String const message = String("Invalid ") + String(SdifSignatureToString(file->CurrMatrixHeader->Signature)) +
                           String(" matrix");
    throw Exception(message, SourceLineInfo("ZspSdifUtils", line), true, false);
}

bool IsFloatMatrix(sdif::SdifFileS* file)
{
    std::uint32_t const type = file->CurrMatrixHeader->DataType;
    return type == sdif::eFloat4 || type == sdif::eFloat8;
}

// Whether the data the header declares lies within the file (the library recorded an error
// otherwise); the readers never size arrays or loop from more.
bool DataFitsFile(sdif::SdifFileS* file)
{
    return file->CurrMatrixFits != 0;
}

// Stores the columns [0, count) of the row just read, Float4 or Float8, as doubles.
template <typename Store>
void ForEachFloatValue(sdif::SdifFileS* file, std::uint32_t count, Store store)
{
    SdifOneRowS const* const row = file->CurrOneRow;
    std::uint32_t const width = row->DataType == sdif::eFloat8 ? 8 : 4;
    // The direct path needs a float row whose columns all lie inside the row buffer: 512 Float4
    // columns need 2048 bytes. The products are taken in 64 bits so that a large count cannot
    // wrap. Anything else goes value by value through the library, whose columns count from 1.
    if (count > row->NbData || std::uint64_t(count) * width > std::uint64_t(row->NbGranuleAlloc) * sdif::eGranule ||
        (row->DataType != sdif::eFloat4 && row->DataType != sdif::eFloat8))
    {
        for (std::uint32_t c = 0; c < count; ++c)
            store(c, SdifOneRowGetValue(file->CurrOneRow, c + 1));
        return;
    }
    for (std::uint32_t c = 0; c < count; ++c)
    {
        if (width == 8)
        {
            double v;
            // The row buffer is raw bytes, so memcpy avoids reading a double through a pointer of
            // another type or alignment.
            std::memcpy(&v, row->Data + std::size_t(c) * 8, 8);
            store(c, v);
        }
        else
        {
            float v;
            std::memcpy(&v, row->Data + std::size_t(c) * 4, 4);
            store(c, double(v));
        }
    }
}

bool SameSignature(SdifSignature signature, String const& text)
{
    char const* const s = SdifSignatureToString(signature);
    // The length is compared first, so "XCA" and "XCARX" both differ from "XCAR", and memcmp stays
    // within both texts.
    return text.Length() == std::strlen(s) && std::memcmp(text.c_str(), s, text.Length()) == 0;
}

// Reduces into [0, period) by whole turns, for finite values.
double Wrap(double x, double period)
{
    // fmod keeps the sign of x: for -90 and 360 it gives -90, which the next step lifts to 270.
    double r = std::fmod(x, period);
    if (r < 0.0)
        r += period;
    // A tiny negative remainder plus the period can round up to the period itself; this brings it
    // back to 0 and keeps the range half open.
    if (r >= period)
        r -= period;
    return r;
}

// Converts degrees to x, y, z for finite input. With `normalise` the angles are first folded in
// degrees; the radian part below folds again in either case, so both settings give the same point
// up to rounding.
Point3 FromAzimuthElevationDistance(double a, double e, double d, bool normalise)
{
    if (normalise)
    {
        e = Wrap(e + 180.0, 360.0) - 180.0;
        // An elevation past the pole comes down on the opposite side: azimuth 30, elevation 120
        // becomes azimuth 210, elevation 60.
        if (e > 90.0)
        {
            e = 180.0 - e;
            a = a + 180.0;
        }
        else if (e < -90.0)
        {
            e = -180.0 - e;
            a = a + 180.0;
        }
        // A negative distance is the point mirrored through the origin, so the elevation changes
        // sign and the azimuth turns by half a circle.
        if (d < 0.0)
        {
            d = -d;
            e = -e;
            a = a + 180.0;
        }
        a = Wrap(a + 180.0, 360.0) - 180.0;
    }
    constexpr double degToRad = 0.017453292519943295;
    constexpr double pi = 3.141592653589793;
    // This is 90 - a, wrapped into [-180, 180): it turns an azimuth measured from +y towards +x
    // into an angle measured from +x. Azimuth 0 gives 90 (+y), azimuth 90 gives 0 (+x).
    double t = Wrap(270.0 - a, 360.0) - 180.0;
    t = t * degToRad;
    double el = Wrap(e * degToRad + pi, 2.0 * pi) - pi;
    // Without `normalise` this is where elevations past a pole are folded, so that el ends within
    // a quarter turn of the horizon.
    if (el > pi / 2.0)
    {
        el = pi - el;
        t = t + pi;
    }
    else if (el < -pi / 2.0)
    {
        el = -pi - el;
        t = t + pi;
    }
    if (d < 0.0)
    {
        d = -d;
        el = -el;
        t = t + pi;
    }
    t = Wrap(t + pi, 2.0 * pi) - pi;
    return Point3(d * std::cos(t) * std::cos(el), d * std::sin(t) * std::cos(el), d * std::sin(el));
}

// Walks the list for a table's own number, not its position. `NameValues` must not be null;
// GetValueFromNVT reaches this only after GetIndexOfNVTByName has checked it.
SdifNameValueTableS* TableNumbered(sdif::SdifFileS* file, int number)
{
    sdif::SdifListS* const tables = file->NameValues->NVTList;
    for (SdifListNodeS* n = tables->Head; n != nullptr; n = n->Next)
    {
        auto* const table = static_cast<SdifNameValueTableS*>(n->Data);
        if (table != nullptr && int(table->NumTable) == number)
            return table;
    }
    return nullptr;
}

// Visits every pair of a table, bucket by bucket, each chain in order.
template <typename Visit>
SdifNameValueS* FindPair(SdifNameValueTableS* table, Visit matches)
{
    SdifHashTableS const* const hash = table->NVHT;
    for (std::uint32_t b = 0; b < hash->HashSize; ++b)
        for (SdifHashNodeS const* n = hash->Table[b]; n != nullptr; n = n->Next)
        {
            auto* const pair = static_cast<SdifNameValueS*>(n->Data);
            if (pair != nullptr && matches(*pair))
                return pair;
        }
    return nullptr;
}

} // namespace

bool SdifUtils::IsValidSdifFile(File const& file)
{
    SdifGenInitCond("");
    // Silences the library while probing. The flag is shared by all users of the library, so every
    // return path has to set it back to 1, and a new early return must do so too.
    gSdifErrorOutputEnabled.store(0);
    sdif::SdifFileS* const sdifFile = SdifFOpen(file.GetFullPathName().c_str(), sdif::eReadFile);
    if (sdifFile == nullptr)
    {
        gSdifErrorOutputEnabled.store(1);
        return false;
    }
    std::size_t counter = 0;
    SdifFGetSignature(sdifFile, &counter);
    // Only the leading signature is examined; a file that holds nothing valid after "SDIF" still
    // passes.
    bool const valid = sdifFile->LastSignature == sdif::eSDIF;
    SdifFClose(sdifFile);
    gSdifErrorOutputEnabled.store(1);
    return valid;
}

bool SdifUtils::CheckFrameSignature(sdif::SdifFileS* file, String const& signature)
{
    return file != nullptr && file->CurrFrameHeader != nullptr &&
           SameSignature(file->CurrFrameHeader->Signature, signature);
}

bool SdifUtils::CheckMatrixSignature(sdif::SdifFileS* file, String const& signature)
{
    return file != nullptr && file->CurrMatrixHeader != nullptr &&
           SameSignature(file->CurrMatrixHeader->Signature, signature);
}

int SdifUtils::GetIndexOfNVTByName(sdif::SdifFileS* file, String const& tableName)
{
    if (file == nullptr || file->NameValues == nullptr)
        return -1;
    for (SdifListNodeS* n = file->NameValues->NVTList->Head; n != nullptr; n = n->Next)
    {
        auto* const table = static_cast<SdifNameValueTableS*>(n->Data);
        if (table == nullptr)
            continue;
        // Both the entry name and its value are compared with case. The first table that matches
        // ends the search, so later tables of the same name are never reached.
        if (FindPair(table, [&](SdifNameValueS const& pair) {
                return std::strcmp(pair.Name, "TableName") == 0 && tableName == pair.Value;
            }) != nullptr)
            return int(table->NumTable);
    }
    return -1;
}

bool SdifUtils::GetValueFromNVT(String& value, sdif::SdifFileS* file, String const& tableName, String const& key)
{
    int const number = GetIndexOfNVTByName(file, tableName);
    // Covers the -1 of a missing table.
    if (number <= 0)
        return false;
    SdifNameValueTableS* const table = TableNumbered(file, number);
    if (table == nullptr)
        return false;
    SdifNameValueS const* const pair =
        FindPair(table, [&](SdifNameValueS const& p) { return key == p.Name; });
    if (pair == nullptr)
        return false;
    // Assigned only once table and key are found, which leaves the caller's text alone on each
    // false return.
    value = String(pair->Value);
    return true;
}

std::uint64_t SdifUtils::ReadXCARMatrix(sdif::SdifFileS* file, Point3Array& points)
{
    // All checks come before Resize, so a row count that the file cannot back never sizes the
    // array.
    if (SdifFCurrNbCol(file) != 3 || !IsFloatMatrix(file) || !DataFitsFile(file))
        Refuse(file, 300);
    std::uint32_t const rows = SdifFCurrNbRow(file);
    points.Resize(rows);
    std::uint64_t bytes = 0;
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        bytes += SdifFReadOneRow(file);
        points[r] = Point3(SdifOneRowGetValue(file->CurrOneRow, 1), SdifOneRowGetValue(file->CurrOneRow, 2),
                           SdifOneRowGetValue(file->CurrOneRow, 3));
    }
    return bytes;
}

std::uint64_t SdifUtils::ReadXCARMatrix(sdif::SdifFileS* file, Vector<Point2>& points)
{
    if (!IsFloatMatrix(file) || !DataFitsFile(file))
        Refuse(file, 400);
    std::uint32_t const columns = SdifFCurrNbCol(file);
    // The third column is dropped from the points but is still read and counted: 2 rows of 3
    // Float4 return 24 bytes.
    if (columns != 2 && columns != 3)
        Refuse(file, 438);
    std::uint32_t const rows = SdifFCurrNbRow(file);
    points.Resize(rows);
    std::uint64_t bytes = 0;
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        bytes += SdifFReadOneRow(file);
        points[r] = Point2{SdifOneRowGetValue(file->CurrOneRow, 1), SdifOneRowGetValue(file->CurrOneRow, 2)};
    }
    return bytes;
}

std::uint64_t SdifUtils::ReadXAEDMatrix(sdif::SdifFileS* file, Point3Array& points, bool normalise)
{
    if (SdifFCurrNbCol(file) != 3 || !IsFloatMatrix(file) || !DataFitsFile(file))
        Refuse(file, 513);
    std::uint32_t const rows = SdifFCurrNbRow(file);
    points.Resize(rows);
    std::uint64_t bytes = 0;
    bool finite = true;
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        bytes += SdifFReadOneRow(file);
        double const a = SdifOneRowGetValue(file->CurrOneRow, 1);
        double const e = SdifOneRowGetValue(file->CurrOneRow, 2);
        double const d = SdifOneRowGetValue(file->CurrOneRow, 3);
        // Wrap needs finite values, so such a row is skipped while reading goes on to the last
        // row. The refusal follows the loop, when `points` has already been resized and partly
        // filled.
        if (!std::isfinite(a) || !std::isfinite(e) || !std::isfinite(d))
        {
            finite = false;
            continue;
        }
        points[r] = FromAzimuthElevationDistance(a, e, d, normalise);
    }
    if (!finite)
        Refuse(file, 513);
    return bytes;
}

std::uint64_t SdifUtils::ReadXITDMatrix(sdif::SdifFileS* file, double& value)
{
    if (SdifFCurrNbRow(file) != 1 || SdifFCurrNbCol(file) != 1 || !IsFloatMatrix(file) || !DataFitsFile(file))
        Refuse(file, 560);
    std::uint64_t const bytes = SdifFReadOneRow(file);
    value = SdifOneRowGetValue(file->CurrOneRow, 1);
    return bytes;
}

std::uint64_t SdifUtils::ReadFilterCoeffsMatrix(sdif::SdifFileS* file, Vector<double>& values)
{
    if (!IsFloatMatrix(file) || !DataFitsFile(file))
        Refuse(file, 592);
    std::uint32_t const rows = SdifFCurrNbRow(file);
    std::uint32_t const columns = SdifFCurrNbCol(file);
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty vector.
    if (std::uint64_t(values.Size()) != std::uint64_t(rows) * columns)
        Refuse(file, 597);
    // With no columns there is no data, yet the header may still declare a huge row count;
    // returning here avoids looping over it.
    if (columns == 0)
        return 0;
    std::uint64_t bytes = 0;
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        bytes += SdifFReadOneRow(file);
        // Rows lie one after the other: in a 2 x 3 matrix the second row starts at index 3.
        double* const out = values.Data() + std::size_t(r) * columns;
        ForEachFloatValue(file, columns, [out](std::uint32_t c, double v) { out[c] = v; });
    }
    return bytes;
}

std::uint64_t SdifUtils::ReadXIIRMatrix(sdif::SdifFileS* file, Vector<double>& values)
{
    return ReadFilterCoeffsMatrix(file, values);
}

std::uint64_t SdifUtils::ReadXFIRMatrix(sdif::SdifFileS* file, Vector<double>& values)
{
    return ReadFilterCoeffsMatrix(file, values);
}

std::uint64_t SdifUtils::ReadOneRow(sdif::SdifFileS* file, Vector<double>& values)
{
    std::uint32_t const columns = SdifFCurrNbCol(file);
    // Checked before reading, so a refusal consumes no row and the caller can try again with a
    // vector of the right size.
    if (values.Size() != columns)
        Refuse(file, 644);
    // The file keeps the read position, so repeated calls deliver successive rows.
    std::uint64_t const bytes = SdifFReadOneRow(file);
    for (std::uint32_t c = 0; c < columns; ++c)
        values[c] = SdifOneRowGetValue(file->CurrOneRow, c + 1);
    return bytes;
}

std::uint64_t SdifUtils::ReadRowVectorCoefficients(sdif::SdifFileS* file, Vector<double>& values)
{
    if (SdifFCurrNbRow(file) != 1)
        Refuse(file, 630);
    return ReadOneRow(file, values);
}

} // namespace zsp
