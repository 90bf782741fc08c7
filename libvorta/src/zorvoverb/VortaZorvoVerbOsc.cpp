// The engine's OSC vocabulary, its documentation and its state.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbAddresses.h"

#include "hrtf/VortaHrtfMetadata.h"
#include "pan/VortaBinauralPanningNearfield.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPointOscSupport.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscIndexMatching.h"
#include "utils/VortaSentDefaults.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace
{

// Whether each of the first `count` numbers of the message is the 32-bit float of the delay
// `delay(i)` gives (ms), as a state holds it.
template <typename Delay>
bool GivesTheDelaysAsFloats(zsp::OscMessage const& message, unsigned int count, Delay const& delay)
{
    for (unsigned int i = 0; i < count; ++i)
        if (static_cast<float>(message.GetArgument(i).GetValueAsDouble()) != static_cast<float>(delay(i)))
            return false;
    return true;
}

// What the engine does not support is posted as a warning.
constexpr std::int32_t kUnsupportedKind = zsp::MaxConsoleNotifier::Notification::kWarning;

// Section levels (dB) of the broadband gains, as the shelving parameters bound their G0.
constexpr double kMinimumLevel = -200.0;
constexpr double kMaximumLevel = 30.0;
// Bound of the room offset and of a delay given in a list (ms): the longest delay a line of the
// room model takes.
constexpr double kMaximumRoomOffset = 1500.0;

bool IsOneNumber(zsp::OscMessage const& message) { return message.CheckArgumentsFormat("n", true); }
// T, F or an integer (true when it equals 1); a float is no boolean.
bool IsOneBoolean(zsp::OscMessage const& message) { return message.CheckArgumentsFormat("b", true); }
bool IsWholeNumber(zsp::OscMessage const& message) { return message.CheckArgumentsFormat("u", true); }
double FirstNumber(zsp::OscMessage const& message) { return message.GetArgument(0).GetValueAsDouble(); }
bool FirstBoolean(zsp::OscMessage const& message) { return message.GetArgument(0).GetValueAsBool(); }

bool IsFinite(zsp::Point3 const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double LevelToGain(double decibels) { return std::pow(10.0, decibels / 20.0); }

struct Section
{
    char const* name;
    zsp::OscAddress const& prefix;
    unsigned long minimumComponents;
    // The section's filter addresses, looked up once.
    zsp::OscAddress const& mute;
    zsp::OscAddress const& bypass;
    zsp::OscAddress const& params;
};
} // namespace

ZorvoVerbAddresses const& ZorvoVerbAddress()
{
    static auto const lookUp = [](char const* text) -> zsp::OscAddress const& {
        return zsp::OscAddressMap::GetGlobalSymbols()[text];
    };
    static ZorvoVerbAddresses const addresses{
        lookUp("/aperture"),
        lookUp("/cluster"),
        lookUp("/cluster/delays"),
        lookUp("/cluster/distr"),
        lookUp("/cluster/filter/bypass"),
        lookUp("/cluster/filter/mute"),
        lookUp("/cluster/filter/params"),
        lookUp("/cluster/max"),
        lookUp("/cluster/min"),
        lookUp("/direct"),
        lookUp("/direct/filter/bypass"),
        lookUp("/direct/filter/mute"),
        lookUp("/direct/filter/params"),
        lookUp("/early"),
        lookUp("/early/delays"),
        lookUp("/early/distr"),
        lookUp("/early/filter/bypass"),
        lookUp("/early/filter/mute"),
        lookUp("/early/filter/params"),
        lookUp("/early/max"),
        lookUp("/early/min"),
        lookUp("/early/shape"),
        lookUp("/early/width"),
        lookUp("/hrtf"),
        lookUp("/internals"),
        lookUp("/listener"),
        lookUp("/listener/head"),
        lookUp("/listener/neck"),
        lookUp("/listener/torso"),
        lookUp("/load"),
        lookUp("/nearfield/file"),
        lookUp("/numinternals"),
        lookUp("/orientation"),
        lookUp("/panning/type"),
        lookUp("/radius"),
        lookUp("/reverb"),
        lookUp("/reverb/air"),
        lookUp("/reverb/air/cutoff"),
        lookUp("/reverb/air/enable"),
        lookUp("/reverb/air/freq"),
        lookUp("/reverb/delays"),
        lookUp("/reverb/density"),
        lookUp("/reverb/fh"),
        lookUp("/reverb/fl"),
        lookUp("/reverb/gain"),
        lookUp("/reverb/infinite"),
        lookUp("/reverb/min"),
        lookUp("/reverb/room/size"),
        lookUp("/reverb/roomoffset"),
        lookUp("/reverb/roomsize"),
        lookUp("/reverb/tr0"),
        lookUp("/reverb/trh"),
        lookUp("/reverb/trl"),
        lookUp("/reverb/trm"),
        lookUp("/room"),
        lookUp("/room/filter/bypass"),
        lookUp("/room/filter/mute"),
        lookUp("/room/filter/params"),
        lookUp("/source"),
        lookUp("/source/number"),
        lookUp("/sources"),
        lookUp("/speaker"),
        lookUp("/speaker/number"),
        lookUp("/speakers")};
    return addresses;
}

bool ZorvoVerb::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // A reason noted for an earlier message (one run by a caller that reports nothing) is not
    // this one's.
    noteRefusalReason(std::string_view());
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // (Parts compare by their pooled texts' hashes.)
    bool const sourceMessage = pattern.GetNumPatterns() >= 3 &&
                               pattern.GetPatterns().GetHash(0) == ZorvoVerbAddress().source.GetPatterns().GetHash(0);
    // What a message changes may start ramps and cross-fades on the path of a source that
    // auto-mute skips: the sources it names ("/source/N/..."; every source for any other
    // message) are rendered on their silence for their settling time again, as they would be
    // without auto-mute.
    if (sourceMessage)
        zsp::OscIndexMatching::ForEachMatchingIndex(pattern, 1, GetNumSources(), [this](unsigned long i) {
            WakeInlet(static_cast<unsigned int>(i));
        });
    else
        WakeAllInlets();
    // Only source moves may follow a held placement of the early pair (offerToPanners places
    // it too, for the source messages the panners take).
    if (heldEarlyPair.pending && !sourceMessage)
        placeHeldEarlyPair();
    // A line of what is in use (a state or preset sent again) whose handlers would change
    // nothing: taken here, without them.
    if (takeLineInUse(message))
        return true;
    // "/source/N/..." spelt out, the automation's message: no other group (nor the common and
    // "/dsp" vocabularies) has an address under "/source/", so the source group alone is asked
    // first; what it does not take goes the whole way below, as any message.
    // A group that refuses the message notes why (nothing is allocated) and ends it there: the
    // groups after it do not see it.
    if (sourceMessage && !message.HasNonFiniteNumber() && processSourceMessage(message))
        return true;
    if (hasRefusalReason())
        return false;
    if (processCommonAndDspMessage(message, flag))
        return true;
    // A value that is not a number or is infinite has no meaning for any parameter here: the
    // message matches nothing and is reported as unhandled.
    if (message.HasNonFiniteNumber())
        return false;
    bool handled = false;
    using Group = bool (ZorvoVerb::*)(zsp::OscMessage const&);
    for (Group const group : {&ZorvoVerb::processFilterMessage, &ZorvoVerb::processTimeStructureMessage,
                              &ZorvoVerb::processReverbMessage, &ZorvoVerb::processInternalsMessage,
                              &ZorvoVerb::processAllSourcesMessage, &ZorvoVerb::processSourceNumberMessage,
                              &ZorvoVerb::processSourceMessage})
    {
        handled |= (this->*group)(message);
        if (hasRefusalReason())
            return false;
    }
    bool const speakerNumber = processSpeakerNumberMessage(message);
    handled |= speakerNumber;
    if (!speakerNumber)
        handled |= processSpeakerMessage(message);
    // A count the engine cannot change: refused with the reason noted, offered to no panner.
    if (hasRefusalReason())
        return false;
    if (message.GetPattern().StartsWith(ZorvoVerbAddress().listener))
    {
        // The head's, neck's and torso's dimensions belong to the binaural panners; the rest of
        // the listener is the engine's.
        if (message.GetPattern().StartsWith(ZorvoVerbAddress().listenerHead) || message.GetPattern().StartsWith(ZorvoVerbAddress().listenerNeck) ||
            message.GetPattern().StartsWith(ZorvoVerbAddress().listenerTorso))
            offerToPanners(message, flag);
        if (hasRefusalReason())
            return false;
        handled = true;
    }
    for (Group const group : {&ZorvoVerb::processStateReportMessage, &ZorvoVerb::processPanningTypeMessage})
    {
        handled |= (this->*group)(message);
        if (hasRefusalReason())
            return false;
    }
    // A WFS set loaded where the message runs as it arrives (no audio) is read, reported and
    // installed as one loaded while audio runs: once for both panners that render it.
    if (!handled && !isRunningQueueOnThisThread())
        if (std::unique_ptr<zsp::PreparedChange> load = prepareWfsLoad(message))
        {
            load->Install();
            return true;
        }
    if (!handled)
        handled = offerToPanners(message, flag);
    return handled && !hasRefusalReason();
}

