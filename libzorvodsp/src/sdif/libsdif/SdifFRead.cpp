// Reading a binary file: general header, signatures, padding, skips and the leading ASCII chunks.
#include "sdif/libsdif/sdif.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace
{

// Reads the front of a binary SDIF file: the general header first, then the leading text chunks
// until some other frame begins. SdifFGetSignature leaves the four-byte name in LastSignature,
// SdifFReadAllASCIIChunks picks a reader by it, and that reader takes the rest of the frame header
// through BeginChunk, parses the body and compares byte counts in SizeCheck. The stream position,
// the current headers and ChunkLength are shared through the file record, so a signature must be
// read before its chunk reader runs.
void ReportShortRead(sdif::SdifFileS* file)
{
    char text[64];
    std::snprintf(text, sizeof text, "Sdiffread %ld", file->BinaryStream != nullptr ? std::ftell(file->BinaryStream) : 0L);
    sdif::SdifFError(file, sdif::eEofError, text, SDIF_HERE("SdifFRead"));
}

// Reads and drops count bytes in blocks of at most 1024; a short block is error 4.
std::size_t ReadAndDrop(sdif::SdifFileS* file, std::uint64_t count)
{
    unsigned char block[1024];
    std::size_t total = 0;
    while (count > 0 && file->BinaryStream != nullptr)
    {
        // A count of 2500 is asked for as 1024, 1024 and 452.
        std::size_t const ask = count < sizeof block ? std::size_t(count) : sizeof block;
        std::size_t const got = std::fread(block, 1, ask, file->BinaryStream);
        total += got;
        count -= got;
        if (got < ask)
        {
            // At the end of the stream got stays 0 and count would stop shrinking, so the loop
            // must end here.
            ReportShortRead(file);
            break;
        }
    }
    return total;
}

// bytesRead includes the four-byte size field, which the frame size itself leaves out: a Size of
// 100 is right with 104 bytes read. A mismatch is printed and nothing more; the stream is not
// moved.
void SizeCheck(sdif::SdifFileS* file, char const* chunk, std::size_t bytesRead)
{
    if (file->CurrFrameHeader == nullptr || file->CurrFrameHeader->Size == sdif::eUnknownFrameSize)
        return;
    if (std::int64_t(bytesRead) != file->ChunkLength + 4)
    {
        char text[128];
        std::snprintf(text, sizeof text, "erreur size %s: lu: %lu  Attendu: %lu\n", chunk,
                      static_cast<unsigned long>(bytesRead - 4), static_cast<unsigned long>(file->ChunkLength));
        sdif::SdifPrintStdErr(text);
    }
}

// Takes the frame header after its signature, which the caller has already read. With no frame
// header ChunkLength becomes 0.
std::size_t BeginChunk(sdif::SdifFileS* file)
{
    std::size_t const bytes = SdifFReadFrameHeader(file);
    file->ChunkLength = file->CurrFrameHeader != nullptr ? file->CurrFrameHeader->Size : 0;
    return bytes;
}

} // namespace

SDIF_EXTERN_C_BEGIN

int SdifFGetSignature(sdif::SdifFileS* file, std::size_t* counter)
{
    // Fewer than four bytes give eEof, a LastSignature of 0 and an unchanged counter; success
    // gives 1 and adds 4.
    std::uint32_t signature = 0;
    if (file->BinaryStream == nullptr || std::fread(&signature, 4, 1, file->BinaryStream) != 1)
    {
        file->LastSignature = 0;
        return sdif::eEof;
    }
    // Signatures are stored with the first letter in the highest byte: the bytes of 1NVT load on a
    // little-endian machine as 0x54564E31 and become 0x314E5654 after the swap.
    if (sdif::gSdifMachineType == 2 || sdif::gSdifMachineType == 4)
        signature = __builtin_bswap32(signature);
    file->LastSignature = signature;
    if (counter != nullptr)
        *counter += 4;
    return 1;
}

