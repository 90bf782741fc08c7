// maxmsp::GuiObject<C> is the Max-side half of an editor external: the start of its object record.
// It owns an editor component C (a zgui::ComponentWithOscInterface) shown in a floating window
// (zgui::MaxMspWindowManager, which owns the component and is the object's single OSC entry),
// moves incoming OSC through the window manager's queue onto the main thread, posts both OSC
// interfaces' notifications on the Max console, keeps the combined state (editor, then window)
// in the patcher when "embed" is 1 and serves pattr.
//
// Like every object record, it is allocated zeroed by the host and never constructed: Initialize
// sets it up, Free releases what it owns (also after a failed creation).
#pragma once

#include "MaxWrapperBaseClass.h"
#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperGuiState.h"
#include "MaxWrapperInitwith.h"
#include "MaxWrapperListeners.h"
#include "MaxWrapperOsc.h"
#include "MaxWrapperQueueing.h"
#include "MaxWrapperStartup.h"
#include "MaxWrapperStateReaders.h"

#include "common/ZguiMaxMspWindowManager.h"
#include "common/ZspExceptions.h"

#include <maxsdk.h>

namespace maxmsp
{

template <typename C>
struct GuiObject : MaxBaseClass
{
    using ComponentType = C;

    t_object header;
    // The editor; owned by the window manager once that exists.
    C* component;
    method queueTask;
    void* queueElement;
    zgui::MaxMspWindowManager* windowManager;
    // The "embed" attribute: 1 keeps the state in the patcher.
    t_atom_long embed;
    // The "initwith" attribute: OSC text messages separated by commas, run at creation.
    t_symbol* initwith;
    // Owned by the editor's OSC interface.
    MaxMspFilePathSearcher* filePathSearcher;
    MaxMspConsole<GuiObject<C>, zgui::MaxMspWindowManager>* windowManagerConsole;
    MaxMspConsole<GuiObject<C>, C>* componentConsole;
    // Owned; the exports and dumps waiting for the state of their moment.
    StateReaders* stateReaders;
    bool countedInstance;

    // Live objects; the GUI runtime's message manager starts with the first.
    static inline int numInstances = 0;

    t_object* GetObject() noexcept { return &header; }

    // Once `component` is set: the window manager and its windows, the console bridges, the
    // queue, the parameter and "box" registrations and the file path searcher. Throws when the
    // window cannot be made (no display); the component is then deleted.
    void Initialize(method task);
    void createMaxMspWindowManager();
    // Queued on the window manager's interface; run at once on the main thread, else by the
    // queue element on the main thread. Errors are posted.
    void ProcessMessage(zsp::OscMessage const& message);
    void ProcessBundle(zsp::OscBundle const& bundle);
    // Behind a load waiting for the main thread, the element waits for its turn (StateReaders).
    template <typename OscElement>
    void queueForMainThread(OscElement const& element);
    // Queued, and run at once on the main thread.
    template <typename OscElement>
    void deliver(OscElement const& element);
    void ProcessOscFullPacket(t_symbol* selector, long argc, t_atom* argv);
    void ProcessAnything(t_symbol* selector, long argc, t_atom* argv);
    // The queue task's body: the queued messages in order through the window manager.
    void ProcessOscMessageOrBundleInQueue();
    // Where a reader of the state arrives: on the main thread every message delivered before it
    // has run (the queue is run first); elsewhere the reader's moment is marked in the queue.
    bool MessagesRunHere() const noexcept { return systhread_ismainthread() == 1; }
    void Export(long argc, t_atom* argv);
    void Dump();
    void Free();

