// Reading the vocabulary: the attribute getter (the stored values, in each attribute's type) and
// the query messages, which answer out of the message outlet with the attribute's name as
// selector and say "off" for a feature that is switched off. Also "reset" and "getlatency".
// Main thread, except "reset", which only raises the request the next block takes.

#include "maxtmx/maxtmx_vocabulary.h"

#include "tmx/tmx_transform_interface.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace tmx_2_99_122;

namespace {

using MaxtmxAtoms = std::vector<t_atom>;

// The append helpers add to the end of the list and never clear it, so an entry that calls them
// several times sends its atoms in call order. The 64-bit value is cast to the host's own integer
// type.
void maxtmxQueriesLong(MaxtmxAtoms& out, int64_t v)
{
    t_atom a;
    atom_setlong(&a, t_atom_long(v));
    out.push_back(a);
}

void maxtmxQueriesFloat(MaxtmxAtoms& out, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    out.push_back(a);
}

void maxtmxQueriesSym(MaxtmxAtoms& out, t_symbol* s)
{
    t_atom a;
    atom_setsym(&a, s);
    out.push_back(a);
}

void maxtmxQueriesOnOff(MaxtmxAtoms& out, bool on)
{
    maxtmxQueriesSym(out, on ? maxtmx_symbols().on : maxtmx_symbols().off);
}

// Envelope preservation counts as on when either switch is set. With env_pres 0 and
// enable_envtrans 1, the getter returns 1 and the query answers "on", although envpres itself is
// stored as 0.
bool maxtmxQueriesEnvPres(const _maxtmx* x)
{
    return x->env_pres != 0 || x->enable_envtrans != 0;
}

// One entry per attribute: its stored value and, when the query answers otherwise, its reply.
struct MaxtmxQueryEntry {
    // Both the lookup key and the selector of the reply, so it must match the attribute's name
    // exactly.
    const char* name;
    void (*value)(_maxtmx* x, MaxtmxAtoms& out);
    // Both functions append to a list that the caller hands over empty.
    void (*reply)(_maxtmx* x, MaxtmxAtoms& out);  // null: the value
};

// The search takes the first matching name, so names must be unique while their order is free. The
// lambdas capture nothing, which lets them convert to plain function pointers; all state comes
// through x.
const MaxtmxQueryEntry maxtmxQueryEntries[] = {
    {"channels", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->channels); }, nullptr},
    {"windowsize", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->window_size); }, nullptr},
    {"fftover", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->fft_over); }, nullptr},
    {"oversamp", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->over_samp); }, nullptr},
    {"audio", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesSym(o, x->source.trackName); }, nullptr},
    {"bufferindex", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->source.bufferIndex); }, nullptr},
    {"transients", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->transients); },
     [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesOnOff(o, x->transients != 0); }},
    {"shapeinv", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->shape_inv); },
     [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesOnOff(o, x->shape_inv != 0); }},
    {"stereopres", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->stereo_pres); },
     [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesOnOff(o, x->stereo_pres != 0); }},
    {"enable-transpose", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->enable_transpose); }, nullptr},
    {"transpose", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->transpose); },
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // The getter above still returns the stored number while the feature is off: with
         // transpose 700 and enable_transpose 0, the attribute reads 700 and the query answers
         // "transpose off".
         if (x->enable_transpose != 0)
             maxtmxQueriesFloat(o, x->transpose);
         else
             maxtmxQueriesOnOff(o, false);
     }},
    {"transmode",
     [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesSym(o, maxtmx_symbols().transModes[std::clamp(x->trans_mode, 0, 2)]); },
     nullptr},
    {"mintrans", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->min_trans); }, nullptr},
    {"maxtrans", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->max_trans); }, nullptr},
    {"envpres", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, maxtmxQueriesEnvPres(x) ? 1 : 0); },
     [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesOnOff(o, maxtmxQueriesEnvPres(x)); }},
    {"enable-envtrans", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->enable_envtrans); }, nullptr},
    {"envtrans", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->env_trans); },
     [](_maxtmx* x, MaxtmxAtoms& o) {
         if (x->enable_envtrans != 0)
             maxtmxQueriesFloat(o, x->env_trans);
         else
             maxtmxQueriesOnOff(o, false);
     }},
    {"enable-envscale", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->enable_envscale); }, nullptr},
    {"envscale",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         maxtmxQueriesFloat(o, x->env_scale[0]);
         maxtmxQueriesFloat(o, x->env_scale[1]);
     },
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // The early return keeps "off" the only atom; without it the two stored factors would
         // follow it.
         if (x->enable_envscale == 0) {
             maxtmxQueriesOnOff(o, false);
             return;
         }
         maxtmxQueriesFloat(o, x->env_scale[0]);
         maxtmxQueriesFloat(o, x->env_scale[1]);
     }},
    {"envwarp",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // Points go out interleaved, source before target: (100, 200) and (300, 500) give 100 200
         // 300 500. This reads the main thread's stored list, not the copies handed to the audio
         // thread. A count of 0 gives no atoms, so the query answers with the bare selector.
         for (int32_t i = 0; i < x->env_warp_count; ++i) {
             maxtmxQueriesFloat(o, x->env_warp_source[i]);
             maxtmxQueriesFloat(o, x->env_warp_target[i]);
         }
     },
     nullptr},
    {"envmode",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         const MaxtmxSymbols& sym = maxtmx_symbols();
         // Any stored value other than 1 reads as the first mode name, which keeps the index
         // inside the table. Mode 6 holds a second, separate setting for the filter and appends
         // it, so the reply has two atoms there and one elsewhere.
         maxtmxQueriesSym(o, sym.envModes[x->env_mode == 1 ? 1 : 0]);
         if (x->mode == 6)
             maxtmxQueriesSym(o, sym.envModes[x->filter_env_mode == 1 ? 1 : 0]);
     },
     nullptr},
    {"maxfreq",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         maxtmxQueriesFloat(o, x->max_freq);
         if (x->mode == 6)
             maxtmxQueriesFloat(o, x->filter_max_freq);
     },
     nullptr},
    {"lpcorder",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         maxtmxQueriesLong(o, x->lpc_order);
         if (x->mode == 6)
             maxtmxQueriesLong(o, x->filter_lpc_order);
     },
     nullptr},
    {"enable-remix", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesLong(o, x->enable_remix); }, nullptr},
    {"remix",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         for (const auto& v : x->remix)
             maxtmxQueriesFloat(o, v);
     },
     [](_maxtmx* x, MaxtmxAtoms& o) {
         if (x->enable_remix == 0) {
             maxtmxQueriesOnOff(o, false);
             return;
         }
         for (const auto& v : x->remix)
             maxtmxQueriesFloat(o, v);
     }},
    {"sinmode",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // Derived from the kernel flag word, as no separate field is read; whatever changes
         // CF_VU_RES changes this answer too.
         maxtmxQueriesSym(o, (x->flags & CF_VU_RES) != 0 ? maxtmx_symbols().additive : maxtmx_symbols().vocoder);
     },
     nullptr},
    {"stretch", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->stretch); }, nullptr},
    {"speed", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->speed); }, nullptr},
    {"scaling",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         for (const auto& v : x->cross_scaling)
             maxtmxQueriesFloat(o, v);
     },
     nullptr},
    // The balance is read back from the two target amounts.
    {"balance",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         maxtmxQueriesFloat(o, x->cross_scaling[2]);
         maxtmxQueriesFloat(o, x->cross_scaling[3]);
     },
     nullptr},
    {"qfactor", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->q_factor); }, nullptr},
    {"qexp", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->q_exp); }, nullptr},
    {"phasesync", [](_maxtmx* x, MaxtmxAtoms& o) { maxtmxQueriesFloat(o, x->phase_sync); }, nullptr},
    {"cross",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // The same values as "scaling", "qfactor" and "qexp" joined in that order.
         for (const auto& v : x->cross_scaling)
             maxtmxQueriesFloat(o, v);
         maxtmxQueriesFloat(o, x->q_factor);
         maxtmxQueriesFloat(o, x->q_exp);
     },
     nullptr},
    {"source",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         // Shares its storage with "envscale" but does not look at enable_envscale, so it answers
         // with numbers even where "envscale" says "off".
         maxtmxQueriesFloat(o, x->env_scale[0]);
         maxtmxQueriesFloat(o, x->env_scale[1]);
     },
     nullptr},
    // The morph is read back from the filter factors it set.
    {"filter",
     [](_maxtmx* x, MaxtmxAtoms& o) {
         maxtmxQueriesFloat(o, x->filter_scaling[0]);
         maxtmxQueriesFloat(o, x->filter_scaling[1]);
     },
     nullptr},
};

