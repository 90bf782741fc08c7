/*
 * Carries analysis results from frame to frame and corrects per-bin data around spectral peaks.
 * Copies and assignments bring the analysis part over when the source has one and empty it
 * otherwise. The peak routines share mPeakBins and mRegionBounds2, where region k runs from bound
 * k up to, but not including, bound k + 1. Phase re-mapping spans two frames: one writes the map
 * in prepPhaseReMap and the next reads it in reMapPhaseBins. Both need mvOriCplx_Sin filled and
 * the peak shifts in fhead.mvBinShift.
 */
#include "frames/data_frame_ana.h"

#include "tmx/exceptions.h"

#include <cmath>
#include <iostream>
#include <string>

DataFrameAna::DataFrameAna(const FloatAllocator& a) : DataFrame(true, a)
{
    mFrameClass = eFrameDataFrameAna;
}

DataFrameAna::DataFrameAna(int n, int code, const FloatAllocator& a) : DataFrame(n, code, true, a)
{
    mFrameClass = eFrameDataFrameAna;
    // The base constructor has stored mCode by now, and resizeAna reads it to decide what to
    // reserve.
    resizeAna(n);
}

// Assigns into a fresh frame, so the class code set by the delegated constructor stays whatever
// the class of f is.
DataFrameAna::DataFrameAna(const DataFrame& f) : DataFrameAna(FloatAllocator())
{
    assignTo(f);
}

DataFrameAna::DataFrameAna(const DataFrameAna& f) : DataFrameAna(FloatAllocator())
{
    assignTo(f);
}

DataFrameAna::~DataFrameAna() = default;

DataFrameAna* DataFrameAna::clone() const
{
    return new DataFrameAna(*this);
}

void DataFrameAna::copyAnaPart(const DataFrameAna& src)
{
    mEnerNormFact = src.mEnerNormFact;
    mvOriCplx = src.mvOriCplx;
    mOriCplxRefPos = src.mOriCplxRefPos;
    mEnv = src.mEnv;
    mEnvPha = src.mEnvPha;
    mExSourceFilAmp = src.mExSourceFilAmp;
    mExSourcePha = src.mExSourcePha;
    mPeakBins = src.mPeakBins;
    mRegionBounds = src.mRegionBounds;
    mRegionBounds2 = src.mRegionBounds2;
    mTransMask = src.mTransMask;
    mvPeakPar1 = src.mvPeakPar1;
    mvPeakPar2 = src.mvPeakPar2;
    mvPeakPar3 = src.mvPeakPar3;
    mvPeakPar4 = src.mvPeakPar4;
    mvOriCplx_Sin = src.mvOriCplx_Sin;
    mvCplxAux = src.mvCplxAux;
    mAnaAux = src.mAnaAux;
    mEnvModVals = src.mEnvModVals;
}

DataFrameAna& DataFrameAna::assignTo(const DataFrame& f)
{
    if (&f == this)
        return *this;
    DataFrame::assignTo(f);
    // The cast is unchecked: class codes 1 and 3 pass the test, so a frame may carry them only if
    // it derives from DataFrameAna. Any other source empties the part, or a reused frame would
    // still show the peaks of its earlier content.
    if (f.hasAnaPart())
        copyAnaPart(static_cast<const DataFrameAna&>(f));
    else
        clearDataAna();
    return *this;
}

void DataFrameAna::clearDataAna()
{
    mEnerNormFact = -1.0f;
    mOriCplxRefPos = 0;
    mAnaAux = -1.0f;
    mEnvModVals = EnvModVals();
    mvOriCplx.clear();
    mvOriCplx_Sin.clear();
    mvCplxAux.clear();
    mvPeakPar1.clear();
    mvPeakPar2.clear();
    mvPeakPar3.clear();
    mvPeakPar4.clear();
    mPeakBins.clear();
    mRegionBounds.clear();
    mRegionBounds2.clear();
    mTransMask.clear();
    mEnv.mvValues.clear();
    mEnvPha.mvValues.clear();
    mExSourceFilAmp.mvValues.clear();
    mExSourcePha.mvValues.clear();
}

void DataFrameAna::resizeAna(int n)
{
    // 0xC00 covers AMPFREQ and AMPFREQPS, and eMULTI_REP contains both bits; an AMPPHASE frame
    // gets room for the peak and region lists alone. For n = 1026 the full set has 513 complex
    // bins and 256 values per peak parameter.
    if (mCode == 0 || (mCode & 0xC00))
    {
        mvOriCplx.reserve(n / 2);
        mvOriCplx_Sin.reserve(n / 2);
        mvCplxAux.reserve(n / 2);
        mEnv.mvValues.reserve(n);
        mEnvPha.mvValues.reserve(n / 2 + 1);
        mExSourceFilAmp.mvValues.reserve(n / 2 + 1);
        mExSourcePha.mvValues.reserve(n / 2 + 1);
        mTransMask.reserve(n / 2 + 1);
        mvPeakPar1.reserve(n / 4);
        mvPeakPar2.reserve(n / 4);
        mvPeakPar3.reserve(n / 4);
        mvPeakPar4.reserve(n / 4);
    }
    mPeakBins.reserve(n / 4 + 3);
    mRegionBounds.reserve(n / 4 + 4);
    mRegionBounds2.reserve(n / 4 + 4);
}

