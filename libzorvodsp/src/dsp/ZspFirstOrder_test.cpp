/*
 * Compares the first-order section with recorded lfilter outputs, then checks that adding,
 * clearing and the block size work through the inner cascade. The recorded signals run in blocks,
 * so they also cover the state kept between calls.
 */
#include "dsp/ZspFirstOrder.h"

#include "dsp/ZspDspFilterFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::FirstOrder;

// scipy.signal.lfilter of first-order sections (b0 + b1 z⁻¹) / (1 + a1 z⁻¹), the two-point
// average among them.
TEST(FirstOrder, MatchesScipyLfilter)
{
    auto const records = zsp::testing::LoadDspFilterFixture("lfilter");
    ASSERT_EQ(records.size(), 2u);
    for (auto const& record : records)
    {
        std::vector<double> const& b = record.Values("b");
        std::vector<double> const& a = record.Values("a");
        // A record whose denominator is just a[0] has no feedback, as with an average of two
        // samples; a1 is then 0.
        double const a1 = a.size() > 1 ? a[1] : 0.0;
        FirstOrder f;
        EXPECT_EQ(f.GetNumCoefficients(), 3u);
        f.SetCoefficients(zsp::Vector<double>{b[0], b[1], a1});
        EXPECT_EQ(f.GetSection(), zsp::BiquadCoefficients(b[0], b[1], 0, 1, a1, 0));
        std::vector<double> const& x = record.Values("x");
        std::vector<double> const& y = record.Values("y");
        std::vector<float> in(x.begin(), x.end()), out(in.size());
        for (std::size_t start = 0; start < in.size(); start += 64)
        {
            std::size_t const n = std::min<std::size_t>(64, in.size() - start);
            f.Process(out.data() + start, in.data() + start, n);
        }
        for (std::size_t k = 0; k < y.size(); ++k)
            ASSERT_NEAR(out[k], y[k], 2e-6) << record.header[1] << " sample " << k;

        // Adding; the state hand-over clears the own state.
        f.SetState(f);
        // With the state cleared the output starts again at y[0], now on top of the ones in the
        // buffer.
        std::vector<float> acc(8, 1.0f);
        f.ProcessAdding(acc.data(), in.data(), 8);
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(acc[k], 1.0 + y[k], 2e-6);
    }
}

TEST(FirstOrder, SettingsReachTheInnerCascade)
{
    FirstOrder f;
    f.SetMaxBlockSize(4);
    f.SetCoefficients(zsp::Vector<double>{1, 0, -0.5});
    std::vector<float> x(10, 0.0f), acc(10, 0.0f);
    x[0] = 1.0f;
    f.ProcessAdding(acc.data(), x.data(), 10); // longer than the inner work buffer
    // y[n] = x[n] + 0.5·y[n−1] halves the impulse at each step: 1, 0.5, 0.25, all exact in float.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(acc[n], std::ldexp(1.0f, -n));
    f.Clear();
    std::vector<float> zeros(3, 0.0f), out(3, 5.0f);
    // A state left uncleared would go on with 2^-10 here.
    f.Process(out.data(), zeros.data(), 3);
    EXPECT_EQ(out, zeros);
}
