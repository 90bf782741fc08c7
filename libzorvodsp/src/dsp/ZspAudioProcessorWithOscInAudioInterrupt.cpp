/*
 * Takes OSC messages from any thread and has them applied where they can do no harm to a running
 * audio block. A queued message is first offered to prepareChange; if that returns a change, the
 * change is stored in preparedChanges and a short "/dsp/prepared" message takes its place, so
 * queue order is kept. The audio thread empties the queue from enterAudioCallback, while unqueued
 * messages run at once on the caller's thread after the queue's leftovers. stateGuard joins these
 * paths: direct runs and state readers wait for it, the audio thread only tries it. The state
 * bundle, documentation and status lines are built from the processor's present settings.
 */
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include "common/ZspStringFormatting.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscAddressMap.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace zsp
{

namespace
{

// Each address is looked up by its text once, when the struct is built; matching a message
// afterwards goes through these references and needs no lookup.
struct DspAddresses
{
    static OscAddress const& lookUp(char const* text) { return OscAddressMap::GetGlobalSymbols()[text]; }

    // Entries of the process-wide map: they live as long as the process.
    OscAddress const& samplerate = lookUp("/dsp/samplerate");
    OscAddress const& buffersize = lookUp("/dsp/buffersize");
    OscAddress const& mute = lookUp("/dsp/mute");
    OscAddress const& bypass = lookUp("/dsp/bypass");
    OscAddress const& automute = lookUp("/dsp/automute");
    OscAddress const& automuteActive = lookUp("/dsp/automute/active");
    OscAddress const& automuteAttack = lookUp("/dsp/automute/attack");
    OscAddress const& clear = lookUp("/dsp/clear");
    OscAddress const& post = lookUp("/dsp/post");
    OscAddress const& latency = lookUp("/dsp/latency");
    OscAddress const& prepared = lookUp("/dsp/prepared");
};

DspAddresses const& Dsp()
{
    // Initialised by the first call, and the language makes that safe between threads. The
    // constructor makes a call for this reason, so later calls only return the finished object.
    static DspAddresses const addresses;
    return addresses;
}

bool IsOneNumber(OscMessage const& message) noexcept { return message.CheckArgumentsFormat("n", true); }

// One 'i' or 'h' not below 0, or one 'f' or 'd' holding a whole value from 0 up.
bool IsOneWholeNumberFromZero(OscMessage const& message) noexcept
{
    // The count comes first because argument 0 is read next; an empty message ends here.
    if (message.GetNumArguments() != 1)
        return false;
    OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'i':
        return argument.GetInt32() >= 0;
    case 'h':
        return argument.GetInt64() >= 0;
    case 'f':
    case 'd':
    {
        // 512.0 equals its own floor and passes, 512.5 has floor 512 and fails. Infinity can equal
        // its own floor, so only the isfinite test keeps it out.
        double const value = argument.GetValueAsDouble();
        return std::isfinite(value) && value >= 0.0 && std::floor(value) == value;
    }
    default:
        return false;
    }
}

bool IsOneBoolean(OscMessage const& message) noexcept { return message.CheckArgumentsFormat("b", true); }

// The line that tells what an attack time outside 1 to 500 s did (the empty text inside it).
// A time within the range builds no text: the message may run on the audio thread.
// The note of an attack time outside 1 to 500 s, or nothing (the limits are whole seconds).
std::string_view AutoMuteAttackNote(double seconds) noexcept
{
    // The texts below spell the limits out as 1 and 500. If the analyzer's constants change, the
    // build stops here instead of the notes reporting wrong limits.
    static_assert(InletsActivityAnalyzer::MinThreshold == 1.0 && InletsActivityAnalyzer::MaxThreshold == 500.0);
    // Written as a negation so that NaN would land here too. Examples: 0 gives the "off" note, 0.5
    // "too small", 600 "too large", while 1 and 500 themselves give none. The views point at
    // string literals, so they stay valid after the return.
    if (!(seconds > 0.0))
        return "not above 0 s, auto-mute is off";
    if (seconds < InletsActivityAnalyzer::MinThreshold)
        return "too small (set to 1)";
    if (seconds > InletsActivityAnalyzer::MaxThreshold)
        return "too large (set to 500)";
    return {};
}

// Console reports ("/post/...", "/dsp/post") and preset files ("/preset/..."), spelt out, and
// every message that saves or loads a preset file (with wildcards or under "/set" too): file
// access and texts, which have no place on the audio thread. Sent while messages are queued they
// run at once on the sending thread, reporting the state as it is then (the host wrapper marks the
// place of a "/post/state", a save and a "/dump" in the queue itself, and reports that). Another
// wildcard, which may reach other addresses too, is queued as any message.
bool RunsOnTheSendingThread(OscMessage const& message) noexcept
{
    if (OscInterface::GetPresetFileWork(message) != OscInterface::PresetFileWork::kNone)
        return true;
    OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.HasWildcards())
        return false;
    // The first two tests cover everything below their prefix. "/dsp/post" is matched as a single
    // address, because its neighbours such as "/dsp/mute" change the processor and have to be
    // queued.
    return pattern.StartsWith(CommonPatterns::post()) || pattern.StartsWith(CommonPatterns::preset()) ||
           message.PatternMatches(Dsp().post);
}

