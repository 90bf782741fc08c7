// Registration of the vocabulary on a class of the phase-vocoder layer, by mode: the attributes
// with their types, storage and inspector settings, the query messages and the plain messages.
// Once per class, on the main thread, before the class is registered.

#include "maxtmx/maxtmx_vocabulary.h"

#include "modules/show_version.h"

#include <cstddef>

namespace {

// The record is not standard-layout (it holds atomics), but it has no virtual member or base:
// offsetof gives the field's place, which the host keeps as the attribute's storage.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MAXTMX_FIELD(member) long(offsetof(_maxtmx, member))

// One attribute: Max type, storage, setter and inspector settings (null: none).
struct MaxtmxAttrSpec {
    // The name is both the attribute's message and the key by which its inspector settings are
    // attached after registration.
    const char* name;
    const char* type;
    // Attributes that do not map directly onto one field of the record point at `scratch`. Several
    // share that slot, so it cannot be read as the current value of any one of them.
    long offset;
    maxtmx_setter set;
    // Passed to the host as a single translated symbol, so it may contain spaces. Null leaves the
    // attribute without a label.
    const char* label;
    const char* style;  // "onoff" or "enum"
    // Parsed into separate atoms at the spaces, so each choice must be one word: "time auto freq"
    // gives three menu entries.
    const char* enumvals;
    // Inspector position, written as text because the host parses it. It is not used for an
    // attribute that is registered invisible.
    const char* order;
    bool paint;
    // Hides the attribute from the inspector only; it can still be set by message or as a creation
    // argument.
    bool invisible;
};

// Registered for each mode. The channel count is hidden from the inspector: tramel.trans~, for
// one, builds its inlets and outlets from it once, at creation.
const MaxtmxAttrSpec maxtmxCommonAttrs[] = {
    {"channels", "long", MAXTMX_FIELD(channels), maxtmx_set_channels, nullptr, nullptr, nullptr, nullptr, false, true},
    {"windowsize", "long", MAXTMX_FIELD(window_size), maxtmx_set_windowsize, "Window Size", nullptr, nullptr, "2",
     false, false},
    {"fftover", "long", MAXTMX_FIELD(fft_over), maxtmx_set_fftover, "Frequency Oversampling", nullptr, nullptr, "3",
     false, false},
    {"oversamp", "float64", MAXTMX_FIELD(over_samp), maxtmx_set_oversamp, "Oversampling Factor", nullptr, nullptr, "4",
     false, false},
};

// For modes 0 and 1, whose sound comes from a stored source. Orders 900 and 910 place these after
// the family entries (100 to 402) and before the stretch or speed entry at 1000.
const MaxtmxAttrSpec maxtmxSourceAttrs[] = {
    {"audio", "symbol", MAXTMX_FIELD(source.trackName), maxtmx_set_audio, "Tesk Audio Track Name", nullptr, nullptr,
     "900", false, false},
    {"bufferindex", "long", MAXTMX_FIELD(source.bufferIndex), maxtmx_set_bufferindex, "Tesk Audio Buffer Index",
     nullptr, nullptr, "910", false, false},
};

// For modes 0 to 4. The orders run in hundreds by subject: preservation from 100, transposition
// from 200, envelope from 300, remixing from 400; a new entry fits into its group without
// renumbering the others.
const MaxtmxAttrSpec maxtmxFamilyAttrs[] = {
    {"transients", "long", MAXTMX_FIELD(transients), maxtmx_set_transients, "Enable Transient Preservation", "onoff",
     nullptr, "100", false, false},
    {"shapeinv", "long", MAXTMX_FIELD(shape_inv), maxtmx_set_shapeinv, "Enable Wave Form Preservation", "onoff",
     nullptr, "101", false, false},
    {"stereopres", "long", MAXTMX_FIELD(stereo_pres), maxtmx_set_stereopres, "Enable Stereo Preservation", "onoff",
     nullptr, "102", false, false},
    {"enable-transpose", "long", MAXTMX_FIELD(enable_transpose), maxtmx_set_enable_transpose, "Enable Transposition",
     "onoff", nullptr, "200", true, false},
    {"transpose", "float64", MAXTMX_FIELD(transpose), maxtmx_set_transpose, "Transposition", nullptr, nullptr, "201",
     true, false},
    {"transmode", "symbol", MAXTMX_FIELD(scratch), maxtmx_set_transmode, "Transposition Mode", "enum",
     "time auto freq", "202", false, false},
    {"mintrans", "float64", MAXTMX_FIELD(min_trans), maxtmx_set_mintrans, "Minimum Transposition", nullptr, nullptr,
     "203", false, false},
    {"maxtrans", "float64", MAXTMX_FIELD(max_trans), maxtmx_set_maxtrans, "Maximum Transposition", nullptr, nullptr,
     "204", false, false},
    {"envpres", "atom_long", MAXTMX_FIELD(scratch), maxtmx_set_envpres, "Enable Envelope Preservation", "onoff",
     nullptr, "300", false, false},
    {"enable-envtrans", "long", MAXTMX_FIELD(enable_envtrans), maxtmx_set_enable_envtrans,
     "Enable Envelope Transposition", "onoff", nullptr, "301", true, false},
    {"envtrans", "float64", MAXTMX_FIELD(env_trans), maxtmx_set_envtrans, "Envelope Transposition", nullptr, nullptr,
     "302", false, false},
    {"enable-envscale", "long", MAXTMX_FIELD(enable_envscale), maxtmx_set_enable_envscale, "Enable Envelope Scaling",
     nullptr, nullptr, "303", true, false},
    {"envscale", "float64", MAXTMX_FIELD(scratch), maxtmx_set_envscale, "Envelope Scaling Factor", nullptr, nullptr,
     "304", false, false},
    {"envwarp", "float64", MAXTMX_FIELD(scratch), maxtmx_set_envwarp, "Envelope Warping BPF", nullptr, nullptr, "305",
     false, false},
    {"envmode", "symbol", MAXTMX_FIELD(scratch), maxtmx_set_envmode, "Spectral Envelope Mode", "enum", "trueenv lpc",
     "306", false, false},
    {"maxfreq", "float64", MAXTMX_FIELD(scratch), maxtmx_set_maxfreq, "True Envelope Maximum Frequency", nullptr,
     nullptr, "307", false, false},
    {"lpcorder", "atom_long", MAXTMX_FIELD(scratch), maxtmx_set_lpcorder, "LPC Order", nullptr, nullptr, "308", false,
     false},
    {"enable-remix", "long", MAXTMX_FIELD(enable_remix), maxtmx_set_enable_remix, "Enable Remixing", "onoff", nullptr,
     "400", true, false},
    {"remix", "float64", MAXTMX_FIELD(scratch), maxtmx_set_remix, "Remixing Parameters", nullptr, nullptr, "401", false,
     false},
    {"sinmode", "symbol", MAXTMX_FIELD(scratch), maxtmx_set_sinmode, "Sinusoids Remix Mode", "enum",
     "vocoder additive", "402", false, false},
};

// Modes 0 and 3: the visible one of the two gets the order, the other is hidden.
const MaxtmxAttrSpec maxtmxStretchAttr = {"stretch", "float64", MAXTMX_FIELD(stretch), maxtmx_set_stretch_attr,
                                          "Time-Streching Factor", nullptr, nullptr, "1000", false, false};
// It shares order 1000 with stretch because only one of the two is shown in a class. The final
// false in both records is not consulted: the registration passes the visibility as an argument.
const MaxtmxAttrSpec maxtmxSpeedAttr = {"speed", "float64", MAXTMX_FIELD(speed), maxtmx_set_speed, "Speed Factor",
                                        nullptr, nullptr, "1000", false, false};

// For mode 5. "transients" repeats a family name with the same field and setter, which cannot
// clash because no class receives both tables. The hidden entries carry neither label nor order.
const MaxtmxAttrSpec maxtmxCrossAttrs[] = {
    {"transients", "long", MAXTMX_FIELD(transients), maxtmx_set_transients, "Transient Preservation", nullptr,
     nullptr, "100", false, false},
    {"scaling", "float64", MAXTMX_FIELD(scratch), maxtmx_set_scaling, "Amplitude/Frequency Scaling", nullptr, nullptr,
     "101", false, false},
    {"balance", "float64", MAXTMX_FIELD(scratch), maxtmx_set_balance, nullptr, nullptr, nullptr, nullptr, false, true},
    {"qfactor", "float64", MAXTMX_FIELD(q_factor), maxtmx_set_qfactor, "Q-Factor", nullptr, nullptr, "102", false,
     false},
    {"qexp", "float64", MAXTMX_FIELD(q_exp), maxtmx_set_qexp, "Q-Exponent", nullptr, nullptr, "103", false, false},
    {"phasesync", "float64", MAXTMX_FIELD(phase_sync), maxtmx_set_phasesync, "Phase Syncronisation Threshold",
     nullptr, nullptr, "104", false, false},
    {"cross", "float64", MAXTMX_FIELD(scratch), maxtmx_set_cross, nullptr, nullptr, nullptr, nullptr, false, true},
    {"params", "float64", MAXTMX_FIELD(scratch), maxtmx_set_params, nullptr, nullptr, nullptr, nullptr, false, true},
};

// For mode 6. The setters of "envmode", "maxfreq" and "lpcorder" are the very functions the family
// table uses, so a change to one of them affects modes 0 to 4 as well.
const MaxtmxAttrSpec maxtmxSourceFilterAttrs[] = {
    {"source", "float64", MAXTMX_FIELD(scratch), maxtmx_set_source, "Source Scaling", nullptr, nullptr, "100", false,
     false},
    {"filter", "float64", MAXTMX_FIELD(scratch), maxtmx_set_filter, "Filter Scaling", nullptr, nullptr, "101", false,
     false},
    {"morph", "float64", MAXTMX_FIELD(scratch), maxtmx_set_morph, nullptr, nullptr, nullptr, nullptr, false, true},
    {"envmode", "symbol", MAXTMX_FIELD(scratch), maxtmx_set_envmode, "Spectral Envelope Estimation Mode", nullptr,
     nullptr, "102", false, false},
    {"maxfreq", "float64", MAXTMX_FIELD(scratch), maxtmx_set_maxfreq, "True Envelope Maximum Frequency", nullptr,
     nullptr, "103", false, false},
    {"lpcorder", "atom_long", MAXTMX_FIELD(scratch), maxtmx_set_lpcorder, "LPC Order", nullptr, nullptr, "104", false,
     false},
};

#undef MAXTMX_FIELD
#pragma GCC diagnostic pop

// The names in these lists are all bound to one handler, which can tell them apart by the message
// symbol the host passes along with the arguments.
const char* const maxtmxCommonQueries[] = {"getchannels", "getwindowsize", "getfftover", "getoversamp"};
const char* const maxtmxFamilyQueries[] = {
    "gettransients", "getshapeinv", "getstereopres", "gettranspose", "gettransmode",
    "getmintrans",   "getmaxtrans", "getenvpres",    "getenvtrans",  "getenvscale",
    "getenvmode",    "getmaxfreq",  "getlpcorder",   "getremix",     "getsinmode",
};
// The hidden attributes "balance", "cross" and "params" have no query of this kind.
const char* const maxtmxCrossQueries[] = {"gettransients", "getscaling", "getqfactor", "getqexp", "getphasesync"};
// "morph", the hidden attribute of this mode, is likewise left out.
const char* const maxtmxSourceFilterQueries[] = {"getsource", "getfilter", "getenvmode", "getmaxfreq", "getlpcorder"};

// Every set may arrive on the scheduler thread; the host runs it on the main thread, where the
// layer's re-initialisation requests and the stored warp list live.
void maxtmxAddAttr(t_class* c, const MaxtmxAttrSpec& a, bool invisible)
{
    // The attribute must be on the class before the settings below, which find it by name. The
    // deferral flag covers sets only: the getter runs on whichever thread asks.
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), ATTR_SET_DEFER_LOW, (method)maxtmx_get_attribute,
                                     (method)a.set, a.offset));
    // The "s" format hands over the label as one symbol; the parsing call used for the other
    // settings would split "Window Size" into two atoms.
    if (a.label != nullptr)
        class_attr_addattr_format(c, a.name, "label", gensym("symbol"), 0, "s", gensym_tr(a.label));
    if (a.style != nullptr)
        class_attr_addattr_parse(c, a.name, "style", gensym("symbol"), 0, a.style);
    if (a.enumvals != nullptr)
        class_attr_addattr_parse(c, a.name, "enumvals", gensym("atom"), 0, a.enumvals);
    // Marks the attribute as one whose change makes the host redraw the object's box.
    if (a.paint)
        class_attr_addattr_parse(c, a.name, "paint", gensym("long"), 0, "1");
    // Tests the argument, not the record's own flag, so that one record can be shown in one mode
    // and hidden in another.
    if (invisible)
        class_attr_addattr_parse(c, a.name, "invisible", gensym("long"), 0, "1");
    else if (a.order != nullptr)
        class_attr_addattr_parse(c, a.name, "order", gensym("long"), 0, a.order);
}

