#include "envelope/envelope_processor.h"

#include "globals/globals.h"
#include "globals/records.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using tmx_internal::EnvelopeProcessor;

namespace
{

ParametresAnalyseur trueEnvParams()
{
    ParametresAnalyseur p;
    p.trueEnvelope = true;
    p.envP = true;
    return p;
}

} // namespace

TEST(EnvelopeProcessorConfig, NoOptionsLeavesEverythingOff)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p;
    EnvelopeProcessor proc(&g, p, true, 0, 0);
    EXPECT_TRUE(proc.mUseVuf);
    EXPECT_FALSE(proc.mStaticEnvScale.isInitialised());
    EXPECT_FALSE(proc.mEnvLevelScaling.isInitialised());
    EXPECT_FALSE(proc.mRdCtrl.isInitialised());
    EXPECT_FALSE(proc.mTeCtrl.isInitialised());
    EXPECT_FALSE(proc.mGlottTransform);
    EXPECT_FALSE(proc.mDoClassSinusoids);
    EXPECT_FALSE(proc.mEnvWarping.hasFile() || proc.mEnvWarping.hasRtPos());
    EXPECT_FALSE(proc.mEnvScaling.hasFile() || proc.mEnvScaling.hasRtPos());
    EXPECT_TRUE(g.params.randomVufKe);
    EXPECT_TRUE(proc.mRandomVufKeep);
    EXPECT_EQ(proc.mFftSize, 0);
    EXPECT_FLOAT_EQ(proc.mVuEnergyFactor, 1.0f);
    EXPECT_EQ(g.envScalingFlags, EnvelopeProcessor::kModeSet);
}