std::int64_t NewToken()
{
    std::random_device device;
    // The first draw fills the upper half and the second the lower: draws of 1 and 2 give
    // 0x100000002. The cast to 64 bits must come before the shift, or the upper half would be
    // lost.
    return (static_cast<std::int64_t>(device()) << 32) ^ static_cast<std::int64_t>(device());
}

} // namespace

AudioProcessorWithOscInAudioInterrupt::AudioProcessorWithOscInAudioInterrupt(unsigned int numInputs,
                                                                             unsigned int numOutputs)
    : AudioProcessorWithAutoMute(numInputs, numOutputs), preparedChangeToken(NewToken())
{
    // Built here so that the audio thread only reads them.
    (void)Dsp();
    CommonPatterns::PrepareAll();
}

AudioProcessorWithOscInAudioInterrupt::~AudioProcessorWithOscInAudioInterrupt() = default;

// ---- delivery ----

bool AudioProcessorWithOscInAudioInterrupt::ProcessOsc(OscMessage const& message, MessageFlag const& flag, bool queued)
{
    // Senders are the ones who free what installed changes replaced, so the audio thread never has
    // to delete it.
    preparedChanges.ReleaseInstalled();
    if (queued && RunsOnTheSendingThread(message))
        return ProcessOscBesideAudio(message, flag);
    if (queued)
    {
        // Done before queueing, so that the shapes are at hand if the audio thread later refuses
        // this message.
        prepareRefusalShapes();
        std::optional<OscMessage> const toQueue = prepareForQueue(message, flag);
        // Messages that run on the sending thread have already left above, so an empty result here
        // means that preparing threw. The error has been reported by then and nothing is queued.
        if (!toQueue)
            return false;
        AddToQueue(*toQueue);
        return true;
    }
    // The guard is taken before the leftovers run and held until the message is done, so no block
    // can run the queue in between and older messages take effect before this one.
    std::lock_guard<std::recursive_mutex> const running(stateGuard);
    runQueuedMessagesFirst();
    bool const handled = ProcessMessageOrBundle(message, flag);
    // The leftovers or the message itself may have installed changes just now; what they replaced
    // can go at once instead of waiting for the next sender.
    preparedChanges.ReleaseInstalled();
    return handled;
}

bool AudioProcessorWithOscInAudioInterrupt::ProcessOsc(OscBundle const& bundle, MessageFlag const& flag, bool queued)
{
    preparedChanges.ReleaseInstalled();
    if (queued)
    {
        prepareRefusalShapes();
        queuePrepared(bundle, flag);
        // True even when some messages of the bundle failed to prepare and were left out; those
        // were reported one by one.
        return true;
    }
    std::lock_guard<std::recursive_mutex> const running(stateGuard);
    runQueuedMessagesFirst();
    bool const handled = ProcessMessageOrBundle(bundle, flag);
    preparedChanges.ReleaseInstalled();
    return handled;
}