// Taking the table by reference lets the compiler deduce its length, so entries can be added
// without keeping a count. A plain pointer would not match.
template <size_t N>
void maxtmxAddAttrs(t_class* c, const MaxtmxAttrSpec (&attrs)[N])
{
    for (const MaxtmxAttrSpec& a : attrs)
        maxtmxAddAttr(c, a, a.invisible);
}

// Registers each name with A_GIMME, so a query is accepted with any arguments.
template <size_t N>
void maxtmxAddQueries(t_class* c, const char* const (&names)[N])
{
    for (const char* name : names)
        class_addmethod(c, (method)maxtmx_query, name, A_GIMME, 0);
}

} // namespace

// Builds the class in layers: what all modes share, then the tables the mode calls for. Mode 0
// gets the common, source and family tables plus stretch and speed; mode 4 the common and family
// tables; mode 5 the common and cross tables. A mode outside 0 to 6 ends up with the common part
// alone. The caller still has to add its "dsp64" method and register the class afterwards.
int maxtmx_class_init(t_class* c, int mode)
{
    // One neutral line per class: its name and the kernel's version.
    const t_symbol* name = class_nameget(c);
    // The fallback table has seven entries, so an index outside 0 to 6 is replaced by 4: mode 9
    // would print the name of entry 4.
    const char* className = name != nullptr ? name->s_name
                                            : maxtmx_module_names[(mode >= 0 && mode <= 6) ? mode : 4];
    post("%s version %s", className, TMX_VERSION);

    maxtmx_symbols();
    // Has to stay ahead of the first attribute, as the hook's contract requires.
    class_initZorvoMax(c);

    maxtmxAddAttrs(c, maxtmxCommonAttrs);
    maxtmxAddQueries(c, maxtmxCommonQueries);
    class_addmethod(c, (method)maxtmx_reset, "reset", A_GIMME, 0);
    // Has a handler of its own, as latency is not an attribute but a figure computed when the
    // kernel handle is made.
    class_addmethod(c, (method)maxtmx_getlatency, "getlatency", A_GIMME, 0);

    if (mode == 0 || mode == 1) {
        // A_CANT keeps users from sending "notify" from a patch; the host calls it itself when an
        // object this one is attached to reports a change.
        class_addmethod(c, (method)maxtmx_notify, "notify", A_CANT, 0);
        class_addmethod(c, (method)maxtmx_set_message, "set", A_GIMME, 0);
        maxtmxAddAttrs(c, maxtmxSourceAttrs);
    }
    if (mode >= 0 && mode <= 4) {
        maxtmxAddAttrs(c, maxtmxFamilyAttrs);
        maxtmxAddQueries(c, maxtmxFamilyQueries);
    }
    // Both names are registered in both modes, so either can be set by message; the flag decides
    // which one the inspector shows. Mode 0 hides speed and mode 3 hides stretch. Only stretch has
    // a query message.
    if (mode == 0 || mode == 3) {
        maxtmxAddAttr(c, maxtmxStretchAttr, mode == 3);
        maxtmxAddAttr(c, maxtmxSpeedAttr, mode == 0);
        class_addmethod(c, (method)maxtmx_query, "getstretch", A_GIMME, 0);
    }
    if (mode == 5) {
        maxtmxAddAttrs(c, maxtmxCrossAttrs);
        maxtmxAddQueries(c, maxtmxCrossQueries);
    }
    if (mode == 6) {
        maxtmxAddAttrs(c, maxtmxSourceFilterAttrs);
        maxtmxAddQueries(c, maxtmxSourceFilterQueries);
    }
    // A non-zero result is what tells tramel.trans~ to go on and register its class; on 0 it would
    // leave the class unregistered.
    return 1;
}
