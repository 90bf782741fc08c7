// Transient detection as a user of the kernel meets it: a network built from an argument vector
// with memory input and the transient data output ("-OT"), driven as the library drives it, whose
// transient records report a click inside a steady tone exactly once, within one hop.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "modules/ocanal_data.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/exceptions.h"
#include "tmx/tmxmain.h"

namespace {

// Takes the transient records the kernel queued.
void transKernelTake(Globals* g, std::vector<tmx_2_99_122::ExtTransientInfoStorage>& records) {
    std::lock_guard<std::mutex> lock(g->outputQueueMutex);
    while (!g->outputQueue.empty()) {
        tmx_2_99_122::IODataTag* r = g->outputQueue.front();
        if (r && r->tag == 6) records.push_back(static_cast<tmx_2_99_122::TransientInfoTagged*>(r)->info);
        g->outputQueue.recycleFront();
    }
}

}  // namespace

TEST(TransientKernel, ClickInASteadyToneGivesOneRecordWithinAHop) {
    PV_IN_FRESH_PROCESS({
        const long click = 30000 + 123;
        std::vector<float> x(60000);
        for (std::size_t n = 0; n < x.size(); ++n) {
            double v = 0;
            for (int h = 1; h <= 4; ++h) v += 0.2 / h * std::sin(2 * 3.14159265358979323846 * 196.0 * h * n / 48000.0);
            x[n] = static_cast<float>(v);
        }
        x[static_cast<std::size_t>(click)] += 0.9f;
        std::vector<std::string> words = {"tmx", "-Afft", "-OT", "-Imem", "-nmt", "-numC", "1", "-M1024", "-N1024",
                                          "-R48000", "--"};
        std::vector<const char*> argv;
        for (const std::string& w : words) argv.push_back(w.c_str());
        Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
        PV_CHECK(g != nullptr);
        std::vector<tmx_2_99_122::ExtTransientInfoStorage> records;
        pvtest::driveKernel(g, x, 1, [&](Globals* k) { transKernelTake(k, records); });
        PV_CHECK_EQ(g->parts[0].status, -1);
        PV_CHECK_EQ(records.size(), 1u);
        const double hop = 1024 / 8 / 48000.0;
        const double at = click / 48000.0;
        const auto& t = records.front();
        if (std::fabs(t.endTime - at) > hop || std::fabs(t.startTime - at) > hop)
            pvtest::failCheck(__FILE__, __LINE__,
                              "record " + std::to_string(t.time) + " start " + std::to_string(t.startTime) + " end " +
                                  std::to_string(t.endTime) + " click " + std::to_string(at));
        tmx_2_99_122::shutdownInstance(g);
    });
}
