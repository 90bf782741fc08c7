// The panners' OSC dispatch and its top-level addresses.
#include "pan/VortaPanOsc.h"

#include "common/ZspExceptions.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspCrossfade.h"
#include "files/ZspFile.h"
#include "geometry/ZspPoint3Array.h"
#include "osc/ZspCommonPatterns.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanOscSupport.h"
#include "pan/VortaSpread.h"

#include <cmath>
#include <limits>

namespace Vorta
{

// ---- shared pieces ----

namespace PanOsc
{

// Built on the first call and shared from then on; the language runs this initialisation once even
// when several threads arrive together. Callers may keep the reference, as the object lives until
// static destruction.
Addresses const& GetAddresses()
{
    static Addresses const addresses;
    return addresses;
}

// The Is... tests guard the ...Value readers below, which fetch argument 0 without looking at the
// argument count. Test first, then read.
bool IsBoolean(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("b", true); }

bool IsNumber(zsp::OscMessage const& message) noexcept { return AreNumbers(message, 1); }

bool IsUnsigned(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("u", true); }

bool IsString(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("s", true); }

// The count must match exactly: with a count of 1, a message carrying two numbers fails just as
// one carrying none does, so surplus arguments are not silently dropped.
bool AreNumbers(zsp::OscMessage const& message, unsigned long count) noexcept
{
    return message.GetNumArguments() == count && message.AllArgumentsAreNumbers();
}

bool BooleanValue(zsp::OscMessage const& message) noexcept { return message.GetArgument(0).GetValueAsBool(); }

double NumberValue(zsp::OscMessage const& message) noexcept { return message.GetArgument(0).GetValueAsDouble(); }

// Expects a message that has passed IsUnsigned. Values too large for the result saturate instead
// of wrapping: a 64-bit 5000000000 gives 4294967295, not 705032704.
unsigned int UnsignedValue(zsp::OscMessage const& message) noexcept
{
    constexpr unsigned int largest = std::numeric_limits<unsigned int>::max();
    zsp::OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'i':
        return static_cast<unsigned int>(argument.GetInt32());
    case 'h':
        return argument.GetInt64() > static_cast<long long>(largest) ? largest
                                                                     : static_cast<unsigned int>(argument.GetInt64());
    default:
    {
        // The bound is tested before the cast because converting an out-of-range double to an
        // unsigned integer is undefined in C++. A NaN would fail the comparison and reach the
        // cast, so this relies on ProcessMessage having turned non-finite messages away. The cast
        // drops any fraction.
        double const value = argument.GetValueAsDouble();
        return value > static_cast<double>(largest) ? largest : static_cast<unsigned int>(value);
    }
    }
}

// The result refers to the message's own argument, so use it only while the message lives.
zsp::String const& StringValue(zsp::OscMessage const& message) noexcept
{
    return message.GetArgument(0).GetValueAsString();
}

// The range tests below compare this number, so they depend on the order of the enumerators in
// Pan::Type. Inserting or renumbering a type shifts what they select without any compile error;
// check each range when the enumeration changes.
std::int32_t ValueOf(Pan::Type const& type) noexcept { return static_cast<std::int32_t>(type); }

// Values 0 to 7 and 19 to 23: 7 passes, 8 and 18 do not, 19 does. The handlers use it to accept a
// loudspeaker layout or loudspeaker number whose count differs from the outputs, where another
// type would refuse it.
bool IsFixedOutputType(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return (v >= 0 && v <= 7) || (v >= 19 && v <= 23);
}

bool IsBinauralType(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return v >= 0 && v <= 3;
}

// Compares enumerators by name, so unlike the ranges around it this test survives renumbering. It
// decides which types processHrtfMessage lets through to the loader.
bool LoadsHrtfSets(Pan::Type const& type) noexcept
{
    return type == Pan::Type::Binaural || type == Pan::Type::NearfieldBinaural;
}

// 20 to 23 also count as fixed-output types, 27 and 28 do not, so one test cannot stand in for the
// other.
bool IsHoaType(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return (v >= 20 && v <= 23) || v == 27 || v == 28;
}

bool IsTriangulatingType(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return (v >= 13 && v <= 16) || v == 30;
}

bool IsStereoType(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return v >= 4 && v <= 7;
}

// Up to 32 the values left out are 0 to 3, 6, 22, 23, 26, 29 and 30. Note that 30 is a
// triangulating type and still has no ramp time here, while 13 to 16 have one.
bool HasRampTime(Pan::Type const& type) noexcept
{
    std::int32_t const v = ValueOf(type);
    return v == 4 || v == 5 || (v >= 7 && v <= 21) || v == 24 || v == 25 || v == 27 || v == 28 || v == 31 || v == 32;
}

} // namespace PanOsc

