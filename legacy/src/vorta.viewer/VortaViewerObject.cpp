/*
 * Builds, configures and destroys the viewer in two forms, one with its own window and one living
 * in a patcher box; both share setup and teardown and differ by the embedded flag. Setup applies
 * the source and speaker counts first, then makes the outlets, the multiview and its listener,
 * then applies the remaining attributes and announces the scene. Attribute setters update the
 * record and, where it exists, the view or window, because they may run before either is built.
 * Teardown copes with a partly built object, since setup calls it on failure.
 */
#include "VortaViewerObject.h"

#include "VortaCoordinates.h"

#include "MaxMspJuceWindowManager.h"
#include "MaxPlaneComponentListener.h"
#include "ZorvoMaxJbox.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxAttributes.h"
#include "math/ZorvoDspExceptions.h"
#include "plane/ZorvoGuiPlaneMultiView.h"
#include "text/ZorvoDspIndexList.h"

#include "outsidefiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace legacy {

namespace {

// A missing name becomes an empty string, so callers can hand the result straight to strcmp.
const char* viewerAttrName(t_object* attr) {
    auto* const name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    return name != nullptr ? name->s_name : "";
}

// With no atoms a null pointer goes to vorta_viewer_atom_number; a fractional value is cut toward
// zero by the cast.
long viewerFirstLong(long argc, const t_atom* argv) {
    return static_cast<long>(vorta_viewer_atom_number(argc > 0 ? &argv[0] : nullptr));
}

// Needs x->plane, so callers test it first. The count and the plane change before the loop, so
// that the per-source calls address sources that already exist.
void viewerChangeNumSources(vorta_viewer_t* x, long n) {
    n = std::min(std::max(n, 0L), kVortaViewerMaxSources);
    const long previous = x->numsources;
    x->numsources = n;
    vorta_viewer_update_counts(x);
    x->plane->SetNumSources(static_cast<unsigned>(n), true);
    // Defaults go to added sources alone. Going from 2 to 5 runs i = 2, 3, 4 and names them "3",
    // "4", "5"; going from 5 to 2 runs nothing. Growing again later resets the sources that had
    // been dropped.
    for (long i = previous; i < n; ++i) {
        x->name[i] = gensym(zorvodsp::String(static_cast<int>(i + 1)).c_str());
        vorta_viewer_set_source_name(x, i, x->name[i]);
        vorta_viewer_defer_source_values(x, i, 125.0f / 255.0f, 1.0f, 0.0f, 1.0f);
        vorta_viewer_set_source_aperture(x, i, 80.0f, true);
        vorta_viewer_set_source_yaw(x, i, 0.0f, true);
        vorta_viewer_set_source_radius(x, i, 1.0f, true);
        vorta_viewer_set_source_orientation_mode(x, i, gensym("yawconstraint"));
    }
}

// Clamped like the sources, but added speakers get no default values here.
void viewerChangeNumSpeakers(vorta_viewer_t* x, long n) {
    n = std::min(std::max(n, 0L), kVortaViewerMaxSpeakers);
    x->numspeakers = n;
    vorta_viewer_update_counts(x);
    x->plane->SetNumSpeakers(static_cast<unsigned>(n), true);
}

// The indexes as text, runs joined: "4 to 100000", "5, 7 to 9".
std::string viewerIndexesText(const std::vector<int>& indexes) {
    std::string text;
    for (size_t k = 0; k < indexes.size();) {
        // For {5, 7, 8, 9}: k = 0 finds no neighbour and writes "5"; k = 1 moves last to 3 and
        // writes "7 to 9"; k = 4 ends the loop. A run of two is also joined, as in "7 to 8".
        size_t last = k;
        while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += std::to_string(indexes[k]);
        if (last > k) text += " to " + std::to_string(indexes[last]);
        k = last + 1;
    }
    return text;
}

// The rest of a "sources" message applied to each listed source. One line reports the message:
// the indexes beyond the sources (the others are set), or the first refusal, whose reason is the
// same for every source.
void viewerSourcesApply(vorta_viewer_t* x, t_symbol* s, const std::vector<int>& indexes, long argc, t_atom* argv,
                        long messageCount, t_atom* message) {
    // Slot 0 is kept for the source index and the property with its values follows from slot 1,
    // giving the form a single "source" message has. The copy is made once and slot 0 is rewritten
    // for each source.
    std::vector<t_atom> atoms(static_cast<size_t>(argc + 1));
    for (long k = 0; k < argc; ++k) atoms[static_cast<size_t>(k + 1)] = argv[k];
    std::vector<int> beyond;
    VortaRefusal refusal;
    bool refused = false;
    for (const int index : indexes) {
        // Indexes count from 1. With 3 sources, [2-5] sets 2 and 3 and collects 4 and 5, reported
        // as "4 to 5".
        if (index < 1 || index > x->numsources) {
            beyond.push_back(index);
            continue;
        }
        // Once one source has refused, the others would refuse for the same reason, so they are
        // skipped.
        if (refused) continue;
        atom_setlong(&atoms[0], index);
        refused = !vorta_viewer_source(x, s, static_cast<long>(atoms.size()), atoms.data());
    }
    // A refusal takes precedence over stray indexes, which keeps the report to one line. The full
    // message is passed because argv may already lack its bracketed list.
    if (refused) {
        refusal.Post(x, messageCount, message, "invalid message : sources");
    } else if (!beyond.empty()) {
        object_error(&x->ob, "invalid source index %s in sources %s(there are %ld sources)",
                     viewerIndexesText(beyond).c_str(), zorvomax_atoms_to_text(messageCount, message).c_str(),
                     static_cast<long>(x->numsources));
    }
}

// What a bracketed index list may hold.
constexpr const char* kIndexListForm =
    "the indexes are a rising range as [1-3] or a list as [2/5/7], of whole numbers up to 2147483647";

void refuseSources(vorta_viewer_t* x, long argc, t_atom* argv, const char* reason) {
    vorta_refuse_with_reason(x, argc, argv, "invalid message : sources", reason);
}

}  // namespace