// The entries of the state that report rather than set: the delay lists set the stages' delays
// (one value per internal channel). So a state sent back is handled whole.
bool ZorvoVerb::processStateReportMessage(zsp::OscMessage const& message)
{
    bool const earlyList = message.PatternMatches(ZorvoVerbAddress().earlyDelays);
    bool const clusterList = message.PatternMatches(ZorvoVerbAddress().clusterDelays);
    bool const lateList = message.PatternMatches(ZorvoVerbAddress().reverbDelays);
    if (!(earlyList || clusterList || lateList) || !message.AllArgumentsAreNumbers())
        return false;
    if (zsp::BoundedText why = noteRefusal(); zsp::NoteListLengthMismatch(message.GetNumArguments(), numInternals, "delays", why))
        return false;
    // The stage's delays now and those it was made with, read one by one (no list is built).
    auto const inUse = [&](unsigned int i) {
        return earlyList ? early.GetDelay(i) : clusterList ? cluster.GetDelay(i) : late.GetLineDelay(i);
    };
    zsp::Vector<double> const& initial =
        earlyList ? early.GetInitialDelays() : clusterList ? cluster.GetInitialDelays() : late.GetInitialDelays();
    // A state holds its delays as 32-bit floats. The delays in use given again (a box's state
    // sent back, after its time structure has set them) change nothing; the stage's first delays
    // given so are set exactly: a state loaded ends with the delays of the box that saved it.
    if (GivesTheDelaysAsFloats(message, numInternals, inUse))
        return true;
    bool const initialSet = initial.Size() == numInternals &&
                            GivesTheDelaysAsFloats(message, numInternals, [&](unsigned int i) { return initial[i]; });
    zsp::Vector<double>& delays = delayScratch; // kept: no list is allocated
    delays.Resize(numInternals);
    for (unsigned int i = 0; i < numInternals; ++i)
        delays[i] = initialSet ? initial[i] : std::clamp(message.GetArgument(i).GetValueAsDouble(), 0.0, kMaximumRoomOffset);
    if (earlyList)
    {
        early.SetDelays(delays, zsp::Immediateness::Ramped);
        stageDelaysGiven(0, delays);
        stagesChanged(true, false, false);
        updateRecommendedEarlyGains();
    }
    else if (clusterList)
    {
        cluster.SetDelays(delays, zsp::Immediateness::Ramped);
        stageDelaysGiven(1, delays);
        stagesChanged(false, true, false);
    }
    else
    {
        for (unsigned int i = 0; i < numInternals && i < late.GetNumChannels(); ++i)
            late.SetLineDelay(i, Milliseconds(delays[i]), zsp::Immediateness::Ramped);
        stageDelaysGiven(2, delays);
        late.update(zsp::Immediateness::Ramped);
        stagesChanged(false, false, true);
    }
    return true;
}

