/*
 * Multiplies a frame by its analysis window, zero-pads it to N samples, transforms it and derives
 * the spectra named by the track's request word. connect() prepares windows, buffers and the
 * output frame and must come before run(). run() copies the header, checks the window length
 * against the bank and hands the frame to runSilent(), runPartial() or computeSpectra(), or just
 * windows it when no spectrum is wanted. Delivered frames leave through finish(). State carried
 * between frames is prevPhase and firstFrame, which feed the phase-difference frequency estimate
 * and are restarted by reset().
 */
#include "analyser/raw_fft.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/spectrum_conversion.h"
#include "fft_convert.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "modules/module_codes.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {

// Input scales within this distance of 1 count as unscaled, so kPreFftSignalCond then yields no
// signal.
constexpr float kScaleTolerance = 1.1920928955078125e-07f;
// Steps longer than the window length divided by this switch the frequencies to reassignment.
constexpr double kStepLimitDivisor = 2.0;
// Requests that need an FFT. The two signal bits are left out, so a request for the signal alone
// skips the transform.
constexpr std::uint32_t kSpectralBits = kPreFftComplex | kPreFftAmp | kPreFftPhase | kPreFftFreq |
                                        kPreFftTimeReass | kPreFftTimeReassD | kPreFftFreqReass | kPreFftTrend;

[[noreturn]] void dieKey(const char* key) { MessageDie("\n*** ERROR: %s\n", LookupMessage(key)); }

// Bin k lies at floats 2k (real) and 2k + 1 (imaginary), so N/2 + 1 complex values give the N + 2
// floats the FFT code works on.
float* packedFloats(zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& v) {
    return reinterpret_cast<float*>(v.data());
}
const float* packedFloats(const zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& v) {
    return reinterpret_cast<const float*>(v.data());
}

// Works in place: n real samples go in and bins 0 to n/2 come out, so the buffer must hold n + 2
// floats.
void forwardFft(float* data, int n) {
    if (!libfft::realfft(data, data, n, 1)) ZOREVI_THROW("realfft_vec:: Error in realfft");
}

void zeroed(zorevi::Container::ZorEVIVectorDC<float>& v, int n) {
    v.resize(n);
    v.fill(0.0f);
}

}  // namespace

int fftSizeFor(int requested) {
    // A request of 1000 doubles up to 1024, while 2 or less gives 2. Doubling ends at 2^29, which
    // keeps n within int; larger requests get 2^29.
    int n = 2;
    while (n < requested && n < (1 << 29)) n *= 2;
    return n;
}

Fft_Module::Fft_Module(Globals* g, int channel, int slot, int requestedSize, bool partialMode)
    : Module(g, "fft preprocessing module", kModuleRawFft, channel, slot), N(fftSizeFor(requestedSize)),
      partial(partialMode) {
    mSex = kRoleBi;
    mOutCode = eMULTI_REP;
    // N, not the requested size, is what the module uses from here on, and the next line publishes
    // it for the track.
    if (N != requestedSize) ComplexWarning(LookupMessage("analyse-fft:notpower"), requestedSize, N);
    g->fftSize[slot == 0 ? 0 : 1] = N;
}

DataFrame* Fft_Module::connect(DataFrame* input) {
    sampleRate = input->fhead.mSampleRate;
    const int t = mTrack == 0 ? 0 : 1;
    try {
        // run() looks its window up in the bank, so the bank has to exist before the first frame.
        // The flag keeps a track's windows from being built again when they are ready.
        if (!mGlobals->windowsReady[t].load(std::memory_order_acquire)) mGlobals->initWindows(t, sampleRate);
        zeroed(prevPhase, N / 2 + 1);
        work.reserve(N + 2);
        target.reserve(N + 2);
        // A later connect() keeps the existing output frame, so pointers to it stay valid.
        if (!mOut) {
            auto* out = new FftFrame(N + 2, FloatAllocator());
            out->mCode = eMULTI_REP;
            out->mOwner = this;
            // Frequency reassignment also runs when the hop is very short (a high transposition
            // in resampling mode): room for it up front.
            out->mFreqReass.reserve(N / 2 + 1);
            mOut = out;
        }
        mOut->fhead.mSampleRate = sampleRate;
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "fft-module::connect", e.what());
    }
    // Fatal both ways: a partial module needs spectra as input, and a normal one must not be given
    // them.
    if (partial != (input->mCode == eMULTI_REP))
        MessageDie(LookupMessage("analyse-pre-fft:partialmismatch"), LookupMessage(partial ? "general:on" : "general:off"));
    return Module::connect(input);
}

