// Registration of zorvoverb~.control: documentation attributes, the 40 message registrations,
// the reverberation, filter, window and rendering attributes, the scene attributes and the
// inspector's order.
#include "ZorvoVerbControl.h"

#include "MaxCommonSymbols.h"
#include "MaxMspExternalDocumentation.h"
#include "VortaViewerClassTable.h"
#include "ZorvoMaxAttributes.h"
#include "ZorvoMaxClass.h"
#include "ZorvoMaxJuceRuntime.h"


#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace legacy {

// Null until zorvoverb_control_register_class has finished; a non-null value means that the class
// is complete and registered.
t_class* zorvoverb_control_class = nullptr;

namespace {

// Byte offset of a field in the record. An attribute reaches its value through this offset and the
// type named in its row, so the two must agree: "long" for a long, "float32" for a float or an
// array of floats, "symbol" for a t_symbol pointer. Changing a field's type means changing its row
// too.
#define CONTROL_OFFSET(field) static_cast<long>(calcoffset(zorvoverb_control_t, field))

// Also the key under which the digest, description and see-also texts are looked up, so a new name
// needs its documentation entries as well.
const char* const kControlClassName = "zorvoverb~.control";

// The attributes the inspector shows first, in this order.
const char* const kControlOrdered[] = {
    "numsources", "numspeakers", "direct", "room", "early", "cluster", "early_start", "early_end", "early_distr",
    "early_shape", "early_width", "cluster_start", "cluster_end", "cluster_distr", "reverb_start", "modaldensity",
    "roomairabsorption", "infinite", "roomairrolloff", "gain", "tr0", "trl", "trm", "trh", "windowtitle"};

// Ties each selector to its handler. The vorta_viewer_ handlers are given the control's own
// pointer, which works only while viewer stays the first member of the record.
void controlRegisterMessages(t_class* c) {
    // Generic over the handler's type, since some handlers take the viewer record and others the
    // control's. A handler registered this way receives the selector along with the atoms, so one
    // function can serve several messages.
    auto gimme = [c](auto handler, const char* selector) {
        zorvomax_addmethod_gimme(c, reinterpret_cast<method>(handler), selector);
    };
    zorvomax_addmethods_common(c);
    // A_CANT keeps patches from sending this message: its first argument is a function pointer,
    // which the handler packs into an atom and which is called later on the main thread. Only code
    // that passes a real reader may use it.
    class_addmethod(c, reinterpret_cast<method>(&zorvoverb_control_read_in_order), "readinorder", A_CANT, 0);
    zorvomax_addmethod_dump(c);
    zorvomax_addmethod_reset(c);
    zorvomax_addmethod_assist(c, reinterpret_cast<method>(&zorvoverb_control_assist));
    // These six share their handler with "areas", "area" and "anchor" below; the selector is all
    // that tells it which message came.
    for (const char* selector : {"writesnapshot", "readsnapshot", "clearsnapshot", "store", "recall", "xsnapshot"})
        gimme(&vorta_viewer_defer_message, selector);
    gimme(&vorta_viewer_listener, "listener");
    gimme(&vorta_viewer_rotate, "rotate");
    gimme(&vorta_viewer_defer_message, "areas");
    gimme(&vorta_viewer_defer_message, "area");
    gimme(&vorta_viewer_defer_message, "anchor");
    // The empty type list means that the message takes no arguments.
    class_addmethod(c, reinterpret_cast<method>(&vorta_viewer_adjustzoom), "adjustzoom", 0);
    gimme(&zorvoverb_control_roomsize, "roomsize");
    zorvomax_addmethod_bang(c, reinterpret_cast<method>(&zorvoverb_control_bang));
    // A second "reset": the method table keeps the last registration, so "reset" resets the
    // editor's parameters rather than the attributes.
    class_addmethod(c, reinterpret_cast<method>(&zorvoverb_control_reset), "reset", 0);
    gimme(&zorvoverb_control_source, "source");
    // "direct" and "room" name nothing but a filter, so they share a handler. "early" and
    // "cluster" have their own: in the control's vocabulary these words stand for a filter and
    // also for time values, as in "early start 2." and "cluster end 3.5".
    gimme(&zorvoverb_control_filter, "direct");
    gimme(&zorvoverb_control_filter, "room");
    gimme(&zorvoverb_control_early, "early");
    gimme(&zorvoverb_control_cluster, "cluster");
    gimme(&zorvoverb_control_reverb, "reverb");
    // Both spellings lead to the same handler, and each gets the documentation found under its own
    // selector.
    for (const char* selector : {"loudspeakers", "speakers"}) {
        gimme(&zorvoverb_control_speakers, selector);
        zorvomax::class_doc_method(c, selector, Vorta::GetMethodDocumentation(selector));
    }
    for (const char* selector : {"loudspeaker", "speaker"}) {
        gimme(&zorvoverb_control_speaker, selector);
        zorvomax::class_doc_method(c, selector, Vorta::GetMethodDocumentation(selector));
    }
    zorvomax::class_doc_method_arg(c, "speaker", "speaker index", "int");
    zorvomax::class_doc_method_arg(c, "speaker", "name of the property", "symbol");
    zorvomax::class_doc_method_arg(c, "speaker", "value", "list of int or float or symbol");
    // Registered with A_CANT, so the host calls it directly with the file and the page; a patch
    // cannot send it.
    class_addmethod(c, reinterpret_cast<method>(&zorvoverb_control_snapshot), "snapshot", A_CANT, 0);
    zorvomax_addmethods_window(c, reinterpret_cast<method>(&zorvoverb_control_open),
                               reinterpret_cast<method>(&zorvoverb_control_wclose));
}

// Declares the control's own attributes from one table. Where a row gives its range both as
// numbers and as text, the two have to be changed together, as in gain with -30, 30 and "-30",
// "30". The default is given as text, with one number for each element: two for windowtopleft, six
// for a filter.
void controlRegisterParameterAttributes(t_class* c) {
    // One setter serves nearly the whole table; it is passed the attribute being set, which tells
    // it the parameter.
    const method set = reinterpret_cast<method>(&zorvoverb_control_attr_set);
    // Used by showfps and useopengl only, the two switches that concern how the editor is drawn.
    const method render = reinterpret_cast<method>(&zorvoverb_control_render_attr_set);
    // The default of all four filters, in the record's order: overall, low, mid and high gains at
    // 0, then the crossover frequencies 250 and 4000.
    const char* const filters = "0 0 0 0 250 4000";
    // window = true: flags 0 (the setter hands GUI changes to the main thread itself).
    const VortaAttributeRow rows[] = {
        {"numsources", "long", 1, CONTROL_OFFSET(viewer.numsources), 0, kVortaClip, 1, 64, "1", "64", "6", true, "number of sources", nullptr, nullptr, nullptr, nullptr, set, nullptr, true},
        {"numspeakers", "long", 1, CONTROL_OFFSET(viewer.numspeakers), 0, kVortaClip, 1, 64, "1", "64", "6", true, "number of speakers", nullptr, nullptr, nullptr, nullptr, set, nullptr, true},
        {"numinternals", "long", 1, CONTROL_OFFSET(numinternals), 0, kVortaClip, 2, 16, "2", "16", "8", true, "number of internal channels for FDN", nullptr, nullptr, nullptr, nullptr, set, nullptr, true},
        {"direct", "float32", 6, CONTROL_OFFSET(direct), 0, kVortaNoClip, 0, 0, nullptr, nullptr, filters, false, "direct filter", nullptr, nullptr, nullptr, "filters", set, nullptr, true},
        {"room", "float32", 6, CONTROL_OFFSET(room), 0, kVortaNoClip, 0, 0, nullptr, nullptr, filters, false, "room filter", nullptr, nullptr, nullptr, "filters", set, nullptr, true},
        {"early", "float32", 6, CONTROL_OFFSET(early), 0, kVortaNoClip, 0, 0, nullptr, nullptr, filters, false, "early filter", nullptr, nullptr, nullptr, "filters", set, nullptr, true},
        {"cluster", "float32", 6, CONTROL_OFFSET(cluster), 0, kVortaNoClip, 0, 0, nullptr, nullptr, filters, false, "cluster filter", nullptr, nullptr, nullptr, "filters", set, nullptr, true},
        {"gain", "float32", 1, CONTROL_OFFSET(gain), 0, kVortaClip, -30, 30, "-30", "30", "0", false, "late reverberation gain (dB)", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"tr0", "float32", 1, CONTROL_OFFSET(tr0), 0, kVortaClip, 0.1, 30, "0.1", "30", "1.995", false, "decay time (s)", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"trl", "float32", 1, CONTROL_OFFSET(trl), 0, kVortaClip, 0.1, 10, "0.1", "10", "1", false, "relative decay time at low freq", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"trm", "float32", 1, CONTROL_OFFSET(trm), 0, kVortaClip, 0.1, 10, "0.1", "10", "1", false, "relative decay time at med freq", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"trh", "float32", 1, CONTROL_OFFSET(trh), 0, kVortaClip, 0.1, 1, "0.1", "1", "0.5", false, "relative decay time at high freq", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"fl", "float32", 1, CONTROL_OFFSET(fl), 0, kVortaClip, 20, 20000, "20", "20000", "250", false, "low/med crossover frequency", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"fh", "float32", 1, CONTROL_OFFSET(fh), 0, kVortaClip, 20, 20000, "20", "20000", "8000", false, "med/high crossover frequency", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"early_start", "float32", 1, CONTROL_OFFSET(early_start), 0, kVortaClip, 1, 120, "1", "120", "22.22", false, "early start", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"early_end", "float32", 1, CONTROL_OFFSET(early_end), 0, kVortaClip, 0, 120, "0", "120", "39.71", false, "early end", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"early_distr", "float32", 1, CONTROL_OFFSET(early_distr), 0, kVortaClip, 0.1, 0.9, "0.1", "0.9", "0.5", false, "early distr", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"early_shape", "float32", 1, CONTROL_OFFSET(early_shape), 0, kVortaClip, 0, 1, "0", "1", "0.5", false, "early shape", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"early_width", "float32", 1, CONTROL_OFFSET(early_width), 0, kVortaClip, 10, 180, "10", "180", "30", false, "early width", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"cluster_start", "float32", 1, CONTROL_OFFSET(cluster_start), 0, kVortaClipHigh, 0, 300, nullptr, nullptr, "42.47", false, "cluster start", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"cluster_end", "float32", 1, CONTROL_OFFSET(cluster_end), 0, kVortaClipHigh, 0, 300, nullptr, nullptr, "105.64", false, "cluster end", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"cluster_distr", "float32", 1, CONTROL_OFFSET(cluster_distr), 0, kVortaClip, 0.1, 0.9, "0.1", "0.9", "0.5", false, "cluster distr", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"reverb_start", "float32", 1, CONTROL_OFFSET(reverb_start), 0, kVortaClip, 1, 500, nullptr, nullptr, "95.37", false, "reverb start", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"modaldensity", "float32", 1, CONTROL_OFFSET(modaldensity), 0, kVortaClip, 0.2, 4, "0.2", "4", "0.86", false, "reverb modal density", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"roomairabsorption", "long", 1, CONTROL_OFFSET(roomairabsorption), 0, kVortaClip, 0, 1, "0", "1", "1", false, "room air absorption", nullptr, "onoff", nullptr, "reverb", set, nullptr, true},
        {"infinite", "long", 1, CONTROL_OFFSET(infinite), 0, kVortaClip, 0, 1, "0", "1", "0", false, "infinite reverb", nullptr, "onoff", nullptr, "reverb", set, nullptr, true},
        {"roomairrolloff", "float32", 1, CONTROL_OFFSET(roomairrolloff), 0, kVortaClip, 20, 20000, "20", "20000", "10000", false, "room air absorption rolloff", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
        {"windowmoveable", "long", 1, CONTROL_OFFSET(windowmoveable), 0, kVortaClip, 0, 1, "0", "1", "1", false, "window moveable", nullptr, "onoff", nullptr, "window options", set, nullptr, true},
        {"windowtopleft", "float32", 2, CONTROL_OFFSET(windowtopleft), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "50 800", false, "window top left corner", "px", nullptr, nullptr, "window options", set, nullptr, true},
        {"windowtitle", "symbol", 1, CONTROL_OFFSET(windowtitle), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "ZorvoVerb", true, "window title", nullptr, nullptr, nullptr, "window options", set, nullptr, true},
        {"showfps", "long", 1, CONTROL_OFFSET(showfps), 0, kVortaClip, 0, 1, "0", "1", "0", false, "show fps (for debug)", nullptr, "onoff", nullptr, nullptr, render, nullptr, false},
        {"useopengl", "long", 1, CONTROL_OFFSET(useopengl), 0, kVortaClip, 0, 1, "0", "1", "0", false, "use openGL rendering", nullptr, "onoff", nullptr, nullptr, render, nullptr, false},
        // Kept after the others by a state (below).
        {"timestructure", "float32", 9, CONTROL_OFFSET(early_start), 0, kVortaNoClip, 0, 0, nullptr, nullptr, nullptr, false, "time structure (early start, end, distr, shape, width, cluster start, end, distr, reverb start)", nullptr, nullptr, nullptr, "reverb", set, nullptr, true},
    };
    // timestructure is declared as nine floats from early_start on, so it reads straight through
    // the neighbouring fields. The distance to reverb_start must be 8 * 4 = 32 bytes. This checks
    // the two ends only: the fields between them must also keep their order, because
    // deferredApplyStructure takes v[5] as the cluster start, v[6] as the cluster end and so on.
    static_assert(offsetof(zorvoverb_control_t, reverb_start) ==
                      offsetof(zorvoverb_control_t, early_start) + 8 * sizeof(float),
                  "the nine time-structure values lie in one run");
    // Declared in table order, and before the calls below, which refer to attributes by name.
    for (const VortaAttributeRow& row : rows) vorta_class_declare_attribute(c, row);
    // The editor keeps the time structure in order (early start <= early end <= cluster end,
    // early start <= cluster start <= cluster end, cluster start <= reverb start), each value
    // clamped by the others of the moment: a state setting them one by one in alphabetical order
    // loses the values below the others' earlier ones. This one, applied last, sets them together.
    zorvomax_class_attr_appended(c, "timestructure", 1,
                                 {"early_start", "early_end", "early_distr", "early_shape", "early_width",
                                  "cluster_start", "cluster_end", "cluster_distr", "reverb_start"});
    // The row above holds only the short label "window title"; this adds the longer text to the
    // attribute, which must already be declared.
    MAXSDK_ATTR_SYMBOL_VALUE(c, "windowtitle", "description", 0,
                             "The <m> windowtitle </m> attribute allows to set the title of the floating window for "
                             "the user interface.");
}

}  // namespace

// Builds the class step by step and returns it: the shared symbols and JUCE first, then the bare
// class, its documentation, messages and attributes, the inspector's order, and last the
// registration. It has to be called on Max's main thread.
t_class* zorvoverb_control_register_class() {
    zorvomax_common_symbols_init();
    // The editor's sliders report through this message loop. deferredEditorTurn never creates a
    // message manager and does nothing when there is none, so the runtime has to be up before a
    // control exists.
    zorvomax_start_juce_runtime();  // the message manager belongs to Max's main thread
    // Max allocates each object with the size given here, so it must be that of the whole record
    // and not of the viewer part. A_GIMME hands all the box's arguments to zorvoverb_control_new
    // as a list.
    t_class* c = class_new(kControlClassName, reinterpret_cast<method>(&zorvoverb_control_new),
                           reinterpret_cast<method>(&zorvoverb_control_free), sizeof(zorvoverb_control_t), nullptr,
                           A_GIMME, 0);
    zorvomax_class_add_flag_newdictionary(c);

    // Static, so the text is still there after this function returns, whether or not the attribute
    // keeps the pointer.
    static char version[128];
    // The last number is 8 * 4 = 32. __DATE__ is the day this source was compiled, so it stays the
    // same when only other sources are rebuilt.
    std::snprintf(version, sizeof version, "%d.%d.%d (Build %s) (%d bits float)", 4, 7, 6, __DATE__,
                  static_cast<int>(8 * sizeof(float)));
    vorta_class_documentation_attribute(c, "classdigest", CONTROL_OFFSET(viewer.classdigest),
                                        Vorta::GetExternalDigest(kControlClassName));
    vorta_class_documentation_attribute(c, "classdescription", CONTROL_OFFSET(viewer.classdescription),
                                        Vorta::GetExternalDescription(kControlClassName));
    vorta_class_documentation_attribute(c, "classseealso", CONTROL_OFFSET(viewer.classseealso),
                                        Vorta::GetExternalSeeAlso(kControlClassName));
    vorta_class_documentation_attribute(c, "externalversion", CONTROL_OFFSET(viewer.externalversion), version);

    controlRegisterMessages(c);
    controlRegisterParameterAttributes(c);
    // The viewer's code passes its scene attributes through this function one row at a time, and
    // the function must declare each of them itself: a row that is not handed on would be absent
    // from the class. The row comes by reference, so a setter replaced here is the one declared.
    // "display" and "defer" get the control's own setters; the others keep the viewer's.
    vorta_viewer_register_scene_attributes(c, [c](VortaAttributeRow& row) {
        if (std::strcmp(row.name, "display") == 0) row.setter = reinterpret_cast<method>(&zorvoverb_control_display_set);
        if (std::strcmp(row.name, "defer") == 0) row.setter = reinterpret_cast<method>(&zorvoverb_control_defer_set);
        vorta_class_declare_attribute(c, row);
    });
    // Numbers the names from 1 in list order, so numsources gets "1" and windowtitle "25". Moving
    // a name in the list is enough to renumber the rest. It runs after both groups of attributes
    // are declared, since an order can be given only to an attribute the class has.
    int order = 1;
    for (const char* name : kControlOrdered) {
        // The order is passed as text; the string lives until the end of this turn of the loop,
        // long enough for the call.
        const std::string text = std::to_string(order++);
        CLASS_ATTR_ORDER(c, name, 0, text.c_str());
    }
    // Comes after all messages and attributes are in place, because objects can be made from the
    // class once it is registered. CLASS_BOX lets its name be typed into an object box.
    class_register(CLASS_BOX, c);
    zorvoverb_control_class = c;
    return c;
}

}  // namespace legacy
