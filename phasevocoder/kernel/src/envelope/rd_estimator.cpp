#include "envelope/rd_estimator.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace tmx_internal
{
namespace
{

std::string rdFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string rdFormat(const char* fmt, ...)
{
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
    const char* p = std::strpbrk(text, start);
    return p ? p : text + std::strlen(text);
}

} // namespace

void EstimRdData::RDGrid::finalizeInit()
{
    mCount = static_cast<int>(std::rint((mRdMax - mRdMin) / mRdStep)) + 1;
    if (mCount < 0)
        mCount = 0;
    mValues.resize(mCount);
    for (int i = 0; i < mCount; ++i)
        mValues[i] = static_cast<float>(i * mRdStep + mRdMin);
    mTransTemplate.resize(2 * mCount + 1);
    for (int k = 0; k <= 2 * mCount; ++k)
    {
        const double d = (k - mCount) * mRdStep;
        mTransTemplate[k] = static_cast<float>(-(d * d));
    }
}

EstimRdData::EstimRdData(int tableHarmonics) : mTableHarmonics(tableHarmonics) {}

void EstimRdData::setResidualMethod(ResidualMethodE m, int n)
{
    mResidualMethod = m;
    if (n > 0)
        mTableHarmonics = n;
}

void EstimRdData::setOptimizationMethod(OptimMethodE m)
{
    mOptimMethod = m;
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
    if (!params.empty())
    {
        static const char* const kSeparators = ",;/";
        std::size_t pos = params.find_first_not_of(",;/ ");
        if (pos == std::string::npos)
            throw tmx_2_99_122::ParameterError(rdFormat("bad parameter for envelope estimation: <%s>", params.c_str()),
                                               -1);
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
            const char* rest = token.c_str() + std::strlen(keyword);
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
            pos = end == std::string::npos ? end : params.find_first_not_of(",;/ ", end);
        }
    }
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
    mGrid.mRdMin = mRdMin;
    mGrid.mRdMax = mRdMax;
    mGrid.mRdStep = mRdStep;
    mGrid.mRdTransStd = mRdTransStd;
    mGrid.finalizeInit();
    if (residual != 0)
        setResidualMethod(static_cast<ResidualMethodE>(residual), mGrid.mCount);
    createTable();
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
    mInitialised = true;
}