void Fft_Module::reset() {
    // Both are needed: firstFrame forces the phase difference whatever the step, and the zeros are
    // the phases it is measured against.
    firstFrame = true;
    prevPhase.fill(0.0f);
}

void Fft_Module::print() {
    const int t = mTrack == 0 ? 0 : 1;
    const std::uint32_t req = mGlobals->preFftRequest[t];
    auto onOff = [](bool on) { return LookupMessage(on ? "general:on" : "general:off"); };
    ComplexMessage("\n%s\n", LookupMessage("analyse-pre-fft:moduletype"));
    const char* windowName = mGlobals->windowBank[t].empty() ? "" : mGlobals->windowBank[t].front().mName;
    ComplexParamMess(LookupMessage("window:windowtype"), windowName ? windowName : "");
    ComplexParamMess(LookupMessage("analyse-fft:fftsize"), N);
    // Bin spacing in Hz: 48000 / 1024 gives 46.875.
    ComplexParamMess(LookupMessage("analyse-fft:specdef"), sampleRate / N);
    // The unconditional signal bit wins when both signal bits are set, as it does in run().
    if (req & kPreFftSignal)
        ComplexParamMess(LookupMessage("analyse-pre-fft:copy-signal"), onOff(true));
    else if (req & kPreFftSignalCond)
        ComplexParamMess(LookupMessage("analyse-pre-fft:frame-cond"), onOff(true));
    else
        ComplexParamMess(LookupMessage("analyse-pre-fft:copy-signal"), onOff(false));
    static const std::pair<const char*, std::uint32_t> lines[] = {
        {"analyse-pre-fft:complex", kPreFftComplex},     {"analyse-pre-fft:complex-trend", kPreFftTrend},
        {"analyse-pre-fft:amp", kPreFftAmp},             {"analyse-pre-fft:phase", kPreFftPhase},
        {"analyse-pre-fft:freq", kPreFftFreq},           {"analyse-pre-fft:freass", kPreFftFreqReass},
        {"analyse-pre-fft:treass", kPreFftTimeReass},    {"analyse-pre-fft:treass-d", kPreFftTimeReassD},
    };
    for (const auto& [key, bit] : lines) ComplexParamMess(LookupMessage(key), onOff((req & bit) != 0));
}

std::int32_t Fft_Module::finish() {
    // Only the base part of the header goes to the sink, and only when one is attached.
    if (mHeaderSink) *mHeaderSink = static_cast<const FrameHeaderBase&>(mOut->fhead);
    // Silent and partial frames come through here too, so they also use up the first-frame state.
    firstFrame = false;
    return kRunDelivered;
}