// A frequency measured from a phase advance over d samples is ambiguous by multiples of sample
// rate / d. Walking outwards from each peak, a bin that strays too far from its neighbour is moved
// by one such step W: below the peak bins are only raised, above it only lowered.
void DataFrameAna::unwrapFreqs(int N)
{
    if (mFre.empty() || fhead.mSkipUnwrap)
        return;
    const auto& P = mPeakBins;
    const auto& B = mRegionBounds2;
    const int numPeaks = P.size();
    const int k0 = (numPeaks > 0 && !mRegionBounds.empty() && P[0] == mRegionBounds[0]) ? 1 : 0;
    if (k0 >= numPeaks)
        return;
    const double d = std::fabs(fhead.mDisplacement);
    const float W = static_cast<float>(fhead.mSampleRate / d);
    // T is half of W counted in bins, a bin being sample rate / N wide. With a zero displacement
    // it is infinite for a positive N, so no region passes the test below.
    const float T = static_cast<float>(N / (2 * d));
    const float H = W * 0.5f;
    const int nFre = mFre.size();
    for (int k = k0; k < numPeaks && k + 1 < B.size(); ++k)
    {
        const int p = P[k], lo = B[k], hi = B[k + 1];
        if (!(float(p - lo) > T || float(hi - 1 - p) > T))
            continue;
        // The tolerance needs a neighbour on both sides of the peak.
        if (p < 1 || p + 1 >= nFre)
            continue;
        const float f = mFre[p];
        // The smaller signed step beside the peak stands for the local slope, and half of W is
        // added to its size: 10 Hz per bin with W = 172.27 Hz gives 96.13 Hz.
        const float tol = std::fabs(std::min(mFre[p + 1] - f, f - mFre[p - 1])) + H;
        float prev = f;
        for (int j = p - 1; j >= std::max(lo, 0); --j)
        {
            float v = mFre[j];
            if (prev - v > tol)
            {
                v += W;
                mFre[j] = v;
            }
            // The corrected value becomes the reference, so a whole run of displaced bins follows
            // the first one.
            prev = v;
        }
        const int e = std::min(hi - 1, nFre - 2);
        prev = f;
        for (int j = p + 1; j <= e; ++j)
        {
            float v = mFre[j];
            if (v - prev > tol)
            {
                v -= W;
                mFre[j] = v;
            }
            prev = v;
        }
    }
}

// Both halves call this before they touch their output, so a throw leaves the map and the vector
// as they were.
void DataFrameAna::checkRemapState(const char* where) const
{
    if (!fhead.mHasExt)
        throw tmx_2_99_122::InternalError(
            std::string(where) + " DataFrameAna without extended frame header should not be possible", -1);
    if (mvOriCplx_Sin.empty())
        throw tmx_2_99_122::InternalError(std::string(where) + " mvOriCplx_Sin is empty.", -1);
}

namespace
{
bool hasSinusoid(const zorevi::cplx<float>& c)
{
    return !(c.real() == 0.0f && c.imag() == 0.0f);
}
// Halves round to even in the default rounding mode. Bin 44 at 10 Hz per bin with an f0 of 220
// gives 440 / 220 = 2. Callers come here only with f0 above 0.
int harmonicNumber(int p, float binHz, double f0)
{
    return static_cast<int>(std::nearbyint(static_cast<float>(p) * binHz / static_cast<float>(f0)));
}
} // namespace

