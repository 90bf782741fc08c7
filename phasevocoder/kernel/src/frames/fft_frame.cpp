/*
 * Keeps a spectrum frame's complex, amplitude and phase views pointing into the frame's own
 * vectors. Assignment copies the vectors first and then rebuilds the views, since views taken from
 * the source would point into the source's storage. initAmpPha sets up the interleaved pairs;
 * resizing those vectors directly leaves the views stale until they are set again.
 */
#include "frames/fft_frame.h"

namespace
{
using zorevi::Container::VectorRange;
using zorevi::Container::VectorSlice;
} // namespace

FftFrame::FftFrame(const FloatAllocator& a) : DataFrame(true, a)
{
    mFrameClass = eFrameFftFrame;
    mCode = eMULTI_REP;
}

// The base is built with code 0, which reserves the per-bin vectors but leaves mFre empty; the
// real code is set afterwards.
FftFrame::FftFrame(int limit, const FloatAllocator& a) : DataFrame(limit, 0, true, a)
{
    mFrameClass = eFrameFftFrame;
    mCode = eMULTI_REP;
}

FftFrame::FftFrame(const DataFrame& f) : DataFrame(f.fhead.mHasExt, FloatAllocator())
{
    mFrameClass = eFrameFftFrame;
    assignTo(f);
}

// The cast selects the DataFrame constructor; without it this constructor would delegate to
// itself.
FftFrame::FftFrame(const FftFrame& f) : FftFrame(static_cast<const DataFrame&>(f)) {}

FftFrame::~FftFrame() = default;

FftFrame* FftFrame::clone() const
{
    return new FftFrame(*this);
}

FftFrame& FftFrame::assignTo(const DataFrame& f)
{
    if (&f == this)
        return *this;
    // Has to run first, as it sets the base views onto mBD and the code below redirects them.
    DataFrame::assignTo(f);
    const auto* src = f.mFrameClass == eFrameFftFrame ? static_cast<const FftFrame*>(&f) : nullptr;
    if (src)
    {
        mCplx = src->mCplx;
        mCplxWithTrend = src->mCplxWithTrend;
        mAmpPha = src->mAmpPha;
        mFreqReass = src->mFreqReass;
        mTimeReass = src->mTimeReass;
        mTimeCrossPower = src->mTimeCrossPower;
        mWinEnergyNorm = src->mWinEnergyNorm;
    }
    else
    {
        mCplx.clear();
        mCplxWithTrend.clear();
        mAmpPha.clear();
        mFreqReass.clear();
        mTimeReass.clear();
        mTimeCrossPower.clear();
        mWinEnergyNorm = -1.0f;
    }
    // The complex view: onto mCplx, with the source view's size (flags cleared) or empty.
    if (f.mCplx.size() != 0)
        spectrumView() = VectorRange<zorevi::cplx<float>>(mCplx.data(), f.mCplx.size(), false);
    else
        spectrumView() = VectorRange<zorevi::cplx<float>>(mCplx.data(), 0, mCplx.isColumn());

    const bool column = mAmpPha.isColumn();
    if (!src || src->mAmpPha.empty())
    {
        mAmpPha.clear();
        mAmp = VectorSlice<float>(mAmpPha.data(), 0, 1, column);
        mPha = VectorSlice<float>(mAmpPha.data(), 0, 1, column);
    }
    else
    {
        // An amplitude or phase view that is empty in the source stays empty here. Ten values give
        // 5 amplitudes and 5 phases; of 11 the amplitudes get 6.
        const int len = mAmpPha.size();
        mAmp = f.mAmp.size() != 0 ? VectorSlice<float>(mAmpPha.data(), (len + 1) / 2, 2, column)
                                  : VectorSlice<float>(mAmpPha.data(), 0, 1, column);
        mPha = f.mPha.size() != 0 ? VectorSlice<float>(mAmpPha.data() + 1, len / 2, 2, column)
                                  : VectorSlice<float>(mAmpPha.data(), 0, 1, column);
    }
    mAmp.setCharFlag(mAmpPha.charFlag());
    mPha.setCharFlag(mAmpPha.charFlag());
    return *this;
}

void FftFrame::initAmpPha(unsigned long n, bool amp, bool pha)
{
    // The resize may move the storage, so the views are taken only after it. For n = 8 there are
    // 10 values and both views count 5.
    mAmpPha.resize(static_cast<int>(n + 2));
    const bool column = mAmpPha.isColumn();
    mAmp = amp ? VectorSlice<float>(mAmpPha.data(), static_cast<int>((n + 1) / 2 + 1), 2, column)
               : VectorSlice<float>(mAmpPha.data(), 0, 1, column);
    mPha = pha ? VectorSlice<float>(mAmpPha.data() + 1, static_cast<int>(n / 2 + 1), 2, column)
               : VectorSlice<float>(mAmpPha.data(), 0, 1, column);
    mAmp.setCharFlag(mAmpPha.charFlag());
    mPha.setCharFlag(mAmpPha.charFlag());
}