// Two names are aliases without entries of their own, and they resolve to the entry that holds the
// values. The comparison is case-sensitive, and an unknown name gives null, which both callers
// check.
const MaxtmxQueryEntry* maxtmxQueryFind(const char* name)
{
    if (std::strcmp(name, "params") == 0)
        name = "cross";
    else if (std::strcmp(name, "morph") == 0)
        name = "filter";
    for (const MaxtmxQueryEntry& e : maxtmxQueryEntries)
        if (std::strcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

} // namespace

t_max_err maxtmx_get_attribute(_maxtmx* x, void* attr, long* ac, t_atom** av)
{
    const auto* name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    const MaxtmxQueryEntry* entry = name != nullptr ? maxtmxQueryFind(name->s_name) : nullptr;
    if (entry == nullptr || ac == nullptr || av == nullptr)
        return MAX_ERR_GENERIC;
    MaxtmxAtoms values;
    entry->value(x, values);
    const long n = long(values.size());
    // The caller's array is reused when it has room for n atoms, otherwise a new one is allocated.
    // Room for at least one atom is requested because an empty warp list gives n = 0.
    if (*av == nullptr || *ac < n) {
        *av = static_cast<t_atom*>(sysmem_newptr(long(sizeof(t_atom)) * std::max(n, 1L)));
        // *ac is still untouched here, so a failed allocation reports no new count.
        if (*av == nullptr)
            return MAX_ERR_OUT_OF_MEM;
    }
    std::copy(values.begin(), values.end(), *av);
    *ac = n;
    return MAX_ERR_NONE;
}

// The prefix is optional: "getmaxfreq" and "maxfreq" find the same entry. A name that isn't in the
// table is ignored without a message.
void maxtmx_query(_maxtmx* x, t_symbol* s, long, t_atom*)
{
    // "get<name>" answers "<name> values...".
    const char* name = s->s_name + (std::strncmp(s->s_name, "get", 3) == 0 ? 3 : 0);
    const MaxtmxQueryEntry* entry = maxtmxQueryFind(name);
    if (entry == nullptr)
        return;
    MaxtmxAtoms reply;
    (entry->reply != nullptr ? entry->reply : entry->value)(x, reply);
    // The selector comes from the entry found, not from the message received, so "getparams"
    // answers "cross ..." and "getmorph" answers "filter ...".
    outlet_anything(x->info_outlet, gensym(entry->name), short(reply.size()), reply.data());
}

void maxtmx_reset(_maxtmx* x, t_symbol*, long, t_atom*)
{
    // The request is a flag, not a count: several resets before a block takes it act as one.
    x->reset_request.store(1);
}

void maxtmx_getlatency(_maxtmx* x, t_symbol*, long, t_atom*)
{
    t_atom a;
    // The larger of the two figures is reported: 2048 idle frames against a latency of 1024
    // answers 2048. The explicit template type is there because std::max needs both arguments to
    // have one type.
    atom_setlong(&a, std::max<t_atom_long>(x->idle_frames.load(), maxtmx_get_latency(x)));
    outlet_anything(x->info_outlet, maxtmx_symbols().latency, 1, &a);
}