std::size_t SdifFReadGeneralHeader(sdif::SdifFileS* file)
{
    if (file->BinaryStream != nullptr)
        file->ChunkStart = std::ftell(file->BinaryStream);
    std::size_t counter = 0;
    SdifFGetSignature(file, &counter);
    std::int32_t size = 0;
    // Preset from the record, so the versions keep their values when the size cannot be read.
    std::uint32_t versions[2] = {file->FileFormatVersion, file->FileTypesVersion};
    if (sdif::SdiffReadInt4(&size, 1, file) == 1)
        sdif::SdiffReadUInt4(versions, 2, file);
    file->ChunkLength = size;
    file->FileFormatVersion = versions[0];
    file->FileTypesVersion = versions[1];
    char text[256];
    if (file->LastSignature != sdif::eSDIF)
    {
        std::snprintf(text, sizeof text, "%s not correctly read", SdifSignatureToString(sdif::eSDIF));
        sdif::SdifFError(file, sdif::eBadHeader, text, SDIF_HERE("SdifFRead"));
        return 0;
    }
    // The size covers the two versions, 8 bytes, and whatever follows them: with 24, another 16
    // are dropped. The test also keeps a smaller or negative size from wrapping into a huge
    // unsigned count.
    if (size > 8)
        ReadAndDrop(file, std::uint64_t(size) - 8);
    if (file->FileFormatVersion == 3)
        return 16;
    if (file->FileFormatVersion > 3)
        std::snprintf(text, sizeof text, "file is in a newer SDIF format version (%d) than the library (%d)",
                      int(file->FileFormatVersion), 3);
    else
        std::snprintf(text, sizeof text,
                      "File is in an old SDIF format version (%d).  The library (version %d) is not backwards "
                      "compatible.",
                      int(file->FileFormatVersion), 3);
    sdif::SdifFError(file, sdif::eBadFormatVersion, text, SDIF_HERE("SdifFRead"));
    return 0;
}

std::size_t SdifFPaddingCalculate(std::FILE*, std::size_t byteCount)
{
    // 13 bytes need 3 more; for 16 the inner result is 8, which the outer remainder turns into 0.
    return (8 - byteCount % 8) % 8;
}

std::size_t SdifFReadPadding(sdif::SdifFileS* file, std::size_t count)
{
    return ReadAndDrop(file, count);
}

std::size_t SdifFSkip(sdif::SdifFileS* file, std::size_t count)
{
    if (file->BinaryStream == nullptr)
        return 0;
    if (file->CanSeek != 0)
    {
        // A larger count would turn negative as off_t and move backwards. Seeking beyond the end
        // can succeed, so getting count back does not prove that the bytes exist.
        if (count > std::size_t(INT64_MAX) || fseeko(file->BinaryStream, off_t(count), SEEK_CUR) != 0)
            return 0;
        return count;
    }
    return ReadAndDrop(file, count);
}

std::size_t SdifFReadAllASCIIChunks(sdif::SdifFileS* file)
{
    std::size_t sum = 0;
    for (;;)
    {
        std::size_t counter = 0;
        if (SdifFGetSignature(file, &counter) == sdif::eEof)
            return sum;
        switch (file->LastSignature)
        {
        case sdif::e1IDS:
            sum += 4 + sdif::SdifFReadAllStreamID(file);
            break;
        case sdif::e1TYP:
            sum += 4 + sdif::SdifFReadAllType(file);
            break;
        case sdif::e1NVT:
            // The reader fills the current table, so a new one has to be added first or the pairs
            // would go into an earlier table.
            sdif::SdifFAddNewNameValueTable(file);
            sum += 4 + sdif::SdifFReadNameValueLCurrNVT(file);
            break;
        default:
            // The signature of the first other frame is already consumed; the caller finds it in
            // LastSignature and must not read it again.
            return sum + 4;
        }
    }
}

SDIF_EXTERN_C_END