void EstimRdData::createTable()
{
    if (mTableHarmonics <= 0)
    {
        mModelTable.resize(0, 0);
        mF0GCIDelayTable.clear();
        return;
    }
    setWFreqs(0, mTableHarmonics);
    const int count = mGrid.mCount;
    mModelTable.resize(mTableHarmonics + 1, count);
    mF0GCIDelayTable.resize(count);
    CplxVec x;
    for (int i = 0; i < count; ++i)
    {
        float am, te, ta, epar;
        const float alpha = getGlottParsFromRd(mGrid.mValues[i], am, te, ta, epar);
        createLFModelSpectrum(te, am, ta, 1.0f, alpha, epar, mlPreremoveLipsRadiation, x);
        zorevi::cplx<float>& last = x[x.size() - 1];
        last = zorevi::cplx<float>(std::abs(last) * (last.real() < 0 ? -1.0f : 1.0f), 0.0f);
        const zorevi::cplx<float> h1 = x[1];
        const float arg1 = h1.real() == 0.0f ? (h1.imag() > 0 ? 1.5707964f : h1.imag() < 0 ? -1.5707964f : 0.0f)
                                             : std::atan2(h1.imag(), h1.real());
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
    if (count == 1)
        return mF0GCIDelayTable[0];
    const float v0 = mGrid.mValues[0], vl = mGrid.mValues[count - 1];
    const float p = (rd - v0) * static_cast<float>(count - 1) / (vl - v0);
    const int i = static_cast<int>(p);
    if (!(p >= 1.0f))
        return mF0GCIDelayTable[0];
    if (i >= count - 1)
        return mF0GCIDelayTable[count - 1];
    const float f = p - static_cast<float>(i);
    return (1.0f - f) * mF0GCIDelayTable[i] + f * mF0GCIDelayTable[i + 1];
}

void EstimRdData::setSize(int fftSize)
{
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

namespace tmx_internal
{
namespace
{

float rdArg(const zorevi::cplx<float>& v)
{
    if (v.real() == 0.0f)
        return v.imag() > 0 ? 1.5707964f : v.imag() < 0 ? -1.5707964f : 0.0f;
    return std::atan2(v.imag(), v.real());
}

} // namespace

float EstimRdData::getRdFromSpectrum(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask, double time,
                                     double hop, float sampleRate, float f0, float vufFreq)
{
    if (!(f0 > 0) || !std::isfinite(f0) || !(sampleRate > 0))
        return -1.0f; // no F0: no estimate
    int h;
    if (mModelMaxFreq > 0)
    {
        const int d = static_cast<int>(std::round(std::min(mModelMaxFreq, 0.5f * sampleRate) / f0));
        h = mModelMaxPart < 1 ? d : std::min(d, mModelMaxPart);
    }
    else
        h = mModelMaxPart;
    if (h <= mOptimMaxPart)
        throw tmx_2_99_122::ParameterError(
            "Error in EstimRdData::getRdFromSpectrum::",
            rdFormat("number of harmonic partials to be extracted from the signal (%d) is required to be larger than "
                     "number of partials to be used for rd analysis (%d) ",
                     h, mOptimMaxPart),
            -1);
    mHarmonics.mNumHarm = h;
    int c = 0;
    mHarmonics.getHarmonics(amp, pha, mask, sampleRate, f0, c, mMeasured);
    if (mVufHarm)
        c = std::max(mOptimMinPart, static_cast<int>(vufFreq / f0));
    float lo = 0, hi = 0;
    for (int k = 1; k < mMeasured.size(); ++k)
    {
        const float a = std::abs(mMeasured[k]);
        lo = k == 1 ? a : std::min(lo, a);
        hi = std::max(hi, a);
    }
    mNoiseLevel = hi > 0 ? lo / hi : 0.0f;
    return getRdFromHarmonics(time, hop, 0.0f, c);
}

float EstimRdData::getRdFromHarmonics(double time, double hop, float, int c)
{
    if (c < mOptimMinPart + 2 && !mViterbi && mLastRd > 0 && std::fabs(time - mLastRdTime) < mReplaceTimeDiff)
        return static_cast<float>(mLastRd);
    const int j = mMeasured.size();
    const int k = std::min(mOptimMaxPart, std::max(mOptimMinPart, c));
    mOptimNumPart = k;
    if (k < 2 || j < 3 || k > j - 1)
        return -1.0f; // too few harmonics for the cost: no estimate
    float ratio = 1.0f;
    if (mViterbi && mH1HoExtOn)
    {
        if (c < mOptimMinPart)
            ratio = 10.0f;
        else
        {
            float top = 0;
            for (int i = 2; i <= std::min(c, mOptimMaxPart) && i < j; ++i)
                top = std::max(top, std::abs(mMeasured[i]));
            ratio = top > 0 ? std::abs(mMeasured[1]) / top : 10.0f;
        }
    }
    const int l = 2 * j - 2;
    const int g = 1 << static_cast<int>(std::floor(std::log2(static_cast<double>(l))));
    if (g < l && std::max(2 * k, 8) < g)
        mMeasured.resize(g / 2);
    setWFreqs(0, mMeasured.size() - 1);
    float chosen;
    if (mOptimMethod == eBrent)
        chosen = brentSearch();
    else
    {
        const int count = mGrid.mCount;
        LogProbsElemType* column = nullptr;
        if (mViterbi)
        {
            mColumns.emplace_back();
            column = &mColumns.back();
            column->logProbs.resize(count);
            column->ratio = ratio;
            column->tooFew = c < mOptimMinPart;
            mHops.push_back(hop * 1000.0);
        }
        int best = 0;
        float bestCost = 0;
        for (int i = 0; i < count; ++i)
        {
            const float cost = (*this)(mGrid.mValues[i]);
            if (column)
                column->logProbs[i] = cost;
            if (i == 0 || cost < bestCost)
            {
                best = i;
                bestCost = cost;
            }
        }
        if (column)
        {
            const float scale = -1.0f / ((mRdErrStd * 3.1415927f) * (mRdErrStd * 3.1415927f));
            for (float& v : column->logProbs)
                v *= scale;
        }
        chosen = count > 0 ? mGrid.mValues[best] : -1.0f;
        mCost = bestCost;
    }
    if (c >= mOptimMinPart + 2 && chosen > 0)
    {
        mLastRd = chosen;
        mLastRdTime = time;
    }
    return chosen;
}

float EstimRdData::brentSearch()
{
    // Brent's minimisation without derivatives over [mRdMin, mRdMax].
    const double cgold = 0.381966;
    double a = mRdMin, b = mRdMax;
    double x = 0.5 * (a + b), w = a + cgold * (b - a), v = w;
    double fx = (*this)(static_cast<float>(x)), fw = (*this)(static_cast<float>(w)), fv = fw;
    if (fw < fx)
    {
        std::swap(x, w);
        std::swap(fx, fw);
        v = w;
        fv = fw;
    }
    double d = 0, e = 0;
    for (int iter = 0; iter < mBrentMaxIter && (b - a) > mRdStep; ++iter)
    {
        const double xm = 0.5 * (a + b);
        const double tol = 1.4901161193847656e-8 * std::fabs(x);
        double u;
        if (std::fabs(e) > tol)
        {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))
            {
                e = x >= xm ? a - x : b - x;
                d = cgold * e;
            }
            else
                d = p / q;
        }
        else
        {
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        u = std::fabs(d) >= tol ? x + d : x + (d > 0 ? tol : -tol);
        const double fu = (*this)(static_cast<float>(u));
        if (fu <= fx)
        {
            (u >= x ? a : b) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        }
        else
        {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x)
            {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            }
            else if (fu <= fv || v == x || v == w)
            {
                v = u;
                fv = fu;
            }
        }
    }
    mCost = static_cast<float>(fx);
    return static_cast<float>(x);
}

float EstimRdData::operator()(float rd)
{
    const int m = mMeasured.size();
    const int k = mOptimNumPart;
    mModel.resize(m);
    if (mTableHarmonics + 1 < m || mGrid.mCount < 2)
    {
        float am, te, ta, epar;
        const float alpha = getGlottParsFromRd(rd, am, te, ta, epar);
        createLFModelSpectrum(te, am, ta, 1.0f, alpha, epar, mlPreremoveLipsRadiation, mModel);
    }
    else
    {
        const int count = mGrid.mCount;
        const float v0 = mGrid.mValues[0], vl = mGrid.mValues[count - 1];
        const float p = (rd - v0) * static_cast<float>(count - 1) / (vl - v0);
        const int t = static_cast<int>(p);
        for (int r = 0; r < m; ++r)
        {
            if (t >= count - 1)
                mModel[r] = mModelTable(r, count - 1);
            else if (t <= 0)
                mModel[r] = mModelTable(r, 0);
            else
            {
                const float f = p - static_cast<float>(t);
                mModel[r] = (1.0f - f) * mModelTable(r, t) + f * mModelTable(r, t + 1);
            }
        }
    }
    if (k < 2 || m < 3 || k > m - 1)
        return mCost = 9.869604f;
    if (!mH1HoExtOn && mMinRequired_H1H2_att_fac != 0)
    {
        float top = 0;
        for (int i = 2; i <= k; ++i)
            top = std::max(top, std::abs(mMeasured[i]));
        if (top > 0 && mMinRequired_H1H2_att_fac * std::abs(mMeasured[1]) / top > std::abs(mModel[1]) / std::abs(mModel[2]))
        {
            if (mlPreremoveLipsRadiation)
                throw tmx_2_99_122::InternalError(
                    "mlPreremoveLipsRadiation cannot be set when mMinRequired_H1H2_att_fac is used", -1);
            return mCost = 9.869604f;
        }
    }
    if (mAddNoise)
    {
        float top = 0;
        for (const auto& v : mModel)
            top = std::max(top, std::abs(v));
        for (auto& v : mModel)
            v += zorevi::cplx<float>(mNoiseLevel * top, 0.0f);
    }
    mResidual.resize(m + 1);
    for (int i = 1; i < m; ++i)
        mResidual[i] = mMeasured[i] / mModel[i];
    mResidual[m] = zorevi::cplx<float>(std::abs(mMeasured[m - 1] / mModel[m - 1]), 0.0f);
    mResidual[0] = zorevi::cplx<float>(std::abs(mResidual[1]), 0.0f);
    Spec2MinPhaseSpec3(mResidual, mMinPhase, mScratch, mWork2, mScratch);
    for (int i = 0; i <= m; ++i)
        mResidual[i] /= mMinPhase[i];
    if (std::fabs(mResidual[0].imag()) > 1.1920929e-7f)
        throw tmx_2_99_122::InternalError("convolutive phase residual does not have a real dc \n", -1);
    float cost;
    if (mResidualMethod == eSlGl_SlGlm_MSP2DI || mResidualMethod == eSlSlm_GGlm_MSP2DI)
    {
        zorevi::cplx<float> b(1.0f, 0.0f), a(1.0f, 0.0f);
        double s0 = 0, s1 = 0, s2 = 0;
        for (int i = 1; i <= k - 1; ++i)
        {
            const zorevi::cplx<float> d = mResidual[i + 1] * mResidual[i - 1] / (mResidual[i] * mResidual[i]);
            const zorevi::cplx<float> aNew = a * b;
            b = d * b;
            a = aNew;
            s0 += rdArg(d) * rdArg(d);
            s1 += rdArg(b) * rdArg(b);
            s2 += rdArg(a) * rdArg(a);
        }
        const float last = rdArg(a * b);
        s2 += last * last;
        mD2I0 = static_cast<float>(s0 / (k - 1));
        mD2I1 = static_cast<float>(s1 / (k - 1));
        mD2I2 = static_cast<float>(s2 / (k - 1));
        cost = mWD2I0 * mD2I0 + mWD2I1 * mD2I1 + mWD2I2 * mD2I2;
    }
    else
    {
        const float arg1 = rdArg(mResidual[1]);
        const zorevi::cplx<float> r0 = std::abs(mResidual[0]) == 0.0f ? zorevi::cplx<float>(1.0f) : mResidual[0];
        double num = 0, den = 0;
        std::vector<float> phi(k + 1);
        for (int i = 0; i <= k; ++i)
        {
            float p = rdArg(mResidual[i] / r0) - static_cast<float>(i) * arg1;
            if (i > 1 && std::fabs(p - phi[i - 1]) > 3.1415927f)
                p -= 6.2831855f * std::round((p - phi[i - 1]) * 0.15915494f);
            phi[i] = p;
            num += i * p;
            den += static_cast<double>(i) * i;
        }
        const double slope = den > 0 ? num / den : 0.0;
        double sum = 0;
        for (int i = 0; i <= k; ++i)
            sum += (phi[i] - slope * i) * (phi[i] - slope * i);
        cost = static_cast<float>(sum / (k + 1));
    }
    mCost = cost;
    return cost;
}

const zorevi::Container::ZorEVIVectorDC<EstimRdData::RdPair>& EstimRdData::decodeRdSequence()
{
    const int t = static_cast<int>(mColumns.size());
    if (t == 0)
        throw tmx_2_99_122::InternalError("EstimRdData::decodeRdSequence", "time segment is empty", -1);
    const int g = mGrid.mCount;
    if (g == 0)
        throw zorevi::error("min/max_elem called for empty vector \n");
    if (mH1HoExtOn)
    {
        int first = -1, last = -1;
        for (int i = 0; i < t; ++i)
        {
            mColumns[i].marked = mColumns[i].tooFew || mColumns[i].ratio > mH1HoExtThresh;
            if (mColumns[i].marked)
            {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first > 0 && first < g / 2)
            for (int i = 0; i < first; ++i)
                mColumns[i].marked = true;
        if (last > g / 2)
            for (int i = last; i < t; ++i)
                mColumns[i].marked = true;
        for (auto& col : mColumns)
            if (col.marked && mModelTable.rows() > 2)
                for (int j = 0; j < g; ++j)
                    if (std::abs(mModelTable(1, j) / mModelTable(2, j)) < mMinRequired_H1H2_att_fac * col.ratio)
                        col.logProbs[j] += mH1HoPenalty;
    }
    std::vector<double> delta(mColumns[0].logProbs.begin(), mColumns[0].logProbs.end()), next(g);
    std::vector<std::vector<int>> back(t, std::vector<int>(g, 0));
    for (int c = 1; c < t; ++c)
    {
        const double h = mHops[c - 1];
        const double w = 1.0 / ((mRdTransStd * h) * (mRdTransStd * h));
        for (int j = 0; j < g; ++j)
        {
            int best = 0;
            double bestValue = 0;
            for (int i = 0; i < g; ++i)
            {
                const double value = delta[i] + w * mGrid.mTransTemplate[i - j + g];
                if (i == 0 || value > bestValue)
                {
                    best = i;
                    bestValue = value;
                }
            }
            back[c][j] = best;
            next[j] = bestValue + mColumns[c].logProbs[j];
        }
        delta.swap(next);
    }
    int index = static_cast<int>(std::max_element(delta.begin(), delta.end()) - delta.begin());
    mDecoded.resize(t);
    for (int c = t - 1; c >= 0; --c)
    {
        const float lp = mColumns[c].logProbs[index];
        mDecoded[c] = RdPair{mGrid.mValues[index], 1.0f - std::sqrt(std::max(0.0f, -lp)) * mRdErrStd};
        index = back[c][index];
    }
    mColumns.clear();
    mHops.clear();
    return mDecoded;
}

} // namespace tmx_internal