vorta_viewer_t* vorta_viewer_new(t_symbol*, long argc, t_atom* argv) {
    extern t_class* vorta_viewer_class;
    auto* x = static_cast<vorta_viewer_t*>(object_alloc(vorta_viewer_class));
    if (x == nullptr) {
        object_error(nullptr, "couldnt allocate memory");
        return nullptr;
    }
    // Setup takes over the object: on failure it frees x itself and returns null, so nothing may
    // be released here.
    return vorta_viewer_setup(x, argc, argv);
}

// Writes the fields directly, without setters, because no view exists yet. It must run before the
// attributes are applied, or it would overwrite them.
void vorta_viewer_init_scene_fields(vorta_viewer_t* x) {
    // These three describe one format and have to agree: symbol, code and number of values.
    x->format = gensym("aed");
    x->formatcode = kVortaAed;
    x->formatsize = 3;
    x->backgroundimage = gensym("none");
    // Fills the slots up to the maximum, not just the current count, so that the atoms beyond
    // numsources hold valid values as well.
    for (long i = 0; i < kVortaViewerMaxSources; ++i) {
        x->name[i] = gensym(zorvodsp::String(static_cast<int>(i + 1)).c_str());
        x->orientationmode[i] = gensym("yawconstraint");
        atom_setfloat(&x->yaw[i], 0.0f);
        atom_setfloat(&x->aperture[i], 80.0f);
        atom_setfloat(&x->radius[i], 1.0f);
        atom_setfloat(&x->sourceslevels[i], -60.0f);
    }
    for (long i = 0; i < 4 * kVortaViewerMaxSources; ++i) atom_setfloat(&x->sourcecolor[i], 0.0f);
    for (long i = 0; i < kVortaViewerMaxSpeakers; ++i) atom_setfloat(&x->speakerslevels[i], -60.0f);
}