namespace sdif
{

std::size_t SdifFReadNameValueLCurrNVT(SdifFileS* file)
{
    std::size_t bytes = BeginChunk(file);
    bytes += SdifFGetNameValueLCurrNVT(file);
    SizeCheck(file, "1NVT", bytes);
    return bytes;
}

// A frame with matrices carries the declarations as matrix text, which is collected into a string
// and parsed from there; without matrices they follow the frame header and are parsed straight
// from the stream.
std::size_t SdifFReadAllType(SdifFileS* file)
{
    std::size_t bytes = BeginChunk(file);
    if (file->CurrFrameHeader != nullptr && file->CurrFrameHeader->NbMatrix > 0)
    {
        if (SdifStringS* const text = SdifStringNew())
        {
            bytes += SdifFReadTextMatrix(file, text);
            SdifFGetAllTypefromSdifString(file, text);
            SdifStringFree(text);
        }
    }
    else
        bytes += SdifFGetAllType(file, 's');
    SizeCheck(file, "1TYP", bytes);
    return bytes;
}

std::size_t SdifFReadAllStreamID(SdifFileS* file)
{
    std::size_t bytes = BeginChunk(file);
    if (file->CurrFrameHeader != nullptr && file->CurrFrameHeader->NbMatrix > 0)
    {
        if (SdifStringS* const text = SdifStringNew())
        {
            bytes += SdifFReadTextMatrix(file, text);
            while (text->NbCharRead < text->SizeW)
                SdifFGetOneStreamIDfromSdifString(file, text);
            file->StreamIDsRead = 1;
            SdifStringFree(text);
        }
    }
    else
        bytes += SdifFGetAllStreamID(file, 's');
    SizeCheck(file, "1IDS", bytes);
    return bytes;
}

// Reads the rows of a one-byte-per-row text matrix into a zero-terminated block; none when the
// rows cannot fit in what is left of the file (a recorded error) or on a short read.
static char* ReadMatrixText(SdifFileS* file, std::size_t& bytesRead)
{
    bytesRead = 0;
    std::uint32_t const rows = file->CurrMatrixHeader->NbRow;
    std::uint64_t left = 0;
    // Checked before allocating, so a damaged row count cannot ask for up to 4 GB that the file
    // does not hold. When the bytes left are unknown the check is passed over.
    if (SdifFBytesLeft(file, left) && rows > left)
    {
        char text[128];
        std::snprintf(text, sizeof text, "text matrix of %u bytes, %" PRIu64 " bytes left", rows, left);
        SdifFError(file, eEofError, text, SDIF_HERE("SdifFRead"));
        return nullptr;
    }
    // The sum is made in size_t, since 4294967295 rows plus one would wrap to 0 in 32 bits. The
    // extra zeroed byte ends the text; the caller frees the block.
    char* const block = static_cast<char*>(std::calloc(std::size_t(rows) + 1, 1));
    if (block == nullptr)
    {
        SdifDirectReport(eAllocFail, "Text matrix allocation", SDIF_HERE("SdifFRead"));
        return nullptr;
    }
    bytesRead = SdiffReadBytes(block, rows, file);
    return block;
}

std::size_t SdifFGetNameValueLCurrNVT(SdifFileS* file)
{
    if (file->CurrFrameHeader == nullptr)
        return 0;
    std::uint32_t const matrices = file->CurrFrameHeader->NbMatrix;
    if (matrices > 0)
    {
        std::size_t bytes = 0;
        for (std::uint32_t m = 0; m < matrices; ++m)
        {
            std::size_t const headerBytes = SdifFReadMatrixHeader(file);
            if (headerBytes < 16)
                break; // end of file: no further matrix
            bytes += headerBytes;
            if (file->CurrMatrixHeader->NbCol != 1)
                SdifFError(file, eSyntax, "Name-Value Table text matrix must have exactly one column!",
                           SDIF_HERE("SdifFRead"));
            std::size_t textBytes = 0;
            char* const text = ReadMatrixText(file, textBytes);
            if (text == nullptr)
                break;
            bytes += textBytes;
            // The running total works here because earlier matrices were padded to a multiple of
            // 8: 16 header bytes and 13 of text make 29, so 3 more are read and the next matrix
            // starts at 32.
            bytes += SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, bytes));
            SdifFNameValueLCurrNVTfromString(file, text);
            std::free(text);
        }
        return bytes;
    }
    SdifPrintStdErr("Warning, this file uses an intermediate format for the Name-Value Table.  Portablity with "
                    "programs not using the ZORVO SDIF library is not guaranteed.  Tip: Use 'travik file newfile' to "
                    "convert to compliant format.");
    std::size_t counter = 0;
    SdifSource source{file->BinaryStream, nullptr, &counter};
    SdifSourceReadSpace(source);
    char word[1024];
    int const c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
    // The opening brace must be the first thing after the spaces: an empty word ended by '{'.
    // Otherwise a warning is given and no pair is read.
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Begin of NameValue Table declarations", '{', word, c);
        return counter;
    }
    std::size_t const body = counter;
    while (SdifFGetOneNameValue(file, 's', &counter) != '}')
    {
    }
    return body;
}

std::size_t SdifFReadTextMatrix(SdifFileS* file, SdifStringS* string)
{
    std::size_t const headerBytes = SdifFReadMatrixHeader(file);
    if (headerBytes < 16)
        return headerBytes;
    std::size_t const dataBytes = SdifFReadTextMatrixData(file, string);
    std::size_t const padding = SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, headerBytes + dataBytes));
    return headerBytes + dataBytes + padding;
}

std::size_t SdifFReadTextMatrixData(SdifFileS* file, SdifStringS* string)
{
    std::size_t bytes = 0;
    char* const text = ReadMatrixText(file, bytes);
    if (text == nullptr)
        return bytes;
    // On failure the text is lost but the byte count still stands, so the caller's padding stays
    // aligned.
    if (SdifStringAppend(string, text) == 0)
        std::fprintf(stderr, "No more memory available!!!\n");
    std::free(text);
    return bytes;
}

} // namespace sdif
