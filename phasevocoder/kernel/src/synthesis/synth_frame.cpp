// Synthesis frames: decoding of every spectral encoding into a windowed time frame, the
// frequency-to-phase step of the phase vocoder and the amplitude/phase to packed complex
// conversion with its bin mapping.

#include <algorithm>
#include <cmath>

#include "fft_convert.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {
constexpr float kSynthFrameTwoPi = 6.2831855f;
constexpr float kSynthFramePi = 3.14159265f;
// A wrapped phase farther than this from 0 is nearer to pi. The DC and Nyquist bins of a real
// signal are real, so decodeFreq snaps their phases to 0 or pi by this test.
constexpr float kSynthFrameHalfPi = 1.5707964f;
}  // namespace

SynthFrame::SynthFrame(const FloatAllocator& a) : DataFrame(false, a) {
    mFrameClass = eFrameSynthFrame;
}

// The buffer of fftSize + 2 floats has room for fftSize / 2 + 1 complex bins, DC and Nyquist
// included.
SynthFrame::SynthFrame(Module_Synthese* owner, int winSize, int sampleCount, int fftSize, double sampleRate,
                       const FloatAllocator& a)
    : DataFrame(fftSize + 2, 0, false, a), mSynthese(owner), mWinSize(winSize) {
    mFrameClass = eFrameSynthFrame;
    mSourceType = kModuleSynthesis;
    fhead.mSampleRate = sampleRate;
    fhead.mLength = sampleCount;
    mWinIndex = owner ? owner->getWindowIndex(winSize) : 0;
    // Inter-channel phase locking keeps up to one phase per bin here; a transposition in the
    // frequency domain maps every bin.
    mKeptPhase.reserve(static_cast<std::size_t>(fftSize / 2 + 1));
    mBinMap.reserve(fftSize / 2 + 1);
}

// Goes through the DataFrame overload, which recognises a synthesis frame by mFrameClass and takes
// over its owner and fields.
SynthFrame::SynthFrame(const SynthFrame& other) : SynthFrame(static_cast<const DataFrame&>(other)) {}

SynthFrame::SynthFrame(const DataFrame& other) : DataFrame(false, FloatAllocator()) {
    mFrameClass = eFrameSynthFrame;
    // A copy belongs to the module of the frame it copies.
    if (other.mFrameClass == eFrameSynthFrame) mSynthese = static_cast<const SynthFrame&>(other).mSynthese;
    // The owner has to be set before this call, since assignTo looks up the window index through
    // it.
    assignTo(other);
}

SynthFrame::~SynthFrame() = default;

SynthFrame* SynthFrame::clone() const {
    return new SynthFrame(*this);
}

// Leaves mSynthese as it is: an assigned frame stays with its own module, and only the copy
// constructor takes over the source's.
SynthFrame& SynthFrame::assignTo(const DataFrame& src) {
    if (&src == this) return *this;
    DataFrame::assignTo(src);
    mFrameClass = eFrameSynthFrame;
    if (src.mFrameClass == eFrameSynthFrame) {
        const auto& s = static_cast<const SynthFrame&>(src);
        mWinSize = s.mWinSize;
        mSkip = s.mSkip;
        mUse = s.mUse;
        mDuplicate = s.mDuplicate;
    } else {
        // Other frame classes carry no window size of their own here, so it comes from the
        // extended header, and the playback flags are reset to their defaults.
        if (!src.fhead.mHasExt) src.fhead.throwError("SynthFrame::assignTo", "cannot retrieve extended header info\n");
        mWinSize = src.fhead.mWindowLength;
        mSkip = 0;
        mUse = true;
        mDuplicate = false;
    }
    fhead.mLength = src.fhead.mLength;
    // The index belongs to the owner's window table, so it is looked up again rather than copied
    // from the source.
    mWinIndex = mSynthese ? mSynthese->getWindowIndex(mWinSize) : 0;
    return *this;
}

// Prepares the frame for another window and length without touching its buffer. It needs an owning
// module.
void SynthFrame::retarget(int winSize, int sampleCount) {
    mWinSize = winSize;
    fhead.mLength = sampleCount;
    mWinIndex = mSynthese->getWindowIndex(winSize);
    mSkip = 0;
    mUse = true;
    mDuplicate = false;
    mAwaitingIcps = false;
}

