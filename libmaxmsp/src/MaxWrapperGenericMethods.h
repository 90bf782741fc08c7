// The Max methods every signal object of the wrapper answers besides its own attributes:
// assistance, the audio chain, OSC messages and "FullPacket" bundles, information and version
// posts, reference pages, the state dump, the latency, presets, and the status window on a
// double-click. msp_add_all_generic_methods installs them on a class from an external's main.
#pragma once

#include "MaxWrapperClassMsp.h"
#include "MaxWrapperReferencePages.h"

#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include <maxsdk.h>

#include <cstring>

namespace maxmsp
{

// The inlet (io 1) or outlet (io 2) description of the processor for the object's cord layout,
// cut to the host's buffer. Nothing without a processor or for another io.
template <typename O>
void AssistMethod(O const* object, zsp::AudioProcessorWithOscInAudioInterrupt const* processor, long io, long index,
                  char* text)
{
    if (processor == nullptr || text == nullptr)
        return;
    zsp::PatchCordType const cord = object->GetPatchCordType();
    zsp::String description;
    if (io == ASSIST_INLET)
        description = processor->GetInletDescription(static_cast<int>(index), cord);
    else if (io == ASSIST_OUTLET)
        description = processor->GetOutletDescription(static_cast<int>(index), cord);
    else
        return;
    std::strncpy(text, description.c_str(), ASSIST_STRING_MAXSIZE - 1);
    text[ASSIST_STRING_MAXSIZE - 1] = '\0';
}

template <typename T>
void msp_assist_handler(MspObject<T>* x, void*, long io, long index, char* text)
{
    AssistMethod(x, x->processor, io, index, text);
}

template <typename T>
void msp_fullpacket_handler(MspObject<T>* x, t_symbol* selector, long argc, t_atom* argv)
{
    x->ProcessOscFullPacketInQueueMSP(selector, argc, argv);
}

template <typename T>
void msp_anything_handler(MspObject<T>* x, t_symbol* selector, long argc, t_atom* argv)
{
    x->ProcessOscMessageOrBundleInQueueMSP(selector, argc, argv);
}

template <typename T>
void msp_info_handler(MspObject<T>* x)
{
    x->PostTextInfos();
}

// Opens the status window, making the windows first when needed.
template <typename T>
void msp_dblclick_handler(MspObject<T>* x)
{
    try
    {
        if (x->helpAndStatus == nullptr)
            x->createMaxMspOscHelpAndStatus();
        x->helpAndStatus->OpenStatusWinwdow();
    }
    catch (...)
    {
        PostThrownException(x->GetObject());
    }
}

template <typename T>
void generic_version_handler(MspObject<T>* x)
{
    x->PostVersion();
}

// The processor's state out of the dump outlet (MspObject::DumpState).
template <typename T>
void generic_dump_method(MspObject<T>* x)
{
    x->DumpState();
}

// "/dsp/latency" out of the dump outlet (MspObject::DumpLatency).
template <typename T>
void generic_dump_latency_method(MspObject<T>* x)
{
    x->DumpLatency();
}

template <typename T>
void generic_presetexport_handler_deferred(MspObject<T>* x, t_symbol*, short argc, t_atom* argv)
{
    RunPresetExport(x->GetObject(), x->processor, argc, argv);
}

template <typename T>
void generic_presetload_handler_deferred(MspObject<T>* x, t_symbol*, short argc, t_atom* argv)
{
    RunPresetLoad(x->GetObject(), x->processor, argc, argv);
}

// Files and dialogs are only touched on the main thread; an export holds the state of its
// moment in the message order (StateReaders).
template <typename T>
void generic_presetexport_handler(MspObject<T>* x, t_symbol* selector, long argc, t_atom* argv)
{
    if (x->stateReaders != nullptr && StateReaders::IsExportForm(argc, argv))
    {
        x->stateReaders->Export(argc, argv, MustQueueMessages());
        return;
    }
    defer_low(x->GetObject(), reinterpret_cast<method>(&generic_presetexport_handler_deferred<T>), selector,
              static_cast<short>(argc), argv);
}

// The file is read on the main thread, and its content applied in the load's place in the
// message order: what arrives after it waits for it (StateReaders).
template <typename T>
void generic_presetload_handler(MspObject<T>* x, t_symbol* selector, long argc, t_atom* argv)
{
    if (x->stateReaders != nullptr)
    {
        x->stateReaders->Load(argc, argv);
        return;
    }
    defer_low(x->GetObject(), reinterpret_cast<method>(&generic_presetload_handler_deferred<T>), selector,
              static_cast<short>(argc), argv);
}

// Installs, in this order: "assist" (withAssist), "dsp64", "multichanneloutputs"
// (withMultichannelOutputs), "FullPacket", "anything", "/info", "dblclick", "/post/version",
// "/exportref", "/dump", "/dump/dsp/latency", "/preset/export" and "/preset/load"; then
// class_dspinit. The second flag has no effect.
template <typename T>
void msp_add_all_generic_methods(t_class* c, bool withAssist, bool, bool withMultichannelOutputs)
{
    if (withAssist)
        AddAssistMethod(c, reinterpret_cast<method>(&msp_assist_handler<T>));
    AddDspChainMethod(c, reinterpret_cast<method>(&msp_dsp_method<T>));
    if (withMultichannelOutputs)
        // Host-only: a message of that name from a patch would lack the outlet index.
        AddMethodHostOnly(c, reinterpret_cast<method>(&generic_multichanneloutputs_handler<T>), "multichanneloutputs");
    AddMethodFullPacket(c, reinterpret_cast<method>(&msp_fullpacket_handler<T>));
    AddMethodAnything(c, reinterpret_cast<method>(&msp_anything_handler<T>));
    AddMethodNoArgument(c, reinterpret_cast<method>(&msp_info_handler<T>), "/info");
    AddDblClickMethod(c, reinterpret_cast<method>(&msp_dblclick_handler<T>));
    AddMethodNoArgument(c, reinterpret_cast<method>(&generic_version_handler<T>), "/post/version");
    AddMethodNoArgument(c, reinterpret_cast<method>(&export_xml_refpages<MspObject<T>>), "/exportref");
    AddMethodNoArgument(c, reinterpret_cast<method>(&generic_dump_method<T>), "/dump");
    AddMethodNoArgument(c, reinterpret_cast<method>(&generic_dump_latency_method<T>), "/dump/dsp/latency");
    AddMethodGimme(c, reinterpret_cast<method>(&generic_presetexport_handler<T>), "/preset/export");
    AddMethodGimme(c, reinterpret_cast<method>(&generic_presetload_handler<T>), "/preset/load");
    class_dspinit(c);
}

} // namespace maxmsp