// Returns x, or null after freeing it. The order matters: buffers, box, defaults, counts, outlets,
// view, then the other attributes.
vorta_viewer_t* vorta_viewer_setup(vorta_viewer_t* x, long argc, t_atom* argv) {
    try {
        vorta_viewer_alloc_buffers(x);
    } catch (const zorvodsp::Exception& e) {
        // Just the buffers have been attempted here, so they alone are released before the object.
        object_error(&x->ob, "exception : %s", e.what());
        e.MarkReported();
        vorta_viewer_free_buffers(x);
        object_free(x);
        return nullptr;
    }
    if (x->embedded != 0) {
        jbox_new(&x->jboxheader, 0x14D, argc, argv);
        // Tells the box which object receives what arrives at its first inlet.
        x->jboxheader.b_firstin = x;
        x->box = nullptr;  // the object is its own box
    } else {
        // Max binds #B to the box being created during the new routine, so the pointer is fetched
        // now and kept.
        x->box = gensym("#B")->s_thing;
    }
    // Cleared before the next step that can fail, since teardown tests both pointers.
    x->windowmanager = nullptr;
    x->bridge = nullptr;
    x->numsources = x->numspeakers = 0;
    x->width = x->height = 400;
    x->windowtitle = gensym("Viewer");
    x->layout = gensym("single");
    x->windowmoveable = x->windowresizeable = 1;
    x->windowtopleft[0] = 50, x->windowtopleft[1] = 800;
    vorta_viewer_init_scene_fields(x);
    x->display = 1;
    // The two counts come first because the PlaneMultiView constructor takes them. With no plane
    // yet, their setter just stores the clamped numbers. The 2 is the number of names that follow.
    if (!zorvomax_dictionary_set_attributes(&x->ob, argc, argv, 2, gensym("numsources"), gensym("numspeakers"))) {
        vorta_viewer_teardown(x);
        object_free(x);
        return nullptr;
    }
    // Max places outlets from right to left in order of creation: dumpout, made first, is the
    // rightmost, and the source outlet, made last, is the leftmost. The texts in
    // vorta_viewer_assist follow the positions, so a change here must be matched there.
    zorvomax_dumpout_new(x);
    x->mouseoutlet = outlet_new(x, nullptr);
    x->listeneroutlet = outlet_new(x, "listener");
    x->snapshotsoutlet = outlet_new(x, nullptr);
    x->sourcepropertiesoutlet = outlet_new(x, "source");
    x->speakersoutlet = outlet_new(x, "speakers");
    x->sourceoutlet = outlet_new(x, "source");
    try {
        x->multiview = new zorvogui::PlaneMultiView(static_cast<int>(x->numsources), static_cast<int>(x->numspeakers));
        x->plane = x->multiview;
        vorta_viewer_update_counts(x);
        x->bridge = new MaxPlaneComponentListener<vorta_viewer_t>(x);
        x->multiview->addListener(x->bridge);
        x->repaintqelem = qelem_new(x, reinterpret_cast<method>(&vorta_viewer_repaint_task));
        if (x->embedded == 0) {
            x->multiview->setSize(static_cast<int>(x->width), static_cast<int>(x->height));
            x->windowmanager = new MaxMspJuceWindowManager(&x->ob, x->multiview, true);
        }
    } catch (...) {
        // Exceptions end here because the caller is Max's C code, which cannot handle them.
        // Whatever was built before the throw is released by teardown.
        object_error(&x->ob, "Error creating object");
        vorta_viewer_teardown(x);
        object_free(x);
        return nullptr;
    }
    // The box part needs the finished multiview, so it cannot move above the block that creates
    // it.
    if (x->embedded != 0 && !zorvomax_jbox_setup(&x->ob, x->multiview)) {
        object_error(&x->ob, "error initializing embedded object");
        vorta_viewer_teardown(x);
        object_free(x);
        return nullptr;
    }
    x->multiview->SetRepaintEnabled(x->defer != 0);
    x->multiview->GetPlaneA().SetRepaintEnabled(x->defer != 0);
    x->multiview->GetPlaneB().SetRepaintEnabled(x->defer != 0);
    // Now the view exists, so setters act on it too. A numsources equal to the stored count adds
    // no sources: from 2 to 2 the loop of viewerChangeNumSources is empty.
    if (!zorvomax_process_dictionary_arg(&x->ob, argc, argv)) {
        vorta_viewer_teardown(x);
        object_free(x);
        return nullptr;
    }
    if (x->embedded != 0) {
        zorvomax_jbox_set_square(&x->ob, false);
        // The result can be ignored, as a dictionary that fails has already ended setup in the
        // pass above.
        zorvomax_process_dictionary_arg(&x->ob, argc, argv);
    }
    // The initial state, then the whole scene announced once; messages come after both.
    vorta_viewer_init(x);
    vorta_viewer_push_all(x);
    return x;
}

