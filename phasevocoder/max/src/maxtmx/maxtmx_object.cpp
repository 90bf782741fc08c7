// Creation, creation arguments, deletion and error reporting of the phase-vocoder object record
// (main thread, except maxtmx_error, which a perform routine calls).

#include "maxtmx/maxtmx.h"
#include "maxtmx/maxtmx_vocabulary.h"

#include "tesk/tesk_binding.h"
#include "tmx/tmx_transform_interface.h"

#include <cmath>
#include <cstring>
#include <new>

const char* const maxtmx_module_names[7] = {"tramel.play~", "tramel.scrub~", "tramel.ring~", "tramel.sfplay~",
                                            "tramel.trans~", "tramel.cross~", "tramel.sourcefilter~"};

namespace {

// One positional creation argument: its name in messages, its range and whether a float is
// truncated toward zero.
struct MaxtmxArgumentRange {
    const char* name;
    double low;
    double high;
    bool integer;
};

const MaxtmxArgumentRange maxtmxArgumentRanges[4] = {
    {"channels", 1, 1024, true},
    {"window size", 64, 65536, true},
    {"frequency oversampling", 0, 3, true},
    {"oversamp", 3, 64, false},
};

// The value of a numeric atom clamped to its range, with the clamp message; false for atoms
// that are not numbers (and NaN), which leave the setting at its default.
bool maxtmxArgumentValue(_maxtmx* x, const t_atom& a, const MaxtmxArgumentRange& range, double& value)
{
    const long type = atom_gettype(&a);
    if (type == A_LONG)
        value = double(atom_getlong(&a));
    else if (type == A_FLOAT) {
        value = atom_getfloat(&a);
        if (std::isnan(value))
            return false;
        if (range.integer && std::isfinite(value))
            value = std::trunc(value);
    } else
        return false;
    if (value < range.low) {
        value = range.low;
        object_error(&x->ob.z_ob, "argument %s too small (set to %f)", range.name, value);
    } else if (value > range.high) {
        value = range.high;
        object_error(&x->ob.z_ob, "argument %s too big (set to %f)", range.name, value);
    }
    return true;
}

void maxtmxParseArguments(_maxtmx* x, long argc, const t_atom* argv)
{
    double values[4] = {1, 1024, 0, 4};
    for (long i = 0; i < argc && i < 4; ++i)
        maxtmxArgumentValue(x, argv[i], maxtmxArgumentRanges[i], values[i]);
    if (maxtmx_oversamp_refused(x, values[3], 4))
        values[3] = 4;
    x->channels = int64_t(values[0]);
    x->window_size = int64_t(values[1]);
    x->fft_over = int64_t(values[2]);
    x->over_samp = values[3];
}

// A change of the source's sample rate asks for a new kernel.
void maxtmxSourceRateChanged(void* context)
{
    maxtmx_request_reinit(static_cast<_maxtmx*>(context));
}

void maxtmxFreeWarpList(MaxtmxWarpList* list)
{
    if (list == nullptr)
        return;
    delete[] list->source;
    delete[] list->target;
    delete list;
}

} // namespace

void maxtmx_init(_maxtmx* x, int mode, maxtmx_init_callback callback, long argc, t_atom* argv)
{
    // The record's fields start from their initial values; the header Max filled is kept.
    t_pxobject header;
    std::memcpy(&header, &x->ob, sizeof header);
    new (x) _maxtmx();
    std::memcpy(&x->ob, &header, sizeof header);

    x->mode = (mode >= 0 && mode <= 6) ? mode : 4;
    x->reinit_qelem = qelem_new(x, (method)maxtmx_handle_reinit);
    // A failed object stops taking blocks: a few lines at once are plenty.
    x->audio_posts = new consoleposts::AudioThreadPosts(&x->ob.z_ob, 4);
    pvmax::bufferSourceInit(x->source, &x->ob.z_ob, maxtmxSourceRateChanged, x);
    teskExt_init();  // without a container class the sources are buffer~ objects only

    // Modes 0 and 1 take the source name first; the argument is consumed whatever its type.
    if ((x->mode == 0 || x->mode == 1) && argc > 0 && argv != nullptr) {
        if (atom_gettype(&argv[0]) == A_SYM)
            pvmax::bufferSourceSet(x->source, atom_getsym(&argv[0]));
        --argc;
        ++argv;
    }
    if (argv != nullptr && argc > 0)
        maxtmxParseArguments(x, argc, argv);

    if (x->mode <= 4) {
        // Transposition is on in the transposition family; like every flag change it asks for a
        // (deferred) re-initialisation.
        x->enable_transpose = 1;
        maxtmx_set_flags(x, tmx_2_99_122::CF_TRANSPOSE, true);
        x->transpose_dirty.mark();
    }
    x->init_callback = callback;
    x->info_outlet = outlet_new(x, nullptr);
    // Attributes without a query message of their own ("getenvwarp", ...) answer there too.
    object_obex_store(x, gensym("dumpout"), static_cast<t_object*>(x->info_outlet));
}

