// Paced frames of the STFT analyser (P_handle::paceFrames). A jump of the transposition can
// finish many queued frames at once (a long hop completes the transient look-ahead of the
// short-hop frames before it), although their output is due only up to a latency later: peak
// processing, the last stage, takes a frame only when the library's end-of-call step grants it
// (within the call's budget, or for the output due), so the rest wait in the queue for the calls
// that follow, and with them their delivery and synthesis. The same frames go through the same
// stages in the same order: only the call that runs them changes. Runs on the thread of part 0.
#include <memory>

#include "analyser/fft.h"
#include "globals/globals.h"

namespace {

// Frames made for pacing beyond those the analysis makes at connection (which hold what the
// stages keep at the shortest hop): at most this many frames wait, so the queue never grows
// beyond the frames made.
constexpr int kPaceReserveFrames = 8;

// Spare frames the queue keeps while frames wait; with fewer, waiting frames go on faster than
// input frames come in.
constexpr int kPaceSpareFrames = 2;

}  // namespace

bool Fft::runsChannelsTogether() const {
    const Globals* g = globals();
    return ((detectTrans && !tdNoSync) || icpsBins != 0) && !g->canal1.oneChannel && g->channelCount != 1 &&
           (track() == 0 || (!g->canal2.oneChannel && g->canal2.channelCount != 1));
}

bool Fft::paceOn() const {
    const Globals* g = globals();
    return g->paceFrames >= 0 && g->paceLag >= 0 && !g->inputEnded && useQueue && !runsChannelsTogether();
}

bool Fft::paceTakes() {
    if (!paceOn()) return true;
    if (mPaceCall == globals()->paceCall && mPaceGrants > 0) {
        --mPaceGrants;
        return true;
    }
    // More frames wait than were made for them: the oldest goes on.
    if (waitingFrames(kPaceReserveFrames + 1) > kPaceReserveFrames) return true;
    // Too few spares all the same (the hand-over releases at most two frames a run, and calls
    // with frames waiting run fewer runs): a frame a run goes on, as many as input frames come
    // in, and two without a spare left, so that the spares come back.
    const std::int64_t spares = frameQueue.spareCount();
    if (spares >= kPaceSpareFrames || mPaceRunTaken >= (spares == 0 ? 2 : 1)) return false;
    ++mPaceRunTaken;
    return true;
}

void Fft::countPacedInput() {
    Globals* g = globals();
    const bool inputPaced = channel < static_cast<int>(g->paceInputs.size()) && g->paceInputs[static_cast<std::size_t>(channel)];
    if (paceOn() && !inputPaced) g->paceBudgets.takeInput(1);
}

int Fft::waitingFrames(int most) {
    const Position limit = stageIter[kModEnvEnd], vufEnd = stageIter[kVuf];
    int n = 0;
    for (Position p = stageIter[kPeaks]; n < most && p != limit && p != vufEnd && p != endPos(); ++p) ++n;
    return n;
}

void Fft::reservePacing() {
    if (!useQueue || mPaceReserved) return;
    mPaceReserved = true;
    for (int i = 0; i < kPaceReserveFrames; ++i) {
        std::unique_ptr<AnaFrame> f(newQueueFrame());
        shapeFrame(f.get(), true);
        frameQueue.addSpare(f.get());
        f.release();
    }
}

void Fft::paceGrant() {
    const std::int64_t call = globals()->paceCall;
    if (mPaceCall != call) mPaceGrants = 0;
    mPaceCall = call;
    ++mPaceGrants;
}
