// Process-wide kernel state used from several threads: the catalogue load, the callback table and
// the error file. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "testsupport/capture.h"
#include "tmx/callbacks.h"
#include "tmx/messages.h"

namespace fs = std::filesystem;

// Threads 0 and 2 load while 1 and 3 look up, giving two competing loads against 400 lookups.
TEST(KernelStateConcurrency, CatalogueLoadsOnceAndLookupsSeeNoneOrAll) {
    PV_IN_FRESH_PROCESS({
        unsetenv("TMXADMIN");
        tmx_internal::l_quiet = 1;  // lookups before the load warn; keep the output clean
        std::atomic<bool> go{false};
        std::atomic<int> badLookups{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The threads spin on go until all four exist, so that their work overlaps.
            threads.emplace_back([&, t] {
                while (!go) std::this_thread::yield();
                if (t % 2 == 0) {
                    // Each loader has its own string because LoadMessages may append a slash to
                    // it.
                    std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
                    LoadMessages(base, "english");
                } else {
                    for (int i = 0; i < 200; ++i) {
                        const char* text = LookupMessage("tmx:terminate");
                        // Before publication the key comes back, afterwards "done"; any other
                        // answer would mean a partly built table was visible.
                        if (std::strcmp(text, "done") != 0 && std::strcmp(text, "tmx:terminate") != 0) ++badLookups;
                    }
                }
            });
        }
        go = true;
        for (auto& th : threads) th.join();
        PV_CHECK_EQ(badLookups.load(), 0);
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("done"));
    });
}

// Two threads enter through initLibrary and two through init_tmx_callbacks, so both entry points
// race for the same table.
TEST(KernelStateConcurrency, CallbackTableFilledOnceUnderConcurrentFirstCalls) {
    PV_IN_FRESH_PROCESS({
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                if (t % 2)
                    tmx_2_99_122::initLibrary(false);
                else
                    init_tmx_callbacks(false);
            });
        for (auto& th : threads) th.join();
        PV_CHECK(gTMXCallbacks.reportmessage == so_stdcbk_reportmessage);
    });
}

// The process id in the names keeps test processes running side by side from sharing files.
TEST(KernelStateConcurrency, ErrorFileSwitchesWhileAnotherThreadWrites) {
    const fs::path a = fs::temp_directory_path() / ("pvkernel-switch-a-" + std::to_string(::getpid()));
    const fs::path b = fs::temp_directory_path() / ("pvkernel-switch-b-" + std::to_string(::getpid()));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) tmx_internal::writeErrfileF(true, "line\n");
    });
    // Even rounds select b and odd ones a, so the loop ends on a after round 199.
    for (int i = 0; i < 200; ++i) set_errorfile((i % 2 ? a : b).c_str());
    // The writer is joined before the switch back to stderr, so none of its lines land there.
    stop = true;
    writer.join();
    set_errorfile("stderr");
    EXPECT_TRUE(tmx_internal::errfileIsStderr());
    EXPECT_TRUE(fs::exists(a));
    fs::remove(a);
    fs::remove(b);
}
