/*
 * Checks impulse-response length, recursive filtering, plain convolution and overlap-add FFT
 * filtering against hand-worked values, SciPy and NumPy fixture records and a direct sum. Small
 * helpers turn std::vector data into the library's Vector where a class needs it. The filter calls
 * take raw pointers with explicit counts, so the test sizes the output and state buffers
 * beforehand. Filter state passes from one block to the next through arrays the test owns.
 */
#include "filterdesign/ZspFiltering.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspConvolution.h"
#include "filterdesign/ZspFilterDesignFixture_test.h"
#include "filterdesign/ZspImpulseLength.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zsp
{
namespace
{

Vector<double> FromStd(std::vector<double> const& v)
{
    Vector<double> out;
    for (double x : v)
        out.PushBack(x);
    return out;
}

// The default tol of 1e-8 is the source of the −8 in the expected values below, as log10(1e-8) =
// −8.
unsigned int Length(std::vector<double> const& b, std::vector<double> const& a, double tol = 1e-8)
{
    return ImpulseLength<double>::ImpzLength(FromStd(b), FromStd(a), tol);
}

TEST(ImpulseLength, ClosedForms)
{
    EXPECT_EQ(Length({1, 2, 3}, {1}), 3u);
    EXPECT_EQ(Length({0, 0, 1}, {1, -0.5}), 28u);  // 2 + log10(1e-8)/log10(0.5) = 28.58
    EXPECT_EQ(Length({1}, {1, -2}), 19u);          // 6/log10(2) = 19.93
    EXPECT_EQ(Length({1}, {1, 0, 1}), 20u);        // poles ±j, period 4
    EXPECT_EQ(Length({1}, {1, -1}), 10u);          // the pole at 1 counts at −1, period 2
    // The decay estimate divides by log10(0) = −∞ and comes out as 0, so the lower bound 5 + 2 − 1
    // = 6 decides.
    EXPECT_EQ(Length({1, 1, 1, 1, 1}, {1, 0.0}), 6u); // a pole at 0: na + nb − 1
    // A double pole: the slowest mode counted twice.
    EXPECT_EQ(Length({1}, {1, -1.8, 0.81}), static_cast<unsigned>(std::floor(2 * -8 / std::log10(0.9))));
}

TEST(Filtering, MatchesScipyLfilter)
{
    std::vector<testing::FixtureRecord> const records = testing::LoadFilterDesignFixture("lfilter");
    // The exact count is pinned so that a fixture cut short fails here instead of passing with
    // fewer cases.
    ASSERT_EQ(records.size(), 30u);
    for (testing::FixtureRecord const& r : records)
    {
        SCOPED_TRACE(r.header[1]);
        std::vector<double> const& b = r.Real("b");
        std::vector<double> const& a = r.Real("a");
        std::vector<double> const& zi = r.Real("zi");
        std::vector<double> const& x = r.Real("x");
        std::vector<double> const& y = r.Real("y");
        std::vector<double> const& zf = r.Real("zf");
        Filtering<double> filter;
        std::vector<double> out(x.size());
        std::vector<double> state(zf.size());
        filter.Filter(out.data(), state.data(), b.data(), static_cast<unsigned>(b.size()), a.data(),
                      static_cast<unsigned>(a.size()), x.data(), static_cast<unsigned>(x.size()),
                      zi.empty() ? nullptr : zi.data());
        // The tolerance is absolute for values up to 1 and relative above, so large outputs are
        // not held to an error below double precision.
        for (unsigned long i = 0; i < y.size(); ++i)
            EXPECT_NEAR(out[i], y[i], 1e-12 * std::max(1.0, std::fabs(y[i]))) << "sample " << i;
        for (unsigned long i = 0; i < zf.size(); ++i)
            EXPECT_NEAR(state[i], zf[i], 1e-12 * std::max(1.0, std::fabs(zf[i]))) << "state " << i;

        // Two blocks, the state handed over, give the same output as one pass.
        std::vector<double> split(x.size());
        std::vector<double> middle(zf.size());
        std::vector<double> end(zf.size());
        // An odd length makes the second block one sample longer: 5 samples split into 2 and 3.
        unsigned const half = static_cast<unsigned>(x.size() / 2);
        filter.Filter(split.data(), middle.data(), b.data(), static_cast<unsigned>(b.size()), a.data(),
                      static_cast<unsigned>(a.size()), x.data(), half, zi.empty() ? nullptr : zi.data());
        // The first block's final state goes in as the initial state here; without it the second
        // half would lose the tail of the first.
        filter.Filter(split.data() + half, end.data(), b.data(), static_cast<unsigned>(b.size()), a.data(),
                      static_cast<unsigned>(a.size()), x.data() + half, static_cast<unsigned>(x.size()) - half,
                      middle.data());
        for (unsigned long i = 0; i < x.size(); ++i)
            EXPECT_DOUBLE_EQ(split[i], out[i]);
    }
}

TEST(Filtering, SmallCasesAndRefusals)
{
    double const x[3] = {1, 0, 0};
    double y[3] = {};
    Filtering<double> filter;
    double const b1[1] = {1}, a1[2] = {1, -0.5};
    // y[n] = x[n] + 0.5·y[n−1] turns the impulse into 1, 0.5, 0.25.
    filter.Filter(y, b1, 1, a1, 2, x, 3);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{1, 0.5, 0.25}));
    double const b2[1] = {2}, a2[2] = {2, -1};
    // Dividing both lists by a(0) = 2 gives the filter above, hence the same output.
    filter.Filter(y, b2, 1, a2, 2, x, 3);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{1, 0.5, 0.25}));
    double const g[1] = {3}, d[1] = {2};
    double const signal[3] = {1, 2, -4};
    // One coefficient on each side is a pure gain of 3/2.
    filter.Filter(y, g, 1, d, 1, signal, 3);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{1.5, 3, -6}));
    // An empty list with a single other value writes nothing.
    double untouched[3] = {7, 7, 7};
    filter.Filter(untouched, g, 1, d, 0, signal, 3);
    EXPECT_EQ(untouched[0], 7.0);

    // a(0) = 0 is refused rather than run with infinite coefficients.
    double const zero[2] = {0, 1};
    double state[1] = {};
    EXPECT_THROW(filter.Filter(y, b1, 1, zero, 2, x, 3), Exception);
    EXPECT_THROW(filter.Filter(y, g, 1, zero, 1, x, 3), Exception);
    // The count for a is 0 here and the exception is still expected, unlike the empty list with a
    // single b above.
    EXPECT_THROW(filter.Filter(y, state, b2, 2, zero, 0, x, 3, nullptr), Exception);

    std::vector<double> h(4);
    Filtering<double>::Impz(h.data(), b1, 1, a1, 2, 4);
    EXPECT_EQ(h, (std::vector<double>{1, 0.5, 0.25, 0.125}));

    // The multichannel kernel: channels side by side, state per channel.
    double const bk[2] = {1, 0}, ak[2] = {1, -0.5};
    // Channel 0 is 1, 0, 0 and channel 1 is 2, 0, 0. b is padded with a zero to the length of a,
    // and order 1 needs one state value per channel, hence two in zs.
    double in[6] = {1, 0, 0, 2, 0, 0};
    double out[6] = {};
    double zs[2] = {};
    // The argument order is a before b, the reverse of Filter.
    Filtering<double>::process(in, 3, 2, ak, bk, 1, zs, out);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{1, 0.5, 0.25, 2, 1, 0.5}));
}

