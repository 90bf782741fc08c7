// The sinusoidal part of a frame's spectrum, as shape invariance and forced randomisation need it:
// its last bin (from the voiced/unvoiced frequency), and the spectrum up to it mapped through the
// frame's bin shifts and referenced to the window centre, cached for repeated calls on one frame.

#include <algorithm>
#include <cmath>

#include "fft_convert.h"
#include "frames/data_frame_ana.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"

namespace {
// The frame's original complex spectrum and the reference of its phases (0 unset, 1 window
// centre, else the start of the analysis buffer).
struct SinSpectrumSource {
    // A borrowed pointer into the frame's own vector, so it holds only while that frame lives and
    // the vector is not resized. With size 0 it may be null.
    const zorevi::cplx<float>* data = nullptr;
    int size = 0;
    int refPos = 0;
};

// The analysis part's spectrum takes precedence when it is present and not empty; otherwise the
// header's own copy is used, which may itself be empty.
SinSpectrumSource sinSpectrumOf(const DataFrame& in) {
    SinSpectrumSource s;
    if (in.hasAnaPart()) {
        const auto& a = static_cast<const DataFrameAna&>(in);
        if (!a.mvOriCplx.empty()) {
            s.data = a.mvOriCplx.data();
            s.size = a.mvOriCplx.size();
            s.refPos = a.mOriCplxRefPos;
            return s;
        }
    }
    s.data = in.fhead.mvSinCplx.data();
    s.size = in.fhead.mvSinCplx.size();
    s.refPos = in.fhead.mSinCplxRef;
    return s;
}
}  // namespace

int Module_Synthese::getLastSinBin(const DataFrame& in, bool widen) const {
    if (!in.fhead.mHasExt) in.fhead.throwError("Module_Synthese::getLastSinBin", "cannot retrieve extended header info\n");
    const int S = sinSpectrumOf(in).size;
    // Adding one half before rounding leans upwards: a quotient of 23.26 becomes 23.76 and gives
    // bin 24.
    const double r = std::nearbyint(in.fhead.mVUF / mBinWidth + 0.5);
    // The minimum is taken in double, so a huge quotient is limited before the cast to int. An
    // empty spectrum gives at most -1, which storeSinSpectrum treats as no sinusoidal part.
    int b = static_cast<int>(std::min(static_cast<double>(S - 1), r));
    // Widening can only raise the bin, up to the last one of the spectrum, and leaves a frame
    // without a voiced region (b of 0 or less) alone.
    if (widen && mShapeInv != 0 && b > 0 && mAnaMode != 0) b = std::max(b, std::min(S - 1, in.fhead.mLastClassBin));
    return b;
}

// The reference returned points at one of two members, so it holds only until the next call;
// storeSinSpectrum copies what it needs.
const Module_Synthese::CplxVec& Module_Synthese::mappedSinCplx(const zorevi::Container::ZorEVIVector<std::int32_t>& shift,
                                                               const zorevi::cplx<float>* X, int length,
                                                               int windowLength, int b, double time, int refPos) {
    // Nothing to map or re-reference: the input is copied unchanged. An empty input must leave
    // here, because X[0] is read further down.
    if (b == 0 || length == 0 || (refPos == 1 && shift.empty())) {
        mSinCacheInput.assign(X, X + length);
        return mSinCacheInput;
    }
    // A hit is decided by length, time and the value of one remembered bin; repeated calls for one
    // frame are expected to agree in the other arguments. The bound on the bin is tested before X
    // is read.
    if (mSinCacheLength == length && mSinCacheTime == time && mSinCacheRefBin < length &&
        X[mSinCacheRefBin].real() == mSinCacheRefValue.real() && X[mSinCacheRefBin].imag() == mSinCacheRefValue.imag())
        return mSinCacheResult;
    if (refPos == 0)
        throw tmx_2_99_122::InternalError("Module_Synthese::mappedSinCplx:: RefPos is uninitialized \n", -1);
    // Bin 0 stands in as the remembered bin when all bins up to the last are zero; otherwise the
    // first non-zero one replaces it, as a zero would tell frames apart poorly.
    mSinCacheRefBin = 0;
    mSinCacheRefValue = X[0];
    mSinCacheTime = time;
    const int last = std::min(b, length - 1);
    int j0 = 0;
    while (j0 <= last && X[j0].real() == 0.0f && X[j0].imag() == 0.0f) ++j0;
    if (j0 <= last) {
        mSinCacheRefBin = j0;
        mSinCacheRefValue = X[j0];
    }
    if (!shift.empty()) {
        // Bins are added into their targets, so the result must start at zero. With shifts 0, 1,
        // 0, bins 1 and 2 both land on bin 2 and are summed there.
        mSinCacheResult.assign(static_cast<std::size_t>(length), zorevi::cplx<float>());
        for (int j = j0; j <= last; ++j) {
            const int t = j + (j < shift.size() ? shift[j] : 0);
            // A shift that leaves the spectrum drops the bin.
            if (t < 0 || t >= length) continue;
            mSinCacheResult[static_cast<std::size_t>(t)] += X[j];
        }
    } else {
        mSinCacheResult.assign(X, X + length);
    }
    if (refPos != 1) {
        float* p = reinterpret_cast<float*>(mSinCacheResult.data());
        libfft::phdetrendc(p, p + 2 * (last + 1), p, windowLength, mFftSize, +1);
    }
    mSinCacheLength = length;
    return mSinCacheResult;
}