TEST(EnvelopeProcessorConfig, RefusesWhatNeedsTheTrueEnvelope)
{
    struct Case
    {
        const char* name;
        void (*set)(ParametresAnalyseur&);
        std::string text;
    };
    const std::string trueEnvNeeded = LookupMessage("analyse-fft:trueenvneeded");
    const Case cases[] = {
        {"gci without phases", [](ParametresAnalyseur& p) { p.gciEstimation = true; p.trueEnvelope = true; },
         "true envelope with phase needed for gci estimation"},
        {"gci without true envelope", [](ParametresAnalyseur& p) { p.gciEstimation = true; p.envP = true; },
         "true envelope with phase needed for gci estimation"},
        {"voiced replacement on lpc", [](ParametresAnalyseur& p) { p.vuRepSet = 1; }, trueEnvNeeded},
        {"te control on lpc", [](ParametresAnalyseur& p) { p.glottalParam1 = "0.6"; }, trueEnvNeeded},
    };
    for (const Case& c : cases)
    {
        Globals g(0, nullptr);
        ParametresAnalyseur p;
        c.set(p);
        try
        {
            EnvelopeProcessor proc(&g, p, false, 0, 0);
            ADD_FAILURE() << c.name << ": accepted";
        }
        catch (const tmx_2_99_122::ParameterError& e)
        {
            const std::string what = e.what();
            EXPECT_NE(what.find("tmx::EnvelopeProcessor::initParams"), std::string::npos) << c.name;
            EXPECT_NE(what.find(c.text), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(EnvelopeProcessorConfig, VoicedReplacementTurnsRdEstimationOn)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = trueEnvParams();
    p.vuRepSet = 1;
    EnvelopeProcessor proc(&g, p, true, 0, 0);
    ASSERT_TRUE(proc.mRdCtrl.isInitialised());
    EXPECT_FLOAT_EQ(proc.mRdCtrl.getConstant(), 1.0f);
    EXPECT_TRUE(proc.mDoClassSinusoids);
    EXPECT_FALSE(g.params.randomVufKe);
    EXPECT_FALSE(proc.mRandomVufKeep);

    // A flag the user gave is never overwritten.
    Globals g2(0, nullptr);
    g2.params.randomVufKeGiven = true;
    g2.params.randomVufKe = true;
    EnvelopeProcessor proc2(&g2, p, true, 0, 0);
    EXPECT_TRUE(g2.params.randomVufKe);
    EXPECT_TRUE(proc2.mRandomVufKeep);
}

TEST(EnvelopeProcessorConfig, CopiesOptionsAndTransformTargets)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = trueEnvParams();
    p.trVure[0] = 0.5f;
    p.trVure[1] = 2.0f;
    p.transpositionMode = 2;
    p.trFilt = -1.5f;
    p.envTr = true;
    p.envTrValue = 300.f;
    p.envTrInHz = true;
    p.glottalRdNew = "2.5";
    p.envScale = "1.5";
    EnvelopeProcessor proc(&g, p, false, 3, 1);
    EXPECT_FLOAT_EQ(proc.mVuEnergyFactor, 0.5f);
    EXPECT_FLOAT_EQ(proc.mVuEnergyFactor2, 2.0f);
    EXPECT_EQ(proc.mTransMode, 2);
    EXPECT_FLOAT_EQ(proc.mLowCutFreq, -1.5f);
    EXPECT_TRUE(proc.mEnvTransInHz);
    EXPECT_FLOAT_EQ(proc.mEnvTransLimit, 300.f);
    EXPECT_EQ(proc.mChannel, 1);
    EXPECT_TRUE(proc.mGlottTransform);
    EXPECT_TRUE(proc.mStaticEnvScale.isInitialised());
    EXPECT_FLOAT_EQ(proc.mStaticEnvScale.getConstant(), 1.5f);
    EXPECT_FALSE(proc.mDoClassSinusoids);
}

TEST(EnvelopeProcessorConfig, DynamicScalingNeedsAFileOrSlot)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p;
    p.envScaleMode = 3;
    // A file that cannot be opened is refused by the kernel's parameter-file opener; an empty one
    // by the parameter set.
    p.envScale = "/nonexistent/dir/envscale.txt";
    EXPECT_THROW(EnvelopeProcessor(&g, p, false, 0, 0), tmx_2_99_122::KernelExit);
    const std::string empty = ::testing::TempDir() + "envproc_empty_scale.txt";
    if (std::FILE* f = std::fopen(empty.c_str(), "w"))
    {
        std::fputs("# nothing\n", f);
        std::fclose(f);
    }
    p.envScale = empty;
    EXPECT_THROW(EnvelopeProcessor(&g, p, false, 0, 0), tmx_2_99_122::ParameterFileError);
    std::remove(empty.c_str());

    p.envScale = "@4@";
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    EXPECT_EQ(proc.mEnvScaling.mRtPos, 4);
}

TEST(EnvelopeProcessorConfig, FirstProcessorDecidesTheSharedScalingMode)
{
    Globals g(0, nullptr);
    ParametresAnalyseur a;
    a.envScaleMode = 2;
    ParametresAnalyseur b;
    b.envScaleMode = 1;
    EnvelopeProcessor first(&g, a, false, 0, 0);
    EnvelopeProcessor second(&g, b, false, 0, 1);
    EXPECT_EQ(g.envScalingMode, 2);
    EXPECT_EQ(second.mScalingMode, 1);
}

TEST(EnvelopeProcessorSize, SizesRadiationBandsAndSharedWeights)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p;
    p.envPl = true;
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(1024, 44100.0);
    EXPECT_EQ(proc.mFftSize, 1024);
    EXPECT_FLOAT_EQ(proc.mBinFreq, 43.066406f);
    EXPECT_DOUBLE_EQ(proc.mInvSampleRate, 1.0 / 44100.0);
    EXPECT_FLOAT_EQ(proc.mRadiationPha, 1.5707964f);
    ASSERT_EQ(proc.mRadiationAmp.mvValues.size(), 513);
    ASSERT_EQ(proc.mRadiationAmpLog.mvValues.size(), 513);
    EXPECT_EQ(proc.mRadiationAmp.mCont, 4);
    EXPECT_EQ(proc.mRadiationAmpLog.mCont, 4);
    EXPECT_TRUE(proc.mRadiationAmpLog.isLog());
    EXPECT_FALSE(proc.mRadiationAmp.isLog());
    const int probe[] = {0, 1, 2, 3, 100, 512};
    for (int k : probe)
    {
        const double f = k < 1 ? 1.0 : k;
        EXPECT_FLOAT_EQ(proc.mRadiationAmp.mvValues[k], static_cast<float>(f)) << k;
        EXPECT_NEAR(proc.mRadiationAmpLog.mvValues[k], std::log(f), 1e-6) << k;
    }
    // 185 bins (8 kHz at 43.07 Hz): 21 bands, the last edge used is 7700 Hz (bin 179).
    ASSERT_EQ(proc.mBarkBands.bandCount(), 21);
    EXPECT_EQ(proc.mBarkBands.band(20).last, 178);
    EXPECT_GE(proc.mWorkAmp.capacity(), 1024);
    EXPECT_GE(proc.mWorkPhaFilter.capacity(), 513);

    EXPECT_EQ(g.envScalingFlags, EnvelopeProcessor::kModeSet | EnvelopeProcessor::kWeightsSet);
    EXPECT_TRUE(g.equalLoudnessReady);
    ASSERT_EQ(g.equalLoudness.powerWeights.size(), 513);

    // A second processor of another size leaves the shared weights alone.
    EnvelopeProcessor other(&g, p, false, 0, 1);
    other.setSize(256, 8000.0);
    EXPECT_EQ(g.equalLoudness.powerWeights.size(), 513);
    // At 8 kHz the bands reach Nyquist: 128 bins of 31.25 Hz, up to the 3700 Hz edge.
    ASSERT_EQ(other.mBarkBands.bandCount(), 17);
    EXPECT_EQ(other.mBarkBands.band(16).last, 117);
}

TEST(EnvelopeProcessorSize, SizingAgainStartsClean)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p;
    p.envPl = true;
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(1024, 44100.0);
    EXPECT_NO_THROW(proc.setSize(2048, 44100.0));
    EXPECT_EQ(proc.mRadiationAmp.mvValues.size(), 1025);
    EXPECT_FLOAT_EQ(proc.mRadiationAmp.mvValues[1024], 1024.f);
    EXPECT_EQ(proc.mBarkBands.bandCount(), 21);

    proc.setSize(1, 44100.0);
    ASSERT_EQ(proc.mRadiationAmp.mvValues.size(), 1);
    EXPECT_FLOAT_EQ(proc.mRadiationAmp.mvValues[0], 1.f);
    EXPECT_FLOAT_EQ(proc.mRadiationAmpLog.mvValues[0], 0.f);

    EXPECT_THROW(proc.setSize(0, 44100.0), tmx_2_99_122::ParameterError);
    EXPECT_THROW(proc.setSize(1024, std::nan("")), tmx_2_99_122::ParameterError);
}
