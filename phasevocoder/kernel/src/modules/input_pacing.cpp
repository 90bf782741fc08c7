#include "modules/input_pacing.h"

#include "analyser/fft.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "tmx/exceptions.h"

namespace {

// Room in `to` for as many elements as `from` has room for.
template <class V>
void reserveLike(V& to, const V& from) {
    to.reserve(from.capacity());
}

}  // namespace

void InputHold::reserve(const DataFrame& model, int frames) {
    if (!mFrames.empty() || frames < 1) return;
    for (int i = 0; i <= frames; ++i) {
        std::unique_ptr<DataFrame> f(model.clone());
        FrameHeader& h = f->fhead;
        const FrameHeader& m = model.fhead;
        reserveLike(h.mvDilation, m.mvDilation);
        reserveLike(h.mvTransp, m.mvTransp);
        reserveLike(h.origTimes, m.origTimes);
        reserveLike(h.mvRtParams, m.mvRtParams);
        reserveLike(h.mvF0Contour, m.mvF0Contour);
        reserveLike(f->mBD, model.mBD);
        f->mReaders.reserve(model.mReaders.capacity());
        mFrames.push_back(std::move(f));
    }
}

void InputHold::push(const DataFrame& frame) {
    const int n = static_cast<int>(mFrames.size());
    if (mCount >= n) throw tmx_2_99_122::InternalError("InputHold::push", "no room for a waiting input frame", -1);
    mFrames[static_cast<std::size_t>((mFirst + mCount) % n)]->assignTo(frame);
    ++mCount;
}

void InputHold::pop(DataFrame& frame) {
    if (mCount == 0) throw tmx_2_99_122::InternalError("InputHold::pop", "no waiting input frame", -1);
    frame.assignTo(*mFrames[static_cast<std::size_t>(mFirst)]);
    mFirst = (mFirst + 1) % static_cast<int>(mFrames.size());
    --mCount;
}

// --- The sound input channel's side ------------------------------------------------------------

void Canal_Num_Mem::reserveHold(int frames) {
    const Globals* g = mGlobals;
    // A second track is mixed frame by frame with the first, and whole-frame input is not cut.
    if (mTrack != 0 || g->frameInput[0] || g->memoryInput[1] || !g->soundInputs[1].empty()) return;
    mHold.reserve(*mOut, frames);
}

Fft* Canal_Num_Mem::analysis() const {
    const std::vector<Fft*>& analyses = mGlobals->ffts1;
    return mChannel < static_cast<int>(analyses.size()) ? analyses[static_cast<std::size_t>(mChannel)] : nullptr;
}

bool Canal_Num_Mem::analysisPaced() const {
    const Fft* a = analysis();
    return a && a->paceOn();
}

int Canal_Num_Mem::paceCost(const DataFrame& f) {
    Fft* a = analysis();
    return 1 + (a ? a->decisionsReadyWith(f.fhead.mSegEndTime) / 2 : 0);
}

std::int32_t Canal_Num_Mem::paceCut(std::int32_t cut) {
    const bool paced = analysisPaced();
    if (!paced) {
        if (mHold.empty()) return cut;
        mHold.push(*mOut);
        return handOnHeld();
    }
    // The oldest frame goes on when the call's budget has room for it, or when more frames wait
    // than were made for them (it takes its share all the same); the others wait.
    const int cost = paceCost(mHold.empty() ? *mOut : mHold.front());
    tmx_2_99_122::PaceBudgets& budgets = mGlobals->paceBudgets;
    const bool goes = budgets.fitsInput(cost);
    if (mHold.empty() && goes) {
        budgets.takeInput(cost);
        return cut;
    }
    mHold.push(*mOut);
    if (!goes && mHold.size() <= mHold.capacity()) return kRunNothing;
    budgets.takeInput(cost);
    return handOnHeld();
}

std::int32_t Canal_Num_Mem::handOnHeld() {
    mHold.pop(*mOut);
    if (mOut->fhead.mEndOfStream) return kRunEnd;
    // Frames wait that pacing no longer holds back: this channel runs again before its next cut.
    return !mHold.empty() && !analysisPaced() ? kRunMore : kRunDelivered;
}