bool AudioProcessorWithOscInAudioInterrupt::ProcessOscBesideAudio(OscMessage const& message, MessageFlag const& flag)
{
    // Unlike ProcessOsc, this does not run the queue first: messages already waiting stay there
    // for the audio thread.
    std::lock_guard<std::recursive_mutex> const running(stateGuard);
    return ProcessMessageOrBundle(message, flag);
}

std::uint64_t AudioProcessorWithOscInAudioInterrupt::MarkStateMoment(bool queued)
{
    // The queued case takes no guard, so a sender does not wait for a reader that holds it.
    if (queued)
        return OscInterface::MarkStateMoment(true);
    std::lock_guard<std::recursive_mutex> const reading(stateGuard);
    return OscInterface::MarkStateMoment(false);
}

std::optional<OscBundle> AudioProcessorWithOscInAudioInterrupt::TakeStateAtMoment(std::uint64_t moment,
                                                                               bool runQueueHere)
{
    // The audio thread, stopped at the marker, runs no message meanwhile; the guard keeps it from
    // running the queue again before the state is taken.
    std::lock_guard<std::recursive_mutex> const reading(stateGuard);
    return OscInterface::TakeStateAtMoment(moment, runQueueHere);
}

bool AudioProcessorWithOscInAudioInterrupt::TakeHeldMoment()
{
    std::lock_guard<std::recursive_mutex> const reading(stateGuard);
    return OscInterface::TakeHeldMoment();
}

void AudioProcessorWithOscInAudioInterrupt::prepareRefusalShapes()
{
    // Tested before the guard is touched, so the usual message costs no lock attempt.
    if (!refusalShapesAreStale())
        return;
    // A sender never waits for a reader of the state: while one holds the guard, the shapes are
    // read at a later message.
    std::unique_lock<std::recursive_mutex> const reading(stateGuard, std::try_to_lock);
    if (reading.owns_lock())
        refreshRefusalShapes();
}

// ---- changes prepared off the audio thread ----

std::unique_ptr<PreparedChange> AudioProcessorWithOscInAudioInterrupt::prepareChange(OscMessage const&,
                                                                                     MessageFlag const&)
{
    // Null means that there is nothing to prepare, and prepareForQueue then queues the message as
    // it is.
    return nullptr;
}

std::optional<OscMessage> AudioProcessorWithOscInAudioInterrupt::prepareForQueue(OscMessage const& message,
                                                                                 MessageFlag const& flag)
{
    std::unique_ptr<PreparedChange> change;
    try
    {
        // Reached for messages inside a bundle, since ProcessOsc sends single ones of this kind to
        // ProcessOscBesideAudio before calling here.
        if (RunsOnTheSendingThread(message))
        {
            // Run here (within a bundle), nothing queued in its place.
            std::lock_guard<std::recursive_mutex> const running(stateGuard);
            // The caller only learns that there is nothing to queue, so an unhandled message has
            // to be reported at this point.
            if (!ProcessMessage(message, flag))
                notifyUnhandledMessage(message);
            return std::nullopt;
        }
        // Called without stateGuard, possibly while the audio thread runs the queue. An override
        // that reads state which messages change must lock the guard itself.
        change = prepareChange(message, flag);
    }
    catch (exceptions::ExceptionalWarning const& warning)
    {
        // This handler stands before the one for std::exception, so that a warning is reported as
        // a warning and not caught there as an error.
        handleException(warning, message, {MaxConsoleNotifier::Notification::kWarning});
        return std::nullopt;
    }
    catch (std::exception const& error)
    {
        handleException(error, message, {MaxConsoleNotifier::Notification::kError});
        return std::nullopt;
    }
    if (change == nullptr)
        return message;
    // The change is stored before its message is queued, so the id can already be found when the
    // audio thread reaches it. The queue carries only the id; preparedChanges owns the object.
    std::uint64_t const id = preparedChanges.Add(std::move(change));
    OscMessage install{OscAddressPattern(Dsp().prepared)};
    // Id and token go in as 64-bit integers, the type that installPreparedChange insists on.
    install.Add(static_cast<long long>(id));
    install.Add(static_cast<long long>(preparedChangeToken));
    return install;
}