using namespace PanOsc;
using zsp::CommonPatterns;

PanOscReceiver::~PanOscReceiver() = default;

// ---- dispatch ----

bool PanOscReceiver::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // A reason noted for an earlier message (its owner reads it) is not this one's.
    noteRefusalReason(std::string_view());
    bool handled = pan.ProcessCommonMessage(message, flag);
    // Both calls run whatever the first returns, since |= does not short-circuit; with || a
    // message taken by the first would never reach the second.
    handled |= pan.ProcessDspMessage(message, flag);
    // No panner parameter or position means anything with a NaN or an infinity, which would
    // reach the gains through the setters' arithmetic: such a message matches nothing here.
    if (message.HasNonFiniteNumber())
        return handled;
    // A group that refuses the message notes why (without allocating, the audio thread runs
    // them) and ends the dispatch there, as a thrown refusal does.
    using Group = bool (PanOscReceiver::*)(zsp::OscMessage const&);
    // The groups run in this order and their results are merged, because one wildcard address can
    // reach several of them. A refusal makes the whole call return false, yet what earlier groups
    // have already changed stays changed.
    for (Group const group : {&PanOscReceiver::processSourceMessage, &PanOscReceiver::processSpreadMessage,
                              &PanOscReceiver::processDivergenceMessage, &PanOscReceiver::processNeighborsMessage,
                              &PanOscReceiver::processSpeakerMessage, &PanOscReceiver::processSpeakersListMessage})
    {
        handled |= (this->*group)(message);
        if (hasRefusalReason())
            return false;
    }
    // A source list that is taken ends the dispatch at once, so the groups in the second array
    // never see that message.
    if (processSourcesListMessage(message))
        return true;
    // False from the call above means either that the address was not its own or that it refused
    // the list; only a noted reason tells the two apart.
    if (hasRefusalReason())
        return false;
    for (Group const group : {&PanOscReceiver::processNumberMessage, &PanOscReceiver::processHrtfMessage,
                              &PanOscReceiver::processListenerMessage, &PanOscReceiver::processReferenceMessage,
                              &PanOscReceiver::processParameterMessage, &PanOscReceiver::processNearfieldMessage,
                              &PanOscReceiver::processExportMessage})
    {
        handled |= (this->*group)(message);
        if (hasRefusalReason())
            return false;
    }
    // False here, with no reason noted, means that nothing recognised the message; a refusal has
    // already returned above.
    return handled;
}

// ---- all sources at once ----

bool PanOscReceiver::processDivergenceMessage(zsp::OscMessage const& message)
{
    // A quick test on the start of the address, so that unrelated messages leave before the full
    // pattern matches.
    if (!message.GetPattern().StartsWith(CommonPatterns::divergence()))
        return false;
    unsigned int const numSources = pan.GetNumInputs();
    bool handled = false;
    // A matching address with the wrong kind of argument is passed over without a reason, so it
    // ends as unhandled rather than refused. The same holds for the radius below.
    if (message.PatternMatches(CommonPatterns::divergence()) && IsBoolean(message))
    {
        bool const on = BooleanValue(message);
        for (unsigned int i = 0; i < numSources; ++i)
            pan.SetDivergence(i, on, zsp::Immediateness::Immediate);
        handled = true;
    }
    if (message.PatternMatches(GetAddresses().divergenceRadius) && IsNumber(message))
    {
        double const radius = NumberValue(message);
        for (unsigned int i = 0; i < numSources; ++i)
            pan.SetRadiusForDivergence(i, radius, zsp::Immediateness::Immediate);
        handled = true;
    }
    return handled;
}