void Module_Synthese::storeSinSpectrum(const DataFrame& in) {
    const int b = getLastSinBin(in, true);
    if (b < 1) {
        mSinSpectrum.clear();
        mSinAmplitudes.clear();
        mLastSinBin = b;
        return;
    }
    const SinSpectrumSource src = sinSpectrumOf(in);
    const CplxVec& M = mappedSinCplx(in.fhead.mvBinShift, src.data, src.size, in.fhead.mWindowLength, b,
                                     in.fhead.mSegEndTime, src.refPos);
    const int d = in.fhead.mvBinShift.size() > b ? in.fhead.mvBinShift[b] : 0;
    // Keeps everything up to where the last bin lands: b = 10 with a shift of 2 gives 13 entries,
    // bins 0 to 12. A negative target keeps none.
    const int K = std::min(b + d >= 0 ? b + d + 1 : 0, static_cast<int>(M.size()));
    mSinSpectrum.assign(M.begin(), M.begin() + K);
    // The DC is cleared in the copy only; the cached spectrum keeps it for later calls.
    if (!mSinSpectrum.empty()) mSinSpectrum[0] = zorevi::cplx<float>();
    if (mShapeInv != 0 && (mShapeOverlapMethod == 1 || mShapeOverlapMethod == 3 || (mShapeOverlapMethod == 2 && mAnaMode != 0))) {
        mSinAmplitudes.resize(static_cast<std::size_t>(b + 1));
        // Amplitudes come from the unmapped source, so they are indexed by original bin, unlike
        // mSinSpectrum.
        for (int k = 0; k <= b && k < src.size; ++k) mSinAmplitudes[static_cast<std::size_t>(k)] = std::abs(src.data[k]);
    }
    mLastSinBin = b;
}

// Moves a towards b by mMixWeight, in place, along the shorter way round the circle. From 3 to -3
// the difference -6 wraps to about 0.283, so a weight of 0.5 gives about 3.14 rather than 0.
void Module_Synthese::interpolPhaseVectors(float* a, const float* b, int n) {
    mPhaseDiffScratch.resize(static_cast<std::size_t>(std::max(n, 0)));
    auto wrapAway = [](float x) {
        // The factor is 1/(2 pi), so k counts the whole turns to take off.
        const float k = std::round(x * 0.15915494f);
        return x - 6.2831855f * k;
    };
    for (int k = 0; k < n; ++k) mPhaseDiffScratch[static_cast<std::size_t>(k)] = wrapAway(b[k] - a[k]);
    for (int k = 0; k < n; ++k)
        a[k] = wrapAway(static_cast<float>(a[k] + mMixWeight * mPhaseDiffScratch[static_cast<std::size_t>(k)]));
}
