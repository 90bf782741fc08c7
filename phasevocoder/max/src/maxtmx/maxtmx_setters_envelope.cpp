// Setters of the spectral envelope: scaling and its switch, the frequency warp, the estimation
// mode and its two settings (true-envelope maximum frequency, LPC order). "envmode", "maxfreq"
// and "lpcorder" take a second value for the filter envelope of the source-filter mode. Main
// thread.

#include "maxtmx/maxtmx_vocabulary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

t_max_err maxtmx_set_enable_envscale(_maxtmx* x, void*, long ac, t_atom* av)
{
    const int on = maxtmx_first_switch(ac, av);
    if (on < 0) {
        object_error(&x->ob.z_ob, "missing or invalid argument for enable-envscale");
        return MAX_ERR_GENERIC;
    }
    maxtmx_switch_envscale(x, on != 0);
    return MAX_ERR_NONE;
}

// Takes one or two factors, or a switch symbol. The factors are stored in every mode, in the same
// pair that the source and morph setters write in mode 6; the symbol acts in modes 0 to 4 only.
t_max_err maxtmx_set_envscale(_maxtmx* x, void*, long ac, t_atom* av)
{
    double first = 0;
    if (ac >= 1 && maxtmx_atom_number(av, first, false)) {
        double second = first;
        // A single factor goes to both entries. A second atom that is not a finite number keeps
        // the stored second factor instead: with 1, 1 stored, "2" gives 2, 2 but "2 x" gives 2, 1.
        if (ac >= 2 && !maxtmx_atom_number(av + 1, second, false))
            second = x->env_scale[1];
        x->env_scale[0] = first;
        x->env_scale[1] = second;
        x->env_scale_dirty.mark();
        if (maxtmx_creation_switch_on(x))
            maxtmx_switch_envscale(x, true);
        return MAX_ERR_NONE;
    }
    if (ac >= 1 && maxtmx_is_switch_symbol(av)) {
        if (x->mode <= 4)
            maxtmx_switch_envscale(x, maxtmx_get_boolean(av) == 1);
        return MAX_ERR_NONE;
    }
    object_error(&x->ob.z_ob, "invalid argument for envscale");
    return MAX_ERR_GENERIC;
}

// Takes a switch symbol or a flat list of source and target frequency pairs. The list is checked
// completely in local vectors before it replaces the stored warp, so an error at any pair leaves
// the old warp in use.
t_max_err maxtmx_set_envwarp(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr) {
        object_error(&x->ob.z_ob, "invalid argument for envwarp");
        return MAX_ERR_GENERIC;
    }
    const long firstType = atom_gettype(av);
    if (firstType == A_SYM) {
        // The symbol must stand alone; followed by further atoms it is refused.
        if (ac == 1 && maxtmx_is_switch_symbol(av)) {
            if (x->mode <= 4)
                maxtmx_switch_envscale(x, maxtmx_get_boolean(av) == 1);
            return MAX_ERR_NONE;
        }
        object_error(&x->ob.z_ob, "invalid argument for envwarp");
        return MAX_ERR_GENERIC;
    }
    if (firstType != A_LONG && firstType != A_FLOAT) {
        object_error(&x->ob.z_ob, "invalid argument for envwarp");
        return MAX_ERR_GENERIC;
    }
    // Ensures that the loop below can read atom i + 1 for each i it visits.
    if (ac % 2 != 0) {
        object_error(&x->ob.z_ob, "envwarp argument list must have even number of points");
        return MAX_ERR_GENERIC;
    }

    // The points start at (0, 0): given first, or put before the first pair.
    std::vector<double> sources, targets;
    // One place more than the number of pairs, for the origin that may be added.
    sources.reserve(size_t(ac / 2 + 1));
    targets.reserve(size_t(ac / 2 + 1));
    for (long i = 0; i < ac; i += 2) {
        double source = 0, target = 0;
        if (!maxtmx_atom_number(av + i, source, false) || !maxtmx_atom_number(av + i + 1, target, false) ||
            source < 0 || target < 0) {
            object_error(&x->ob.z_ob, "envwarp argument list must be positive numbers");
            return MAX_ERR_GENERIC;
        }
        // The first pair needs no order test: it is not negative and follows the origin. "100 200
        // 1000 1500" becomes sources 0, 100, 1000 and targets 0, 200, 1500; a list that begins
        // with "0 0" stores the origin once.
        if (i == 0) {
            sources.push_back(0);
            targets.push_back(0);
            if (source == 0 && target == 0)
                continue;
        } else if (source < sources.back() || target < targets.back()) {
            // Targets are held to the same order as sources. Equal neighbours pass, since only a
            // decrease is refused.
            object_error(&x->ob.z_ob, "envwarp argument list must have increasing source frequencies");
            return MAX_ERR_GENERIC;
        }
        sources.push_back(source);
        targets.push_back(target);
    }
    // The stored list is replaced; the audio thread gets its own copy.
    maxtmx_set_env_warp(x, int(sources.size()), sources.data(), targets.data());
    if (maxtmx_creation_switch_on(x))
        maxtmx_switch_envscale(x, true);
    return MAX_ERR_NONE;
}

