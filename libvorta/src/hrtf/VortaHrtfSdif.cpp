// SDIF HRTF files: the "HrtfInfos" header, then one "HRTF" frame per point (stream ID = point
// number + 1) holding positions ("XCAR", "XAED"), an ITD ("XITD") and the filters of every
// channel ("XIIR" in the gain-first cascade form, or "XFIR").
#include "hrtf/VortaHrtfData.h"
#include "hrtf/VortaSdifHrtfUtils.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "files/ZspFile.h"
#include "files/ZspOutsideFile.h"
#include "sdif/ZspSdifUtils.h"
#include "sdif/libsdif/sdif.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace Vorta
{

namespace
{

using zsp::SdifUtils;

struct HrtfSdifCloser
{
    sdif::SdifFileS* file;
    ~HrtfSdifCloser()
    {
        if (file != nullptr)
            SdifFClose(file);
    }
};

[[noreturn]] void refuse(zsp::String const& text, zsp::String const& path, zsp::SourceLineInfo const& where)
{
    throw zsp::Exception(text + path, where);
}

// Whether a file of `bytes` bytes can hold `values` numbers of at least 4 bytes each (an
// unknown size, negative, passes: the frames then fail to read).
bool sdifFileCanHold(std::int64_t bytes, double values)
{
    return bytes < 0 || values * 4.0 <= static_cast<double>(bytes);
}

void readMatrixPadding(sdif::SdifFileS* file, std::uint64_t bytes)
{
    SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, static_cast<std::size_t>(bytes)));
}

} // namespace