std::int32_t Fft_Module::run(bool) {
    auto* out = output();
    const DataFrame* in = mIn;
    static_cast<FrameHeaderBase&>(out->fhead) = static_cast<const FrameHeaderBase&>(in->fhead);
    const float inputScale = in->fhead.mHasExt ? in->fhead.mAmpScale : 1.0f;
    if (out->fhead.mHasExt && in->fhead.mHasExt)
        static_cast<FrameHeaderExt&>(out->fhead) = static_cast<const FrameHeaderExt&>(in->fhead);
    // Neutral value, which end-of-stream frames keep; frames that pass the window checks get the
    // window's factor below.
    out->fhead.mAmpScale = 1.0f;
    out->mSourceType = kModuleRawFft;
    out->mIsZero = in->mIsZero;

    // Handled before the window checks, so the closing frame needs no valid window length. Its
    // header is not sent to the sink.
    if (in->fhead.mEndOfStream) {
        out->mCode = eMULTI_REP;
        if (mHeaderSink) mHeaderSink->origTimes.clear();
        firstFrame = false;
        return kRunEnd;
    }

    const int W = in->fhead.mWindowLength;
    // The input channel keeps its buffer at the largest length it has cut, so a frame may hold
    // more samples than its window; fewer would be read past.
    if (!partial && in->mBD.size() < W) dieKey("bug:Fft_Module::run windowSize is inconsistent\n");

    const int t = mTrack == 0 ? 0 : 1;
    const std::vector<int>* lengths = mGlobals->windowLengths[t].get();
    if (!lengths || lengths->empty()) ZOREVI_THROW("min/max_elem called for empty expression \n");
    // Finds the nearest length, the first one on a tie: with 512 and 1024, a W of 768 is 256 from
    // both and picks 512. The exact match demanded below then rejects it.
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < lengths->size(); ++i)
        if (std::abs((*lengths)[i] - W) < std::abs((*lengths)[chosen] - W)) chosen = i;
    // Must hold before any buffer is filled: the padding in computeSpectra() starts at W and ends
    // at N + 2.
    if (W > N) MessageDie(LookupMessage("analyse-fft:windowtoobig"), W, N);
    out->fhead.mWindowLength = W;
    if ((*lengths)[chosen] != W) dieKey("bug:Fft_Module::run windowSize does not match quantization\n");
    const SWindow& window = mGlobals->windowBank[t][chosen];

    out->fhead.mAmpScale = window.normfact();
    out->mWinEnergyNorm = window.normfactEnergy();
    const std::uint32_t req = mGlobals->preFftRequest[t];
    // The conditional bit asks for the signal only when the input was scaled: a scale of 0.5
    // produces it, 1.0 does not.
    const bool signal = (req & kPreFftSignal) || ((req & kPreFftSignalCond) && std::fabs(inputScale - 1.0f) > kScaleTolerance);
    out->mCode = eMULTI_REP;

    // Comes before the partial branch, so a silent partial frame needs no spectra and gives zeros.
    if (in->mIsZero) return runSilent(out, W, req, signal);
    if (partial) {
        // The class is checked first because the static_cast below would accept a plain DataFrame
        // unnoticed.
        if (in->mFrameClass != eFrameFftFrame)
            throw tmx_2_99_122::InternalError("Fft_Module::run::", "partial input frame without spectra\n", -1);
        return runPartial(static_cast<const FftFrame*>(in), out, W, req, signal);
    }

    if (signal) {
        out->mBD.resize(W);
        for (int i = 0; i < W; ++i) out->mBD[i] = in->mBD[i] * window.mWindow[i];
    } else {
        out->mBD.clear();
    }
    if (req & kSpectralBits) computeSpectra(out, W, req, signal);
    else {
        out->mCplx.clear();
        // The view holds a pointer and a length into mCplx, so it is set again whenever that
        // buffer changes size.
        out->spectrumView() = {out->mCplx.data(), 0, out->mCplx.isColumn()};
        out->mCplxWithTrend.clear();
        out->initAmpPha(N, false, false);
        out->mAmpPha.clear();
        out->mFre.clear();
        out->mFreqReass.clear();
        out->mTimeReass.clear();
        out->mTimeCrossPower.clear();
    }
    return finish();
}

