// The control object's life: creation from the box's dictionary, the editor with its bridge and
// window, the outlets, assistance and the window routines.
#include "ZorvoVerbControl.h"

#include "MaxMspJuceWindowManager.h"
#include "MaxZorvoVerbListener.h"
#include "VortaViewerObject.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxAttributes.h"
#include "editor/ZorvoVerbComponent.h"
#include "math/ZorvoDspExceptions.h"
#include "plane/ZorvoGuiPlaneBase.h"

#include "outsidefiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <new>
#include <string>
#include <string_view>

namespace legacy {

namespace {

// Takes down whatever creation managed to build, so the later failing exits of
// zorvoverb_control_new and the free routine can share it. The window manager, editor, listener
// and repaint element are each tested and then set to null, which lets it work on a half-built
// object.
void controlTeardown(zorvoverb_control_t* x) {
    vorta_viewer_t* v = &x->viewer;
    // The window manager was constructed with the editor's pointer, so it has to go before the
    // editor does.
    if (x->windowmanager != nullptr) {
        x->windowmanager->Release();
        delete x->windowmanager;
        x->windowmanager = nullptr;
    }
    // The listener was built on the editor: it is unregistered, then deleted, and only then does
    // the editor go. If creation stopped before the listener was made, delete simply receives
    // null.
    if (x->editor != nullptr) {
        x->editor->removeListener(x->listener);
        delete x->listener;
        x->listener = nullptr;
        delete x->editor;
        x->editor = nullptr;
    }
    // The plane was obtained from the editor deleted above. With the pointer null,
    // controlRepaintTask does nothing.
    v->plane = nullptr;
    if (v->repaintqelem != nullptr) qelem_free(v->repaintqelem);
    v->repaintqelem = nullptr;
    vorta_viewer_free_buffers(v);
}

void controlRepaintTask(zorvoverb_control_t* x) {
    if (x->viewer.plane != nullptr) x->viewer.plane->repaint();
}

}  // namespace

// Builds the object in a fixed order: buffers, plain fields, the three counts, the editor and its
// helpers, the whole dictionary, then the outlets and the first report. A failure on the way
// releases what exists and returns null, so no partly built object reaches the host.
zorvoverb_control_t* zorvoverb_control_new(t_symbol*, long argc, t_atom* argv) {
    auto* x = static_cast<zorvoverb_control_t*>(object_alloc(zorvoverb_control_class));
    if (x == nullptr) {
        object_error(nullptr, "couldnt allocate memory");
        return nullptr;
    }
    vorta_viewer_t* v = &x->viewer;
    try {
        // A failure here frees the buffers directly, because the pointers that controlTeardown
        // tests are only set to null further down.
        vorta_viewer_alloc_buffers(v);
    } catch (const zorvodsp::Exception& e) {
        object_error(&v->ob, "exception : %s", e.what());
        e.MarkReported();
        vorta_viewer_free_buffers(v);
        object_free(x);
        return nullptr;
    }
    // Max binds the symbol #B to the box only while that box is being created, so it must be read
    // now.
    v->box = gensym("#B")->s_thing;
    x->windowmanager = nullptr;
    x->outlet = nullptr;
    x->editor = nullptr;
    x->listener = nullptr;
    v->plane = nullptr;
    x->created = 0;
    for (zorvodsp::HLShelfParameters& f : x->workingfilters) f = zorvodsp::HLShelfParameters();
    v->display = 1;
    v->defer = 1;
    vorta_viewer_init_scene_fields(v);
    x->windowtitle = gensym("ZorvoVerb");
    x->windowmoveable = 1;
    x->windowtopleft[0] = 50.0f, x->windowtopleft[1] = 800.0f;
    // The counts are read ahead of the other attributes because the editor's constructor needs
    // them.
    if (!zorvomax_dictionary_set_attributes(&v->ob, argc, argv, 3, gensym("numsources"), gensym("numspeakers"),
                                            gensym("numinternals"))) {
        controlTeardown(x);
        object_free(x);
        return nullptr;
    }
    try {
        x->editor = new zorvogui::ZorvoVerbComponent(static_cast<int>(v->numsources), static_cast<int>(v->numspeakers),
                                                     static_cast<int>(x->numinternals));
        v->plane = x->editor->GetPlane();
        if (v->plane == nullptr) throw std::bad_alloc();  // no scene view: the object cannot work
        x->listener = new MaxZorvoVerbListener<zorvogui::ZorvoVerbComponent>(x, *x->editor);
        x->editor->addListener(x->listener);
        x->windowmanager = new MaxMspJuceWindowManager(&v->ob, x->editor, false);
        x->windowmanager->SetWindowTitle(x->windowtitle->s_name);
        // The queue element hands x back to controlRepaintTask. Several requests made before the
        // main thread gets to it end in a single repaint.
        v->repaintqelem = qelem_new(x, reinterpret_cast<method>(&controlRepaintTask));
    } catch (...) {
        object_error(&v->ob, "couldnt create object");
        controlTeardown(x);
        object_free(x);
        return nullptr;
    }
    // Set before the whole dictionary is applied, so code run by that pass finds created at 1,
    // while the pass for the counts ran with 0.
    x->created = 1;
    if (!zorvomax_process_dictionary_arg(&v->ob, argc, argv)) {
        controlTeardown(x);
        object_free(x);
        return nullptr;
    }
    zorvomax_attr_setlong(&v->ob, gensym("showaperture"), 0);
    // Max adds each new outlet to the left of the earlier ones, so the dump outlet is made first
    // to end up on the right, as the assistance text has it.
    zorvomax_dumpout_new(x);
    x->outlet = outlet_new(x, nullptr);
    // The scene's initial state goes silently into the editor's plane, so that the whole state
    // (its loudspeaker layout once) leaves the parameter outlet and fills the record here.
    vorta_viewer_init(v);
    x->editor->NotifyAll();
    zorvoverb_control_editor_turn(x);  // the editor's own queued reports (its defaults)
    return x;
}

void zorvoverb_control_free(zorvoverb_control_t* x) {
    if (x != nullptr) controlTeardown(x);
}

void zorvoverb_control_assist(zorvoverb_control_t*, void*, long kind, long index, char* text) {
    if (kind == ASSIST_INLET)
        std::sprintf(text, "inlet");
    else if (kind == ASSIST_OUTLET)
        std::sprintf(text, index == 0 ? "outlet" : "dumpout");
}

void zorvoverb_control_open(zorvoverb_control_t* x) {
    if (x->windowmanager != nullptr) x->windowmanager->SetVisible_deferred(x->viewer.display != 0);
}

void zorvoverb_control_wclose(zorvoverb_control_t* x) {
    if (x->windowmanager != nullptr) x->windowmanager->Close_deferred();
}

void zorvoverb_control_snapshot(zorvoverb_control_t* x, t_symbol* file, t_symbol* page) {
    zorvogui::ZorvoVerbComponent* const editor = x->editor;
    if (editor == nullptr || file == nullptr || file->s_name[0] == '\0') return;
    // A page names one of the editor's tabs, selected as a click would; none paints it as it is.
    const juce::String name(page != nullptr ? page->s_name : "");
    if (name.isNotEmpty()) {
        juce::TabbedComponent& tabs = editor->GetTabs();
        const int index = tabs.getTabNames().indexOf(name);
        if (index < 0) {
            object_error(&x->viewer.ob, "snapshot: no page named %s", page->s_name);
            return;
        }
        tabs.setCurrentTabIndex(index);
    }
    if (editor->getWidth() <= 0 || editor->getHeight() <= 0) {
        object_error(&x->viewer.ob, "snapshot: the editor has no size");
        return;
    }
    // Painted offscreen whether or not the window is open.
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), false, 1.0f);
    // getChildFile takes an absolute path as it is and resolves a relative one against the working
    // directory.
    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(file->s_name));
    // Written whole before it replaces an earlier picture (which goes to the trash).
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    // If the encoder fails, the || below never reaches WriteWhole and this text is the one
    // reported.
    std::string refusal = "cannot encode the picture";
    if (!png.writeImageToStream(image, stream) ||
        !outside::WriteWhole(target.getFullPathName().toStdString(),
                             std::string_view(static_cast<const char*>(stream.getData()), stream.getDataSize()),
                             refusal)) {
        object_error(&x->viewer.ob, "snapshot: %s", refusal.c_str());
        return;
    }
    object_post(&x->viewer.ob, "snapshot written to %s", file->s_name);
}

}  // namespace legacy
