// Matrix headers and the row buffer: reading a matrix header, one row at a time, or skipping it.
#include "sdif/libsdif/sdif.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace
{

// Computed in 64 bits, since a 32-bit product would wrap from 4194304 granules of 1024 bytes on.
std::uint64_t CapacityOf(SdifOneRowS const* row)
{
    return std::uint64_t(row->NbGranuleAlloc) * sdif::eGranule;
}

// Width in bytes of the values a row read stores for a data type (unknown types read as Float4).
std::uint32_t StoredWidth(std::uint32_t dataType)
{
    switch (dataType)
    {
    case sdif::eFloat8:
        return 8;
    case sdif::eInt1:
    case sdif::eUInt1:
    case sdif::eText:
        return 1;
    case sdif::eInt2:
    case sdif::eUInt2:
        return 2;
    default:
        return 4;
    }
}

// Int8 and UInt8 are deliberately absent from this list, as they are from StoredWidth: neither has
// a reader or a case in SdifOneRowGetValue.
bool IsRowType(std::uint32_t dataType)
{
    switch (dataType)
    {
    case sdif::eFloat4:
    case sdif::eFloat8:
    case sdif::eInt1:
    case sdif::eInt2:
    case sdif::eInt4:
    case sdif::eUInt1:
    case sdif::eUInt2:
    case sdif::eUInt4:
    case sdif::eText:
        return true;
    default:
        return false;
    }
}

} // namespace

SDIF_EXTERN_C_BEGIN

SdifOneRowS* SdifCreateOneRow(std::uint32_t dataType, std::uint32_t nbGranuleAlloc)
{
    if (nbGranuleAlloc == 0)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "NbGranuleAlloc of OneRow <= 0. You must protect it at upper level.",
                               SDIF_HERE("SdifMatrix"));
        return nullptr;
    }
    // The row starts with a column count of 0, so until SdifReInitOneRow sets one,
    // SdifOneRowGetValue refuses each column and a row read asks for no values.
    auto* const row = static_cast<SdifOneRowS*>(std::malloc(sizeof(SdifOneRowS)));
    if (row == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "OneRow allocation", SDIF_HERE("SdifMatrix"));
        return nullptr;
    }
    *row = SdifOneRowS{dataType, 0, nullptr, nbGranuleAlloc};
    // The type is checked before the buffer is allocated, so only the structure has to be freed on
    // refusal.
    if (!IsRowType(dataType))
    {
        if (dataType == sdif::eInt8 || dataType == sdif::eUInt8)
            sdif::SdifPrintStdErr("standard datatypes Int8, UInt8 not yet handled");
        char text[64];
        std::snprintf(text, sizeof text, "Data of a OneRow : 0x%x", dataType);
        sdif::SdifDirectReport(sdif::eNotInDataTypeUnion, text, SDIF_HERE("SdifMatrix"));
        std::free(row);
        return nullptr;
    }
    row->Data = static_cast<unsigned char*>(std::calloc(nbGranuleAlloc, sdif::eGranule));
    if (row->Data == nullptr)
    {
        std::free(row);
        sdif::SdifDirectReport(sdif::eAllocFail, "OneRow->Data allocation", SDIF_HERE("SdifMatrix"));
        return nullptr;
    }
    return row;
}

void SdifKillOneRow(SdifOneRowS* row)
{
    if (row == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "OneRow free", SDIF_HERE("SdifMatrix"));
        return;
    }
    if (row->Data == nullptr)
        sdif::SdifDirectReport(sdif::eFreeNull, "OneRow->Data free", SDIF_HERE("SdifMatrix"));
    std::free(row->Data);
    std::free(row);
}

