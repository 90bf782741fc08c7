// Frame headers: reading one, skipping the rest of a frame, and the current-frame accessors.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>

// Keeps one frame header record per file, in CurrFrameHeader, and overwrites it for each frame.
// The caller reads the frame's signature first; SdifFReadFrameHeader then takes it from
// LastSignature and fills in the rest. The accessors and SdifFSkipFrameData work on that same
// record, so their results describe the frame read last.
SDIF_EXTERN_C_BEGIN

SdifFrameHeaderS* SdifCreateFrameHeader(SdifSignature signature, std::uint32_t size, std::uint32_t nbMatrix,
                                        std::uint32_t numID, double time)
{
    auto* const header = static_cast<SdifFrameHeaderS*>(std::malloc(sizeof(SdifFrameHeaderS)));
    if (header == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "FrameHeader allocation", SDIF_HERE("SdifFrame"));
        return nullptr;
    }
    *header = SdifFrameHeaderS{signature, size, nbMatrix, numID, time};
    return header;
}

std::size_t SdifFReadFrameHeader(sdif::SdifFileS* file)
{
    // The four signature bytes are already consumed, so the frame starts 4 bytes back: at position
    // 20, ChunkStart becomes 16.
    if (file->BinaryStream != nullptr)
        file->ChunkStart = std::int64_t(std::ftell(file->BinaryStream)) - 4;
    if (file->CurrFrameHeader == nullptr)
    {
        file->CurrFrameHeader = SdifCreateFrameHeader(file->LastSignature, 16, 0, 0, 0.0);
        if (file->CurrFrameHeader == nullptr)
            return 0;
    }
    SdifFrameHeaderS* const header = file->CurrFrameHeader;
    header->Signature = file->LastSignature;
    // The record is reused, so without this reset a short read would leave values of the previous
    // frame in it.
    header->Size = 0;
    header->Time = 0.0;
    header->NumID = 0;
    header->NbMatrix = 0;
    // Stop at the first short read (it is reported once); the fields not read stay 0.
    std::size_t bytes = 0;
    if (sdif::SdiffReadUInt4(&header->Size, 1, file) == 1)
    {
        bytes += 4;
        if (sdif::SdiffReadFloat8(&header->Time, 1, file) == 1)
        {
            bytes += 8;
            std::uint32_t fields[2] = {0, 0};
            // Stream ID and matrix count are taken as a pair: if only one arrives, its 4 bytes are
            // counted but both fields stay 0. A full read returns 20, which leaves out the
            // signature.
            std::size_t const got = sdif::SdiffReadUInt4(fields, 2, file);
            bytes += 4 * got;
            if (got == 2)
            {
                header->NumID = fields[0];
                header->NbMatrix = fields[1];
            }
        }
    }
    file->CurrFrameType = SdifTestFrameType(file, header->Signature);
    if (file->CurrFrameType != nullptr && file->UsedMatrices != nullptr)
    {
        // The matrix count is the file's word: the list grows only as far as the file can hold
        // matrix headers (16 bytes each).
        std::uint32_t capacity = header->NbMatrix;
        std::uint64_t left = 0;
        if (capacity > file->UsedMatrices->NbSignMax)
        {
            // When the remaining length can't be found, 1 MiB is assumed, which limits the list to
            // 65537 entries.
            if (!sdif::SdifFBytesLeft(file, left))
                left = std::uint64_t(1) << 20;
            // With 160 bytes left and a count of 1000, the capacity becomes 160 / 16 + 1 = 11.
            // NbMatrix itself keeps the value from the file.
            if (capacity > left / 16 + 1)
                capacity = static_cast<std::uint32_t>(left / 16 + 1);
        }
        if (SdifReAllocSignatureTab(file->UsedMatrices, capacity) != nullptr)
        {
            for (std::uint32_t i = 0; i < capacity; ++i)
                file->UsedMatrices->Tab[i] = 0;
        }
        // The list starts empty for each frame of a known type, so signatures of the previous
        // frame do not count.
        file->UsedMatrices->NbSign = 0;
    }
    return bytes;
}

// This and the three accessors below need CurrFrameHeader to exist, so a frame header must have
// been read before.
std::uint32_t SdifFCurrNbMatrix(sdif::SdifFileS* file)
{
    return file->CurrFrameHeader->NbMatrix;
}

SdifSignature SdifFCurrFrameSignature(sdif::SdifFileS* file)
{
    return file->CurrFrameHeader->Signature;
}

std::uint32_t SdifFCurrID(sdif::SdifFileS* file)
{
    return file->CurrFrameHeader->NumID;
}

double SdifFCurrTime(sdif::SdifFileS* file)
{
    return file->CurrFrameHeader->Time;
}

// Returns the bytes skipped, or 0 on failure. A frame of size 16 has nothing to skip and gives 0
// as well, so 0 alone does not prove an error.
std::size_t SdifFSkipFrameData(sdif::SdifFileS* file)
{
    SdifFrameHeaderS const* const header = file->CurrFrameHeader;
    char text[256];
    if (header->Size != sdif::eUnknownFrameSize)
    {
        // The subtraction below is unsigned: a size of 8 would wrap round to a huge skip.
        if (header->Size < 16)
        {
            // A known size counts the 16 bytes of time, stream ID and matrix count.
            std::snprintf(text, sizeof text, "frame '%s' of size %u, below the 16 bytes of its header",
                          SdifSignatureToString(header->Signature), header->Size);
            sdif::SdifFError(file, sdif::eBadHeader, text, SDIF_HERE("SdifFrame"));
            return 0;
        }
        std::size_t const toSkip = std::size_t(header->Size) - 16;
        if (SdifFSkip(file, toSkip) != toSkip)
        {
            std::snprintf(text, sizeof text, "Skip  FrameData %s ID:%u T:%g\n", SdifSignatureToString(header->Signature),
                          header->NumID, header->Time);
            sdif::SdifDirectReport(sdif::eEofError, text, SDIF_HERE("SdifFrame"));
            return 0;
        }
        return toSkip;
    }
    if (header->NbMatrix == 0)
        return 0;
    std::size_t total = 0;
    // With an unknown size, the end of the frame can only be found by reading each matrix header
    // and skipping its data.
    for (std::uint32_t m = 0; m < header->NbMatrix; ++m)
    {
        std::size_t const headerBytes = SdifFReadMatrixHeader(file);
        // No header (end of file) ends the walk: a matrix count is never trusted beyond the data.
        std::size_t const dataBytes = headerBytes != 0 ? SdifFSkipMatrixData(file) : 0;
        if (headerBytes == 0)
        {
            std::snprintf(text, sizeof text, "Skip Matrix %d in FrameData %s ID:%u T:%g\n", int(m),
                          SdifSignatureToString(header->Signature), header->NumID, header->Time);
            sdif::SdifDirectReport(sdif::eEofError, text, SDIF_HERE("SdifFrame"));
            return 0;
        }
        total += headerBytes + dataBytes;
    }
    return total;
}

SDIF_EXTERN_C_END