void AudioProcessorWithOscInAudioInterrupt::prepareForQueue(OscBundle& to, OscBundle const& bundle,
                                                            MessageFlag const& flag)
{
    to.SetTimeTag(bundle.GetTimeTag());
    // Counts the slots written, and falls behind the reading position when a message is left out.
    // Say `to` still holds 3 messages and 2 come in, the first of which fails: the second goes
    // into slot 0, count ends at 1, and the last loop drops the other two slots.
    unsigned long count = 0;
    for (OscBundle::Element const& element : bundle)
    {
        if (OscMessage const* message = element.GetMessage())
        {
            std::optional<OscMessage> queued = prepareForQueue(*message, flag);
            if (!queued)
                continue;
            // Three cases: no slot left, so append; the slot holds a message, so assign into it;
            // the slot holds a nested bundle, so replace the whole element.
            if (count >= to.Size())
                to.Add(std::move(*queued));
            else if (OscMessage* target = to[count].GetMessage())
                *target = std::move(*queued);
            else
                to[count] = OscBundle::Element(std::move(*queued));
        }
        else if (OscBundle const* nested = element.GetBundle())
        {
            // A slot that already holds a bundle is refilled in place by the same method, which
            // also trims it to its new length.
            if (count < to.Size() && to[count].GetBundle() != nullptr)
                prepareForQueue(*to[count].GetBundle(), *nested, flag);
            else
            {
                // The slot is absent or holds a message, so the nested bundle is built apart and
                // then moved in.
                OscBundle prepared;
                prepareForQueue(prepared, *nested, flag);
                if (count >= to.Size())
                    to.AddBundle(std::move(prepared));
                else
                    to[count] = OscBundle::Element(std::move(prepared));
            }
        }
        else
            continue;
        // Skipped by both continue statements above, so a message that was left out leaves no gap.
        // A nested bundle counts even if all its messages were left out; it stays as an empty
        // bundle.
        ++count;
    }
    // Without this, the tail of a longer bundle prepared earlier would be queued a second time.
    while (to.Size() > count)
        to.GetStorage().pop_back();
}

void AudioProcessorWithOscInAudioInterrupt::queuePrepared(OscBundle const& bundle, MessageFlag const& flag)
{
    bool expected = false;
    // Whoever finds the flag taken does not wait but prepares a bundle of its own. That also
    // covers the same thread coming back: a preset message inside the bundle runs during preparing
    // and may queue a bundle itself. Acquire pairs with the release below, so the next user sees
    // the kept bundle as the last one left it.
    if (!preparedBundleInUse.compare_exchange_strong(expected, true, std::memory_order_acquire))
    {
        OscBundle own;
        prepareForQueue(own, bundle, flag);
        AddToQueue(own);
        return;
    }
    // Clears the flag on every way out, exceptions included; if it stayed set, each later bundle
    // would have to be built afresh. It lasts past AddToQueue, which still reads preparedBundle.
    struct Release
    {
        std::atomic<bool>& inUse;
        ~Release() { inUse.store(false, std::memory_order_release); }
    } const release{preparedBundleInUse};
    prepareForQueue(preparedBundle, bundle, flag);
    AddToQueue(preparedBundle);
}

void AudioProcessorWithOscInAudioInterrupt::queueBundleForAudioThread(OscBundle const& bundle)
{
    preparedChanges.ReleaseInstalled();
    prepareRefusalShapes();
    // The bundle comes without a flag of its own, so its messages are prepared with kNotify, the
    // flag with which the audio thread runs the queue.
    queuePrepared(bundle, MessageFlag::kNotify);
}

bool AudioProcessorWithOscInAudioInterrupt::installPreparedChange(OscMessage const& message) noexcept
{
    // Count and types are checked before the values are read. A "/dsp/prepared" message with
    // another token, such as one made by a different processor, returns false and installs
    // nothing.
    if (message.GetNumArguments() != 2 || message.GetArgument(0).GetType() != 'h' ||
        message.GetArgument(1).GetType() != 'h' || message.GetArgument(1).GetInt64() != preparedChangeToken)
        return false;
    return preparedChanges.Install(static_cast<std::uint64_t>(message.GetArgument(0).GetInt64()));
}

