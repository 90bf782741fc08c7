// ThreadSanitizer check of the SDIF library's process-wide parts, in a fresh process (the unit
// tests run initialised): eight threads race the first SdifGenInitCond, each must find the 43
// predefined matrix types, then they read the same file at once (list nodes from the shared pool,
// per-thread signature texts). Built and run by scripts/tsan-sdif.sh; exit status = failures.
#include "sdif/libsdif/sdif.h"
#include "sdif/testing/ZspSdifTestWriter.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using zsp::testing::SdifTestWriter;
using Matrix = SdifTestWriter::Matrix;

int main()
{
    std::string const path = "/tmp/zsp-sdif-tsan-" + std::to_string(getpid()) + ".sdif";
    SdifTestWriter w;
    w.Header().NameValueTable({{"TableName", "HrtfInfos"}}).Types(SdifTestWriter::SpatialTypes());
    for (int i = 0; i < 20; ++i)
        w.Frame("HRTF", 0, i, {Matrix{"XFIR", sdif::eFloat4, 2, 8, std::vector<double>(16, 1.0), {}}});
    w.WriteTo(path);
    std::atomic<int> go{0}, bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (go.load() == 0)
            {
            }
            SdifGenInitCond("");
            if (gSdifPredefinedTypes == nullptr || gSdifPredefinedTypes->MatrixTypesTable->NbOfData != 43)
                ++bad;
            for (int r = 0; r < 20; ++r)
            {
                sdif::SdifFileS* const f = SdifFOpen(path.c_str(), sdif::eReadFile);
                SdifFReadGeneralHeader(f);
                SdifFReadAllASCIIChunks(f);
                int frames = 0;
                while (SdifFLastError(f) == nullptr)
                {
                    SdifFReadFrameHeader(f);
                    SdifSignatureToString(SdifFCurrFrameSignature(f));
                    SdifFSkipFrameData(f);
                    ++frames;
                    std::size_t c = 0;
                    if (SdifFGetSignature(f, &c) == sdif::eEof)
                        break;
                }
                if (frames != 20 || SdifFLastError(f) != nullptr)
                    ++bad;
                SdifFClose(f);
            }
        });
    go = 1;
    for (std::thread& t : threads)
        t.join();
    std::remove(path.c_str());
    std::printf("SDIF threads: %d failure(s)\n", bad.load());
    return bad.load();
}