// Sets the estimation mode of the main envelope and of the filter envelope; a single symbol sets
// both. Mode 5 ignores the setting. Each valid symbol is stored even when the other one is
// refused, and the result then still reports the error.
t_max_err maxtmx_set_envmode(_maxtmx* x, void*, long ac, t_atom* av)
{
    if (ac < 1 || av == nullptr) {
        object_error(&x->ob.z_ob, "invalid argument for envmode");
        return MAX_ERR_GENERIC;
    }
    if (x->mode == 5)
        return MAX_ERR_NONE;
    const MaxtmxSymbols& sym = maxtmx_symbols();
    // The mode of a symbol atom: 0 or 1, -1 for a symbol outside the table (with the message),
    // -2 for an atom that is not a symbol.
    auto modeOf = [&](const t_atom* a) {
        if (atom_gettype(a) != A_SYM)
            return -2;
        // Symbols are compared by pointer, which works because Max keeps one t_symbol for each
        // name.
        const t_symbol* s = atom_getsym(a);
        for (int m = 0; m < 2; ++m)
            if (s == sym.envModes[m])
                return m;
        object_error(&x->ob.z_ob, "invalid argument for envmode");
        return -1;
    };
    const int first = modeOf(av);
    int second = first;
    if (ac >= 2) {
        // A second atom that is not a symbol falls back to the first mode, while an unknown symbol
        // gives -1 and leaves the filter mode unchanged.
        const int m = modeOf(av + 1);
        if (m != -2)
            second = m;
    }
    // Read before the writes, to tell a real change from a repeated value.
    const int32_t before = x->env_mode;
    const int32_t filterBefore = x->filter_env_mode;
    if (first >= 0)
        x->env_mode = first;
    if (second >= 0)
        x->filter_env_mode = second;

    // Mode 6 counts a change of either envelope. The other modes look at the main one only, and
    // only while envelope preservation, transposition or scaling is on; otherwise the new mode is
    // just stored, without a re-creation.
    bool changed = x->env_mode != before;
    if (x->mode == 6)
        changed = changed || x->filter_env_mode != filterBefore;
    else
        changed = changed && (x->env_pres != 0 || x->enable_envtrans != 0 || x->enable_envscale != 0);
    if (changed) {
        x->env_scale_dirty.mark();
        maxtmx_request_reinit(x);
    }
    return first == -1 || second == -1 ? MAX_ERR_GENERIC : MAX_ERR_NONE;
}

// One value serves both envelopes; a second that is not a finite number is replaced by the first.
// Fractions are cut before the limit: 4000.7 is stored as 4000, 5.5 as 10.
t_max_err maxtmx_set_maxfreq(_maxtmx* x, void*, long ac, t_atom* av)
{
    double first = 0;
    if (!maxtmx_first_number(x, ac, av, "maxfreq", first, false))
        return MAX_ERR_GENERIC;
    double second = first;
    if (ac >= 2 && !maxtmx_atom_number(av + 1, second, false))
        second = first;
    // Read by the kernel at every block while an envelope is estimated: no re-creation. At
    // least 10 Hz, raised with the note the other clamped settings give.
    const double unbounded = std::numeric_limits<double>::infinity();
    const double source = maxtmx_clamp(x, "maxfreq", std::trunc(first), 10.0, unbounded);
    x->max_freq = source;
    // Equal values reuse the first result, so one number below the limit is not reported twice.
    x->filter_max_freq = second == first ? source : maxtmx_clamp(x, "maxfreq", std::trunc(second), 10.0, unbounded);
    return MAX_ERR_NONE;
}

// Works like maxfreq, with orders cut to whole numbers from 0 to 1024: "20.9 2000" stores 20 for
// the main envelope and 1024 for the filter. No re-creation is requested.
t_max_err maxtmx_set_lpcorder(_maxtmx* x, void*, long ac, t_atom* av)
{
    double first = 0;
    if (!maxtmx_first_number(x, ac, av, "lpcorder", first))
        return MAX_ERR_GENERIC;
    double second = first;
    if (ac >= 2 && !maxtmx_atom_number(av + 1, second))
        second = first;
    // Limited before the cast, because converting a double outside the int32_t range is undefined
    // in C++.
    const int32_t order = int32_t(maxtmx_clamp(x, "lpcorder", std::trunc(first), 0, 1024));
    x->lpc_order = order;
    x->filter_lpc_order =
        second == first ? order : int32_t(maxtmx_clamp(x, "lpcorder", std::trunc(second), 0, 1024));
    return MAX_ERR_NONE;
}