bool ZorvoVerb::processFilterMessage(zsp::OscMessage const& message)
{
    struct Target
    {
        Section section;
        zsp::HLShelf::Parameters* parameters;
        zsp::MultiFadedHLShelf* filter;
        zsp::Ramp* gain; // null: the level stays inside the filter
    };
    ZorvoVerbAddresses const& a = ZorvoVerbAddress();
    Target const targets[] = {
        {{"direct", a.direct, 3, a.directFilterMute, a.directFilterBypass, a.directFilterParams}, &directParameters,
         &directFilter, &directGain},
        {{"room", a.room, 3, a.roomFilterMute, a.roomFilterBypass, a.roomFilterParams}, &roomParameters, &roomFilter,
         nullptr},
        {{"early", a.early, 2, a.earlyFilterMute, a.earlyFilterBypass, a.earlyFilterParams}, &earlyParameters,
         &earlyFilter, &earlyGain},
        {{"cluster", a.cluster, 2, a.clusterFilterMute, a.clusterFilterBypass, a.clusterFilterParams},
         &clusterParameters, &clusterFilter, &clusterGain},
    };
    bool handled = false;
    for (std::size_t t = 0; t < std::size(targets); ++t)
    {
        Target const& target = targets[t];
        if (!message.GetPattern().StartsWith(target.section.prefix) ||
            message.GetPattern().GetNumPatterns() < target.section.minimumComponents)
            continue;
        // Whatever it sets, its ramps and fades start again.
        sectionChanged(static_cast<RoomSection>(t));
        if (message.PatternMatches(target.section.mute) && IsOneBoolean(message))
        {
            target.filter->MuteDsp(FirstBoolean(message));
            handled = true;
        }
        else if (message.PatternMatches(target.section.bypass) && IsOneBoolean(message))
        {
            target.filter->BypassDsp(FirstBoolean(message));
            handled = true;
        }
        else if (message.PatternMatches(target.section.params) && message.GetNumArguments() >= 1 &&
                 message.GetNumArguments() <= 6 && message.AllArgumentsAreNumbers())
        {
            handled = true;
            if (!target.parameters->ProcessMessage(message.WithFirstPatternsTrimmed(2), 0))
                continue;
            zsp::HLShelf::Parameters shape = *target.parameters;
            shape.mute = false;
            shape.bypass = false;
            if (target.gain != nullptr)
            {
                target.gain->Start(LevelToGain(target.parameters->G0), DefaultRampTime);
                shape.G0 = 0.0;
            }
            target.filter->SetParameters(shape, zsp::Immediateness::Ramped);
        }
    }
    return handled;
}