void Fft_Module::computeSpectra(FftFrame* out, int W, std::uint32_t req, bool signal) {
    const int t = mTrack == 0 ? 0 : 1;
    const std::vector<int>& lengths = *mGlobals->windowLengths[t];
    // The search has no end test: run() has already made sure that W is in the list.
    std::size_t chosen = 0;
    while (lengths[chosen] != W) ++chosen;
    const SWindow& window = mGlobals->windowBank[t][chosen];
    const float* x = mIn->mBD.data();
    const int half = N / 2;

    const bool wantFreq = (req & kPreFftFreq) != 0;
    const double h = mIn->fhead.mDisplacement;
    // With W = 1024, steps of 512 and -300 use the phase difference, while 513, -700, 1 and 0.5
    // use reassignment. Dividing a phase difference by a tiny step would magnify any phase error.
    // The first frame never reassigns.
    const bool reassign = wantFreq && !firstFrame && (std::fabs(h) <= 1.0 || std::fabs(h) > W / kStepLimitDivisor);
    // Reassigned frequencies need this spectrum even if nobody requested it; it is then dropped at
    // the end.
    const bool needFR = (req & kPreFftFreqReass) || reassign;
    const bool needTR = (req & kPreFftTimeReass) != 0;
    const bool needDD = (req & kPreFftTimeReassD) != 0;

    // Target of the forward FFT (N + 2 floats).
    float* X;
    // The transform goes straight into a buffer that will be kept. With the trend requested, X
    // stays as the FFT gave it and mCplx receives the rotated copy; with only the complex
    // spectrum, X is mCplx itself. For N = 1024 that is 513 bins, or 1026 floats.
    if (req & kPreFftTrend) {
        out->mCplxWithTrend.resize(half + 1);
        X = packedFloats(out->mCplxWithTrend);
        if (req & kPreFftComplex) out->mCplx.resize(half + 1);
    } else if (req & kPreFftComplex) {
        out->mCplx.resize(half + 1);
        X = packedFloats(out->mCplx);
    } else {
        target.resize(N + 2);
        X = target.data();
    }
    // When the signal was requested, run() has already stored input times window in mBD, so it is
    // copied. The other two tables are applied to the raw input.
    auto windowed = [&](float* dst, const float* table) {
        if (signal && table == window.mWindow.data())
            std::memcpy(dst, out->mBD.data(), sizeof(float) * static_cast<std::size_t>(W));
        else
            for (int i = 0; i < W; ++i) dst[i] = x[i] * table[i];
        // Pads from W up to N for the transform and clears the two extra floats of the Nyquist
        // bin.
        std::fill(dst + W, dst + N + 2, 0.0f);
        forwardFft(dst, N);
    };
    windowed(X, window.mWindow.data());

    if (needTR || needDD) {
        work.resize(N + 2);
        windowed(work.data(), window.mTimeWindow.data());
        const float* Y = work.data();
        // Bins 1 .. half - 1 are written by the conversion; the DC and Nyquist values are set here.
        const float halfW = static_cast<float>(W) * 0.5f;
        if (needTR) out->mTimeReass.resize(half + 1);
        else out->mTimeReass.clear();
        if (needDD) out->mTimeCrossPower.resize(half + 1);
        else out->mTimeCrossPower.clear();
        // A null pointer marks the output that was not requested.
        tmx_internal::timeReassignment(X, Y, half, halfW, needTR ? out->mTimeReass.data() : nullptr,
                                       needDD ? out->mTimeCrossPower.data() : nullptr);
        if (needTR) out->mTimeReass[0] = out->mTimeReass[half] = 0.0f;
        if (needDD) {
            out->mTimeCrossPower[0] = halfW;
            out->mTimeCrossPower[half] = 0.0f;
        }
    }
    if (needFR) {
        // Reuses work and so destroys Y; the time reassignment has to be finished by now.
        work.resize(N + 2);
        windowed(work.data(), window.mDerivWindow.data());
        const float* Z = work.data();
        // The loop skips DC and Nyquist, which keep these zeros.
        zeroed(out->mFreqReass, half + 1);
        // Imaginary part of conj(X) * Z, not divided by the bin's power. X = 2 and Z = 3i give 2 *
        // 3 - 0 * 0 = 6.
        for (int k = 1; k < half; ++k) out->mFreqReass[k] = X[2 * k] * Z[2 * k + 1] - X[2 * k + 1] * Z[2 * k];
    }

    if (wantFreq) {
        // Both estimators write amplitude and phase pairs, so room for both is made here whatever
        // was requested.
        out->initAmpPha(N, true, true);
        out->mFre.resize(half + 1);
        out->mFreSized = true;
        if (reassign) {
            out->mHasZeroBins = tmx_internal::cartofreqR(W, N, sampleRate, X, out->mAmpPha.data(), out->mFre.data(),
                                                         out->mFreqReass.data());
            // This path does not hand prevPhase to the estimator, so the phases are saved here. A
            // following frame with a normal step then has the right predecessor.
            for (int k = 0; k <= half; ++k) prevPhase[k] = out->mAmpPha[2 * k + 1];
        } else if (mGlobals->sse2Support) {
            out->mHasZeroBins = tmx_internal::cartofreqVS(W, N, sampleRate, X, h, out->mAmpPha.data(), out->mFre.data(),
                                                          prevPhase.data(), zorevi::true_tag());
        } else {
            out->mHasZeroBins = tmx_internal::cartofreqVS(W, N, sampleRate, X, h, out->mAmpPha.data(), out->mFre.data(),
                                                          prevPhase.data(), zorevi::false_tag());
        }
    }
    // Refers the phases to the window centre, sample (W - 1) / 2. Without the trend request this
    // overwrites X in place, so it must follow the reassignment products and frequencies, which
    // need the unrotated spectrum.
    if (req & kPreFftComplex) libfft::phdetrendc(X, X + N, packedFloats(out->mCplx), W, N, 1);
    // With frequencies requested the pairs already exist. Otherwise they come from the rotated
    // mCplx, or directly from X with the rotation done on the way, so the phases agree either way.
    if (!wantFreq && (req & (kPreFftAmp | kPreFftPhase))) {
        out->initAmpPha(N, true, true);
        if (req & kPreFftComplex) {
            if (mGlobals->sse2Support)
                tmx_internal::carToPol(N, packedFloats(out->mCplx), out->mAmpPha.data(), zorevi::true_tag());
            else
                tmx_internal::carToPol(N, packedFloats(out->mCplx), out->mAmpPha.data(), zorevi::false_tag());
        } else {
            tmx_internal::carToPolDetrend(W, N, X, out->mAmpPha.data());
        }
    }

    // Finish: keep what was asked for.
    if (req & kPreFftComplex) {
        // Drops the Nyquist bin, needed only during the computation: 513 bins become 512. The view
        // is set after the resize.
        out->mCplx.resize(half);
        out->spectrumView() = {out->mCplx.data(), half, out->mCplx.isColumn()};
    } else {
        out->mCplx.clear();
        out->spectrumView() = {out->mCplx.data(), 0, out->mCplx.isColumn()};
    }
    if (req & kPreFftTrend) out->mCplxWithTrend.resize(half);
    else out->mCplxWithTrend.clear();
    if (req & (kPreFftAmp | kPreFftPhase)) {
        // Both parts were computed above; this call passes on which of them were really requested.
        out->initAmpPha(N, (req & kPreFftAmp) != 0, (req & kPreFftPhase) != 0);
    } else {
        out->initAmpPha(N, false, false);
        out->mAmpPha.clear();
    }
    if (!wantFreq) {
        out->mFre.clear();
        out->mFreSized = false;
    }
    // Also discards the values computed only to serve the reassigned frequencies.
    if (!(req & kPreFftFreqReass)) out->mFreqReass.clear();
    if (!needTR) out->mTimeReass.clear();
}

