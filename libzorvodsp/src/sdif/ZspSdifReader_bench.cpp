// Reading an HRTF-shaped SDIF file (710 frames of an XCAR position and a 2 x 512 Float4 XFIR
// matrix) through the library's reader loop, against the floor of reading the same bytes with
// one fread and byte-swapping every 4-byte word. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=Sdif
#include "sdif/ZspSdifUtils.h"
#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using zsp::testing::SdifTestWriter;
using SdifMatrix = SdifTestWriter::Matrix;

// The frame count and the tap count fix the work per pass: each frame holds 3 position values and
// 2 x 512 = 1024 coefficients.
constexpr int kSdifFrames = 710;
constexpr std::uint32_t kTaps = 512;

std::string const& FixturePath()
{
    // Written on the first call and reused after that, so both benchmarks read the same file. Each
    // fetches the path before its timed loop, which keeps the writing out of the measurement.
    static std::string const path = [] {
        SdifTestWriter w;
        w.Header()
            .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "44100"}, {"FiltersLength", "512"}})
            .Types(SdifTestWriter::SpatialTypes());
        std::vector<double> taps(2 * kTaps);
        // A ramp that repeats every 97 values; taps[512], the first of the second row, is 27 / 97.
        for (std::size_t i = 0; i < taps.size(); ++i)
            taps[i] = double(i % 97) / 97.0;
        for (int f = 0; f < kSdifFrames; ++f)
            w.Frame("HRTF", 0, f,
                    {SdifMatrix{"XCAR", sdif::eFloat4, 1, 3, {double(f), 1.0, 0.5}, {}},
                     SdifMatrix{"XFIR", sdif::eFloat4, 2, kTaps, taps, {}}});
        std::string const p = "/tmp/zsp-sdif-bench-" + std::to_string(getpid()) + ".sdif";
        w.WriteTo(p);
        return p;
    }();
    return path;
}

void BM_SdifReaderLoop(benchmark::State& state)
{
    SdifGenInitCond("");
    std::string const& path = FixturePath();
    zsp::Point3Array position;
    // Sized once up front, because ReadXFIRMatrix refuses a vector whose size is not rows x
    // columns.
    zsp::Vector<double> taps(2 * kTaps);
    for (auto _ : state)
    {
        sdif::SdifFileS* const file = SdifFOpen(path.c_str(), sdif::eReadFile);
        // The header and the ASCII chunks come before the frames and must be consumed first.
        SdifFReadGeneralHeader(file);
        SdifFReadAllASCIIChunks(file);
        double sum = 0.0;
        while (SdifFLastError(file) == nullptr)
        {
            SdifFReadFrameHeader(file);
            for (std::uint32_t m = 0; m < SdifFCurrNbMatrix(file); ++m)
            {
                SdifFReadMatrixHeader(file);
                std::uint64_t bytes = 0;
                if (zsp::SdifUtils::CheckMatrixSignature(file, "XCAR"))
                    bytes = zsp::SdifUtils::ReadXCARMatrix(file, position);
                else
                    bytes = zsp::SdifUtils::ReadXFIRMatrix(file, taps);
                // Matrix data is padded to 8 bytes: the 12 bytes of XCAR need 4 more, the 4096 of
                // XFIR none.
                SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, bytes));
            }
            sum += taps[kTaps];
            std::size_t counter = 0;
            // The next frame's signature is read here, ahead of SdifFReadFrameHeader at the top of
            // the loop; end of file shows up at this point.
            if (SdifFGetSignature(file, &counter) == sdif::eEof)
                break;
        }
        // Keeps the sum, and so the reads behind it, from being optimised away.
        benchmark::DoNotOptimize(sum);
        SdifFClose(file);
    }
}
BENCHMARK(BM_SdifReaderLoop)->Unit(benchmark::kMillisecond);

void BM_SdifPlainFreadAndSwap(benchmark::State& state)
{
    std::string const& path = FixturePath();
    std::vector<std::uint32_t> words;
    for (auto _ : state)
    {
        std::FILE* const f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        long const size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // Allocates on the first pass only, since the file size stays the same.
        words.resize(std::size_t(size) / 4);
        std::size_t const got = std::fread(words.data(), 4, words.size(), f);
        std::fclose(f);
        // Swaps signatures and counts along with the data: this measures a cost and decodes
        // nothing.
        for (std::size_t i = 0; i < got; ++i)
            words[i] = __builtin_bswap32(words[i]);
        benchmark::DoNotOptimize(words.data());
    }
}
BENCHMARK(BM_SdifPlainFreadAndSwap)->Unit(benchmark::kMillisecond);

} // namespace
