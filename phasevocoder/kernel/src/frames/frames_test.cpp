/*
 * Checks the frame classes on small hand-made frames: sizes and views, copying between classes,
 * clearing, frequency unwrapping and phase re-mapping. Expected numbers follow from the
 * interleaved layout, in which amplitudes sit at even and phases at odd indexes. Several tests
 * reuse one frame from step to step, so the order of the statements within them matters.
 */
#include "frames/connexion.h"
#include "frames/data_frame_ana.h"
#include "frames/fft_frame.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

const FloatAllocator alloc;

// An odd size makes the rounding visible: 513 values split into 257 amplitudes and 256 phases,
// while the complex view counts 255.
TEST(ConnectionFrame, SizesViewsAndLimit)
{
    DataFrame f(513, AMPPHASE, true, alloc);
    EXPECT_EQ(f.mLimit, 513);
    ASSERT_EQ(f.mBD.size(), 513);
    EXPECT_EQ(f.mAmp.size(), 257);
    EXPECT_EQ(f.mPha.size(), 256);
    EXPECT_EQ(f.mCplx.size(), 255);
    EXPECT_EQ(f.mAmp.stride(), 2);
    EXPECT_EQ(f.mPha.data(), f.mBD.data() + 1);
    EXPECT_TRUE(f.mFre.empty());
    for (float v : f.mBD)
        EXPECT_EQ(v, 0.0f);

    try
    {
        f.resize(600, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const tmx_2_99_122::TMXError& e)
    {
        EXPECT_STREQ(e.what(), "DataFrame::resize()::resize of connection to 600 exeeds connection limit 513\n");
        EXPECT_EQ(e.getCode(), -1);
        EXPECT_EQ(e.getType(), tmx_2_99_122::eTMXError);
    }
    // The refused resize has left the buffer alone; with force the same size is accepted and
    // becomes the new limit.
    EXPECT_EQ(f.mBD.size(), 513);
    f.resize(600, true);
    EXPECT_EQ(f.mLimit, 600);
    EXPECT_EQ(f.mBD.size(), 600);
    EXPECT_EQ(f.mPha.size(), 300);

    // The smallest buffer: a single value is an amplitude with no phase and no complex bin.
    DataFrame c(8, TMX_COMPLEX, false, alloc);
    c.resize(1, false);
    EXPECT_EQ(c.mAmp.size(), 1);
    EXPECT_EQ(c.mPha.size(), 0);
    EXPECT_EQ(c.mCplx.size(), 0);
}

// The code decides which per-bin vectors get a size, at one element for every two buffer values:
// 1026 gives 513.
TEST(ConnectionFrame, FrequenciesFollowTheCode)
{
    DataFrame f(1026, AMPFREQ, false, alloc);
    EXPECT_EQ(f.mFre.size(), 513);
    EXPECT_TRUE(f.mFreSized);
    EXPECT_TRUE(f.mPhaseLock.empty());
    // Changing the code by hand does not take mFre away, since mFreSized remembers that it was
    // sized; it goes on following the buffer, 800 / 2 = 400.
    f.mCode = AMPPHASE;
    f.resize(800, false);
    EXPECT_EQ(f.mFre.size(), 400); // still sized: mFreSized stays

    DataFrame m(66, eMULTI_REP, true, alloc);
    EXPECT_EQ(m.mFre.size(), 33);
    EXPECT_EQ(m.mPhaseLock.size(), 33);

    // Code 0 only reserves room, so a later change to a code with frequencies finds the capacity
    // for 33 bins in place.
    DataFrame none(66, 0, true, alloc);
    EXPECT_TRUE(none.mFre.empty());
    EXPECT_GE(none.mFre.capacity(), 33);
    EXPECT_GE(none.mBinClass.capacity(), 33);
    EXPECT_GE(none.fhead.mvBinShift.capacity(), 33);
}

TEST(ConnectionFrame, HeaderDefaults)
{
    FrameHeader h(true);
    EXPECT_EQ(h.mF0, -1.0);
    EXPECT_EQ(h.mVUF, -4.0);
    EXPECT_EQ(h.mGCI, -1.0);
    EXPECT_EQ(h.mAmpScale, 1.0f);
    EXPECT_EQ(h.mLastClassBin, -1);
    EXPECT_EQ(h.mEnvTransp, 1.0);
    EXPECT_EQ(h.mPhaseRemap, 0);
    EXPECT_TRUE(h.mHasExt);
    try
    {
        // The test looks for the text inside the message, leaving the prefix open.
        h.throwError("where::", "cannot retrieve extended header info\n");
    }
    catch (const tmx_2_99_122::TMXError& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot retrieve extended header info"), std::string::npos);
    }
}

TEST(ConnectionFrame, AssignmentCopiesIntoOwnStorage)
{
    DataFrame src(34, eMULTI_REP, false, alloc);
    src.mBD[3] = 2.5f;
    src.mFre[1] = 100.0f;
    src.mPhaseLock[2] = -1;
    src.fhead.mInTime = 1.5;
    src.fhead.mF0 = 220; // the extended part of a frame without it is never copied
    src.mIsZero = true;

    // The receiving frame's mHasExt decides about the extended header: this one takes the 220
    // although the source lacks the flag, while noExt below keeps its 99 although its source has
    // it.
    DataFrame withExt(10, SIGNAL, true, alloc);
    withExt.fhead.mF0 = 99;
    withExt.assignTo(src);
    EXPECT_EQ(withExt.mBD.size(), 34);
    EXPECT_EQ(withExt.mBD[3], 2.5f);
    // The buffers must be distinct and the views must follow the new one; a view copied as it is
    // would still point into src.
    EXPECT_NE(withExt.mBD.data(), src.mBD.data());
    EXPECT_EQ(withExt.mAmp.data(), withExt.mBD.data());
    EXPECT_EQ(withExt.mPha.size(), 17);
    EXPECT_EQ(withExt.mFre[1], 100.0f);
    EXPECT_EQ(withExt.mPhaseLock[2], -1);
    EXPECT_EQ(withExt.mCode, eMULTI_REP);
    EXPECT_EQ(withExt.fhead.mInTime, 1.5);
    EXPECT_EQ(withExt.fhead.mF0, 220); // the source's extended part, as it stands
    EXPECT_TRUE(withExt.mIsZero);

    DataFrame noExt(10, SIGNAL, false, alloc);
    noExt.fhead.mF0 = 99;
    DataFrame ext(10, SIGNAL, true, alloc);
    ext.fhead.mF0 = 7;
    noExt.assignTo(ext);
    EXPECT_EQ(noExt.fhead.mF0, 99);

    // Assigning a frame to itself must leave its content intact.
    withExt.assignTo(withExt);
    EXPECT_EQ(withExt.mBD[3], 2.5f);

    std::unique_ptr<DataFrame> copy(src.clone());
    EXPECT_EQ(copy->mBD[3], 2.5f);
    EXPECT_FALSE(copy->fhead.mHasExt);
}

TEST(ConnectionFrame, ClearingAndMetaSwap)
{
    DataFrame f(34, eMULTI_REP, true, alloc);
    f.mBD[0] = 1;
    f.mFre[0] = 2;
    f.mBinClass.assign(5, 0);
    f.mTransBins.assign(5, false);
    // Clearing zeroes the buffer and the frequencies at their old sizes, 34 and 17, but empties
    // the meta vectors.
    f.clearData();
    EXPECT_TRUE(f.mIsZero);
    EXPECT_EQ(f.mBD.size(), 34);
    EXPECT_EQ(f.mBD[0], 0.0f);
    EXPECT_EQ(f.mFre.size(), 17);
    EXPECT_EQ(f.mFre[0], 0.0f);
    EXPECT_TRUE(f.mPhaseLock.empty());
    EXPECT_TRUE(f.mBinClass.empty());
    EXPECT_TRUE(f.mTransBins.empty());

    // The frames have 17 and 10 bins, so each ends up with meta vectors that do not fit its own
    // buffer. swapMeta makes no size check.
    DataFrame a(34, eMULTI_REP, false, alloc), b(20, AMPPHASE, false, alloc);
    a.mBinClass.assign(3, 0);
    b.mChanLock.assign(4, 0);
    a.swapMeta(b); // mismatched sizes: swapped all the same
    EXPECT_EQ(a.mChanLock.size(), 4);
    EXPECT_EQ(b.mBinClass.size(), 3);
    EXPECT_EQ(b.mPhaseLock.size(), 17);
}

TEST(FftFrameTest, NewFramesAndAmplitudePhaseViews)
{
    FftFrame f(1026, alloc);
    EXPECT_EQ(f.mFrameClass, eFrameFftFrame);
    EXPECT_EQ(f.mCode, eMULTI_REP);
    EXPECT_EQ(f.mWinEnergyNorm, -1.0f);
    EXPECT_TRUE(f.fhead.mHasExt);

    // The argument is the FFT size: 8 gives 8 + 2 = 10 values, that is 5 bins with an amplitude
    // and a phase each.
    f.initAmpPha(8, true, true);
    EXPECT_EQ(f.mAmpPha.size(), 10);
    EXPECT_EQ(f.mAmp.size(), 5);
    EXPECT_EQ(f.mPha.size(), 5);
    EXPECT_EQ(f.mPha.data(), f.mAmpPha.data() + 1);
    f.initAmpPha(8, true, false);
    EXPECT_EQ(f.mPha.size(), 0);
    EXPECT_EQ(f.mPha.stride(), 1);
}

TEST(FftFrameTest, AssignmentBetweenFrameClasses)
{
    FftFrame src(18, alloc);
    src.resize(18, false);
    src.mCplx.resize(9);
    // Resizing mCplx does not touch the base's complex view, so it is set by hand here, after the
    // resize.
    src.spectrumView() = zorevi::Container::VectorRange<zorevi::cplx<float>>(src.mCplx.data(), 9);
    src.initAmpPha(8, true, true);
    src.mAmpPha[2] = 4.0f;
    src.mFreqReass.resize(9);
    src.mWinEnergyNorm = 0.25f;

    // Goes through the copy constructor, which has to give the copy views into its own vectors.
    FftFrame copy(src);
    EXPECT_EQ(copy.mAmp.size(), 5);
    EXPECT_EQ(copy.mPha.size(), 5);
    EXPECT_EQ(copy.mAmp.data(), copy.mAmpPha.data());
    EXPECT_EQ(copy.mPha.data(), copy.mAmpPha.data() + 1);
    // Amplitude 1 is element 2 of the interleaved vector, hence the 4 written there above.
    EXPECT_EQ(copy.mAmp[1], 4.0f);
    // A write to the copy must not reach the source.
    copy.mAmpPha[2] = 1.0f;
    EXPECT_EQ(src.mAmpPha[2], 4.0f);
    EXPECT_EQ(copy.spectrumView().size(), 9);
    EXPECT_EQ(copy.spectrumView().data(), copy.mCplx.data());
    EXPECT_EQ(copy.mWinEnergyNorm, 0.25f);
    EXPECT_EQ(copy.mFreqReass.size(), 9);

    // A view switched off in the source has to stay off in the clone, even though the interleaved
    // vector still holds 10 values.
    src.initAmpPha(8, true, false);
    std::unique_ptr<FftFrame> noPha(src.clone());
    EXPECT_EQ(noPha->mAmp.size(), 5);
    EXPECT_EQ(noPha->mPha.size(), 0);

    // A source of another class has no spectra to give, so the ones left from the earlier copy
    // must go. The code is taken over from the source as well.
    DataFrame plain(18, TMX_COMPLEX, true, alloc);
    copy.assignTo(plain);
    EXPECT_TRUE(copy.mCplx.empty());
    EXPECT_TRUE(copy.mAmpPha.empty());
    EXPECT_TRUE(copy.mFreqReass.empty());
    EXPECT_EQ(copy.mWinEnergyNorm, -1.0f);
    EXPECT_EQ(copy.mAmp.size(), 0);
    EXPECT_EQ(copy.mAmp.stride(), 1);
    EXPECT_EQ(copy.mCode, TMX_COMPLEX);

    // Every pair of classes assigns both ways.
    DataFrameAna ana(18, eMULTI_REP, alloc);
    ana.mPeakBins.push_back(3);
    FftFrame fromAna(ana);
    EXPECT_EQ(fromAna.mBD.size(), 18);
    DataFrameAna fromFft(src);
    EXPECT_TRUE(fromFft.mPeakBins.empty());
    // The class code belongs to the object and is not copied; taking it over would make hasAnaPart
    // wrong for the new frame.
    EXPECT_EQ(fromFft.mFrameClass, eFrameDataFrameAna);
    DataFrame fromAnaPlain(ana);
    EXPECT_EQ(fromAnaPlain.mFrameClass, eFrameDataFrame);
    src.assignTo(src);
    EXPECT_EQ(src.mAmp.size(), 5);
}

TEST(AnalysisFrame, AssignmentAndClearing)
{
    DataFrameAna a(66, eMULTI_REP, alloc);
    EXPECT_EQ(a.mFrameClass, eFrameDataFrameAna);
    // With 66 values the bins come to 66 / 2 = 33 and the region bounds to 66 / 4 + 4 = 20.
    EXPECT_GE(a.mvOriCplx.capacity(), 33);
    EXPECT_GE(a.mEnv.mvValues.capacity(), 66);
    EXPECT_GE(a.mRegionBounds.capacity(), 20);
    a.mEnerNormFact = 3;
    a.mPeakBins.push_back(5);
    a.mEnv.mvValues.resize(4);
    a.mEnv.mCont = 15;
    a.mEnv.mLog = 1;
    a.mEnvModVals.k = 7;
    a.mvOriCplx.resize(2);

    DataFrameAna b(a);
    EXPECT_EQ(b.mEnerNormFact, 3);
    EXPECT_EQ(b.mPeakBins.size(), 1);
    EXPECT_EQ(b.mEnv.mvValues.size(), 4);
    EXPECT_EQ(b.mEnv.mCont, 15);
    EXPECT_TRUE(b.mEnv.isLog());
    EXPECT_EQ(b.mEnvModVals.k, 7);

    // This source has no analysis part, so the assignment must reset everything b took from a.
    DataFrame plain(66, AMPPHASE, false, alloc);
    b.assignTo(plain);
    EXPECT_EQ(b.mEnerNormFact, -1.0f);
    EXPECT_TRUE(b.mPeakBins.empty());
    EXPECT_TRUE(b.mEnv.mvValues.empty());
    EXPECT_TRUE(b.mvOriCplx.empty());
    EXPECT_EQ(b.mEnv.mCont, 15); // components keep their mask
    EXPECT_EQ(b.mEnvModVals.k, 0);
    EXPECT_EQ(b.mEnvModVals.a, -1.0f);

    // A frame of class 3 (the analysis queue frame) carries the analysis part too.
    a.mFrameClass = eFrameAnaFrame;
    // The cast in assignTo holds here because a is still a DataFrameAna object; only its code was
    // changed.
    b.assignTo(a);
    EXPECT_EQ(b.mPeakBins.size(), 1);
}

// W is 44100 / 256 = 172.27 Hz. The frequencies rise by 10 Hz per bin, so a jump counts as a wrap
// above 10 + 86.13 = 96.13 Hz.
TEST(AnalysisFrame, UnwrapFrequencies)
{
    DataFrameAna f(34, AMPFREQ, alloc);
    f.fhead.mSampleRate = 44100;
    f.fhead.mDisplacement = 256;
    const float W = 172.265625f;
    // One peak at bin 8, region 0 .. 16 (N = 32: T = 32/512 bins, every region is wide enough).
    for (int j = 0; j < 17; ++j)
        f.mFre[j] = 1000 + 10 * (j - 8);
    f.mFre[5] = f.mFre[6] - 200; // 200 Hz below its corrected upper neighbour: raised by W
    // Bin 11 is at 1030 Hz, so bin 12 starts at 1280 and is lowered to 1107.73.
    f.mFre[12] = f.mFre[11] + 250;
    f.mPeakBins = {8};
    // The first bound differs from the peak bin 8, which keeps the peak in play; the region itself
    // comes from mRegionBounds2.
    f.mRegionBounds = {1, 17};
    f.mRegionBounds2 = {0, 17};
    auto before = f.mFre;
    f.unwrapFreqs(32);
    EXPECT_FLOAT_EQ(f.mFre[5], before[5] + W);
    EXPECT_FLOAT_EQ(f.mFre[12], before[12] - W);
    // Bin 4 at 960 Hz is compared with the corrected 952.27 Hz of bin 5, lies above it and is
    // therefore not raised.
    EXPECT_EQ(f.mFre[4], before[4]);

    // A first peak on the first boundary is left alone; so are skipped or empty frames.
    f.mFre = before;
    // Now the first bound equals the only peak, which leaves no peak to work on.
    f.mRegionBounds = {8, 17};
    f.unwrapFreqs(32);
    EXPECT_EQ(f.mFre, before);
    f.mRegionBounds = {1, 17};
    f.fhead.mSkipUnwrap = true;
    f.unwrapFreqs(32);
    EXPECT_EQ(f.mFre, before);
}

// One peak at bin 44, moved up by 3, is mapped in both modes, and a second frame then uses the
// per-bin map.
TEST(AnalysisFrame, PhaseReMapping)
{
    DataFrameAna f(1026, AMPFREQ, alloc);
    f.fhead.mvBinShift.resize(513);
    f.fhead.mvBinShift[44] = 3;
    f.mvOriCplx_Sin.resize(513);
    f.mvOriCplx_Sin[44] = {1.0f, 0.0f};
    f.mPeakBins = {44};
    f.mRegionBounds2 = {40, 48};
    zorevi::Container::ZorEVIVectorDC<int> map;

    // At 10 Hz per bin the peak lies at 440 Hz, harmonic 2 of 220, so the shift lands in map[2]
    // and map[0] holds the harmonic mark.
    f.fhead.mF0 = 220;
    f.prepPhaseReMap(map, 10.0f);
    ASSERT_EQ(map.size(), 513);
    for (int j = 0; j < 513; ++j)
        EXPECT_EQ(map[j], j == 0 ? -1 : j == 2 ? -3 : 0) << j;

    // Without an F0 the map is per bin: the region 40 .. 47 moves to 43 .. 50, and each of those
    // bins points back by 3.
    f.fhead.mF0 = -1;
    f.prepPhaseReMap(map, 10.0f);
    for (int j = 0; j < 513; ++j)
        EXPECT_EQ(map[j], j >= 43 && j <= 50 ? -3 : 0) << j;

    // The next frame: a peak at bin 43, region 40 .. 48, no shift: V[40..47] take V[37..44].
    DataFrameAna next(1026, AMPFREQ, alloc);
    next.fhead.mvBinShift.resize(513);
    next.mvOriCplx_Sin.resize(513);
    next.mvOriCplx_Sin[43] = {0.5f, 0.5f};
    next.mPeakBins = {43};
    next.mRegionBounds2 = {40, 48};
    // Each value equals its index, so a re-mapped bin shows directly which bin it was read from.
    zorevi::Container::ZorEVIVector<float> v(513), work;
    for (int i = 0; i < 513; ++i)
        v[i] = float(i);
    // The default mF0 of -1 in this frame matches the per-bin map built last. The offset is
    // map[43] + 0 = -3.
    next.reMapPhaseBins(map, v, work, 10.0f);
    for (int i = 0; i < 513; ++i)
        EXPECT_EQ(v[i], i >= 40 && i < 48 ? float(i - 3) : float(i)) << i;

    // A peak without a sinusoid is never re-mapped.
    next.mvOriCplx_Sin[43] = {0.0f, 0.0f};
    // The other vector type, which also exercises the second instantiation of the template.
    zorevi::Container::ZorEVIVectorDC<float> w(513);
    w[40] = 5;
    next.reMapPhaseBins(map, w, work, 10.0f);
    EXPECT_EQ(w[40], 5);

    // The constructor only reserves mvOriCplx_Sin, so its size is 0 and both halves throw before
    // changing anything; w keeps its 5.
    DataFrameAna empty(1026, AMPFREQ, alloc);
    EXPECT_THROW(empty.prepPhaseReMap(map, 10.0f), tmx_2_99_122::InternalError);
    EXPECT_THROW(empty.reMapPhaseBins(map, w, work, 10.0f), tmx_2_99_122::InternalError);
    EXPECT_EQ(w[40], 5);
}

// The factory's frame is a plain one with the size as its limit, and the printout reports the 66
// values as 33 amplitudes and 33 phases.
TEST(ConnectionFrame, FactoryAndPrintout)
{
    std::unique_ptr<DataFrame> f(new_connexion(66, AMPFREQ, true, alloc));
    EXPECT_EQ(f->mLimit, 66);
    EXPECT_EQ(f->mFre.size(), 33);
    EXPECT_EQ(f->mFrameClass, eFrameDataFrame);
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    f->fhead.mInTime = 0.5;
    print_connexion(*f);
    const std::string out = pvtest::takeCaptured();
    EXPECT_NE(out.find("mBD size 66"), std::string::npos) << out;
    EXPECT_NE(out.find("mAmp size 33"), std::string::npos) << out;
    EXPECT_NE(out.find("mPha size 33"), std::string::npos) << out;
    EXPECT_NE(std::string(version_connexion()), "");
}

} // namespace