void HrtfData::loadFromSdif(zsp::String const& pathText)
{
    zsp::File const file(pathText);
    zsp::String const path = file.GetFullPathName();
    zsp::String const quoted = path.Quoted('"');
    // A fifo, a device, a folder or a set beyond the limit is refused, naming its fault, before the
    // SDIF library reads a byte (its own opens go through the gate too).
    zsp::CheckOutsideFile(file, outside::formats::SdifHrtfSet);
    if (!SdifUtils::IsValidSdifFile(file))
        refuse("invalid file ", quoted, ZSP_HERE);
    if (!SdifHrtfUtils::GetHrtfMetadata(file, metadata))
        refuse("invalid header ", quoted, ZSP_HERE);

    unsigned int const numChannels = metadata.numReceivers;
    unsigned int const fileLength = metadata.numDataSamples;
    unsigned int const numPoints = metadata.numMeasurements;
    bool const biquads = metadata.filterType == Hrtfs::FilterType::BiquadCells;
    bool const fir = metadata.filterType == Hrtfs::FilterType::FIR;

    SdifGenInitCond("");
    sdif::SdifFileS* const sdifFile = SdifFOpen(path.c_str(), sdif::eReadFile);
    if (sdifFile == nullptr)
        refuse("couldn't open file ", quoted, ZSP_HERE);
    HrtfSdifCloser const closer{sdifFile};

    // The header sizes everything below before any frame is read: a header asking for more
    // values than the file can hold is refused here, before allocating.
    double const values = static_cast<double>(numPoints) * numChannels * std::max(fileLength, 1u);
    // Every point also needs its frame, whose header alone takes 16 bytes.
    if (!sdifFileCanHold(sdifFile->SizeAtOpen, values) ||
        !sdifFileCanHold(sdifFile->SizeAtOpen, static_cast<double>(numPoints) * 4.0))
        refuse("invalid header ", quoted, ZSP_HERE);

    zsp::Vector<double> buffer;
    if (biquads)
    {
        buffer.Resize(static_cast<unsigned long>(numChannels) * fileLength);
        unsigned int const sections = fileLength == 0 ? 0 : (fileLength - 1) / 4;
        metadata.SetNumDataSamples(6 * sections);
    }
    metadata.name = pathText;
    resizePoints(numPoints);
    shapeFilters();

    try
    {
        SdifFReadGeneralHeader(sdifFile);
        SdifFReadAllASCIIChunks(sdifFile);
        unsigned long frames = 0;
        // A file that ends with its text chunks has no frame to read (the signature read last
        // is then 0).
        bool const noFrames = sdifFile->LastSignature == 0;
        while (!noFrames && SdifFLastError(sdifFile) == nullptr)
        {
            SdifFReadFrameHeader(sdifFile);
            if (!SdifUtils::CheckFrameSignature(sdifFile, "HRTF"))
                SdifFSkipFrameData(sdifFile);
            else
            {
                unsigned int const p = SdifFCurrID(sdifFile) - 1u;
                if (p >= numPoints)
                    refuse("too many HRTF frames ? ", path, ZSP_HERE);
                ++frames;
                HrtfPoint& point = *points[p];
                point.index = p;
                std::uint32_t const matrices = SdifFCurrNbMatrix(sdifFile);
                // A matrix header takes 16 bytes: a count the file cannot hold is a broken file,
                // not billions of reads past its end.
                if (!sdifFileCanHold(sdifFile->SizeAtOpen, static_cast<double>(matrices) * 4.0))
                    throw zsp::exceptions::ErrorReadingFile(file, ZSP_HERE);
                for (std::uint32_t m = 0; m < matrices && SdifFLastError(sdifFile) == nullptr; ++m)
                {
                    SdifFReadMatrixHeader(sdifFile);
                    // A matrix cut short by the end of the file is a broken file, not zeros.
                    if (SdifFLastError(sdifFile) == nullptr && sdifFile->CurrMatrixFits == 0)
                        throw zsp::exceptions::ErrorReadingFile(file, ZSP_HERE);
                    std::uint64_t bytes = 0;
                    if (SdifUtils::CheckMatrixSignature(sdifFile, "XCAR"))
                    {
                        zsp::Point3Array positions;
                        bytes = SdifUtils::ReadXCARMatrix(sdifFile, positions);
                        if (positions.Size() != 1)
                            refuse("exception reading XCAR matrix ", path, ZSP_HERE);
                        point.position = positions[0];
                    }
                    else if (SdifUtils::CheckMatrixSignature(sdifFile, "XAED"))
                    {
                        zsp::Point3Array positions;
                        bytes = SdifUtils::ReadXAEDMatrix(sdifFile, positions, true);
                        if (positions.Size() != 1)
                            refuse("exception reading XAED matrix ", quoted, ZSP_HERE);
                        point.position = positions[0];
                    }
                    else if (SdifUtils::CheckMatrixSignature(sdifFile, "XITD"))
                    {
                        if (fir)
                            refuse("XITD matrix with FIR filters ? ", quoted, ZSP_HERE);
                        bytes = SdifUtils::ReadXITDMatrix(sdifFile, point.itd);
                    }
                    else if (SdifUtils::CheckMatrixSignature(sdifFile, "XIIR"))
                    {
                        if (fir)
                            refuse("XIIR matrix with FIR filters ? ", quoted, ZSP_HERE);
                        bytes = SdifUtils::ReadXIIRMatrix(sdifFile, buffer);
                        unsigned long const n = metadata.numDataSamples;
                        for (unsigned int k = 0; k < numChannels && n > 0; ++k)
                        {
                            zsp::Vector<double> const row =
                                zsp::CascadeCoefficients::FromZorvo(
                                    zsp::VectorSpan<double const>(buffer.Data() + k * fileLength, fileLength))
                                    .GetCoefficients();
                            std::copy_n(row.Data(), std::min<unsigned long>(row.Size(), n), point.filters.GetRow(k));
                        }
                    }
                    else if (SdifUtils::CheckMatrixSignature(sdifFile, "XFIR"))
                    {
                        if (!fir)
                            refuse("unexpected XFIR matrix ? ", quoted, ZSP_HERE);
                        buffer.Resize(static_cast<unsigned long>(numChannels) * fileLength);
                        bytes = SdifUtils::ReadXFIRMatrix(sdifFile, buffer);
                        for (unsigned int k = 0; k < numChannels; ++k)
                            std::copy_n(buffer.Data() + static_cast<unsigned long>(k) * fileLength, fileLength,
                                        point.filters.GetRow(k));
                    }
                    else
                        bytes = SdifFSkipMatrixData(sdifFile);
                    readMatrixPadding(sdifFile, bytes);
                }
            }
            std::size_t counter = 0;
            int const signature = SdifFGetSignature(sdifFile, &counter);
            if (SdifFLastError(sdifFile) != nullptr)
                throw zsp::exceptions::ErrorReadingFile(file, ZSP_HERE);
            if (signature == sdif::eEof)
                break;
        }
        if (SdifFLastError(sdifFile) != nullptr)
            throw zsp::exceptions::ErrorReadingFile(file, ZSP_HERE);
        if (frames != numPoints)
            refuse("invalid number of HRTF frames ? ", quoted, ZSP_HERE);
        // A NaN, an infinity, an unstable filter or a wild level would turn the binaural output
        // into NaN or far above full scale.
        if (zsp::String const refused = DescribeRefusedValue(); !refused.IsEmpty())
            refuse(refused + " in ", quoted, ZSP_HERE);
    }
    catch (zsp::Exception const&)
    {
        throw;
    }
    catch (std::exception const& e)
    {
        throw zsp::Exception(e, ZSP_HERE);
    }
    catch (...)
    {
        refuse("unknown exception while loading file ", quoted, ZSP_HERE);
    }
}

} // namespace Vorta
