#pragma once
// State and work areas of the true-envelope estimator (iterated cepstral smoothing): the choice
// of the cepstral work size for an order and a spectrum FFT size, the cepstral lifter window, the
// index lists that map the spectrum onto the cepstral grid and the twiddle tables. The estimator
// itself uses the work vectors; this object only sizes them. Owned by one analyser, used by its
// thread; init does nothing when nothing relevant changed.

#include <complex>

#include <zorevi/vector.h>
#include <zorevi/views.h>

namespace zorevi::sig_proc
{

template <class T>
class TrueEnvData
{
public:
    template <class U>
    using Vec = zorevi::Container::ZorEVIVectorDC<U>;

    // Flag bits.
    static constexpr int kHamming = 1 << 0;
    static constexpr int kMelWarp = 1 << 1;
    static constexpr int kNuttall = 1 << 2;
    static constexpr int kFastIsWork = 1 << 5;
    static constexpr int kKeepPhase = 1 << 10;
    static constexpr int kAnalyser = 1 << 11;

    TrueEnvData() = default;
    TrueEnvData(const TrueEnvData&) = delete;
    TrueEnvData& operator=(const TrueEnvData&) = delete;

    // Sizes the object for a cepstral order and a spectrum FFT size n.
    void init(int order, int n);
    void subinit(int order);

    Vec<std::complex<T>> twiddle;      // [0]: (-2 sin^2(pi/2I), sin(pi/I)); [k]: e^(i pi k / I), I = fftSize/2
    Vec<std::complex<T>> twiddleFast;  // e^(2 pi i k / workSize), k = 0 .. fastSize/2, when fastSize < workSize
    Vec<T> decimIndex;                 // spectrum bins on the cepstral grid
    Vec<T> binIndex;                   // 0 .. fftSize/2
    Vec<T> work1, work2, work3;
    Vec<T> cepBuffer;                  // workSize values
    Vec<T> work4, work5, work6, work7;
    Vec<T> cepWindow;                  // cepOrder + 1 values: the lifter, 1 first
    Vec<T> work8, work9;
    zorevi::Container::VectorSlice<T> view1, view2;
    int cepWinCode = 0;                // 3 hamming, 16 nuttall4_30, 0 rectangular
    int lastCepWinCode = 0;
    double orderFactor = 1.0;          // 1.2 hamming, 1.8 nuttall4_30, 1.0 rectangular
    int flags = 0;
    int lastFlags = -1;
    int presmoothFactor = 2;
    int auxCount = 0;
    int cepOrder = 0;
    int workSize = 0;
    int fastSize = 0;
    int fftSize = 0;
    int minWorkSize = 0;
    int maxIterations = 200;
    double melCornerA = 1.0 / 44.1;
    double melCorner = 1.0 / 44.1;     // mel corner as a fraction of the sample rate
    double melScaleA = 1.0;
    double melCoef = 1.0;              // warping coefficient of the last set-up
};

extern template class TrueEnvData<float>;

} // namespace zorevi::sig_proc
