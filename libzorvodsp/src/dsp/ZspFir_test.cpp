/*
 * Checks the FIR front end: blocks and settings pass through it to a time-domain engine, one
 * filter can continue from another's delay line, and an implementation without an engine is
 * refused by an exception. The expected samples are worked out by hand from short inputs whose
 * products with the taps float holds exactly, so they are compared for equality.
 */
#include "dsp/ZspFir.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <vector>

using zsp::Fir;

TEST(Fir, ForwardsToItsTimeDomainEngine)
{
    Fir fir(2);
    EXPECT_EQ(fir.GetImplementationMethod(), Fir::Implementation::TimeDomain);
    ASSERT_NE(fir.GetTimeDomainEngine(), nullptr);
    // The constructor takes the order, one less than the number of taps: 2 gives 3.
    EXPECT_EQ(fir.GetNumCoefficients(), 3u);
    fir.SetCoefficients(zsp::Vector<double>{1.0, -1.0, 0.5});
    float in[4] = {1.0f, 0.0f, 0.0f, 0.0f}, out[4];
    fir.Process(out, in, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1.0f, -1.0f, 0.5f, 0.0f}));
    float acc[2] = {1.0f, 1.0f};
    fir.Clear();
    // Adding keeps what the buffer held: 1 + 1 = 2, then 1 − 1 = 0.
    fir.ProcessAdding(acc, in, 2);
    EXPECT_EQ(acc[0], 2.0f);
    EXPECT_EQ(acc[1], 0.0f);

    // Settings reach the engine.
    fir.SetSamplerate(96000.0);
    fir.SetMaxBlockSize(64);
    EXPECT_EQ(fir.GetEngine().GetSamplerate(), 96000.0);
    EXPECT_EQ(fir.GetEngine().GetMaxBlockSize(), 64u);
}

TEST(Fir, StateHandOverBetweenFronts)
{
    Fir a(1), b(1);
    a.SetCoefficients(zsp::Vector<double>{1.0, 1.0});
    b.SetCoefficients(zsp::Vector<double>{1.0, 1.0});
    float x = 3.0f, y = 0.0f, zero = 0.0f;
    a.Process(&y, &x, 1);
    b.SetState(a);
    // b is fed silence, so 1·0 + 1·3 = 3 can only come from the sample that a took in.
    b.Process(&y, &zero, 1);
    EXPECT_EQ(y, 3.0f) << "b continues from a's delay line";
}

// An implementation without engine is refused with a clear error; the filter keeps working.
TEST(Fir, ImplementationWithoutEngineIsRefused)
{
    zsp::testing::ConsoleLogCapture log;
    char const* const text = "unsupported FIR implementation 1 : only the time-domain convolution (0) is available";
    try
    {
        Fir fir(4, Fir::Implementation::FrequencyDomain);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), text);
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFir");
    }

    Fir fir(1);
    fir.SetCoefficients(zsp::Vector<double>{0.5, 0.25});
    fir.SetImplementationMethod(Fir::Implementation::TimeDomain); // the current one: nothing
    try
    {
        fir.SetImplementationMethod(Fir::Implementation::FrequencyDomain);
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), text);
    }
    EXPECT_EQ(fir.GetImplementationMethod(), Fir::Implementation::TimeDomain);
    float in[2] = {2.0f, 0.0f}, out[2];
    // The taps set before the refusal still answer: 2·0.5 = 1, then 2·0.25 = 0.5.
    fir.Process(out, in, 2);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.5f);
}
