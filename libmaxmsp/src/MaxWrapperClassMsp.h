// maxmsp::MspObject<T> turns an audio processor class T (derived from
// zsp::AudioProcessorWithOscInAudioInterrupt) into a Max signal object: its life from creation to
// free, the signal inlets and outlets with the dump outlet, the multichannel ("mc") layout, the
// "dsp64" method and the perform routine, latency reports, "initwith", and the routing of the
// OSC messages it receives (help and status windows first, then the processor, queued or at once).
//
// An external's object record starts with MspObject<T> (the host's signal-object header comes
// first) and may append its own creation attributes; the record must stay standard-layout so
// that its attribute offsets can be taken. The host allocates it zeroed and never runs a
// constructor: MspObject is a plain record, set up by NewMspObject and released by Free.
#pragma once

#include "MaxWrapperBaseClass.h"
#include "MaxWrapperClass.h"
#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperConsole.h"
#include "MaxWrapperDict.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperInitwith.h"
#include "MaxWrapperListeners.h"
#include "MaxWrapperOsc.h"
#include "MaxWrapperQueueing.h"
#include "MaxWrapperStartup.h"
#include "MaxWrapperStateReaders.h"

#include "common/ZguiMaxMspOscHelpAndStatus.h"
#include "common/ZspExceptions.h"
#include "containers/ZspStringArray.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspCommonPatterns.h"

#include <maxsdk.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>

namespace maxmsp
{

// Channel limits of a processor: the host's multichannel cords of Max 8 and later carry more.
constexpr unsigned int kMaximumChannelsMax8 = 8192;
constexpr unsigned int kMaximumChannelsMax7 = 250;

template <typename T>
struct MspObject : MaxBaseClass
{
    static_assert(std::is_base_of_v<zsp::AudioProcessorWithOscInAudioInterrupt, T>,
                  "the processor of a signal object derives from zsp::AudioProcessorWithOscInAudioInterrupt");
    using ProcessorType = T;

    t_pxobject header;
    // Owned; exists from creation to free.
    T* processor;
    // The "initwith" attribute: OSC messages separated by commas, sent to the object at creation.
    t_symbol* initwith;
    // The "mc" attribute: 1 for one multichannel cord per side.
    t_atom_long mc;
    std::int32_t numSignalInlets;
    std::int32_t numSignalOutlets;
    // Owned; made on first need.
    zgui::MaxMspOscHelpAndStatus* helpAndStatus;
    MaxMspConsole<MspObject<T>, T>* consoleListener;
    MspLatencyListener* latencyListener;
    // Owned by the processor's OSC interface.
    MaxMspFilePathSearcher* filePathSearcher;
    // Owned; the kept bundle of "FullPacket" messages.
    FullPacketReceiver* fullPacketReceiver;
    // Owned; the exports, saves and dumps waiting for the state of their moment, the loads
    // waiting for the main thread and what arrived behind them.
    StateReaders* stateReaders;
    // Whether this object counts in numInstances.
    bool countedInstance;

    // Live objects of the class; starts the GUI runtime's message manager with the first one.
    static inline int numInstances = 0;

    t_object* GetObject() noexcept { return &header.z_ob; }
    bool IsMultichannel() const noexcept { return mc == 1; }
    zsp::PatchCordType GetPatchCordType() const noexcept
    {
        return IsMultichannel() ? zsp::PatchCordType::kMultichannelCord : zsp::PatchCordType::kOneCordPerChannel;
    }

    // ---- life ----
    // Checks the channel limits ("too many input channels : N", "too many output channels :
    // N") and installs the listeners, the file-path searcher and the queueing policy.
    void Initialize();
    // Configures the processor with the host's rate and block size, and reports the latency.
    void PreConfigureAudioRenderer();
    // The configuration half of "dsp64".
    void MspObjectConfigure(t_perfroutine64 perform, t_object* dsp64, short* counts, double samplerate,
                            long maxVectorSize, long flags);
    // Releases everything the object owns; the first failure is posted and ends it.
    void Free();

