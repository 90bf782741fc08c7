// Setters of the transposition family (modes 0 to 4): feature switches kept equal to their flag
// bits, the transposition and its range, the kept envelope's transposition, remixing and the
// sinusoid mode. Main thread.

#include "maxtmx/maxtmx_vocabulary.h"

#include "tmx/tmx_cross.h"
#include "tmx/tmx_transform_interface.h"

#include <cmath>

using namespace tmx_2_99_122;

namespace {

// The switch of the first atom, or -1 with "missing or invalid argument for <name>".
int maxtmxTransSwitch(_maxtmx* x, long ac, const t_atom* av, const char* name)
{
    const int on = maxtmx_first_switch(ac, av);
    if (on < 0)
        object_error(&x->ob.z_ob, "missing or invalid argument for %s", name);
    return on;
}

// A switch whose change goes through `apply` (which keeps the value and its flag bits together).
t_max_err maxtmxTransApplySwitch(_maxtmx* x, long ac, const t_atom* av, const char* name, void (*apply)(_maxtmx*, bool))
{
    const int on = maxtmxTransSwitch(x, ac, av, name);
    if (on < 0)
        return MAX_ERR_GENERIC;
    apply(x, on != 0);
    return MAX_ERR_NONE;
}

// A feature of the transposition modes (cross synthesis, mode 5, takes the switch and ignores
// it): the value is stored in `field` and the flag bits kept equal to it.
t_max_err maxtmxTransFeature(_maxtmx* x, long ac, const t_atom* av, const char* name, int64_t& field, int32_t bits)
{
    const int on = maxtmxTransSwitch(x, ac, av, name);
    if (on < 0)
        return MAX_ERR_GENERIC;
    if (x->mode == 5)
        return MAX_ERR_NONE;
    field = on;
    maxtmx_set_flags(x, bits, on != 0);
    return MAX_ERR_NONE;
}

// A range bound of the transposition: the latency and the kernel's pools depend on it. (The
// field is a plain or a shared double.)
template <class Field>
t_max_err maxtmxTransBound(_maxtmx* x, long ac, const t_atom* av, const char* name, double low, double high,
                           Field& field)
{
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, name, v))
        return MAX_ERR_GENERIC;
    if (x->mode <= 4)
        v = maxtmx_clamp(x, name, v, low, high);
    if (v != double(field)) {
        field = v;
        x->transpose_dirty.mark();
        maxtmx_request_reinit(x);
        x->transpose_clamp_told = false;
        maxtmx_tell_transpose_clamp(x);
    }
    return MAX_ERR_NONE;
}

} // namespace

void maxtmx_tell_transpose_clamp(_maxtmx* x)
{
    if (x->mode > 4 || x->in_creation != 0 || x->enable_transpose == 0 || x->transpose_clamp_told)
        return;
    const double cents = x->transpose, low = x->min_trans, high = x->max_trans;
    if (!(cents < low || cents > high))
        return;
    x->transpose_clamp_told = true;
    object_warn(&x->ob.z_ob, "transpose %g lies outside mintrans %g and maxtrans %g: %g cents are applied", cents, low,
                high, cents < low ? low : high);
}