    // The patcher's state: restored (and re-sent by a deferred "bang") when saved with "embed" 1.
    void ReloadEmbeddedData();
    void SaveEmbeddedData(t_dictionary* boxDictionary);
    // pattr: one atom holding a new dictionary of the state; and back, at once.
    void GetStateAttribute(long* argc, t_atom** argv);
    void SetStateAttribute(long argc, t_atom* argv);
};

template <typename C>
void GuiStateReaderTurnOf(GuiObject<C>* x, t_symbol*, short, t_atom*)
{
    if (x->stateReaders != nullptr)
        x->stateReaders->TakeTurn();
}

// The state of a window manager as a Max dictionary, and the key under which the patcher keeps it.
t_symbol* EmbeddedStateKey();
// Reads "embed" out of a saved state dictionary (and removes it); throws the texts of a failure.
t_atom_long TakeEmbedEntry(t_dictionary* state);

template <typename C>
void GuiObject<C>::Initialize(method task)
{
    InitializeMessageManager(numInstances);
    countedInstance = true;
    createMaxMspWindowManager();
    windowManagerConsole = new MaxMspConsole<GuiObject<C>, zgui::MaxMspWindowManager>(this, windowManager);
    windowManager->AddMaxConsoleListener(windowManagerConsole);
    componentConsole = new MaxMspConsole<GuiObject<C>, C>(this, component);
    component->AddMaxConsoleListener(componentConsole);
    queueTask = task;
    object_parameter_init(GetObject(), 3);
    if (object_attach_byptr_register(GetObject(), GetObject(), gensym("box")) == nullptr)
        object_post(GetObject(), "error with object_attach_byptr_register");
    queueElement = qelem_new(GetObject(), task);
    filePathSearcher = new MaxMspFilePathSearcher();
    component->SetFilePathSearcher(filePathSearcher);
    // The queue runs on the main thread, where the readers' work runs.
    // What waits behind a load goes through the queue at its turn, on the main thread.
    StateReaders::Delivery delivery;
    delivery.message = [this](zsp::OscMessage const& message) { deliver(message); };
    delivery.bundle = [this](zsp::OscBundle const& bundle) { deliver(bundle); };
    stateReaders = new StateReaders(GetObject(), *windowManager, [] { return true; },
                                    reinterpret_cast<method>(&GuiStateReaderTurnOf<C>), std::move(delivery));
}

template <typename C>
void GuiObject<C>::Export(long argc, t_atom* argv)
{
    stateReaders->Export(argc, argv, !MessagesRunHere());
}

template <typename C>
void GuiObject<C>::Dump()
{
    try
    {
        if (windowManager == nullptr)
            return;
        if (stateReaders != nullptr && (!MessagesRunHere() || stateReaders->RepliesWait()))
        {
            stateReaders->Dump(!MessagesRunHere());
            return;
        }
        ProcessOscMessageOrBundleInQueue();
        DumpFullPacket(GetObject(), windowManager->GetCurrentStateAsOscBundle(), false);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::createMaxMspWindowManager()
{
    // The window manager owns the component from here on, and deletes it when it fails.
    C* const owned = component;
    component = nullptr;
    windowManager = new zgui::MaxMspWindowManager(owned);
    component = owned;
    zsp::String const className(object_classname(GetObject())->s_name);
    zgui::MaxMspOscHelpAndStatus& windows = windowManager->GetHelpAndStatus();
    windows.helpWindow.SetTitle("help window [ " + className + " ]");
    windows.statusWindow.SetTitle("status window [ " + className + " ]");
    windows.snapshotWindow.SetTitle("snapshot window [ " + className + " ]");
    windowManager->GetKeyMappingWindow().SetTitle("key mapping window [ " + className + " ]");
}

template <typename C>
template <typename OscElement>
void GuiObject<C>::queueForMainThread(OscElement const& element)
{
    try
    {
        if (windowManager == nullptr || (stateReaders != nullptr && stateReaders->HoldBehindLoads(element)))
            return;
        deliver(element);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
template <typename OscElement>
void GuiObject<C>::deliver(OscElement const& element)
{
    try
    {
        if (windowManager == nullptr)
            return;
        windowManager->AddToQueue(element);
        if (systhread_ismainthread() == 1)
            ProcessOscMessageOrBundleInQueue();
        else
            qelem_set(queueElement);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::ProcessMessage(zsp::OscMessage const& message)
{
    queueForMainThread(message);
}

template <typename C>
void GuiObject<C>::ProcessBundle(zsp::OscBundle const& bundle)
{
    queueForMainThread(bundle);
}

template <typename C>
void GuiObject<C>::ProcessOscFullPacket(t_symbol*, long argc, t_atom* argv)
{
    try
    {
        zsp::OscBundle const bundle = FullPacketToBundle(argv, argc);
        if (!ContainsWrapperMessage(bundle))
        {
            ProcessBundle(bundle);
            return;
        }
        // Message by message: "/dump" and "/preset/export" as the host methods take them, in
        // their place.
        ForEachMessage(bundle, [this](zsp::OscMessage const& message) {
            switch (GetWrapperMessage(message))
            {
            case WrapperMessage::kDump:
                Dump();
                return;
            case WrapperMessage::kExport:
                if (stateReaders != nullptr)
                {
                    stateReaders->Save(message, !MessagesRunHere(), true);
                    return;
                }
                break;
            default:
                break;
            }
            ProcessMessage(message);
        });
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::ProcessAnything(t_symbol* selector, long argc, t_atom* argv)
{
    try
    {
        ProcessMessage(Atoms2OscMessage(GetObject(), selector, argc, argv));
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::ProcessOscMessageOrBundleInQueue()
{
    try
    {
        if (windowManager != nullptr)
            windowManager->ProcessMessageOrBundleInQueue(zsp::MessageFlag(0), true);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::Free()
{
    try
    {
        object_detach_byptr(GetObject(), GetObject());
        if (stateReaders != nullptr)
            stateReaders->Finish();
        delete stateReaders;
        stateReaders = nullptr;
        delete windowManagerConsole;
        windowManagerConsole = nullptr;
        delete componentConsole;
        componentConsole = nullptr;
        if (queueElement != nullptr)
            qelem_free(queueElement);
        queueElement = nullptr;
        if (windowManager != nullptr)
            delete windowManager; // and the editor with it
        else
            delete component; // never handed over
        windowManager = nullptr;
        component = nullptr;
        filePathSearcher = nullptr;
        if (countedInstance)
        {
            StopMessageManager(numInstances);
            countedInstance = false;
        }
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::ReloadEmbeddedData()
{
    try
    {
        t_symbol* const creation = gensym("#D");
        auto* const boxDictionary = reinterpret_cast<t_dictionary*>(creation->s_thing);
        if (boxDictionary == nullptr)
            return;
        t_object* stateObject = nullptr;
        if (dictionary_getdictionary(boxDictionary, EmbeddedStateKey(), &stateObject) != MAX_ERR_NONE ||
            stateObject == nullptr)
            return;
        auto* const state = reinterpret_cast<t_dictionary*>(stateObject);
        if (dictionary_hasentry(state, gensym("embed")))
            embed = TakeEmbedEntry(state);
        if (embed != 1)
            return;
        ProcessBundle(DictToBundle(GetObject(), state));
        defer_low(GetObject(), reinterpret_cast<method>(&SendBangToObject), nullptr, 0, nullptr);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::SaveEmbeddedData(t_dictionary* boxDictionary)
{
    try
    {
        if (embed != 1 || windowManager == nullptr || boxDictionary == nullptr)
            return;
        // The state after every message delivered before the save.
        ProcessOscMessageOrBundleInQueue();
        t_dictionary* const state = OscToDict(windowManager->GetCurrentStateAsOscBundle());
        if (dictionary_appendlong(state, gensym("embed"), embed) != MAX_ERR_NONE)
        {
            FreeStateDict(state);
            throw zsp::Exception("could not append @embed to dictionary", ZSP_HERE);
        }
        if (dictionary_appenddictionary(boxDictionary, EmbeddedStateKey(), reinterpret_cast<t_object*>(state)) !=
            MAX_ERR_NONE)
        {
            FreeStateDict(state);
            throw zsp::Exception("couldn't save dictionary within patcher", ZSP_HERE);
        }
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename C>
void GuiObject<C>::GetStateAttribute(long* argc, t_atom** argv)
{
    char allocated = 0;
    if (atom_alloc(argc, argv, &allocated) != MAX_ERR_NONE)
        throw zsp::Exception("could not allocate the pattr atom", ZSP_HERE);
    // The state after every message delivered before pattr asked (pattr asks on the main thread).
    if (MessagesRunHere())
        ProcessOscMessageOrBundleInQueue();
    t_dictionary* const state =
        windowManager != nullptr ? OscToDict(windowManager->GetCurrentStateAsOscBundle()) : dictionary_new();
    atom_setobj(*argv, state);
}

template <typename C>
void GuiObject<C>::SetStateAttribute(long argc, t_atom* argv)
{
    try
    {
        if (argc < 1 || argv == nullptr)
            return;
        auto* const state = static_cast<t_dictionary*>(atom_getobj(argv));
        if (state != nullptr && windowManager != nullptr)
            windowManager->LoadPresetFrom(DictToBundle(GetObject(), state), zsp::MessageFlag(0));
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

} // namespace maxmsp
