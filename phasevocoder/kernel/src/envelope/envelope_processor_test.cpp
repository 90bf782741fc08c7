/*
 * Checks how an envelope processor takes its configuration, sizes itself and warps an envelope.
 * The configuration tests construct a processor from chosen parameters and then read its public
 * fields and the kernel record it shares. The sizing tests go on to setSize, which derives the
 * radiation curves, Bark bands and shared weights from the FFT size and sample rate. The warp
 * tests load a small envelope, call warpEnvelope and compare each probed bin with values worked
 * out separately from the frequency map. Sizing has to precede warping, because the map is
 * expressed in bins of the current FFT size.
 */
#include "envelope/envelope_processor.h"

#include "globals/globals.h"
#include "globals/records.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using tmx_internal::EnvelopeProcessor;

namespace
{

// Envelope phases are set as well as the true envelope: voiced-peak replacement needs only the
// latter, while GCI estimation needs both.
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
    // The kernel record is declared before the processor so that it outlives it: the processor's
    // destructor locks a mutex inside it.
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
    // With neither an Rd nor a te control there is no Rd estimation, so the kernel default becomes
    // the negation of that, true, and the processor copies it.
    EXPECT_TRUE(g.params.randomVufKe);
    EXPECT_TRUE(proc.mRandomVufKeep);
    EXPECT_EQ(proc.mFftSize, 0);
    EXPECT_FLOAT_EQ(proc.mVuEnergyFactor, 1.0f);
    // Construction claims only the scaling mode; the weights bit is added by setSize, which has
    // not run here.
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
    // The constructor throws the catalogue's text for these two refusals, so the expected text is
    // looked up too instead of being written out.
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
        // Each case gets its own kernel record, because the constructor marks the scaling mode as
        // decided before it reaches these refusals and a refused processor would leave that mark
        // behind.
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
            // The context string opens every ParameterError the constructor throws itself, so the
            // test looks for it apart from the reason.
            EXPECT_NE(what.find("tmx::EnvelopeProcessor::initParams"), std::string::npos) << c.name;
            EXPECT_NE(what.find(c.text), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(EnvelopeProcessorConfig, VoicedReplacementTurnsRdEstimationOn)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = trueEnvParams();
    // No Rd or te text is given, so the constructor itself sets Rd to the constant 1.0. That makes
    // the source count as analysed, which turns estimation on and the random flag off.
    p.vuRepSet = 1;
    EnvelopeProcessor proc(&g, p, true, 0, 0);
    ASSERT_TRUE(proc.mRdCtrl.isInitialised());
    EXPECT_FLOAT_EQ(proc.mRdCtrl.getConstant(), 1.0f);
    EXPECT_TRUE(proc.mDoClassSinusoids);
    EXPECT_FALSE(g.params.randomVufKe);
    EXPECT_FALSE(proc.mRandomVufKeep);

    // A flag the user gave is never overwritten.
    Globals g2(0, nullptr);
    // Same parameters as above, so estimation would again write false; the given mark must block
    // that write, and the processor then adopts the user's true.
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
    // The limit value is copied only when this switch is on; otherwise the processor's limit is 0
    // and warping has no fixed region.
    p.envTr = true;
    p.envTrValue = 300.f;
    p.envTrInHz = true;
    p.glottalRdNew = "2.5";
    p.envScale = "1.5";
    // Break-point track 3 and channel 1 differ on purpose, so that exchanging the two arguments
    // would show in mChannel.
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
    // Only a target Rd was given. Estimation depends on the controls of the analysed voice, so it
    // stays off although the transformation is on and the true envelope is available.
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

    // A real-time slot satisfies the dynamic mode without any file, since the constructor refuses
    // only when both are absent.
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
    // The processor keeps its own requested mode, 1, while the kernel stays at 2; sizing would put
    // the kernel's mode into mScalingBase.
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
        // Bin 0 counts as 1, which keeps its logarithm finite (0).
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
    // 3700 / 31.25 = 118.4, so the edge falls on bin 118 and the last band ends one bin before it.
    EXPECT_EQ(other.mBarkBands.band(16).last, 117);
}

TEST(EnvelopeProcessorSize, SizingAgainStartsClean)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p;
    p.envPl = true;
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(1024, 44100.0);
    // Sizing appends bands and adds radiation parts, so both must be emptied first: without that
    // the band count would grow and the second addition of a part would be refused.
    EXPECT_NO_THROW(proc.setSize(2048, 44100.0));
    EXPECT_EQ(proc.mRadiationAmp.mvValues.size(), 1025);
    EXPECT_FLOAT_EQ(proc.mRadiationAmp.mvValues[1024], 1024.f);
    EXPECT_EQ(proc.mBarkBands.bandCount(), 21);

