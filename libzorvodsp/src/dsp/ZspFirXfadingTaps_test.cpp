#include "dsp/ZspFirXfadingTaps.h"

#include "dsp/ZspAudioBuffer.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using zsp::FirXfadingTaps;
using zsp::Immediateness;
using zsp::MultiFirXfadingTaps;
using Ms = FirXfadingTaps::Milliseconds;

TEST(FirXfadingTaps, IdentityDelayAndSilence)
{
    MultiFirXfadingTaps bank(2);
    bank.Configure(48000, 64, true);
    EXPECT_EQ(bank.GetChannel(0).GetNumCoefficients(), 2u);
    EXPECT_EQ(bank.GetCrossFadeTime().count(), 5.0);
    bank.SetCrossFadeTime(Ms(0));
    bank.SetCoefficients(0, zsp::Vector<double>{1, 0});
    bank.SetCoefficients(1, zsp::Vector<double>{0, 1});
    zsp::AudioBuffer<float> in(2, 4), out(2, 4);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 4; ++k)
            in.GetChannel(c)[k] = static_cast<float>(k + 1);
    bank.Process(out, in);
    EXPECT_EQ(std::vector<float>(out.GetChannel(0), out.GetChannel(0) + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(out.GetChannel(1), out.GetChannel(1) + 4), (std::vector<float>{0, 1, 2, 3}));

    // clearState empties the history: silence in, silence out at once.
    bank.Clear();
    zsp::AudioBuffer<float> silence(2, 4);
    bank.Process(out, silence);
    for (unsigned long k = 0; k < 4; ++k)
        EXPECT_EQ(out.GetChannel(1)[k], 0.0f);

    // Adding, and the connection test of the single channel.
    FirXfadingTaps& fir = bank.GetChannel(0);
    fir.SetCoefficients(zsp::Vector<double>{0.5, 0.25}, Immediateness::Immediate);
    float x[3] = {4, 0, 0}, acc[3] = {1, 1, 1};
    fir.ProcessAdding(acc, x, 3);
    EXPECT_EQ(std::vector<float>(acc, acc + 3), (std::vector<float>{3, 2, 1}));
    zsp::AudioBuffer<float> one(1, 2), result(1, 2);
    one.GetChannel(0)[0] = 4.0f;
    short const counts[] = {0, 1};
    fir.SetInletsAndOutletsStatus(counts, false);
    result.GetChannel(0)[0] = 7.0f;
    fir.ProcessAdding(result, one);
    EXPECT_EQ(result.GetChannel(0)[0], 7.0f);
    fir.Process(result, one);
    EXPECT_EQ(result.GetChannel(0)[0], 0.0f);
}