// Can run twice on one object: after a failed setup, object_free calls the class's free routine,
// which comes here again. That is why pointers are set to null once released; a new resource needs
// the same treatment.
void vorta_viewer_teardown(vorta_viewer_t* x) {
    // The window manager was given the multiview, so it goes before the view is deleted.
    if (x->windowmanager != nullptr) {
        x->windowmanager->Release();
        delete x->windowmanager;
        x->windowmanager = nullptr;
    }
    // The queued repaint uses x->multiview, so the queue element is freed while the view still
    // exists.
    if (x->repaintqelem != nullptr) qelem_free(x->repaintqelem);
    x->repaintqelem = nullptr;
    // The lock pointer is the sign that the box part was set up; a setup that failed earlier skips
    // this call.
    if (x->embedded != 0 && x->embedding.lock != nullptr) zorvomax_jbox_free(&x->ob);
    if (x->bridge != nullptr) {
        // The view must forget the listener before it is deleted, or a late notification would
        // reach freed memory.
        if (x->multiview != nullptr) x->multiview->removeListener(x->bridge);
        delete x->bridge;
        x->bridge = nullptr;
    }
    delete x->multiview;
    x->multiview = nullptr;
    // Points at the same object as multiview, so it is cleared and not deleted a second time.
    x->plane = nullptr;
    vorta_viewer_free_buffers(x);
}

void vorta_viewer_free(vorta_viewer_t* x) {
    if (x != nullptr) vorta_viewer_teardown(x);
}

// Takes a bracketed index list followed by a property, or a property alone, which then goes to all
// current sources.
void vorta_viewer_sources(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    if (argc < 1 || atom_gettype(&argv[0]) != A_SYM) {
        refuseSources(x, argc, argv, "a list of source indexes in brackets or a property expected");
        return;
    }
    const zorvodsp::String first(atom_getsym(&argv[0])->s_name);
    if (first.StartsWith('[') && first.EndsWith(']')) {
        std::vector<int> indexes;
        if (!zorvodsp::ParseIndexList(indexes, first, static_cast<int>(kVortaViewerMaxSources))) {
            refuseSources(x, argc, argv, kIndexListForm);
            return;
        }
        // The bracketed atom is dropped from what is applied, while the whole message is still
        // passed for the error text.
        viewerSourcesApply(x, s, indexes, argc - 1, argv + 1, argc, argv);
        vorta_viewer_request_box_redraw(x);
        return;
    }
    std::vector<int> all;
    // Indexes start at 1, as in a typed list. With no sources the list stays empty and nothing is
    // set or reported.
    for (long i = 1; i <= x->numsources; ++i) all.push_back(static_cast<int>(i));
    viewerSourcesApply(x, s, all, argc, argv, argc, argv);
    vorta_viewer_request_box_redraw(x);
}