// Advances the running phases in place by what each bin's frequency turns through in one hop. At
// 44100 Hz with a hop of 100, a bin at 441 Hz turns exactly once, so its wrapped phase stays the
// same.
void SynthFrame::decodeFreq(const DataFrame& in, const float* freq, int n, FloatVec& phase, double hop) {
    if (n < 2) return;
    // Only grows the vector: phases accumulated so far are kept and new bins start at 0.
    if (static_cast<int>(phase.size()) < n) phase.resize(static_cast<std::size_t>(n), 0.0f);
    const double sr = in.fhead.mSampleRate;
    const float dc = in.mPha.size() > 0 ? in.mPha[0] : 0.0f;
    // The DC phase is taken from the input frame, not accumulated.
    phase[0] = std::fabs(synthWrap(dc)) > kSynthFrameHalfPi ? kSynthFramePi : 0.0f;
    const float factor = static_cast<float>(2.0 * M_PI * hop / sr);
    for (int k = 1; k < n - 1; ++k) phase[static_cast<std::size_t>(k)] = synthWrap(phase[static_cast<std::size_t>(k)] + freq[k] * factor);
    const std::size_t last = static_cast<std::size_t>(n - 1);
    // The Nyquist bin turns by pi per sample. With no displacement, a starting phase of 0 and a
    // frequency of half the sample rate, a hop of 256 gives 0 and a hop of 255 gives pi. A
    // frequency below half the rate by more than 0.001 adds another half turn.
    const double x = (hop - in.fhead.mDisplacement) * M_PI + phase[last] +
                     (freq[n - 1] < sr * 0.5 - 0.001 ? M_PI : 0.0);
    phase[last] = std::fabs(synthWrap(static_cast<float>(x))) > kSynthFrameHalfPi ? kSynthFramePi : 0.0f;
}

void SynthFrame::freqtocarRedirector(Module_Synthese* synth, const DataFrame& in, FloatVec& phase, bool sync,
                                     bool phaseOnly) {
    if (synth->mGlobals->sse2Support)
        vec_decodeFreq(in, in.mFre.data(), in.mFre.size(), phase, mHop);
    else
        decodeFreq(in, in.mFre.data(), in.mFre.size(), phase, mHop);
    // With shape invariance the voiced region takes the reference phases.
    if (synth->mShapeInv != 0 && !synth->mShapeRefPhase.empty()) {
        // The smallest of the three sizes keeps the copy inside both vectors; a negative last bin
        // gives 0 and copies nothing.
        const std::size_t n = std::min({static_cast<std::size_t>(std::max(synth->mShapeLastBin + 1, 0)),
                                        synth->mShapeRefPhase.size(), phase.size()});
        // decode passes the module's running phases here, so the next frame advances from these
        // reference phases too.
        std::copy(synth->mShapeRefPhase.begin(), synth->mShapeRefPhase.begin() + static_cast<std::ptrdiff_t>(n), phase.begin());
    }
    if (sync) {
        syncPhasesInFrame(in, phase, phaseOnly, false);
        return;
    }
    // In phase-only use the running phases have been advanced and no spectrum is built.
    if (!phaseOnly) mapAndPolToCarPac(in, phase, synth->mAuxPhases);
}

// Writes the packed layout of a real spectrum: DC in slot 0, Nyquist in slot 1, then real and
// imaginary parts from slot 2 on.
void SynthFrame::amppha_to_carpac(const float* phases, int n, int winSize, bool centreTerm) {
    if (n < 2) return;
    float* bd = mBD.data();
    // Phase step per bin of a delay by half the window, (winSize - 1) / 2 samples. With n = 513
    // and winSize = 1025 it is pi, so every other bin changes sign.
    const float e = centreTerm ? static_cast<float>((winSize - 1) * M_PI / (2.0 * n - 2.0)) : 0.0f;
    bd[0] = static_cast<float>(std::cos(static_cast<double>(phases[0])) * mAmp[0]);
    float offset = 0;
    for (int k = 1; k < n - 1; ++k) {
        offset += e;
        // One subtraction is enough as long as the step is at most a full turn, that is while
        // winSize - 1 does not exceed 4 * (n - 1).
        if (offset > kSynthFrameTwoPi) offset -= kSynthFrameTwoPi;
        // The amplitudes may be a view of every other float of mBD, so each is read before its
        // slot is overwritten. Negative ones count as 0.
        float a = mAmp[k];
        if (a <= 0) a = 0;
        const double p = static_cast<double>(phases[k] - offset);
        bd[2 * k] = static_cast<float>(std::cos(p) * a);
        bd[2 * k + 1] = static_cast<float>(std::sin(p) * a);
    }
    // The loop stops short of this slot, so the amplitude is still intact even when it lies in
    // mBD.
    const float ny = mAmp[n - 1];
    if (std::fabs(synthWrap(phases[n - 1])) > kSynthFrameHalfPi)
        bd[1] = ny < 0 ? -0.0f : -ny;
    else
        bd[1] = ny < 0 ? 0.0f : ny;
}

