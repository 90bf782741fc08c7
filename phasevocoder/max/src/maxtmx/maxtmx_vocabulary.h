#pragma once
// The user vocabulary of the phase-vocoder externals, internal to the layer: the attribute
// setters and getters, the query messages and the value rules they share. maxtmx_class_init
// (maxtmx_attributes.cpp) registers them by mode.
//
// Setters run on the main thread (the attributes are registered to defer a set that arrives on
// another thread): they validate their atoms, post the object's errors, store the value and then
// either mark it for the next block's push or request a re-initialisation. None touches the
// kernel.

#include "maxtmx/maxtmx.h"

// Symbols of the setters, getters and replies, made once.
struct MaxtmxSymbols {
    t_symbol* transModes[3];  // "time", "auto", "freq"
    t_symbol* envModes[2];  // "trueenv", "lpc"
    t_symbol* vocoder;
    t_symbol* additive;
    t_symbol* off;
    t_symbol* on;
    t_symbol* latency;
    t_symbol* reinitialized;
    t_symbol* transpose;
    t_symbol* style;
    t_symbol* text;
    t_symbol* enumStyle;
};
const MaxtmxSymbols& maxtmx_symbols();

// ---- Value rules.
// A number: an integer or float atom that is not NaN; infinities pass when `allowInfinite`.
bool maxtmx_atom_number(const t_atom* a, double& value, bool allowInfinite = true);
// The first atom read by the number rule; false, with "missing or invalid argument for <name>",
// when there is none or it is not a number.
bool maxtmx_first_number(_maxtmx* x, long ac, const t_atom* av, const char* name, double& value,
                         bool allowInfinite = true);
// Clamps to [low, high], posting "argument %s too small (set to %f)" or "... too big ...".
double maxtmx_clamp(_maxtmx* x, const char* name, double value, double low, double high);
// Whether an oversampling factor (within its range) cannot start the mode's kernel: the
// transposition family's kernel takes factors up to tmx_2_99_122::cfTransformMaxOversampling().
// A refused factor is posted with the reason and the factor `kept` instead.
bool maxtmx_oversamp_refused(_maxtmx* x, double factor, double kept);
// The switch value of the first atom: 1, 0 or -1 (none or invalid).
int maxtmx_first_switch(long ac, const t_atom* av);
// A switch symbol: a symbol atom that maxtmx_get_boolean reads as on or off.
bool maxtmx_is_switch_symbol(const t_atom* a);

// ---- Switches shared by several setters (transposition family): store, keep the flag bits,
// mark the push.
void maxtmx_switch_transpose(_maxtmx* x, bool on);
void maxtmx_switch_envtrans(_maxtmx* x, bool on);
void maxtmx_switch_envscale(_maxtmx* x, bool on);
void maxtmx_switch_remix(_maxtmx* x, bool on);
void maxtmx_switch_envpres(_maxtmx* x, bool on);
// True while creation attributes are applied to an object of the transposition family.
bool maxtmx_creation_switch_on(const _maxtmx* x);
// Tells, once per range, that the stored transposition lies outside "mintrans" .. "maxtrans" and
// that the blocks apply the nearest end of the range (transposition family, after creation).
void maxtmx_tell_transpose_clamp(_maxtmx* x);

// Attribute accessors have the host's forms.
typedef t_max_err (*maxtmx_setter)(_maxtmx* x, void* attr, long ac, t_atom* av);
typedef t_max_err (*maxtmx_getter)(_maxtmx* x, void* attr, long* ac, t_atom** av);

// ---- Setters of every mode (maxtmx_setters_common.cpp).
t_max_err maxtmx_set_channels(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_windowsize(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_fftover(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_oversamp(_maxtmx* x, void*, long ac, t_atom* av);
// Modes 0 and 1.
t_max_err maxtmx_set_audio(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_bufferindex(_maxtmx* x, void*, long ac, t_atom* av);
void maxtmx_set_message(_maxtmx* x, t_symbol* s, long ac, t_atom* av);
t_max_err maxtmx_notify(_maxtmx* x, t_symbol* s, t_symbol* msg, void* sender, void* data);
// Modes 0 and 3.
t_max_err maxtmx_set_stretch_attr(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_speed(_maxtmx* x, void*, long ac, t_atom* av);

// ---- Setters of the transposition family (maxtmx_setters_transposition.cpp).
t_max_err maxtmx_set_transients(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_shapeinv(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_stereopres(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_enable_transpose(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_transpose(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_transmode(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_mintrans(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_maxtrans(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_envpres(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_enable_envtrans(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_envtrans(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_enable_remix(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_remix(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_sinmode(_maxtmx* x, void*, long ac, t_atom* av);

// ---- Envelope setters (maxtmx_setters_envelope.cpp); "envmode", "maxfreq" and "lpcorder" serve
// mode 6 too.
t_max_err maxtmx_set_enable_envscale(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_envscale(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_envwarp(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_envmode(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_maxfreq(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_lpcorder(_maxtmx* x, void*, long ac, t_atom* av);

// ---- Cross synthesis (mode 5) and source-filter (mode 6) setters (maxtmx_setters_cross.cpp).
t_max_err maxtmx_set_scaling(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_balance(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_qfactor(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_qexp(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_phasesync(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_cross(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_params(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_source(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_filter(_maxtmx* x, void*, long ac, t_atom* av);
t_max_err maxtmx_set_morph(_maxtmx* x, void*, long ac, t_atom* av);

// ---- Attribute getter (maxtmx_queries.cpp): the stored value of the attribute named by `attr`,
// in the attribute's type; every attribute of the layer is read through it.
t_max_err maxtmx_get_attribute(_maxtmx* x, void* attr, long* ac, t_atom** av);

// ---- Messages (maxtmx_queries.cpp). Each query answers out of the message outlet with the
// attribute's name as selector.
void maxtmx_reset(_maxtmx* x, t_symbol* s, long ac, t_atom* av);
void maxtmx_getlatency(_maxtmx* x, t_symbol* s, long ac, t_atom* av);
// The query of an attribute: its reply, by name ("getwindowsize" answers for "windowsize").
void maxtmx_query(_maxtmx* x, t_symbol* s, long ac, t_atom* av);
