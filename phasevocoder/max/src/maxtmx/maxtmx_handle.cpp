// The kernel handle's life: creation for the record's mode, DSP start, deferred
// re-initialisation on the main thread, and the hand-over to the audio thread.
//
// The hand-over: the audio thread raises the use count first and then checks the state; when
// the state is not ready it gives the count back and takes nothing. The main thread marks the
// state pending first and destroys the handle only after it has read a use count of 0. With
// both orders sequentially consistent, a block that raised the count after the main thread read
// 0 must see the pending state, so no handle in use is ever destroyed.

#include "maxtmx/maxtmx.h"

#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_cross.h"
#include "tmx/tmx_sourcefilter.h"
#include "tmx/tmx_transform_interface.h"

#include <algorithm>
#include <cmath>

using namespace tmx_2_99_122;

namespace {

// Frame pacing: per block the channels take on a quarter more than the recent blocks took on of
// each kind of frame (those that come in, those that go on to the synthesis), at least one frame
// per this many frames of the vector, and beyond that only what their output is due.
constexpr long kMaxtmxPacedFramesVector = 64;

// Stores or clears the bits; true when the word changed.
bool maxtmxUpdateFlags(_maxtmx* x, int32_t bits, bool on)
{
    const int32_t before = x->flags;
    const int32_t after = on ? (before | bits) : (before & ~bits);
    x->flags = after;
    return after != before;
}

void maxtmxPostInitFailure(_maxtmx* x)
{
    char text[256] = {0};
    const int n = tmx_getErrorMessage(text, int(sizeof text));
    object_error(&x->ob.z_ob, "%s%s", "Tramel init: ", n > 0 && text[0] != '\0' ? text : "unknown error");
}

// Destroys the handle; the main thread calls it only when no block can hold it. The use count
// is left alone: every block gives back what it took, and a block refused in the pending state
// may be between its increment and its decrement right now (clearing the count then would
// leave it at -1 and let a later block run unseen).
void maxtmxDestroyHandle(_maxtmx* x)
{
    if (TMX_handleS* h = x->handle.exchange(nullptr))
        tmx_deinit(h);
}

int maxtmxComputeLatency(_maxtmx* x, TMX_handleS* h, long vectorSize)
{
    if (h == nullptr || vectorSize <= 0)
        return 0;
    const int maxDelay = tmx_getMaxDelay(h, double(x->enable_transpose) * x->min_trans);
    return maxtmx_latency_frames(x->window_size, x->over_samp, maxDelay, vectorSize);
}

// The first frames a kernel runs do work that later frames do not (the modules take their
// working storage, memory pages are first touched): run on the first blocks, the first analysis
// hops of a new kernel cost several times a steady hop. Live transposition (mode 4) runs them at
// creation, on the main thread: until the output has come out (the latency) and four hops more.
void maxtmxWarmUp(_maxtmx* x, TMX_handleS* h, long vectorSize, int latency)
{
    const long hop = std::max(1L, long(double(x->window_size) / x->over_samp));
    tmx_warm_up(h, int(vectorSize), int(latency + 4 * hop));
}

} // namespace

int maxtmx_latency_frames(int64_t windowSize, double overSamp, int maxDelay, long vectorSize)
{
    if (vectorSize <= 0)
        return 0;
    const double t = std::trunc(double(windowSize) / overSamp + double(maxDelay));
    const double v = double(vectorSize);
    return int(v * std::ceil(t / v));
}

void maxtmx_set_flags(_maxtmx* x, int32_t bits, bool on)
{
    if (maxtmxUpdateFlags(x, bits, on))
        maxtmx_request_reinit(x);
}

void maxtmx_request_reinit(_maxtmx* x)
{
    // A failed object becomes pending too: its re-initialisation runs as soon as no block holds
    // the handle.
    x->state.store(MAXTMX_PENDING);
    ++x->reinit_requests;
    if (x->reinit_qelem != nullptr)
        qelem_set(x->reinit_qelem);
}