bool ZorvoVerb::processTimeStructureMessage(zsp::OscMessage const& message)
{
    // A field of the time structure and its default (which its message's 32-bit float sets exactly).
    struct TimeSetting
    {
        double* field = nullptr;
        double byDefault = 0.0;
    };
    if (!IsOneNumber(message))
        return false;
    double const value = FirstNumber(message);
    if (message.GetPattern().StartsWith(ZorvoVerbAddress().early) && message.GetPattern().GetNumPatterns() >= 2)
    {
        TimeSetting setting;
        if (message.PatternMatches(ZorvoVerbAddress().earlyMin))
            setting = {&earlyStart, kDefaultEarlyStart};
        else if (message.PatternMatches(ZorvoVerbAddress().earlyMax))
            setting = {&earlyEnd, kDefaultEarlyEnd};
        else if (message.PatternMatches(ZorvoVerbAddress().earlyDistr))
            setting = {&earlyDistribution, kDefaultDistribution};
        if (setting.field != nullptr)
        {
            *setting.field = DefaultWhereSentAsFloat(value, setting.byDefault);
            updateEarlyDelays();
            updateClusterDelays();
            return true;
        }
        // The width places the early pair around the source positioned last at once, the shape
        // recomputes the early gains now.
        if (message.PatternMatches(ZorvoVerbAddress().earlyWidth))
        {
            earlyWidth = std::clamp(value, 0.0, 360.0);
            publishEarlyWidth();
            placeEarlyPairAroundLastSource();
            return true;
        }
        if (message.PatternMatches(ZorvoVerbAddress().earlyShape))
        {
            earlyShape = std::clamp(value, 0.0, 1.0);
            updateRecommendedEarlyGains();
            return true;
        }
    }
    if (message.GetPattern().StartsWith(ZorvoVerbAddress().cluster) && message.GetPattern().GetNumPatterns() >= 2)
    {
        TimeSetting setting;
        if (message.PatternMatches(ZorvoVerbAddress().clusterMin))
            setting = {&clusterStart, kDefaultClusterStart};
        else if (message.PatternMatches(ZorvoVerbAddress().clusterMax))
            setting = {&clusterEnd, kDefaultClusterEnd};
        else if (message.PatternMatches(ZorvoVerbAddress().clusterDistr))
            setting = {&clusterDistribution, kDefaultDistribution};
        if (setting.field != nullptr)
        {
            *setting.field = DefaultWhereSentAsFloat(value, setting.byDefault);
            updateClusterDelays();
            updateReverbDelays();
            return true;
        }
    }
    return false;
}

