/*
 * Tests the set-up of EstimRdData through its parameter string. One test takes the defaults and
 * checks the Rd grid, the shape of the model table and the delay lookup at, between and beyond the
 * grid values. Another mixes separators and number spellings in one string and reads back the
 * resulting settings. The last feeds strings that must be refused and compares the error text by
 * fragment.
 */
#include "envelope/rd_estimator.h"

#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Gives the message of the raised error, or an empty string when the parameters are accepted. A
// wrong error type is reported here, with the string that caused it. Exceptions other than
// TMXError pass through to the test.
std::string rdInitError(const std::string& params, int tableHarmonics = 16)
{
    tmx_internal::EstimRdData rd(tableHarmonics);
    try
    {
        rd.initParams(params);
    }
    catch (const tmx_2_99_122::TMXError& e)
    {
        EXPECT_EQ(e.getType(), tmx_2_99_122::eParameterError) << params;
        return e.what();
    }
    return "";
}

} // namespace

TEST(RdEstimatorParameters, DefaultsAndGrid)
{
    tmx_internal::EstimRdData rd(16);
    rd.initParams("");
    EXPECT_TRUE(rd.mInitialised);
    // The grid includes both ends: (5.5 - 0.3) / 0.01 = 520 steps, hence 521 values.
    ASSERT_EQ(rd.mGrid.mCount, 521);
    EXPECT_FLOAT_EQ(rd.mGrid.mValues[0], 0.3f);
    EXPECT_FLOAT_EQ(rd.mGrid.mValues[520], 5.5f);
    // One entry per offset from -521 to 521 grid steps, 2 * 521 + 1 in number, so the zero offset
    // sits at index 521.
    EXPECT_EQ(rd.mGrid.mTransTemplate.size(), 1043);
    EXPECT_EQ(rd.mGrid.mTransTemplate[521], 0.0f);
    EXPECT_EQ(rd.mResidualMethod, 2);
    EXPECT_EQ(rd.mOptimMethod, 1);
    EXPECT_FALSE(rd.mViterbi);
    EXPECT_EQ(rd.mReplaceTimeDiff, 0.01);
    // The three weights start at 1 and come out divided by their sum.
    EXPECT_FLOAT_EQ(rd.mWD2I0, 1.0f / 3.0f);
    ASSERT_EQ(rd.mModelTable.rows(), 17);
    ASSERT_EQ(rd.mModelTable.cols(), 521);
    EXPECT_EQ(rd.mModelTable(0, 0), zorevi::cplx<float>(0.0f, 0.0f)); // the pulse has zero mean
    EXPECT_EQ(rd.mModelTable(16, 100).imag(), 0.0f);                   // the last harmonic made real
    // The delay table: exact at grid values, the first value below the second grid value, the
    // last above the grid.
    EXPECT_FLOAT_EQ(rd.getF0GCIDelay(rd.mGrid.mValues[200]), rd.mF0GCIDelayTable[200]);
    EXPECT_EQ(rd.getF0GCIDelay(0.305f), rd.mF0GCIDelayTable[0]);
    EXPECT_EQ(rd.getF0GCIDelay(9.0f), rd.mF0GCIDelayTable[520]);
    // Halfway between two grid values the interpolated delay must be the mean of the two table
    // entries.
    const float mid = rd.getF0GCIDelay(0.5f * (rd.mGrid.mValues[300] + rd.mGrid.mValues[301]));
    EXPECT_NEAR(mid, 0.5f * (rd.mF0GCIDelayTable[300] + rd.mF0GCIDelayTable[301]), 1e-3f);
    for (int i = 0; i < 521; ++i)
        ASSERT_TRUE(std::isfinite(rd.mF0GCIDelayTable[i]));
}

TEST(RdEstimatorParameters, TokensAndSeparators)
{
    tmx_internal::EstimRdData rd(8);
    rd.initParams("rmax2, rmin-1;rstep0.1/viterbi,vext20,h1ho_ipf0.5,ldt=0.02,ohmin 2,mhpart-1,rd_connlow0,add_noise");
    EXPECT_DOUBLE_EQ(rd.mRdMax, 2.0);
    EXPECT_DOUBLE_EQ(rd.mRdMin, 1.0); // the sign is ignored
    // From 1 to 2 in steps of 0.1 gives 10 steps and 11 values.
    EXPECT_EQ(rd.mGrid.mCount, 11);
    EXPECT_TRUE(rd.mViterbi);
    EXPECT_TRUE(rd.mH1HoExtOn);
    // The 20 in the token is stored as 10, and the penalty factor 0.5 below as its natural
    // logarithm.
    EXPECT_FLOAT_EQ(rd.mH1HoExtThresh, 10.0f);
    EXPECT_FLOAT_EQ(rd.mH1HoPenalty, std::log(0.5f));
    EXPECT_DOUBLE_EQ(rd.mReplaceTimeDiff, 0.02);
    EXPECT_EQ(rd.mOptimMinPart, 2);
    EXPECT_EQ(rd.mModelMaxPart, -1);
    EXPECT_FALSE(rd.mRdConnectLow);
    EXPECT_TRUE(rd.mAddNoise);
    // resmet4: regression, and the table gets as many harmonics as the grid has values.
    tmx_internal::EstimRdData reg(8);
    reg.initParams("rmin1,rmax2,rstep0.1,resmet4");
    EXPECT_EQ(reg.mResidualMethod, 4);
    // The 8 harmonics asked for give way to the 11 grid values; row 0 brings the table to 12 rows.
    EXPECT_EQ(reg.mTableHarmonics, 11);
    EXPECT_EQ(reg.mModelTable.rows(), 12);
    reg.print();
}

TEST(RdEstimatorParameters, RefusedStrings)
{
    struct Case
    {
        const char* params;
        const char* fragment;
    };
    const Case cases[] = {
        {" ,;/", "bad parameter for envelope estimation: < ,;/>"},
        {"rmin1,foo3", "unknown parameter <foo3> in parameter string <rmin1,foo3>"},
        {"resmet3", "residual methods 1 and 3 are currently disabled"},
        {"resmet1", "residual methods 1 and 3 are currently disabled"},
        {"optmet3", "optimization method <3> is invalid valid range is [1,2]"},
        {"mhpart7", "number of harmonic partials to be extracted from the signal (7) is required to be larger"},
        {"wd2i00;wd2i10;wd2i20", "sum of weigts mWD2I0 + mWD2I1 + mWD2I2  (0 + 0 + 0) = 0 < 0"},
        {"rstep0", "bad parameter for envelope estimation"},
        {"rmin0.3,rmax5.5,rstep0.0000001", "bad parameter for envelope estimation"},
    };
    // An accepted string also fails here, since the empty result contains none of the fragments.
    for (const Case& c : cases)
        EXPECT_NE(rdInitError(c.params).find(c.fragment), std::string::npos) << c.params << ": " << rdInitError(c.params);
    tmx_internal::EstimRdData rd(4);
    EXPECT_THROW(rd.setOptimizationMethod(static_cast<tmx_internal::EstimRdData::OptimMethodE>(0)),
                 tmx_2_99_122::TMXError);
    EXPECT_EQ(rd.mOptimMethod, 0); // stored before the error
}