void AudioProcessorWithOscInAudioInterrupt::enterAudioCallback()
{
    // The base class comes first and runs in each block, even when the guard is busy and the queue
    // is left for later.
    AudioProcessorWithAutoMute::enterAudioCallback();
    std::unique_lock<std::recursive_mutex> const running(stateGuard, std::try_to_lock);
    if (!running.owns_lock())
        return;
    // Declared after the lock and so destroyed before it: the flag is cleared while the guard is
    // still held, also when something throws.
    struct InBlock
    {
        bool& flag;
        ~InBlock() { flag = false; }
    } const inBlock{runningInHostBlock};
    runningInHostBlock = true;
    runQueuedMessages();
}

void AudioProcessorWithOscInAudioInterrupt::runQueuedMessages()
{
    // Nothing may escape from here into the host's audio callback, hence the last handler for
    // things not derived from std::exception.
    try
    {
        ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    }
    catch (std::exception const& e)
    {
        SendFailure(e);
    }
    catch (...)
    {
        SendText({Notification::kError}, {"unknown error occurred"});
    }
}

// ---- the "/dsp" vocabulary ----

std::optional<String> AudioProcessorWithOscInAudioInterrupt::DescribeHostSetting(OscMessage const& message) const
{
    // Three results are possible: nothing when the message is no host setting, an empty text when
    // its value equals the host's, and otherwise a text naming the host's value.
    if (message.GetNumArguments() != 1 || !IsOneNumber(message))
        return std::nullopt;
    OscAddressPattern const& pattern = message.GetPattern();
    double const value = message.GetArgument(0).GetValueAsDouble();
    // After any number of "/set" parts, as the common vocabulary reads them.
    for (unsigned long skip = 0; skip + 1 < pattern.GetNumPatterns(); ++skip)
    {
        // For "/set/dsp/samplerate" the match fails at skip 0, the first part is accepted as
        // "set", and the match succeeds at skip 1.
        if (pattern.MatchesAfterFirstPatterns(skip, Dsp().samplerate))
            return value == GetSamplerate() ? String() : "the host's sample rate " + String(GetSamplerate()) + " Hz";
        if (pattern.MatchesAfterFirstPatterns(skip, Dsp().buffersize))
            return value == double(GetMaxBlockSize()) ? String()
                                                      : "the host's block size " + String(GetMaxBlockSize());
        // Only "set" parts may be skipped. With any other leading part the search ends, and the
        // message does not count as a host setting.
        if (!OscAddressPattern::matchOscPattern(pattern.GetPattern(skip), CommonPatterns::set().GetPattern(0)))
            break;
    }
    return std::nullopt;
}

bool AudioProcessorWithOscInAudioInterrupt::processCommonAndDspMessage(OscMessage const& message,
                                                                       MessageFlag const& flag)
{
    // The second call is made only if the common vocabulary did not handle the message.
    return ProcessCommonMessage(message, flag) || ProcessDspMessage(message, flag);
}

