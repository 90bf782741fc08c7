// The parameter outlet's messages: the record mirrors what the editor announced, and each value
// leaves from the record's field so that the message carries exactly what is stored.
#include "ZorvoVerbControl.h"

#include "VortaCoordinates.h"
#include "ZorvoMaxAtoms.h"

#include <algorithm>
#include <cstring>

namespace legacy {

namespace {

// The outlet exists from the end of creation on; a change announced while the creation dictionary
// is applied is only stored (the whole state leaves once the outlet exists).
bool outletReady(const zorvoverb_control_t* x) { return x->outlet != nullptr; }

// The record's six floats of a filter (0 direct, 1 room, 2 early, 3 cluster).
float* outletStoredFilter(zorvoverb_control_t* x, int filter) {
    // Any index other than 0, 1 or 2 yields cluster, so callers check the range first. The pointer
    // leads into the record itself, and writing through it changes the stored filter.
    return filter == 0 ? x->direct : filter == 1 ? x->room : filter == 2 ? x->early : x->cluster;
}

// One announced parameter: the message it leaves in and the record field it is kept in. A row
// fills exactly one of the two member pointers, and the output code picks its branch by testing
// toggle for null.
struct OutletReverbRow {
    const char* selector;
    const char* keyword;
    float zorvoverb_control_t::*value;  // null for the toggles
    long zorvoverb_control_t::*toggle;
};

// Indexed by the editor's parameter number.
const OutletReverbRow kOutletReverbRows[20] = {
    {"reverb", "gain", &zorvoverb_control_t::gain, nullptr},
    {"reverb", "tr0", &zorvoverb_control_t::tr0, nullptr},
    {"reverb", "trl", &zorvoverb_control_t::trl, nullptr},
    {"reverb", "trm", &zorvoverb_control_t::trm, nullptr},
    {"reverb", "trh", &zorvoverb_control_t::trh, nullptr},
    {"reverb", "fl", &zorvoverb_control_t::fl, nullptr},
    {"reverb", "fh", &zorvoverb_control_t::fh, nullptr},
    {"early", "start", &zorvoverb_control_t::early_start, nullptr},
    {"early", "end", &zorvoverb_control_t::early_end, nullptr},
    {"early", "distr", &zorvoverb_control_t::early_distr, nullptr},
    {"early", "shape", &zorvoverb_control_t::early_shape, nullptr},
    {"early", "width", &zorvoverb_control_t::early_width, nullptr},
    {"cluster", "start", &zorvoverb_control_t::cluster_start, nullptr},
    {"cluster", "end", &zorvoverb_control_t::cluster_end, nullptr},
    {"cluster", "distr", &zorvoverb_control_t::cluster_distr, nullptr},
    {"reverb", "start", &zorvoverb_control_t::reverb_start, nullptr},
    {"reverb", "modaldensity", &zorvoverb_control_t::modaldensity, nullptr},
    {"reverb", "air", nullptr, &zorvoverb_control_t::roomairabsorption},
    {"reverb", "infinite", nullptr, &zorvoverb_control_t::infinite},
    {"reverb", "airfreq", &zorvoverb_control_t::roomairrolloff, nullptr},
};

}  // namespace

// Stores the value in the field its table row names, then sends it under that row's selector and
// keyword. Parameter 8 with 0.1, for example, sets early_end and sends "early end 0.1". An unknown
// number changes no field, yet the viewer is still notified.
void zorvoverb_control_output_reverb(zorvoverb_control_t* x, int parameter, float value) {
    // The bound is the length of kOutletReverbRows and has to change together with it.
    if (parameter < 0 || parameter >= 20) {
        object_error(&x->viewer.ob, "ZorvoVerbReverbChanged : unknown parameter");
    } else {
        const OutletReverbRow& row = kOutletReverbRows[parameter];
        if (row.toggle != nullptr) {
            // Toggles are stored as exactly 0 or 1, so 0.5 becomes 1.
            x->*row.toggle = value != 0.0f ? 1 : 0;
            if (outletReady(x))
                zorvomax_outlet_anything_va(x->outlet, gensym(row.selector), "sl", 2, gensym(row.keyword), x->*row.toggle);
        } else {
            x->*row.value = value;
            // The value travels through a variable argument list, where a float is passed as a
            // double. The format letters must match the arguments in number and type.
            if (outletReady(x))
                zorvomax_outlet_anything_va(x->outlet, gensym(row.selector), "sf", 2, gensym(row.keyword),
                                            static_cast<double>(x->*row.value));
        }
    }
    vorta_viewer_notify(&x->viewer);
}

// The names follow the same index order as outletStoredFilter. An index outside 0 to 3 stores and
// sends nothing, but the viewer is still notified.
void zorvoverb_control_output_filter(zorvoverb_control_t* x, int filter, const zorvodsp::HLShelfParameters& p) {
    static const char* const names[4] = {"direct", "room", "early", "cluster"};
    if (filter >= 0 && filter < 4) {
        zorvoverb_control_store_filter(x, filter, p);
        if (outletReady(x)) zorvomax_outlet_floats(x->outlet, gensym(names[filter]), 6, outletStoredFilter(x, filter));
    }
    vorta_viewer_notify(&x->viewer);
}

// Keeps the filter in two forms that must agree: the structure in workingfilters and six plain
// floats in the record. It neither sends nor notifies.
void zorvoverb_control_store_filter(zorvoverb_control_t* x, int filter, const zorvodsp::HLShelfParameters& p) {
    if (filter < 0 || filter >= 4) return;
    x->workingfilters[filter] = p;
    // This is also the order in which the six values leave the outlet.
    const float values[6] = {p.gain, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency};
    std::memcpy(outletStoredFilter(x, filter), values, sizeof values);
}

// Sources count from 0 here and from 1 in the message: source 2 is stored in floats 6 to 8 and
// leaves as "source 3". An index out of range returns without notifying the viewer.
void zorvoverb_control_output_source(zorvoverb_control_t* x, int source, const zorvodsp::Point3& p) {
    vorta_viewer_t* const v = &x->viewer;
    if (source < 0 || source >= v->numsources) return;
    float* const stored = &v->sourcespositions[3 * source];
    stored[0] = p.x, stored[1] = p.y, stored[2] = p.z;
    // The format attribute only takes formats that a point can be written in; "aed" otherwise.
    long code = v->formatcode;
    t_symbol* format = v->format;
    // Code and symbol change together, because the symbol tells the receiver how to read the
    // numbers after it. The stored position stays x, y, z whatever the format.
    if (!vorta_coordinate_type_is_writable(code)) code = kVortaAed, format = vorta_coordinate_type_symbol(code);
    const long count = vorta_coordinate_value_count(code);
    // Room for the source number, the format symbol and at most three coordinates.
    t_atom atoms[2 + 3];
    atom_setlong(&atoms[0], source + 1);
    atom_setsym(&atoms[1], format);
    vorta_point_to_atoms(p, code, count, &atoms[2]);
    if (outletReady(x)) outlet_anything(x->outlet, gensym("source"), static_cast<short>(2 + count), atoms);
    vorta_viewer_notify(v);
}

void zorvoverb_control_output_speakers(zorvoverb_control_t* x, const std::vector<zorvodsp::Point3>& points) {
    vorta_viewer_t* const v = &x->viewer;
    // The smallest of the three limits keeps both the reading and the writing in bounds. With 8
    // loudspeakers, 5 points and a cap no lower than that, 5 positions are stored and sent, and
    // the other three keep their earlier values.
    const long n = std::min({v->numspeakers, static_cast<long>(points.size()), kVortaViewerMaxSpeakers});
    if (n < 1) return;
    for (long i = 0; i < n; ++i) {
        const zorvodsp::Point3& p = points[static_cast<size_t>(i)];
        v->speakerspositions[3 * i] = p.x, v->speakerspositions[3 * i + 1] = p.y, v->speakerspositions[3 * i + 2] = p.z;
    }
    if (outletReady(x)) vorta_viewer_outlet_positions(v->speakerspositions, n, x->outlet, v->formatcode);
    vorta_viewer_notify(v);
}

// Sends nothing through the outlet. The flags are brought up to date first, so that whoever the
// notification reaches reads the new ones.
void zorvoverb_control_output_display(zorvoverb_control_t* x) {
    vorta_viewer_sync_display_flags(&x->viewer);
    vorta_viewer_notify(&x->viewer);
}

}  // namespace legacy
