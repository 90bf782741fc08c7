#pragma once
// P_handle: the handle of one running kernel instance as the library's callers hold it; the base
// of Globals. It keeps what is exchanged with the caller while the network runs (input rings,
// the output sample buffer, the queue of tagged output records, the real-time parameter values,
// counters and a status text) and the network's thread parts.
//
// Index 0 of the per-track fields is the first input track, index 1 the second (cross-synthesis).

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tmx/exceptions.h"
#include "tmx/iobuffer.h"
#include "tmx/queue.h"
#include "zorevi.h"

class Globals;
class Module;
class DataFrame;
class Canal_Num_Mem;
template <class T>
class refcnt_ptr;

namespace tmx_2_99_122 {

// A module chain of one channel and a position in it; positions stay valid while the network
// exists because no chain changes then.
using ModuleChain = std::deque<refcnt_ptr<Module>>;
using ChainPosition = ModuleChain::iterator;

// A tagged record of the data output queue; the record classes derive from it.
struct IODataTag {
    explicit IODataTag(std::uint32_t t = 0) : tag(t) {}
    virtual ~IODataTag() = default;
    std::uint32_t tag;
};

// Where one channel stands inside one thread part.
struct PatchState {
    PatchState() { resumeStack.reserve(20); }
    std::int32_t status = 0;                 // result of the last module run in this channel
    std::vector<ChainPosition> resumeStack;  // modules with output still to give; top = resume point
};

// The share of the module network that one thread runs.
class PartPatch {
public:
    PartPatch() = default;
    PartPatch(PartPatch&& other) noexcept;
    PartPatch& operator=(PartPatch&& other) noexcept;
    PartPatch(const PartPatch&) = delete;
    PartPatch& operator=(const PartPatch&) = delete;
    ~PartPatch() = default;

    // Runs passes over this part's modules of every channel: frames passes, or until the part
    // ends with -1. Sets status (-1 all channels finished, 1 output pending, 2 interrupted head
    // part, 0 waiting for input). At the end it tears down: its junctions stop blocking, the next
    // part's thread is joined and its error taken over; part 0 then throws its error, if any.
    PartPatch& run(std::int32_t frames);

    std::vector<PatchState> states;      // one per channel
    Globals* globals = nullptr;
    std::unique_ptr<TMXError> error;     // the failure caught here or taken over from the next part
    std::vector<ChainPosition> rangeBegin;
    std::vector<ChainPosition> rangeEnd;
    pthread_t threadHandle{};
    std::int32_t index = 0;
    std::atomic<bool> head{false};       // stop on an interrupt or a stop request; set by neighbours
    std::int32_t status = 0;
};

// Thread entry of parts 1 and later: runs the PartPatch it is given with -1 and returns it.
void* run_part_patch_v2(void* part);

// One kind of frame pacing's budget (P_handle::paceBudgets): what a processing call may take on
// of that kind of frame.
struct PaceBudget {
    std::int64_t call = 0;    // the current call's budget
    std::int64_t left = 0;    // what is left of it (below 0 once frames went on beyond it)
    std::int64_t demand = 0;  // frames taken on per call, a running mean, in 1/256 frames
    // A new call: what the last one took on joins the mean (over about 32 calls), and the call's
    // budget becomes a quarter more than the mean, at least `floor` frames.
    void start(std::int64_t floor) {
        demand += ((call - left) * 256 - demand) / 32;
        call = floor > 0 ? std::max(floor, (demand * 5 / 4 + 255) / 256) : 0;
        left = call;
    }
    // Whether a frame of `cost` fits in what is left: within it, or the budget whole.
    bool fits(std::int64_t cost) const { return left > 0 && (cost <= left || left == call); }
};

// Frame pacing's budgets of a processing call: one per kind of frame (input frames, finished
// frames), so that a call takes on about the mean of each whichever costs more, and one over
// both, so that where the means are below a frame (few channels) a frame's two kinds go on in
// different calls.
struct PaceBudgets {
    PaceBudget input, finished, all;
    void start(std::int64_t floor) {
        input.start(floor);
        finished.start(floor);
        all.start(floor);
    }
    bool any() const { return all.left > 0 && (input.left > 0 || finished.left > 0); }
    bool fitsInput(std::int64_t cost) const { return input.fits(cost) && all.fits(cost); }
    bool fitsFinished() const { return finished.fits(1) && all.fits(1); }
    void takeInput(std::int64_t cost) {
        input.left -= cost;
        all.left -= cost;
    }
    void takeFinished() {
        --finished.left;
        --all.left;
    }
};

}  // namespace tmx_2_99_122

class P_handle;

namespace tmx_2_99_122 {
// Copies the first min(count, rtParams length) values into the handle's real-time parameters.
void setRtParams(P_handle* handle, const zorevi::Container::ZorEVIVectorDC<double>& values);
int getRtParamsSize(const P_handle* handle);
}  // namespace tmx_2_99_122

namespace tmx_internal {
// The folder (ending in "/") of the running executable joined with argv0's last component and
// resolved to a real path; false (folder unchanged) when it cannot be found.
bool getExePath(const char* argv0, std::string& folder);
}  // namespace tmx_internal