std::int32_t Fft_Module::runSilent(FftFrame* out, int W, std::uint32_t req, bool signal) {
    const int half = N / 2;
    if (signal) zeroed(out->mBD, W);
    else out->mBD.clear();
    if (req & kPreFftComplex) {
        // Sizes match those of a computed frame: N/2 complex bins here, N/2 + 1 values for
        // frequencies and reassignment.
        out->mCplx.assign(half, zorevi::cplx<float>());
        out->spectrumView() = {out->mCplx.data(), half, out->mCplx.isColumn()};
    } else {
        out->mCplx.clear();
        out->spectrumView() = {out->mCplx.data(), 0, out->mCplx.isColumn()};
    }
    if (req & kPreFftTrend) out->mCplxWithTrend.assign(half, zorevi::cplx<float>());
    else out->mCplxWithTrend.clear();
    if (req & (kPreFftAmp | kPreFftPhase)) {
        out->initAmpPha(N, (req & kPreFftAmp) != 0, (req & kPreFftPhase) != 0);
        out->mAmpPha.fill(0.0f);
    } else {
        out->initAmpPha(N, false, false);
        out->mAmpPha.clear();
    }
    if (req & kPreFftFreq) {
        zeroed(out->mFre, half + 1);
        out->mFreSized = true;
    } else {
        out->mFre.clear();
        out->mFreSized = false;
    }
    if (req & kPreFftFreqReass) zeroed(out->mFreqReass, half + 1);
    else out->mFreqReass.clear();
    if (req & kPreFftTimeReass) zeroed(out->mTimeReass, half + 1);
    else out->mTimeReass.clear();
    if (req & kPreFftTimeReassD) zeroed(out->mTimeCrossPower, half + 1);
    else out->mTimeCrossPower.clear();
    out->mHasZeroBins = false;
    // The next phase difference is taken against zero phases, as for the first frame. firstFrame
    // itself is not set again, so a very short or long step can still choose reassignment.
    prevPhase.fill(0.0f);
    return finish();
}

