// The address families of the panners' OSC receiver: one source, one loudspeaker, the listener
// (also named "/reference"), the spread of all sources and the near-field switches.
#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "geometry/ZspQuaternion.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscRefusalReason.h"
#include "common/ZspURL.h"
#include "files/ZspFile.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanOsc.h"
#include "pan/VortaPanOscSupport.h"
#include "pan/VortaSpread.h"

#include <iterator>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

namespace Vorta
{

using namespace PanOsc;
using zsp::CommonPatterns;

namespace
{
// What a panner does not support is posted as a warning.
constexpr std::int32_t kUnsupported = zsp::MaxConsoleNotifier::Notification::kWarning;
} // namespace

// ---- one source ----

bool PanOscReceiver::processSourceMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(CommonPatterns::source()) || pattern.GetNumPatterns() < 3)
        return false;
    unsigned int const numSources = pan.GetNumInputs();
    bool handled = false;
    // A wildcard index addresses every source it matches, each independently; the index is read
    // from the message, and the sub-message ('/aed', ...) is made once for all of them.
    // A refusal ends the message, the sources set before it kept.
    std::optional<zsp::OscMessage> subMessage;
    zsp::OscIndexMatching::ForEachMatchingIndex(pattern, 1, numSources, [&](unsigned long i) {
        if (hasRefusalReason())
            return;
        if (!subMessage)
            subMessage.emplace(message.WithFirstPatternsTrimmed(2));
        handled |= processOneSourceMessage(static_cast<unsigned int>(i), *subMessage);
    });
    if (hasRefusalReason())
        return false;
    if (handled)
        return true;
    if (!noteIndexRefusal(message, "source", numSources))
        detectIndexError(message, CommonPatterns::source(), numSources);
    return false;
}

bool PanOscReceiver::processOneSourceMessage(unsigned int source, zsp::OscMessage const& subMessage)
{
    Addresses const& a = GetAddresses();
    bool handled = false;
    if (subMessage.PatternMatches(CommonPatterns::mute()) && IsBoolean(subMessage))
    {
        pan.SetSourceMuted(source, BooleanValue(subMessage));
        // Forced: the position is unchanged but the gains must drop or come back.
        zsp::Point3 const position = pan.GetSourcePositions()[source];
        pan.SetSourcePosition(source, position, zsp::Immediateness::Ramped, true);
        handled = true;
    }
    if ((subMessage.PatternMatches(CommonPatterns::spread()) || subMessage.PatternMatches(a.spreadOmni)) &&
        IsNumber(subMessage))
    {
        pan.SetOmniSpreadFactor(source, NumberValue(subMessage), zsp::Immediateness::Ramped);
        handled = true;
    }
    if (subMessage.PatternMatches(CommonPatterns::divergence()) && IsBoolean(subMessage))
    {
        pan.SetDivergence(source, BooleanValue(subMessage), zsp::Immediateness::Immediate);
        handled = true;
    }
    if (subMessage.PatternMatches(a.divergenceRadius) && IsNumber(subMessage))
    {
        pan.SetRadiusForDivergence(source, NumberValue(subMessage), zsp::Immediateness::Immediate);
        handled = true;
    }
    if (subMessage.PatternMatches(CommonPatterns::neighbors()) && IsUnsigned(subMessage))
    {
        pan.SetNumNeighborsForKnn(source, UnsignedValue(subMessage));
        handled = true;
    }
    // Scene attributes of a source that a panner does not render: accepted without effect.
    if (subMessage.PatternMatches(CommonPatterns::color()) && AreNumbers(subMessage, 4))
        handled = true;
    else if (subMessage.PatternMatches(CommonPatterns::radius()) && IsNumber(subMessage))
        handled = true;
    if (subMessage.PatternMatches(CommonPatterns::aperture()) && IsNumber(subMessage))
    {
        noteRefusalReason(std::string_view("panner does not support aperture"), kUnsupported);
        return false;
    }
    if (subMessage.PatternMatches(CommonPatterns::orientation()) && AreNumbers(subMessage, 4))
    {
        noteRefusalReason(std::string_view("panner does not support orientation"), kUnsupported);
        return false;
    }
    if (handled)
        return true;

    // A setting of the source whose arguments do not fit is refused for them (naming the one
    // that does not), not read as a coordinate form.
    struct Setting
    {
        zsp::OscAddress const& address;
        std::string_view types;
    };
    for (Setting const& setting : {Setting{CommonPatterns::mute(), "[boolean]"}, Setting{CommonPatterns::spread(), "[number]"},
                                   Setting{a.spreadOmni, "[number]"}, Setting{CommonPatterns::divergence(), "[boolean]"},
                                   Setting{a.divergenceRadius, "[number]"},
                                   Setting{CommonPatterns::color(), "[number][number][number][number]"},
                                   Setting{CommonPatterns::radius(), "[number]"}, Setting{CommonPatterns::aperture(), "[number]"},
                                   Setting{CommonPatterns::orientation(), "[quaternion]"}})
        if (subMessage.PatternMatches(setting.address))
        {
            zsp::BoundedText why = noteRefusal();
            zsp::AppendArgumentsMisfit(subMessage, setting.types, why);
            return false;
        }

    // Anything else is a coordinate message; the parser refuses what is none.
    zsp::Point3 position = pan.GetSourcePositions()[source];
    if (zsp::BoundedText why = noteRefusal(); !position.ProcessMessageAfterFirstPatterns(subMessage, 0, why))
        return false;
    // An unchanged position costs no update.
    pan.SetSourcePosition(source, position, zsp::Immediateness::Ramped);
    return true;
}

