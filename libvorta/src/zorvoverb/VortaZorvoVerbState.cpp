// The panners' part of the engine's state: what the messages the engine hands to its panners set
// (the listener, the sources' switches and spread, each type's own settings, the sets loaded),
// in messages that set it again when the state is sent back to a box of the same shape.
#include "zorvoverb/VortaZorvoVerb.h"

#include "delays/ZspDelayLine.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "pan/VortaPanOsc.h"
#include "pan/VortaWfsPanning.h"
#include "wfs/WFSSdifParser.h"

namespace Vorta
{

namespace
{

// The direct panner's entries that the engine's own part already holds (counts, positions,
// layout) or that no message changes (the ambisonic order and dimension follow the box), and its
// listener orientation, which the engine reports under "/reference" (it takes "/listener/..."
// only for the head, neck and torso).
bool HeldElsewhere(zsp::OscMessage const& message)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    for (char const* address : {"/source/number", "/speaker/number", "/order", "/dimension", "/listener/orientation"})
        if (message.PatternMatches(address))
            return true;
    if (pattern.GetNumPatterns() == 2 && pattern.GetPattern(0) == "speakers")
        return true;
    // "/source/N/aed", the panner's form of a source position.
    return pattern.GetNumPatterns() == 3 && pattern.GetPattern(0) == "source" && pattern.GetPattern(2) == "aed";
}

} // namespace

void ZorvoVerb::appendPannerSettings(zsp::OscBundle& state) const
{
    if (!directPanner)
        return;
    Pan const& direct = *directPanner;

    // A type built only on a layout of its own shape (not in one plane, a line) is named again
    // after the layout: a new box refuses it on its default ring at the first line, and takes it
    // here (where it is the type already, the name changes nothing).
    Pan::Type const type = direct.GetType();
    if (type == Pan::Type::Vbap3D || type == Pan::Type::Vbip3D || type == Pan::Type::Laap)
        state.AddNewMessage("/panning/type", direct.GetTypeAsString());

    // A message for every source reaches the early pair and the diffuse inputs too; one for
    // source N the early pair's input N and the diffuse input N. With one source the pair's
    // second input is set by the messages for every source alone: their value comes first, the
    // per-source entries of the panner's state then set the rest.
    if (GetNumSources() == 1 && earlyPanner && earlyPanner->GetNumInputs() > 1)
    {
        Pan const& pair = *earlyPanner;
        if (pair.SupportsOmniSpread() && pair.GetOmniSpreadFactor(1) != 0.0)
            state.AddNewMessage("/spread/omni", pair.GetOmniSpreadFactor(1));
        if (pair.SupportsDivergence())
        {
            state.AddNewMessage("/divergence", pair.GetDivergence(1));
            state.AddNewMessage("/divergence/radius", pair.GetRadiusForDivergence(1));
        }
        if (pair.GetType() == Pan::Type::Knn)
            state.AddNewMessage("/neighbors", pair.GetNumNeighborsForKnn(1));
    }

    zsp::OscBundle const own = direct.GetOscReceiver().GetCurrentStateAsOscBundle();
    for (zsp::OscBundle::Element const& element : own)
        if (zsp::OscMessage const* message = element.GetMessage(); message != nullptr && !HeldElsewhere(*message))
            state.Add(*message);

    // The head that "binaural" takes for its interaural delays (the panner's state reports it
    // for the head models only).
    if (type == Pan::Type::Binaural)
        state.AddNewMessage("/listener/head/radius", direct.GetListenerHeadRadius());

    // What the wave-field renderer interpolates with (the panner's state leaves it out).
    if (type == Pan::Type::Wfs)
    {
        state.AddNewMessage("/interpolation/time", direct.GetInterpolationTime());
        state.AddNewMessage("/interpolation/mode", zsp::Delay::GetInterpolationModeName(direct.GetInterpolationMode()));
    }

    // The listener of every panner ("/reference/..." reaches all three).
    state.Add(direct.GetListenerPosition().CreateOscMessage(zsp::Coordinates::Format::Xyz, "/reference"));
    state.AddNewMessage("/reference/orientation", direct.GetListenerOrientation());

    // The early pair follows the source positioned last: the state's positions place source N
    // last, so another one is placed again (at the position it holds) after them.
    if (lastPlacedSource + 1 < GetNumSources())
        state.Add(sourcePositions[lastPlacedSource].CreateOscMessage(
            zsp::Coordinates::Format::Aed, "/source/" + zsp::String(lastPlacedSource + 1)));

    // The WFS sets loaded ("/load" reads either kind), last: loading one places the sources again.
    if (auto const* wfs = dynamic_cast<WfsPanning const*>(&direct))
    {
        if (wfs::WfsFilterSet const* filters = wfs->GetProcessor().GetFilterSet())
            state.AddNewMessage("/load", filters->GetPath());
        if (wfs::WfsDirectivitySet const* directivity = wfs->GetProcessor().GetDirectivitySet())
            state.AddNewMessage("/load", directivity->GetPath());
    }
}

} // namespace Vorta
