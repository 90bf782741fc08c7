// The kernel handle interface (see tmxlib.h). Every entry that runs the network holds the
// kernel's floating-point mode for its whole duration; the caller's mode comes back on return.

#include "tmx/tmxlib.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <type_traits>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "modules/module.h"
#include "resampler/resampler.h"
#include "tmx/callbacks.h"
#include "tmx/fpmode.h"
#include "tmx/tmxmain.h"

namespace tmx_2_99_122 {

namespace {

// Constant-initialised: the first failure of a process takes no guard.
struct LastError {
    std::mutex mutex;
    char text[kLastErrorBytes] = {};
};
constinit LastError lastError;

// One thread's capture: the thread (0 when free) is the only field other threads read; the
// storage is the owner's alone.
struct ErrorCapture {
    std::atomic<pthread_t> thread{0};
    char* buf = nullptr;
    int len = 0;
};
constinit ErrorCapture errorCaptures[kErrorCaptures];

void copyCut(char* to, std::size_t room, const char* text) {
    std::size_t n = 0;
    while (n + 1 < room && text[n] != '\0') {
        to[n] = text[n];
        ++n;
    }
    to[n] = '\0';
}

Globals* kernelOf(P_handle* h) {
    return static_cast<Globals*>(h);
}

// One input sample as the rings hold it. Non-finite values enter as 0: one NaN in a ring would
// spread through every spectrum the analysis takes of it.
inline float ringSample(short v) {
    return static_cast<float>(v) * 3.0518509e-05f;  // the float nearest 1/32767
}
inline float ringSample(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
inline float ringSample(double v) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Runs part 0 until it has nothing more to do now; its state after the last run.
std::int32_t runHeadPart(P_handle* h) {
    PartPatch& head = h->parts[0];
    do {
        head.run(1);
    } while (head.status == 1);
    return head.status;
}

// Where the analysis of each memory track stands (input frames, the first channel's): every frame
// cut moves it on by the analysis hop, also a frame that asks for no new sample (a hop below one
// sample puts several frames on one input sample).
struct AnalysisPositions {
    double at[2] = {0, 0};
    // Whether a track's analysis stands further on than in `before` (never for a position that is
    // not a number, so that such a round counts as idle).
    bool movedOnFrom(const AnalysisPositions& before) const { return at[0] > before.at[0] || at[1] > before.at[1]; }
};
AnalysisPositions analysisPositions(P_handle* h) {
    Globals* g = kernelOf(h);
    AnalysisPositions p;
    for (int t = 0; t < 2; ++t)
        if (!g->soundInputs[t].empty()) p.at[t] = g->soundInputs[t].front()->analysisPosition;
    return p;
}

bool headPartStopped(const P_handle* h) {
    const std::int32_t s = h->parts[0].status;
    return s == -1 || s == 2;
}

// Advances the ring write index of a track by n samples, counting wraps.
void advanceRing(P_handle* h, int track, std::int64_t n) {
    const auto size = static_cast<std::int64_t>(h->inputRing[track].size());
    if (size == 0) return;
    std::int64_t index = h->ringWriteIndex[track] + n;
    while (index >= size) {
        index -= size;
        ++h->ringLaps[track];
    }
    h->ringWriteIndex[track] = static_cast<std::int32_t>(index);
}

// Writes n converted samples of in (zeros for a null in) into the ring of a track at its write
// index, wrapping.
template <class T>
void writeRing(P_handle* h, int track, const T* in, std::int64_t n) {
    std::vector<float>& ring = h->inputRing[track];
    const auto size = static_cast<std::int64_t>(ring.size());
    std::int64_t done = 0;
    while (done < n && size > 0) {
        const std::int64_t index = h->ringWriteIndex[track];
        const std::int64_t run = std::min(n - done, size - index);
        float* out = ring.data() + index;
        if (in) {
            const T* src = in + done;
            for (std::int64_t i = 0; i < run; ++i) out[i] = ringSample(src[i]);
        } else {
            std::fill(out, out + run, 0.0f);
        }
        done += run;
        advanceRing(h, track, run);
    }
}

// Feeds a track from in (total samples), consumed counting the samples already taken.
template <class T>
void feedTrack(P_handle* h, int track, const T* in, std::int64_t total, std::int64_t& consumed) {
    const std::int64_t channels = h->channelCount;
    std::vector<float>& ring = h->inputRing[track];
    if (h->frameInput[track]) {
        // Whole-frame input: one complete frame per step, from the ring's start; a short
        // remainder is completed with zeros.
        const auto size = static_cast<std::int64_t>(ring.size());
        const std::int64_t take = std::min(size, total - consumed);
        for (std::int64_t i = 0; i < take; ++i)
            ring[static_cast<std::size_t>(i)] = in ? ringSample(in[consumed + i]) : 0.0f;
        std::fill(ring.begin() + take, ring.end(), 0.0f);
        consumed += size;
        h->framesRequested[track] = 0;
        return;
    }
    std::int64_t wanted = static_cast<std::int64_t>(h->framesRequested[track]) * channels;
    if (wanted > 0 && consumed < total) {
        const std::int64_t m = std::min(wanted, total - consumed);
        writeRing(h, track, in ? in + consumed : nullptr, m);
        consumed += m;
        wanted -= m;
        h->framesRequested[track] = static_cast<std::int32_t>(wanted / channels);
    }
}

// Whether channel c's output falls short of what the caller's next read takes, `ahead` frames
// more (frame pacing).
bool outputDue(P_handle* h, int c, std::int64_t ahead) {
    if (h->dataOutput || c >= h->outputBuffer.getNumChannels()) return false;
    return h->outputBuffer.writePos(c) < h->inputFrames - h->paceLag + ahead;
}

// The analysis hop of the kernel's shortest window at the oversampling, in frames.
std::int64_t paceHop(P_handle* h) {
    const Globals* g = kernelOf(h);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(g->minWindowLength[0] / std::max(1.0, g->osControl.oversampling)));
}

// What channel c takes on in a round of frame pacing, while it has nothing pending in part 0: a
// finished frame its analysis holds back (the analysis, granted the frame), else the oldest cut
// frame that waits for the analysis (the input channel); null for nothing. Without `due`, each
// within what is left of the call's budget of its kind; with `due` only what the output due
// needs, whatever the budgets: finished frames while the output falls short of the caller's
// next read, cut frames while it falls short of the read a hop later (the rounds of one call take
// a cut frame through its analysis, and the finished frames that makes ready, its own or those of
// the transient look-ahead, in the rounds after; the hop ahead leaves the frames that the output
// needs next to the calls before, so that no call must take them all at once). The budgets keep
// what waits to about one call's share. `finished` tells the kind taken and `cost` its share of
// the budgets.
Module* pacedModule(P_handle* h, int c, bool due, bool& finished, int& cost) {
    if (!h->parts[0].states[c].resumeStack.empty()) return nullptr;
    const std::vector<Fft*>& analyses = kernelOf(h)->ffts1;
    Fft* a = c < static_cast<int>(analyses.size()) ? analyses[static_cast<std::size_t>(c)] : nullptr;
    if (a && a->paceHolding()) {
        if (due ? outputDue(h, c, 0) : h->paceBudgets.fitsFinished()) {
            a->paceGrant();
            finished = true;
            cost = 1;
            return a->module;
        }
        // The output due takes the finished frames first.
        if (due) return nullptr;
    }
    Canal_Num_Mem* in = c < static_cast<int>(h->paceInputs.size()) ? h->paceInputs[static_cast<std::size_t>(c)] : nullptr;
    if (!in || !in->holdsInput()) return nullptr;
    if (due && !outputDue(h, c, paceHop(h))) return nullptr;
    finished = false;
    cost = in->heldCost();
    return due || h->paceBudgets.fitsInput(cost) ? in : nullptr;
}

// Resumes channel c at module m of its chain in part 0.
void resumeAt(P_handle* h, int c, const Module* m) {
    PartPatch& head = h->parts[0];
    for (ChainPosition pos = head.rangeBegin[c]; pos != head.rangeEnd[c]; ++pos) {
        if (pos->get() != m) continue;
        head.states[c].status = kRunDelivered;
        head.states[c].resumeStack.push_back(pos);
        return;
    }
}

// Frame pacing, at the end of a call: rounds in which every channel that holds frames back
// takes one on, through its chain (pacedModule). With `due`, the channels whose output is
// short; otherwise while the call's budgets last, channel after channel from where the last
// round stopped. What goes on takes its share of its budget either way. Each round takes a held
// frame, so the rounds end.
void paceFrames(P_handle* h, bool due) {
    const int channels = h->channelCount;
    for (;;) {
        int last = -1;
        for (int k = 0; k < channels && (due || h->paceBudgets.any()); ++k) {
            const int c = (h->paceNext + k) % channels;
            bool finished = false;
            int cost = 0;
            const Module* m = pacedModule(h, c, due, finished, cost);
            if (!m) continue;
            resumeAt(h, c, m);
            last = c;
            if (finished)
                h->paceBudgets.takeFinished();
            else
                h->paceBudgets.takeInput(cost);
        }
        if (last < 0) return;
        if (!due) h->paceNext = (last + 1) % channels;
        runHeadPart(h);
    }
}

// The means of the budgets at the first paced call: half as much again as each channel's analysis
// hop at the transposition of that call brings in per call (transposing by resampling, the hop
// shortens as the transposition rises), of each kind, and twice that of both. Followed from
// there, they start neither below what a transposition moving from there brings in, which piles
// frames up until they are due and must go on at once, nor so far above that the first calls take
// every channel's frame at once.
void seedPaceBudgets(P_handle* h, int callFrames) {
    Globals* g = kernelOf(h);
    const double range = std::max(0.0, g->params.resM);
    const double cents = std::clamp(g->breakPoints[BP_TRANSPOSITION].valueAt(0.0, false), -range, range);
    const double stretch = g->analysis1.transpositionMode == 2 ? 1.0 : std::exp2(cents / 1200);
    const double hop = std::max(1.0, static_cast<double>(paceHop(h)) / stretch);
    const double perCall = std::min(1.5 * h->channelCount * std::max(1, callFrames) / hop, 1e12);
    PaceBudgets& budgets = h->paceBudgets;
    for (PaceBudget* budget : {&budgets.input, &budgets.finished, &budgets.all}) {
        budget->demand = static_cast<std::int64_t>(256.0 * perCall) * (budget == &budgets.all ? 2 : 1);
        budget->call = budget->left = 0;
    }
    h->paceSeeded = true;
}

// The budgets of a call with frame pacing (P_handle::paceBudgets), so that they keep up with what
// comes in and what waits does not pile up until it must all go on at once.
void startPacedCall(P_handle* h, int callFrames) {
    if (h->paceFrames < 0) return;
    if (!h->paceSeeded) seedPaceBudgets(h, callFrames);
    h->paceBudgets.start(h->paceFrames);
}

// Paced output (P_handle::paceLag, paceFrames), at the end of a processing call: the analyses
// hand on held frames within the call's budget; every resampler of part 0 that held samples back
// runs once more without new input, the modules behind it taking what it emits, so that what it
// held back goes on in calls whose input brings it no new block; then each channel whose output
// falls short of the caller's next read takes held frames on until it does not. Only a
// single-part network is paced.
void paceOutput(P_handle* h) {
    if (h->paceLag < 0 || h->inputEnded || h->parts.size() != 1) return;
    const bool frames = h->paceFrames >= 0;
    if (frames) paceFrames(h, false);
    PartPatch& head = h->parts[0];
    for (int c = 0; c < h->channelCount; ++c) {
        if (!head.states[c].resumeStack.empty()) continue;
        for (ChainPosition pos = head.rangeBegin[c]; pos != head.rangeEnd[c]; ++pos) {
            Module* m = pos->get();
            if (m->mType != kModuleResampler) continue;
            const auto* r = static_cast<const Module_Resampler*>(m->matchesType(Module_Resampler::mResamplerID));
            if (r && r->mHeldBack && m->run(false) == kRunDelivered && m->mOut->fhead.mLength > 0)
                for (ChainPosition next = std::next(pos); next != head.rangeEnd[c]; ++next)
                    if ((*next)->run(true) != kRunDelivered) break;
            break;
        }
    }
    if (frames) paceFrames(h, true);
}

int outputLevel(P_handle* h) {
    if (h->dataOutput) {
        std::lock_guard<std::mutex> lock(h->outputQueueMutex);
        return static_cast<int>(h->outputQueue.size());
    }
    return h->outputBuffer.numAvailableFrames();
}

bool failInit(P_handle** handle, int* delay) {
    if (delay) *delay = 0;
    if (handle) *handle = nullptr;
    return true;
}

// The sound position (input frames) that the next sample fed to track 0 takes: the input channel
// reads each frame from the ring's last samples, so the samples not yet written to complete its
// next frame sit just before the end of that frame's window. During the pre-roll the channel
// takes silent frames without the ring being written, so this runs ahead of the frames fed.
std::int64_t nextInputPosition(Globals* g) {
    if (!g->memoryInput[0] || g->frameInput[0] || g->soundInputs[0].empty() || g->channelCount <= 0)
        return g->inputFrames;
    const Module_Canal* channel = g->soundInputs[0].front();
    const auto ringFrames = static_cast<std::int64_t>(g->inputRing[0].size() / static_cast<std::size_t>(g->channelCount));
    return static_cast<std::int64_t>(std::nearbyint(channel->position - static_cast<double>(ringFrames - 1) / 2.0)) +
           ringFrames - g->framesRequested[0];
}

// Rebuilds a break-point function as the single point (0, value) unless it already gives value
// at time 0.
void makeConstant(BPF& f, double value) {
    const double current = f.empty() ? std::nan("") : f(0.0, false);
    if (current == value) return;
    f.clear();
    f.push_back(0.0, value);
}

}  // namespace

bool tmxinit(int argc, const char* const* argv, P_handle** handle, int bufferFrames, int prerollFrames, int* delay) {
    tmx_internal::TMXFloatingPointMode guard("tmxinit");
    if (!handle) {
        setErrorMessage("tmxinit called without a place for the handle");
        return failInit(handle, delay);
    }
    initLibrary(false);
    Globals* g = nullptr;
    try {
        g = TMXmain(argc, argv, false, nullptr, 0, "");
    } catch (const std::exception& e) {
        storeErrorMessage(e);
        return failInit(handle, delay);
    } catch (...) {
        return failInit(handle, delay);
    }
    if (!g) return failInit(handle, delay);
    if (!g->memoryOutput) {
        if (delay) *delay = 0;
        *handle = g;
        return false;
    }
    try {
        if (!g->dataOutput) {
            // The network's delay shrinks as the transposition rises, and the output it then
            // delivers early waits here unread: the buffer is made now for the delay at the lowest
            // transposition the network allows plus two of the kernel's runs (one run's output may
            // straddle two blocks), so a later move allocates nothing on the audio thread.
            const int runFrames = g->outputBuffer.getBufferFrames();
            const double lowest =
                std::min({0.0, g->breakPoints.readBPminval(BP_TRANSPOSITION), -g->params.resM});
            const double reserve = std::max(0, g->getMaxDelay(lowest)) + 2.0 * std::max(runFrames, bufferFrames);
            g->outputBuffer.initBuffers(bufferFrames, g->channelCount);
            resetIOBuffer(&g->outputBuffer, static_cast<int>(std::min(reserve, 16777216.0)));
        }
        if (prerollFrames < 1 || g->dataOutput) {
            if (delay) *delay = 0;
            *handle = g;
            return false;
        }
        // Pre-roll: the input modules take frames of silence until the output holds
        // prerollFrames frames.
        bool silenced[2] = {false, false};
        for (int t = 0; t < 2; ++t) {
            if (!g->memoryInput[t]) continue;
            if (!g->frameInput[t]) g->inputStartup[t] = silenced[t] = true;
            ++g->ringLaps[t];
        }
        bool ended = runHeadPart(g) == -1;
        while (!ended && outputLevel(g) < prerollFrames) {
            if (g->parts[0].status == 2) {
                setErrorMessage("tmxinit: the kernel stopped during the pre-roll");
                ended = true;
                break;
            }
            for (int t = 0; t < 2; ++t) {
                if (!g->memoryInput[t]) continue;
                advanceRing(g, t, static_cast<std::int64_t>(g->channelCount) * g->framesRequested[t]);
                g->framesRequested[t] = 0;
            }
            ended = runHeadPart(g) == -1;
        }
        if (ended) {
            shutdown(g);
            return failInit(handle, delay);
        }
        for (int t = 0; t < 2; ++t)
            if (silenced[t]) g->inputStartup[t] = false;
        // The input counter continues from the sound position the caller's first frame takes,
        // so the current delay stays frames fed less frames delivered. The pre-rolled silence
        // waits in the output buffer: a caller reading from the start gets its input back that
        // many frames later.
        g->inputFrames = nextInputPosition(g);
        if (delay) *delay = static_cast<std::int32_t>(g->inputFrames);
        *handle = g;
        return false;
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
    shutdown(g);
    return failInit(handle, delay);
}

void shutdown(P_handle* h) {
    if (!h) return;
    tmx_internal::TMXFloatingPointMode guard("shutdown");
    Globals* g = kernelOf(h);
    try {
        g->stopRequest.store(true);
        // Drain: what the network still delivers is dropped.
        for (int n = processToEOF(h, 1); n >= 1; n = processToEOF(h, 1)) {
            if (h->dataOutput) {
                std::lock_guard<std::mutex> lock(h->outputQueueMutex);
                while (!h->outputQueue.empty()) h->outputQueue.recycleFront();
            } else {
                h->outputBuffer.skipData(n);
            }
        }
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
    try {
        shutdownInstance(g);
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
}

int processToEOF(P_handle* h, int minFrames) {
    if (!h) return 0;
    tmx_internal::TMXFloatingPointMode guard("processToEOF");
    try {
        h->inputEnded = true;
        PartPatch& head = h->parts[0];
        if (minFrames < 1) {
            while (!headPartStopped(h)) head.run(1);
        } else {
            while (!headPartStopped(h)) {
                head.run(1);
                if (outputLevel(h) >= minFrames) break;
            }
        }
        return outputLevel(h);
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
    return -1;
}

int process(P_handle* h) {
    if (!h) return -1;
    tmx_internal::TMXFloatingPointMode guard("process(P_handle *ph)");
    h->statusMessage.clear();
    h->statusFlag = false;
    bool news = false;
    PartPatch& head = h->parts[0];
    do {
        head.run(1);
        news = news || h->statusFlag || !h->statusMessage.empty();
    } while (head.status == 1);
    if (h->parts.back().status == -1) return -1;
    return news ? 1 : 0;
}

template <class IN1, class IN2>
int process(P_handle* h, const IN1* in, int inFrames, const IN2* in2, int inFrames2) {
    if (!h) return -1;
    tmx_internal::TMXFloatingPointMode guard("process(P_handle *ph,INTYPE1* in, int inFrames, INTYPE2* in2, int inFrames2 )");
    try {
        h->frameTimeGiven[0] = h->frameTimeGiven[1] = false;
        if (inFrames <= 0) return outputLevel(h);
        h->inputFrames += inFrames;
        ++h->paceCall;
        startPacedCall(h, inFrames);
        const std::int64_t channels = h->channelCount;
        const std::int64_t total = inFrames * channels;
        const std::int64_t total2 = inFrames2 > 0 ? inFrames2 * channels : 0;
        std::int64_t used = 0;
        std::int64_t used2 = 0;
        // Two rounds in a row that neither take input nor move the analysis on end the call: the
        // network asks for no input (it has ended, or no track reads memory) while input remains.
        // A round whose frames took no new sample but moved the analysis on is no idle round: the
        // samples its hop adds up to are asked for within a few rounds.
        int idleRounds = 0;
        while (used < total && (total2 == 0 || used2 < total2) && idleRounds < 2) {
            const std::int64_t before = used + used2;
            const AnalysisPositions analysisBefore = analysisPositions(h);
            if (h->memoryInput[0]) feedTrack(h, 0, in, total, used);
            if (total2 > 0 && h->memoryInput[1]) feedTrack(h, 1, in2, total2, used2);
            if (h->framesRequested[0] == 0 && h->framesRequested[1] == 0 && !headPartStopped(h)) runHeadPart(h);
            const bool idle = used + used2 == before && !analysisPositions(h).movedOnFrom(analysisBefore);
            idleRounds = idle ? idleRounds + 1 : 0;
        }
        paceOutput(h);
        return outputLevel(h);
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
    return -1;
}

template <class T>
int processFrame(P_handle* h, const T* in, int inFrames, double sndPos) {
    if (!h) return -1;
    tmx_internal::TMXFloatingPointMode guard("processFrame(P_handle *ph, INTYPE1* in, int inFrames, double sndPos )");
    try {
        std::vector<float>& ring = h->inputRing[0];
        if (static_cast<std::int64_t>(inFrames) * h->channelCount != static_cast<std::int64_t>(ring.size())) {
            setErrorMessage("processFrame called with wrong frame size");
            return -1;
        }
        h->inputFrames = static_cast<std::int64_t>(inFrames / 2 + sndPos);
        h->frameTimeGiven[0] = true;
        h->frameTime[0] = sndPos;
        h->ringWriteIndex[0] = 0;
        h->framesRequested[0] = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = in ? ringSample(in[i]) : 0.0f;
        ++h->ringLaps[0];
        if (!headPartStopped(h)) runHeadPart(h);
        return outputLevel(h);
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    } catch (...) {
    }
    return -1;
}

namespace {

template <class T>
int readSamples(P_handle* h, T* out, int obufFrames, int* obufLevel) {
    if (!h || obufFrames < 0) return 0;
    tmx_internal::TMXFloatingPointMode guard(" int getOutput(P_handle *ph, OTYPE* out, int obuf_frames, int *obuflevel)");
    int n = 0;
    try {
        if (!h->dataOutput && h->outputBuffer.getNumChannels() > 0) n = h->outputBuffer.getData(out, obufFrames);
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    }
    if (obufLevel) *obufLevel = outputLevel(h);
    return n;
}

void copyRecord(const IODataTag* r, ComplexSpecInfo& out) {
    const auto& s = static_cast<const ComplexSpecInfoTagged&>(*r);
    out.channel = s.channel;
    out.time = s.time;
    out.spectrum.assign(s.bins.begin(), s.bins.end());
}
void copyRecord(const IODataTag* r, AmPhFrSpecInfo& out) {
    const auto& s = static_cast<const AmPhFrSpecInfoTagged&>(*r);
    out.channel = s.channel;
    out.time = s.time;
    out.ampFreqPhase = s.isPhaseSync ? 1u : 0u;
    out.amplitude.assign(s.amplitudes.begin(), s.amplitudes.end());
    out.frequency.assign(s.frequencies.begin(), s.frequencies.end());
    out.phase.assign(s.phases.begin(), s.phases.end());
}
void copyRecord(const IODataTag* r, F0Info& out) {
    const auto& s = static_cast<const F0InfoTagged&>(*r);
    out.channel = s.channel;
    out.time = s.time;
    std::copy(s.values, s.values + 4, out.values);
}
void copyRecord(const IODataTag* r, FormantInfo& out) {
    const auto& s = static_cast<const FormantInfoTagged&>(*r);
    out.channel = s.channel;
    out.time = s.time;
    std::copy(s.values, s.values + 3, out.values);
}
void copyRecord(const IODataTag* r, TransientInfo& out) {
    const ExtTransientInfoStorage& s = static_cast<const TransientInfoTagged&>(*r).info;
    out.channel = s.channel;
    out.time = s.time;
    out.start = s.startTime;
    out.end = s.endTime;
    out.value1 = s.value3;
    out.value2 = s.value4;
}
void copyRecord(const IODataTag* r, ExtendedTransientInfo& out) {
    copyRecord(r, static_cast<TransientInfo&>(out));
    const ExtTransientInfoStorage& s = static_cast<const TransientInfoTagged&>(*r).info;
    const int bands = s.regions.rows();
    const int n = std::min(std::max(out.bandCapacity, 0), bands);
    for (int k = 0; k < n; ++k) {
        if (out.bandStarts) out.bandStarts[k] = s.regions(k, 0);
        if (out.bandEnds) out.bandEnds[k] = s.regions(k, 1);
    }
    out.numBands = bands;
}
void copyRecord(const IODataTag* r, VufInfo& out) {
    const auto& s = static_cast<const VufInfoTagged&>(*r);
    out.channel = s.channel;
    out.time = s.time;
    out.vuFrequency = s.vuf;
}
void copyRecord(const IODataTag* r, DataFrame*& out) {
    out->assignTo(static_cast<const DataFrameTagged&>(*r).frame);
}

template <class R>
constexpr std::uint32_t recordTag() {
    if constexpr (std::is_same_v<R, ComplexSpecInfo>) return 0;
    else if constexpr (std::is_same_v<R, AmPhFrSpecInfo>) return 1;
    else if constexpr (std::is_same_v<R, F0Info>) return 2;
    else if constexpr (std::is_same_v<R, FormantInfo>) return 3;
    else if constexpr (std::is_same_v<R, TransientInfo> || std::is_same_v<R, ExtendedTransientInfo>) return 6;
    else if constexpr (std::is_same_v<R, VufInfo>) return 7;
    else return 8;
}

template <class R>
int readRecords(P_handle* h, R* out, int count, int* obufLevel) {
    if (!h || count < 0) return 0;
    tmx_internal::TMXFloatingPointMode guard(" int getOutput(P_handle *ph, OTYPE* out, int obuf_frames, int *obuflevel)");
    int copied = 0;
    try {
        std::lock_guard<std::mutex> lock(h->outputQueueMutex);
        if (h->dataOutput) {
            auto& queue = h->outputQueue;
            while (copied < count && !queue.empty() && queue.front()->tag == recordTag<R>()) {
                copyRecord(queue.front(), out[copied]);
                queue.recycleFront();
                ++copied;
            }
        }
        if (obufLevel) *obufLevel = static_cast<int>(h->outputQueue.size());
    } catch (const std::exception& e) {
        storeErrorMessage(e);
    }
    return copied;
}

}  // namespace

template <class T>
int getOutput(P_handle* h, T* out, int obufFrames, int* obufLevel) {
    if constexpr (std::is_arithmetic_v<T>)
        return readSamples(h, out, obufFrames, obufLevel);
    else
        return readRecords(h, out, obufFrames, obufLevel);
}

int getOBufLevel(P_handle* h) {
    return h ? outputLevel(h) : 0;
}

int getRequiredFrames(P_handle* h, int track) {
    if (!h || track < 0 || track > 1 || !h->memoryInput[track]) return 0;
    return h->framesRequested[track];
}

int getWindowSize(P_handle* h, int track) {
    if (!h || track < 0 || track > 1 || !h->memoryInput[track] || h->channelCount <= 0) return -1;
    return static_cast<int>(h->inputRing[track].size() / static_cast<std::size_t>(h->channelCount));
}

int getFFTSize(P_handle* h, int track) {
    if (!h || track < 0 || track > 1) return 0;
    return h->fftSize[track];
}

int getCurrDelay(P_handle* h) {
    if (!h) return 0;
    return static_cast<std::int32_t>(h->inputFrames) - static_cast<std::int32_t>(h->outputFrames);
}

double getPosition(P_handle* h) {
    return h ? h->position : 0.0;
}

double getMaxPosition(P_handle*) {
    return 1.0;
}

const std::string& getStatusMessage(P_handle* h) {
    static const std::string none;
    return h ? h->statusMessage : none;
}

void set_const_transpose(P_handle* h, double transposition, double keepEnvelope) {
    if (!h) return;
    BreakPointDesc& bp = kernelOf(h)->breakPoints;
    makeConstant(bp[BP_TRANSPOSITION], transposition + keepEnvelope);
    makeConstant(bp[BP_ENV_TRANSPOSITION], keepEnvelope);
}

void set_const_dilate(P_handle* h, double dilation) {
    if (!h) return;
    makeConstant(kernelOf(h)->breakPoints[BP_DILATION], dilation);
}

void storeErrorMessage(const std::exception& e) {
    setErrorMessage(e.what());
}

void setErrorMessage(const char* text) {
    if (text == nullptr) text = "";
    const pthread_t self = pthread_self();
    for (ErrorCapture& capture : errorCaptures)
        if (capture.thread.load(std::memory_order_acquire) == self) copyCut(capture.buf, std::size_t(capture.len), text);
    if (lastError.mutex.try_lock()) {
        copyCut(lastError.text, sizeof lastError.text, text);
        lastError.mutex.unlock();
    }
}

bool getErrorMessage(char* buf, int len) {
    if (!buf || len <= 0) return false;
    try {
        std::lock_guard<std::mutex> lock(lastError.mutex);
        copyCut(buf, std::size_t(len), lastError.text);
        return true;
    } catch (...) {
        return false;
    }
}

int openErrorCapture(char* buf, int len) noexcept {
    if (buf == nullptr || len <= 0) return -1;
    buf[0] = '\0';
    const pthread_t self = pthread_self();
    for (int i = 0; i < kErrorCaptures; ++i) {
        pthread_t expected = 0;
        if (errorCaptures[i].thread.compare_exchange_strong(expected, self, std::memory_order_acq_rel)) {
            // Read only by this thread, which is here.
            errorCaptures[i].buf = buf;
            errorCaptures[i].len = len;
            return i;
        }
    }
    return -1;
}

void closeErrorCapture(int capture) noexcept {
    if (capture < 0 || capture >= kErrorCaptures) return;
    errorCaptures[capture].thread.store(0, std::memory_order_release);
}

#if defined(PV_TEST_HOOKS)
namespace test_hooks {
namespace {
std::atomic<const TMX_handleS*> injectedProcessor{nullptr};
std::atomic<const char*> injectedText{""};
}  // namespace

void failNextProcessCall(const TMX_handleS* processor, const char* text) noexcept {
    injectedText.store(text != nullptr ? text : "", std::memory_order_relaxed);
    injectedProcessor.store(processor, std::memory_order_release);
}

bool takeInjectedFailure(const TMX_handleS* processor) noexcept {
    const TMX_handleS* expected = processor;
    if (processor == nullptr || injectedProcessor.load(std::memory_order_acquire) != processor ||
        !injectedProcessor.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        return false;
    setErrorMessage(injectedText.load(std::memory_order_relaxed));
    return true;
}
}  // namespace test_hooks
#endif

template int process<short, short>(P_handle*, const short*, int, const short*, int);
template int process<short, float>(P_handle*, const short*, int, const float*, int);
template int process<short, double>(P_handle*, const short*, int, const double*, int);
template int process<float, short>(P_handle*, const float*, int, const short*, int);
template int process<float, float>(P_handle*, const float*, int, const float*, int);
template int process<float, double>(P_handle*, const float*, int, const double*, int);
template int process<double, short>(P_handle*, const double*, int, const short*, int);
template int process<double, float>(P_handle*, const double*, int, const float*, int);
template int process<double, double>(P_handle*, const double*, int, const double*, int);
template int processFrame<short>(P_handle*, const short*, int, double);
template int processFrame<float>(P_handle*, const float*, int, double);
template int getOutput<short>(P_handle*, short*, int, int*);
template int getOutput<int>(P_handle*, int*, int, int*);
template int getOutput<float>(P_handle*, float*, int, int*);
template int getOutput<double>(P_handle*, double*, int, int*);
template int getOutput<ComplexSpecInfo>(P_handle*, ComplexSpecInfo*, int, int*);
template int getOutput<AmPhFrSpecInfo>(P_handle*, AmPhFrSpecInfo*, int, int*);
template int getOutput<F0Info>(P_handle*, F0Info*, int, int*);
template int getOutput<FormantInfo>(P_handle*, FormantInfo*, int, int*);
template int getOutput<TransientInfo>(P_handle*, TransientInfo*, int, int*);
template int getOutput<ExtendedTransientInfo>(P_handle*, ExtendedTransientInfo*, int, int*);
template int getOutput<VufInfo>(P_handle*, VufInfo*, int, int*);
template int getOutput<DataFrame*>(P_handle*, DataFrame**, int, int*);

}  // namespace tmx_2_99_122