// Gives every source the same count. The value is passed on as read, without a range check against
// the number of loudspeakers.
bool PanOscReceiver::processNeighborsMessage(zsp::OscMessage const& message)
{
    if (!message.PatternMatches(CommonPatterns::neighbors()) || !IsUnsigned(message))
        return false;
    unsigned int const count = UnsignedValue(message);
    for (unsigned int i = 0; i < pan.GetNumInputs(); ++i)
        pan.SetNumNeighborsForKnn(i, count);
    return true;
}

// ---- whole layouts ----

bool PanOscReceiver::processSpeakersListMessage(zsp::OscMessage const& message)
{
    // The steps go from cheapest to dearest: a prepared layout is taken before the message is
    // parsed, and only when there is none are the positions read and set in place on this thread.
    if (!message.GetPattern().StartsWith(CommonPatterns::speakers()))
        return false;
    // A move prepared off the audio thread: its layout and tables.
    if (pan.TakePreparedLayout(message))
        return true;
    zsp::Point3Array positions;
    zsp::Vector<double> values;
    // The parser writes its reason into the bounded text handed to it, so bad arguments are
    // reported through the noted reason and the false result.
    if (zsp::BoundedText why = noteRefusal(); !zsp::Point3Array::FromOscMessage(message, positions, values, why))
        return false;
    // Tested before the fixed-output case, so a list of the right length reaches the setter for
    // those types too. With 8 outputs, 8 positions are applied; 7 are accepted without effect by a
    // fixed-output type and refused by the others.
    if (positions.Size() == pan.GetNumOutputs())
    {
        pan.SetLoudspeakerPositions(positions, zsp::Immediateness::Immediate);
        return true;
    }
    // A layout means nothing to these outputs: any count is accepted without effect.
    if (IsFixedOutputType(pan.GetType()))
        return true;
    zsp::BoundedText why = noteRefusal();
    zsp::NotePositionCountMismatch(positions.Size(), pan.GetNumOutputs(), why);
    return false;
}

bool PanOscReceiver::processSourcesListMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(CommonPatterns::sources()))
        return false;
    zsp::Point3Array positions;
    zsp::Vector<double> values;
    zsp::BoundedText why = noteRefusal();
    // The order of the two tests matters: the count is compared only once parsing has succeeded,
    // so a parse error keeps its own reason and a partly filled list is never measured.
    if (!zsp::Point3Array::FromOscMessage(message, positions, values, why) ||
        zsp::NotePositionCountMismatch(positions.Size(), pan.GetNumInputs(), why))
        return false;
    // Sources glide to their new places, whereas processSpeakersListMessage sets a layout
    // immediately.
    pan.SetSourcePositions(positions, zsp::Immediateness::Ramped);
    return true;
}

// ---- fixed counts ----

bool PanOscReceiver::processNumberMessage(zsp::OscMessage const& message)
{
    if (!message.PatternEndsWith(CommonPatterns::number()))
        return false;
    Addresses const& a = GetAddresses();
    // This branch returns in every case, so a wildcard matching both number addresses is compared
    // with the inputs only, never with the outputs.
    if (message.PatternMatches(a.sourceNumber))
    {
        if (!IsUnsigned(message))
            return false;
        // Restating the current count is accepted. On a mismatch the function still returns true,
        // but ProcessMessage finds the noted reason and turns the result into false.
        if (UnsignedValue(message) != pan.GetNumInputs())
            noteRefusalReason(std::string_view("cannot dynamically change /source/number"));
        return true;
    }
    if (message.PatternMatches(a.speakerNumber) && IsUnsigned(message))
    {
        if (UnsignedValue(message) != pan.GetNumOutputs() && !IsFixedOutputType(pan.GetType()))
            noteRefusalReason(std::string_view("cannot dynamically change /speaker/number"));
        return true;
    }
    return false;
}

// ---- HRTF set ----

