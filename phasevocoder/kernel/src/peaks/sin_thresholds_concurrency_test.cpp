// The kernel-wide sinusoid thresholds refreshed by analyses in two threads at different levels:
// the record always holds a level with its own bthresh.
#include <gtest/gtest.h>

#include <thread>

#include "peaks/sin_thresholds.h"
#include "window/tmx_window.h"

TEST(SinusoidThresholdsConcurrency, RefreshesFromTwoThreadsStayConsistent) {
    SWindow w;
    w.init("hanning", 256, 0.0f);
    SinusoidThresholdRecord record;
    SinusoidThresholds a, b;
    SinusoidThresholds::RtVector rtA, rtB;
    a.bind("0.1", rtA, 0);
    b.bind("0.3", rtB, 1);
    a.measure(record, w.mWindow.data(), 256, 512, 4.0f, 6.0f, 0.0, rtA, 0.3f, 4000.0f, 12000.0f);
    b.measure(record, w.mWindow.data(), 256, 512, 4.0f, 6.0f, 0.0, rtB, 0.3f, 4000.0f, 12000.0f);
    auto run = [&record](SinusoidThresholds* t, SinusoidThresholds::RtVector* rt) {
        for (int i = 0; i < 2000; ++i) {
            float bthresh = 0, fade = 0;
            t->refresh(record, i * 0.01, *rt, bthresh, fade);
        }
    };
    std::thread ta(run, &a, &rtA), tb(run, &b, &rtB);
    ta.join();
    tb.join();
    std::lock_guard<std::mutex> lock(record.mutex);
    ASSERT_TRUE(record.level == 0.1f || record.level == 0.3f);
    EXPECT_EQ(record.bthresh, record.level == 0.1f ? a.quantile(0.1f) : b.quantile(0.3f));
}
