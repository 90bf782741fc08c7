// Frame access: user data, the transposition curve and its mean, filtering, silencing and the
// errors of frames that lack what is asked of them.

#include "tmx/tmx_frame_access.h"

#include "globals/globals.h"
#include "tmx/tmx_cf_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace tmx_2_99_122;

namespace {

// Lets a unique_ptr release frames through destroyDataFrame, also when a failing ASSERT leaves the
// test early.
struct FrameDeleter {
    void operator()(DataFrame* f) const { destroyDataFrame(f); }
};
using FramePtr = std::unique_ptr<DataFrame, FrameDeleter>;

// An analysis frame whose amplitude spectrum has bins values.
FramePtr frameWithBins(int bins) {
    FramePtr f(createDataFrame());
    // allocateFrameContent takes twice the number of amplitude bins: 5 bins need a size of 10.
    allocateFrameContent(f.get(), 2 * bins);
    return f;
}

// A transposition curve of factors at times (s), with dilation values.
void frameSetCurve(DataFrame& f, std::vector<double> factors, std::vector<double> times, std::vector<double> dilation) {
    // The three lists are sized independently of each other, so a test can also build a curve
    // whose factors and times differ in number.
    FrameHeader& h = f.fhead;
    h.mvTransp.resize(static_cast<int>(factors.size()));
    h.origTimes.resize(static_cast<int>(times.size()));
    h.mvDilation.resize(static_cast<int>(dilation.size()));
    for (std::size_t i = 0; i < factors.size(); ++i) h.mvTransp[static_cast<int>(i)] = factors[i];
    for (std::size_t i = 0; i < times.size(); ++i) h.origTimes[static_cast<int>(i)] = times[i];
    for (std::size_t i = 0; i < dilation.size(); ++i) h.mvDilation[static_cast<int>(i)] = dilation[i];
}

// Copies the curve into a standard vector so that a single EXPECT_EQ compares length and values
// together.
std::vector<double> frameFactors(const DataFrame& f) {
    std::vector<double> v;
    for (int i = 0; i < f.fhead.mvTransp.size(); ++i) v.push_back(f.fhead.mvTransp[i]);
    return v;
}

// Returns the text of the TMXError that f throws, location and message joined, or "(none)" when
// nothing is thrown. Other exception types pass through and fail the test.
template <class F>
std::string frameError(F f) {
    try {
        f();
    } catch (const TMXError& e) {
        return e.what();
    }
    return "(none)";
}

}  // namespace

TEST(FrameAccess, UserDataHoldsFiveValuesAndCopiesWhatTheFrameHas) {
    EXPECT_EQ(getUserDataCapacity(), 5);
    FramePtr f(createDataFrame());
    f->fhead.mvUserData.resize(3);
    for (int i = 0; i < 3; ++i) f->fhead.mvUserData[i] = 0.5 * (i + 1);
    // Filled with 9 so that an element written beyond the frame's three values would show up; the
    // comparison below includes the fourth one for this.
    double out[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(getUserData(f.get(), out, 10), 3);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{0.5, 1.0, 1.5, 9}));
    EXPECT_EQ(getUserData(f.get(), out, 2), 2);
    EXPECT_EQ(getUserData(f.get(), out, -1), 0);

    EXPECT_EQ(frameError([&] { getUserData(nullptr, out, 1); }), "tmx::getUserData::called with uninitialized frame handle");
    // Built without the extended header, which is where user data lives, so the request is refused
    // and does not return 0 values.
    DataFrame plain(false, FloatAllocator());
    EXPECT_EQ(frameError([&] { getUserData(&plain, out, 1); }), "tmx::getUserData::called with incompatible frame type");
}