    // The smallest accepted size: 1 / 2 + 1 gives one bin, whose radiation value is 1 and whose
    // logarithm is 0.
    proc.setSize(1, 44100.0);
    ASSERT_EQ(proc.mRadiationAmp.mvValues.size(), 1);
    EXPECT_FLOAT_EQ(proc.mRadiationAmp.mvValues[0], 1.f);
    EXPECT_FLOAT_EQ(proc.mRadiationAmpLog.mvValues[0], 0.f);

    EXPECT_THROW(proc.setSize(0, 44100.0), tmx_2_99_122::ParameterError);
    // NaN fails the "greater than zero" comparison, so it is refused before any size field
    // changes.
    EXPECT_THROW(proc.setSize(1024, std::nan("")), tmx_2_99_122::ParameterError);
}

namespace
{

// Linear interpolation of v at position p, ends held (an independent reading of the map).
double warpReadAt(const std::vector<float>& v, double p)
{
    if (p <= 0)
        return v.front();
    const double last = static_cast<double>(v.size() - 1);
    // Holding the end here also keeps the read of v[i + 1] below inside the vector.
    if (p >= last)
        return v.back();
    const auto i = static_cast<std::size_t>(p);
    const double f = p - static_cast<double>(i);
    return v[i] + f * (v[i + 1] - v[i]);
}

// Member order matters: proc is built from g and p and, on destruction, still locks g's mutex, so
// both must be declared before it.
struct WarpFixture
{
    Globals g{0, nullptr};
    ParametresAnalyseur p;
    EnvelopeProcessor proc{&g, p, false, 0, 0};
    FrameHeader header{true};
    EnvelopeProcessor::AmpComponent env, out;
    EnvelopeProcessor::PhaComponent pha, outPha;

    void load(const std::vector<float>& v)
    {
        env.mvValues.resize(static_cast<int>(v.size()));
        for (std::size_t k = 0; k < v.size(); ++k)
            env.mvValues[static_cast<int>(k)] = v[k];
        // Mask, log flag and normalisation get recognisable values, so a warp that failed to carry
        // them to the output would be noticed.
        env.mCont = 15;
        env.mLog = 1;
        env.enerNormFact = 0.75f;
    }
    void warp(double T, float f0) { proc.warpEnvelope(header, T, 0.0, f0, env, pha, out, outPha); }
};

} // namespace