void SynthFrame::mapBins(const zorevi::Container::ZorEVIVector<std::int32_t>& map,
                         std::vector<zorevi::cplx<float>>& scratch) {
    const int c = mSynthese->mFftSize / 2;
    // The shifted bins are gathered apart, because moving them in place would overwrite bins not
    // yet read. The extra entry takes a target of exactly c, which is not copied back.
    scratch.assign(static_cast<std::size_t>(c + 1), zorevi::cplx<float>());
    float* bd = mBD.data();
    const int mapped = std::min(c, map.size());
    for (int k = 0; k < c; ++k) {
        // Bins past the end of the map stay where they are.
        const int target = k < mapped ? k + map[k] : k;
        // A bin sent outside the spectrum is dropped, like what is mapped past the top.
        if (target < 0 || target > c) continue;
        scratch[static_cast<std::size_t>(target)] += zorevi::cplx<float>(bd[2 * k], bd[2 * k + 1]);
    }
    for (int k = 0; k < c; ++k) {
        bd[2 * k] = scratch[static_cast<std::size_t>(k)].real();
        bd[2 * k + 1] = scratch[static_cast<std::size_t>(k)].imag();
    }
    // Slot 1 stands for the Nyquist bin, not for an imaginary part of the DC, so it is cleared; a
    // mapped spectrum has no Nyquist part.
    bd[1] = 0.0f;
}

// Amplitudes come from the input and phases from mSynthPhases, which the post-processing step is
// handed along with the running phases.
void SynthFrame::mapAndPolToCarPac(const DataFrame& in, FloatVec& phases, FloatVec& aux) {
    Module_Synthese* synth = mSynthese;
    const int n = mAmp.size();
    if (&in != this) {
        const int m = std::min(n, in.mAmp.size());
        for (int k = 0; k < m; ++k) mAmp[k] = in.mAmp[k];
    }
    post_process_unmapped_phases(in, phases, aux, synth->mSynthPhases);
    // The conversions read n phases, so a shorter vector is filled up with zeros.
    if (static_cast<int>(synth->mSynthPhases.size()) < n) synth->mSynthPhases.resize(static_cast<std::size_t>(n), 0.0f);
    const int N = synth->mFftSize;
    const bool lanes = synth->mGlobals->sse2Support;
    if (mBinMap.empty()) {
        if (lanes)
            vec_amppha_to_carpac(synth->mSynthPhases.data(), n, mWinSize, true);
        else
            amppha_to_carpac(synth->mSynthPhases.data(), n, mWinSize, true);
    } else {
        // The window-centre term depends on a bin's final index, so it is left out here and
        // applied by phdetrendc after the mapping. A bin moved from 10 to 12 needs twelve steps of
        // it, not ten.
        if (lanes)
            vec_amppha_to_carpac(synth->mSynthPhases.data(), n, mWinSize, false);
        else
            amppha_to_carpac(synth->mSynthPhases.data(), n, mWinSize, false);
        mapBins(mBinMap, synth->mMapScratch);
        libfft::phdetrendc(mBD.data(), mBD.data() + N, mBD.data(), mWinSize, N, -1);
    }
}

// Turns the packed spectrum into the windowed time frame in the same buffer. A zero frame skips
// both transform and window, as they would leave zeros.
void SynthFrame::toTimeSignal(Module_Synthese* synth) {
    if (!mIsZero) {
        const int N = synth->mFftSize;
        if (libfft::realfft(mBD.data(), mBD.data(), N, -1) == 0) ZOREVI_THROW("realfft_vec:: Error in realfft");
        synth->windows()[static_cast<std::size_t>(mWinIndex)].apply(mBD.data());
    }
    mCode = SIGNAL;
}

