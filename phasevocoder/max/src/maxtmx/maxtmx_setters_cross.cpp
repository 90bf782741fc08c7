// Setters of cross synthesis (mode 5: the mixing values a, b, c, d, the Q factor and exponent,
// phase synchronisation) and of source-filter synthesis (mode 6: source and filter envelope
// scaling and the morph between them). Main thread.

#include "maxtmx/maxtmx_vocabulary.h"

#include "tmx/tmx_cross.h"

#include <algorithm>

using namespace tmx_2_99_122;

namespace {

// Replaces values[i] by each finite number among the first `count` atoms; returns how many
// were taken.
int maxtmxCrossTake(long ac, const t_atom* av, MaxtmxShared<double>* values, int count)
{
    // A skipped atom leaves its place unchanged and does not shift the later ones: "0.5 x 0.2"
    // writes values[0] and values[2], keeps values[1] and returns 2.
    int taken = 0;
    for (long i = 0; i < ac && i < count; ++i) {
        double v = 0;
        if (maxtmx_atom_number(av + i, v, false)) {
            values[i] = v;
            ++taken;
        }
    }
    return taken;
}

double maxtmxCrossUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One value per entry of the pair: the first atom's, the second's when it is a finite number,
// else `fallback`. False when the first atom is not a finite number.
bool maxtmxCrossPair(long ac, const t_atom* av, double& first, double& second, double fallback)
{
    if (ac < 1 || !maxtmx_atom_number(av, first, false))
        return false;
    // The count is tested first, so the second atom is read only when it exists.
    if (ac < 2 || !maxtmx_atom_number(av + 1, second, false))
        second = fallback;
    return true;
}

} // namespace

// Changes the mixing values one by one, by position and without limiting them. In modes other than
// 5 it returns before looking at the atoms, so even an invalid list is accepted there.
t_max_err maxtmx_set_scaling(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (x->mode != 5)
        return MAX_ERR_NONE;
    if (maxtmxCrossTake(ac, av, x->cross_scaling, 4) == 0) {
        object_error(&x->ob.z_ob, "missing or invalid argument for scaling");
        return MAX_ERR_GENERIC;
    }
    // Marked once, after the whole set is written; the kernel is not re-created for a mixing
    // change.
    x->cross_dirty.mark();
    return MAX_ERR_NONE;
}

// Sets the four mixing values from one or two balances: the balance goes to the last two, its
// complement to the first two. Without atoms both balances are 0, which gives 1, 1, 0, 0.
t_max_err maxtmx_set_balance(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (x->mode != 5)
        return MAX_ERR_NONE;
    double bx = 0, by = 0;
    if (ac > 0 && !maxtmxCrossPair(ac, av, bx, by, 0)) {
        object_error(&x->ob.z_ob, "missing or invalid argument for balance");
        return MAX_ERR_GENERIC;
    }
    // A single value serves both entries, but it is known only after the pair is read, so the
    // fallback of 0 is replaced here. "0.3" gives 0.7, 0.7, 0.3, 0.3.
    if (ac > 0 && (ac < 2 || !maxtmx_atom_number(av + 1, by, false)))
        by = bx;
    x->cross_scaling[0] = 1 - bx;
    x->cross_scaling[1] = 1 - by;
    x->cross_scaling[2] = bx;
    x->cross_scaling[3] = by;
    x->cross_dirty.mark();
    return MAX_ERR_NONE;
}

