/*
 * Checks how time-varying envelope parameters are read and delivered for a frame's time. The file
 * tests write breakpoints to a temporary file, open it with fct_init and step fct_interpol through
 * chosen times, looking at mCur after each step. The slot test instead shares one vector of
 * real-time values between a warping and a scaling set and picks the table through the frame
 * header. Because a set keeps its reading position between calls, the order of the times within a
 * test matters.
 */
#include "envelope/env_params.h"

#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using WarpParams = tmx_internal::EnvManipParamsBase<tmx_internal::FBpf_Distortion>;
using ScaleParams = tmx_internal::EnvManipParamsBase<tmx_internal::FBpf_DynScale>;

// The flag gives the header the extended part that fct_interpol demands; a header built with false
// is refused below.
FrameHeader envParamHeader()
{
    return FrameHeader(true);
}

// Runs f and hands back the message of a TMXError; any other exception type passes through and
// fails the test.
std::string envParamsError(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const tmx_2_99_122::TMXError& e)
    {
        return e.what();
    }
    return "";
}

} // namespace

TEST(EnvelopeParameterFiles, InterpolatesBetweenBreakpointsAndRewinds)
{
    pvtest::TempFile file("# warping\n2\n0.0 100 120 1000 1100\n\n1.5 100 90 1000 900\n");
    WarpParams w(nullptr, 0);
    ASSERT_EQ(w.fct_init(file.c_str(), true), 1);
    EXPECT_TRUE(w.hasFile());
    const FrameHeader h = envParamHeader();
    // Halfway between 0.0 and 1.5, so the targets are (120 + 90) / 2 = 105 and (1100 + 900) / 2 =
    // 1000.
    w.fct_interpol(h, 0.75);
    ASSERT_EQ(w.mCur.mSourceFreq.size(), 2);
    EXPECT_FLOAT_EQ(w.mCur.mSourceFreq[0], 100.0f);
    EXPECT_FLOAT_EQ(w.mCur.mTargetFreq[0], 105.0f);
    EXPECT_FLOAT_EQ(w.mCur.mTargetFreq[1], 1000.0f);
    EXPECT_EQ(w.mCur.mTime, 0.75);
    // Past the last breakpoint its values hold, and reading that far sets mEof.
    w.fct_interpol(h, 10.0);
    EXPECT_FLOAT_EQ(w.mCur.mTargetFreq[1], 900.0f);
    EXPECT_TRUE(w.mEof);
    // Back before the first breakpoint: rewinds and reads forward again.
    w.fct_interpol(h, -1.0);
    EXPECT_FLOAT_EQ(w.mCur.mTargetFreq[0], 120.0f);
    EXPECT_FALSE(w.mEof);
    // Going forward again must give the same 105, so the rewind leaves reading usable.
    w.fct_interpol(h, 0.75);
    EXPECT_FLOAT_EQ(w.mCur.mTargetFreq[0], 105.0f);

    // Without recorded positions going back is an internal error.
    WarpParams n(nullptr, 0);
    n.fct_init(file.c_str(), false);
    // Moves to the end of the file first, so that the next time really requires a step back.
    n.fct_interpol(h, 10.0);
    EXPECT_NE(envParamsError([&] { n.fct_interpol(h, -1.0); }).find("cannot seek backwards"), std::string::npos);
    // No extended header part.
    EXPECT_NE(envParamsError([&] { n.fct_interpol(FrameHeader(false), 1.0); }).find("cannot retrieve extended header"),
              std::string::npos);
}

TEST(EnvelopeParameterFiles, FirstEntryAfterZeroHoldsBeforeIt)
{
    pvtest::TempFile file("1\n2.0 10 5 0.5\n3.0 20 6\n3.0 0.25\n");
    ScaleParams s(nullptr, 0);
    s.fct_init(file.c_str(), true);
    const FrameHeader h = envParamHeader();
    // The times rise up to the first breakpoint at 2.0, and each one gets that entry's values
    // unchanged.
    for (double t : {-5.0, 0.0, 2.0})
    {
        s.fct_interpol(h, t);
        ASSERT_EQ(s.mCur.mFreq.size(), 1);
        EXPECT_FLOAT_EQ(s.mCur.mFreq[0], 10.0f) << t;
        EXPECT_FLOAT_EQ(s.mCur.mScaleBelow[0], 0.5f) << t;
    }
    // The second entry continues over two lines.
    s.fct_interpol(h, 2.5);
    // Halfway from 2.0 to 3.0: (10 + 20) / 2 = 15 and (0.5 + 0.25) / 2 = 0.375, the 0.25 coming
    // from the continuation line.
    EXPECT_FLOAT_EQ(s.mCur.mFreq[0], 15.0f);
    EXPECT_FLOAT_EQ(s.mCur.mScaleBelow[0], 0.375f);
    // The same time twice reads nothing.
    s.fct_interpol(h, 2.5);
    EXPECT_FLOAT_EQ(s.mCur.mFreq[0], 15.0f);
}

