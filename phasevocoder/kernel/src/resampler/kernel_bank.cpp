// The resampler's filter design and kernel bank, and the process-wide store that lets resamplers
// of identical design share one computation.

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "resampler/resampler.h"
#include "tmx/messages.h"

namespace tmx_internal {
std::mutex mutex_convolution_kernel;
}  // namespace tmx_internal

namespace {
// The last published bank and everything its design depends on (size and cut-offs alone would
// let banks of another attenuation, phase count or mode pass for it).
struct KernelStoreKey {
    int size = 0;
    double minCut = 0;
    double maxCut = 0;
    double stopAtt = 0;
    double beta = 0;
    int phases = 0;
    int halfLength = 0;
    bool timeVarying = false;
    bool operator==(const KernelStoreKey&) const = default;
};
std::vector<float> kernelStore;  // under mutex_convolution_kernel
KernelStoreKey kernelStoreKey;   // under mutex_convolution_kernel
std::atomic<bool> kernelOverrunWarned{false};

constexpr double kPi = std::numbers::pi;

// Half-length (input samples) of a Kaiser-windowed sinc of attenuation A (dB) and transition
// width dw (rad per input sample), by Kaiser's formula.
int kaiserHalfLength(double A, float dw) { return static_cast<int>(std::ceil((A - 8) / 2.285 / dw * 0.5)); }
}  // namespace

// The bank's transition width serves its lowest cut-off; a kernel of a higher cut-off (the kernel
// of a smaller transposition) may take a wider band, a tenth of its own cut-off (as the lowest one
// does), up to a tenth of half the band, and so a shorter filter. Over a range that reaches at
// most an octave up every kernel keeps the bank's width; over wider ranges the upward
// transpositions of an octave or less and every downward one filter with the taps an octave's
// range needs instead of those of the range's highest ratio. Fixed ratios use one kernel.
float Module_Resampler::kernelTransWidth(int kernel) const {
    if (!mTimeVarying) return mTransWidth;
    const double cut = static_cast<double>(kernel) * mCutStep + mMinCut;
    return std::max(mTransWidth, static_cast<float>(std::min(cut, kPi / 2) / 10));
}

void Module_Resampler::designFilter() {
    const double rho = mMinRate / mInRate;
    const float dw = rho > 1 ? 0.31415927f : static_cast<float>(rho * kPi / 10);
    double A = mStopAtt;
    double g = 0;
    double beta = 0;
    int h = 0;
    for (;;) {
        g = std::pow(10.0, A / 40);
        if (A >= 50)
            beta = 0.1102 * (A - 8.7);
        else if (A >= 21)
            beta = 0.5842 * std::pow(A - 21, 0.4) + 0.07886 * (A - 21);
        else
            beta = 0;
        h = kaiserHalfLength(A, dw);
        if (h <= 4000) break;
        A -= 6;
        mStopAtt = A;
        if (A <= 10) break;
    }
    mBeta = beta;
    mPhases = static_cast<int>(g + 1) / 2;
    if (mPhases % 2 == 0) mPhases += 1;
    mTransWidth = dw;
    mHalfLength = h;
}