// Columns count from 1 and every type is converted to double. For Int2, column 3 starts at byte
// offset 4 and ends at byte 6, which must be within the buffer.
double SdifOneRowGetValue(SdifOneRowS* row, std::uint32_t column)
{
    std::uint32_t const width = StoredWidth(row->DataType);
    // A column must exist in the row and lie within the buffer (a row read may have left the
    // buffer narrower than the count of the current matrix).
    if (column == 0 || column > row->NbData || std::uint64_t(column) * width > CapacityOf(row))
    {
        char text[64];
        std::snprintf(text, sizeof text, "OneRow Get Value Col : %u ", column);
        sdif::SdifDirectReport(sdif::eArrayPosition, text, SDIF_HERE("SdifMatrix"));
        // A refused column gives the same double as a UInt4 cell holding 0xFFFFFFFF, so the result
        // alone does not tell the two apart.
        return 4294967295.0;
    }
    unsigned char const* const p = row->Data + std::size_t(column - 1) * width;
    switch (row->DataType)
    {
    case sdif::eFloat8: {
        double v;
        // Copying the bytes out, here and below, avoids reading the byte buffer through a pointer
        // of another type.
        std::memcpy(&v, p, 8);
        return v;
    }
    // Text and Int1 are signed, so the byte 0xFF gives -1, while as UInt1 it gives 255.
    case sdif::eInt1:
    case sdif::eText:
        return double(static_cast<signed char>(*p));
    case sdif::eUInt1:
        return double(*p);
    case sdif::eInt2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return double(v);
    }
    case sdif::eUInt2: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return double(v);
    }
    case sdif::eInt4: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    case sdif::eUInt4: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    default: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    }
}

SdifMatrixHeaderS* SdifCreateMatrixHeader(SdifSignature signature, std::uint32_t dataType, std::uint32_t nbRow,
                                          std::uint32_t nbCol)
{
    auto* const header = static_cast<SdifMatrixHeaderS*>(std::malloc(sizeof(SdifMatrixHeaderS)));
    if (header == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "MatrixHeader allocation", SDIF_HERE("SdifMatrix"));
        return nullptr;
    }
    *header = SdifMatrixHeaderS{signature, dataType, nbRow, nbCol};
    return header;
}

// Prepares the row for a new matrix. The buffer only grows and is reused for narrower rows, so
// bytes from an earlier row remain until the next read.
SdifOneRowS* SdifReInitOneRow(SdifOneRowS* row, std::uint32_t dataType, std::uint32_t columns)
{
    // Count and type are set before the buffer is known to be large enough. If the growth fails
    // they describe a row wider than the buffer, which is why the row read and the value getter
    // compare against the capacity themselves.
    row->NbData = columns;
    row->DataType = dataType;
    std::uint64_t const needed = std::uint64_t(dataType & 0xFFu) * columns;
    if (CapacityOf(row) >= needed)
        return row;
    // Rounds up to whole granules: 200 Float8 columns need 1600 bytes and get 2 granules, while
    // 256 Float4 columns need exactly 1024 and stay in one.
    std::uint64_t const granules = (needed + sdif::eGranule - 1) / sdif::eGranule;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid,
    // and the row must keep it.
    auto* const bigger = static_cast<unsigned char*>(std::realloc(row->Data, granules * sdif::eGranule));
    if (bigger == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "OneRow->Data RE-allocation", SDIF_HERE("SdifMatrix"));
        return nullptr;
    }
    row->Data = bigger;
    row->NbGranuleAlloc = static_cast<std::uint32_t>(granules);
    return row;
}

// This and the two getters below describe the last matrix header read. CurrMatrixHeader must
// exist; SdifFReadMatrixHeader creates it when it is absent.
std::uint32_t SdifFCurrNbRow(sdif::SdifFileS* file)
{
    return file->CurrMatrixHeader->NbRow;
}

std::uint32_t SdifFCurrNbCol(sdif::SdifFileS* file)
{
    return file->CurrMatrixHeader->NbCol;
}

SdifSignature SdifFCurrMatrixSignature(sdif::SdifFileS* file)
{
    return file->CurrMatrixHeader->Signature;
}

// Returns 1 when rows of the current type can be read. Otherwise it records an error, changes the
// header's type to Float4 and returns 0, which makes SdifFReadMatrixHeader leave the row buffer as
// it was.
int SdifFTestDataType(sdif::SdifFileS* file)
{
    std::uint32_t const type = file->CurrMatrixHeader->DataType;
    if (IsRowType(type))
        return 1;
    if (type == sdif::eInt8 || type == sdif::eUInt8)
        sdif::SdifPrintStdErr("standard datatypes Int8, UInt8 not yet handled");
    char text[64];
    std::snprintf(text, sizeof text, " 0x%04x, then Float4 used", type);
    sdif::SdifFError(file, sdif::eTypeDataNotSupported, text, SDIF_HERE("SdifMatrix"));
    file->CurrMatrixHeader->DataType = sdif::eFloat4;
    return 0;
}