TEST(FrameAccess, MeanReciprocalFactorOfACurve) {
    struct Case {
        std::vector<double> f, t;
        double mean;
    };
    // Closed forms: the time-weighted mean of 2 / (f(i-1) + f(i)).
    for (const Case& c : {Case{{1, 2}, {0, 1}, 2.0 / 3.0}, Case{{1, 2, 1}, {0, 1, 3}, (2.0 / 3.0 + 2 * 2.0 / 3.0) / 3},
                          Case{{2, 2, 2}, {0, 1, 2}, 0.5}, Case{{1, 3}, {0.5, 0.5}, 1.0},
                          // One point is its own transposition; no point, none.
                          Case{{4}, {0.2}, 0.25}, Case{{}, {}, 1.0}}) {
        // The empty case hands over pointers that may be null, which works because the function
        // returns before reading either array.
        EXPECT_NEAR(meanReciprocalFactor(c.f.data(), c.t.data(), static_cast<int>(c.f.size()), 1.0), c.mean, 1e-15);
    }
    // A sum that overflows takes the later factor instead of a vanishing mean.
    const double huge[] = {1e308, 1.5e308}, t[] = {0, 1};
    // 1e308 + 1.5e308 exceeds the double range, so the interval's weight becomes 2 / infinity = 0
    // and is replaced by 1.5e308; over a span of 1 this is the result itself.
    EXPECT_EQ(meanReciprocalFactor(huge, t, 2, 1.0), 1.5e308);
}