TMX_handleS* maxtmx_handle_init(_maxtmx* x, double sourceRate, double sampleRate, long vectorSize)
{
    TMX_handleS* h = nullptr;
    const int rate = int(sampleRate);
    const int block = int(vectorSize);
    if (x->mode <= 4) {
        maxtmx_set_flags(x, CF_TRANSIENT_REMIX, x->enable_remix != 0 && x->transients != 0);
        maxtmx_set_flags(x, CF_LPC_ENVELOPE, x->env_mode == 1);
        const int inputRate = sourceRate > 0 ? int(sourceRate) : rate;
        // The kernel is built for transpositions within plus or minus its maximum: a minimum
        // below minus the maximum widens it, so that every transposition the blocks push
        // ("mintrans" .. "maxtrans") runs without allocating or overshooting.
        const double widest = std::max(double(x->max_trans), -double(x->min_trans));
        h = tmx_init_cf_transform_sr(int(x->channels), int(x->window_size), int(x->fft_over), inputRate, rate, block,
                                     widest, x->over_samp, x->flags, x->trans_mode, 1);
    } else if (x->mode == 5) {
        h = tmx_init_crossX(int(x->channels), int(x->window_size), int(x->window_size), int(x->fft_over), rate, block,
                            x->over_samp, x->cross_scaling[0], x->cross_scaling[2], x->cross_scaling[1],
                            x->cross_scaling[3], x->q_factor, x->q_exp, x->phase_sync, x->flags);
    } else {
        SourceRescalingParams source;
        source.trueEnvelope = x->env_mode == 0;
        source.f0max = x->max_freq;
        source.trueEnvParam = 2.0;
        source.lpcOrder = x->lpc_order;
        source.rescale1 = x->env_scale[0];
        source.rescale2 = x->env_scale[1];
        source.featureFlag = false;
        EnvelopeParams filter;
        filter.trueEnvelope = x->filter_env_mode == 0;
        filter.f0max = x->filter_max_freq;
        filter.trueEnvParam = 2.0;
        filter.lpcOrder = x->filter_lpc_order;
        RescalingFactors factors;
        factors.factor1 = x->filter_scaling[0];
        factors.factor2 = x->filter_scaling[1];
        h = tmx_init_source_filter(int(x->channels), int(x->window_size), int(x->window_size), int(x->fft_over), rate,
                                   2, x->over_samp, &source, filter, &factors, block, 1);
    }

    const int latency = maxtmxComputeLatency(x, h, vectorSize);
    if (h != nullptr && x->mode == 4) {
        maxtmxWarmUp(x, h, vectorSize, latency);
        // Every block reads a vector `latency` frames behind its input: the kernel emits what is
        // due a vector ahead of that and at most four vectors more per block, so a jump of the
        // transposition that releases much output at once spreads it over the following blocks.
        tmx_set_output_pacing(h, std::max(0, latency - int(vectorSize)), int(4 * vectorSize));
        // Likewise the analysis frames such a jump finishes at once (with their synthesis), the
        // frames the short hops of high transpositions bring in, and the frames that every
        // channel's hop brings in the same block: they go on channel after channel over the
        // following blocks.
        tmx_set_frame_pacing(h, std::max(1, int(vectorSize / kMaxtmxPacedFramesVector)));
    }
    x->handle.store(h);
    x->idle_frames.store(0);
    x->latency.store(latency);
    x->start_countdown.store(h != nullptr ? latency : 0);
    if (h == nullptr)
        return nullptr;

    if (x->mode == 0 || x->mode == 2 || x->mode == 3)
        x->stretch_dirty.mark();
    if (x->mode <= 4) {
        if (x->enable_transpose != 0 || x->enable_envtrans != 0)
            x->transpose_dirty.mark();
        if (x->enable_envscale != 0)
            x->env_scale_dirty.mark();
        if (x->enable_remix != 0)
            x->remix_dirty.mark();
    } else if (x->mode == 5) {
        x->cross_dirty.mark();
    } else {
        x->env_scale_dirty.mark();
        x->filter_dirty.mark();
    }
    // A new kernel has no warp table yet: the stored points travel again.
    if (x->env_warp_count > 0)
        maxtmx_set_env_warp(x, x->env_warp_count, x->env_warp_source, x->env_warp_target);

    if (x->init_callback != nullptr)
        x->init_callback(x, vectorSize, tmx_getWindowSize(h, 0), sampleRate);
    return h;
}

