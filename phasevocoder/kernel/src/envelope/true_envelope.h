// The cepstral "true envelope" of one analysis frame: the log amplitude spectrum is smoothed by a
// low-order cepstrum again and again, each time on the part that still lies above the envelope,
// until the envelope covers every spectral peak to within a given accuracy.
//
// Options (mFlags): a lifter window, a log-mel frequency scale, a coarse grid for speed with an
// energy control that enlarges each iteration's step, a presmoothing pass that shapes the
// spectrum edges, and a minimum-phase output. Spectra are one-sided: n = N/2 + 1 natural-log
// amplitudes for an FFT size N; values outside the float range (-inf bins, NaN) are clamped to
// the log of the kernel's smallest amplitude. One object per analysis, used by its thread only.
#pragma once

#include <zorevi/types.h>
#include <zorevi/vector.h>
#include <zorevi/views.h>

struct fft_list_s;

namespace zorevi::sig_proc
{

template <class T>
class TrueEnvData
{
public:
    template <class U>
    using Vec = Container::ZorEVIVectorDC<U>;

    // Configuration word bits.
    enum : int
    {
        kHammingLifter = 0x1,
        kLogMel = 0x2,
        kNuttallLifter = 0x4,
        kNoEnergyControl = 0x8,
        kNoCoarseGrid = 0x10,
        kCoarseIsCepGrid = 0x20,
        kSqrtEnergyControl = 0x40,
        kPeakHeights = 0x80,
        kMeanAboveVuf = 0x100,
        kPresmooth = 0x200,
        kMinimumPhase = 0x400,
        kLogInput = 0x800,
        kStayWarped = 0x1000,
    };

    Vec<cplx<T>> mTwidN;  // entry k: (cos 2πk/N, sin 2πk/N); entry 0 the recurrence constants
    Vec<cplx<T>> mTwidD;  // entry k: (cos 2πk/d, sin 2πk/d), k <= K/2; only when K < d
    Vec<T> mDecPos;       // d-grid positions on the N-grid (d < N only)
    Vec<T> mFullPos;      // 0 .. N/2 (d < N only)
    Vec<T> mWork;
    Vec<T> mCoarseCep;
    Vec<T> mFftBuf;
    Vec<T> mEnvAcc;
    Vec<T> mLinGrid;
    Vec<T> mWarpPos;
    Vec<T> mOrigSpec;
    Vec<T> mInterpBuf;
    Vec<T> mCepWin;  // right half of the lifter, mOrder + 1 values from 1
    Vec<T> mCep;     // result: mOrder + 1 cepstral coefficients
    Vec<T> mPhase;   // result with kMinimumPhase: N/2 + 1 phases (rad)
    Container::VectorSlice<T> mPhaseView;

    int mCepWinType = 0;  // 0 rectangular, 3 Hamming, 16 Nuttall
    int mCepWinBuilt = 0;
    double mOrderScale = 1.0;
    int mFlags = 0;
    int mFlagsBuilt = -1;
    int mPresmoothFac = 2;
    float mCurDiff = 0;
    int mOrder = 0;       // p
    int mCepFftSize = 0;  // d
    int mCoarseSize = 0;  // K
    int mFftSize = 0;     // N
    int mWinLen = 0;      // analysis window length (samples)
    int mMaxIter = 200;
    double mMelBreak = 1.0 / 44.1;  // break frequency / sample rate
    double mVufNorm = 1.0;          // voiced/unvoiced limit / (SR/2)
    double mWarpRatio = 1.0;

    TrueEnvData() = default;

    // Sizes for the order argument and FFT size; nothing when nothing changed. A negative order
    // is refused (zorevi::error).
    void init(int order, int fftSize);
    void subinit(int order);
    // Room in every work vector for FFT sizes up to fftSize, whatever the order and the window
    // length: a later call for a frame then allocates nothing when they change.
    void reserveFor(int fftSize);

    // Envelope of the n = N/2 + 1 log amplitudes into env (n values); returns mOrder. Afterwards
    // mCep holds the cepstrum and, with kMinimumPhase, mPhase/mPhaseView the phases. Throws
    // zorevi::error for a size that is not 2^k + 1, a negative order or a failing transform.
    int getTrueEnvL(const Container::ZorEVIVector<T>& logAmp, Container::ZorEVIVector<T>& env, double accuracyDb,
                    int order, fft_list_s* cache);

    // The log-mel scale for spectra of m values (one-sided), cached by m.
    void createFreqVectors(int m, bool oneSided);
    // Resample v in place from the linear to the warped scale, and back.
    void lin2lmel(Container::ZorEVIVector<T>& v, bool oneSided);
    void lmel2lin(Container::ZorEVIVector<T>& v, bool oneSided);
    // In-place type-I DCT of the e + 1 values of v (e a power of two dividing the table's N/2):
    // mode 1 unnormalised, other modes the inverse (scaled by 2/e).
    void dct(Container::ZorEVIVector<T>& v, int mode, fft_list_s* cache);

private:
    void refinePeaks(Container::ZorEVIVector<T>& g) const;
    void decimate(const Container::ZorEVIVector<T>& x);
    void runPass(Container::ZorEVIVector<T>& g, Container::ZorEVIVector<T>& y, bool coarse, bool presmoothing,
                 float thr, fft_list_s* cache);
    void presmoothEdges(Container::ZorEVIVector<T>& g, bool coarse, float thr);
    void outputFull(Container::ZorEVIVector<T>& env, fft_list_s* cache);
    void outputCoarse(Container::ZorEVIVector<T>& env, fft_list_s* cache);
};

extern template class TrueEnvData<float>;

} // namespace zorevi::sig_proc
