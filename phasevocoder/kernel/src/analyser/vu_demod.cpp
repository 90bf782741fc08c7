// Demodulated re-analysis for the voiced/unvoiced cut-off: the analysis's private resampler, the
// frequency and amplitude demodulation of the window's samples, and the re-analysis (FFT, peaks,
// classification) whose raw cut-off replaces the frame's.

#include "analyser/vu_demod.h"

#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "fft_convert.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "peaks/sin_classify.h"
#include "resampler/resampler.h"
#include "spectral/minmax.h"
#include "tmx/messages.h"

namespace {
constexpr float kVuDemodEps = 1.1920929e-7f;
}  // namespace

// Defined here because the header only forward-declares the input frame and resampler types, and
// unique_ptr needs them complete to delete them.
VuDemodulation::VuDemodulation() = default;
VuDemodulation::~VuDemodulation() {
    // The resampler is connected to inFrame through a raw pointer, so it goes first.
    resampler.reset();
    inFrame.reset();
}

double vuDemodAmplitude(float* x, int n) {
    if (n < 2) return 0.0;
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += std::fabs(x[k]);
    const double mu = sum / n;
    // Written as a negated test so that a NaN mean is also turned away before the division.
    if (!(mu > 0)) return 0.0;
    const double c = (n - 1) / 2.0;
    double st = 0, tt = 0;
    for (int k = 0; k < n; ++k) {
        const double t = k - c;
        st += t * std::fabs(x[k]);
        tt += t * t;
    }
    // The line must stay positive over the window: its slope is kept within 0.9 mu / c either way.
    const double limit = 0.9 * mu / c;
    // The offsets t sum to 0, so st / tt is the least-squares slope with no correction for the
    // mean. For seven zeros and a final 8, mu = 1, st = 28 and tt = 42; the slope 0.667 is cut to
    // 0.9 / 3.5 = 0.257, and the line runs from 0.1 to 1.9.
    const double beta = std::clamp(st / tt, -limit, limit);
    for (int k = 0; k < n; ++k) x[k] = static_cast<float>(x[k] / (mu + beta * (k - c)));
    return beta;
}

void vuDemodComplete(float* x, int n, int size, const float* w, int lw) {
    if (n < 1) return;
    lw = std::min(lw, size);
    const float q = w[n - 1] != 0.0f ? x[n - 1] / w[n - 1] : 0.0f;
    for (int k = n; k < lw; ++k) x[k] = w[k] * q;
    for (int k = std::max(lw, n); k < size; ++k) x[k] = 0.0f;
}

void Fft::initVuDemod() {
    // A null state means the feature is off; the other demodulation methods test for it, so a
    // repeated init with vuDemod at 0 must drop the old state.
    vuDemodState.reset();
    if (vuDemod == 0) return;
    try {
        vuDemodState = std::make_unique<VuDemodulation>();
        vuDemodState->resampler = std::make_unique<Module_Resampler>(globals(), channel);
        vuDemodState->resampler->mShareKernels = false;
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "fft::init demodulation", e.what());
    }
}

void Fft::connectVuDemod() {
    if (!vuDemodState) return;
    VuDemodulation& d = *vuDemodState;
    const int N = fftSize;
    d.inFrame.reset(new_connexion(N + 2, SIGNAL, true, FloatAllocator()));
    d.inFrame->mOwner = module;
    d.inFrame->fhead.mSampleRate = sampleRate;
    d.resampler->init(sampleRate, true, 50, 1.5f, 0);
    d.resampler->connect(d.inFrame.get());
    d.frame = std::make_unique<AnaFrame>(N + 2, AMPPHASE, false);
    d.signal.reserve(static_cast<std::size_t>(N + 2));
}

void Fft::copyVuDemodInput(const DataFrame& in) {
    if (!vuDemodState || !vuDemodState->inFrame) return;
    DataFrame& c = *vuDemodState->inFrame;
    // The cast copies only the base part of the header, so the window length and the f0 contour
    // are carried over by hand below.
    static_cast<FrameHeaderBase&>(c.fhead) = static_cast<const FrameHeaderBase&>(in.fhead);
    c.fhead.mWindowLength = in.fhead.mHasExt ? in.fhead.mWindowLength : in.mBD.size();
    c.fhead.mvF0Contour = in.fhead.mvF0Contour;
    c.mIsZero = in.mIsZero;
    // Cut to the capacity of the copy, so a longer input frame cannot run past its buffer.
    const int n = std::min(in.mBD.size(), c.mLimit);
    c.resize(n, false);
    std::copy(in.mBD.data(), in.mBD.data() + n, c.mBD.data());
    // The raw FFT hands the windowed samples of the window; fewer mean an incomplete window.
    c.fhead.mLength = std::min(c.fhead.mLength > 0 ? c.fhead.mLength : n, n);
}