bool PanOscReceiver::processHrtfMessage(zsp::OscMessage const& message)
{
    if (!IsString(message))
        return false;
    if (!message.PatternMatches(CommonPatterns::hrtf()) && !message.PatternMatches(CommonPatterns::load()))
        return false;
    // A type that renders from no such set does nothing with it, and says so as for the other
    // settings a panner does not support (a warning). A "/load" may be a WFS set.
    bool const load = message.PatternMatches(CommonPatterns::load());
    // A Wfs panner passes only for the load address; sent the hrtf address, it gets the warning
    // like any other type without such sets.
    if (!LoadsHrtfSets(pan.GetType()) && !(load && pan.GetType() == Pan::Type::Wfs))
    {
        noteRefusalReason(std::string_view(load ? "panner does not support load" : "panner does not support hrtf"),
                          zsp::MaxConsoleNotifier::Notification::kWarning);
        return false;
    }
    // Otherwise taken whatever the load gives (a set the panner refuses is its own to report).
    zsp::File const file(StringValue(message));
    // The HRTF loader is tried first even for a Wfs panner, and LoadWfsFrom is reached only when
    // it returns false and the address was load. The result of the second call is not looked at.
    if (!pan.LoadHrtfFromFile(file) && load)
        pan.LoadWfsFrom(file);
    return true;
}

// ---- the remaining top-level parameters ----

