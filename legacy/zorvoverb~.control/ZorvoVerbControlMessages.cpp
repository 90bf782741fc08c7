// The control's attribute setters and messages: counts fixed once created, window options at
// once, reverberation and filter parameters checked here and handed to the main thread.
#include "ZorvoVerbControl.h"

#include "MaxMspJuceWindowManager.h"
#include "VortaCoordinates.h"
#include "VortaViewerObject.h"
#include "ZorvoMaxAtoms.h"
#include "editor/ZorvoVerbComponent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace legacy {

namespace {

// A getname that returns null becomes an empty string, so the strcmp chains in the setters always
// get a valid pointer and such an attribute ends in their "unknown attribute" branch.
const char* controlAttrName(t_object* attr) {
    auto* const name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    return name != nullptr ? name->s_name : "";
}

// Both atom types count as numbers, so "gains 0 -6 0 0" and "gains 0. -6. 0. 0." are read alike.
bool controlIsNumber(const t_atom& a) { return atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT; }

// Reads argv[from] to argv[from + n - 1] without knowing argc. Callers must test argc first, as
// the parser does on the left of each &&.
bool controlAllNumbers(const t_atom* argv, long from, long n) {
    for (long i = from; i < from + n; ++i)
        if (!controlIsNumber(argv[i])) return false;
    return true;
}

// These clamps let NaN through, since every comparison with NaN is false and std::max and std::min
// then return their first argument. That is why callers run controlFinite on the value first.
float controlGain(float db) { return std::min(std::max(db, -30.0f), 30.0f); }
float controlOverall(float db) { return std::min(std::max(db, -60.0f), 10.0f); }
float controlFrequency(float hz) { return std::min(std::max(hz, 20.0f), 20000.0f); }

// A value that is not a number takes the range's lower bound (infinities meet the clamps).
float controlFinite(float v, float low) { return std::isnan(v) ? low : v; }

// A window coordinate that is not finite reads as 0.
float controlPixel(float v) { return std::isfinite(v) ? v : 0.0f; }

void controlNotify(zorvoverb_control_t* x) { vorta_viewer_notify(&x->viewer); }

// The stored count of a created object cannot change.
void controlCount(zorvoverb_control_t* x, long& stored, long value, const char* what) {
    // While created is 0, the box's arguments may still set the count freely.
    if (x->created == 0) {
        stored = value;
        return;
    }
    // Repeating the stored count is silent. With 3 sources, "numsources 3" does nothing, while
    // "numsources 4" posts the error and leaves 3 in place.
    if (value != stored) object_error(&x->viewer.ob, "could not dynamically change number of %s", what);
}

// One row of a message's keyword table: the word the user types and the name of the parameter
// message it turns into.
struct ControlKeyword {
    const char* keyword;
    const char* parameter;
};

// The keyword form "<message> <keyword> <number>": forwards the parameter with the number.
bool controlForwardKeyword(zorvoverb_control_t* x, long argc, const t_atom* argv, const ControlKeyword* table,
                           size_t n) {
    // False means only that this form did not match. Nothing has been posted or queued, so the
    // caller can still try another form or refuse the message.
    if (!zorvomax_check_atoms("sn", argv, argc, 0)) return false;
    const char* keyword = atom_getsym(&argv[0])->s_name;
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(keyword, table[i].keyword) == 0) {
            // Only the number travels on, under the parameter's name: "early start 20" is queued
            // as "early_start" with the single atom 20.
            zorvoverb_control_defer_msg(x, gensym(table[i].parameter), 1, &argv[1]);
            return true;
        }
    return false;
}

// The message name picks the slot, and a name other than room, early or cluster falls to slot 0,
// which serves "direct". The reference is to the object's own storage, so a successful parse
// changes it in place.
zorvodsp::HLShelfParameters& controlWorkingFilter(zorvoverb_control_t* x, t_symbol* s) {
    const char* name = s->s_name;
    if (std::strcmp(name, "room") == 0) return x->workingfilters[1];
    if (std::strcmp(name, "early") == 0) return x->workingfilters[2];
    if (std::strcmp(name, "cluster") == 0) return x->workingfilters[3];
    return x->workingfilters[0];
}

// The forms a filter message takes, for its refusal.
constexpr const char* kFilterForms =
    "6 numbers, hlshelf or params and 6, gains and 4, freqs and 2, or G0, g0, Gl, gl, Gm, gm, Gh, gh, fl or fh and 1 "
    "expected";