TEST(EnvelopeWarp, TranspositionMapsAndCopies)
{
    WarpFixture f;
    f.proc.setSize(8, 44100.0);
    const std::vector<float> in = {1, 3, 7, 2, 5};
    f.load(in);
    f.pha.mvValues.resize(5);
    for (int k = 0; k < 5; ++k)
        f.pha.mvValues[k] = 0.5f * static_cast<float>(k);
    f.pha.mCont = 15;

    // No transposition: an exact copy (values, mask, representation, normalisation).
    f.warp(1.0, 100.f);
    ASSERT_EQ(f.out.mvValues.size(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(f.out.mvValues[k], in[static_cast<std::size_t>(k)]);
    EXPECT_EQ(f.out.mCont, 15);
    EXPECT_TRUE(f.out.isLog());
    EXPECT_EQ(f.out.enerNormFact, 0.75f);

    // T = 2 on N = 8: bin k reads the envelope at 2k, ends held.
    f.proc.mNeedEnvPhase = true;
    f.warp(2.0, 100.f);
    // The map pairs targets 0 and 4 with sources 0 and 8. Bin 1 reads position 2 (7), bin 2 reads
    // 4 (5), and bins 3 and 4 read 6 and 8, past the end, so they hold 5.
    const float expected[] = {1, 7, 5, 5, 5};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ(f.out.mvValues[k], expected[k]) << k;
        EXPECT_FLOAT_EQ(f.outPha.mvValues[k], std::min(1.0f * static_cast<float>(k), 2.0f)) << k;
    }
    EXPECT_EQ(f.outPha.mCont, 15);

    // Another channel of a spectral-domain transposition is left as it is.
    WarpFixture c;
    c.proc.mChannel = 1;
    c.proc.mTransMode = 2;
    c.proc.setSize(8, 44100.0);
    c.load(in);
    c.warp(2.0, 100.f);
    // The untouched value of bin 1; the T = 2 map would have given 7. Both a non-zero channel and
    // a non-zero mode are needed for this exemption.
    EXPECT_EQ(c.out.mvValues[1], 3.f);

    WarpFixture none;
    none.proc.setSize(8, 44100.0);
    // Nothing was loaded, so the envelope has no values; that is checked before the factor is
    // looked at.
    EXPECT_THROW(none.warp(2.0, 100.f), tmx_2_99_122::LogicError);
}

TEST(EnvelopeWarp, LimitBelowWhichNothingMoves)
{
    // 200 Hz at 44.1 kHz, N = 1024, T = 0.5: g = 4.6439909; bins 0..4 stay, bin k above reads
    // g + (k - g)(256 - g)/(512 - g).
    WarpFixture f;
    f.proc.setSize(1024, 44100.0);
    f.proc.mEnvTransInHz = true;
    f.proc.mEnvTransLimit = 200.f;
    std::vector<float> in(513);
    for (std::size_t k = 0; k < in.size(); ++k)
        in[k] = static_cast<float>(std::sin(0.037 * static_cast<double>(k)) + 0.002 * static_cast<double>(k));
    f.load(in);
    // F0 is unknown here, which does not matter for a limit in Hz: the first-peak search is used
    // only when the limit is a factor.
    f.warp(0.5, -1.f);
    const double g = 1024.0 * 200.0 / 44100.0;
    ASSERT_EQ(f.out.mvValues.size(), 513);
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(f.out.mvValues[k], in[static_cast<std::size_t>(k)]) << k;
    // The upper segment runs from g to T * 512 = 256 on the source side; bin 5, for example, reads
    // position 4.820.
    for (int k = 5; k <= 512; k += 37)
        EXPECT_NEAR(f.out.mvValues[k], warpReadAt(in, g + (k - g) * (256.0 - g) / (512.0 - g)), 2e-5) << k;

    // A limit above Nyquist makes the target decrease: refused.
    f.proc.mEnvTransLimit = 30000.f;
    // The limit lands on bin 696.6, beyond the final target 512, so the targets run 0, 696.6, 512.
    EXPECT_THROW(f.warp(0.5, 100.f), tmx_2_99_122::ParameterFileError);
}

TEST(EnvelopeWarp, FactorLimitOfTheFirstPeakWithoutF0)
{
    // First peak of an exact parabola at bin 10.25; with the factor 2 the limit is bin 20.5.
    WarpFixture f;
    f.proc.setSize(64, 44100.0);
    f.proc.mEnvTransLimit = 2.f;
    std::vector<float> in(33);
    for (std::size_t k = 0; k < in.size(); ++k)
    {
        const double d = static_cast<double>(k) - 10.25;
        in[k] = static_cast<float>(-0.01 * d * d);
    }
    f.load(in);
    // With F0 negative and the limit a factor, the peak search finds bin 10, the parabola adds
    // 0.25, and 10.25 * 2 gives 20.5. The source end is 0.9 * 32 = 28.8.
    f.warp(0.9, -1.f);
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(f.out.mvValues[k], in[static_cast<std::size_t>(k)]) << k;
    const double g = 20.5;
    for (int k = 21; k <= 32; ++k)
        EXPECT_NEAR(f.out.mvValues[k], warpReadAt(in, g + (k - g) * (28.8 - g) / (32.0 - g)), 1e-4) << k;
}

TEST(EnvelopeWarp, WarpingPairsCombinedWithTheTransposition)
{
    // Pairs (source Hz, target Hz) 0 -> 0 and 2000 -> 4000 at 8 kHz, N = 8 (bins of 1 kHz):
    // bin k reads the envelope at k/2; with T = 2 the sources double and the map is the identity.
    pvtest::TempFile file("2\n0.0 0 0 2000 4000\n");
    WarpFixture f;
    // The pairs stay in Hz when loaded and become bins at each warp, so loading them before
    // setSize is fine.
    ASSERT_EQ(f.proc.mEnvWarping.fct_init(file.c_str(), true), 1);
    f.proc.setSize(8, 8000.0);
    const std::vector<float> in = {1, 3, 7, 2, 5};
    f.load(in);
    f.warp(1.0, 100.f);
    // In bins the targets are 0 and 4, the sources 0 and 2. Bin 1 reads position 0.5, midway
    // between 1 and 3, hence 2; bin 3 reads 1.5, hence 5.
    const float halfRate[] = {1, 2, 3, 5, 7};
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(f.out.mvValues[k], halfRate[k]) << k;
    // The factor multiplies a working copy rebuilt on each call, so the sources become 0 and 4
    // here and the loaded pairs keep their values.
    f.warp(2.0, 100.f);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(f.out.mvValues[k], in[static_cast<std::size_t>(k)]) << k;

    // Decreasing targets are refused.
    pvtest::TempFile bad("3\n0.0 0 0 1000 5000 2000 4000\n");
    WarpFixture b;
    ASSERT_EQ(b.proc.mEnvWarping.fct_init(bad.c_str(), true), 1);
    b.proc.setSize(8, 8000.0);
    b.load(in);
    // The targets are bins 0, 5 and 4. They are refused even at T = 1, because the plain-copy
    // shortcut applies only when no warping pairs are set.
    EXPECT_THROW(b.warp(1.0, 100.f), tmx_2_99_122::ParameterFileError);
}
