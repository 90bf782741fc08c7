// The value rules the setters share (numbers, clamps, switch values) and the enable switches of
// the transposition family, which several setters turn on (main thread).

#include "maxtmx/maxtmx_vocabulary.h"

#include "tmx/tmx_transform_interface.h"

#include <cmath>

using namespace tmx_2_99_122;

const MaxtmxSymbols& maxtmx_symbols()
{
    // Filled by position, and the members share one pointer type, so a swapped pair would compile
    // and mix up the words unnoticed.
    static const MaxtmxSymbols symbols = {
        {gensym("time"), gensym("auto"), gensym("freq")},
        {gensym("trueenv"), gensym("lpc")},
        gensym("vocoder"),
        gensym("additive"),
        gensym("off"),
        gensym("on"),
        gensym("latency"),
        gensym("reinitialized"),
        gensym("transpose"),
        gensym("style"),
        gensym("text"),
        gensym("enum"),
    };
    return symbols;
}

// On refusal `value` is left as it was, so a caller can preload a default and keep it.
bool maxtmx_atom_number(const t_atom* a, double& value, bool allowInfinite)
{
    if (a == nullptr)
        return false;
    const long type = atom_gettype(a);
    if (type == A_LONG) {
        value = double(atom_getlong(a));
        return true;
    }
    if (type != A_FLOAT)
        return false;
    const double v = atom_getfloat(a);
    if (std::isnan(v) || (!allowInfinite && std::isinf(v)))
        return false;
    value = v;
    return true;
}

bool maxtmx_first_number(_maxtmx* x, long ac, const t_atom* av, const char* name, double& value, bool allowInfinite)
{
    if (ac < 1 || !maxtmx_atom_number(av, value, allowInfinite)) {
        object_error(&x->ob.z_ob, "missing or invalid argument for %s", name);
        return false;
    }
    return true;
}

// Infinity is clamped like any large number: with high 4800 it becomes 4800. NaN fails both
// comparisons and would come back unchanged, so it has to be filtered out beforehand.
double maxtmx_clamp(_maxtmx* x, const char* name, double value, double low, double high)
{
    if (value < low) {
        object_error(&x->ob.z_ob, "argument %s too small (set to %f)", name, low);
        return low;
    }
    if (value > high) {
        object_error(&x->ob.z_ob, "argument %s too big (set to %f)", name, high);
        return high;
    }
    return value;
}

int maxtmx_first_switch(long ac, const t_atom* av)
{
    return ac < 1 || av == nullptr ? -1 : maxtmx_get_boolean(av);
}

bool maxtmx_is_switch_symbol(const t_atom* a)
{
    return a != nullptr && atom_gettype(a) == A_SYM && maxtmx_get_boolean(a) >= 0;
}

bool maxtmx_creation_switch_on(const _maxtmx* x)
{
    return x->in_creation != 0 && x->mode <= 4;
}

// The mark is set even when switching off. maxtmxUpdateTransposition takes it only while
// enable_transpose is set, so it waits and the stored amount is pushed in the first block after
// switching on.
void maxtmx_switch_transpose(_maxtmx* x, bool on)
{
    x->enable_transpose = on ? 1 : 0;
    maxtmx_set_flags(x, CF_TRANSPOSE, on);
    x->transpose_dirty.mark();
    maxtmx_tell_transpose_clamp(x);
}

// The kept envelope follows "envpres" or "enable-envtrans".
static void maxtmxValuesKeepEnvelope(_maxtmx* x)
{
    // Two switches share one flag, so turning one off must not clear it while the other is on. The
    // mark is needed because both decide how the amount is split: transpose 700 with envtrans 200
    // reaches the kernel as 200 and 500.
    maxtmx_set_flags(x, CF_KEEP_ENVELOPE, x->env_pres != 0 || x->enable_envtrans != 0);
    x->transpose_dirty.mark();
}

void maxtmx_switch_envtrans(_maxtmx* x, bool on)
{
    x->enable_envtrans = on ? 1 : 0;
    maxtmxValuesKeepEnvelope(x);
}

// Switching on marks the two scale factors, so that the next block hands the stored pair to the
// kernel.
void maxtmx_switch_envscale(_maxtmx* x, bool on)
{
    x->enable_envscale = on ? 1 : 0;
    maxtmx_set_flags(x, CF_ENV_SCALING | CF_ENVP, on);
    x->env_scale_dirty.mark();
}

void maxtmx_switch_remix(_maxtmx* x, bool on)
{
    x->enable_remix = on ? 1 : 0;
    maxtmx_set_flags(x, CF_REMIX, on);
    x->remix_dirty.mark();
}

// Used by the "envpres" setter (maxtmx_setters_transposition.cpp).
void maxtmx_switch_envpres(_maxtmx* x, bool on)
{
    x->env_pres = on ? 1 : 0;
    maxtmxValuesKeepEnvelope(x);
}
