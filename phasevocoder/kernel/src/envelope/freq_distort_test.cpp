#include "envelope/freq_distort.h"

#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using DistVec = zorevi::Container::ZorEVIVector<float>;

DistVec distortRamp(int m)
{
    DistVec v(m);
    for (int k = 0; k < m; ++k)
        v[k] = static_cast<float>(k);
    return v;
}

} // namespace

TEST(FrequencyDistortion, TranspositionMaps)
{
    // T = 2, N = 8: out[k] reads in at 2k, held at the last bin beyond it.
    const DistVec in{1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    DistVec out;
    tmx_internal::freqDistort(DistVec{0.0f, 4.0f}, DistVec{0.0f, 8.0f}, in, out);
    EXPECT_EQ(out, (DistVec{1.0f, 4.0f, 16.0f, 16.0f, 16.0f}));
    // T = 0.5 with a 200 Hz limit at 44.1 kHz, N = 1024: bins up to g copied, the rest read at
    // g + (k - g)·(256 - g)/(512 - g) (a ramp input returns the read position).
    const float g = 1024.0f * (200.0f / 44100.0f);
    EXPECT_NEAR(g, 4.6439909f, 1e-5f);
    const DistVec ramp = distortRamp(513);
    tmx_internal::freqDistort(DistVec{0.0f, g, 512.0f}, DistVec{0.0f, g, 256.0f}, ramp, out);
    ASSERT_EQ(out.size(), 513);
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(out[k], ramp[k]);
    for (int k = 5; k <= 512; ++k)
        EXPECT_NEAR(out[k], g + (k - g) * (256.0f - g) / (512.0f - g), 2e-4f) << k;
    // The identity map copies; an empty map copies too.
    tmx_internal::freqDistort(DistVec{0.0f, 512.0f}, DistVec{0.0f, 512.0f}, ramp, out);
    EXPECT_EQ(out, ramp);
    tmx_internal::freqDistort(DistVec{}, DistVec{}, ramp, out);
    EXPECT_EQ(out, ramp);
}

TEST(FrequencyDistortion, RefusedMaps)
{
    const DistVec ramp = distortRamp(9);
    DistVec out;
    auto text = [&](const DistVec& t, const DistVec& s) -> std::string {
        try
        {
            tmx_internal::freqDistort(t, s, ramp, out);
        }
        catch (const tmx_2_99_122::TMXError& e)
        {
            return e.what();
        }
        return "";
    };
    EXPECT_NE(text(DistVec{0.0f, 8.0f}, DistVec{0.0f}).find("different size"), std::string::npos);
    EXPECT_NE(text(DistVec{0.0f, 7.0f}, DistVec{0.0f, 7.0f}).find("cover the complete frequency axis"),
              std::string::npos);
    EXPECT_NE(text(DistVec{0.0f, 10.0f, 8.0f}, DistVec{0.0f, 5.0f, 8.0f}).find("decreas"),
              std::string::npos);
}
