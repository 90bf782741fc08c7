/*
 * Turns a parameter string into the settings of a glottal pulse estimator and precomputes what
 * depends on them. initParams parses and checks the string, fills the grid of Rd values, has
 * createTable compute one model spectrum and one delay per grid value, and finally scales the
 * weights. The steps depend on each other in that order: the residual method takes its harmonic
 * count from the grid, and the table needs both. getF0GCIDelay then interpolates in the delay
 * table, and print reports the settings.
 */
#include "envelope/rd_estimator.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tmx_internal
{
namespace
{

std::string rdFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string rdFormat(const char* fmt, ...)
{
    // A message longer than 1023 characters is cut; vsnprintf still terminates it.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// The value text of a token after its keyword: from the first character in `start`.
const char* rdValueStart(const char* text, const char* start)
{
    // Without a match the result points at the terminating zero, so atof and atoi see an empty
    // string and return 0. Characters before the match are skipped, a minus sign included unless
    // it is in the accepted set.
    const char* p = std::strpbrk(text, start);
    return p ? p : text + std::strlen(text);
}

} // namespace

void EstimRdData::RDGrid::finalizeInit()
{
    // Rounding the number of steps keeps the upper limit in the grid when the quotient falls just
    // below a whole number. Limits 0.5 and 2.0 with step 0.5 give 3 steps and 4 values. A maximum
    // well below the minimum makes the count negative, which becomes an empty grid.
    mCount = static_cast<int>(std::rint((mRdMax - mRdMin) / mRdStep)) + 1;
    if (mCount < 0)
        mCount = 0;
    mValues.resize(mCount);
    // Each value is computed from its index and not by repeated addition, so rounding does not
    // build up along the grid.
    for (int i = 0; i < mCount; ++i)
        mValues[i] = static_cast<float>(i * mRdStep + mRdMin);
    // Holds the negative squared Rd distance for index differences from -mCount to mCount, with 0
    // at index mCount. For a step of 0.5 the neighbours of the centre are -0.25 and the next ones
    // -1. mRdTransStd is not applied here.
    mTransTemplate.resize(2 * mCount + 1);
    for (int k = 0; k <= 2 * mCount; ++k)
    {
        const double d = (k - mCount) * mRdStep;
        mTransTemplate[k] = static_cast<float>(-(d * d));
    }
}

// Only the harmonic count is recorded; the tables are not filled before createTable runs.
EstimRdData::EstimRdData(int tableHarmonics) : mTableHarmonics(tableHarmonics) {}

// A count of 0 or less keeps the current table size. The table itself is not rebuilt, so
// createTable has to run afterwards for a new count to take effect.
void EstimRdData::setResidualMethod(ResidualMethodE m, int n)
{
    mResidualMethod = m;
    if (n > 0)
        mTableHarmonics = n;
}

void EstimRdData::setOptimizationMethod(OptimMethodE m)
{
    mOptimMethod = m;
    // initParams casts a number from the string to the enum, so values outside the enumerators can
    // arrive here.
    if (m < eGrid || m > eBrent)
        throw tmx_2_99_122::ParameterError(
            "EstimRdData::setOptimizationMethod::error\n",
            rdFormat("Glottal RD parameter optimization method <%d> is invalid valid range is [%d,%d] \n",
                     static_cast<int>(m), 1, 2),
            -1);
}

void EstimRdData::initParams(const std::string& params)
{
    int residual = 0;
    // An empty string skips the parsing only: the grid, the table and the weights are still set up
    // from the members' current values.
    if (!params.empty())
    {
        static const char* const kSeparators = ",;/";
        std::size_t pos = params.find_first_not_of(",;/ ");
        // Reached when the string consists of separators and blanks alone.
        if (pos == std::string::npos)
            throw tmx_2_99_122::ParameterError(rdFormat("bad parameter for envelope estimation: <%s>", params.c_str()),
                                               -1);
        // Tokens are matched by prefix and the first hit wins. No keyword here is the start of
        // another, so their order is free; a new one that breaks this would have to be placed with
        // care.
        static const char* const kKeywords[] = {"rmax",      "rmin",   "rstep",          "resmet",    "vufvoiced",
                                                "vufharm",   "optmet", "mhfreq",         "h1h2_limit_fac",
                                                "add_noise", "mhpart", "ohmin",          "ohmax",     "wd2i0",
                                                "wd2i1",     "wd2i2",  "vit",            "vext",      "h1ho_ipf",
                                                "ldt",       "rd_connlow", "v_estd",     "v_rstd"};
        while (pos != std::string::npos)
        {
            const std::size_t end = params.find_first_of(kSeparators, pos);
            const std::string token = params.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            const char* keyword = nullptr;
            for (const char* k : kKeywords)
                if (token.compare(0, std::strlen(k), k) == 0)
                {
                    keyword = k;
                    break;
                }
            if (!keyword)
                throw tmx_2_99_122::ParameterError(
                    rdFormat("EnvelopeProcessor:unknown parameter <%s> in parameter string <%s>\n", token.c_str(),
                             params.c_str()),
                    -1);
            // The value is searched for behind the keyword, so digits in names such as wd2i0 or
            // h1h2_limit_fac are not taken for it.
            const char* rest = token.c_str() + std::strlen(keyword);
            // Both readings are made for each token and the branch picks one: "=2.5" gives dec 2.5
            // and num 2. Neither search accepts a minus sign, so "=-6" reads as 6; mhpart does its
            // own search to allow negative values.
            const double dec = std::atof(rdValueStart(rest, "0123456789."));
            const int num = std::atoi(rdValueStart(rest, "0123456789"));
            const std::string k = keyword;
            if (k == "rmax")
                mRdMax = dec;
            else if (k == "rmin")
                mRdMin = dec;
            else if (k == "rstep")
                mRdStep = dec;
            else if (k == "resmet")
            {
                if (num % 2 != 0)
                    throw tmx_2_99_122::ParameterError(
                        rdFormat("EnvelopeProcessor:residual methods 1 and 3 are currently disabled due to the fact "
                                 "they do not allow any significant computational gains <%s>\n",
                                 token.c_str()),
                        -1);
                // The method is only remembered here, because applying it needs the grid count,
                // which is not known until the whole string has been read.
                residual = num;
            }
            else if (k == "vufvoiced")
                mVufVoiced = num != 0;
            else if (k == "vufharm")
                mVufHarm = num != 0;
            else if (k == "optmet")
                setOptimizationMethod(static_cast<OptimMethodE>(num));
            else if (k == "mhfreq")
                mModelMaxFreq = static_cast<float>(dec);
            else if (k == "h1h2_limit_fac")
                mMinRequired_H1H2_att_fac = static_cast<float>(dec);
            else if (k == "add_noise")
                mAddNoise = true;
            else if (k == "mhpart")
                mModelMaxPart = std::atoi(rdValueStart(rest, "0123456789-"));
            else if (k == "ohmin")
                mOptimMinPart = num;
            else if (k == "ohmax")
                mOptimMaxPart = num;
            else if (k == "wd2i0")
                mWD2I0 = static_cast<float>(dec);
            else if (k == "wd2i1")
                mWD2I1 = static_cast<float>(dec);
            else if (k == "wd2i2")
                mWD2I2 = static_cast<float>(dec);
            else if (k == "vit")
                mViterbi = true;
            else if (k == "vext")
            {
                // Converts decibels to an amplitude ratio: 20 gives 10 and 0 gives 1. As the sign
                // is skipped in parsing, the ratio is not below 1.
                mH1HoExtThresh = static_cast<float>(std::pow(10.0, dec / 20.0));
                mH1HoExtOn = true;
            }
            else if (k == "h1ho_ipf")
                mH1HoPenalty = static_cast<float>(std::log(dec));
            else if (k == "ldt")
                mReplaceTimeDiff = dec;
            else if (k == "rd_connlow")
                mRdConnectLow = num != 0;
            else if (k == "v_estd")
                mRdErrStd = static_cast<float>(dec);
            else if (k == "v_rstd")
                mRdTransStd = dec;
            // Skips runs of separators and blanks, so doubled or trailing separators do not
            // produce empty tokens.
            pos = end == std::string::npos ? end : params.find_first_not_of(",;/ ", end);
        }
    }
    // Tested after the loop so that the order of mhpart and ohmax in the string does not matter.
    // An mModelMaxPart of 0 or less switches the test off.
    if (mModelMaxPart > 0 && mOptimMaxPart >= mModelMaxPart)
        throw tmx_2_99_122::ParameterError(
            "Error in EnvelopeProcessor::initParams::",
            rdFormat("number of harmonic partials to be extracted from the signal (%d) is required to be larger than "
                     "number of partials to be used for rd analysis (%d) ",
                     mModelMaxPart, mOptimMaxPart),
            -1);
    // The grid size comes from the string: a step that would give an unbounded grid is refused.
    if (!(mRdStep > 0) || std::fabs(mRdMax - mRdMin) / mRdStep > 1e6)
        throw tmx_2_99_122::ParameterError(
            rdFormat("bad parameter for envelope estimation: <%s>", params.c_str()), -1);
    // The grid works on its own copies, so they have to be set before finalizeInit derives the
    // count and values from them. Changing the estimator's limits later has no effect on the grid
    // until this runs again.
    mGrid.mRdMin = mRdMin;
    mGrid.mRdMax = mRdMax;
    mGrid.mRdStep = mRdStep;
    mGrid.mRdTransStd = mRdTransStd;
    mGrid.finalizeInit();
    // The table gets as many harmonics as the grid has values. This has to come before
    // createTable, which sizes the table by that count.
    if (residual != 0)
        setResidualMethod(static_cast<ResidualMethodE>(residual), mGrid.mCount);
    createTable();
    // The weights are scaled to a sum of 1: 1, 1, 2 become 0.25, 0.25, 0.5. A single weight may be
    // 0 as long as the sum is positive, and the negated test also refuses NaN. On a second call,
    // weights not named in the string enter with their already scaled values.
    const float s = mWD2I0 + mWD2I1 + mWD2I2;
    if (!(s > 0))
        throw tmx_2_99_122::ParameterError(
            "Error in EnvelopeProcessor::initParams::",
            rdFormat("part algo sum of weigts mWD2I0 + mWD2I1 + mWD2I2  (%g + %g + %g) = %g < 0", mWD2I0, mWD2I1,
                     mWD2I2, s),
            -1);
    mWD2I0 /= s;
    mWD2I1 /= s;
    mWD2I2 /= s;
    // Set last, so an exception from any check above leaves the flag as it was.
    mInitialised = true;
}

void EstimRdData::createTable()
{
    // Without harmonics both tables are emptied, and getF0GCIDelay then returns 0.
    if (mTableHarmonics <= 0)
    {
        mModelTable.resize(0, 0);
        mF0GCIDelayTable.clear();
        return;
    }
    setWFreqs(0, mTableHarmonics);
    const int count = mGrid.mCount;
    // Rows run over harmonic indices 0 to mTableHarmonics and columns over grid values, so a
    // column is the spectrum for one Rd.
    mModelTable.resize(mTableHarmonics + 1, count);
    mF0GCIDelayTable.resize(count);
    CplxVec x;
    for (int i = 0; i < count; ++i)
    {
        float am, te, ta, epar;
        // The outputs come back in the order am, te, ta, epar but are passed on as te, am, ta;
        // swapping them would compile without complaint, since they are all float.
        const float alpha = getGlottParsFromRd(mGrid.mValues[i], am, te, ta, epar);
        createLFModelSpectrum(te, am, ta, 1.0f, alpha, epar, mlPreremoveLipsRadiation, x);
        // Makes the last bin real while keeping its magnitude and the sign of its real part: -3 +
        // 4i becomes -5.
        zorevi::cplx<float>& last = x[x.size() - 1];
        last = zorevi::cplx<float>(std::abs(last) * (last.real() < 0 ? -1.0f : 1.0f), 0.0f);
        const zorevi::cplx<float> h1 = x[1];
        const float arg1 = h1.real() == 0.0f ? (h1.imag() > 0 ? 1.5707964f : h1.imag() < 0 ? -1.5707964f : 0.0f)
                                             : std::atan2(h1.imag(), h1.real());
        // The phase of x[1] divided by 2π is a fraction of a period, to which te is added. A phase
        // of -π/2 with te = 0.6 gives 0.35.
        mF0GCIDelayTable[i] = static_cast<float>(arg1 / 6.283185307179586 + te);
        for (int k = 0; k <= mTableHarmonics; ++k)
            mModelTable(k, i) = x[k];
    }
}

float EstimRdData::getF0GCIDelay(float rd) const
{
    const int count = mF0GCIDelayTable.size();
    if (count == 0)
        return 0.0f;
    // A single entry has to return here, because equal first and last grid values would make the
    // division below 0 by 0.
    if (count == 1)
        return mF0GCIDelayTable[0];
    const float v0 = mGrid.mValues[0], vl = mGrid.mValues[count - 1];
    // Position of rd in steps of the grid, which relies on the equal spacing finalizeInit produces
    // and on the table having one entry per grid value. With the grid 0.5, 1.0, 1.5, 2.0 and rd =
    // 1.25, p is 1.5 and the result is the mean of entries 1 and 2.
    const float p = (rd - v0) * static_cast<float>(count - 1) / (vl - v0);
    const int i = static_cast<int>(p);
    if (!(p >= 1.0f))
        return mF0GCIDelayTable[0];
    // Positions at or past the end take the last entry, which also keeps the read of i + 1 below
    // inside the table.
    if (i >= count - 1)
        return mF0GCIDelayTable[count - 1];
    const float f = p - static_cast<float>(i);
    return (1.0f - f) * mF0GCIDelayTable[i] + f * mF0GCIDelayTable[i + 1];
}

void EstimRdData::setSize(int fftSize)
{
    // A real transform of fftSize points has fftSize / 2 + 1 distinct bins, for instance 513 for
    // 1024.
    const int m = fftSize / 2 + 1;
    mMeasured.reserve(m);
    mModel.reserve(m);
    mResidual.reserve(m);
    mMinPhase.reserve(m);
    mScratch.reserve(m);
    mHarmonics.reserve(m);
}

void EstimRdData::print() const
{
    // The four methods combine two schemes with two costs: 1 and 2 share the MSP2DI cost, 1 and 3
    // the first scheme. The weights are printed for 1 and 2 only.
    const bool msp = mResidualMethod == 1 || mResidualMethod == 2;
    const char* scheme = mResidualMethod == 1 || mResidualMethod == 3   ? "(Sl/Sl-) / (G/Gl-)"
                         : mResidualMethod == 2 || mResidualMethod == 4 ? "(Sl/Gl) / (Sl/Gl)-"
                                                                        : "unknown";
    const char* cost = msp ? "MSP2DI" : (mResidualMethod == 3 || mResidualMethod == 4) ? "regression" : "unknown";
    ComplexParamMess("Glottic Puls Estimator :");
    ComplexParamMess("  Residual Method :  %s scheme with %s", scheme, cost);
    if (msp)
        ComplexParamMess("  Weights D2I0/D2I1/D2I2 :  %g/%g/%g", mWD2I0, mWD2I1, mWD2I2);
    ComplexParamMess("  Optimization :  %s", mOptimMethod == 1 ? "Grid" : mOptimMethod == 2 ? "Brent" : "unknown");
    ComplexParamMess("  RdMin :  %g", mRdMin);
    ComplexParamMess("  RdMax :  %g", mRdMax);
    ComplexParamMess("  RdTol :  %g", mRdStep);
    ComplexParamMess("  model max freq :  %g", mModelMaxFreq);
    ComplexParamMess("  model max part :  %d", mModelMaxPart);
    ComplexParamMess("  optim min part :  %d", mOptimMinPart);
    ComplexParamMess("  optim max part :  %d", mOptimMaxPart);
    ComplexParamMess("  optim max part from VUF :  %d", mVufHarm);
    ComplexParamMess("  Voiced from VUF :  %d", mVufVoiced);
    ComplexParamMess("  RD range connect 1.8476 :  %d", mRdConnectLow);
    ComplexParamMess("  PreRemLips :  %d", mlPreremoveLipsRadiation);
    if (mViterbi)
    {
        ComplexParamMess("  Viterbi Smoothing :  On");
        ComplexParamMess("    rd error std :  %f", mRdErrStd);
        ComplexParamMess("    rd trans std :  %f", mRdTransStd);
    }
    else
    {
        ComplexParamMess("  Viterbi Smoothing :  Off");
        // Replacement is reported only when Viterbi smoothing is off, and a time difference of 0
        // or less reads as off.
        if (mReplaceTimeDiff > 0)
        {
            ComplexParamMess("  Replace unreliable: On ");
            ComplexParamMess("    replacement time diff :  %f", mReplaceTimeDiff);
        }
        else
            ComplexParamMess("  Replace unreliable: Off ");
    }
}

} // namespace tmx_internal