t_max_err maxtmx_set_transients(_maxtmx* x, void*, long ac, t_atom* av)
{
    const int on = maxtmxTransSwitch(x, ac, av, "transients");
    if (on < 0)
        return MAX_ERR_GENERIC;
    x->transients = on;
    if (x->mode <= 4)
        maxtmx_set_flags(x, CF_TRANSIENTS, on != 0);
    else if (x->mode == 5)
        maxtmx_set_flags(x, CX_TRANSIENTS, on != 0);
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_shapeinv(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransFeature(x, ac, av, "shapeinv", x->shape_inv, CF_SHAPE);
}

t_max_err maxtmx_set_stereopres(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransFeature(x, ac, av, "stereopres", x->stereo_pres, CF_ICPS);
}

t_max_err maxtmx_set_enable_transpose(_maxtmx* x, void*, long ac, t_atom* av)
{
    const int on = maxtmxTransSwitch(x, ac, av, "enable-transpose");
    if (on < 0)
        return MAX_ERR_GENERIC;
    if (x->mode <= 4)
        maxtmx_switch_transpose(x, on != 0);
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_transpose(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr) {
        object_error(&x->ob.z_ob, "missing argument for transposition");
        return MAX_ERR_GENERIC;
    }
    double cents = 0;
    if (maxtmx_atom_number(av, cents)) {
        if (x->mode > 4)
            return MAX_ERR_NONE;
        x->transpose = maxtmx_clamp(x, "transpose", cents, -4800, 4800);
        x->transpose_dirty.mark();
        if (maxtmx_creation_switch_on(x))
            maxtmx_switch_transpose(x, true);
        maxtmx_tell_transpose_clamp(x);
        return MAX_ERR_NONE;
    }
    if (maxtmx_is_switch_symbol(av)) {
        const bool on = maxtmx_get_boolean(av) == 1;
        if (x->mode <= 4)
            maxtmx_switch_transpose(x, on);
        // The inspector edits the amount while transposition is on and offers the switch otherwise.
        const MaxtmxSymbols& sym = maxtmx_symbols();
        object_attr_attr_setsym(x, sym.transpose, sym.style, on ? sym.text : sym.enumStyle);
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument for transpose");
    return MAX_ERR_GENERIC;
}

t_max_err maxtmx_set_transmode(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr || atom_gettype(av) != A_SYM) {
        object_error(&x->ob.z_ob, "missing or invalid argument for transmode");
        return MAX_ERR_GENERIC;
    }
    const t_symbol* s = atom_getsym(av);
    const MaxtmxSymbols& sym = maxtmx_symbols();
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (s != sym.transModes[mode])
            continue;
        if (mode != x->trans_mode) {
            x->trans_mode = mode;
            x->transpose_dirty.mark();
            maxtmx_request_reinit(x);
        }
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument '%s' for transmode", s->s_name);
    return MAX_ERR_GENERIC;
}

t_max_err maxtmx_set_mintrans(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransBound(x, ac, av, "mintrans", -4800, 0, x->min_trans);
}

t_max_err maxtmx_set_maxtrans(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransBound(x, ac, av, "maxtrans", 0, 4800, x->max_trans);
}

t_max_err maxtmx_set_envpres(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransApplySwitch(x, ac, av, "envpres", maxtmx_switch_envpres);
}

t_max_err maxtmx_set_enable_envtrans(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransApplySwitch(x, ac, av, "enable-envtrans", maxtmx_switch_envtrans);
}

t_max_err maxtmx_set_envtrans(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr) {
        object_error(&x->ob.z_ob, "missing argument for envtrans");
        return MAX_ERR_GENERIC;
    }
    double cents = 0;
    if (maxtmx_atom_number(av, cents)) {
        x->env_trans = maxtmx_clamp(x, "envtrans", cents, -4800, 4800);
        x->transpose_dirty.mark();
        if (maxtmx_creation_switch_on(x))
            maxtmx_switch_envtrans(x, true);
        return MAX_ERR_NONE;
    }
    if (maxtmx_is_switch_symbol(av)) {
        maxtmx_switch_envtrans(x, maxtmx_get_boolean(av) == 1);
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument for envtrans");
    return MAX_ERR_GENERIC;
}

t_max_err maxtmx_set_enable_remix(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxTransApplySwitch(x, ac, av, "enable-remix", maxtmx_switch_remix);
}

// The fifth "remix" value, the noise error level of the voicing test: the kernel takes 0 to 1.
constexpr long kRemixErrorLevel = 4;

t_max_err maxtmx_set_remix(_maxtmx* x, void*, long ac, t_atom* av)
{
    double first = 0;
    if (ac >= 1 && maxtmx_atom_number(av, first, false)) {
        // Up to five values from the first on; an atom that is not a finite number keeps its value.
        for (long i = 0; i < ac && i < 5; ++i) {
            double v = 0;
            if (maxtmx_atom_number(av + i, v, false))
                x->remix[i] = i == kRemixErrorLevel ? maxtmx_clamp(x, "remix noise error level", v, 0.0, 1.0) : v;
        }
        // At 0 the voicing test takes no peak for a sinusoid: the output is the noise part alone.
        if (ac > kRemixErrorLevel && x->remix[kRemixErrorLevel] == 0.0)
            object_warn(&x->ob.z_ob, "remix noise error level 0: every peak counts as noise (the sinusoid gain has "
                                     "no effect)");
        x->remix_dirty.mark();
        if (maxtmx_creation_switch_on(x))
            maxtmx_switch_remix(x, true);
        return MAX_ERR_NONE;
    }
    if (ac >= 1 && maxtmx_is_switch_symbol(av)) {
        if (x->mode <= 4)
            maxtmx_switch_remix(x, maxtmx_get_boolean(av) == 1);
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument for remix");
    return MAX_ERR_GENERIC;
}

t_max_err maxtmx_set_sinmode(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr || atom_gettype(av) != A_SYM) {
        object_error(&x->ob.z_ob, "missing or invalid argument for remix");
        return MAX_ERR_GENERIC;
    }
    const t_symbol* s = atom_getsym(av);
    const MaxtmxSymbols& sym = maxtmx_symbols();
    if (s != sym.vocoder && s != sym.additive) {
        object_error(&x->ob.z_ob, "invalid argument '%s' for sinusoids remix mode", s->s_name);
        return MAX_ERR_GENERIC;
    }
    maxtmx_set_flags(x, CF_VU_RES, s == sym.additive);
    return MAX_ERR_NONE;
}
