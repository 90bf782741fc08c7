#include "dsp/ZspFirTimeDomain.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using zsp::FirTimeDomain;

namespace
{

std::vector<double> noise(unsigned long n, unsigned int seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    return v;
}

void load(FirTimeDomain& fir, std::vector<double> const& h) { fir.SetCoefficients(zsp::VectorSpan<double const>(h.data(), h.size())); }

} // namespace

TEST(FirTimeDomain, OrderZeroIsAGain)
{
    FirTimeDomain fir(0);
    EXPECT_EQ(fir.GetNumCoefficients(), 1u);
    load(fir, {0.25});
    float in[3] = {4.0f, -2.0f, 1.0f};
    float out[3];
    fir.Process(out, in, 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -0.5f);
    EXPECT_EQ(out[2], 0.25f);
}

TEST(FirTimeDomain, ImpulseResponseAndAdding)
{
    FirTimeDomain fir(1);
    load(fir, {1.0, 0.5});
    float in[3] = {1.0f, 0.0f, 0.0f};
    float out[3];
    fir.Process(out, in, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1.0f, 0.5f, 0.0f}));

    fir.Clear();
    float acc[3] = {1.0f, 1.0f, 1.0f};
    fir.ProcessAdding(acc, in, 3);
    EXPECT_EQ(std::vector<float>(acc, acc + 3), (std::vector<float>{2.0f, 1.5f, 1.0f}));
}

// A long filter against a direct convolution, the same whatever the host block size and
// whether it runs in place.
TEST(FirTimeDomain, MatchesDirectConvolutionForAnyBlockSize)
{
    std::vector<double> const h = noise(37, 1);
    std::vector<double> const xd = noise(500, 2);
    std::vector<float> const x(xd.begin(), xd.end());
    std::vector<double> reference(x.size(), 0.0);
    for (unsigned long n = 0; n < x.size(); ++n)
        for (unsigned long j = 0; j < h.size() && j <= n; ++j)
            reference[n] += double(float(h[j])) * double(x[n - j]);

    std::vector<float> first;
    for (unsigned long block : {1ul, 3ul, 37ul, 64ul, 500ul})
    {
        for (bool inPlace : {false, true})
        {
            FirTimeDomain fir(36);
            load(fir, h);
            std::vector<float> y(x.size());
            if (inPlace)
                y = x;
            for (unsigned long start = 0; start < x.size(); start += block)
            {
                unsigned long const m = std::min(block, x.size() - start);
                fir.Process(y.data() + start, (inPlace ? y.data() : x.data()) + start, m);
            }
            for (unsigned long n = 0; n < x.size(); ++n)
                ASSERT_NEAR(y[n], reference[n], 2e-5) << "block " << block << " n " << n;
            if (first.empty())
                first = y;
            else
                EXPECT_EQ(y, first) << "block " << block << (inPlace ? " in place" : "");
        }
    }
}

TEST(FirTimeDomain, ClearAndStateHandOver)
{
    std::vector<double> const h = noise(9, 3);
    std::vector<double> const xd = noise(64, 4);
    std::vector<float> const x(xd.begin(), xd.end());

    FirTimeDomain a(8), b(8);
    load(a, h);
    load(b, h);
    std::vector<float> ya(64), yb(64);
    a.Process(ya.data(), x.data(), 40); // a has history, b has none
    b.SetState(a);
    EXPECT_EQ(b.GetWritePosition(), a.GetWritePosition());
    a.Process(ya.data(), x.data() + 40, 24);
    b.Process(yb.data(), x.data() + 40, 24);
    for (unsigned long n = 0; n < 24; ++n)
        EXPECT_EQ(ya[n], yb[n]);

    // After clearing, only the new input counts.
    a.Clear();
    FirTimeDomain fresh(8);
    load(fresh, h);
    a.Process(ya.data(), x.data(), 20);
    fresh.Process(yb.data(), x.data(), 20);
    for (unsigned long n = 0; n < 20; ++n)
        EXPECT_EQ(ya[n], yb[n]);
}

