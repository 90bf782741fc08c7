// The per-block push of marked parameter changes into the running kernel (audio thread, handle
// held). Nothing here allocates, locks or re-creates the kernel: slot setters write one value
// into the kernel's real-time vector, the constant settings are stored in the configured
// processor for its next processing call.

#include "maxtmx/maxtmx.h"

#include "tmx/tmx_env_interface.h"
#include "tmx/tmx_transform_interface.h"

#include <cmath>

namespace {

// Pushes the newest warp copy the main thread posted, with the point (sr/2, sr/2) appended to
// the copy when sr/2 lies above its last source or target. Copies travel back to the main thread
// through the retired slot, which only the main thread empties and only this thread fills; a
// copy that cannot go back yet is held here and handed back at a later block. Returns false
// when the push must wait for a later block.
bool maxtmxPushWarp(_maxtmx* x, TMX_handleS* h)
{
    if (x->warp_held != nullptr) {
        if (x->warp_retired.load(std::memory_order_acquire) != nullptr)
            return x->warp_posted.load(std::memory_order_acquire) == nullptr;
        x->warp_retired.store(x->warp_held, std::memory_order_release);
        x->warp_held = nullptr;
    }
    MaxtmxWarpList* list = x->warp_posted.exchange(nullptr, std::memory_order_acq_rel);
    if (list == nullptr)
        return true;
    const double nyquist = x->sample_rate * 0.5;
    int n = list->count;
    if (n == 0 || nyquist > list->source[n - 1] || nyquist > list->target[n - 1]) {
        // A source or target already above sr/2 is kept in the added point: the kernel refuses a
        // list that decreases (and the object would fall silent).
        list->source[n] = n > 0 && list->source[n - 1] > nyquist ? list->source[n - 1] : nyquist;
        list->target[n] = n > 0 && list->target[n - 1] > nyquist ? list->target[n - 1] : nyquist;
        ++n;
    }
    tmx_set_env_warp_array(h, n, list->source, list->target);
    x->warp_held = list;
    return true;
}

// The envelope's analysis setting, pushed in every block.
void maxtmxPushEnvelopeAnalysis(_maxtmx* x, TMX_handleS* h)
{
    if (x->env_mode == 1)
        tmx_set_lpcorder(h, x->lpc_order);
    else
        tmx_set_f0max(h, x->max_freq);
}

// The transposition handed to the kernel: the stored value limited to the range the kernel was
// built for. The kernel's latency is computed for "mintrans" and its resampler, pools and output
// buffer are sized for "maxtrans"; a value outside would make it allocate on this thread or
// deliver fewer frames than a block asks for. The stored value stays as set.
double maxtmxKernelTransposition(const _maxtmx* x)
{
    const double lowest = x->min_trans;
    const double highest = x->max_trans;
    const double cents = x->transpose;
    if (std::isnan(cents))
        return 0 < lowest ? lowest : (0 > highest ? highest : 0);
    if (cents < lowest)
        return lowest;
    return cents < highest ? cents : highest;
}

void maxtmxUpdateTransposition(_maxtmx* x, TMX_handleS* h)
{
    if (x->enable_transpose != 0 && x->transpose_dirty.take()) {
        const double transpose = maxtmxKernelTransposition(x);
        if (x->enable_envtrans != 0) {
            const double envTrans = x->env_trans;
            tmx_set_transpose(h, envTrans);
            tmx_set_transpose_keepenv(h, transpose - envTrans);
        } else if (x->env_pres != 0) {
            tmx_set_transpose(h, 0);
            tmx_set_transpose_keepenv(h, transpose);
        } else {
            tmx_set_transpose(h, transpose);
        }
    }
    if (x->env_pres != 0 || x->enable_envtrans != 0 || x->enable_envscale != 0)
        maxtmxPushEnvelopeAnalysis(x, h);
    if (x->enable_envscale != 0) {
        if (x->env_scale_dirty.take())
            tmx_set_env_rescale(h, x->env_scale[0], x->env_scale[1]);
        if (x->env_warp_dirty.take() && !maxtmxPushWarp(x, h))
            x->env_warp_dirty.mark();
    }
    if (x->enable_remix != 0 && x->remix_dirty.take()) {
        tmx_setSNReMixVal(h, x->remix[0], x->remix[1], x->remix[4]);
        if ((x->flags & tmx_2_99_122::CF_TRANSIENT_REMIX) != 0)
            tmx_setTrReMixVal(h, x->remix[2], x->remix[3], 1.0);
    }
    if (x->stretch_dirty.take())
        tmx_set_stretch(h, x->stretch);
}

void maxtmxUpdateSourceFilter(_maxtmx* x, TMX_handleS* h)
{
    maxtmxPushEnvelopeAnalysis(x, h);
    if (x->filter_env_mode == 1)
        tmx_set_lpc_filter_order(h, x->filter_lpc_order);
    else
        tmx_set_tenv_filter_f0max(h, x->filter_max_freq);
    if (x->env_scale_dirty.take())
        tmx_set_env_rescale(h, x->env_scale[0], x->env_scale[1]);
    if (x->env_warp_dirty.take() && !maxtmxPushWarp(x, h))
        x->env_warp_dirty.mark();
    if (x->filter_dirty.take())
        tmx_set_filter_env_rescale(h, x->filter_scaling[0], x->filter_scaling[1]);
}

} // namespace

void maxtmx_dsp_update(_maxtmx* x)
{
    TMX_handleS* h = x->handle.load(std::memory_order_acquire);
    if (h == nullptr)
        return;
    if (x->reset_request.exchange(0) != 0) {
        tmx_reset(h);
        x->idle_frames.store(0);
        x->start_countdown.store(x->latency.load());
    }
    if (x->mode <= 4)
        maxtmxUpdateTransposition(x, h);
    else if (x->mode == 5) {
        if (x->cross_dirty.take())
            tmx_set_crossx_params(h, x->cross_scaling[0], x->cross_scaling[2], x->cross_scaling[1],
                                  x->cross_scaling[3], x->q_factor, x->q_exp);
    } else
        maxtmxUpdateSourceFilter(x, h);
}

void maxtmx_set_stretch(_maxtmx* x, double stretch)
{
    if (x->mode != 0 && x->mode != 3)
        return;
    if (!(stretch >= 0.01))
        stretch = 0.01;
    else if (stretch > 100)
        stretch = 100;
    x->stretch = stretch;
    x->speed = 1.0 / stretch;
    x->stretch_dirty.mark();
}
