// Envelope preservation in the STFT analyser: the envelope processor, the per-frame envelope work
// and the envelope stage over the frame queue, their set-up, and the correction applied to each
// frame before it leaves the analysis. Runs on the analysis' thread.

#include <cstdlib>
#include <iterator>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"
#include "modules/module_codes.h"
#include "window/tmx_window.h"

namespace {
// Frames of the first channel of a pair kept for the second.
constexpr int kEnvPairDepth = 8;
}  // namespace

void Fft::initEnvelope(ParametresAnalyseur* p) {
    // The true-envelope analysis builds its own processor and runs its envelope work itself.
    if (mIsTEnvModule) return;
    Globals* g = globals();
    auto proc = std::make_unique<tmx_internal::EnvelopeProcessor>(g, *p, vufOn, track(), channel);
    mEnvelope.init(*p, g, proc.get(), track(), fftSize, dataType, false);
    mEnvelope.mVufOn = vufOn;
    if (!(g->params.transpositionSet || mEnvelope.needEnvelopeProcessorWithoutTransposition(proc.get()))) {
        // The processor would only serve a transposition, and there is none.
        mEnvelope.mEnvProc = nullptr;
        mEnvelope.mTrueEnv.reset();
        return;
    }
    mEnvProc = std::move(proc);
    mEnvStage = std::make_unique<EnvelopeStage>(frameQueue, mEnvelope);
}

void Fft::connectEnvelope() {
    if (!mEnvStage) return;
    mEnvProc->setSize(fftSize, sampleRate);
    mEnvelope.connect(sampleRate);
    // The second channel of the pair may lag by a few frames (its envelope stage waiting on a
    // voiced run); what it has not found by then it corrects on its own.
    if (envelopePairMember() && channel % 2 == 0) mEnvPairShare.init(fftSize / 2 + 1, kEnvPairDepth);
    if (envelopePairMember() && channel % 2 == 1) mEnvPairScratch.mFre.reserve(fftSize / 2 + 1);
    if (mEnvelope.mEnvModuleType == eLPC) {
        // Linear prediction reads the windowed frame: the FFT preprocessing delivers it always.
        std::uint32_t& req = globals()->preFftRequest[track()];
        req = (req | kPreFftSignal) & ~static_cast<std::uint32_t>(kPreFftSignalCond);
    }
}

void Fft::resetEnvelope() {
    mEnvPrepared = false;
    if (!mEnvStage) return;
    mEnvStage->mRdPos = mEnvStage->mEnvPos = mEnvStage->mPending = frameQueue.end();
    mEnvProc->resetWork();
    mEnvPairShare.clear();
}

void Fft::prepareEnvelopeWarp(const DataFrame& input, AnaFrame* frame) {
    auto& env = frame->mEnv;
    if (!mEnvStage) {
        env.mvValues.clear();
        env.mCont = 0;
        return;
    }
    if (mEnvelope.mEnvModuleType == eLPC) {
        // The windowed time frame (zeros for a silent frame).
        if (input.mIsZero)
            env.mvValues.assign(std::max(input.fhead.mWindowLength, 1), 0.0f);
        else
            env.mvValues.assign(input.mBD.begin(), input.mBD.end());
    } else {
        // The linear amplitude spectrum (zeros for a silent frame).
        const int bins = fftSize / 2 + 1;
        env.mvValues.resize(bins);
        for (int k = 0; k < bins; ++k)
            env.mvValues[k] = frame->mIsZero || k >= frame->mAmp.size() ? 0.0f : frame->mAmp[k];
    }
    env.mLog = 0;
    env.mCont = 15;
    env.enerNormFact = frame->mEnerNormFact;
    frame->mEnvPha.mCont = 0;
    mEnvPrepared = true;
}

const SWindow* Fft::nearestWindow(int length) const {
    const std::vector<SWindow>& bank = globals()->windowBank[track()];
    if (bank.empty()) return nullptr;
    const SWindow* best = &bank.front();
    for (const SWindow& w : bank)
        if (std::abs(w.size() - length) < std::abs(best->size() - length)) best = &w;
    return best;
}

Fft::Position Fft::runEnvelopeStage() {
    EnvelopeStage& stage = *mEnvStage;
    const int length = stage.mEnvPos != frameQueue.end() ? (*stage.mEnvPos)->fhead.mWindowLength : 0;
    const Position release = stage.run(stageIter[kPhaseSync], stageIter[kVuf], mEnvPrepared, peakProcessor.get(),
                                       module->specNorm(), nearestWindow(length), samplePeriod);
    // Frames before the envelope position are finished for the peak stage.
    stageIter[kModEnv] = stageIter[kModEnvEnd] = stage.mEnvPos;
    // Besides what the stage releases, the envelope position and a voiced run waiting for its
    // decoding stay queued.
    for (Position it = frameQueue.begin(); it != frameQueue.end(); ++it)
        if (it == release || it == stage.mEnvPos || it == stage.mPending) return it;
    return frameQueue.end();
}

void Fft::applyEnvelopeCorrection(AnaFrame& frame) {
    // With the transformation left to the synthesis, the synthesis applies it.
    if (!mEnvStage || mEnvelope.mSynthTransform || frame.fhead.mEndOfStream) return;
    applyEnvelopeTo(&frame);
}

bool Fft::envelopePairMember() const {
    // The channels run together in one thread part, channel after channel, so a channel may
    // read what the one before it kept.
    const Globals* g = globals();
    const int channels = track() == 0 ? g->channelCount : g->canal2.channelCount;
    return runsChannelsTogether() && (channel % 2 == 1 || channel + 1 < channels);
}

Fft* Fft::envelopePairLeader() const {
    if (channel % 2 == 0 || !envelopePairMember()) return nullptr;
    const std::vector<Fft*>& table = track() == 0 ? globals()->ffts1 : globals()->ffts2;
    const std::size_t leader = static_cast<std::size_t>(channel - 1);
    return leader < table.size() ? table[leader] : nullptr;
}

void Fft::applyEnvelopeTo(AnaFrame* f) {
    const DataFrameAna* partner = nullptr;
    if (const Fft* leader = envelopePairLeader()) {
        const EnvelopePairShare::Values* state = nullptr;
        partner = leader->mEnvPairShare.partnerFor(*f, mEnvPairScratch, &state);
        // The first channel's state is the phase correction this frame takes.
        if (partner) mEnvProc->mWorkPhaFilter = *state;
    }
    const bool leads = channel % 2 == 0 && envelopePairMember();
    if (leads) mEnvPairShare.beforeCorrection(*f);
    mEnvProc->applyEnv(f, partner);
    if (leads) mEnvPairShare.publish(*f, mEnvProc->mWorkPhaFilter);
}