TEST(EnvelopeParameterFiles, MalformedFilesAreRefused)
{
    struct Case
    {
        const char* content;
        const char* fragment;
    };
    // A count of 2 needs four values after the time, so three are too few and five too many.
    const Case cases[] = {
        {"# only a comment\n\n", "paramfileempty"},
        {"2\n0.0 100 120 1000\n", "incomplete"},           // ends inside the entry
        {"2\n0.0 100 120 1000 1100 5\n", "incomplete"},     // more values than the entry needs
        {"1\n", "incomplete"},                              // no entry at all
        {"-3\n0.0 1 2\n", "incomplete"},                    // negative count
        {"99999999\n0.0 1 2\n", "incomplete"},              // a count beyond any entry
        {"1\n0.0 100 nan\n", "general:nomatchparams"},      // NaN ends the run
        {"1\n0.0 inf 2\n", "general:nomatchparams"},        // so does infinity
        {"x\n", "general:nomatchparams"},                   // the count must be a number
    };
    for (const Case& c : cases)
    {
        pvtest::TempFile file(c.content);
        WarpParams w(nullptr, 0);
        // The first entry is already read in fct_init, so a malformed one shows without any
        // interpolation.
        const std::string text = envParamsError([&] { w.fct_init(file.c_str(), true); });
        EXPECT_NE(text, "") << c.content;
    }
    WarpParams w(nullptr, 0);
    EXPECT_EQ(w.fct_init(nullptr, true), 0);
    EXPECT_NE(envParamsError([&] { w.fct_init("@", true); }).find("parameter position missing"), std::string::npos);
}

TEST(EnvelopeParameterSlots, RealTimeVectors)
{
    zorevi::Container::ZorEVIVector<double> rt(2, 0.0);
    WarpParams w(&rt, 0);
    ScaleParams s(&rt, 0);
    ASSERT_EQ(w.fct_init("@3@", false), 1);
    // Position 3 needs four elements, so the vector grows from two and the new ones are NaN until
    // set.
    ASSERT_EQ(rt.size(), 4);
    EXPECT_TRUE(std::isnan(rt[2]));
    EXPECT_TRUE(std::isnan(rt[3]));
    s.fct_init("@3@", false);
    EXPECT_TRUE(w.hasRtPos());
    // A position beyond the kernel's slot limit is refused instead of growing the vector.
    WarpParams far(&rt, 0);
    EXPECT_NE(envParamsError([&] { far.fct_init("@99999999@", false); }).find("beyond 65535"), std::string::npos);
    EXPECT_EQ(rt.size(), 4);

    FrameHeader h = envParamHeader();
    const float six[] = {100, 200, 300, 110, 210, 310};
    const float five[] = {1, 2, 3, 4, 5};
    // The order of appending gives the slot numbers: 0 holds six values, 1 five, 2 none.
    h.mRtParamVectors.append(six, 6);
    h.mRtParamVectors.append(five, 5);
    h.mRtParamVectors.append(nullptr, 0);
    h.mvRtParams.assign(4, 0.0);
    h.mvRtParams[3] = 0.2; // rounds to slot 0
    w.fct_interpol(h, 1.0);
    ASSERT_EQ(w.mCur.mSourceFreq.size(), 3);
    EXPECT_EQ(w.mCur.mSourceFreq[2], 300.0f);
    EXPECT_EQ(w.mCur.mTargetFreq[0], 110.0f);
    s.fct_interpol(h, 1.0);
    // The same six values split into two triples here: frequencies 100 and 200, above 300 and 110,
    // below 210 and 310.
    ASSERT_EQ(s.mCur.mFreq.size(), 2);
    EXPECT_EQ(s.mCur.mFreq[1], 200.0f);
    EXPECT_EQ(s.mCur.mScaleAbove[0], 300.0f);
    EXPECT_EQ(s.mCur.mScaleBelow[1], 310.0f);
    // Five divides by neither 2 nor 3, so slot 1 is refused by both set types.
    h.mvRtParams[3] = 1.0;
    EXPECT_NE(envParamsError([&] { w.fct_interpol(h, 1.0); }).find("has to be even"), std::string::npos);
    EXPECT_NE(envParamsError([&] { s.fct_interpol(h, 1.0); }).find("multiple of 3"), std::string::npos);
    h.mvRtParams[3] = 2.0;
    // An empty slot is valid and must clear the three pairs left from slot 0.
    w.fct_interpol(h, 1.0);
    EXPECT_EQ(w.mCur.mSourceFreq.size(), 0);
}