class P_handle {
public:
    using RtVector = zorevi::Container::ZorEVIVectorDC<double>;
    using OutputQueue = tmx_2_99_122::TMXQueue<tmx_2_99_122::IODataTag*>;

    // Both arguments are those the Globals constructor passes on; neither is used.
    P_handle(int, const char*);
    P_handle(const P_handle&) = delete;
    P_handle& operator=(const P_handle&) = delete;
    ~P_handle();

    // Grows rtParams to the longer length (new values NaN) and writes every non-NaN value of
    // values; a value meeting a different one already set raises InternalError.
    void mergeRtParams(const zorevi::Container::ZorEVIVectorDC<double>& values);
    // What the network's analyses ask to find in the FFT frames of a track (0 or 1): the bits of
    // the raw FFT request word (analyser/raw_fft.h), complete once the network is built. A
    // network fed with frames ("-memfullfft") reports what the frames handed to it must hold; 0
    // for another track number.
    std::uint32_t frameContentMask(int track = 0) const;
    // Cuts the chains of g (this same instance) into thread parts at their junctions and makes
    // each junction between two parts a rendezvous. True or throws InternalError.
    bool prepareThreads(Globals* g);

    std::int32_t reserved = 0;  // free for the library's use
    bool inputEnded = false;
    bool memoryOutput = false;
    bool memoryInput[2] = {false, false};
    bool frameInput[2] = {false, false};
    bool inputStartup[2] = {false, false};
    std::int32_t framesRequested[2] = {0, 0};
    std::int32_t maxWindowLength[2] = {0, 0};
    std::int32_t minWindowLength[2] = {0, 0};
    float windowLengthStep[2] = {0.f, 0.f};
    std::int32_t windowLengthSteps[2] = {10, 10};
    bool frameTimeGiven[2] = {false, false};
    double frameTime[2] = {0, 0};
    std::int32_t ringWriteIndex[2] = {0, 0};
    std::int32_t ringLaps[2] = {0, 0};
    std::vector<float> inputRing[2];
    zorevi::Container::ZorEVIVectorDC<DataFrame*> inputFrameLists[2];
    double frameHop = -1.0;
    bool frameParamsGiven = false;
    RtVector rtParams;  // real-time parameter values; storage for 50 reserved
    bool outputClipped = false;
    double outputSampleRate = 0;
    double sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int64_t outputFrames = 0;
    std::int64_t inputFrames = 0;
    // Output pacing of a live caller that reads every block, `paceLag` frames behind its input
    // (its reported latency; below 0 no pacing): the resamplers behind the synthesis emit, per
    // processing call, the output due by then and at most `paceCap` frames more, and work off
    // what they hold back in the calls that follow, so that a burst of output that the input
    // releases at once (a jump of the transposition) spreads over blocks. `paceCall` counts the
    // calls. Set by the library's caller between calls (main thread while no block runs).
    std::int64_t paceLag = -1;
    std::int32_t paceCap = 0;
    std::int64_t paceCall = 0;
    // Frame pacing, with output pacing on: the frames a jump of the transposition finishes at
    // once, whose output is due only later, wait in the analyses' queues (before phase locking)
    // and go on, with their synthesis, over the calls that follow; the frames the input channels
    // cut wait likewise before their analysis (paceInputs), and so do the frames that every
    // channel's hop brings in the same call. A frame's work falls in two calls: its input frame
    // (cut, transformed, analysed) and, later, the finished frame (peak processing, synthesis,
    // resampling). Per processing call the channels together take on a budget of each kind and
    // of both (`paceBudgets`): a quarter more than the recent calls took on (at least
    // `paceFrames` frames), counting the input frames the analyses take (with their transient
    // decisions) and the finished frames that go on (one channel after the other, from
    // `paceNext`); beyond that only the waiting frames the output due needs. paceFrames below 0:
    // every frame goes on at once. Set by the library's caller between calls, like paceLag.
    std::int32_t paceFrames = -1;
    tmx_2_99_122::PaceBudgets paceBudgets;
    bool paceSeeded = false;  // the budgets' means start from what the first paced call's hop brings in
    std::int32_t paceNext = 0;
    // Per channel, its sound input channel when the frames it cuts may wait for the analysis too
    // (Canal_Num_Mem::reserveHold), else null; made with frame pacing (main thread).
    std::vector<Canal_Num_Mem*> paceInputs;
    bool dataOutput = false;
    tmx_2_99_122::TMXIOBuffer outputBuffer;
    OutputQueue outputQueue{true};
    // Taken by the data output channel (writer) and by the caller (reader) around every
    // operation on outputQueue: the two may run in different threads.
    std::mutex outputQueueMutex;
    std::vector<tmx_2_99_122::PartPatch> parts;
    double position = 0;        // progress as a fraction (library progress callback)
    bool statusFlag = false;    // progress reported since the last processing call
    std::string statusMessage;  // progress text for the library's caller
    std::uint32_t preFftRequest[2] = {0, 0};
    std::int32_t fftSize[2] = {0, 0};
    pthread_mutex_t channelMutex{};
    bool channelMutexReady = false;
};
