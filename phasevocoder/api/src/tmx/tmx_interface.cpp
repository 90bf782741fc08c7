// The configured processor and the plain-function interface (see tmx_interface.h).

#include "tmx/tmx_interface.h"
#include "tmx/tmx_plain_call.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "analyser/fft.h"
#include "envelope/env_params.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "modules/patch.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace tmx_2_99_122 {

namespace {

// Cut frames a channel's sound input channel keeps for frame pacing, beyond which the oldest
// goes on: with the range +-4800 cents the blocks at the highest ratios cut four frames a
// channel, the others few, and the budget follows what comes in.
constexpr int kPaceWaitingInputFrames = 8;

// Does not test for null: callers do so first, apart from deinit, where deleting a null pointer
// has no effect.
TMXConfigInfo* configOf(TMX_handleS* h) {
    return static_cast<TMXConfigInfo*>(h);
}

Globals* kernelOfConfig(P_handle* h) {
    return static_cast<Globals*>(h);
}

}  // namespace

// The object takes over the kernel: its destructor shuts it down.
TMXConfigInfo::TMXConfigInfo(P_handle* kernel, int processorKind) : handle(kernel), kind(processorKind) {}

TMXConfigInfo::~TMXConfigInfo() {
    // Post-processors go first, in reverse order of their addition, then the input resampler, and
    // the own kernel last.
    for (auto p = postProcessors.rbegin(); p != postProcessors.rend(); ++p) tmx_2_99_122::shutdown(p->handle);
    delete inputResampler;
    tmx_2_99_122::shutdown(handle);
}

int TMXConfigInfo::channelCount() const {
    return handle ? handle->channelCount : 0;
}

// For kinds with bit 2 or bit 4 set, the kernel's count covers all channels together and is
// divided by their number: 10 with two channels becomes 5. Other kinds pass n on unchanged, as
// does a processor without channels.
int TMXConfigInfo::perChannel(int n) const {
    const int channels = channelCount();
    return (kind & 6) != 0 && channels > 0 ? n / channels : n;
}

P_handle* TMXConfigInfo::postKernel(int index) const {
    // The record indices are negative when there is no post-processor of a kind, so a negative
    // index is a normal input that yields null.
    if (index < 0 || index >= static_cast<int>(postProcessors.size())) return nullptr;
    return postProcessors[static_cast<std::size_t>(index)].handle;
}

// The setters merely store their values; they reach the kernel here, at the start of the next
// processing call. pending is cleared last, so if the kernel throws, the values are still due at
// the following call.
void TMXConfigInfo::applyPending() {
    if (!pending) return;
    set_const_transpose(handle, transposition, keepEnvelope);
    set_const_dilate(handle, stretch);
    pending = false;
}

