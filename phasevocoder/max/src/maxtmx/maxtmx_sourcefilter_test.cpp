// Source-filter objects (layer mode 6) as an external runs them: frequency oversampling 1,
// window 1024, 48 kHz, 64-frame blocks, the layer's pre-roll; a source and a filter signal each
// block. The kernel starts, every block after the start-up countdown is fetched, and the output is
// finite and carries the source through the filter.

#include "maxtmx/maxtmx_testfixture.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class MaxtmxSourceFilterTest : public MaxtmxFixture {
protected:
    MaxtmxTestObject* make(const char* box) { return MaxtmxFixture::make(6, box); }
};

} // namespace

TEST_F(MaxtmxSourceFilterTest, StartsAndFiltersTheSourceEveryBlock)
{
    struct Case {
        int sourceMode, filterMode;  // 0 true envelope, 1 LPC
    } cases[] = {{1, 0}, {0, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceMode) + " " + std::to_string(c.filterMode));
        MaxtmxTestObject* x = make("1 1024 1");
        ASSERT_NE(x, nullptr);
        x->tmx.env_mode = c.sourceMode;
        x->tmx.filter_env_mode = c.filterMode;
        lines_.clear();
        ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(lines_);
        ASSERT_NE(x->tmx.handle.load(), nullptr);

        // Source: a 150 Hz pulse-like tone (flat harmonics); filter: a 220 Hz tone with a
        // formant-like peak near 800 Hz.
        const int countdownBlocks = maxtmx_get_latency(&x->tmx) / 64;
        const int blocks = countdownBlocks + 120;
        std::vector<float> source(64), filter(64), out(64);
        long frame = 0;
        long nonFinite = 0;
        double energy = 0;
        float peak = 0;
        for (int b = 0; b < blocks; ++b) {
            for (int j = 0; j < 64; ++j, ++frame) {
                const double t = double(frame) / 48000.0;
                double s = 0, f = 0;
                for (int k = 1; k <= 20; ++k)
                    s += 0.02 * std::sin(2 * M_PI * 150 * k * t);
                for (int k = 1; k <= 12; ++k)
                    f += 0.1 * std::exp(-std::pow((220.0 * k - 800.0) / 400.0, 2)) * std::sin(2 * M_PI * 220 * k * t);
                source[size_t(j)] = float(s);
                filter[size_t(j)] = float(f);
            }
            ASSERT_GE(maxtmxTestBlock(x, source.data(), out.data(), 64, filter.data()), 0)
                << ::testing::PrintToString(lines_);
            for (float v : out) {
                if (!std::isfinite(v)) {
                    ++nonFinite;
                    continue;
                }
                peak = std::max(peak, std::fabs(v));
                if (b >= blocks - 40)
                    energy += double(v) * v;
            }
        }
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
        EXPECT_EQ(x->fetched_blocks, blocks - countdownBlocks);
        EXPECT_EQ(nonFinite, 0);
        EXPECT_GT(std::sqrt(energy / (40 * 64)), 1e-3);  // sound comes out
        EXPECT_LT(peak, 10.0f);
    }
}