bool AudioProcessorWithOscInAudioInterrupt::ProcessDspMessage(OscMessage const& message, MessageFlag const&)
{
    if (!message.GetPattern().StartsWith(CommonPatterns::dsp()))
        return false;
    DspAddresses const& a = Dsp();

    if (message.PatternMatches(a.prepared))
        return installPreparedChange(message);

    // The present rate or size (a state sent back) changes nothing: nothing is rebuilt.
    if (IsOneNumber(message) && message.PatternMatches(a.samplerate))
    {
        // A rate that is no number has no meaning to clamp: refused, the rate kept.
        if (!std::isfinite(message.GetArgument(0).GetValueAsDouble()))
        {
            noteRefusalReason(std::string_view("the sample rate must be a finite number of Hz"));
            return false;
        }
        if (message.GetArgument(0).GetValueAsDouble() != GetSamplerate())
            SetSamplerate(message.GetArgument(0).GetValueAsDouble());
        return true;
    }
    if (IsOneWholeNumberFromZero(message) && message.PatternMatches(a.buffersize))
    {
        // 0 becomes 1 and 100000 becomes 81920. Clamping while the value is still a double keeps
        // the cast to unsigned int within range, however large the number sent.
        double const size = std::clamp(message.GetArgument(0).GetValueAsDouble(), double(kMinOscBlockSize),
                                       double(kMaxOscBlockSize));
        // Comes before the test for a running block, so a state sent back with the present size is
        // accepted while audio runs.
        if (static_cast<unsigned int>(size) == GetMaxBlockSize())
            return true;
        // Within a host block the block's buffers and the processors' would be left of two sizes
        // (and resized on the audio thread): the size follows the host's when DSP starts.
        if (runningInHostBlock)
        {
            noteRefusalReason(std::string_view("the block size changes only when DSP starts"));
            return false;
        }
        SetMaxBlockSize(static_cast<unsigned int>(size));
        return true;
    }
    if (IsOneBoolean(message))
    {
        bool const value = message.GetArgument(0).GetValueAsBool();
        if (message.PatternMatches(a.mute))
        {
            MuteDsp(value);
            return true;
        }
        if (message.PatternMatches(a.bypass))
        {
            BypassDsp(value);
            return true;
        }
        // Two addresses work the same switch; the state reports only "/dsp/automute".
        if (message.PatternMatches(a.automute) || message.PatternMatches(a.automuteActive))
        {
            EnableAutoMute(value);
            return true;
        }
    }
    // An infinite or NaN time fails this condition, falls through to the end and is refused with
    // the setting unchanged.
    if (IsOneNumber(message) && message.PatternMatches(a.automuteAttack) &&
        std::isfinite(message.GetArgument(0).GetValueAsDouble()))
    {
        double const seconds = message.GetArgument(0).GetValueAsDouble();
        SetAutoMuteThreshold(std::chrono::duration<double>(seconds));
        // A time outside the range is still handled: the sender gets a warning and the result is
        // true.
        if (std::string_view const note = AutoMuteAttackNote(seconds); !note.empty())
            sendNote(message, {Notification::kWarning}, {note});
        return true;
    }
    // "/dsp/clear" and "/dsp/post" take no arguments; with one, they fall through and are refused.
    if (message.GetNumArguments() == 0)
    {
        if (message.PatternMatches(a.clear))
        {
            Clear();
            return true;
        }
        if (message.PatternMatches(a.post))
        {
            SendMessage(getDspStatus());
            return true;
        }
    }
    // The state message sent back to the processor raises no error.
    return IsOneWholeNumberFromZero(message) && message.PatternMatches(a.latency);
}

// ---- state ----

OscBundle AudioProcessorWithOscInAudioInterrupt::GetDspStateAsOscBundle() const
{
    // GetCurrentStateAsOscBundle already holds this guard when it calls here, which works because
    // the mutex is recursive.
    std::lock_guard<std::recursive_mutex> const reading(stateGuard);
    DspAddresses const& a = Dsp();
    OscBundle state;
    state.AddNewMessage(a.mute, IsMuted());
    state.AddNewMessage(a.bypass, IsBypassed());
    state.AddNewMessage(a.samplerate, GetSamplerate());
    state.AddNewMessage(a.buffersize, GetMaxBlockSize());
    // The threshold first: setting it switches auto-mute on, so the flag that follows has the
    // last word when the state is sent back.
    state.AddNewMessage(a.automuteAttack, GetAutoMuteThreshold().count());
    state.AddNewMessage(a.automute, IsAutoMuteEnabled());
    state.AddNewMessage(a.latency, GetLatencyInSamples());
    return state;
}

OscBundle AudioProcessorWithOscInAudioInterrupt::GetCurrentStateAsOscBundle() const
{
    return GetCurrentStateAsOscBundle(supportsOscDspMessages());
}

OscBundle AudioProcessorWithOscInAudioInterrupt::GetCurrentStateAsOscBundle(bool withDspState) const
{
    std::lock_guard<std::recursive_mutex> const reading(stateGuard);
    // The subclass's hook runs with the guard held, so an override need not lock it.
    OscBundle state = getCurrentStateAsOscBundle();
    if (withDspState)
        state.AddFlattening(GetDspStateAsOscBundle());
    return state;
}