// 5 ms at 48 kHz: 240 samples of glide, advanced by 3 before samples 0, 3, 6, … of each call,
// so 66 per 64-sample block: the targets are reached within the fourth block.
TEST(FirXfadingTaps, TapsGlideInStepsOfThreeSamples)
{
    FirXfadingTaps fir(0);
    fir.SetSamplerate(48000);
    fir.SetCoefficients(zsp::Vector<double>{1.0}, Immediateness::Ramped);
    std::vector<float> const in(64, 1.0f);
    std::vector<float> out(64);
    std::vector<float> heard;
    for (int block = 0; block < 4; ++block)
    {
        EXPECT_TRUE(fir.GetTaps().IsRamping()) << block;
        fir.Process(out.data(), in.data(), 64);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_FALSE(fir.GetTaps().IsRamping());
    EXPECT_EQ(fir.GetTaps().GetCurrentValues()[0], 1.0);
    for (int block = 0; block < 4; ++block)
        for (int i = 0; i < 64; ++i)
        {
            double const glided = 66.0 * block + 3.0 * (i / 3 + 1);
            ASSERT_NEAR(heard[64 * block + i], std::min(glided / 240.0, 1.0), 1e-6) << block << " " << i;
        }

    // A glide time of 0 switches at once.
    fir.SetCrossFadeTime(Ms(0));
    fir.SetCoefficients(zsp::Vector<double>{-2.0}, Immediateness::Ramped);
    fir.Process(out.data(), in.data(), 1);
    EXPECT_EQ(out[0], -2.0f);
}

TEST(FirXfadingTaps, GrowingKeepsTapsAndHistory)
{
    MultiFirXfadingTaps bank(1);
    FirXfadingTaps& fir = bank.GetChannel(0);
    fir.SetCoefficients(zsp::Vector<double>{0.5, 0.25}, Immediateness::Immediate);
    float x[3] = {1, 2, 3}, y[3];
    fir.Process(y, x, 3);
    bank.SetNumCoefficients(0, 8);
    EXPECT_EQ(fir.GetNumCoefficients(), 8u);
    EXPECT_EQ(fir.GetTaps().GetCurrentValues(), (zsp::Vector<double>{0.5, 0.25, 0, 0, 0, 0, 0, 0}));
    // The two-slot history held 2 and 3; they stay the newest samples.
    fir.SetCoefficients(zsp::Vector<double>{0, 0, 1, 0, 0, 0, 0, 0}, Immediateness::Immediate);
    float const zero = 0.0f;
    float out = -1.0f;
    fir.Process(&out, &zero, 1);
    EXPECT_EQ(out, 2.0f) << "two samples back, kept across the resize";
    fir.Process(&out, &zero, 1);
    EXPECT_EQ(out, 3.0f);
    fir.Process(&out, &zero, 1);
    EXPECT_EQ(out, 0.0f) << "new history slots are zero";

    // Each product in double precision, the running sum rounded to single after each addition:
    // 1 + 2^-24 + 2^-24 rounds back to 1 twice in single precision.
    fir.SetCoefficients(zsp::Vector<double>{1.0, 0x1p-24, 0x1p-24}, Immediateness::Immediate);
    fir.Clear();
    float ones[3] = {1, 1, 1}, sums[3];
    fir.Process(sums, ones, 3);
    EXPECT_EQ(sums[2], 1.0f);
}

// Taps of another length made beforehand take over a running filter as resizing it in place
// would (the taps of the moment, the newest samples), to the bit, without allocating.
TEST(FirXfadingTaps, TakingTheStateOfAnotherLengthMatchesResizingInPlace)
{
    for (unsigned int const length : {5u, 40u})
    {
        SCOPED_TRACE(length);
        FirXfadingTaps inPlace(11), running(11);
        std::vector<double> h(12);
        for (std::size_t k = 0; k < h.size(); ++k)
            h[k] = 0.1 * double(k + 1) * (k % 2 == 0 ? 1.0 : -1.0);
        for (FirXfadingTaps* f : {&inPlace, &running})
            f->SetCoefficients(zsp::VectorSpan<double const>(h.data(), h.size()), Immediateness::Immediate);
        std::vector<float> in(77), out(77), expected(77);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = std::sin(0.3f * float(i)) + 0.25f;
        inPlace.Process(expected.data(), in.data(), in.size());
        running.Process(out.data(), in.data(), in.size());

        FirXfadingTaps fresh(length - 1);
        {
            zsp::testing::AllocationCounter const counter;
            fresh.TakeStateOf(running);
            EXPECT_EQ(counter.GetCount(), 0u);
            EXPECT_EQ(counter.GetFreeCount(), 0u);
        }
        inPlace.SetNumCoefficients(length);
        EXPECT_EQ(fresh.GetTaps().GetCurrentValues(), inPlace.GetTaps().GetCurrentValues());
        // New taps glide in on both, then hold.
        std::vector<double> g(length, 0.05);
        for (FirXfadingTaps* f : {&inPlace, &fresh})
            f->SetCoefficients(zsp::VectorSpan<double const>(g.data(), g.size()), Immediateness::Ramped);
        for (int b = 0; b < 6; ++b)
        {
            inPlace.Process(expected.data(), in.data(), in.size());
            fresh.Process(out.data(), in.data(), in.size());
            EXPECT_EQ(out, expected) << "block " << b;
        }
    }
}

TEST(FirXfadingTaps, GlidingAllocatesNothing)
{
    MultiFirXfadingTaps bank(4);
    bank.Configure(48000, 64, true);
    for (unsigned int c = 0; c < 4; ++c)
        bank.SetNumCoefficients(c, 32);
    zsp::Vector<double> taps(32);
    taps[5] = 1.0;
    zsp::AudioBuffer<float> in(4, 64), out(4, 64);
    zsp::testing::AllocationCounter counter;
    for (int b = 0; b < 8; ++b)
        bank.Process(out, in);
    EXPECT_EQ(counter.GetCount(), 0u);
    for (unsigned int c = 0; c < 4; ++c)
        bank.SetCoefficients(c, taps);
    EXPECT_EQ(bank.GetChannel(3).GetTaps().GetTargetValues()[5], 1.0);
}

// Steady taps go through a separate path that computes several outputs at once: whatever the
// call sizes (across its internal passes of 256 samples too), in place or not, adding or not, the
// outputs are the defined sums to the bit, and the history carries over between calls.
TEST(FirXfadingTaps, SteadyTapsGiveTheDefinedSumsForAnyBlockSize)
{
    std::vector<float> input(2000);
    for (std::size_t t = 0; t < input.size(); ++t)
        input[t] = static_cast<float>(std::sin(0.37 * double(t)) + 0.25 * std::cos(1.9 * double(t)));
    for (unsigned int numTaps : {1u, 5u, 128u})
    {
        std::vector<double> h(numTaps);
        for (unsigned int k = 0; k < numTaps; ++k)
            h[k] = 0.3 * std::cos(0.7 * k) / (1.0 + k);
        // y[n] = Σ h[k]·x[n − k], each product in double, the sum rounded to single at each step.
        std::vector<float> expected(input.size());
        for (std::size_t t = 0; t < input.size(); ++t)
        {
            float y = 0.0f;
            for (unsigned int k = 0; k < numTaps; ++k)
                y = static_cast<float>(static_cast<double>(y) +
                                       h[k] * (t >= k ? static_cast<double>(input[t - k]) : 0.0));
            expected[t] = y;
        }
        enum class Call { Plain, InPlace, Adding };
        for (unsigned long block : {1ul, 7ul, 64ul, 300ul, 1000ul})
            for (Call call : {Call::Plain, Call::InPlace, Call::Adding})
            {
                FirXfadingTaps fir(numTaps - 1);
                fir.SetSamplerate(48000);
                fir.SetCoefficients(zsp::VectorSpan<double const>(h.data(), h.size()), Immediateness::Immediate);
                std::vector<float> heard(input.size(), 0.5f);
                if (call == Call::InPlace)
                    heard = input;
                for (std::size_t start = 0; start < input.size(); start += block)
                {
                    unsigned long const n = std::min<unsigned long>(block, input.size() - start);
                    float* out = heard.data() + start;
                    if (call == Call::InPlace)
                        fir.Process(out, out, n);
                    else if (call == Call::Adding)
                        fir.ProcessAdding(out, input.data() + start, n);
                    else
                        fir.Process(out, input.data() + start, n);
                }
                for (std::size_t t = 0; t < input.size(); ++t)
                {
                    float const want = call == Call::Adding ? 0.5f + expected[t] : expected[t];
                    ASSERT_EQ(heard[t], want) << numTaps << " taps, block " << block << ", call "
                                              << static_cast<int>(call) << ", t " << t;
                }
            }
    }
}