bool ZorvoVerb::processReverbMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(ZorvoVerbAddress().reverb) || message.GetPattern().GetNumPatterns() < 2)
        return false;
    // Whatever the late stage is given, its ramps and fades start again (marked after the
    // setter: a decay ramp it starts is waited for too).
    struct Marked
    {
        ZorvoVerb& engine;
        ~Marked()
        {
            engine.stagesChanged(false, false, true);
            engine.lateGainChanged();
        }
    } const marked{*this};
    zsp::Immediateness const smoothed = zsp::Immediateness::Ramped;
    if (IsOneBoolean(message))
    {
        bool const value = FirstBoolean(message);
        if (message.PatternMatches(ZorvoVerbAddress().reverbAir) || message.PatternMatches(ZorvoVerbAddress().reverbAirEnable))
        {
            airAbsorption = value;
            late.EnableAirAbsorption(value);
            return true;
        }
        if (message.PatternMatches(ZorvoVerbAddress().reverbInfinite))
        {
            late.SetInfinite(value);
            late.update(smoothed);
            return true;
        }
    }
    if (!IsOneNumber(message))
        return false;
    double const value = FirstNumber(message);
    if (message.PatternMatches(ZorvoVerbAddress().reverbGain))
    {
        // Bounded as the other section levels, so that no level overflows the output.
        lateGainDb = std::clamp(value, kMinimumLevel, kMaximumLevel);
        lateGain.Start(LevelToGain(lateGainDb), DefaultRampTime);
        return true;
    }
    // The decay times and crossovers are stored as the late stage bounds them (times at least
    // 0.1, frequencies 10 to 20000 Hz), so that the state reports what is heard.
    if (message.PatternMatches(ZorvoVerbAddress().reverbTr0))
    {
        late.SetDecayTime(Reverb::Seconds(DefaultWhereSentAsFloat(value, kDefaultReverberationTime)), smoothed);
        reverberationTime = late.GetParameters().tr0;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbTrl))
    {
        late.SetRelativeDecayLow(value, smoothed);
        relativeDecayLow = late.GetParameters().trl;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbTrm))
    {
        late.SetRelativeDecayMedium(value, smoothed);
        relativeDecayMedium = late.GetParameters().trm;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbTrh))
    {
        late.SetRelativeDecayHigh(value, smoothed);
        relativeDecayHigh = late.GetParameters().trh;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbFl))
    {
        late.SetCrossoverFrequencyLow(value, smoothed);
        lowCrossover = late.GetParameters().fl;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbFh))
    {
        late.SetCrossoverFrequencyHigh(value, smoothed);
        highCrossover = late.GetParameters().fh;
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbAirCutoff) || message.PatternMatches(ZorvoVerbAddress().reverbAirFreq))
    {
        late.SetAirRolloffFrequency(std::max(value, 10.0));
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbMin))
    {
        lateStart = DefaultWhereSentAsFloat(value, kDefaultLateStart);
        updateReverbDelays();
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbDensity))
    {
        modalDensity = DefaultWhereSentAsFloat(value, kDefaultModalDensity);
        updateReverbDelays();
        return true;
    }
    if (message.PatternMatches(ZorvoVerbAddress().reverbRoomoffset))
    {
        // Bounded so that no delay set is shifted beyond what a line can hold.
        roomOffset = std::clamp(value, -kMaximumRoomOffset, kMaximumRoomOffset);
        updateEarlyDelays();
        updateClusterDelays();
        updateReverbDelays();
        return true;
    }
    return message.PatternMatches(ZorvoVerbAddress().reverbRoomSize) || message.PatternMatches(ZorvoVerbAddress().reverbRoomsize);
}

bool ZorvoVerb::processInternalsMessage(zsp::OscMessage const& message)
{
    if (!(message.PatternMatches(ZorvoVerbAddress().internals) || message.PatternMatches(ZorvoVerbAddress().numinternals)) || !IsWholeNumber(message))
        return false;
    if (FirstNumber(message) != static_cast<double>(numInternals))
        noteRefusalReason(std::string_view("cannot change the number of internal channels"));
    return true;
}