void maxtmx_init_attributes(_maxtmx* x, long argc, t_atom* argv)
{
    x->in_creation = 1;
    attr_args_process(x, short(argc), argv);
    x->in_creation = 0;
    // The range and the transposition may come in any order among the creation attributes.
    maxtmx_tell_transpose_clamp(x);
}

void class_initZorvoMax(t_class*) {}

int maxtmx_get_boolean(const t_atom* a)
{
    if (a == nullptr)
        return -1;
    switch (atom_gettype(a)) {
    case A_LONG:
        return atom_getlong(a) != 0 ? 1 : 0;
    case A_FLOAT: {
        const double v = atom_getfloat(a);
        if (std::isnan(v))
            return -1;
        return std::trunc(v) != 0 ? 1 : 0;
    }
    case A_SYM: {
        const t_symbol* s = atom_getsym(a);
        for (const char* on : {"yes", "on", "true", "enable"})
            if (s == gensym(on))
                return 1;
        for (const char* off : {"no", "off", "false", "disable"})
            if (s == gensym(off))
                return 0;
        return -1;
    }
    default:
        return -1;
    }
}

void maxtmx_delete(_maxtmx* x)
{
    pvmax::bufferSourceFree(x->source);
    x->source.container = nullptr;
    if (TMX_handleS* h = x->handle.exchange(nullptr))
        tmx_deinit(h);
    if (x->reinit_qelem != nullptr)
        qelem_free(x->reinit_qelem);
    x->reinit_qelem = nullptr;
    delete x->audio_posts;
    x->audio_posts = nullptr;

    // The object is out of the DSP chain: every warp list is the main thread's now.
    maxtmx_collect_warp(x);
    maxtmxFreeWarpList(x->warp_posted.exchange(nullptr));
    maxtmxFreeWarpList(x->warp_held);
    x->warp_held = nullptr;
    delete[] x->env_warp_source;
    delete[] x->env_warp_target;
    x->env_warp_source = x->env_warp_target = nullptr;
    x->env_warp_count = 0;
}

void maxtmx_error(_maxtmx* x, const char* prefix)
{
    // Only a ready object fails: a re-initialisation asked for while the block ran keeps the
    // state pending, and the kernel it makes replaces the one that failed (a failed state would
    // make the queue element drop the request).
    int64_t ready = MAXTMX_READY;
    x->state.compare_exchange_strong(ready, MAXTMX_FAILED);
    // The capture of the block holds this object's failure. Outside a block (the main thread),
    // the kernel's last text stands for it.
    char text[sizeof x->error_text] = {0};
    if (x->error_capture >= 0)
        std::memcpy(text, x->error_text, sizeof text);
    else if (isr() == 0)
        tmx_getErrorMessage(text, int(sizeof text));
    text[sizeof text - 1] = '\0';
    const char* const what = text[0] != '\0' ? text : "unknown error";
    if (x->audio_posts != nullptr)
        x->audio_posts->Report(consoleposts::kError, {prefix != nullptr ? prefix : "", what});
}

#if defined(PV_TEST_HOOKS)
void maxtmx_test_fail_next_process(_maxtmx* x, const char* text)
{
    tmx_2_99_122::test_hooks::failNextProcessCall(x->handle.load(), text);
}
#endif

void maxtmx_collect_warp(_maxtmx* x)
{
    maxtmxFreeWarpList(x->warp_retired.exchange(nullptr));
}

bool maxtmx_set_env_warp(_maxtmx* x, int n, const double* sources, const double* targets)
{
    if (n < 0 || (n > 0 && (sources == nullptr || targets == nullptr)))
        return false;
    // The stored list, on the main thread only.
    double* storedSource = n > 0 ? new double[size_t(n)] : nullptr;
    double* storedTarget = n > 0 ? new double[size_t(n)] : nullptr;
    // The copy for the audio thread, with room for the (sr/2, sr/2) point it adds.
    auto* copy = new MaxtmxWarpList;
    copy->count = n;
    copy->source = new double[size_t(n) + 1];
    copy->target = new double[size_t(n) + 1];
    for (int i = 0; i < n; ++i) {
        storedSource[i] = copy->source[i] = sources[i];
        storedTarget[i] = copy->target[i] = targets[i];
    }
    delete[] x->env_warp_source;
    delete[] x->env_warp_target;
    x->env_warp_source = storedSource;
    x->env_warp_target = storedTarget;
    x->env_warp_count = n;

    maxtmx_collect_warp(x);
    // A copy the audio thread never took is replaced (and freed here, where it was made).
    maxtmxFreeWarpList(x->warp_posted.exchange(copy, std::memory_order_acq_rel));
    x->env_warp_dirty.mark();
    return true;
}