bool PanOscReceiver::processParameterMessage(zsp::OscMessage const& message)
{
    // The blocks below are independent rather than chained with else, so one wildcard can set
    // several parameters. Each refusal returns false at once, leaving in place whatever earlier
    // blocks have set.
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    Addresses const& a = GetAddresses();
    bool handled = false;

    if (pattern.StartsWith(CommonPatterns::itd()))
    {
        if (message.PatternMatches(a.itdType) && IsString(message))
        {
            // Left uninitialised on purpose of the lookup: it is read only after FindType has
            // succeeded. The other lookups in this function follow the same pattern.
            InterauralTimeDifference::Type itdType;
            if (zsp::BoundedText why = refusal(); !InterauralTimeDifference::FindType(StringValue(message), itdType, why))
                return false;
            pan.SetItdType(itdType);
            handled = true;
        }
        if (message.PatternMatches(a.itdLatencyMode) && IsString(message))
        {
            InterauralTimeDifference::LatencyMode latency;
            if (zsp::BoundedText why = refusal(); !InterauralTimeDifference::FindLatencyMode(StringValue(message), latency, why))
                return false;
            pan.SetItdLatencyMode(latency);
            handled = true;
        }
        if (message.PatternMatches(a.itdScaling) && IsNumber(message))
        {
            pan.SetItdAdaptation(NumberValue(message));
            handled = true;
        }
    }

    if (pattern.StartsWith(CommonPatterns::crossfade()))
    {
        if (message.PatternMatches(a.crossfadeDuration) && IsNumber(message))
        {
            pan.SetFilterCrossFadeTime(Pan::Milliseconds(NumberValue(message)));
            handled = true;
        }
        if (message.PatternMatches(a.crossfadeType) && IsString(message))
        {
            zsp::Crossfade::Type fade;
            if (zsp::BoundedText why = refusal(); !zsp::Crossfade::FindType(StringValue(message), fade, why))
                return false;
            pan.SetCrossFadeType(fade);
            handled = true;
        }
    }

    if (pattern.StartsWith(CommonPatterns::interpolation()))
    {
        if (message.PatternMatches(a.interpolationTime) && IsNumber(message))
        {
            pan.SetInterpolationTime(Pan::Milliseconds(NumberValue(message)));
            handled = true;
        }
        if (message.PatternMatches(a.interpolationMode) && IsString(message))
        {
            zsp::Delay::InterpolationMode mode;
            if (zsp::BoundedText why = refusal(); !zsp::Delay::FindInterpolationMode(StringValue(message), mode, why))
                return false;
            pan.SetInterpolationMode(mode);
            handled = true;
        }
    }

    if (message.PatternMatches(CommonPatterns::norm()) && IsString(message))
    {
        // Here the panner's setter does the lookup itself and fills in the reason, so there is no
        // separate Find step as for the other names.
        if (zsp::BoundedText why = refusal(); !pan.SetEncodingNormalization(StringValue(message), why))
            return false;
        handled = true;
    }

    // Calls the panner's switch, so that the value the state reports under this address is
    // restored when the state is sent back; panners without near-field filters ignore it.
    if (pattern.StartsWith(CommonPatterns::nfc()) && message.PatternMatches(a.nfcHighpass) && IsBoolean(message))
    {
        pan.UseHighPassFiltersForNFC(BooleanValue(message));
        handled = true;
    }

    if (message.PatternMatches(CommonPatterns::order()) && IsUnsigned(message))
    {
        // Only a different value is refused, so a message restating the present order passes.
        if (UnsignedValue(message) != pan.GetHoaOrder())
        {
            noteRefusalReason(std::string_view("cannot dynamically change /order"));
            return false;
        }
        handled = true;
    }

    if (message.PatternMatches(CommonPatterns::dimension()) && IsUnsigned(message))
    {
        // The panner's dimension is expressed as 2 or 3: sending 3 to a 2D panner is refused,
        // sending 2 is accepted without changing anything.
        unsigned int const dimension = pan.Is2DPanner() ? 2u : 3u;
        if (UnsignedValue(message) != dimension)
        {
            noteRefusalReason(std::string_view("cannot dynamically change /dimension"));
            return false;
        }
        handled = true;
    }

    // The gain ramp of the amplitude panners is their interpolation time.
    if (pattern.StartsWith(CommonPatterns::ramp()) && message.PatternMatches(a.rampTime) && IsNumber(message))
    {
        // Same setter as the interpolation time address above, so the two addresses write one
        // value and the later message wins.
        pan.SetInterpolationTime(Pan::Milliseconds(NumberValue(message)));
        handled = true;
    }

    if (pattern.StartsWith(CommonPatterns::phantom()))
    {
        // A change prepared off the audio thread: the tables built with it.
        if (message.PatternMatches(a.phantomZenith) && IsBoolean(message))
        {
            // When no prepared change is taken, the switch is made in place, and the message
            // counts as handled either way. A wildcard reaching both phantoms makes one such
            // attempt for the zenith and then another for the nadir.
            if (!pan.TakePreparedLayout(message))
                pan.InsertPhantomZenith(BooleanValue(message));
            handled = true;
        }
        if (message.PatternMatches(a.phantomNadir) && IsBoolean(message))
        {
            if (!pan.TakePreparedLayout(message))
                pan.InsertPhantomNadir(BooleanValue(message));
            handled = true;
        }
    }

    if (pattern.StartsWith(CommonPatterns::triangulation()) && message.PatternMatches(a.triangulationMode) &&
        IsString(message))
    {
        // The name is not checked here, unlike the other named settings; it goes to the panner as
        // it came, and an unknown mode is the panner's to refuse.
        if (!pan.TakePreparedLayout(message))
            pan.SetTriangulationMode(StringValue(message));
        handled = true;
    }

    if (message.PatternMatches(CommonPatterns::crossover()) && IsNumber(message))
    {
        // The frequency is known to be finite at this point, but its range is not checked here.
        pan.SetCrossoverFrequency(NumberValue(message));
        handled = true;
    }

    if (message.PatternMatches(CommonPatterns::panlaw()) && IsString(message))
    {
        PanningLaw::Type law;
        if (zsp::BoundedText why = refusal(); !PanningLaw::FindPanningLaw(StringValue(message), law, why))
            return false;
        pan.SetStereoPanLawType(law);
        handled = true;
    }
    return handled;
}

// ---- export of the loudspeaker triplets ----

bool PanOscReceiver::processExportMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(CommonPatterns::Export()) ||
        !message.PatternMatches(GetAddresses().exportTriplets))
        return false;
    // Allowed: an existing file is moved to the trash before the script is written, never
    // destroyed. Taken only by the panners that know triplets and wrote the file.
    if (IsString(message))
        return pan.ExportTripletsAsMatlabScript(zsp::File(StringValue(message)), zsp::Overwrite::Allowed);
    // Without an argument the script goes to vorta_triplets.m in the user's home directory. Any
    // argument other than a single string falls through to false, with no reason noted.
    if (message.GetNumArguments() == 0)
    {
        zsp::File const file = zsp::File::Combine(zsp::File::GetUserHomeDirectoryAsString(), "vorta_triplets.m");
        return pan.ExportTripletsAsMatlabScript(file, zsp::Overwrite::Allowed);
    }
    return false;
}

} // namespace Vorta