TEST(FirTimeDomain, ShortListsAndResizing)
{
    FirTimeDomain fir(3);
    fir.SetCoefficients(zsp::Vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}); // extra value ignored
    EXPECT_EQ(fir.GetCoefficients(), (zsp::Vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    fir.SetCoefficients(zsp::Vector<double>{7.0}); // shorter: the rest becomes 0
    EXPECT_EQ(fir.GetCoefficients(), (zsp::Vector<float>{7.0f, 0.0f, 0.0f, 0.0f}));

    fir.SetCoefficients(zsp::Vector<double>{1.0, 2.0, 3.0, 4.0});
    float in[3] = {1.0f, 2.0f, 3.0f}, out[3];
    fir.Process(out, in, 3);
    // Resizing keeps the samples in their order: the filter runs on as if the line had always
    // had the new length.
    fir.SetNumCoefficients(6);
    EXPECT_EQ(fir.GetCoefficients(), (zsp::Vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 0.0f}));
    fir.SetCoefficients(zsp::Vector<double>{0.0, 0.0, 1.0, 0.0, 0.0, 0.0});
    float const nine = 9.0f, ten = 10.0f, eleven = 11.0f;
    fir.Process(out, &nine, 1);
    EXPECT_EQ(out[0], 2.0f) << "two samples back";
    fir.SetCoefficients(zsp::Vector<double>{0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    fir.Process(out, &ten, 1);
    EXPECT_EQ(out[0], 2.0f) << "three samples back";
    fir.SetNumCoefficients(2);
    EXPECT_EQ(fir.GetNumCoefficients(), 2u);
    EXPECT_LT(fir.GetWritePosition(), 2u) << "inside the shorter line";
    fir.SetCoefficients(zsp::Vector<double>{0.0, 1.0});
    fir.Process(out, &eleven, 1);
    EXPECT_EQ(out[0], 10.0f) << "the newest samples are kept";
    fir.SetNumCoefficients(0);
    EXPECT_EQ(fir.GetNumCoefficients(), 1u);
}

TEST(FirTimeDomain, UnconnectedChannelGivesSilenceOrNothing)
{
    FirTimeDomain fir(0);
    fir.SetCoefficients(zsp::Vector<double>{2.0});
    zsp::AudioBuffer<float> in(1, 4), out(1, 4);
    for (unsigned long k = 0; k < 4; ++k)
    {
        in.GetChannel(0)[k] = 1.0f;
        out.GetChannel(0)[k] = 5.0f;
    }
    fir.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 2.0f);
    fir.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 4.0f);

    short const counts[] = {1, 0}; // outlet unconnected
    fir.SetInletsAndOutletsStatus(counts, false);
    fir.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 4.0f);
    fir.Process(out, in);
    for (unsigned long k = 0; k < 4; ++k)
        EXPECT_EQ(out.GetChannel(0)[k], 0.0f);
}

// Skipped samples leave the filter as processing as many zeros does, history and write position
// alike, so that what follows comes out to the bit: the sum is formed in two runs split at the
// write position, and a filter whose position stood still adds the same products in another
// order (once, a source auto-mute skipped played its FIR set up to 3e-7 off afterwards). With
// history still sounding and without, for skips shorter and longer than the line.
TEST(FirTimeDomain, SkippedSamplesLeaveTheStateOfProcessedZeros)
{
    std::vector<double> const h = noise(37, 5);
    std::vector<double> const xd = noise(300, 6);
    std::vector<float> const x(xd.begin(), xd.end());
    for (unsigned long before : {0ul, 20ul, 100ul})
        for (unsigned long skipped : {1ul, 5ul, 36ul, 37ul, 38ul, 200ul})
        {
            SCOPED_TRACE(std::to_string(before) + " samples, then " + std::to_string(skipped) + " skipped");
            FirTimeDomain processing(36), skipping(36);
            load(processing, h);
            load(skipping, h);
            std::vector<float> a(300), b(300), zeros(skipped, 0.0f);
            processing.Process(a.data(), x.data(), before);
            skipping.Process(b.data(), x.data(), before);
            processing.Process(a.data(), zeros.data(), skipped);
            skipping.SkipSamples(skipped);
            EXPECT_EQ(skipping.GetWritePosition(), processing.GetWritePosition());
            processing.Process(a.data(), x.data(), 300);
            skipping.Process(b.data(), x.data(), 300);
            for (unsigned long n = 0; n < 300; ++n)
                ASSERT_EQ(a[n], b[n]) << n;
        }
}