// Runs a made-up signal through the real processing path, discards what comes out and resets. The
// length is rounded up to whole blocks: 1000 frames in blocks of 512 process 1024. Settings that
// are still pending get applied on the way.
bool TMXConfigInfo::warmUp(int blockFrames, int frames) {
    bool ok = handle != nullptr && blockFrames > 0;
    if (ok) {
        Globals* g = kernelOfConfig(handle);
        const int channels = channelCount();
        // The distance between test pulses: the shortest window divided by the oversampling, for
        // example 2048 / 4 = 512. Both lower limits of 1 keep the divisor and the later modulo
        // from being zero.
        const int hop = std::max(1, static_cast<int>(g->minWindowLength[0] / std::max(1.0, g->osControl.oversampling)));
        std::vector<float> in(static_cast<std::size_t>(blockFrames) * static_cast<std::size_t>(channels)), out(in.size());
        // A fixed seed makes each warm-up process the same signal.
        std::uint32_t seed = 0x2545F491u;
        for (int done = 0; ok && done < frames; done += blockFrames) {
            for (int j = 0; j < blockFrames; ++j)
                for (int c = 0; c < channels; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    // The upper 24 bits of the seed divided by 2^23 give 0 to just under 2, so the
                    // noise stays within +-0.01, well below the 0.5 of the pulses.
                    const float noise = 0.01f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
                    in[static_cast<std::size_t>(j) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                        (done + j) % hop == 0 ? 0.5f : noise;
                }
            const int ready = process(in.data(), blockFrames);
            ok = ready >= 0;
            // out has room for one block, so no more than blockFrames are fetched even if more are
            // ready.
            if (ready > 0) tmx_2_99_122::getOutput<float>(handle, out.data(), std::min(ready, blockFrames), nullptr);
        }
        for (const std::vector<Fft*>* table : {&g->ffts1, &g->ffts2})
            for (Fft* f : *table)
                if (f) f->shapeSpares();
    }
    // Reached after a failed run too, because part of the test signal may already be in the kernel
    // by then.
    reset();
    return ok;
}

// Moves output of the input resampler into the own kernel. getOutput may deliver fewer frames than
// asked for, so the kernel is told the number actually received.
int TMXConfigInfo::feedFromResampler(int frames) {
    const std::size_t need = static_cast<std::size_t>(frames) * static_cast<std::size_t>(inputResampler->channelCount());
    // Reserving three times the need keeps later, larger blocks from reallocating: 512 stereo
    // frames need 1024 floats and reserve 3072, enough for 1536 frames.
    if (scratch.capacity() < need) scratch.reserve(3 * need);
    scratch.resize(need);
    const int got = tmx_2_99_122::getOutput<float>(inputResampler->handle, scratch.data(), frames, nullptr);
    const int r = tmx_2_99_122::process<float, float>(handle, scratch.data(), got, nullptr, 0);
    return afterProcessing(r);
}

// The common end of the processing calls: a negative result is passed on as failure, otherwise it
// becomes a per-channel count or, with post-processors, whatever handing the kernel's output to
// them returns.
int TMXConfigInfo::afterProcessing(int r) {
    if (r < 0) return r;
    return postProcessors.empty() ? perChannel(r) : postProcessMulti();
}

template <class T>
int TMXConfigInfo::process(const T* in, int frames) {
    // Stands outside the try block, so an exception from applying the settings leaves this method;
    // configProcess catches it.
    applyPending();
#if defined(PV_TEST_HOOKS)
    if (test_hooks::takeInjectedFailure(this)) return -1;
#endif
    try {
        if (!inputResampler) return afterProcessing(tmx_2_99_122::process<T, T>(handle, in, frames, nullptr, 0));
        const int c = inputResampler->process(in, frames);
        // The resampler may take in a block without producing anything yet. That is no failure, so
        // the level already waiting is reported.
        if (c == 0) return getOBufLevel();
        if (c < 0) return -1;
        return feedFromResampler(c);
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    }
    return -1;
}

template <class T>
int TMXConfigInfo::processFrame(const T* in, int frames, double sndPos) {
    applyPending();
    // The call ties its input to the position sndPos; with a resampler in front, the frames
    // reaching the kernel are no longer the caller's, so the combination is refused.
    if (inputResampler) {
        setErrorMessage("process_frame is not supported when the input sample rate and the processing sample rate are "
                        "different, considering resampling on output instead");
        return -1;
    }
    try {
        return afterProcessing(tmx_2_99_122::processFrame<T>(handle, in, frames, sndPos));
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    }
    return -1;
}

// Drains the chain from front to back: input resampler, own kernel, post-processors. With a
// positive minFrames it returns as soon as that much output is ready, and the caller calls again
// for more; otherwise it runs until everything has been flushed.
int TMXConfigInfo::processToEof(int minFrames) {
    applyPending();
    int result = 0;
    bool resamplerEnded = inputResampler == nullptr;
    try {
        for (;;) {
            if (minFrames > 0 && result >= minFrames) return result;
            if (!resamplerEnded) {
                // Asking for just one frame at a time returns control after each small step, so
                // the minFrames test at the top of the loop can stop the draining early.
                const int n = inputResampler->processToEof(1);
                if (n < 0) return n;
                if (n > 0) {
                    result = feedFromResampler(n);
                    if (result < 0) return result;
                    continue;
                }
                resamplerEnded = true;
            }
            if (postProcessors.empty()) {
                // Without post-processors the kernel itself watches minFrames, so a single call is
                // enough.
                const int r = tmx_2_99_122::processToEOF(handle, minFrames);
                return r < 0 ? r : perChannel(r);
            }
            // Frame groups of the own kernel go to the post-processors as they come; once it
            // has ended and its last group is handed on, the post-processors are drained.
            const int r = tmx_2_99_122::processToEOF(handle, 1);
            if (r < 0) return r;
            // The own kernel counts as finished when it has no parts or when its first part has
            // status -1 or 2.
            const bool ended = handle->parts.empty() || handle->parts[0].status == -1 || handle->parts[0].status == 2;
            if (r > 0) {
                result = postProcessMulti();
                // After the end the loop goes on only while the hand-over lowers the kernel's
                // output level. If 3 groups were ready and 3 are still there, another round would
                // change nothing, so draining starts; without this test the loop would not end.
                if (!ended || tmx_2_99_122::getOBufLevel(handle) < r) continue;
            }
            return postProcessMultiToEof(minFrames);
        }
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    }
    return -1;
}

int TMXConfigInfo::getDelay() const {
    // Without post-processors the delays of resampler and kernel add up.
    if (postProcessors.empty()) return (inputResampler ? inputResampler->getDelay() : 0) + getCurrDelay(handle);
    const P_handle* front = inputResampler ? inputResampler->handle : handle;
    // With post-processors the delay is counted from frames: those fed into the first stage minus
    // those delivered by the slowest post-processor. With 10000 in and 8192 and 7168 out, the
    // result is 2832.
    std::int64_t delivered = postProcessors.front().handle->outputFrames;
    for (const PostProcessor& p : postProcessors) delivered = std::min(delivered, p.handle->outputFrames);
    return static_cast<std::int32_t>(front->inputFrames) - static_cast<std::int32_t>(delivered);
}

int TMXConfigInfo::getMaxDelay(double maxTransposition) const {
    // When a spectrum post-processor exists, its kernel is asked instead of the own one; an index
    // without an entry gives null and adds 0.
    const P_handle* k = spectrumIndex >= 0 ? postKernel(spectrumIndex) : handle;
    const int own = k ? static_cast<const Globals*>(k)->getMaxDelay(maxTransposition) : 0;
    return (inputResampler ? inputResampler->getMaxDelay(maxTransposition) : 0) + own;
}

// Translates the kernel's demand into input frames ahead of the resampler. K is what the kernel
// still needs, Q what the resampler needs for its next output; other tracks do not pass the
// resampler and are answered by the kernel directly.
int TMXConfigInfo::getRequiredFrames(int track) const {
    if (track != 0 || !inputResampler) return tmx_2_99_122::getRequiredFrames(handle, track);
    const int K = tmx_2_99_122::getRequiredFrames(handle, 0);
    const int Q = inputResampler->getRequiredFrames(0);
    const double Ri = handle->sampleRate;
    const double Ro = handle->outputSampleRate;
    // Both rates are divisors or numerators below; without them no ratio can be formed.
    if (Ri == 0 || Ro == 0) throw InternalError("getRequiredFrames no sample rate info in resampler\n", -1);
    if (K == 0) return 0;
    const auto N = static_cast<int>(inputResampler->handle->inputRing[0].size());
    if (N == 0) return Q;
    // The demand, scaled by the rate ratio, is counted in fillings of the resampler's input ring.
    // With K = 1000, Ri / Ro = 2, N = 512 and Q = 100 there are ceil(2000 / 512) = 4 laps, and the
    // result is 100 + 512 x 3 + 2 = 1638.
    const int laps = static_cast<int>(std::ceil(K * Ri / Ro / N));
    return Q + N * (laps - 1) + std::max(1, static_cast<int>(std::ceil(Ri / Ro)));
}

// With post-processors the levels of all of them are added. Spectrum and envelope levels count
// each channel separately and are divided first: with two channels, 6 spectrum records and 4 of
// another kind give 3 + 4 = 7.
int TMXConfigInfo::getOBufLevel() const {
    if (postProcessors.empty()) return perChannel(tmx_2_99_122::getOBufLevel(handle));
    const int channels = channelCount();
    int sum = 0;
    for (std::size_t i = 0; i < postProcessors.size(); ++i) {
        int level = tmx_2_99_122::getOBufLevel(postProcessors[i].handle);
        const int index = static_cast<int>(i);
        if ((index == spectrumIndex || index == envelopeIndex) && channels > 0) level /= channels;
        sum += level;
    }
    return sum;
}

template <>
int TMXConfigInfo::setEnvWarpControlArray<0>(int n, const double* from, const double* to) {
    if (!handle || n < 0) return -1;
    Globals* g = kernelOfConfig(handle);
    // Slot and table come from setEnvWarpRTCtrl and are negative when the processor was built
    // without this control; they are also checked against the kernel's current sizes.
    if (envWarpSlot < 0 || envWarpTable < 0 || envWarpSlot >= g->rtParams.size() || envWarpTable >= g->envWarpControl.size())
        return -1;
    g->envWarpControl.init(envWarpTable, 2 * n);
    // One table holds both lists, the n source values followed by the n targets: from {0, 1000}
    // and to {0, 1200} is stored as 0, 1000, 0, 1200.
    auto table = g->envWarpControl[envWarpTable];
    for (int i = 0; i < n; ++i) {
        table[i] = static_cast<float>(from[i]);
        table[n + i] = static_cast<float>(to[i]);
    }
    // The slot carries the table's number and is written after the table has been filled, so it
    // refers to complete data.
    g->rtParams[envWarpSlot] = envWarpTable;
    return 0;
}

void TMXConfigInfo::setSlots(const RtSlotTable& s) {
    // Assigns the RtSlotTable base part alone; the kernel, the post-processors and the other
    // members stay as they are.
    static_cast<RtSlotTable&>(*this) = s;
}

void TMXConfigInfo::setEnvWarpRTCtrl(int warpSlot, int warpTable, int warp2Slot, int warp2Table) {
    // A slot makes sense only together with its table, so each pair must be given completely or
    // left out completely, marked by negative values. The check comes before any member changes.
    if ((warpSlot < 0) != (warpTable < 0) || (warp2Slot < 0) != (warp2Table < 0))
        throw TMXError("setEnvWarpRTCtrl::", "inconsistent init for realtime control indices.", eTMXError, -1);
    envWarpSlot = warpSlot;
    envWarpTable = warpTable;
    env2WarpSlot = warp2Slot;
    env2WarpTable = warp2Table;
    // The highest table index plus one; 0 or less means that neither pair was given and there is
    // nothing to reserve.
    const int tables = std::max(warpTable, warp2Table) + 1;
    if (!handle || tables <= 0) return;
    Globals* g = kernelOfConfig(handle);
    // init of a table beyond the last adds empty tables up to it.
    if (g->envWarpControl.size() < tables) g->envWarpControl.init(tables - 1, 0);
    // Warp tables are rewritten on the audio thread: their storage is made here, on the thread
    // that builds the processor, for lists of up to kEnvRtTablePoints points each (the sizes the
    // frames and the envelope processors keep room for).
    const int points = tmx_internal::kEnvRtTablePoints + 1;
    // The factor 2 is for the source and target value of each point, the layout that
    // setEnvWarpControlArray writes.
    g->envWarpControl.reserve(2 * points * g->envWarpControl.size(), g->envWarpControl.size());
}

void TMXConfigInfo::setXMixVal(double X, double x, double Y, double y, double q, double crossExp) {
    if (!handle) return;
    const double values[6] = {X, x, Y, y, q, crossExp};
    for (int i = 0; i < 6; ++i) {
        // A value whose slot is negative or outside the kernel's parameters is dropped silently,
        // so a processor with just some of the six controls can take the same call. The order of
        // values must match that of crossSlots.
        if (crossSlots[i] >= 0 && crossSlots[i] < handle->rtParams.size()) handle->rtParams[crossSlots[i]] = values[i];
    }
}

void TMXConfigInfo::reset() {
    // Follows the order of the destructor, post-processors to own kernel. The stored transposition
    // and stretch and the pending flag are not touched here, so settings waiting before a reset
    // are still applied after it.
    for (auto p = postProcessors.rbegin(); p != postProcessors.rend(); ++p) kernelOfConfig(p->handle)->reset();
    if (inputResampler) inputResampler->reset();
    if (handle) kernelOfConfig(handle)->reset();
}

// The template members are defined in this source file, so samples can be short or float and no
// other type.
template int TMXConfigInfo::process<short>(const short*, int);
template int TMXConfigInfo::process<float>(const float*, int);
template int TMXConfigInfo::processFrame<short>(const short*, int, double);
template int TMXConfigInfo::processFrame<float>(const float*, int, double);

// The namespaced interface. A null processor gives the failure result.

int isUnderflow(TMX_handleS* h) {
    return h ? configOf(h)->underflow : 0;
}

int getDelay(TMX_handleS* h) {
    return h ? configOf(h)->getDelay() : 0;
}

int getMaxDelay(TMX_handleS* h, double maxTransposition) {
    return h ? configOf(h)->getMaxDelay(maxTransposition) : 0;
}

int getRequiredSampleFrames(TMX_handleS* h, int track) {
    return h ? configOf(h)->getRequiredFrames(track) : 0;
}

int getWindowSize(TMX_handleS* h, int track) {
    return h ? getWindowSize(configOf(h)->handle, track) : -1;
}

int getFFTSize(TMX_handleS* h, int track) {
    return h ? getFFTSize(configOf(h)->handle, track) : 0;
}

void set_transpose(TMX_handleS* h, double cents) {
    if (!h) return;
    // Only the last value before the next processing call counts: setting 100 and then 200 cents
    // sends just 200 to the kernel.
    configOf(h)->transposition = cents;
    configOf(h)->pending = true;
}

void set_stretch(TMX_handleS* h, double factor) {
    if (!h) return;
    // One flag covers both settings, so a new stretch also sends the stored transposition again.
    configOf(h)->stretch = factor;
    configOf(h)->pending = true;
}

int set_env_warp_array(TMX_handleS* h, int n, const double* from, const double* to) {
    return h ? configOf(h)->setEnvWarpControlArray<0>(n, from, to) : -1;
}

void set_glottis_Rd(TMX_handleS* h, double rd) {
    if (!h) return;
    TMXConfigInfo* c = configOf(h);
    // Written straight into the kernel's parameter, without the detour through pending. A
    // processor without this slot ignores the call.
    if (c->handle && c->rdSlot >= 0 && c->rdSlot < c->handle->rtParams.size()) c->handle->rtParams[c->rdSlot] = rd;
}

bool warm_up(TMX_handleS* h, int blockFrames, int frames) {
    return h ? configOf(h)->warmUp(blockFrames, frames) : false;
}

void set_output_pacing(TMX_handleS* h, int lagFrames, int capFrames) {
    if (!h) return;
    TMXConfigInfo* c = configOf(h);
    if (!c->handle) return;
    // Pacing applies to a lone kernel. With an input resampler or post-processors, or with a
    // negative lag, paceLag is set to -1, even if an earlier call had switched it on.
    const bool paced = lagFrames >= 0 && !c->inputResampler && c->postProcessors.empty();
    c->handle->paceLag = paced ? lagFrames : -1;
    c->handle->paceCap = std::max(0, capFrames);
}

// Switches pacing by frame count on or off and prepares its storage. Any negative number is stored
// as -1 and returns before the preparation; 0 is a valid setting and goes through it.
void set_frame_pacing(TMX_handleS* h, int frames) {
    if (!h) return;
    TMXConfigInfo* c = configOf(h);
    if (!c->handle) return;
    c->handle->paceFrames = frames >= 0 ? frames : -1;
    if (frames < 0) return;
    Globals* g = kernelOfConfig(c->handle);
    // The budgets start at the first paced call, from the transposition then.
    g->paceSeeded = false;
    for (const std::vector<Fft*>* table : {&g->ffts1, &g->ffts2})
        for (Fft* f : *table)
            if (f) f->reservePacing();
    // The cut frames that may wait for their analysis, in each channel's sound input channel.
    g->paceInputs.assign(static_cast<std::size_t>(g->channelCount), nullptr);
    // Without parts, the channels' entries remain null, as they do for any channel that fails one
    // of the tests below.
    if (g->parts.empty()) return;
    const PartPatch& head = g->parts[0];
    for (int k = 0; k < g->channelCount && k < static_cast<int>(head.rangeBegin.size()); ++k) {
        const auto first = head.rangeBegin[static_cast<std::size_t>(k)];
        // The sound input is expected as the first element of the channel's range in the first
        // part. An empty range must not be dereferenced, and the dynamic_cast gives null when
        // another kind of canal stands there.
        auto* in = first == head.rangeEnd[static_cast<std::size_t>(k)] ? nullptr : dynamic_cast<Canal_Num_Mem*>(first->get());
        if (!in) continue;
        in->reserveHold(kPaceWaitingInputFrames);
        // The input is registered only if the reservation left it with room to hold frames.
        if (in->holdCapacity() > 0) g->paceInputs[static_cast<std::size_t>(k)] = in;
    }
}

void deinit(TMX_handleS* h) {
    // Deleting runs the destructor, which shuts down the kernel and everything attached to it; h
    // must not be used afterwards.
    delete configOf(h);
}

void reset(TMX_handleS* h) {
    if (h) configOf(h)->reset();
}

int finish(TMX_handleS* h, int minFrames) {
    return h ? configOf(h)->processToEof(minFrames) : -1;
}

void setquiet(bool quiet) {
    // The switch belongs to no single processor, which is why the call takes no handle.
    tmx_internal::l_quiet = quiet ? 1 : 0;
}

namespace {

// Adds what TMXConfigInfo::process leaves open: exceptions from applying the pending settings, and
// those not derived from std::exception. The latter end in -1 without setting a new error text.
template <class T>
int configProcess(TMX_handleS* h, const T* in, int frames) {
    if (!h) return -1;
    try {
        return configOf(h)->process(in, frames);
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    } catch (...) {
    }
    return -1;
}

// Hands two input signals of equal length to the own kernel in one call. It does not go through
// TMXConfigInfo::process, so the pending settings have to be applied here first; if that fails, no
// input is consumed.
template <class T>
int configProcess2(TMX_handleS* h, const T* in, const T* in2, int frames) {
    if (!h) return -1;
    try {
        configOf(h)->applyPending();
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
        return -1;
    } catch (...) {
        return -1;
    }
    return tmx_2_99_122::process<T, T>(configOf(h)->handle, in, frames, in2, frames);
}

template <class T>
int configProcessFrame(TMX_handleS* h, const T* in, int frames, double sndPos) {
    if (!h) return -1;
    try {
        return configOf(h)->processFrame(in, frames, sndPos);
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    } catch (...) {
    }
    return -1;
}

// Records of one analysis kind come from the post-processor of that kind when there are
// post-processors (none of that kind: nothing), else from the processor's own kernel.
template <class R>
int configRecords(TMX_handleS* h, R* out, int count, int index) {
    // A missing processor yields 0 records, so a caller that loops until nothing comes back simply
    // stops.
    if (!h) return 0;
    TMXConfigInfo* c = configOf(h);
    P_handle* k = c->handle;
    if (!c->postProcessors.empty()) {
        // index is the position of the wanted kind among the post-processors; a negative one means
        // the kind is not analysed.
        if (index < 0 || index >= static_cast<int>(c->postProcessors.size())) return 0;
        k = c->postProcessors[static_cast<std::size_t>(index)].handle;
    }
    return tmx_2_99_122::getOutput<R>(k, out, count, nullptr);
}

}  // namespace

int process(TMX_handleS* h, const short* in, int frames) {
    return configProcess(h, in, frames);
}
int process(TMX_handleS* h, const float* in, int frames) {
    return configProcess(h, in, frames);
}
int process2(TMX_handleS* h, const short* in, const short* in2, int frames) {
    return configProcess2(h, in, in2, frames);
}
int process2(TMX_handleS* h, const float* in, const float* in2, int frames) {
    return configProcess2(h, in, in2, frames);
}
int process_frame(TMX_handleS* h, const short* in, int frames, double sndPos) {
    return configProcessFrame(h, in, frames, sndPos);
}
int process_frame(TMX_handleS* h, const float* in, int frames, double sndPos) {
    return configProcessFrame(h, in, frames, sndPos);
}

int getOBufSize(TMX_handleS* h) {
    // Gives the level that process would report, summed over the post-processors when there are
    // some.
    return h ? configOf(h)->getOBufLevel() : 0;
}

int getOutput(TMX_handleS* h, short* out, int frames) {
    return h ? tmx_2_99_122::getOutput<short>(configOf(h)->handle, out, frames, nullptr) : 0;
}
int getOutput(TMX_handleS* h, float* out, int frames) {
    return h ? tmx_2_99_122::getOutput<float>(configOf(h)->handle, out, frames, nullptr) : 0;
}
int getOutput(TMX_handleS* h, ComplexSpecInfo* out, int count) {
    return h ? tmx_2_99_122::getOutput<ComplexSpecInfo>(configOf(h)->handle, out, count, nullptr) : 0;
}
int getOutput(TMX_handleS* h, AmPhFrSpecInfo* out, int count) {
    return h ? tmx_2_99_122::getOutput<AmPhFrSpecInfo>(configOf(h)->handle, out, count, nullptr) : 0;
}
int getOutput(TMX_handleS* h, FormantInfo* out, int count) {
    return h ? tmx_2_99_122::getOutput<FormantInfo>(configOf(h)->handle, out, count, nullptr) : 0;
}
int getOutput(TMX_handleS* h, TransientInfo* out, int count) {
    // Plain and extended transient records are two views of the same analysis and share one index;
    // F0 and VUF records have their own.
    return h ? configRecords(h, out, count, configOf(h)->transientIndex) : 0;
}
int getOutput(TMX_handleS* h, ExtendedTransientInfo* out, int count) {
    return h ? configRecords(h, out, count, configOf(h)->transientIndex) : 0;
}
int getOutput(TMX_handleS* h, F0Info* out, int count) {
    return h ? configRecords(h, out, count, configOf(h)->f0Index) : 0;
}
int getOutput(TMX_handleS* h, VufInfo* out, int count) {
    return h ? configRecords(h, out, count, configOf(h)->vufIndex) : 0;
}

int getBPFSize(TMX_handleS* h, BPTypeE type) {
    // -1 marks a bad handle or type, so that it differs from the 0 of an existing but empty
    // function.
    if (!h || !configOf(h)->handle || type < 1 || type > 6) return -1;
    return kernelOfConfig(configOf(h)->handle)->breakPoints[type].size();
}

bool getBPFEntries(TMX_handleS* h, BPTypeE type, int first, int count, double* times, double* values) {
    if (!h || !configOf(h)->handle || type < 0 || type > 6 || first < 0 || count < 0) return false;
    BPF& f = kernelOfConfig(configOf(h)->handle)->breakPoints[type];
    // All or nothing: if the function has fewer than first + count points, neither output array is
    // written. A request with first 2 and count 3 needs at least 5 points.
    if (f.size() < first + count) return false;
    int i = 0;
    // Counts through the points from the start and skips the first ones; with first = 2, point 2
    // goes to element 0. Either output may be null when the caller wants just times or just
    // values.
    for (auto p = f.begin(); p != f.end() && i < first + count; ++p, ++i) {
        if (i < first) continue;
        if (times) times[i - first] = p->time;
        if (values) values[i - first] = p->value;
    }
    return true;
}

// Keeps the first keep points and puts the n new ones after them: from 5 points, keep 2 and n 3
// leave the two oldest followed by the three new ones. keep 0 replaces the whole function.
bool setBPFEntries(TMX_handleS* h, BPTypeE type, int keep, int n, const double* times, const double* values) {
    if (!h || !configOf(h)->handle || type < 0 || type > 6 || keep < 0) return false;
    BPF& f = kernelOfConfig(configOf(h)->handle)->breakPoints[type];
    // Refused before anything changes, so the points and the waiting constants stay.
    if (f.size() < keep) return false;
    // Constants still waiting would overwrite the function set here.
    configOf(h)->pending = false;
    // A copy is needed because clear empties the function that the kept points are read back from.
    const std::vector<BPF::Point_t> points = f.points();
    f.clear();
    for (int i = 0; i < keep; ++i) f.push_back(points[static_cast<std::size_t>(i)]);
    for (int i = 0; i < n; ++i) f.push_back(times[i], values[i]);
    return true;
}

// Appends points to the F0 function of one channel; earlier points remain, so a function can be
// delivered in pieces over several calls.
void setMBpF0(TMX_handleS* h, int channel, int n, const double* times, const double* values) {
    if (!h || !configOf(h)->handle || channel < 0) return;
    MBPF& f = kernelOfConfig(configOf(h)->handle)->f0Function[0];
    // Mapping comes before the lookup below, which asks for the list that belongs to this channel.
    f.addChannelToMap(channel);
    // A channel without a list of its own extends the first list (channel 0's when the
    // function has none yet).
    const int owner = f.numLists() == 0 ? 0 : f.listChannel(f.listIndex(channel));
    for (int i = 0; i < n; ++i) f.push_back(owner, times[i], values[i]);
    f.addChannelToMap(channel);  // the first point may have made the first list
}

}  // namespace tmx_2_99_122

