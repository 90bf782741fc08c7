// Window banks are built once even when several part threads ask at the same time. Also run
// under ThreadSanitizer.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "globals/globals.h"

TEST(KernelRecordsConcurrency, WindowBankBuiltOnceUnderConcurrentCalls) {
    Globals g(0, nullptr);
    // The default points are removed so that only these two set the range: 441 to 1764 samples at
    // 44100 Hz, the 441 being raised to 442 to match the even maximum.
    g.breakPoints[BP_WINDOW1].clear();
    g.breakPoints[BP_WINDOW1].push_back(0, 0.01);
    g.breakPoints[BP_WINDOW1].push_back(1, 0.04);
    g.analysis1.windowName = "hanning";
    std::vector<std::thread> threads;
    std::vector<const SWindow*> first(4, nullptr);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            g.initWindows(0, 44100.0);
            // Each thread writes its own slot, so the vector needs no lock; a second build could
            // show up as a differing address.
            first[static_cast<std::size_t>(t)] = &g.windowBank[0].front();
            float sum = 0;
            for (float v : g.windowBank[0].back().mWindow) sum += v;
            EXPECT_GT(sum, 0.f);
        });
    for (auto& th : threads) th.join();
    for (const SWindow* w : first) EXPECT_EQ(w, first[0]);
    // Ten default steps give eleven lengths.
    EXPECT_EQ(g.windowLengths[0]->size(), 11u);
    EXPECT_EQ(g.windowLengths[0]->back(), 1764);
}