TEST(SimpleConvolver, MatchesNumpy)
{
    SimpleConvolver<double> convolver;
    Vector<double> w;
    convolver.Convolve(w, Vector<double>{1, 2}, Vector<double>{1, 3});
    EXPECT_EQ(w, (Vector<double>{1, 5, 6}));
    convolver.Convolve(w, Vector<double>(), Vector<double>());
    EXPECT_TRUE(w.IsEmpty());

    std::vector<testing::FixtureRecord> const records = testing::LoadFilterDesignFixture("convolve");
    ASSERT_FALSE(records.empty());
    for (testing::FixtureRecord const& r : records)
    {
        SCOPED_TRACE(r.header[1]);
        std::vector<double> const& expected = r.Real("w");
        convolver.Convolve(w, FromStd(r.Real("u")), FromStd(r.Real("v")));
        ASSERT_EQ(w.Size(), expected.size());
        // Errors are measured against the largest expected value, because a small entry can be the
        // cancelled sum of large products.
        double scale = 0;
        for (double v : expected)
            scale = std::max(scale, std::fabs(v));
        for (unsigned long i = 0; i < w.Size(); ++i)
            EXPECT_NEAR(w[i], expected[i], 1e-13 * scale) << i;
    }
    // In place.
    Vector<double> u{1, 2};
    // The output is also the first operand, so this fails if the result is written before u has
    // been fully read.
    convolver.Convolve(u, u, Vector<double>{1, 3});
    EXPECT_EQ(u, (Vector<double>{1, 5, 6}));
}

