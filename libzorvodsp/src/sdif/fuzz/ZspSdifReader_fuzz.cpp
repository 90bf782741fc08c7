// libFuzzer target of the SDIF library (built with -DZORVO_FUZZ=ON; see scripts/fuzz-sdif.sh).
//
// The input is written to a file and read in the loaders' calling order: general header, ASCII
// chunks, then every frame, its matrices read through zsp::SdifUtils (or skipped) while no error
// is recorded, then the validity probe. The first bytes, as text, are also parsed as a selection.
// No input may crash, trip a sanitizer, hang or let anything but zsp::Exception escape a reader.
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "sdif/ZspSdifUtils.h"
#include "sdif/libsdif/sdif.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string const& InputPath()
{
    // In memory when the system offers it: the input is written and read on every run.
    static std::string const folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string const path = folder + "/zsp-sdif-fuzz-" + std::to_string(getpid()) + ".sdif";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    return path;
}

bool FitsFile(sdif::SdifFileS* file)
{
    SdifMatrixHeaderS const* const h = file->CurrMatrixHeader;
    std::uint64_t left = 0;
    if (!sdif::SdifFBytesLeft(file, left))
        return false;
    unsigned __int128 const rows = h->NbRow > 0 ? h->NbRow : 1;
    return rows * h->NbCol <= left;
}

// Reads the current matrix through the reader its signature asks for; the byte count read.
std::uint64_t ReadMatrix(sdif::SdifFileS* file)
{
    zsp::String const signature(SdifSignatureToString(SdifFCurrMatrixSignature(file)));
    try
    {
        if (signature == "XCAR")
        {
            zsp::Point3Array points;
            zsp::Vector<zsp::Point2> flat;
            return SdifFCurrNbCol(file) == 3 ? zsp::SdifUtils::ReadXCARMatrix(file, points)
                                             : zsp::SdifUtils::ReadXCARMatrix(file, flat);
        }
        if (signature == "XAED")
        {
            zsp::Point3Array points;
            return zsp::SdifUtils::ReadXAEDMatrix(file, points, true);
        }
        if (signature == "XITD")
        {
            double value = 0.0;
            return zsp::SdifUtils::ReadXITDMatrix(file, value);
        }
        if ((signature == "XFIR" || signature == "XIIR") && FitsFile(file))
        {
            zsp::Vector<double> values(std::uint64_t(SdifFCurrNbRow(file)) * SdifFCurrNbCol(file));
            return zsp::SdifUtils::ReadXFIRMatrix(file, values);
        }
        if (FitsFile(file) && SdifFCurrNbCol(file) > 0)
        {
            zsp::Vector<double> row(SdifFCurrNbCol(file));
            std::uint64_t bytes = 0;
            for (std::uint32_t r = 0; r < SdifFCurrNbRow(file); ++r)
                bytes += zsp::SdifUtils::ReadOneRow(file, row);
            return bytes;
        }
    }
    catch (zsp::Exception const&)
    {
    }
    return SdifFSkipMatrixData(file);
}

void ReadFile(char const* path)
{
    sdif::SdifFileS* const file = SdifFOpen(path, sdif::eReadFile);
    if (file == nullptr)
        return;
    SdifFReadGeneralHeader(file);
    SdifFReadAllASCIIChunks(file);
    zsp::String value;
    zsp::SdifUtils::GetValueFromNVT(value, file, "HrtfInfos", "SamplingRate");
    while (SdifFLastError(file) == nullptr && file->LastSignature != 0)
    {
        SdifFReadFrameHeader(file);
        SdifFCurrFrameSignature(file);
        SdifFCurrID(file);
        SdifFCurrTime(file);
        if (zsp::SdifUtils::CheckFrameSignature(file, "HRTF") || zsp::SdifUtils::CheckFrameSignature(file, "XWFS"))
        {
            for (std::uint32_t m = 0; m < SdifFCurrNbMatrix(file) && SdifFLastError(file) == nullptr; ++m)
            {
                if (SdifFReadMatrixHeader(file) < 16)
                    break;
                std::uint64_t const bytes = ReadMatrix(file);
                SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, bytes));
            }
        }
        else
            SdifFSkipFrameData(file);
        std::size_t counter = 0;
        if (SdifFGetSignature(file, &counter) == sdif::eEof)
            break;
    }
    SdifFClose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static bool const quiet = [] {
        zsp::ConsoleLog::type = 3; // every refusal writes a log entry otherwise
        SdifStdErr = std::fopen("/dev/null", "w");
        SdifGenInitCond("");
        gSdifErrorOutputEnabled.store(0);
        return true;
    }();
    (void)quiet;

    std::string const text(reinterpret_cast<char const*>(data), size < 64 ? size : 64);
    sdif::SdifSelectionT selection{};
    SdifInitSelection(&selection, "f", 1);
    // Selection messages go to the standard error stream: silenced while parsing.
    static int const devNull = open("/dev/null", O_WRONLY);
    std::fflush(stderr);
    int const savedError = dup(2);
    dup2(devNull, 2);
    sdif::SdifParseSelection(&selection, text.c_str());
    std::fflush(stderr);
    dup2(savedError, 2);
    close(savedError);
    SdifFreeSelection(&selection);

    std::FILE* const out = std::fopen(InputPath().c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    ReadFile(InputPath().c_str());
    gSdifErrorOutputEnabled.store(0);
    zsp::SdifUtils::IsValidSdifFile(zsp::File(InputPath().c_str()));
    gSdifErrorOutputEnabled.store(0);
    return 0;
}