bool ZorvoVerb::processAllSourcesMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!message.GetPattern().StartsWith(ZorvoVerbAddress().sources) || pattern.GetNumPatterns() != 2)
        return false;
    zsp::String const& last = pattern.GetLastPattern();
    if (!zsp::Coordinates::IsValidFormatName(last) && last != "number")
        return false;
    zsp::Point3Array& positions = sourcesScratch; // kept with its numbers: no list is allocated
    // A list of another count is refused before its numbers are read: nothing grows.
    if (zsp::BoundedText why = noteRefusal();
        !zsp::Point3Array::FromOscMessage(message, positions, sourceValuesScratch, why, GetNumSources()))
        return false;
    if (!std::all_of(positions.begin(), positions.end(), IsFinite))
        return false;
    for (unsigned int i = 0; i < GetNumSources(); ++i)
        SetSourcePosition(i, positions[i]);
    return true;
}

bool ZorvoVerb::processSourceNumberMessage(zsp::OscMessage const& message)
{
    if (!message.PatternMatches(ZorvoVerbAddress().sourceNumber) || !IsWholeNumber(message))
        return false;
    if (FirstNumber(message) != static_cast<double>(GetNumSources()))
        noteRefusalReason(std::string_view("cannot change the number of sources"));
    return true;
}

bool ZorvoVerb::processSourceMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(ZorvoVerbAddress().source) || message.GetPattern().GetNumPatterns() < 3)
        return false;
    bool handled = false;
    // "/source/N/<format>": the position is read from the message itself, as from its rest
    // "/<format>" (the same one part and the same arguments), which is then made only for the
    // other messages.
    zsp::Coordinates::Format format = zsp::Coordinates::Format::Xyz;
    bool const formatKnown = message.GetPattern().GetNumPatterns() == 3 && findSourceFormat(message, format);
    bool restMade = false;
    auto const rest = [&]() -> zsp::OscMessage const& {
        // Trimmed into kept storage: moves of every source in one form share the rest's pattern.
        if (!restMade)
            message.AssignWithFirstPatternsTrimmed(sourceRest, 2);
        restMade = true;
        return sourceRest;
    };
    // A move in "aed" (the state's own form): its three numbers are read once, and the position
    // made from them (as PointOsc::SetFromArguments makes it) is handed on with them.
    double aed[3] = {};
    bool const byAed = formatKnown && format == zsp::Coordinates::Format::Aed && message.GetNumArguments() == 3 &&
                       message.AllArgumentsAreNumbers();
    for (unsigned long k = 0; byAed && k < 3; ++k)
        aed[k] = message.GetArgument(k).GetValueAsDouble();
    // The index is read from the message (a wildcard selects each source it matches); a refusal
    // ends the message, the sources moved before it kept.
    zsp::OscIndexMatching::ForEachMatchingIndex(message.GetPattern(), 1, GetNumSources(), [&](unsigned long i) {
        if (hasRefusalReason())
            return;
        zsp::Point3 position = sourcePositions[i];
        zsp::BoundedText why = noteRefusal();
        bool const read = byAed      ? zsp::CoordinatesConverter::Float2Coordinates(position, format, aed, 3)
                          : formatKnown ? zsp::PointOsc::SetFromArguments(position, format, message, why)
                                        : position.ProcessMessageWithoutThrow(rest());
        if (read)
        {
            if (IsFinite(position))
            {
                SetSourcePosition(static_cast<unsigned int>(i), position, byAed ? aed : nullptr);
                handled = true;
            }
        }
        else if (!why.IsEmpty())
            return; // a coordinate form refused: no other address reads the rest
        else if (rest().PatternMatches(ZorvoVerbAddress().radius) && IsOneNumber(rest()))
            handled = true;
        else if (rest().PatternMatches(ZorvoVerbAddress().aperture) && IsOneNumber(rest()))
            noteRefusalReason(std::string_view("panner does not support aperture"), kUnsupportedKind);
        else if (rest().PatternMatches(ZorvoVerbAddress().orientation) && rest().CheckArgumentsFormat("nnnn", true))
            noteRefusalReason(std::string_view("panner does not support orientation"), kUnsupportedKind);
    });
    if (hasRefusalReason())
        return false;
    // An index beyond the sources: refused with the reason noted (nothing is allocated here).
    if (!handled && !noteIndexRefusal(message, "source", GetNumSources()))
        detectIndexError(message, ZorvoVerbAddress().source, GetNumSources());
    return handled;
}