// Stores negated shifts, the way back from a moved peak to its old place. With a positive F0 the
// map is indexed by harmonic number, so the next frame finds the same partial even at another bin;
// otherwise it is indexed by destination bin.
void DataFrameAna::prepPhaseReMap(zorevi::Container::ZorEVIVectorDC<int>& map, float binHz)
{
    checkRemapState("prepPhaseReMap::");
    const auto& shift = fhead.mvBinShift;
    const int len = shift.size();
    map.resize(len);
    map.setColumn(shift.isColumn());
    map.fill(0);
    // This pass only reports; regions that would leave the spectrum are kept out of the map by the
    // range checks further down.
    for (int i = 0; i < len; ++i)
    {
        const int target = i + shift[i];
        if (target < 0 || target > len - 1)
            std::cerr << "pP binoffset " << target << " exceeds size " << len << "\n";
    }
    const auto& P = mPeakBins;
    const auto& B = mRegionBounds2;
    const double F0 = fhead.mF0;
    const int sinSize = mvOriCplx_Sin.size();
    if (F0 > 0)
    {
        // Entry 0 marks a harmonic map. In a per-bin map it stays 0, as moved regions there must
        // start above bin 0.
        if (len > 0)
            map[0] = -1;
        for (int k = 0; k < P.size() && k + 1 < B.size(); ++k)
        {
            const int p = P[k];
            if (p < 0 || p >= sinSize || p >= len || !hasSinusoid(mvOriCplx_Sin[p]))
                continue;
            const int h = harmonicNumber(p, binHz, F0);
            const int lo = B[k], hi = B[k + 1];
            const double hf = h * F0;
            // The rounded harmonic must fall inside the peak's region: 400 <= 440 <= 480 for
            // bounds 40 and 48 at 10 Hz per bin.
            if (!(lo * binHz <= hf && hf <= hi * binHz))
                continue;
            const int s = shift[p];
            if (hi + s <= len && lo + s > 0 && h >= 0 && h < len)
                map[h] = -s;
        }
    }
    else
    {
        for (int k = 0; k < P.size() && k + 1 < B.size(); ++k)
        {
            const int p = P[k];
            if (p < 0 || p >= sinSize || p >= len || !hasSinusoid(mvOriCplx_Sin[p]))
                continue;
            const int s = shift[p];
            const int lo = B[k] + s, hi = B[k + 1] + s;
            // Bounds 40 and 48 moved by 3 set map[43] to map[50] to -3, so j + map[j] is the bin
            // that j was filled from. Where moved regions overlap, the later peak wins.
            if (hi <= len && lo > 0 && hi > lo)
                for (int j = lo; j < hi; ++j)
                    map[j] = -s;
        }
        for (int j = 0; j < len; ++j)
        {
            const int target = j + map[j];
            if (target < 0 || target > len - 1)
                std::cerr << "pPl binoffset " << target << " exceeds size " << len << "\n";
        }
    }
}

template <class V>
void DataFrameAna::reMapPhaseBins(const zorevi::Container::ZorEVIVectorDC<int>& map, V& v,
                                  zorevi::Container::ZorEVIVector<float>& t, float binHz)
{
    checkRemapState("reMapPhaseBins::");
    // Results go to t while v is read, because source and destination may overlap; bins outside
    // the re-mapped regions keep their values through this copy.
    t = v;
    const auto& P = mPeakBins;
    const auto& B = mRegionBounds2;
    const auto& shift = fhead.mvBinShift;
    const double F0 = fhead.mF0;
    const int n = v.size();
    const int mapLen = map.size();
    const int sinSize = mvOriCplx_Sin.size();
    // A map prepared in the other mode: formed as the kernel always did, not raised; the current
    // F0 selects the mode.
    if (mapLen > 0 && ((F0 > 0) != (map[0] == -1)))
    {
        const tmx_2_99_122::InternalError unused(
            F0 > 0 ? "reMapPhaseBins::HarmonicRemapping cannot be performed if previous Frame did not have a valid F0."
                   : "reMapPhaseBins:: cannot perform remapping if F0 is unset and previous Frame prepared for "
                     "harmonic remapping.",
            -1);
        (void)unused;
    }
    for (int k = 0; k < P.size() && k + 1 < B.size(); ++k)
    {
        const int p = P[k];
        if (p < 0 || p >= sinSize || p >= shift.size() || !hasSinusoid(mvOriCplx_Sin[p]))
            continue;
        const int lo = B[k], hi = B[k + 1];
        int s;
        if (F0 > 0)
        {
            const int h = harmonicNumber(p, binHz, F0);
            const double hf = h * F0;
            if (!(lo * binHz <= hf && hf <= hi * binHz) || h < 0 || h >= mapLen)
                continue;
            // The earlier frame's negated shift plus this frame's shift gives the offset to read
            // at. Equal shifts cancel to 0 and leave the region alone.
            s = map[h] + shift[p];
        }
        else
        {
            // The map is indexed by destination, so the peak is looked up where its own shift puts
            // it.
            const int a = shift[p];
            if (p + a < 0 || p + a >= mapLen)
                continue;
            s = map[p + a] + a;
        }
        if (s == 0 || lo + s <= 0 || hi + s > n || hi > n || lo < 0)
            continue;
        for (int i = lo; i < hi; ++i)
            t[i] = v[i + s];
    }
    static_cast<zorevi::Container::ZorEVIVector<float>&>(v) = t;
}

// The template body is visible in this source file only, so another vector type needs its own
// instantiation here to link.
template void DataFrameAna::reMapPhaseBins<zorevi::Container::ZorEVIVector<float>>(
    const zorevi::Container::ZorEVIVectorDC<int>&, zorevi::Container::ZorEVIVector<float>&,
    zorevi::Container::ZorEVIVector<float>&, float);
template void DataFrameAna::reMapPhaseBins<zorevi::Container::ZorEVIVectorDC<float>>(
    const zorevi::Container::ZorEVIVectorDC<int>&, zorevi::Container::ZorEVIVectorDC<float>&,
    zorevi::Container::ZorEVIVector<float>&, float);