// ---- one loudspeaker ----

bool PanOscReceiver::processSpeakerMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(CommonPatterns::speaker()) || pattern.GetNumPatterns() < 3)
        return false;
    bool handled = false;
    bool taken = false;
    zsp::OscIndexMatching::ForEachMatchingIndex(pattern, 1, pan.GetNumOutputs(), [&](unsigned long j) {
        // A move prepared off the audio thread: its layout and tables, those the moves of every
        // loudspeaker selected leave.
        if (taken)
            return;
        if (pan.TakePreparedLayout(message))
        {
            handled = true;
            taken = true;
            return;
        }
        if (hasRefusalReason())
            return;
        zsp::Point3Array layout = pan.GetSpeakersPositions(Pan::Positioning::Absolute);
        zsp::Point3 position = layout[j];
        if (zsp::BoundedText why = noteRefusal(); !position.ProcessMessageAfterFirstPatterns(message, 2, why))
            return;
        layout[j] = position;
        // Checks the whole layout first (coincident speakers throw and change nothing); the
        // layout is handed over again even when the position did not change.
        pan.SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
        handled = true;
    });
    // Outputs that no layout feeds accept any speaker message; elsewhere an index beyond the
    // outputs is left unhandled.
    return !hasRefusalReason() && (handled || IsFixedOutputType(pan.GetType()));
}

// ---- listener and reference ----

// The listener's addresses are read on the message itself ("/listener/xyz" compared as "/xyz"):
// no trimmed copy, so nothing is allocated even for a text never trimmed before.

bool PanOscReceiver::processListenerMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(CommonPatterns::listener()) || pattern.GetNumPatterns() < 2)
        return false;
    Addresses const& a = GetAddresses();
    bool handled = processOrientationMessage(message);
    if (hasRefusalReason())
        return false;
    if (message.TrimmedPatternMatches(1, CommonPatterns::ypr()) && AreNumbers(message, 3))
    {
        // Three successive updates, each reading the orientation the previous one stored.
        setListenerAngle(EulerAngle::Yaw, message.GetArgument(0).GetValueAsDouble());
        setListenerAngle(EulerAngle::Pitch, message.GetArgument(1).GetValueAsDouble());
        setListenerAngle(EulerAngle::Roll, message.GetArgument(2).GetValueAsDouble());
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, a.headRadius) && IsNumber(message))
    {
        pan.SetListenerHeadRadius(NumberValue(message));
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, a.neckHeight) && IsNumber(message))
    {
        pan.SetListenerNeckHeight(NumberValue(message));
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, a.torsoRadius) && IsNumber(message))
    {
        pan.SetListenerTorsoRadius(NumberValue(message));
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, a.torsoReflection) && IsNumber(message))
    {
        pan.SetTorsoReflectionCoefficient(NumberValue(message));
        handled = true;
    }
    return handled || processListenerPositionMessage(message);
}