void vorta_viewer_set(vorta_viewer_t* x, t_symbol*, long argc, t_atom* argv) {
    static const char* const kSetForms = "set takes source, sources, speaker, speakers or listener and their values";
    if (argc < 1 || atom_gettype(&argv[0]) != A_SYM) {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : set", kSetForms);
        return;
    }
    const char* const word = atom_getsym(&argv[0])->s_name;
    // Takes the place of the message name in the calls below; vorta_viewer_sources hands it on
    // unchanged with each source.
    t_symbol* const silent = gensym("false");
    t_atom* const rest = argv + 1;
    // May be 0, for "set sources" with nothing after it; vorta_viewer_sources then refuses the
    // message.
    const long n = argc - 1;
    if (std::strcmp(word, "source") == 0) {
        vorta_viewer_source_or_refuse(x, x, silent, n, rest);
    } else if (std::strcmp(word, "speaker") == 0) {
        vorta_viewer_speaker(x, silent, n, rest);
    } else if (std::strcmp(word, "speakers") == 0) {
        vorta_viewer_speakers(x, silent, n, rest);
    } else if (std::strcmp(word, "listener") == 0) {
        vorta_viewer_listener(x, silent, n, rest);
    } else if (std::strcmp(word, "sources") == 0) {
        vorta_viewer_sources(x, silent, n, rest);
    } else {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : set", kSetForms);
    }
    vorta_viewer_request_box_redraw(x);
}

void vorta_viewer_bang(vorta_viewer_t* x) { vorta_viewer_push_all(x); }

void vorta_viewer_open(vorta_viewer_t* x) {
    // The embedded viewer has no window manager, so opening does nothing there.
    if (x->windowmanager == nullptr) return;
    float top = 0, left = 0;
    x->windowmanager->Open(top, left, x->display != 0);
    // The position comes back from the manager and is stored so that windowtopleft follows the
    // real window.
    x->windowtopleft[0] = top, x->windowtopleft[1] = left;
}

void vorta_viewer_wclose(vorta_viewer_t* x) {
    if (x->windowmanager == nullptr) return;
    float top = 0, left = 0;
    x->windowmanager->Close(top, left);
    x->windowtopleft[0] = top, x->windowtopleft[1] = left;
}

// Kind 1 is an inlet and 2 an outlet. The limit of 7 matches the number of texts; for other values
// the buffer is left as it was.
void vorta_viewer_assist(vorta_viewer_t*, void*, long kind, long index, char* text) {
    static const char* const outlets[] = {"source", "speakers", "aperture/yaw/radius", "snapshot",
                                          "listener", "mouse", "dumpout"};
    if (kind == 1) {
        std::sprintf(text, "sources or speakers");
    } else if (kind == 2 && index >= 0 && index < 7) {
        std::sprintf(text, "%s", outlets[index]);
    }
}