TEST(FrameAccess, PitchTranspositionBecomesAStraightLineAndKeepsTheEnvelope) {
    FramePtr f(createDataFrame());
    // The identity case: old and new means are both 1, so neither the envelope factor nor the
    // dilation values may move.
    frameSetCurve(*f, {1, 1, 1}, {0, 0.01, 0.02}, {1, 1.5});
    setFramePitchTransposition(f.get(), 0, 0, 0);
    EXPECT_EQ(frameFactors(*f), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(f->fhead.mEnvTransp, 1.0);
    EXPECT_EQ(f->fhead.mvDilation[1], 1.5);

    // 1200 cents at both ends: every factor 2, new mean N = 0.5, the envelope factor grows by
    // R / N = 2 so that the envelope stays where it was.
    struct Case {
        int mode;
        double dilationScale;
    };
    for (const Case c : {Case{0, 2.0}, Case{1, 1.0}, Case{2, 1.0}}) {
        // The call rewrites the curve and multiplies the dilation and the envelope factor in
        // place, so each mode has to start from fresh values.
        frameSetCurve(*f, {1, 1, 1}, {0, 0.01, 0.02}, {1, 1.5});
        f->fhead.mEnvTransp = 1;
        setFramePitchTransposition(f.get(), c.mode, 1200, 1200);
        EXPECT_EQ(frameFactors(*f), (std::vector<double>{2, 2, 2}));
        EXPECT_DOUBLE_EQ(f->fhead.mEnvTransp, 2.0);
        // With R = 1 and N = 0.5, mode 0 scales by 2. Mode 1 ignores both means, as neither lies
        // above 1, and mode 2 does not scale at all.
        EXPECT_DOUBLE_EQ(f->fhead.mvDilation[1], 1.5 * c.dilationScale) << c.mode;
        EXPECT_NEAR(getPitchTransposition(f.get()), 1200, 1e-9);
        // The mean of the new curve is 0.5 and the envelope factor 2; their product 1 stands for 0
        // cents.
        EXPECT_NEAR(getEnvTransposition(f.get()), 0, 1e-9);
    }

    // A glide from 0 to 1200 cents: linear in time, N = 2/3.
    frameSetCurve(*f, {1, 1, 1}, {0, 0.01, 0.02}, {1});
    f->fhead.mEnvTransp = 1;
    setFramePitchTransposition(f.get(), 1, 0, 1200);
    // The middle point lies at half the time span: 1 + (2 - 1) x 0.01 / 0.02 = 1.5.
    EXPECT_EQ(frameFactors(*f), (std::vector<double>{1, 1.5, 2}));
    // The old mean 1 divided by the new mean 2/3.
    EXPECT_DOUBLE_EQ(f->fhead.mEnvTransp, 1.5);
    // Starts at -1 so that the 0 cents expected below must have been written by the call.
    double first = -1;
    EXPECT_NEAR(getPitchTransposition(f.get(), &first), 1200, 1e-9);
    EXPECT_NEAR(first, 0, 1e-12);

    // A downward curve raises the dilation values in the automatic mode: R = 2 at -1200 cents.
    frameSetCurve(*f, {0.5, 0.5}, {0, 0.01}, {1});
    setFramePitchTransposition(f.get(), 1, 0, 0);
    // R = 2 counts because it lies above 1, and N = 1 adds nothing, so the dilation value 1
    // becomes 2.
    EXPECT_DOUBLE_EQ(f->fhead.mvDilation[0], 2.0);

    frameSetCurve(*f, {}, {}, {});
    EXPECT_NE(frameError([&] { setFramePitchTransposition(f.get(), 0, 100, 100); }).find("nothing to interpolate"),
              std::string::npos);
    frameSetCurve(*f, {1, 1}, {0}, {});
    // Two factors against one time: the length check of the shared mean refuses the curve before
    // it is read.
    EXPECT_NE(frameError([&] { getEnvTransposition(f.get()); }), "(none)");
    double start = 0;
    // start holds 0, yet the call throws: passing the pointer is enough.
    EXPECT_EQ(frameError([&] { getEnvTransposition(f.get(), &start); }),
              "getEnvTransposition: startval argument no longer supported");
}

TEST(FrameAccess, FilterMultipliesSpectraEnvelopeAndPeaks) {
    const int K = 5;
    FramePtr f = frameWithBins(K);
    ASSERT_EQ(f->mAmp.size(), K);
    auto& a = static_cast<DataFrameAna&>(*f);
    for (int k = 0; k < K; ++k) f->mAmp[k] = 1.0f + static_cast<float>(k);
    // One value shorter than the spectrum, to check that the filter extends the envelope.
    a.mEnv.mvValues.resize(K - 1);
    a.mEnv.mvValues.fill(1.0f);
    // A zero stays zero under multiplication, so this bin shows the floor at work.
    a.mEnv.mvValues[1] = 0.0f;
    a.mvPeakPar1.resize(5);
    a.mvPeakPar2.resize(5);
    // One peak for each path, in the ascending order the filter relies on: below 0, at DC, exactly
    // on bin 2, between bins 2 and 3, and above 0.5.
    const double freq[] = {-1, 0.0, 0.25, 0.3, 0.6};
    for (int i = 0; i < 5; ++i) {
        a.mvPeakPar1[i] = freq[i];
        a.mvPeakPar2[i] = 2;
    }
    a.mvOriCplx.resize(K - 1);
    for (int j = 0; j < K - 1; ++j) a.mvOriCplx[j] = zorevi::cplx<float>(1.0f, -1.0f);

    const float filter[K] = {1, 2, 3, 4, 5};
    filterFrame(f.get(), filter, K);
    for (int k = 0; k < K; ++k) EXPECT_EQ(f->mAmp[k], (1.0f + k) * filter[k]);
    ASSERT_EQ(a.mEnv.mvValues.size(), K);
    EXPECT_EQ(a.mEnv.mvValues[0], 1.0f);
    EXPECT_EQ(a.mEnv.mvValues[1], 1.17549435e-36f);  // the linear floor
    EXPECT_EQ(a.mEnv.mvValues[4], 5.0f);               // a new value starts neutral
    // Peaks: below 0 by the DC value, then interpolated at f x (2 size - 2), above 0.5 by the last.
    const double expected[] = {2, 2, 6, 2 * (0.4 * 4 + 0.6 * 3), 10};
    // The peak at 0.3 falls on position 2.4 and is scaled by 0.4 x 4 + 0.6 x 3 = 3.4, from 2 to
    // 6.8. A tolerance is needed because the position is computed in float.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(a.mvPeakPar2[i], expected[i], 1e-5) << i;
    // Complex values: DC real by the first, Nyquist (imaginary part of element 0) by the last.
    EXPECT_EQ(a.mvOriCplx[0].real(), 1.0f);
    EXPECT_EQ(a.mvOriCplx[0].imag(), -5.0f);
    // From element 1 on, both parts take the filter value of their own index: element 2 is
    // multiplied by 3 and element 3 by 4.
    EXPECT_EQ(a.mvOriCplx[2].real(), 3.0f);
    EXPECT_EQ(a.mvOriCplx[3].imag(), -4.0f);

    // Log envelopes add the filter's logarithm, floored.
    a.mEnv.mLog = 1;
    // 0 is the logarithm of 1, so after filtering each bin holds the logarithm of its filter
    // value, or the floor.
    a.mEnv.mvValues.fill(0.0f);
    const double zeroAt2[K] = {1, 1, 0, 1, std::exp(1.0)};
    // This call uses double coefficients and so covers the second instantiation. The zero at bin 2
    // gives minus infinity before the floor, and e at bin 4 adds 1.
    filterFrame(f.get(), zeroAt2, K);
    EXPECT_EQ(a.mEnv.mvValues[2], std::log(1.17549435e-36f));
    EXPECT_NEAR(a.mEnv.mvValues[4], 1.0f, 1e-6);
}

TEST(FrameAccess, FilterRefusesShortAndMismatchedFilters) {
    FramePtr f = frameWithBins(4);
    for (int k = 0; k < 4; ++k) f->mAmp[k] = 1.0f;
    const float filter[4] = {2, 2, 2, 2};
    EXPECT_EQ(frameError([&] { filterFrame(f.get(), filter, 3); }),
              "filterFrame::filter size 3 does not match internal dataframe size 4\n");
    // Sizes below 2 are refused before the comparison with the frame, so they give the other
    // message even though they also differ from 4.
    for (int size : {1, 0, -3}) {
        EXPECT_NE(frameError([&] { filterFrame(f.get(), filter, size); }).find("at least 2 are needed"),
                  std::string::npos);
    }
    // The type must be spelled out, since it cannot be deduced from nullptr.
    EXPECT_NE(frameError([&] { filterFrame<float>(f.get(), nullptr, 4); }), "(none)");
    // None of the refused calls may have scaled a single amplitude.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f->mAmp[k], 1.0f);

    // Two bins: the complex values take the first value from element 1 on.
    FramePtr two = frameWithBins(2);
    auto& a = static_cast<DataFrameAna&>(*two);
    // The packed spectra are given different lengths on purpose, one element and two, because the
    // filter handles each by its own length.
    a.mvOriCplx.resize(1);
    a.mvOriCplx_Sin.resize(2);
    a.mvOriCplx_Sin.fill(zorevi::cplx<float>(1.0f, 1.0f));
    const float pair[2] = {3, 7};
    filterFrame(two.get(), pair, 2);
    // Element 0 takes the first value for its real part and the last one for its imaginary part.
    EXPECT_EQ(a.mvOriCplx_Sin[0], zorevi::cplx<float>(3.0f, 7.0f));
    EXPECT_EQ(a.mvOriCplx_Sin[1], zorevi::cplx<float>(3.0f, 3.0f));
}

TEST(FrameAccess, SetToZeroSilencesOnce) {
    FramePtr f = frameWithBins(4);
    auto& a = static_cast<DataFrameAna&>(*f);
    for (int k = 0; k < 4; ++k) f->mAmp[k] = 1.0f;
    a.mEnv.mvValues.resize(4);
    a.mEnv.mvValues.fill(3.0f);
    a.mvOriCplx.resize(3);
    a.mvOriCplx.fill(zorevi::cplx<float>(1.0f, 1.0f));
    a.mvPeakPar1.resize(2);
    setToZero(f.get());
    EXPECT_TRUE(isZeroFrame(f.get()));
    EXPECT_EQ(f->mAmp[3], 0.0f);
    // Silence sets a linear envelope to its neutral value 1, not to 0.
    EXPECT_EQ(a.mEnv.mvValues[2], 1.0f);
    EXPECT_EQ(a.mvOriCplx[1], zorevi::cplx<float>());
    EXPECT_EQ(a.mvPeakPar1.size(), 0);
    // Already silent: nothing changes.
    f->mAmp[0] = 5.0f;
    // The frame is still marked silent although an amplitude was written, so this call returns at
    // once.
    setToZero(f.get());
    EXPECT_EQ(f->mAmp[0], 5.0f);
}

TEST(FrameAccess, HeaderGettersAndFramesWithoutAnalysis) {
    FramePtr f(createDataFrame());
    f->fhead.mInTime = 1.25;
    f->fhead.mWindowLength = 1024;
    f->fhead.mVUF = 3000;
    EXPECT_EQ(getInTime(f.get()), 1.25);
    EXPECT_EQ(getWindowSize(f.get()), 1024);
    // Reading it succeeds because a frame from createDataFrame has the extended header.
    EXPECT_EQ(getVUFreq(f.get()), 3000);
    EXPECT_FALSE(isTransientFrame(f.get()));

    FramePtr copy(createDataFrame());
    EXPECT_EQ(copyDataFrame(f.get(), copy.get()), copy.get());
    EXPECT_EQ(getInTime(copy.get()), 1.25);

    // A local object without extended header and analysis parts; it is not handed to
    // destroyDataFrame, which would delete it.
    DataFrame plain(false, FloatAllocator());
    EXPECT_EQ(getWindowSize(&plain), 0);
    EXPECT_EQ(frameError([&] { getVUFreq(&plain); }),
              "getVUFreq:: DataFrame does not contain a vuf analysis\ncannot retrieve extended header info\n");
    EXPECT_EQ(frameError([&] { getGCI(&plain); }),
              "getGCI:: DataFrame does not contain a GCI analysis\ncannot retrieve extended header info\n");
    EXPECT_EQ(frameError([&] { getEnvAmp<float>(&plain); }), "getEnvAmp:: DataFrame does not contain an Envelope\n");
    EXPECT_EQ(frameError([&] { getAmp<float>(nullptr); }), "getAmp:: called with uninitialized DataFrame\n");
    destroyDataFrame(nullptr);

    float env[3] = {1, 2, 3};
    // Comparing the pointers shows that the array is scaled in place and returned, not copied.
    EXPECT_EQ(scalePhaEnv(env, 3, 0.5), env);
    EXPECT_EQ(env[2], 1.5f);
}

TEST(FrameAccess, ProcessorStoresUserDataAndGivesItsTranspositionMode) {
    // tmx_deinit as the deleter releases the processor even when an assertion ends the test early.
    std::unique_ptr<TMX_handleS, void (*)(TMX_handleS*)> p(
        tmx_init_cf_transform_sr(1, 2048, 0, 44100, 44100, 512, 1200, 4, CF_TRANSPOSE | CF_KEEP_ENVELOPE, 0, 1),
        tmx_deinit);
    ASSERT_TRUE(p);
    Globals& g = *static_cast<Globals*>(static_cast<TMXConfigInfo*>(p.get())->handle);
    // Six elements, so that the call with a count of 6 is refused for its size while its data is
    // real.
    const double five[6] = {1, 2, 3, 4, 5, 6};
    setUserData(p.get(), five, 5);
    ASSERT_EQ(g.userData.size(), 5);
    EXPECT_EQ(g.userData[4], 5.0);
    EXPECT_EQ(frameError([&] { setUserData(p.get(), five, 6); }), "tmx::setUserData::size exceeds internal UserData capacity");
    // The refused call left the five earlier values in place.
    EXPECT_EQ(g.userData.size(), 5);
    setUserData(p.get(), five, 0);
    EXPECT_EQ(g.userData.size(), 0);
    EXPECT_EQ(frameError([&] { setUserData(nullptr, five, 1); }), "tmx::setUserData::called with uninitialized tmx handle");

    // Mode 0 (time domain): the dilation values follow R / N.
    FramePtr f(createDataFrame());
    frameSetCurve(*f, {1, 1}, {0, 0.01}, {1});
    setPitchTransposition(p.get(), f.get(), 1200, 1200);
    // The mean goes from 1 to 0.5, so mode 0 doubles the dilation value; in another mode it would
    // have stayed 1.
    EXPECT_DOUBLE_EQ(f->fhead.mvDilation[0], 2.0);
    EXPECT_EQ(frameError([&] { setPitchTransposition(nullptr, f.get(), 0, 0); }),
              "tmx::setPitchTransposition::called with uninitialized tmx handle");
}