// The result says whether to go on preparing the row. A matrix type that the frame does not list
// is recorded but accepted (1); only one already in the frame's used list is refused (0).
int SdifFTestMatrixWithFrameHeader(sdif::SdifFileS* file)
{
    SdifSignature const signature = file->CurrMatrixHeader->Signature;
    if (SdifFrameTypeGetComponent_MtrxS(file->CurrFrameType, signature) == nullptr)
    {
        sdif::SdifFError(file, sdif::eMtrxNotInFrame, SdifSignatureToString(signature), SDIF_HERE("SdifMatrix"));
        return 1;
    }
    SdifSignatureTabS const* const used = file->UsedMatrices;
    for (std::uint32_t i = 0; used != nullptr && i < used->NbSign; ++i)
        if (used->Tab[i] == signature && signature != 0)
        {
            sdif::SdifFError(file, sdif::eMtrxUsedYet, SdifSignatureToString(signature), SDIF_HERE("SdifMatrix"));
            return 0;
        }
    return 1;
}

// Returns the number of bytes read: 16 for a whole header, 0 when not even the signature could be
// read, and 4, 8 or 12 when the file ends inside the header.
std::size_t SdifFReadMatrixHeader(sdif::SdifFileS* file)
{
    if (file->CurrMatrixHeader == nullptr)
    {
        file->CurrMatrixHeader = SdifCreateMatrixHeader(0, sdif::eFloat4, 0, 0);
        if (file->CurrMatrixHeader == nullptr)
            return 0;
    }
    SdifMatrixHeaderS* const header = file->CurrMatrixHeader;
    std::uint32_t signature = 0;
    if (file->BinaryStream == nullptr || std::fread(&signature, 4, 1, file->BinaryStream) != 1)
    {
        header->Signature = 0;
        return 0;
    }
    // For these machine types the bytes are reversed, so that the first character in the file
    // becomes the high byte, the order SdifSignatureToString prints.
    if (sdif::gSdifMachineType == 2 || sdif::gSdifMachineType == 4)
        signature = __builtin_bswap32(signature);
    header->Signature = signature;
    std::size_t bytes = 4;
    // Zeroed first, so fields that a short read did not reach become 0 and not leftovers of an
    // earlier matrix.
    std::uint32_t fields[3] = {0, 0, 0};
    std::size_t const got = sdif::SdiffReadUInt4(fields, 3, file);
    bytes += 4 * got;
    header->DataType = fields[0];
    header->NbRow = fields[1];
    header->NbCol = fields[2];
    // The row takes the new type even if the matrix is refused below, while its column count stays
    // that of the last prepared matrix. SdifFReadOneRow has to allow for that combination.
    file->CurrOneRow->DataType = header->DataType;
    file->CurrMatrixType = SdifTestMatrixType(file, signature);

    // The data a header declares must fit in what is left of the file: no row buffer is grown
    // for more, and the reader loops stop on the recorded error.
    bool fits = got == 3;
    // Only a declared size larger than the rest of the file clears this; it stays 1 when the
    // number of bytes left cannot be determined.
    file->CurrMatrixFits = 1;
    std::uint64_t left = 0;
    if (fits && sdif::SdifFBytesLeft(file, left))
    {
        // An unhandled data type is read as Float4: its values take at least 4 bytes.
        std::uint32_t width = header->DataType & 0xFFu;
        if (!IsRowType(header->DataType) && width < 4)
            width = 4;
        // A matrix of no rows reads nothing, but its row must not grow the buffer beyond the file.
        if (header->NbRow == 0 && std::uint64_t(header->NbCol) * width > left)
            fits = false;
        // Two 32-bit counts and a width of up to 255 can exceed 64 bits, so the product is formed
        // in 128 bits. The padding is not counted.
        unsigned __int128 const data = (unsigned __int128)header->NbRow * header->NbCol * width;
        if (data > left)
        {
            char text[160];
            std::snprintf(text, sizeof text, "matrix '%s' declares %u x %u values of width %u, %" PRIu64 " bytes left",
                          SdifSignatureToString(signature), header->NbRow, header->NbCol, width, left);
            sdif::SdifFError(file, sdif::eEofError, text, SDIF_HERE("SdifMatrix"));
            file->CurrMatrixFits = 0;
            fits = false;
        }
    }
    // The order matters, as each test runs only if the ones before it passed: an undefined type or
    // a repeated matrix is not tested for its data type, and the row is re-initialised only when
    // nothing objected.
    if (fits && file->CurrMatrixType != nullptr &&
        (file->CurrFrameType == nullptr || SdifFTestMatrixWithFrameHeader(file) != 0) && SdifFTestDataType(file) != 0)
        SdifReInitOneRow(file->CurrOneRow, header->DataType, header->NbCol);
    return bytes;
}

