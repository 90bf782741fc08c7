// The Max methods of an editor external whose record T starts with maxmsp::GuiObject<C> (field
// `gui`) and holds its "parameters" outlet (field `parameters`): double-click, OSC and
// "FullPacket" in, "bang", version, reference pages, dump, presets, pattr, the patcher's save and
// the host's notifications. gui_add_all_generic_methods installs them from the external's main.
#pragma once

#include "MaxWrapperClass.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperGuiObject.h"
#include "MaxWrapperInitwith.h"
#include "MaxWrapperOsc.h"
#include "MaxWrapperReferencePages.h"

#include <maxsdk.h>

namespace maxmsp
{

// Shows the editor window and brings it to the front.
template <typename T>
void gui_dblclick_handler(T* x)
{
    try
    {
        if (x->gui.windowManager != nullptr)
            x->gui.windowManager->SetVisibleAndToFront();
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

template <typename T>
void gui_fullpacket_handler(T* x, t_symbol* selector, long argc, t_atom* argv)
{
    x->gui.ProcessOscFullPacket(selector, argc, argv);
}

template <typename T>
void gui_anything_handler(T* x, t_symbol* selector, long argc, t_atom* argv)
{
    x->gui.ProcessAnything(selector, argc, argv);
}

template <typename T>
void gui_bang_deferred(T* x, t_symbol*, short, t_atom*);

// The editor's parameter bundle out of "parameters". The editor's widgets belong to the main
// thread: a bang from another thread (the scheduler) runs there later, with the same output.
template <typename T>
void gui_generic_bang_handler(T* x)
{
    try
    {
        if (systhread_ismainthread() != 1)
        {
            defer_low(x, reinterpret_cast<method>(&gui_bang_deferred<T>), nullptr, 0, nullptr);
            return;
        }
        if (x->gui.component != nullptr)
            OutletFullPacket(x->parameters, x->gui.component->Bang(), false);
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

template <typename T>
void gui_bang_deferred(T* x, t_symbol*, short, t_atom*)
{
    gui_generic_bang_handler(x);
}

template <typename T>
void gui_version_handler(T* x)
{
    x->gui.PostVersion();
}

// The editor's texts, the window manager's documentation (the editor's and the window's).
template <typename T>
void gui_export_xml_refpages(T* x)
{
    try
    {
        if (x->gui.windowManager != nullptr)
            ExportXmlRefPages(x, x->gui.component, x->gui.windowManager);
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

// The editor's state, then the window's, out of "dumpout".
template <typename T>
void gui_dump_method(T* x)
{
    try
    {
        x->gui.Dump();
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

template <typename T>
void gui_presetexport_deferred(T* x, t_symbol*, short argc, t_atom* argv)
{
    RunPresetExport(reinterpret_cast<t_object*>(x), x->gui.windowManager, argc, argv);
}

template <typename T>
void gui_presetload_deferred(T* x, t_symbol*, short argc, t_atom* argv)
{
    RunPresetLoad(reinterpret_cast<t_object*>(x), x->gui.windowManager, argc, argv);
}

// An export holds the state of its moment in the message order; the dialog and the file come on
// the main thread.
template <typename T>
void gui_presetexport_handler(T* x, t_symbol* selector, long argc, t_atom* argv)
{
    if (x->gui.stateReaders != nullptr && StateReaders::IsExportForm(argc, argv))
    {
        x->gui.Export(argc, argv);
        return;
    }
    defer_low(x, reinterpret_cast<method>(&gui_presetexport_deferred<T>), selector, static_cast<short>(argc), argv);
}

template <typename T>
void gui_presetload_handler(T* x, t_symbol* selector, long argc, t_atom* argv)
{
    // Read on the main thread and applied in its place: what arrives after it waits for it.
    if (x->gui.stateReaders != nullptr)
    {
        x->gui.stateReaders->Load(argc, argv);
        return;
    }
    defer_low(x, reinterpret_cast<method>(&gui_presetload_deferred<T>), selector, static_cast<short>(argc), argv);
}

// Tells pattr that the value changed.
template <typename T>
void gui_pattr_about_to_store(T* x)
{
    object_notify(x, gensym("modified"), nullptr);
}

// The patcher is being saved: the state goes into the box dictionary when "embed" is 1.
template <typename T>
void gui_appendtodictionary_method(T* x, t_dictionary* boxDictionary)
{
    x->gui.SaveEmbeddedData(boxDictionary);
}

// Once the host enables the object's parameter ("parameter_enable" reads 1), its information
// item 38 is set to 1.
template <typename T>
t_max_err gui_notify(T* x, t_symbol*, t_symbol* message, void* sender, void* data)
{
    try
    {
        if (message != gensym("attr_modified") || sender != x || data == nullptr)
            return MAX_ERR_NONE;
        auto* const name = static_cast<t_symbol*>(object_method(data, gensym("getname")));
        if (name == gensym("parameter_enable") && object_attr_getlong(x, name) == 1)
            object_parameter_setinfo(reinterpret_cast<t_object*>(x), 38, 1);
    }
    catch (...)
    {
        PostThrownException(x);
    }
    return MAX_ERR_NONE;
}

// pattr's read: one atom holding a new dictionary of the state. A failure is posted and
// reported, and no atom is handed over.
template <typename T>
t_max_err gui_getvalueof(T* x, long* argc, t_atom** argv)
{
    try
    {
        x->gui.GetStateAttribute(argc, argv);
        return MAX_ERR_NONE;
    }
    catch (...)
    {
        PostThrownException(x);
    }
    return MAX_ERR_GENERIC;
}

template <typename T>
t_max_err gui_setvalueof(T* x, long argc, t_atom* argv)
{
    x->gui.SetStateAttribute(argc, argv);
    return MAX_ERR_NONE;
}

// Installs, in this order: "dblclick", "FullPacket", "anything", "bang" and "/bang" (withBang),
// "/post/version", "/exportref", "/dump", "/preset/export", "/preset/load", "/pattr/store",
// "appendtodictionary", "notify", "getvalueof" and "setvalueof".
template <typename T>
void gui_add_all_generic_methods(t_class* c, bool withBang)
{
    AddDblClickMethod(c, reinterpret_cast<method>(&gui_dblclick_handler<T>));
    AddMethodFullPacket(c, reinterpret_cast<method>(&gui_fullpacket_handler<T>));
    AddMethodAnything(c, reinterpret_cast<method>(&gui_anything_handler<T>));
    if (withBang)
    {
        AddMethodBang(c, reinterpret_cast<method>(&gui_generic_bang_handler<T>));
        AddMethodNoArgument(c, reinterpret_cast<method>(&gui_generic_bang_handler<T>), "/bang");
    }
    AddMethodNoArgument(c, reinterpret_cast<method>(&gui_version_handler<T>), "/post/version");
    AddMethodNoArgument(c, reinterpret_cast<method>(&gui_export_xml_refpages<T>), "/exportref");
    AddMethodNoArgument(c, reinterpret_cast<method>(&gui_dump_method<T>), "/dump");
    AddMethodGimme(c, reinterpret_cast<method>(&gui_presetexport_handler<T>), "/preset/export");
    AddMethodGimme(c, reinterpret_cast<method>(&gui_presetload_handler<T>), "/preset/load");
    AddMethodNoArgument(c, reinterpret_cast<method>(&gui_pattr_about_to_store<T>), "/pattr/store");
    AddMethodHostOnly(c, reinterpret_cast<method>(&gui_appendtodictionary_method<T>), "appendtodictionary");
    class_addmethod(c, reinterpret_cast<method>(&gui_notify<T>), "notify", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&gui_getvalueof<T>), "getvalueof", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&gui_setvalueof<T>), "setvalueof", A_CANT, 0);
}

} // namespace maxmsp
