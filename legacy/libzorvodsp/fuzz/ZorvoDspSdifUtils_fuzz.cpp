// libFuzzer target of the older library's SDIF helpers over its own build of the SDIF library,
// driven as an HRTF set loader drives them: the input is an SDIF file; its name-value tables are
// looked up, and every matrix of every frame is read as positions, points, a vector or a scalar
// by its signature and shape, or skipped; reading stops at the first file error. Nothing may
// crash, hang or allocate more than the file's own size suggests.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/ZorvoDspExceptions.h"
#include "sdif/ZorvoDspSdifUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    namespace oldsdif = legacy;
    oldsdif::SdifGenInitCond("");
    oldsdif::gSdifErrorOutputEnabled.store(0);
    const int memory = ::memfd_create("legacy-sdif-fuzz", MFD_CLOEXEC);
    if (memory < 0) return 0;
    if (size > 0 && ::write(memory, data, size) != static_cast<ssize_t>(size)) {
        ::close(memory);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(memory);
    IsSdifFile(path);
    oldsdif::gSdifErrorOutputEnabled.store(0);
    oldsdif::sdif::SdifFileS* const file = oldsdif::SdifFOpen(path.c_str(), oldsdif::sdif::eReadFile);
    if (file != nullptr && oldsdif::SdifFReadGeneralHeader(file) != 0) {
        oldsdif::SdifFReadAllASCIIChunks(file);
        std::string value;
        SdifGetNameValue(value, file, "HrtfInfos", "SamplingRate");
        SdifGetNameValueTableIndex(file, "Other");
        std::vector<Point3> points;
        std::vector<float> values;
        std::size_t counter = 0;
        for (int frame = 0; frame < 64 && file->LastSignature != 0 && oldsdif::SdifFLastError(file) == nullptr;
             ++frame) {
            oldsdif::SdifFReadFrameHeader(file);
            const std::uint32_t matrices = oldsdif::SdifFCurrNbMatrix(file);
            for (std::uint32_t m = 0; m < matrices && m < 64 && oldsdif::SdifFLastError(file) == nullptr; ++m) {
                if (oldsdif::SdifFReadMatrixHeader(file) == 0) break;
                const std::string signature = SdifCurrentMatrixSignature(file);
                const std::uint32_t rows = oldsdif::SdifFCurrNbRow(file), columns = oldsdif::SdifFCurrNbCol(file);
                std::int32_t bytes = -1;
                try {
                    if (signature == "XAED") {
                        bytes = SdifReadPositions(file, points, true);
                    } else if (signature == "XCAR") {
                        bytes = SdifReadPoints(file, points);
                    } else if (signature == "XITD") {
                        float scalar = 0.0f;
                        bytes = SdifReadScalar(file, scalar);
                    } else if (std::uint64_t(rows) * columns <= 4096) {
                        values.assign(std::size_t(rows) * columns, 0.0f);
                        bytes = SdifReadVector(file, values);
                    }
                } catch (const Exception&) {
                    bytes = -1;
                }
                if (bytes >= 0)
                    oldsdif::SdifFReadPadding(file, oldsdif::SdifFPaddingCalculate(file->BinaryStream, std::size_t(bytes)));
                else
                    oldsdif::SdifFSkipMatrixData(file);
            }
            if (oldsdif::SdifFGetSignature(file, &counter) != 1) break;
        }
    }
    oldsdif::SdifFClose(file);
    ::close(memory);
    oldsdif::gSdifErrorOutputEnabled.store(1);
    return 0;
}