int maxtmx_dsp_init(_maxtmx* x, long vectorSize, double sampleRate)
{
    if (x->reinit_qelem != nullptr)
        qelem_unset(x->reinit_qelem);
    // A re-initialisation asked for and not yet run (its queue element is unset above) runs here:
    // the handle is made anew even at the same rate and vector size.
    const bool pending = x->state.load() == MAXTMX_PENDING;
    x->state.store(MAXTMX_READY);
    if (x->mode == 0 || x->mode == 1)
        pvmax::bufferSourceCheck(x->source);  // posts what is missing; the start goes on

    if (!pending && sampleRate == x->sample_rate && vectorSize == x->vector_size && x->handle.load() != nullptr)
        return 0;

    // Max builds the DSP chain with no block running: the handle is free.
    maxtmxDestroyHandle(x);
    TMX_handleS* h = maxtmx_handle_init(x, x->source.sourceRate, sampleRate, vectorSize);
    x->sample_rate = sampleRate;
    x->vector_size = int32_t(vectorSize);
    if (h == nullptr) {
        x->state.store(MAXTMX_FAILED);
        maxtmxPostInitFailure(x);
    }
    return 1;
}

void maxtmx_handle_reinit(_maxtmx* x)
{
    if (x->use_count.load() > 0) {
        qelem_set(x->reinit_qelem);  // a block still holds the handle
        return;
    }
    if (x->state.load() != MAXTMX_PENDING)
        return;
    if (x->sample_rate == 0 || x->vector_size == 0)
        return;  // DSP start creates the handle
    maxtmxDestroyHandle(x);
    const int64_t requests = x->reinit_requests;
    TMX_handleS* h = maxtmx_handle_init(x, x->source.sourceRate, x->sample_rate, x->vector_size);
    if (h != nullptr) {
        // A flag derived during creation asked for one more round: the state stays pending and
        // the queue element runs again.
        if (x->reinit_requests != requests)
            return;
        x->state.store(MAXTMX_READY);
        outlet_anything(x->info_outlet, gensym("reinitialized"), 0, nullptr);
    } else {
        x->state.store(MAXTMX_FAILED);
        maxtmxPostInitFailure(x);
    }
}

int maxtmx_get_latency(_maxtmx* x)
{
    // Computed when the handle was made: reading the kernel's delay here would race with the
    // blocks running it (a "reset" rewrites what the delay is computed from). Every setting the
    // delay depends on re-creates the handle when it changes.
    return x->handle.load() != nullptr ? x->latency.load() : 0;
}

TMX_handleS* maxtmx_dsp_get_handle(_maxtmx* x)
{
    x->use_count.fetch_add(1);
    if (x->state.load() != MAXTMX_READY) {
        x->use_count.fetch_sub(1);
        return nullptr;
    }
    TMX_handleS* h = x->handle.load();
    if (h == nullptr) {
        x->use_count.fetch_sub(1);
        return nullptr;
    }
    x->error_capture = tmx_2_99_122::openErrorCapture(x->error_text, int(sizeof x->error_text));
    return h;
}

void maxtmx_dsp_release_handle(_maxtmx* x)
{
    tmx_2_99_122::closeErrorCapture(x->error_capture);
    x->error_capture = -1;
    x->use_count.fetch_sub(1);
}