// Shared by the Q factor and the Q exponent: one number, stored as given without a range. It is
// read into a local first, so a refused atom leaves the field as it was.
static t_max_err maxtmxCrossSingle(_maxtmx* x, long ac, const t_atom* av, const char* name,
                                   MaxtmxShared<double>& field)
{
    if (x->mode != 5)
        return MAX_ERR_NONE;
    double v = 0;
    if (!maxtmx_first_number(x, ac, av, name, v, false))
        return MAX_ERR_GENERIC;
    field = v;
    x->cross_dirty.mark();
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_qfactor(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxCrossSingle(x, ac, av, "qfactor", x->q_factor);
}

t_max_err maxtmx_set_qexp(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxCrossSingle(x, ac, av, "qexp", x->q_exp);
}

// Takes a threshold, which also turns synchronisation on, or a switch symbol, which leaves the
// stored threshold alone. Missing atoms are an error in every mode, since that test comes before
// the mode test.
t_max_err maxtmx_set_phasesync(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr) {
        object_error(&x->ob.z_ob, "missing argument for phasesync");
        return MAX_ERR_GENERIC;
    }
    if (x->mode != 5)
        return MAX_ERR_NONE;
    double threshold = 0;
    if (maxtmx_atom_number(av, threshold, false)) {
        // A threshold switches synchronisation on; both are structural.
        maxtmx_set_flags(x, CX_PHASE_SYNC, true);
        // Repeating the stored threshold asks for no re-creation here.
        if (threshold != x->phase_sync) {
            x->phase_sync = threshold;
            maxtmx_request_reinit(x);
        }
        return MAX_ERR_NONE;
    }
    if (atom_gettype(av) == A_SYM) {
        const int on = maxtmx_get_boolean(av);
        if (on >= 0)
            maxtmx_set_flags(x, CX_PHASE_SYNC, on != 0);
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument for phasesync");
    return MAX_ERR_GENERIC;
}

// The number of atoms selects the meaning: one mix for both entries, two amounts with an optional
// Q factor, or the full list of four to six. Atoms after the sixth are ignored.
t_max_err maxtmx_set_cross(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (x->mode != 5)
        return MAX_ERR_NONE;
    double first = 0;
    if (!maxtmx_first_number(x, ac, av, "cross", first, false))
        return MAX_ERR_GENERIC;
    MaxtmxShared<double>* s = x->cross_scaling;
    const long n = std::min(ac, 6L);
    if (n == 1) {
        // Here the value goes to the first two places and the complement to the last two, the
        // reverse of balance: "0.3" gives 0.3, 0.3, 0.7, 0.7.
        const double a = maxtmxCrossUnit(first);
        s[0] = a;
        s[1] = a;
        s[2] = 1 - a;
        s[3] = 1 - a;
    } else if (n <= 3) {
        // (x, y[, q]): the two source amounts, each mixed with its complement.
        double v = 0;
        s[0] = maxtmxCrossUnit(first);
        if (maxtmx_atom_number(av + 1, v, false))
            s[1] = maxtmxCrossUnit(v);
        // The complements come from the stored amounts, so they still fit when the second atom was
        // no number and s[1] kept its value. "0.8 0.5 2" gives 0.8, 0.5, 0.2, 0.5 and a Q factor
        // of 2.
        s[2] = 1 - s[0];
        s[3] = 1 - s[1];
        if (n == 3 && maxtmx_atom_number(av + 2, v, false))
            x->q_factor = v;
    } else {
        // a, b, c, d[, q factor[, q exponent]] as given.
        maxtmxCrossTake(n, av, s, 4);
        double v = 0;
        if (n >= 5 && maxtmx_atom_number(av + 4, v, false))
            x->q_factor = v;
        if (n >= 6 && maxtmx_atom_number(av + 5, v, false))
            x->q_exp = v;
    }
    x->cross_dirty.mark();
    return MAX_ERR_NONE;
}

// Forwards to the cross setter and returns its result; the notice is posted even when that setter
// refuses or ignores the atoms.
t_max_err maxtmx_set_params(_maxtmx* x, void* attr, long ac, t_atom* av)
{
    const t_max_err result = maxtmx_set_cross(x, attr, ac, av);
    object_post(&x->ob.z_ob, "WARNING: the message 'params' has been deprecated (please use 'cross' instead)");
    return result;
}

static t_max_err maxtmxCrossEnvelopePair(_maxtmx* x, long ac, const t_atom* av, const char* name,
                                         MaxtmxShared<double>* factors, MaxtmxDirty& dirty)
{
    if (x->mode != 6)
        return MAX_ERR_NONE;
    double first = 0, second = 0;
    // The fallback is the stored second factor, so one value changes the first entry only: with 1,
    // 1 stored, "0.5" gives 0.5, 1.
    if (!maxtmxCrossPair(ac, av, first, second, factors[1])) {
        object_error(&x->ob.z_ob, "missing or invalid argument for %s", name);
        return MAX_ERR_GENERIC;
    }
    factors[0] = first;
    factors[1] = second;
    dirty.mark();
    return MAX_ERR_NONE;
}

t_max_err maxtmx_set_source(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxCrossEnvelopePair(x, ac, av, "source", x->env_scale, x->env_scale_dirty);
}

t_max_err maxtmx_set_filter(_maxtmx* x, void*, long ac, t_atom* av)
{
    return maxtmxCrossEnvelopePair(x, ac, av, "filter", x->filter_scaling, x->filter_dirty);
}

// Writes the same two pairs as the source and filter setters, so it replaces what they stored, and
// they can later override it.
t_max_err maxtmx_set_morph(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (x->mode != 6)
        return MAX_ERR_NONE;
    double mx = 0, my = 0;
    // A missing second value counts as 0, not as a copy of the first: "0.25" gives source factors
    // 0.75, 1 and filter factors 0.25, 0. No atoms at all select the source alone.
    if (ac > 0 && !maxtmxCrossPair(ac, av, mx, my, 0)) {
        object_error(&x->ob.z_ob, "missing or invalid argument for morph");
        return MAX_ERR_GENERIC;
    }
    mx = maxtmxCrossUnit(mx);
    my = maxtmxCrossUnit(my);
    x->env_scale[0] = 1 - mx;
    x->env_scale[1] = 1 - my;
    x->filter_scaling[0] = mx;
    x->filter_scaling[1] = my;
    // Both pairs have changed, and each has its own mark.
    x->env_scale_dirty.mark();
    x->filter_dirty.mark();
    return MAX_ERR_NONE;
}