bool ZorvoVerb::findSourceFormat(zsp::OscMessage const& message, zsp::Coordinates::Format& format)
{
    // The third part's hash names its pooled text: the answer is kept for the next message.
    unsigned long const hash = message.GetPattern().GetPatterns().GetHash(2);
    if (!sourceFormatCache.valid || sourceFormatCache.hash != hash)
    {
        sourceFormatCache.found = zsp::Coordinates::FindFormat(message.GetPattern().GetPattern(2), sourceFormatCache.format);
        sourceFormatCache.hash = hash;
        sourceFormatCache.valid = true;
    }
    format = sourceFormatCache.format;
    return sourceFormatCache.found;
}

bool ZorvoVerb::processSpeakerNumberMessage(zsp::OscMessage const& message)
{
    if (!message.PatternMatches(ZorvoVerbAddress().speakerNumber) || !IsWholeNumber(message))
        return false;
    if (FirstNumber(message) != static_cast<double>(GetNumSpeakers()))
        noteRefusalReason(std::string_view("cannot change the number of speakers"));
    return true;
}

bool ZorvoVerb::processSpeakerMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(ZorvoVerbAddress().speaker) && !message.GetPattern().StartsWith(ZorvoVerbAddress().speakers))
        return false;
    // A move that reaches other addresses too, prepared while audio runs.
    if (takePreparedLayout(message))
        return true;
    // Moved in a copy kept with the engine (the same size: its storage is reused).
    zsp::Point3Array& positions = speakersScratch;
    positions.Resize(speakerPositions.Size());
    std::copy(speakerPositions.begin(), speakerPositions.end(), positions.begin());
    if (zsp::BoundedText why = noteRefusal(); !positions.ProcessSpeakerMessage(message, why))
        return false;
    // A layout with an infinite coordinate cannot be panned onto: refused, the layout kept.
    if (!std::all_of(positions.begin(), positions.end(), IsFinite))
        return false;
    keepAsReported(positions);
    // The layout the panners render already (a state sent back): their tables and gains stay.
    if (layoutInUse(positions))
        return true;
    SetSpeakersPositions(positions);
    return true;
}

zsp::OscDocumentation ZorvoVerb::getOscDocumentation() const
{
    zsp::OscDocumentation documentation;
    for (char const* section : {"direct", "room", "early", "cluster"})
    {
        zsp::String const name(section);
        zsp::String const prefix = "/" + name + "/filter";
        documentation.Add(zsp::OscAddressPattern(prefix + "/params"), zsp::String("[number][number]..."),
                          "set " + name + " filter parameters", "");
        documentation.Add(zsp::OscAddressPattern(prefix + "/mute"), 'b', "mute " + name + " filter", "");
        documentation.Add(zsp::OscAddressPattern(prefix + "/bypass"), 'b', "bypass " + name + " filter", "");
    }
    for (char const* section : {"early", "cluster"})
    {
        zsp::String const name(section);
        documentation.Add(zsp::OscAddressPattern("/" + name + "/min"), 'n', "set the " + name + " start (in msec)", "");
        documentation.Add(zsp::OscAddressPattern("/" + name + "/max"), 'n', "set the " + name + " end (in msec)", "");
        documentation.Add(zsp::OscAddressPattern("/" + name + "/distr"), 'n', "set the " + name + " distribution", "");
    }
    documentation.Add(zsp::OscAddressPattern("/early/width"), 'n', "set the early width angle (in deg)",
                      "set early width angle");
    documentation.Add(zsp::OscAddressPattern("/early/shape"), 'n', "set the early shape (in %)", "set early shape");
    documentation.Add(zsp::OscAddressPattern("/reverb/min"), 'n', "set the reverb start (in msec)", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/density"), 'n', "set the reverb modal density", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/air"), 'b', "enable air absorption", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/air/freq"), 'n', "set air absorption frequency", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/tr0"), 'n', "set global reverberation time (in seconds)", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/trl"), 'n', "set relative decay time in low frequencies", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/trm"), 'n', "set relative decay time in mid frequencies", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/trh"), 'n', "set relative decay time in high frequencies", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/fl"), 'n', "set reverb low/mid crossover frequency (in Hz)", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/fh"), 'n', "set reverb mid/high crossover frequency (in Hz)", "");
    documentation.Add(zsp::OscAddressPattern("/reverb/gain"), 'n', "set reverb gain (in dB)", "");
    documentation.Add(zsp::OscDocumentation::GetSourcePositionDoc());
    documentation.Add(zsp::OscDocumentation::GetSpeakerPositionDoc());
    return documentation;
}