// Returns null, with firstSinBin at -1, when the window gives nothing usable to re-analyse.
// Otherwise the result is the frame held in vuDemodState, which a later call overwrites. The
// samples in inFrame are changed in place, so copyVuDemodInput has to supply a new copy before
// each call.
AnaFrame* Fft::vuDemodReanalysis(const AnaFrame& F, float sinEnergy, float bthresh, float fade, int& firstSinBin) {
    firstSinBin = -1;
    if (!vuDemodState || !vuDemodState->inFrame || !vuDemodState->frame) return nullptr;
    VuDemodulation& d = *vuDemodState;
    DataFrame& in = *d.inFrame;
    // 1. Only the window the step brought in, with samples.
    if (in.mBD.size() == 0 || in.mIsZero || in.fhead.mInTime != F.fhead.mInTime) return nullptr;
    // 2., 3. Frame energy, a sinusoid and an f0.
    double E = 0;
    for (int k = 0; k < F.mAmp.size(); ++k) E += static_cast<double>(F.mAmp[k]) * F.mAmp[k];
    if (!(sinEnergy > kVuDemodEps) || !(F.fhead.mF0 > 0)) return nullptr;
    // 4. Frequency demodulation of a contour that moves by less than four main lobes.
    const auto& p = F.fhead.mvF0Contour;
    const int W = std::max(F.fhead.mWindowLength, 1);
    const int Wref = std::max(globals()->minWindowLength[track()], 1);
    bool freq = false;
    if (p.size() >= 2 && (vuDemod & kVuDemodFreq)) {
        double lo = p[0], hi = p[0];
        for (int k = 1; k < p.size(); ++k) {
            lo = std::min(lo, p[k]);
            hi = std::max(hi, p[k]);
        }
        // The lobe narrows as the window grows: W at twice Wref halves lobeHz.
        const float lobeHz = static_cast<float>(Wref) * mtdBWSing / static_cast<float>(W) * binWidth;
        // A flat contour has nothing to correct, and lo > 0 keeps out contours with an unvoiced
        // point, since the ratios below divide by every p[k].
        freq = hi > lo * 1.0000001192092896 && hi < lo + 4 * static_cast<double>(lobeHz) && lo > 0;
    }
    // 5.
    if (!freq && !(vuDemod & kVuDemodAmp)) return nullptr;
    // 6. An incomplete window is continued with the window's shape, a complete one may be
    // divided by its amplitude envelope.
    const int L = std::min(in.fhead.mWindowLength > 0 ? in.fhead.mWindowLength : in.mBD.size(), in.mLimit);
    int n = std::min(in.fhead.mLength, in.mBD.size());
    bool amp = false;
    if (n < L) {
        const std::vector<SWindow>& bank = globals()->windowBank[track()];
        if (bank.empty()) ZOREVI_THROW("min/max_elem called for empty expression \n");
        std::size_t best = 0;
        for (std::size_t i = 1; i < bank.size(); ++i)
            if (std::abs(bank[i].size() - W) < std::abs(bank[best].size() - W)) best = i;
        in.resize(L, false);
        // vuDemodComplete does nothing for n below 1, hence at least 1 here.
        vuDemodComplete(in.mBD.data(), std::max(n, 1), L, bank[best].mWindow.data(), bank[best].size());
        n = L;
        in.fhead.mLength = L;
    } else if (vuDemod & kVuDemodAmp) {
        // Done before any resampling, so with both bits set the resampler reads samples already
        // levelled.
        vuDemodAmplitude(in.mBD.data(), n);
        amp = true;
    }
    d.signal.clear();
    if (freq) {
        // 7. Resampling along the contour to its mean f0, keeping the window's length.
        const int m = p.size();
        FrameHeader& h = in.fhead;
        h.mEndOfStream = false;
        // One duration factor per segment between contour points, all 1: only the pitch is to
        // change.
        h.mvDilation.resize(m - 1);
        h.mvDilation.fill(1.0);
        d.resampler->init(sampleRate, true, 50, 1.5f, 0);
        h.origTimes.resize(m);
        // The m points span the window: nine points over 1024 samples lie 128 samples apart.
        const double step = static_cast<double>(W) / (m - 1) * samplePeriod;
        for (int k = 0; k < m; ++k) h.origTimes[k] = k * step;
        h.mSegEndTime = h.origTimes[m - 1];
        h.mvNumOriToVSegFactors.resize(0);
        h.mvOriToVSegFactors.resize(0);
        h.mLength = n;
        const double span = h.origTimes[m - 1] - h.origTimes[0];
        double mean = 0;
        if (std::fabs(2 * span) > 2.220446049250313e-16) {
            // Trapezoid rule for the time-weighted mean: 200, 300 and 400 Hz one step apart give
            // (500 + 700) / (2 x 2) = 300.
            for (int k = 1; k < m; ++k) mean += (h.origTimes[k] - h.origTimes[k - 1]) * (p[k - 1] + p[k]);
            mean /= 2 * span;
        } else {
            for (int k = 1; k < m; ++k) mean += p[k - 1] + p[k];
            mean /= 2.0 * (m - 1);
        }
        d.positions.clear();
        d.ratios.clear();
        for (int k = 0; k < m; ++k) {
            d.positions.push_back(h.origTimes[k] * sampleRate);
            // A point above the mean gets a factor below 1: with a mean of 300, 400 Hz gives 0.75,
            // which brings it to 300.
            d.ratios.push_back(mean / p[k]);
        }
        const double nu = getMeanDilate(d.positions, d.ratios);
        h.mvTransp.resize(m);
        for (int k = 0; k < m; ++k) h.mvTransp[k] = d.ratios[static_cast<std::size_t>(k)] * nu;
        auto take = [&] {
            const DataFrame& o = *d.resampler->mOut;
            const int got = std::min(o.fhead.mLength, o.mBD.size());
            d.signal.insert(d.signal.end(), o.mBD.data(), o.mBD.data() + got);
        };
        std::int32_t status = d.resampler->run(true);
        if (status == kRunDelivered) take();
        // Raised only after the first run, which handles the window as ordinary input.
        h.mEndOfStream = true;
        // The flush; until every segment is out, so that the next window starts empty.
        for (int calls = 0; status != kRunEnd && calls < 8; ++calls) {
            status = d.resampler->run(true);
            if (status == kRunDelivered) take();
        }
        d.signal.resize(static_cast<std::size_t>(W), 0.0f);
    } else if (amp) {
        // 8.
        d.signal.assign(in.mBD.data(), in.mBD.data() + n);
    } else {
        // Amplitude demodulation alone, on an incomplete window: the samples were extended but not
        // divided, so there is nothing demodulated to re-analyse.
        return nullptr;
    }
    // 9. Re-analysis of the demodulated window, with the frame's header and f0.
    AnaFrame& R = *d.frame;
    const int N = fftSize;
    R.resize(N + 2, false);
    static_cast<FrameHeaderBase&>(R.fhead) = static_cast<const FrameHeaderBase&>(F.fhead);
    R.fhead.mWindowLength = F.fhead.mWindowLength;
    R.fhead.mF0 = F.fhead.mF0;
    R.mIsZero = false;
    float* X = R.mBD.data();
    const int copied = std::min(static_cast<int>(d.signal.size()), std::min(W, N));
    std::copy(d.signal.begin(), d.signal.begin() + copied, X);
    std::fill(X + copied, X + N + 2, 0.0f);
    // Transform and polar conversion both overwrite X, so mAmp holds amplitudes only after the
    // second call; the peak search has to follow it.
    if (!libfft::realfft(X, X, N, 1)) ZOREVI_THROW("realfft_vec:: Error in realfft");
    libfft::carpactopol(X, X + N, X);
    tmx_internal::getMinMaxLists(R.mAmp, R.mRegionBounds, R.mPeakBins);
    adjustMinPos(&R);
    if (R.mRegionBounds2.empty()) R.mRegionBounds2 = R.mRegionBounds;
    float demodSinEnergy = 0;
    classifySinusoidsNew(R, bthresh, fade, R.mBinClass, firstSinBin, demodSinEnergy, R.mRegionBounds2);
    double E2 = 0;
    for (int k = 0; k < R.mAmp.size(); ++k) E2 += static_cast<double>(R.mAmp[k]) * R.mAmp[k];
    // 10.
    if (!(E > kVuDemodEps) || !(E2 > kVuDemodEps)) {
        // classifySinusoidsNew was handed firstSinBin, so the no-result value is put back.
        firstSinBin = -1;
        return nullptr;
    }
    return &R;
}