// One setter for several attributes, chosen by name. An empty argument list changes nothing but
// still notifies. The embedded viewer sends numsources, numspeakers and layout here as well.
t_max_err vorta_viewer_window_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv) {
    const char* const name = viewerAttrName(attr);
    if (argc < 1 || argv == nullptr) {
        vorta_viewer_notify(x);
        return MAX_ERR_NONE;
    }
    MaxMspJuceWindowManager* const manager = x->windowmanager;
    if (std::strcmp(name, "numsources") == 0) {
        // With a plane the sources are really added or removed; without one, during setup, just
        // the clamped count is kept, so -3 becomes 0.
        if (x->plane != nullptr) viewerChangeNumSources(x, viewerFirstLong(argc, argv));
        else x->numsources = std::min(std::max(viewerFirstLong(argc, argv), 0L), kVortaViewerMaxSources);
    } else if (std::strcmp(name, "numspeakers") == 0) {
        if (x->plane != nullptr) viewerChangeNumSpeakers(x, viewerFirstLong(argc, argv));
        else x->numspeakers = std::min(std::max(viewerFirstLong(argc, argv), 0L), kVortaViewerMaxSpeakers);
    } else if (std::strcmp(name, "width") == 0) {
        x->width = viewerFirstLong(argc, argv);
        // The manager takes both dimensions, so the unchanged height goes along with the new
        // width.
        if (manager != nullptr) manager->changeWindowSize(x->width, x->height, false);
    } else if (std::strcmp(name, "height") == 0) {
        x->height = viewerFirstLong(argc, argv);
        if (manager != nullptr) manager->changeWindowSize(x->width, x->height, false);
    } else if (std::strcmp(name, "windowtitle") == 0) {
        x->windowtitle = atom_gettype(&argv[0]) == A_SYM ? atom_getsym(&argv[0]) : gensym("");
        if (manager != nullptr) manager->SetWindowTitle(x->windowtitle->s_name);
    } else if (std::strcmp(name, "windowtopleft") == 0) {
        // One value is the top; the left is then 0.
        x->windowtopleft[0] = vorta_viewer_atom_number(&argv[0]);
        x->windowtopleft[1] = argc > 1 ? vorta_viewer_atom_number(&argv[1]) : 0.0f;
        if (manager != nullptr) manager->changeWindowTopLeftPoint(x->windowtopleft[0], x->windowtopleft[1]);
    } else if (std::strcmp(name, "windowmoveable") == 0) {
        x->windowmoveable = viewerFirstLong(argc, argv) != 0 ? 1 : 0;
        if (manager != nullptr) manager->SetMoveable(x->windowmoveable != 0);
    } else if (std::strcmp(name, "windowresizeable") == 0) {
        x->windowresizeable = viewerFirstLong(argc, argv) != 0 ? 1 : 0;
        if (manager != nullptr) manager->SetResizeable(x->windowresizeable != 0);
    } else if (std::strcmp(name, "layout") == 0) {
        // A value that is not a symbol falls back to the default layout.
        x->layout = atom_gettype(&argv[0]) == A_SYM ? atom_getsym(&argv[0]) : gensym("single");
        if (x->multiview != nullptr) x->multiview->setLayout(juce::String(x->layout->s_name));
    } else {
        object_error(&x->ob, "unknown attribute %s", name);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

t_max_err vorta_viewer_display_set(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // When the check fails, the old value stays and no notification is sent.
    if (!zorvomax_check_atoms("l", argv, argc, 0)) return MAX_ERR_NONE;
    x->display = atom_getlong(&argv[0]) != 0 ? 1 : 0;
    if (x->multiview != nullptr) x->multiview->setVisible(x->display != 0);
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

t_max_err vorta_viewer_defer_set(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (!zorvomax_check_atoms("l", argv, argc, 0)) return MAX_ERR_NONE;
    x->defer = atom_getlong(&argv[0]) != 0 ? 1 : 0;
    if (x->multiview != nullptr) {
        // While updates apply at once (defer 0), the planes hold their own repaints: the repaint
        // queue element repaints on the main thread.
        x->multiview->SetRepaintEnabled(x->defer != 0);
        x->multiview->GetPlaneA().SetRepaintEnabled(x->defer != 0);
        x->multiview->GetPlaneB().SetRepaintEnabled(x->defer != 0);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// A queue element runs once however often it was set before being served, so a burst of changes
// ends in one repaint.
void vorta_viewer_repaint_task(vorta_viewer_t* x) {
    // The embedded viewer paints only when its box is rendered again.
    if (x->embedded == 0 && x->multiview != nullptr) x->multiview->repaint();
}

void vorta_viewer_snapshot(vorta_viewer_t* x, t_symbol* file, t_symbol*) {
    if (x->multiview == nullptr || file == nullptr) return;
    // Max symbols are UTF-8, and the plain juce::String constructor expects ASCII, so names with
    // accents need this conversion.
    const juce::File target(juce::String::fromUTF8(file->s_name));
    juce::Component& view = *x->multiview;
    if (view.getWidth() <= 0 || view.getHeight() <= 0) {
        object_error(&x->ob, "snapshot: the view has no size");
        return;
    }
    // Painted offscreen whether or not the window is open.
    const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    // Written whole before it replaces an earlier picture (which goes to the trash).
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    // Stands when the PNG encoder fails, because the || below then skips WriteWhole; a failing
    // WriteWhole can replace it with its own reason.
    std::string refusal = "cannot encode the picture";
    if (!png.writeImageToStream(image, stream) ||
        !outside::WriteWhole(target.getFullPathName().toStdString(),
                             std::string_view(static_cast<const char*>(stream.getData()), stream.getDataSize()),
                             refusal)) {
        object_error(&x->ob, "snapshot: %s", refusal.c_str());
        return;
    }
    object_post(&x->ob, "snapshot written to %s", file->s_name);
}

// ---- The embedded viewer

vorta_viewer_t* vorta_viewer_embedded_new(t_symbol*, long argc, t_atom* argv) {
    extern t_class* vorta_viewer_embedded_class;
    auto* x = static_cast<vorta_viewer_t*>(object_alloc(vorta_viewer_embedded_class));
    if (x == nullptr) {
        object_error(nullptr, "couldnt allocate memory");
        return nullptr;
    }
    x->embedded = 1;  // the box rules of the shared code follow this flag, never a process-wide switch
    // Setup branches on the embedded flag from the start, so the flag has to be set before this
    // call.
    return vorta_viewer_setup(x, argc, argv);
}

void vorta_viewer_embedded_free(vorta_viewer_t* x) {
    if (x != nullptr) vorta_viewer_teardown(x);
}

// Saves the public attributes under the names that setup reads back. numsources must stay among
// them, since setup refuses a dictionary without it.
void vorta_viewer_embedded_jsave(vorta_viewer_t* x, t_dictionary* d) {
    if (d == nullptr) return;
    for (t_symbol* name : GetPublicAttributes(&x->ob)) AppendAttributeToDictionary(&x->ob, d, name);
}

t_max_err vorta_viewer_embedded_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv) {
    const char* const name = viewerAttrName(attr);
    if (argc > 0 && argv != nullptr) {
        // Just these three reach the shared setter; names that make sense for a window alone, such
        // as width, are reported as unknown. An empty argument list skips this and goes on to the
        // redraw.
        if (std::strcmp(name, "numsources") == 0 || std::strcmp(name, "numspeakers") == 0 ||
            std::strcmp(name, "layout") == 0)
            vorta_viewer_window_attr_set(x, attr, argc, argv);
        else
            object_error(&x->ob, "unknown attribute %s", name);
    }
    vorta_viewer_request_box_redraw(x);
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Compares whole names, so "name" matches and "names" does not. The attribute must not be null.
bool vorta_viewer_embedded_redraws_after(const char* attribute) {
    static const char* const names[] = {
        "zoom", "sourceproportion", "speakersproportion", "listenerproportion", "globalproportion", "viewpoint",
        "backgroundimage", "backgroundimagescale", "backgroundimagexoffset", "backgroundimageyoffset",
        "backgroundimageangle", "backgroundimageopacity", "autozoom", "showsources", "showlistener",
        "showsourceslabel", "showradius", "showspeakers", "showspeakerslabel", "showspeakersradius",
        "showspeakersprojection", "showareas", "showanchors", "showanchorslabel", "showheadphones",
        "showspeakerstriangulation", "showaperture", "showbackgroundimage", "showshoebox", "showspeakershull",
        "showangulardivisions", "gridmode", "numangulardivisions", "numareas", "numanchors", "gridlines",
        "gridspacing", "name", "sourcecolor", "backgroundcolor", "shoeboxcorners", "aperturecolor", "showviewer",
        "showlegend", "showspeakerslevels", "showsourceslevels", "display", "defer", "xoffset", "yoffset", "zoffset"};
    for (const char* name : names)
        if (std::strcmp(name, attribute) == 0) return true;
    return false;
}

// Runs the ordinary setter and then asks for a redraw, because the box shows a change when it is
// rendered again. "display" and "defer" are handled here by name and the others are looked up; a
// name without a setter changes nothing, yet the redraw is still requested.
t_max_err vorta_viewer_embedded_redraw_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv) {
    const char* const name = viewerAttrName(attr);
    if (std::strcmp(name, "display") == 0) {
        vorta_viewer_display_set(x, attr, argc, argv);
    } else if (std::strcmp(name, "defer") == 0) {
        vorta_viewer_defer_set(x, attr, argc, argv);
    } else if (vorta_viewer_setter setter = vorta_viewer_common_setter(name)) {
        setter(x, attr, argc, argv);
    }
    vorta_viewer_request_box_redraw(x);
    return MAX_ERR_NONE;
}

}  // namespace legacy