OscBundle AudioProcessorWithOscInAudioInterrupt::getCurrentStateAsOscBundle() const { return OscBundle(); }

// ---- documentation ----

OscDocumentation AudioProcessorWithOscInAudioInterrupt::getOscDocumentation() const { return OscDocumentation(); }

OscDocumentation AudioProcessorWithOscInAudioInterrupt::GetOscDocumentation(bool withCommonMessages) const
{
    // The order of entries is the subclass's own, then "/dsp", then those of OscInterface.
    OscDocumentation documentation = getOscDocumentation();
    if (withCommonMessages && supportsOscDspMessages())
    {
        documentation.Add(OscAddressPattern("/dsp/mute"), 'b',
                          "mute the DSP rendering. CPU resources are not used when the DSP is muted. Note that this "
                          "is applied whitout ramping/crossfade, so this might generate clicks",
                          "mute DSP");
        documentation.Add(OscAddressPattern("/dsp/bypass"), 'b',
                          "bypass the DSP rendering. CPU resources are not used when the DSP is bypassed. Note that "
                          "this is applied whitout ramping/crossfade, so this might generate clicks",
                          "bypass DSP");
        // Its second name "/dsp/automute/active" gets no entry here, nor do "/dsp/samplerate" and
        // "/dsp/buffersize", although ProcessDspMessage understands all three.
        documentation.Add(OscAddressPattern("/dsp/automute"), 'b',
                          "enable/disable the auto-mute (i.e. disable audio computation when incoming signals are 0)",
                          "enable auto-mute");
        documentation.Add(OscAddressPattern("/dsp/automute/attack"), 'n',
                          "set the duration (in seconds) before auto-muting", "auto-mute attack time");
        documentation.Add(OscAddressPattern("/dsp/post"), String(),
                          "post various information to the Max console (audio should be turned on)",
                          "post information");
        documentation.Add(OscAddressPattern("/dsp/clear"), String(),
                          "clear the internal state of the audio processor. In general, you don't have to send this "
                          "message directly. This is done automatically whenever the Max audio settings change. Yet, "
                          "you might want to use this message to clear the object's sample-memory in case of a "
                          "blow-up",
                          "clear the internal state");
        documentation.Add(OscAddressPattern("/dump/dsp/latency"), String(),
                          "send the processor latency (in samples) through the dump outlet", "dump latency");
    }
    // Added in either case; OscInterface receives the flag and decides what it means for its own
    // entries.
    documentation.Add(OscInterface::GetOscDocumentation(withCommonMessages));
    return documentation;
}

// ---- status ----

StringArray AudioProcessorWithOscInAudioInterrupt::getDspStatus() const
{
    // Takes no lock itself. When "/dsp/post" arrives through ProcessOsc or the queue, stateGuard
    // is already held.
    StringArray lines;
    lines.PushBack("samplerate : " + StringFormatting::FrequencyToString(samplerate, true));
    lines.PushBack("buffersize : " + String(maxBlockSize));
    lines.PushBack("number of inlets : " + String(numInputs));
    lines.PushBack("number of outlets : " + String(numOutputs));
    lines.PushBack("number of connected inlets : " + String(GetNumConnectedInlets()));
    lines.PushBack("number of connected outlets : " + String(GetNumConnectedOutlets()));
    lines.PushBack("number of active inlets : " + String(GetNumActiveInlets()));
    unsigned int const latency = getLatencyInSamples();
    // A muted or bypassed processor is listed with latency 0 whatever it would have when running.
    // Otherwise samples are turned into milliseconds: 480 samples at 48000 Hz give 480 * 1000 /
    // 48000 = 10 ms.
    if (IsMuted() || IsBypassed() || latency == 0)
        lines.PushBack(String("latency : 0"));
    else
        lines.PushBack("latency : " + StringFormatting::msecToString(latency * 1000.0 / samplerate, 0, true) + " = " +
                       String(latency) + " samples");
    return lines;
}

} // namespace zsp