std::int32_t Fft_Module::runPartial(const FftFrame* in, FftFrame* out, int W, std::uint32_t req, bool signal) {
    const int half = N / 2;
    auto missing = [](const char* wanted, const char* needed) {
        MessageDie(LookupMessage("analyse-pre-fft:partialcomplmissing"), wanted, needed);
    };
    // For components that cannot be rebuilt: an unwanted one is cleared, and a wanted one that is
    // empty in the input ends the run.
    auto copy = [&](auto& dst, const auto& src, bool wanted, const char* name) {
        if (!wanted) {
            dst.clear();
            return;
        }
        if (src.empty()) missing(name, name);
        dst = src;
    };
    if (signal) {
        if (!in->mBD.empty()) {
            out->mBD = in->mBD;
        } else {
            // The rebuild needs at least N/2 complex bins, 512 for N = 1024.
            if (2 * in->mCplx.size() < N) missing("signal", "complex");
            work.resize(N + 2);
            // The -1 direction turns the phases back from the window centre to the frame start. It
            // must precede the inverse FFT, or the samples would come out shifted in time.
            libfft::phdetrendc(packedFloats(in->mCplx), packedFloats(in->mCplx) + N, work.data(), W, N, -1);
            if (!libfft::realfft(work.data(), work.data(), N, -1)) ZOREVI_THROW("realifft_vec:: Error in realfft");
            out->mBD.resize(W);
            // Only the first W samples are signal; the rest of the N is padding. They still carry
            // the analysis window.
            std::memcpy(out->mBD.data(), work.data(), sizeof(float) * static_cast<std::size_t>(W));
        }
    } else {
        out->mBD.clear();
    }
    copy(out->mCplx, in->mCplx, (req & kPreFftComplex) != 0, "complex");
    // Shows at most N/2 bins, even if the copied spectrum also holds the Nyquist bin.
    out->spectrumView() = {out->mCplx.data(), out->mCplx.size() < half ? out->mCplx.size() : half, out->mCplx.isColumn()};
    copy(out->mCplxWithTrend, in->mCplxWithTrend, (req & kPreFftTrend) != 0, "trend");
    if (req & (kPreFftAmp | kPreFftPhase | kPreFftFreq)) {
        if (!in->mAmpPha.empty()) {
            out->mAmpPha = in->mAmpPha;
        } else {
            // The pairs can be derived from the complex spectrum; frequencies cannot, so the copy
            // of mFre below is fatal when they are missing.
            if (2 * in->mCplx.size() < N) missing("amp/phase", "complex");
            out->mAmpPha.resize(N + 2);
            libfft::carpactopol(packedFloats(in->mCplx), packedFloats(in->mCplx) + N, out->mAmpPha.data());
        }
        out->initAmpPha(N, (req & kPreFftAmp) != 0, (req & kPreFftPhase) != 0);
    } else {
        out->initAmpPha(N, false, false);
        out->mAmpPha.clear();
    }
    copy(out->mFre, in->mFre, (req & kPreFftFreq) != 0, "freq");
    out->mFreSized = (req & kPreFftFreq) != 0;
    copy(out->mFreqReass, in->mFreqReass, (req & kPreFftFreqReass) != 0, "FR");
    copy(out->mTimeReass, in->mTimeReass, (req & kPreFftTimeReass) != 0, "TR");
    copy(out->mTimeCrossPower, in->mTimeCrossPower, (req & kPreFftTimeReassD) != 0, "DD");
    return finish();
}

Module* new_raw_fft(Globals* g, int channel, int track, bool partial) {
    // Track 0 reads the first analysis settings, any other value the second. The caller receives a
    // plain owning pointer.
    const ParametresAnalyseur& a = track == 0 ? g->analysis1 : g->analysis2;
    try {
        return new Fft_Module(g, channel, track, a.fftSize, partial);
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("analyse:modallocerror"), "new_fft_preprocessor", e.what());
    }
}