void Module_Resampler::setup_convolution_kernels(bool publish) {
    const double rho = mMinRate / mInRate;
    mMinCut = rho < 1 ? rho * kPi : kPi;
    mMaxCut = kPi;
    mCutStep = kPi - mMinCut > 20 * kPi * DBL_EPSILON ? (kPi - mMinCut) / 20 : 0.0;

    const int L = mPhases;
    const int row = 2 * mHalfLength + 3;
    const int c = L * row;
    const int total = kKernelCount * c;
    delete[] mBank;
    mBank = nullptr;
    try {
        // One float past the bank: the blend of the last phase with the next input sample reads
        // one column past row 0 (a zero of the next row, or of the next kernel).
        mBank = new float[static_cast<std::size_t>(total) + 1]();
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "resampler::setup_convolution_kernels", e.what());
    }
    for (int i = 0; i < kKernelCount; ++i) {
        mKernels[i] = mBank + static_cast<std::ptrdiff_t>(i) * c;
        const float dw = kernelTransWidth(i);
        mKernelHalf[i] = dw == mTransWidth ? mHalfLength : std::min(mHalfLength, kaiserHalfLength(mStopAtt, dw));
    }

    const KernelStoreKey key{total, mMinCut, mMaxCut, mStopAtt, mBeta, L, mHalfLength, mTimeVarying};
    if (publish) {
        std::lock_guard<std::mutex> lock(tmx_internal::mutex_convolution_kernel);
        if (kernelStoreKey == key && static_cast<int>(kernelStore.size()) == total) {
            mWindow.init("kaiser");
            std::memcpy(mBank, kernelStore.data(), sizeof(float) * static_cast<std::size_t>(total));
            return;
        }
    }

    const int M = (2 * mHalfLength + 1) * L;
    mWindow.init("kaiser", M, static_cast<float>(mBeta));
    const int u = (L + 1) / 2;
    const float piL = static_cast<float>(kPi / L);
    // Tap n of the oversampled filter sits in row n mod L, column n div L.
    auto tap = [row, L](float* kernel, int n) -> float& { return kernel[(n % L) * row + n / L]; };
    SWindow shorter;  // the window of a shorter kernel
    for (int i = 0; i < kKernelCount; ++i) {
        float* kernel = mBank + static_cast<std::ptrdiff_t>(i) * c;
        if (i >= 2 && !mTimeVarying) {
            std::memcpy(kernel, mBank, sizeof(float) * static_cast<std::size_t>(c));
            continue;
        }
        // A shorter kernel is centred where the longest one is: its taps start L * (h - hi) later.
        const int hi = mKernelHalf[i];
        const int shift = L * (mHalfLength - hi);
        if (hi != mHalfLength) shorter.init("kaiser", (2 * hi + 1) * L, static_cast<float>(mBeta));
        const float* w = hi == mHalfLength ? mWindow.mWindow.data() : shorter.mWindow.data();
        const int z = L * hi + (L - 1) / 2;  // centre of the window w
        const float dw = kernelTransWidth(i);
        const float theta = static_cast<float>(static_cast<float>(i) * mCutStep + mMinCut - 0.5 * dw);
        const float thetaL = theta / static_cast<float>(L);
        double sum = 0;
        for (int k = 1; k <= z; ++k) {
            float q = static_cast<float>(std::sin(static_cast<double>(thetaL) * k) * w[z + k] /
                                         (k * static_cast<double>(piL)));
            if (std::fabs(q) <= FLT_MIN) q = 0;
            tap(kernel, shift + z + u - k) = q;
            tap(kernel, shift + z + u + k) = q;
            sum += q;
        }
        const float centre = static_cast<float>(theta * static_cast<double>(w[z]) / kPi);
        tap(kernel, shift + z + u) = centre;
        const float scale = static_cast<float>(L / (2 * sum + centre));
        for (int n = 0; n < c; ++n) kernel[n] *= scale;
    }

    if (publish) {
        std::lock_guard<std::mutex> lock(tmx_internal::mutex_convolution_kernel);
        if (!(kernelStoreKey == key && static_cast<int>(kernelStore.size()) == total)) {
            kernelStore.assign(mBank, mBank + total);
            kernelStoreKey = key;
        }
    }
}

int Module_Resampler::get_antialiasing_filter(double rate) {
    if (mCutStep <= 0) return 0;
    const double theta = rate < mInRate ? rate * kPi / mInRate : kPi;
    const double x = (theta - mMinCut) / mCutStep;
    if (x >= kKernelCount) {
        if (!kernelOverrunWarned.exchange(true))
            ComplexWarning("\n*** WARNING: %s\n", LookupMessage("resampler: antialiasing filter overrun\n"));
        return kKernelCount - 1;
    }
    const int index = static_cast<int>(x);
    return index < 0 ? 0 : index;
}