TEST(FFTFiltering, SizeChoiceAndOutput)
{
    struct Case
    {
        unsigned nb;
        unsigned long nx;
        unsigned nfft;
        unsigned long block;
    };
    // The expected blocks equal min(nfft − nb + 1, nx): 128 − 3 + 1 = 126 and 512 − 64 + 1 = 449,
    // but 32 − 10 + 1 = 23 is cut to the 10 samples there are.
    for (Case const& c : {Case{3, 100, 128, 126}, Case{64, 48000, 512, 449}, Case{10, 10, 32, 10}, Case{1, 1, 1, 1}})
    {
        unsigned nfft = 0;
        unsigned long block = 0;
        FFTFiltering<double>::ChooseSize(nfft, block, c.nb, c.nx);
        EXPECT_EQ(nfft, c.nfft) << c.nb << " " << c.nx;
        EXPECT_EQ(block, c.block) << c.nb << " " << c.nx;
    }

    // Overlap-add over many blocks (one of them a single sample) against the direct sum; the
    // output stops at nx samples.
    std::vector<double> b(64);
    std::vector<double> x(1000);
    for (unsigned i = 0; i < b.size(); ++i)
        b[i] = std::sin(0.3 * i) / (1 + i);
    for (unsigned i = 0; i < x.size(); ++i)
        x[i] = std::cos(0.01 * i * i);
    // With blocks of 449 samples, 899 = 2·449 + 1 and 450 = 449 + 1 leave a last block of one
    // sample, while 1000 leaves 102.
    for (unsigned long nx : {1000UL, 899UL, 450UL})
    {
        FFTFiltering<double> filtering(512);
        // The filler 99 exposes samples that are never written or are added to without being
        // cleared first.
        std::vector<double> y(nx, 99.0);
        filtering.Process(y.data(), b.data(), static_cast<unsigned>(b.size()), x.data(), nx);
        for (unsigned long t = 0; t < nx; ++t)
        {
            double direct = 0;
            // The bound k ≤ t treats the input before sample 0 as zero.
            for (unsigned long k = 0; k < b.size() && k <= t; ++k)
                direct += b[k] * x[t - k];
            EXPECT_NEAR(y[t], direct, 1e-12) << "nx " << nx << " sample " << t;
        }
    }
    FFTFiltering<double> filtering(16);
    double untouched = 5;
    // With nx = 0 the output must not be touched.
    filtering.Process(&untouched, b.data(), 3, x.data(), 0);
    EXPECT_EQ(untouched, 5.0);
}

} // namespace
} // namespace zsp
