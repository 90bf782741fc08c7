#include "dsp/ZspBiquadIPP.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::BiquadCoefficients;
using zsp::BiquadIPP;

TEST(BiquadIPP, PlainGainSectionIsAppliedAsAGain)
{
    BiquadIPP f;
    EXPECT_TRUE(f.SetCoefficients(BiquadCoefficients(2, 0, 0, 4, 0, 0)));
    EXPECT_EQ(f.GetCoefficients(), BiquadCoefficients(0.5, 0, 0, 1, 0, 0));
    float in[3] = {1.0f, -2.0f, 8.0f}, out[3];
    f.Process(out, in, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0.5f, -1.0f, 4.0f}));
    float acc[3] = {1.0f, 1.0f, 1.0f};
    f.ProcessAdding(acc, in, 3);
    EXPECT_EQ(std::vector<float>(acc, acc + 3), (std::vector<float>{1.5f, 0.0f, 5.0f}));

    // A recursive section loaded after the gain starts from silence.
    EXPECT_FALSE(f.SetCoefficients(BiquadCoefficients(1, 0, 0, 1, -0.5, 0)));
    float zeros[2] = {0.0f, 0.0f};
    f.Process(zeros, zeros, 2);
    EXPECT_EQ(zeros[0], 0.0f);
    EXPECT_EQ(zeros[1], 0.0f);
}

TEST(BiquadIPP, OnePoleImpulseResponseRestartsWhenLoaded)
{
    BiquadIPP f;
    f.SetCoefficients(zsp::Vector<double>{2, 0, 0, 2, -1, 0}); // b (1, 0, 0), a (1, −0.5, 0) once normalised
    EXPECT_EQ(f.GetNumCoefficients(), 6u);
    std::vector<float> x(20, 0.0f);
    x[0] = 1.0f;
    std::vector<float> y(20);
    f.Process(y.data(), x.data(), 10);
    f.Process(y.data() + 10, x.data() + 10, 10); // the memory runs on across calls
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(y[n], std::ldexp(1.0f, -n)) << n;

    // Loading the same section again: memory from zero.
    f.SetCoefficients(BiquadCoefficients(1, 0, 0, 1, -0.5, 0));
    std::vector<float> zeros(4, 0.0f), out(4, 9.0f);
    f.Process(out.data(), zeros.data(), 4);
    EXPECT_EQ(out, zeros);

    // In place; adding goes through the work buffer, also for blocks longer than it.
    f.Clear();
    std::vector<float> inPlace = x;
    f.Process(inPlace.data(), inPlace.data(), 20);
    EXPECT_EQ(inPlace, y);
    f.Clear();
    f.SetMaxBlockSize(8);
    std::vector<float> acc(20, 1.0f);
    f.ProcessAdding(acc.data(), x.data(), 20);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(acc[n], 1.0f + y[n]) << n;
}

TEST(BiquadIPP, BlocksWithUnconnectedChannelsAndStateHandOver)
{
    BiquadIPP f;
    f.SetCoefficients(BiquadCoefficients(1, 0, 0, 1, -0.5, 0));
    zsp::AudioBuffer<float> in(1, 4), out(1, 4);
    in.GetChannel(0)[0] = 1.0f;
    f.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[3], 0.125f);

    // Another filter's state is not taken over: the own state is cleared.
    BiquadIPP other;
    f.SetState(other);
    zsp::AudioBuffer<float> silence(1, 4);
    f.Process(out, silence);
    EXPECT_EQ(out.GetChannel(0)[0], 0.0f);

    short const counts[] = {1, 0};
    f.SetInletsAndOutletsStatus(counts, false);
    out.GetChannel(0)[1] = 7.0f;
    f.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[1], 7.0f) << "adding into an unconnected outlet does nothing";
    f.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[1], 0.0f) << "replacing silences it";
}