// The last step for the four filter messages: parse into the working filter, then either queue the
// message with its atoms unchanged or refuse it.
void controlFilterForm(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv, const char* error,
                       const char* forms = kFilterForms) {
    if (vorta_parse_hlshelf_message(controlWorkingFilter(x, s), argc, argv))
        zorvoverb_control_defer_msg(x, s, argc, argv);
    else
        zorvoverb_control_refuse(x, argc, argv, error, argc >= 1 && atom_gettype(&argv[0]) == A_SYM ? 1 : 0, forms);
}

}  // namespace

// Posts a refusal with the most specific reason available. Atoms from index first on are searched
// for a bad number, and the text found replaces the general reason. Callers pass 1 for first when
// a keyword leads, so that the keyword itself is not taken for a bad number.
void zorvoverb_control_refuse(zorvoverb_control_t* x, long argc, const t_atom* argv, const char* message, long first,
                              const char* reason) {
    // With nothing after the keyword there is nothing to search, and the empty string selects the
    // general reason.
    const std::string bad = argc > first ? vorta_bad_number_text(argc - first, argv + first) : std::string();
    vorta_refuse_with_reason(x, argc, argv, message, bad.empty() ? reason : bad.c_str());
}

// Tries the forms from the longest to the shortest. Partial forms write only their own fields, so
// the rest of p keeps its earlier values, and a false return leaves p untouched. Atoms beyond the
// matched form are ignored.
bool vorta_parse_hlshelf_message(zorvodsp::HLShelfParameters& p, long argc, const t_atom* argv) {
    auto value = [argv](long i) { return zorvomax_atom_getnumber(&argv[i], 0.0f); };
    const bool keyed = argc >= 1 && atom_gettype(&argv[0]) == A_SYM;
    const char* keyword = keyed ? atom_getsym(&argv[0])->s_name : "";
    auto is = [keyword](const char* k) { return std::strcmp(keyword, k) == 0; };
    // The number of numeric atoms decides the form before the keyword is looked at. "gains 0 0 0 0
    // 500" is accepted with 500 ignored, but "gains 0 0 0 0 500 4000" has six numbers, lands here
    // and is refused.
    if (keyed && argc >= 7 && controlAllNumbers(argv, 1, 6)) {
        if (!is("hlshelf") && !is("params")) return false;
        p.gain = controlOverall(controlFinite(value(1), -60.0f));
        p.lowGain = controlGain(controlFinite(value(2), -30.0f));
        p.midGain = controlGain(controlFinite(value(3), -30.0f));
        p.highGain = controlGain(controlFinite(value(4), -30.0f));
        p.lowFrequency = controlFrequency(controlFinite(value(5), 20.0f));
        p.highFrequency = controlFrequency(controlFinite(value(6), 20.0f));
        return true;
    }
    // The bare form without a keyword, in the same order of values but starting at index 0. A
    // leading symbol fails the number check, so keyed messages go on to the shorter forms.
    if (argc >= 6 && controlAllNumbers(argv, 0, 6)) {
        p.gain = controlOverall(controlFinite(value(0), -60.0f));
        p.lowGain = controlGain(controlFinite(value(1), -30.0f));
        p.midGain = controlGain(controlFinite(value(2), -30.0f));
        p.highGain = controlGain(controlFinite(value(3), -30.0f));
        p.lowFrequency = controlFrequency(controlFinite(value(4), 20.0f));
        p.highFrequency = controlFrequency(controlFinite(value(5), 20.0f));
        return true;
    }
    // Sets the four gains and leaves both frequencies as they were.
    if (keyed && argc >= 5 && controlAllNumbers(argv, 1, 4)) {
        if (!is("gains")) return false;
        p.gain = controlOverall(controlFinite(value(1), -60.0f));
        p.lowGain = controlGain(controlFinite(value(2), -30.0f));
        p.midGain = controlGain(controlFinite(value(3), -30.0f));
        p.highGain = controlGain(controlFinite(value(4), -30.0f));
        return true;
    }
    // Sets the two frequencies and leaves the gains as they were. Two numbers after another
    // keyword, as in "fl 100 200", are refused here and never reach the single value form.
    if (keyed && argc >= 3 && controlAllNumbers(argv, 1, 2)) {
        if (!is("freqs")) return false;
        p.lowFrequency = controlFrequency(controlFinite(value(1), 20.0f));
        p.highFrequency = controlFrequency(controlFinite(value(2), 20.0f));
        return true;
    }
    if (keyed && argc >= 2 && controlAllNumbers(argv, 1, 1)) {
        float v = value(1);
        // Case matters: the lower case g names take a linear ratio, the upper case G names take
        // decibels, and fl and fh take a frequency as it is.
        const bool ratio = is("g0") || is("gl") || is("gm") || is("gh");
        // Converts a power ratio to decibels: 0.5 gives about -3.01. The floor at FLT_EPSILON
        // keeps log10 away from zero and negative input. A ratio of 0 gives about -69.2, which the
        // clamps below raise to -60 for the overall gain or -30 for a band.
        if (ratio) v = 10.0f * std::log10(std::max(controlFinite(v, 0.0f), FLT_EPSILON));
        if (is("G0") || is("g0")) {
            p.gain = controlOverall(controlFinite(v, -60.0f));
        } else if (is("Gl") || is("gl")) {
            p.lowGain = controlGain(controlFinite(v, -30.0f));
        } else if (is("Gm") || is("gm")) {
            p.midGain = controlGain(controlFinite(v, -30.0f));
        } else if (is("Gh") || is("gh")) {
            p.highGain = controlGain(controlFinite(v, -30.0f));
        } else if (is("fl")) {
            p.lowFrequency = controlFrequency(controlFinite(v, 20.0f));
        } else if (is("fh")) {
            p.highFrequency = controlFrequency(controlFinite(v, 20.0f));
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// Handles each attribute in one of three ways: counts are stored only during creation, window
// options are stored and applied at once, and sound parameters are queued. It returns MAX_ERR_NONE
// in every case, so a rejected value or unknown name shows only as a posted error or as no change.
t_max_err zorvoverb_control_attr_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv) {
    if (argc <= 0 || argv == nullptr) return MAX_ERR_NONE;
    const char* name = controlAttrName(attr);
    auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
    vorta_viewer_t* v = &x->viewer;
    // Read before the name is known, but used only by the three count branches.
    const long first = static_cast<long>(atom_getlong(&argv[0]));
    if (is("numsources")) {
        const bool before = x->created == 0;
        controlCount(x, v->numsources, first, "sources");
        if (before) {
            // The array lengths follow the source count, with three coordinates and four colour
            // values each: 3 sources give 9 and 12. They must change together with numsources,
            // before the viewers are notified.
            v->sourcespositionscount = 3 * v->numsources;
            v->sourcecolorcount = 4 * v->numsources;
            controlNotify(x);
        }
    } else if (is("numspeakers")) {
        const bool before = x->created == 0;
        controlCount(x, v->numspeakers, first, "speakers");
        if (before) {
            v->speakerspositionscount = 3 * v->numspeakers;
            controlNotify(x);
        }
    } else if (is("numinternals")) {
        controlCount(x, x->numinternals, first, "internal channels");
    } else if (is("windowtitle")) {
        // A title that is not a symbol is dropped silently and the old one stays.
        if (atom_gettype(&argv[0]) != A_SYM) return MAX_ERR_NONE;
        x->windowtitle = atom_getsym(&argv[0]);
        // The stored field is written first, so the title is kept even when there is no window
        // manager to apply it to.
        if (x->windowmanager != nullptr) x->windowmanager->SetWindowTitle(x->windowtitle->s_name);
    } else if (is("windowtopleft")) {
        x->windowtopleft[0] = controlPixel(zorvomax_atom_getnumber(&argv[0], 0.0f));
        // A single coordinate sets the vertical one to 0: "windowtopleft 100" moves the window to
        // 100, 0.
        x->windowtopleft[1] = argc > 1 ? controlPixel(zorvomax_atom_getnumber(&argv[1], 0.0f)) : 0.0f;
        if (x->windowmanager != nullptr)
            x->windowmanager->changeWindowTopLeftPoint(x->windowtopleft[0], x->windowtopleft[1]);
    } else if (is("windowmoveable")) {
        x->windowmoveable = zorvomax_atom_getbool(&argv[0]);
        if (x->windowmanager != nullptr) x->windowmanager->SetMoveable(x->windowmoveable != 0);
    } else if (is("direct") || is("room") || is("early") || is("cluster") || is("gain") || is("tr0") || is("trl") ||
               is("trm") || is("trh") || is("fl") || is("fh") || is("early_start") || is("early_end") ||
               is("early_distr") || is("early_shape") || is("early_width") || is("cluster_start") ||
               is("cluster_end") || is("cluster_distr") || is("reverb_start") || is("modaldensity") ||
               is("roomairabsorption") || is("roomairrolloff") || is("infinite") || is("timestructure")) {
        // Nothing is stored here. The atoms are queued as they arrived, under the attribute's own
        // name.
        zorvoverb_control_defer_msg(x, gensym(name), argc, argv);
    } else {
        object_error(&v->ob, "unknown attribute %s", name);
    }
    return MAX_ERR_NONE;
}

t_max_err zorvoverb_control_render_attr_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv) {
    if (argc <= 0 || argv == nullptr) return MAX_ERR_NONE;
    const char* name = controlAttrName(attr);
    // Any nonzero integer is stored as 1, so 5 reads back as 1.
    const long on = atom_getlong(&argv[0]) != 0 ? 1 : 0;
    if (std::strcmp(name, "showfps") == 0) {
        x->showfps = on;
        if (x->editor != nullptr) x->editor->SetShowRenderTime(on != 0);
    } else if (std::strcmp(name, "useopengl") == 0) {
        x->useopengl = on;
        if (x->editor != nullptr) x->editor->SetUseOpenGL(on != 0);
    } else
        object_error(&x->viewer.ob, "unknown attribute %s", name);
    controlNotify(x);
    return MAX_ERR_NONE;
}

// The arguments are unnamed because they are ignored: whatever value is sent, display stays 1.
t_max_err zorvoverb_control_display_set(zorvoverb_control_t* x, t_object*, long, t_atom*) {
    x->viewer.display = 1;  // the scene always goes to the main thread
    return MAX_ERR_NONE;
}

// As with display, the value sent is ignored and defer stays 1.
t_max_err zorvoverb_control_defer_set(zorvoverb_control_t* x, t_object*, long, t_atom*) {
    x->viewer.defer = 1;
    return MAX_ERR_NONE;
}

void zorvoverb_control_source(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_source_or_refuse(&x->viewer, x, s, argc, argv);
}

void zorvoverb_control_speakers(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_speakers(&x->viewer, s, argc, argv);
}

void zorvoverb_control_speaker(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_speaker(&x->viewer, s, argc, argv);
}

// Shared by "room" and "direct". The name in s picks both the working filter and the refusal text,
// so it must be passed on unchanged.
void zorvoverb_control_filter(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    controlFilterForm(x, s, argc, argv, std::strcmp(s->s_name, "room") == 0 ? "invalid message : room"
                                                                              : "invalid message : direct");
}

// The keyword table comes first because the filter parser does not know these words and would
// refuse "early start 20". Words missing from the table, such as "gains" or "fl", fall through to
// the filter forms.
void zorvoverb_control_early(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    static const ControlKeyword keywords[] = {{"start", "early_start"}, {"end", "early_end"},
                                              {"distr", "early_distr"}, {"width", "early_width"},
                                              {"shape", "early_shape"}};
    if (!controlForwardKeyword(x, argc, argv, keywords, std::size(keywords)))
        controlFilterForm(x, s, argc, argv, "invalid message : early",
                          "start, end, distr, width or shape and a number, or a filter setting expected");
}

// Works as "early" does, with fewer keywords: "cluster width 1" matches neither the table nor a
// filter form and is refused.
void zorvoverb_control_cluster(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    static const ControlKeyword keywords[] = {
        {"start", "cluster_start"}, {"end", "cluster_end"}, {"distr", "cluster_distr"}};
    if (!controlForwardKeyword(x, argc, argv, keywords, std::size(keywords)))
        controlFilterForm(x, s, argc, argv, "invalid message : cluster",
                          "start, end or distr and a number, or a filter setting expected");
}

// There is no filter behind this message, so whatever misses the table is refused. Here fl and fh
// name reverberation parameters, whereas "early fl 300" sets a frequency of the early filter.
void zorvoverb_control_reverb(zorvoverb_control_t* x, t_symbol*, long argc, t_atom* argv) {
    static const ControlKeyword keywords[] = {
        {"start", "reverb_start"}, {"gain", "gain"}, {"tr0", "tr0"}, {"trl", "trl"}, {"trm", "trm"},
        {"trh", "trh"}, {"fl", "fl"}, {"fh", "fh"}, {"air", "roomairabsorption"}, {"airfreq", "roomairrolloff"},
        {"modaldensity", "modaldensity"}, {"infinite", "infinite"}};
    if (!controlForwardKeyword(x, argc, argv, keywords, std::size(keywords)))
        zorvoverb_control_refuse(x, argc, argv, "invalid message : reverb", 1,
                                 "start, gain, tr0, trl, trm, trh, fl, fh, air, airfreq, modaldensity or infinite and a "
                                 "number expected");
}

// A room size is a number: an int is taken as a float is, as every float setter of the control
// takes it.
void zorvoverb_control_roomsize(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv) {
    // No keyword leads this message, so on refusal the search for a bad number starts at atom 0.
    if (zorvomax_check_atoms("n", argv, argc, 0))
        zorvoverb_control_defer_msg(x, s, argc, argv);
    else
        zorvoverb_control_refuse(x, argc, argv, "invalid message : roomsize", 0, "the room volume in m^3 expected");
}

// Queued without atoms, since the name alone carries the request.
void zorvoverb_control_bang(zorvoverb_control_t* x) { zorvoverb_control_defer_msg(x, gensym("bang"), 0, nullptr); }

void zorvoverb_control_reset(zorvoverb_control_t* x) { zorvoverb_control_defer_msg(x, gensym("reset"), 0, nullptr); }

}  // namespace legacy