// The plain twins: they forward, and turn any exception into the failure result and the
// last-error text.

namespace tmx = tmx_2_99_122;
using tmx::plainCall;
using tmx::plainCallVoid;

int tmx_isUnderflow(TMX_handleS* h) {
    // Fails with 0, which reads as "no underflow".
    return plainCall(0, [&] { return tmx::isUnderflow(h); });
}
int tmx_getDelay(TMX_handleS* h) {
    // An exception gives -1, while a null processor gives the 0 of the namespaced function, so the
    // two cases can be told apart.
    return plainCall(-1, [&] { return tmx::getDelay(h); });
}
int tmx_getMaxDelay(TMX_handleS* h, double maxTransposition) {
    return plainCall(-1, [&] { return tmx::getMaxDelay(h, maxTransposition); });
}
int tmx_getRequiredSampleFrames(TMX_handleS* h, int track) {
    return plainCall(-1, [&] { return tmx::getRequiredSampleFrames(h, track); });
}
int tmx_getWindowSize(TMX_handleS* h, int track) {
    return plainCall(-1, [&] { return tmx::getWindowSize(h, track); });
}
int tmx_getFFTSize(TMX_handleS* h, int track) {
    return plainCall(-1, [&] { return tmx::getFFTSize(h, track); });
}
void tmx_set_transpose(TMX_handleS* h, double cents) {
    // There is no result to carry a failure; an exception shows up solely in the last-error text.
    plainCallVoid([&] { tmx::set_transpose(h, cents); });
}
void tmx_set_stretch(TMX_handleS* h, double factor) {
    plainCallVoid([&] { tmx::set_stretch(h, factor); });
}
int tmx_set_env_warp_array(TMX_handleS* h, int n, const double* from, const double* to) {
    return plainCall(-1, [&] { return tmx::set_env_warp_array(h, n, from, to); });
}
void tmx_set_glottis_Rd(TMX_handleS* h, double rd) {
    plainCallVoid([&] { tmx::set_glottis_Rd(h, rd); });
}
bool tmx_warm_up(TMX_handleS* h, int blockFrames, int frames) {
    return plainCall(false, [&] { return tmx::warm_up(h, blockFrames, frames); });
}
void tmx_set_output_pacing(TMX_handleS* h, int lagFrames, int capFrames) {
    plainCallVoid([&] { tmx::set_output_pacing(h, lagFrames, capFrames); });
}
void tmx_set_frame_pacing(TMX_handleS* h, int frames) {
    plainCallVoid([&] { tmx::set_frame_pacing(h, frames); });
}
void tmx_deinit(TMX_handleS* h) {
    plainCallVoid([&] { tmx::deinit(h); });
}
void tmx_reset(TMX_handleS* h) {
    plainCallVoid([&] { tmx::reset(h); });
}
int tmx_finish(TMX_handleS* h, int minFrames) {
    return plainCall(-1, [&] { return tmx::finish(h, minFrames); });
}
void tmx_setquiet(int quiet) {
    // Any value other than 0 means quiet.
    tmx::setquiet(quiet != 0);
}
int tmx_getErrorMessage(char* buf, int len) {
    // Called directly, not through plainCall, whose failure path would write the very text that is
    // being fetched.
    return tmx::getErrorMessage(buf, len) ? 1 : 0;
}
int tmx_process(TMX_handleS* h, const short* in, int frames) {
    return plainCall(-1, [&] { return tmx::process(h, in, frames); });
}
// The plain names cannot be told apart by argument type, so the float variants carry the suffix
// _f; the overload is chosen by the type of in.
int tmx_process_f(TMX_handleS* h, const float* in, int frames) {
    return plainCall(-1, [&] { return tmx::process(h, in, frames); });
}
int tmx_process2(TMX_handleS* h, const short* in, const short* in2, int frames) {
    return plainCall(-1, [&] { return tmx::process2(h, in, in2, frames); });
}
int tmx_process2_f(TMX_handleS* h, const float* in, const float* in2, int frames) {
    return plainCall(-1, [&] { return tmx::process2(h, in, in2, frames); });
}
int tmx_process_frame(TMX_handleS* h, const short* in, int frames, double sndPos) {
    return plainCall(-1, [&] { return tmx::process_frame(h, in, frames, sndPos); });
}
int tmx_process_frame_f(TMX_handleS* h, const float* in, int frames, double sndPos) {
    return plainCall(-1, [&] { return tmx::process_frame(h, in, frames, sndPos); });
}
int tmx_getOBufSize(TMX_handleS* h) {
    // The failure value -1 cannot be mistaken for a level, which is 0 when nothing is waiting.
    return plainCall(-1, [&] { return tmx::getOBufSize(h); });
}
int tmx_getOutput(TMX_handleS* h, short* out, int frames) {
    return plainCall(-1, [&] { return tmx::getOutput(h, out, frames); });
}
int tmx_getOutput_f(TMX_handleS* h, float* out, int frames) {
    return plainCall(-1, [&] { return tmx::getOutput(h, out, frames); });
}
int tmx_getBPFSize(TMX_handleS* h, BPTypeE type) {
    return plainCall(-1, [&] { return tmx::getBPFSize(h, type); });
}
bool tmx_getBPFEntries(TMX_handleS* h, BPTypeE type, int first, int count, double* times, double* values) {
    return plainCall(false, [&] { return tmx::getBPFEntries(h, type, first, count, times, values); });
}
bool tmx_setBPFEntries(TMX_handleS* h, BPTypeE type, int keep, int n, const double* times, const double* values) {
    // false covers refused arguments as well as exceptions; the last-error text is set for the
    // latter.
    return plainCall(false, [&] { return tmx::setBPFEntries(h, type, keep, n, times, values); });
}
void tmx_setMBpF0(TMX_handleS* h, int channel, int n, const double* times, const double* values) {
    plainCallVoid([&] { tmx::setMBpF0(h, channel, n, times, values); });
}