// Brings any encoding to a time frame, or with phaseOnly just carries the phases on. Running
// phases live in the module, so frames have to be decoded in order.
void SynthFrame::decode(Module_Synthese* synth, DataFrame* in, long long startPos, bool phaseOnly, bool use,
                        double hop) {
    // A frame that is not used still has to advance the running phases for the ones after it, but
    // needs no spectrum.
    if (!use) phaseOnly = true;
    mHop = hop;
    static_cast<FrameHeaderBase&>(fhead) = static_cast<const FrameHeaderBase&>(in->fhead);
    if (in->fhead.mHasExt) {
        mBinMap = in->fhead.mvBinShift;
        mVuf = in->fhead.mVUF;
    }
    mSourceType = kModuleSynthesis;
    mStartPos = startPos;
    mUse = use;
    mAwaitingIcps = false;
    // Samples of this frame that lie before what has already been emitted: a start at 900 with
    // 1000 emitted skips 100, a start at 1200 skips none.
    mSkip = synth->mEmittedPos - startPos > 0 ? static_cast<std::int32_t>(synth->mEmittedPos - startPos) : 0;
    const int coding = in->mCode & eMULTI_REP;
    const std::size_t bins = static_cast<std::size_t>(synth->mFftSize / 2 + 1);

    if (in->mIsZero) {
        mIsZero = true;
        mBD.fill(0.0f);
        // Accumulation starts again from zero phases after a silent frame.
        synth->mRunningPhases.assign(bins, 0.0f);
        // Only a phase-only request on a non-complex coding stays in amplitude/phase form; the
        // rest becomes a zero time frame at the end.
        mCode = phaseOnly && coding != TMX_COMPLEX ? AMPPHASE : TMX_COMPLEX;
        mAwaitingIcps = mCode == AMPPHASE;
        if (coding == AMPFREQPS) mChanLock.clear();
    } else {
        mIsZero = false;
        switch (coding) {
        case TMX_COMPLEX: {
            if (mBD.size() != in->mBD.size()) MessageDie("synthese-util:: newframe size mismatch \n");
            if (mVuf >= 0) {
                // The phases of the pairs, for the voiced/unvoiced shape processing.
                synth->mAmpPhaScratch.resize(static_cast<std::size_t>(in->mBD.size()) + 2);
                libfft::carpactopol(in->mBD.data(), in->mBD.data() + synth->mFftSize, synth->mAmpPhaScratch.data());
                synth->mRunningPhases.resize(bins);
                // carpactopol gives amplitude and phase alternately, so the odd entries are the
                // phases.
                for (std::size_t k = 0; k < bins; ++k) synth->mRunningPhases[k] = synth->mAmpPhaScratch[2 * k + 1];
            }
            const int N = synth->mFftSize;
            // Reads the input's buffer and writes this frame's, so the input spectrum is
            // unchanged.
            libfft::phdetrendc(in->mBD.data(), in->mBD.data() + N, mBD.data(), mWinSize, N, -1);
            if (phaseOnly)
                throw tmx_2_99_122::InternalError(
                    "<<SynthFrame::decode()>>\ncannot use phase only decoding for TMX_COMPLEX encoded input spectrum\n",
                    -1);
            mCode = TMX_COMPLEX;
            break;
        }
        case AMPPHASE: {
            // The frame's own phases replace the running ones, so a following frequency-coded
            // frame continues from them.
            synth->mRunningPhases.resize(static_cast<std::size_t>(in->mPha.size()));
            for (int k = 0; k < in->mPha.size(); ++k) synth->mRunningPhases[static_cast<std::size_t>(k)] = in->mPha[k];
            mapAndPolToCarPac(*in, synth->mRunningPhases, synth->mAuxPhases);
            if (phaseOnly)
                throw tmx_2_99_122::InternalError(
                    "<<SynthFrame::decode()>>\ncannot use phase only decoding for AMPPHASE encoded input spectrum\n", -1);
            mCode = TMX_COMPLEX;
            break;
        }
        case AMPFREQ:
        case AMPFREQPS: {
            // With original phases forced, the stored phases are used directly and no frequency is
            // integrated.
            if (coding == AMPFREQPS && synth->mForceOrigPhases) {
                synth->mRunningPhases.resize(static_cast<std::size_t>(in->mPha.size()));
                for (int k = 0; k < in->mPha.size(); ++k)
                    synth->mRunningPhases[static_cast<std::size_t>(k)] = in->mPha[k];
                if (!phaseOnly) mapAndPolToCarPac(*in, synth->mRunningPhases, synth->mAuxPhases);
            } else {
                // Without codes of its own a frame takes part in no locking.
                if (coding == AMPFREQ) {
                    mChanLock.clear();
                    mPhaseLock.clear();
                }
                freqtocarRedirector(synth, *in, synth->mRunningPhases, coding == AMPFREQPS, phaseOnly);
            }
            if (phaseOnly) {
                mCode = AMPPHASE;
                mAwaitingIcps = true;
                // The input's values are kept unconverted, and the views are refreshed because the
                // buffer behind them has just been replaced.
                mBD = in->mBD;
                updateViews();
            } else {
                mCode = TMX_COMPLEX;
            }
            break;
        }
        default: MessageDie("\n*** ERROR: %s\n", LookupMessage("synthese:badffttype"));
        }
    }
    // Must come before the inverse transform, which overwrites the spectrum in mBD.
    if (!phaseOnly && !synth->mFirstFrame) synth->postProcessVUFShape(mHop);
    // Frames left as AMPPHASE are not transformed; mAwaitingIcps marks them as pending.
    if (mCode == TMX_COMPLEX) toTimeSignal(synth);
}