bool PanOscReceiver::processReferenceMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(CommonPatterns::reference()) || pattern.GetNumPatterns() < 2)
        return false;
    if (processOrientationMessage(message))
        return true;
    return !hasRefusalReason() && processListenerPositionMessage(message);
}

bool PanOscReceiver::processOrientationMessage(zsp::OscMessage const& message)
{
    bool handled = false;
    if (message.TrimmedPatternMatches(1, CommonPatterns::orientation()) && AreNumbers(message, 4))
    {
        // x, y, z, w; the panner stores it normalised, which a quaternion without length cannot be.
        zsp::Quaternion const q = message.GetArgumentAsQuaternion();
        if (!q.CanBeNormalized())
        {
            noteRefusalReason(std::string_view(zsp::Quaternion::kNoOrientation));
            return false;
        }
        pan.SetListenerOrientation(q, zsp::Immediateness::Ramped, true);
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, CommonPatterns::yaw()) && IsNumber(message))
    {
        setListenerAngle(EulerAngle::Yaw, NumberValue(message));
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, CommonPatterns::pitch()) && IsNumber(message))
    {
        setListenerAngle(EulerAngle::Pitch, NumberValue(message));
        handled = true;
    }
    if (message.TrimmedPatternMatches(1, CommonPatterns::roll()) && IsNumber(message))
    {
        setListenerAngle(EulerAngle::Roll, NumberValue(message));
        handled = true;
    }
    if (handled)
        return true;
    // An orientation form whose arguments do not fit is refused for them, not read as a
    // coordinate form (which would name "orientation" or "yaw" as an unknown one).
    if (message.TrimmedPatternMatches(1, CommonPatterns::orientation()))
    {
        zsp::BoundedText why = noteRefusal();
        zsp::AppendArgumentsMisfit(message, "[quaternion]", why);
    }
    else if (message.TrimmedPatternMatches(1, CommonPatterns::yaw()) ||
             message.TrimmedPatternMatches(1, CommonPatterns::pitch()) ||
             message.TrimmedPatternMatches(1, CommonPatterns::roll()))
    {
        zsp::BoundedText why = noteRefusal();
        zsp::AppendArgumentsMisfit(message, "[number]", why);
    }
    return false;
}

void PanOscReceiver::setListenerAngle(EulerAngle const& angle, double degrees)
{
    constexpr double radiansPerDegree = std::numbers::pi / 180.0;
    zsp::EulerAnglesZYX angles = pan.GetListenerOrientation().ToEulerZYX();
    double const radians = degrees * radiansPerDegree;
    switch (angle)
    {
    case EulerAngle::Yaw:
        angles.yaw = radians;
        break;
    case EulerAngle::Pitch:
        angles.pitch = radians;
        break;
    case EulerAngle::Roll:
        angles.roll = radians;
        break;
    }
    pan.SetListenerOrientation(zsp::Quaternion::FromEulerZYX(angles.yaw, angles.pitch, angles.roll),
                               zsp::Immediateness::Ramped, true);
}

bool PanOscReceiver::processListenerPositionMessage(zsp::OscMessage const& message)
{
    // No equality test: the listener setter re-renders every source.
    zsp::Point3 position = pan.GetListenerPosition();
    if (zsp::BoundedText why = noteRefusal(); !position.ProcessMessageAfterFirstPatterns(message, 1, why))
    {
        // A known form with arguments that are not all numbers: refused for them.
        zsp::Coordinates::Format format;
        if (why.IsEmpty() && message.GetPattern().GetNumPatterns() == 2 &&
            zsp::Coordinates::FindFormat(message.GetPattern().GetPattern(1), format))
        {
            constexpr std::string_view kNumbers[] = {"", "[number]", "[number][number]", "[number][number][number]"};
            unsigned int const count = zsp::Coordinates::GetNumValuesPerPoint(format);
            if (count > 0 && count < std::size(kNumbers))
                zsp::AppendArgumentsMisfit(message, kNumbers[count], why);
        }
        return false;
    }
    pan.SetListenerPosition(position, zsp::Immediateness::Ramped, true);
    return true;
}