zsp::OscBundle ZorvoVerb::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    state.AddNewMessage("/panning/type", directPanner ? directPanner->GetTypeAsString() : zsp::String("null"));

    struct Entry
    {
        char const* prefix;
        zsp::HLShelf::Parameters const* parameters;
        zsp::MultiFadedHLShelf const* filter;
    };
    Entry const sections[] = {{"/direct/filter", &directParameters, &directFilter},
                              {"/room/filter", &roomParameters, &roomFilter},
                              {"/early/filter", &earlyParameters, &earlyFilter},
                              {"/cluster/filter", &clusterParameters, &clusterFilter}};
    for (Entry const& section : sections)
    {
        zsp::String const prefix(section.prefix);
        state.Add(section.parameters->CreateOscMessage(prefix));
        state.AddNewMessage(prefix + "/mute", section.filter->IsMuted());
        state.AddNewMessage(prefix + "/bypass", section.filter->IsBypassed());
    }

    state.AddNewMessage("/source/number", GetNumSources());
    state.AddNewMessage("/speaker/number", GetNumSpeakers());
    state.AddNewMessage("/internals", numInternals);

    zsp::OscBundle sources = sourcePositions.CreateOscBundle(zsp::Coordinates::Format::Aed);
    sources.PrependPattern("/source");
    state.AddFlattening(sources);
    state.Add(speakerPositions.CreateOscMessage(zsp::Coordinates::Format::Aed, "/speakers"));

    state.AddNewMessage("/early/min", Milliseconds(earlyStart));
    state.AddNewMessage("/early/max", Milliseconds(earlyEnd));
    state.AddNewMessage("/early/distr", earlyDistribution);
    state.AddNewMessage("/early/width", earlyWidth);
    state.AddNewMessage("/early/shape", earlyShape);
    state.AddNewMessage("/cluster/min", Milliseconds(clusterStart));
    state.AddNewMessage("/cluster/max", Milliseconds(clusterEnd));
    state.AddNewMessage("/cluster/distr", clusterDistribution);

    state.AddNewMessage("/early/delays", early.GetDelays());
    state.AddNewMessage("/cluster/delays", cluster.GetDelays());
    state.AddNewMessage("/reverb/delays", late.GetDelays());

    state.AddNewMessage("/reverb/gain", lateGainDb);
    state.AddNewMessage("/reverb/tr0", reverberationTime);
    state.AddNewMessage("/reverb/trl", relativeDecayLow);
    state.AddNewMessage("/reverb/trm", relativeDecayMedium);
    state.AddNewMessage("/reverb/trh", relativeDecayHigh);
    state.AddNewMessage("/reverb/fl", lowCrossover);
    state.AddNewMessage("/reverb/fh", highCrossover);
    state.AddNewMessage("/reverb/min", Milliseconds(lateStart));
    state.AddNewMessage("/reverb/density", modalDensity);
    state.AddNewMessage("/reverb/air", airAbsorption);
    double const airFrequency = late.GetStructure().airAbsorptions.Size() != 0
                                    ? late.GetStructure().airAbsorptions[0]->GetRolloffFrequency()
                                    : 0.0;
    state.AddNewMessage("/reverb/air/freq", airFrequency);
    state.AddNewMessage("/reverb/roomoffset", Milliseconds(roomOffset));
    // After the order above: the lossless tail, which "/reverb/infinite" switches.
    state.AddNewMessage("/reverb/infinite", late.IsInfinite());
    // The three delay sets once more, after every line that recomputes them from the time
    // structure: sent back, the state ends with the delays the stages have (their first ones
    // in a new box, a list given as such, or the time structure's).
    state.AddNewMessage("/early/delays", early.GetDelays());
    state.AddNewMessage("/cluster/delays", cluster.GetDelays());
    state.AddNewMessage("/reverb/delays", late.GetDelays());
    // Then what the panners hold (the listener, per-source switches, spread, their own
    // settings, the sets they loaded), taken by them when the state is sent back.
    appendPannerSettings(state);
    return state;
}

} // namespace Vorta
