// SDIF HRTF files (".hrtf" sets, ".near" compensation sets): the "HrtfInfos" header table, then
// one "HRTF" frame per point, stream number = point number + 1, holding a position ("XCAR" or
// "XAED", one row), an interaural delay ("XITD") and the coefficients of every ear, row after
// row ("XIIR" for biquad cells, "XFIR" for FIR sets). The header's counts size the set: they are
// checked against what the file can hold before anything is allocated.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>

#include "files/ZorvoDspFile.h"
#include "hrtf/VortaHrtfData.h"
#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "sdif/ZorvoDspSdifUtils.h"

namespace legacy {
namespace Vorta {

namespace {

// Bytes of an SDIF frame header (signature, size, time, stream id, matrix count) and of the
// smallest matrix value (Float4).
constexpr double kSdifHrtfFrameHeaderBytes = 24.0;
constexpr double kSdifHrtfValueBytes = 4.0;

[[noreturn]] void SdifHrtfRefuse(const std::string& text, int line) {
    throw zorvodsp::Exception(zorvodsp::String(text), __FILE__, line, false, false);
}

struct SdifHrtfCloser {
    legacy::sdif::SdifFileS* file;
    ~SdifHrtfCloser() {
        if (file != nullptr) legacy::SdifFClose(file);
    }
};

void SdifHrtfPadding(legacy::sdif::SdifFileS* file, int32_t bytes) {
    legacy::SdifFReadPadding(file,
                             legacy::SdifFPaddingCalculate(file->BinaryStream, static_cast<std::size_t>(bytes)));
}

// Whether a file of the size can hold every point's frame and every coefficient the header asks
// for (each at least a 4-byte value).
bool SdifHrtfCountsFit(const HrtfHeader& header, std::uintmax_t fileBytes) {
    const double bytes = static_cast<double>(fileBytes);
    const double points = header.points;
    const double values = points * static_cast<double>(header.coefficients) * static_cast<double>(header.channels);
    return points * kSdifHrtfFrameHeaderBytes <= bytes && values * kSdifHrtfValueBytes <= bytes;
}

}  // namespace

void HrtfData::loadFromSdif(const std::string& name) {
    if (zorvodsp::File(zorvodsp::String(name)).IsAbsent()) SdifHrtfRefuse("couldnt find file " + name, __LINE__);
    // The SDIF library opens the file by name (three times below): the outside-file gate first
    // refuses a fifo, a device, a folder or a file beyond the limit with its reason.
    std::string refusal;
    if (!outside::Check(name, outside::formats::SdifHrtfSet, refusal)) SdifHrtfRefuse(refusal, __LINE__);
    if (!zorvodsp::IsSdifFile(name)) SdifHrtfRefuse("invalid file " + name, __LINE__);
    HrtfHeader header;
    std::vector<std::string> warnings;
    if (!HrtfHeader::ReadFromSdif(name, header, &warnings)) SdifHrtfRefuse("invalid header " + name, __LINE__);
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(name, error);
    if (error || !SdifHrtfCountsFit(header, fileBytes)) SdifHrtfRefuse("invalid header " + name, __LINE__);
    header.fileName = name;
    const int numPoints = header.points;
    const int n = header.coefficients;
    const bool fir = header.filterType == kHrtfFir;

    try {
        std::vector<HrtfPoint> points;
        zorvodsp::ResizeOrThrow(points, static_cast<size_t>(numPoints));
        for (HrtfPoint& point : points) {
            point.coefficientsPerEar = n;
            point.ears = header.channels;
            zorvodsp::ResizeOrThrow(point.coefficients, static_cast<size_t>(n) * static_cast<size_t>(header.channels));
        }

        legacy::SdifGenInitCond("");
        legacy::sdif::SdifFileS* const file = legacy::SdifFOpen(name.c_str(), legacy::sdif::eReadFile);
        if (file == nullptr) SdifHrtfRefuse("couldnt open file " + name, __LINE__);
        const SdifHrtfCloser closer{file};
        legacy::SdifFReadGeneralHeader(file);
        legacy::SdifFReadAllASCIIChunks(file);

        int frames = 0;
        // A file whose text chunks run to its end has no frame (the last signature read is 0).
        bool more = file->LastSignature != 0 && legacy::SdifFLastError(file) == nullptr;
        while (more) {
            legacy::SdifFReadFrameHeader(file);
            if (legacy::SdifFLastError(file) != nullptr) break;
            const std::string signature = legacy::SdifSignatureToString(legacy::SdifFCurrFrameSignature(file));
            if (signature != "HRTF") {
                warnings.push_back("unexpected frames " + signature);
                legacy::SdifFSkipFrameData(file);
            } else {
                // Stream numbers count from 1: 0 and numbers beyond the count name no point.
                const uint32_t stream = legacy::SdifFCurrID(file);
                if (stream == 0 || stream > static_cast<uint32_t>(numPoints))
                    SdifHrtfRefuse("too many HRTF frames ? " + name, __LINE__);
                ++frames;
                HrtfPoint& point = points[stream - 1];
                point.index = static_cast<int>(stream - 1);
                const uint32_t matrices = legacy::SdifFCurrNbMatrix(file);
                for (uint32_t m = 0; m < matrices && legacy::SdifFLastError(file) == nullptr; ++m) {
                    if (legacy::SdifFReadMatrixHeader(file) == 0 || legacy::SdifFLastError(file) != nullptr) break;
                    // A matrix cut short by the end of the file is a broken file.
                    if (file->CurrMatrixFits == 0) SdifHrtfRefuse("error reading file " + name, __LINE__);
                    const std::string matrix = zorvodsp::SdifCurrentMatrixSignature(file);
                    int32_t bytes = 0;
                    if (matrix == "XCAR" || matrix == "XAED") {
                        std::vector<zorvodsp::Point3> positions;
                        bytes = matrix == "XCAR" ? zorvodsp::SdifReadPoints(file, positions)
                                                 : zorvodsp::SdifReadPositions(file, positions, true);
                        if (positions.size() != 1) SdifHrtfRefuse("exception reading " + matrix + " matrix " + name, __LINE__);
                        point.x = positions[0].x;
                        point.y = positions[0].y;
                        point.z = positions[0].z;
                    } else if (matrix == "XITD") {
                        if (fir) SdifHrtfRefuse("XITD matrix with FIR filters ? " + name, __LINE__);
                        bytes = zorvodsp::SdifReadScalar(file, point.interauralDelay);
                    } else if (matrix == "XIIR") {
                        if (fir) SdifHrtfRefuse("XIIR matrix with FIR filters ? " + name, __LINE__);
                        bytes = zorvodsp::SdifReadVector(file, point.coefficients);
                    } else if (matrix == "XFIR") {
                        if (!fir) SdifHrtfRefuse("unexpected XFIR matrix ? " + name, __LINE__);
                        bytes = zorvodsp::SdifReadVector(file, point.coefficients);
                    } else {
                        bytes = static_cast<int32_t>(legacy::SdifFSkipMatrixData(file));
                    }
                    SdifHrtfPadding(file, bytes);
                }
            }
            if (legacy::SdifFLastError(file) != nullptr) break;
            std::size_t counter = 0;
            more = legacy::SdifFGetSignature(file, &counter) != legacy::sdif::eEof;
        }
        if (legacy::SdifFLastError(file) != nullptr) SdifHrtfRefuse("error reading file " + name, __LINE__);
        if (frames != numPoints) SdifHrtfRefuse("invalid number of HRTF frames ? " + name, __LINE__);
        const std::string refused = DescribeRefusedValue(points, header);
        if (!refused.empty()) SdifHrtfRefuse(refused + " in " + name, __LINE__);
        points_.swap(points);
        header_ = header;
        warnings_.swap(warnings);
    } catch (const zorvodsp::Exception& e) {
        e.MarkReported(); // its text goes on in this one's report
        throw zorvodsp::Exception(e.GetMessage(), __FILE__, __LINE__, false, false);
    } catch (const std::exception& e) {
        throw zorvodsp::Exception(e, __FILE__, __LINE__, false, false);
    } catch (...) {
        SdifHrtfRefuse("unknown exception while loading file " + name, __LINE__);
    }
}

}  // namespace Vorta
}  // namespace legacy
