// vorta5.zorvoverb: the reverberation editor as a Max object. A double-click shows the editor
// ("Filters", "Viewer", "Delays") in a floating window; OSC on the inlet updates it; every edit
// leaves the left outlet "parameters" as OSC for vorta5.zorvoverb~; replies and dumps leave
// "dumpout". The state lives in the patcher ("embed" 1) and in pattr.
#include "maxmsp.h"
#include "zorvogui.h"
#include "zorvoverb/VerbComponent.h"

#include <maxsdk.h>

#include <cstddef>
#include <cstring>

namespace
{

struct vorta_zorvoverb_t;

// Every edit of the editor out of "parameters": one message as a plain Max message, several as
// "FullPacket". Window changes send nothing.
class ZorvoverbListener : public verb::VerbComponent::Listener, public zgui::MaxMspWindowManager::Listener
{
public:
    explicit ZorvoverbListener(vorta_zorvoverb_t* owner) noexcept : owner(owner) {}
    ~ZorvoverbListener() override;
    ZorvoverbListener(ZorvoverbListener const&) = delete;
    ZorvoverbListener& operator=(ZorvoverbListener const&) = delete;

    void VerbChanged(verb::VerbComponent& editor, zsp::OscMessage const& message) override;
    void VerbChanged(verb::VerbComponent& editor, zsp::OscBundle const& bundle) override;
    void WindowChanged(zgui::MaxMspWindowManager&, zsp::OscBundle const&) override {}

private:
    vorta_zorvoverb_t* owner;
};

struct vorta_zorvoverb_t
{
    maxmsp::GuiObject<verb::VerbComponent> gui;
    ZorvoverbListener* listener;
    void* parameters;
};

t_class* vorta_zorvoverb_class = nullptr;

ZorvoverbListener::~ZorvoverbListener()
{
    if (owner->gui.component != nullptr)
        owner->gui.component->RemoveListener(this);
    if (owner->gui.windowManager != nullptr)
        owner->gui.windowManager->RemoveWindowListener(this);
}

void ZorvoverbListener::VerbChanged(verb::VerbComponent&, zsp::OscMessage const& message)
{
    maxmsp::OutletOsc(owner->parameters, message);
}

void ZorvoverbListener::VerbChanged(verb::VerbComponent&, zsp::OscBundle const& bundle)
{
    maxmsp::OutletFullPacket(owner->parameters, bundle, false);
}

void vorta_zorvoverb_qtask(vorta_zorvoverb_t* x)
{
    x->gui.ProcessOscMessageOrBundleInQueue();
}

void vorta_zorvoverb_init_deferred(vorta_zorvoverb_t* x, t_symbol*, short, t_atom*)
{
    maxmsp::gui_generic_bang_handler(x);
}

void vorta_zorvoverb_free(vorta_zorvoverb_t* x)
{
    // The listener goes first: the window manager that Free deletes owns the editor.
    delete x->listener;
    x->listener = nullptr;
    x->gui.Free();
}

void* vorta_zorvoverb_new(t_symbol*, long argc, t_atom* argv)
{
    auto* const x = static_cast<vorta_zorvoverb_t*>(maxmsp::ObjectAlloc(vorta_zorvoverb_class));
    if (x == nullptr)
        return nullptr;
    try
    {
        x->gui.component = new verb::VerbComponent();
        x->gui.Initialize(reinterpret_cast<method>(&vorta_zorvoverb_qtask));
        if (x->gui.windowManager == nullptr || x->gui.component == nullptr || x->gui.windowManagerConsole == nullptr ||
            x->gui.componentConsole == nullptr || x->gui.queueTask == nullptr)
            throw zsp::Exception("Couldn't create object", ZSP_HERE);
        t_object* const object = x->gui.GetObject();
        void* const dumpOutlet = outlet_new(object, nullptr);
        object_obex_store(object, gensym("dumpout"), static_cast<t_object*>(dumpOutlet));
        x->parameters = outlet_new(object, nullptr);
        x->listener = new ZorvoverbListener(x);
        x->gui.component->AddListener(x->listener);
        x->gui.windowManager->AddWindowListener(x->listener);
        maxmsp::DictionaryParseAll(object, static_cast<short>(argc < 32767 ? argc : 32767), argv, true);
        x->gui.windowManager->SetTitle("Zorvoverb");
        defer_low(object, reinterpret_cast<method>(&vorta_zorvoverb_init_deferred), nullptr, 0, nullptr);
        // Text that does not parse ends the creation; a message that fails is posted by its handler.
        maxmsp::SendBundleToObject(object, maxmsp::ParseInitwith(x->gui.initwith));
        x->gui.ReloadEmbeddedData();
        return x;
    }
    catch (...)
    {
        maxmsp::PostThrownException(x);
    }
    object_free(x);
    return nullptr;
}

void vorta_zorvoverb_assist(vorta_zorvoverb_t*, void*, long io, long index, char* text)
{
    char const* description = nullptr;
    if (io == ASSIST_INLET)
        description = "inlet";
    else if (io == ASSIST_OUTLET)
        description = index == 0 ? "parameters" : "dumpout";
    if (description == nullptr || text == nullptr)
        return;
    std::strncpy(text, description, ASSIST_STRING_MAXSIZE - 1);
    text[ASSIST_STRING_MAXSIZE - 1] = '\0';
}

// The host's "snapshot": the window's content painted offscreen into a PNG file. The part names
// a tab ("Filters", "Viewer", "Delays", selected as a click would) or an information window
// ("help", "status"); none paints the editor as it is.
void vorta_zorvoverb_snapshot(vorta_zorvoverb_t* x, t_symbol* file, t_symbol* part)
{
    try
    {
        if (x->gui.windowManager == nullptr || file == nullptr || file->s_name[0] == '\0')
            return;
        juce::String const name(part != nullptr ? part->s_name : "");
        juce::Component* target = x->gui.component;
        zgui::MaxMspOscHelpAndStatus& windows = x->gui.windowManager->GetHelpAndStatus();
        juce::TabbedComponent& tabs = x->gui.component->GetTabs();
        if (name == "help")
            target = windows.helpWindow.getContentComponent();
        else if (name == "status")
            target = windows.statusWindow.getContentComponent();
        else if (name.isNotEmpty())
        {
            int const index = tabs.getTabNames().indexOf(name);
            if (index < 0)
                throw zsp::Exception("snapshot: no part named " + zsp::String(name.toStdString()), ZSP_HERE);
            tabs.setCurrentTabIndex(index);
        }
        if (target == nullptr || target->getWidth() <= 0 || target->getHeight() <= 0)
            throw zsp::Exception("snapshot: nothing to paint", ZSP_HERE);
        juce::Image const image = target->createComponentSnapshot(target->getLocalBounds(), false, 1.0f);
        juce::File const destination = juce::File::getCurrentWorkingDirectory().getChildFile(file->s_name);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat png;
        std::string refusal = "cannot encode the picture";
        if (!png.writeImageToStream(image, stream) ||
            !zgui::WriteFileBytes(destination, stream.getData(), stream.getDataSize(), refusal))
            throw zsp::Exception("snapshot: " + zsp::String(refusal), ZSP_HERE);
    }
    catch (...)
    {
        maxmsp::PostThrownException(x);
    }
}

} // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*)
{
    maxmsp::InitializeEverything();
    t_class* const c = class_new("vorta5.zorvoverb", reinterpret_cast<method>(&vorta_zorvoverb_new),
                                 reinterpret_cast<method>(&vorta_zorvoverb_free), sizeof(vorta_zorvoverb_t), nullptr,
                                 A_GIMME, 0);
    maxmsp::AddClassFlagNewDictionary(c);
    maxmsp::AddAssistMethod(c, reinterpret_cast<method>(&vorta_zorvoverb_assist));
    maxmsp::gui_add_all_generic_methods<vorta_zorvoverb_t>(c, true);
    maxmsp::AddMethodHostOnly(c, reinterpret_cast<method>(&vorta_zorvoverb_snapshot), "snapshot");

    maxmsp::ClassAttrLongOffset(c, "embed", offsetof(vorta_zorvoverb_t, gui.embed), false);
    maxmsp::ClassAttrAccessors(c, "embed", nullptr, nullptr);
    attr_addfilter_clip(class_attr_get(c, gensym("embed")), 0.0, 1.0, 1, 1);
    class_attr_addattr_parse(c, "embed", "default", gensym("long"), maxmsp::kAttributeFlags, "0");
    maxmsp::ClassAttrStyleOnOff(c, "embed");
    maxmsp::ClassAttrLabel(c, "embed", "embed");

    maxmsp::ClassAttrSymOffset(c, "initwith", offsetof(vorta_zorvoverb_t, gui.initwith), true);
    maxmsp::ClassAttrAccessors(c, "initwith", nullptr, nullptr);
    class_attr_addattr_parse(c, "initwith", "default", gensym("symbol"), maxmsp::kAttributeFlags, "");

    maxmsp::ClassRegister(c);
    vorta_zorvoverb_class = c;
}