// Reads one row into the row buffer and returns the bytes obtained, which is less than the row
// width if the file ends early. Type and count come from the row, not from the matrix header, and
// the caller must ask for no more rows than the header declares and then read the padding.
std::size_t SdifFReadOneRow(sdif::SdifFileS* file)
{
    SdifOneRowS* const row = file->CurrOneRow;
    std::uint32_t type = row->DataType;
    if (!IsRowType(type))
    {
        char text[64];
        std::snprintf(text, sizeof text, "OneRow 0x%04x, then Float4 used", type);
        sdif::SdifFError(file, sdif::eTypeDataNotSupported, text, SDIF_HERE("SdifMatrix"));
        // Only the local copy changes; the row keeps its type, so the error is recorded again for
        // each further row.
        type = sdif::eFloat4;
    }
    std::uint32_t const width = StoredWidth(type);
    std::size_t const count = row->NbData;
    // A buffer left unprepared for the current matrix (unknown type, refused matrix, failed
    // growth) is never overrun: nothing is read.
    if (std::uint64_t(count) * width > CapacityOf(row))
        return 0;
    std::size_t got = 0;
    switch (type)
    {
    case sdif::eFloat8:
        got = sdif::SdiffReadFloat8(reinterpret_cast<double*>(row->Data), count, file);
        break;
    case sdif::eInt1:
    case sdif::eUInt1:
    case sdif::eText:
        got = sdif::SdiffReadBytes(row->Data, count, file);
        break;
    // Signed and unsigned types of one width share a reader, because the sign matters only when
    // SdifOneRowGetValue interprets the bytes.
    case sdif::eInt2:
    case sdif::eUInt2:
        got = sdif::SdiffReadUInt2(reinterpret_cast<std::uint16_t*>(row->Data), count, file);
        break;
    case sdif::eInt4:
    case sdif::eUInt4:
        got = sdif::SdiffReadUInt4(reinterpret_cast<std::uint32_t*>(row->Data), count, file);
        break;
    default:
        got = sdif::SdiffReadFloat4(reinterpret_cast<float*>(row->Data), count, file);
        break;
    }
    return got * width;
}

// Moves past the data and padding of the current matrix, so it must be called right after its
// header, before any row is read. Only the header fields count, not whether the matrix was
// accepted.
std::size_t SdifFSkipMatrixData(sdif::SdifFileS* file)
{
    SdifMatrixHeaderS const* const header = file->CurrMatrixHeader;
    unsigned __int128 bytes = (unsigned __int128)header->NbRow * header->NbCol * (header->DataType & 0xFFu);
    // Rounds up to a multiple of 8: 60 bytes become 64, 3 become 8, and 64 stay 64.
    bytes = (bytes + 7) / 8 * 8;
    // A distance beyond the signed 64-bit range is not attempted: the stream stays where it is and
    // the result is 0, the same as for an empty matrix.
    if (bytes > (unsigned __int128)INT64_MAX)
        return 0;
    return SdifFSkip(file, static_cast<std::size_t>(bytes));
}

SDIF_EXTERN_C_END