// ---- spread of all sources ----

bool PanOscReceiver::processSpreadMessage(zsp::OscMessage const& message)
{
    if (!message.GetPattern().StartsWith(CommonPatterns::spread()))
        return false;
    Addresses const& a = GetAddresses();
    bool handled = false;
    if ((message.PatternMatches(CommonPatterns::spread()) || message.PatternMatches(a.spreadOmni)) && IsNumber(message))
    {
        double const factor = NumberValue(message);
        for (unsigned int i = 0; i < pan.GetNumInputs(); ++i)
            pan.SetOmniSpreadFactor(i, factor, zsp::Immediateness::Ramped);
        // A spread of 0 is what such a panner renders anyway.
        if (factor != 0.0 && !pan.SupportsOmniSpread())
        {
            noteRefusalReason(std::string_view("panner does not support spread"), kUnsupported);
            return false;
        }
        handled = true;
    }
    if (message.PatternMatches(a.spreadMode) && IsString(message))
    {
        Spread::Mode mode;
        if (zsp::BoundedText why = refusal(); !Spread::FindMode(StringValue(message), mode, why))
            return false;
        pan.SetSpreadMode(mode);
        handled = true;
    }
    if (message.PatternMatches(a.spreadLaw) && IsString(message))
    {
        Spread::Law law;
        if (zsp::BoundedText why = refusal(); !Spread::FindLaw(StringValue(message), law, why))
            return false;
        pan.SetSpreadLaw(law, zsp::Immediateness::Immediate);
        handled = true;
    }
    return handled;
}

// ---- near field ----

// The compensation set, the switches and the radius of the near-field binaural panner; any
// other panner leaves the family unhandled.
bool PanOscReceiver::processNearfieldMessage(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (!pattern.StartsWith(CommonPatterns::nearfield()) || pattern.GetNumPatterns() < 2 ||
        message.GetNumArguments() != 1)
        return false;
    auto* const panner = dynamic_cast<BinauralPanningNearfield*>(&pan);
    if (panner == nullptr)
        return false;
    zsp::OscMessage const subMessage = message.WithFirstPatternsTrimmed(1);
    Addresses const& a = GetAddresses();
    if (subMessage.PatternMatches(a.nearfieldFile) && IsString(subMessage))
    {
        zsp::String const& name = StringValue(subMessage);
        // An empty name (the state of a panner without a set) loads nothing.
        if (name.IsEmpty())
            return true;
        bool const webAddress = zsp::URL::IsProbablyAWebsiteURL(name) && name.EndsWithIgnoreCase("sofa");
        zsp::String path = name;
        if (!webAddress)
        {
            // A name the search does not find is read as it is, for the loader's message.
            zsp::File const found = pan.SearchInPath(name);
            path = found.IsEmpty() ? zsp::File(name).GetFullPathName() : found.GetFullPathName();
        }
        panner->LoadCompensationFilters(path);
        return true;
    }
    std::pair<zsp::OscAddress const*, bool*> const switches[] = {
        {&a.nearfieldFilters, &panner->nearfieldFiltersEnabled},
        {&a.nearfieldCrossEars, &panner->crossEarsEnabled},
        {&a.nearfieldAttenuation, &panner->attenuationEnabled},
        {&a.nearfieldDelayCorrection, &panner->delayCorrectionEnabled},
        {&a.nearfieldGainCorrection, &panner->gainCorrectionEnabled},
    };
    for (auto const& [address, flag] : switches)
        if (subMessage.PatternMatches(*address) && IsBoolean(subMessage))
        {
            *flag = BooleanValue(subMessage);
            panner->RefreshSources();
            return true;
        }
    if (subMessage.PatternMatches(a.nearfieldRadius) && IsNumber(subMessage))
    {
        panner->SetNearfieldRadius(NumberValue(subMessage));
        panner->RefreshSources();
        return true;
    }
    return false;
}

} // namespace Vorta