    // ---- messages ----
    // A Max message whose selector is an OSC address.
    void ProcessOscMessageOrBundleInQueueMSP(t_symbol* selector, long argc, t_atom* argv);
    void ProcessOscMessageOrBundleInQueueMSP(zsp::OscMessage const& message);
    // A "FullPacket" message; the windows never see the messages of a bundle.
    void ProcessOscFullPacketInQueueMSP(t_symbol* selector, long argc, t_atom* argv);
    // True when the message was for the help or status window ("/help/...", "/status/...", the
    // first word spelt out). Throws "error occurred when processing " and the quoted message
    // when such an address is not understood.
    bool ProcessHelpAndStatus(zsp::OscMessage const& message);
    // Throws "Couldn't create object" when the windows cannot be made.
    void createMaxMspOscHelpAndStatus();
    // "when processing "<message>". Reason: <what>" through the processor's console notifier.
    void handleException(std::exception const& exception, zsp::OscMessage const& message,
                         zsp::MaxConsoleNotifier::Notification const& kind);
    // Each line of the processor's GetTextInfos.
    void PostTextInfos();

    // ---- the message order ----
    // A message to the processor where it arrives (`held`: false) or at its turn behind a load
    // (true: it waits no more). Files are never touched on the audio thread: while messages are
    // queued a save takes the state of its moment in the queue and writes it on the main thread,
    // and a load always waits for the main thread there; behind a load everything waits.
    void routeMessage(zsp::OscMessage const& message, bool held);
    // A bundle: run or queued whole, unless it saves or loads a file while messages are queued
    // or waits behind a load: then message by message as routeMessage.
    void routeBundle(zsp::OscBundle const& bundle, bool held);
    // A load of the OSC vocabulary at its turn on the main thread: its file read here, what it
    // loads queued while audio runs.
    void runLoad(zsp::OscMessage const& message);
    // "/dump": the processor's state out of the dump outlet (one "FullPacket", or the message
    // itself when the state is one message). While messages are queued, the state as the queued
    // messages before it leave it, sent from the main thread once the audio thread's run has
    // reached it; behind a load waiting for the main thread, or another reply still to go out,
    // in its turn too.
    void DumpState();
    // "/dump/dsp/latency": "/dsp/latency" out of the dump outlet, in order with the dumps and
    // what came before it, as "/dump" is.
    void DumpLatency();

private:
    void configureProcessor(double samplerate, long maxBlockSize);
    void routeElements(zsp::OscBundle const& bundle);
    void reportFailure(std::exception_ptr failure, zsp::OscMessage const& message);
};

// ---- free templates ----

// The deferred turn of the object's next state reader (StateReaders::TakeTurn).
template <typename T>
void StateReaderTurnOf(MspObject<T>* x, t_symbol*, short, t_atom*);

// Throws "Couldn't create object" when the object holds no processor.
template <typename T>
void EnsureNonNullptr(MspObject<T>* x)
{
    if (x == nullptr || x->processor == nullptr)
        throw zsp::Exception("Couldn't create object", ZSP_HERE);
}

// The signal inlets and outlets: one multichannel cord per non-empty side in multichannel mode,
// else one cord per channel. Negative counts are taken as 0.
template <typename T>
void CreateDspInletsAndOutlets(MspObject<T>* x, long numInputs, long numOutputs, bool multichannel)
{
    numInputs = std::max(numInputs, 0L);
    numOutputs = std::max(numOutputs, 0L);
    if (multichannel)
    {
        x->numSignalInlets = numInputs > 0 ? 1 : 0;
        x->numSignalOutlets = numOutputs > 0 ? 1 : 0;
        z_dsp_setup(&x->header, x->numSignalInlets);
        if (x->numSignalOutlets > 0)
            outlet_new(x->GetObject(), "multichannelsignal");
    }
    else
    {
        x->numSignalInlets = static_cast<std::int32_t>(numInputs);
        x->numSignalOutlets = static_cast<std::int32_t>(numOutputs);
        z_dsp_setup(&x->header, numInputs);
        for (long i = 0; i < numOutputs; ++i)
            outlet_new(x->GetObject(), "signal");
    }
    x->header.z_misc = static_cast<short>(Z_NO_INPLACE | (multichannel ? Z_MC_INLETS : 0));
}

// Sends each message of a bundle to the object itself, as if it came from the patch.
template <typename T>
void process_initwith_bundle(MspObject<T>* x, zsp::OscBundle const& bundle)
{
    SendBundleToObject(x->GetObject(), bundle);
}

// The messages of the "initwith" attribute.
template <typename T>
void process_initwith_bundle(MspObject<T>* x)
{
    try
    {
        process_initwith_bundle(x, ParseInitwith(x->initwith));
    }
    catch (...)
    {
        PostThrownException(x->GetObject());
    }
}

// The perform routine: the host's 64-bit buffers to the processor, which runs its queued
// messages first. A processor that throws leaves a silent block, and the failure is posted from
// the main thread as any entry point posts it.
template <typename T>
void msp_perform_method(t_object* object, t_object*, double** ins, long numIns, double** outs, long numOuts,
                        long sampleFrames, long, void*)
{
    auto* const x = reinterpret_cast<MspObject<T>*>(object);
    try
    {
        x->processor->Perform(outs, static_cast<unsigned int>(std::max(numOuts, 0L)), const_cast<double const**>(ins),
                              static_cast<unsigned int>(std::max(numIns, 0L)),
                              static_cast<unsigned int>(std::max(sampleFrames, 0L)));
    }
    catch (...)
    {
        for (long i = 0; i < numOuts; ++i)
            std::fill(outs[i], outs[i] + std::max(sampleFrames, 0L), 0.0);
        if (x->consoleListener != nullptr)
            KeepThrownException(x->consoleListener->GetAudioThreadPosts());
    }
}

// Channel-count warnings, then the configuration and the perform routine.
template <typename T>
void msp_dsp_method(MspObject<T>* x, t_object* dsp64, short* counts, double samplerate, long maxVectorSize, long flags)
{
    static t_symbol* const getNumInputChannels = gensym("getnuminputchannels");
    auto const channelsOfInlet = [&](long inlet) {
        return static_cast<long>(reinterpret_cast<std::intptr_t>(
            object_method_imp(dsp64, getNumInputChannels, x, reinterpret_cast<void*>(static_cast<std::intptr_t>(inlet)),
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)));
    };
    if (x->IsMultichannel() && x->numSignalInlets == 1)
    {
        long const received = channelsOfInlet(0);
        long const expected = static_cast<long>(x->processor->GetNumInputs());
        long const extra = received - expected;
        if (extra > 0)
        {
            zsp::String text = "inlet #1 expects " + zsp::String(expected) + " signals, but receives " +
                               zsp::String(received);
            if (extra == 1)
                text << ". The extra channel is discarded.";
            else
                text << ". The " << zsp::String(extra) << " extra channels are discarded.";
            Console::postWarning(x->GetObject(), text);
        }
    }
    else if (!x->IsMultichannel())
    {
        for (long inlet = 0; inlet < x->numSignalInlets; ++inlet)
        {
            if (channelsOfInlet(inlet) > 1)
                Console::postWarning(x->GetObject(), "inlet #" + zsp::String(inlet + 1) +
                                                         " expects mono signal. Ony the first channel will be processed.");
        }
    }
    x->MspObjectConfigure(&msp_perform_method<T>, dsp64, counts, samplerate,
                          maxVectorSize, flags);
}

// The channel count of a signal outlet: 1 per cord, or the processor's outputs on the
// multichannel outlet.
template <typename T>
long generic_multichanneloutputs_handler(MspObject<T>* x, long outletIndex)
{
    if (!x->IsMultichannel())
        return 1;
    if (outletIndex != 0 || x->processor == nullptr)
        return 0;
    return static_cast<long>(x->processor->GetNumOutputs());
}

// The class's free method.
template <typename T>
void generic_free_method(MspObject<T>* x)
{
    x->Free();
}

// The steps of an instance constructor, in order: allocation, the attributes the processor
// depends on (`processorAttributes`, set from the creation dictionary before it exists), the
// processor from `makeProcessor(record)` (which throws for a configuration it does not support),
// Initialize, every attribute given at creation, the dump outlet (rightmost), the configuration
// for audio, the signal inlets and outlets, and "initwith". A failure is posted in the object's
// name, what was made is released, and null goes back to the host.
template <typename T, typename Record = MspObject<T>, typename MakeProcessor>
Record* NewMspObject(t_class* c, long argc, t_atom* argv, zsp::StringArray const& processorAttributes,
                     MakeProcessor&& makeProcessor)
{
    static_assert(std::is_standard_layout_v<Record>, "an object record is standard-layout");
    static_assert(offsetof(MspObject<T>, header) == 0, "the host's header comes first");
    auto* const record = static_cast<Record*>(ObjectAlloc(c));
    if (record == nullptr)
        return nullptr;
    auto* const x = reinterpret_cast<MspObject<T>*>(record);
    auto const count = static_cast<short>(std::clamp(argc, 0L, 32767L));
    try
    {
        dictionary_process_partial(x->GetObject(), count, argv, processorAttributes);
        x->processor = makeProcessor(record);
        EnsureNonNullptr(x);
        x->Initialize();
        DictionaryParseAll(x->GetObject(), count, argv, true);
        void* const dumpOutlet = outlet_new(x->GetObject(), nullptr);
        object_obex_store(x->GetObject(), CommonSymbols::sym_dumpout != nullptr ? CommonSymbols::sym_dumpout : gensym("dumpout"),
                          static_cast<t_object*>(dumpOutlet));
        x->PreConfigureAudioRenderer();
        CreateDspInletsAndOutlets(x, static_cast<long>(x->processor->GetNumInputs()),
                                  static_cast<long>(x->processor->GetNumOutputs()), x->IsMultichannel());
        process_initwith_bundle(x);
        return record;
    }
    catch (...)
    {
        return_nullptr_if_exception(x->GetObject());
    }
    object_free(record);
    return nullptr;
}

// ---- members ----

template <typename T>
void MspObject<T>::Initialize()
{
    unsigned int const limit = IsRunningInMax8OrHigher() ? kMaximumChannelsMax8 : kMaximumChannelsMax7;
    if (processor->GetNumInputs() > limit)
        throw zsp::Exception("too many input channels : " + zsp::String(processor->GetNumInputs()), ZSP_HERE);
    if (processor->GetNumOutputs() > limit)
        throw zsp::Exception("too many output channels : " + zsp::String(processor->GetNumOutputs()), ZSP_HERE);

    InitializeMessageManager(numInstances);
    countedInstance = true;

    consoleListener = new MaxMspConsole<MspObject<T>, T>(this, processor);
    processor->AddMaxConsoleListener(consoleListener);
    latencyListener = new MspLatencyListener(GetObject(), processor);
    processor->AddLatencyListener(latencyListener);
    filePathSearcher = new MaxMspFilePathSearcher();
    processor->SetFilePathSearcher(filePathSearcher);
    // Presets and snapshots that the processor runs itself are queued while audio runs.
    processor->SetMessageQueueingPolicy(new MspMessageQueueingPolicy());
    PrepareQueueing();
    fullPacketReceiver = new FullPacketReceiver();
    StateReaders::Delivery delivery;
    delivery.message = [this](zsp::OscMessage const& message) { routeMessage(message, true); };
    delivery.bundle = [this](zsp::OscBundle const& bundle) { routeBundle(bundle, true); };
    delivery.load = [this](zsp::OscMessage const& message) { runLoad(message); };
    stateReaders = new StateReaders(GetObject(), *processor, [] { return !MustQueueMessages(); },
                                    reinterpret_cast<method>(&StateReaderTurnOf<T>), std::move(delivery));
}

template <typename T>
void MspObject<T>::configureProcessor(double samplerate, long maxBlockSize)
{
    try
    {
        processor->Configure(samplerate, static_cast<unsigned int>(std::max(maxBlockSize, 0L)), true);
        // The first block then allocates nothing on the audio thread.
        processor->PrepareHostBuffers(processor->GetMaxBlockSize());
    }
    catch (zsp::Exception const& error)
    {
        object_bug(GetObject(), "exception : %s", error.what());
        error.MarkReported();
    }
    catch (std::bad_alloc const& error)
    {
        object_bug(GetObject(), "out of memory : %s", error.what());
    }
    catch (...)
    {
        object_bug(GetObject(), "unknown exception");
    }
}

template <typename T>
void MspObject<T>::PreConfigureAudioRenderer()
{
    configureProcessor(static_cast<double>(sys_getsr()), sys_getblksize());
    if (latencyListener != nullptr)
        latencyListener->LatencyChanged(*processor);
}

template <typename T>
void MspObject<T>::MspObjectConfigure(t_perfroutine64 perform, t_object* dsp64, short* counts, double samplerate,
                                      long maxVectorSize, long)
{
    configureProcessor(samplerate, maxVectorSize);
    // The processors run at kMinSamplerate to kMaxSamplerate: at a host rate outside, they run as
    // at the nearer limit, their delays and frequencies off by the ratio. Said when DSP starts.
    if (samplerate > 0.0 && processor->GetSamplerate() != samplerate)
        Console::postWarning(GetObject(), "the sample rate " + zsp::String(samplerate) + " Hz lies outside " +
                                              zsp::String(zsp::AudioProcessorBase::kMinSamplerate) + " to " +
                                              zsp::String(zsp::AudioProcessorBase::kMaxSamplerate) +
                                              " Hz: the processing runs as at " +
                                              zsp::String(processor->GetSamplerate()) +
                                              " Hz, its delays and frequencies off by the ratio");
    processor->SetInletsAndOutletsStatus(counts, IsMultichannel());
    object_method_imp(dsp64, CommonSymbols::sym_dsp_add64 != nullptr ? CommonSymbols::sym_dsp_add64 : gensym("dsp_add64"),
                      this, reinterpret_cast<void*>(perform), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (latencyListener != nullptr)
        latencyListener->LatencyChanged(*processor);
}

template <typename T>
void MspObject<T>::Free()
{
    try
    {
        z_dsp_free(&header);
        // The audio no longer runs this object: what still waits for the state of its moment is
        // done now, the queue run here, its reports and replies still heard.
        if (stateReaders != nullptr)
            stateReaders->Finish();
        delete stateReaders;
        stateReaders = nullptr;
        delete latencyListener;
        latencyListener = nullptr;
        delete consoleListener;
        consoleListener = nullptr;
        // The holder destroys the snapshot, status and help windows, in this order.
        delete helpAndStatus;
        helpAndStatus = nullptr;
        // The processor's OSC interface deletes the file-path searcher.
        delete processor;
        processor = nullptr;
        filePathSearcher = nullptr;
        delete fullPacketReceiver;
        fullPacketReceiver = nullptr;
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

template <typename T>
void MspObject<T>::ProcessOscMessageOrBundleInQueueMSP(t_symbol* selector, long argc, t_atom* argv)
{
    try
    {
        zsp::OscMessage const message = Atoms2OscMessage(GetObject(), selector, argc, argv);
        ProcessOscMessageOrBundleInQueueMSP(message);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
void MspObject<T>::ProcessOscMessageOrBundleInQueueMSP(zsp::OscMessage const& message)
{
    if (processor == nullptr)
        return;
    try
    {
        if (ProcessHelpAndStatus(message))
            return;
    }
    catch (...)
    {
        reportFailure(std::current_exception(), message);
        return;
    }
    routeMessage(message, false);
}

template <typename T>
void MspObject<T>::routeMessage(zsp::OscMessage const& message, bool held)
{
    if (processor == nullptr || stateReaders == nullptr)
        return;
    try
    {
        bool const queue = MustQueueMessages();
        // (What waited behind a load was sorted on arrival: it holds no file work.)
        if (!held)
        {
            // The wrapper's own, sent in a bundle.
            switch (GetWrapperMessage(message))
            {
            case WrapperMessage::kDump:
                DumpState();
                return;
            case WrapperMessage::kDumpLatency:
                DumpLatency();
                return;
            case WrapperMessage::kExport:
                stateReaders->Save(message, queue, true);
                return;
            case WrapperMessage::kNone:
                break;
            }
            zsp::OscInterface::PresetFileWork const work = zsp::OscInterface::GetPresetFileWork(message);
            // The lines of "/post/state" hold the state of its place, as "/dump" does.
            if (StateReaders::IsPostState(message) && (queue || stateReaders->Waits()))
            {
                stateReaders->PostState(queue);
                return;
            }
            if (work == zsp::OscInterface::PresetFileWork::kSave)
            {
                // At once, on this thread, unless queued or behind a load: then the save marks
                // its moment (at its turn when it waits) and writes on the main thread.
                if (queue || stateReaders->Waits())
                {
                    stateReaders->Save(message, queue);
                    return;
                }
            }
            else if (work == zsp::OscInterface::PresetFileWork::kLoad)
            {
                if (queue || stateReaders->Waits())
                {
                    stateReaders->Load(message);
                    return;
                }
            }
            else if (stateReaders->HoldBehindLoads(message))
                return;
        }
        processor->ProcessOsc(message, zsp::MessageFlag::kNotify, queue);
    }
    catch (...)
    {
        reportFailure(std::current_exception(), message);
    }
}

template <typename T>
void MspObject<T>::routeBundle(zsp::OscBundle const& bundle, bool held)
{
    if (processor == nullptr || stateReaders == nullptr)
        return;
    bool const queue = MustQueueMessages();
    if (!held)
    {
        // Message by message where one keeps its place in the order on its own: the wrapper's
        // messages always, readers and file work while messages are queued or wait behind a load.
        if (ContainsWrapperMessage(bundle) ||
            ((queue || stateReaders->Waits()) && ContainsReaderOrPresetFileMessage(bundle)))
        {
            routeElements(bundle);
            return;
        }
        if (stateReaders->HoldBehindLoads(bundle))
            return;
    }
    try
    {
        // Queued: the processor copies the packet into storage that ran before, so a packet of
        // a shape seen before allocates nothing from here to the audio thread.
        processor->ProcessOsc(bundle, zsp::MessageFlag::kNotify, queue);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
void MspObject<T>::routeElements(zsp::OscBundle const& bundle)
{
    ForEachMessage(bundle, [this](zsp::OscMessage const& message) { routeMessage(message, false); });
}

template <typename T>
void MspObject<T>::runLoad(zsp::OscMessage const& message)
{
    if (processor == nullptr)
        return;
    try
    {
        // Beside the audio thread's runs of the queue, without draining it: what it loads is
        // queued by the processor itself while audio runs, at once otherwise.
        processor->ProcessOscBesideAudio(message, zsp::MessageFlag::kNotify);
    }
    catch (...)
    {
        reportFailure(std::current_exception(), message);
    }
}

template <typename T>
void MspObject<T>::DumpState()
{
    try
    {
        if (processor == nullptr)
            return;
        bool const queue = MustQueueMessages();
        if (stateReaders != nullptr && (queue || stateReaders->RepliesWait()))
            stateReaders->Dump(queue);
        else
            DumpFullPacket(GetObject(), processor->GetCurrentStateAsOscBundle(), false);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
void MspObject<T>::DumpLatency()
{
    try
    {
        if (processor == nullptr)
            return;
        bool const queue = MustQueueMessages();
        if (stateReaders != nullptr && (queue || stateReaders->RepliesWait()))
            stateReaders->DumpLatency(queue);
        else if (latencyListener != nullptr)
            latencyListener->LatencyChanged(*processor);
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
void MspObject<T>::reportFailure(std::exception_ptr failure, zsp::OscMessage const& message)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (zsp::exceptions::ExceptionalWarning const& warning)
    {
        handleException(warning, message, {zsp::MaxConsoleNotifier::Notification::kWarning});
    }
    catch (std::exception const& error)
    {
        handleException(error, message, {zsp::MaxConsoleNotifier::Notification::kError});
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
void MspObject<T>::ProcessOscFullPacketInQueueMSP(t_symbol*, long argc, t_atom* argv)
{
    if (processor == nullptr)
        return;
    try
    {
        auto run = [this](zsp::OscBundle const& bundle) { routeBundle(bundle, false); };
        if (fullPacketReceiver != nullptr)
            fullPacketReceiver->Receive(argv, argc, run);
        else
            run(FullPacketToBundle(argv, argc));
    }
    catch (...)
    {
        PostThrownException(GetObject());
    }
}

template <typename T>
bool MspObject<T>::ProcessHelpAndStatus(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(zsp::CommonPatterns::status()) && !pattern.StartsWith(zsp::CommonPatterns::help()))
        return false;
    // A wildcard first word ("/*/2/aed") is meant for the processor's addresses: the windows
    // are reached by their words spelt out.
    if (pattern.GetNumPatterns() != 0 &&
        zsp::OscAddressPattern::HasWildcardCharacters(pattern.GetPattern(0).ToStringView()))
        return false;
    if (helpAndStatus == nullptr)
        createMaxMspOscHelpAndStatus();
    if (helpAndStatus != nullptr && helpAndStatus->ProcessMessage(message, zsp::MessageFlag::kNotify))
        return true;
    throw zsp::Exception("error occurred when processing " + message.ToString().Quoted('"'), ZSP_HERE);
}

template <typename T>
void MspObject<T>::createMaxMspOscHelpAndStatus()
{
    helpAndStatus = new (std::nothrow) zgui::MaxMspOscHelpAndStatus(*processor);
    if (helpAndStatus == nullptr)
        throw zsp::Exception("Couldn't create object", ZSP_HERE);
    zsp::String const className(object_classname(GetObject())->s_name);
    helpAndStatus->helpWindow.SetTitle("help window [ " + className + " ]");
    helpAndStatus->statusWindow.SetTitle("status window [ " + className + " ]");
    helpAndStatus->snapshotWindow.SetTitle("snapshot window [ " + className + " ]");
}

template <typename T>
void MspObject<T>::handleException(std::exception const& exception, zsp::OscMessage const& message,
                                   zsp::MaxConsoleNotifier::Notification const& kind)
{
    zsp::String text = "when processing " + message.ToString().Quoted('"');
    zsp::String const reason(exception.what());
    if (reason.IsNotEmpty())
        text << ". Reason: " << reason;
    processor->Send(kind, text);
    processor->NoteReported(exception);
}

template <typename T>
void MspObject<T>::PostTextInfos()
{
    if (processor == nullptr)
        return;
    for (zsp::String const& line : processor->GetTextInfos())
        object_post(GetObject(), "%s", line.c_str());
}

template <typename T>
void StateReaderTurnOf(MspObject<T>* x, t_symbol*, short, t_atom*)
{
    if (x->stateReaders != nullptr)
        x->stateReaders->TakeTurn();
}

} // namespace maxmsp
