/*
 * Turns OSC messages into the settings of one curve and writes its look back out as a bundle. Each
 * address is tested on its own, and a setting changes only after its arguments have been checked,
 * so a malformed look message leaves the old value and is reported as not taken. Filter messages
 * go to the response object; the group delay analyser is only sized and cleared here, and the
 * display fills it.
 */
#include "widgets/ZguiWidgetsFrequencyCurve.h"

#include "common/ZguiCommon.h"
#include "common/ZguiOscArguments.h"
#include "files/ZspFile.h"

#include <algorithm>

namespace widgets
{

namespace
{

// Four finite numbers red, green, blue, alpha (limited to 0..1 by the conversion).
std::optional<juce::Colour> frequencyCurveColour(zsp::OscMessage const& message)
{
    // Needed only for the check; the conversion below reads the message again.
    double values[4];
    if (!zgui::oscargs::FiniteNumbers(message, 4, values))
        return std::nullopt;
    return zgui::GetJuceColorFrom(message);
}

void frequencyCurveAddColour(zsp::OscBundle& bundle, char const* address, juce::Colour const& colour)
{
    bundle.AddNewMessage(address, zgui::JuceColor2ZorvoColor(colour));
}

} // namespace

juce::Colour const& OneFrequencyCurve::DefaultCurveColor()
{
    // Darkening by 0.4 divides the colour channels by 1.4, so blue 255 becomes about 182 and the
    // 68 of red and green about 48. The alpha 0x9e is unchanged.
    static juce::Colour const colour = juce::Colour(0x9e4444ffu).darker(0.4f);
    return colour;
}

juce::Colour const& OneFrequencyCurve::DefaultForegroundColor()
{
    static juce::Colour const colour(0x9e2a9da5u);
    return colour;
}

OneFrequencyCurve::OneFrequencyCurve() : curveColour(DefaultCurveColor()), foregroundColour(DefaultForegroundColor())
{
    groupDelay.SetNumFrequencyBins(numGroupDelayBins);
}

OneFrequencyCurve::~OneFrequencyCurve() = default;

void OneFrequencyCurve::ResetLook()
{
    // Thickness, fill and visibility repeat the member initialisers in the class; change both
    // together, or a reset curve will differ from a new one.
    curveColour = DefaultCurveColor();
    foregroundColour = DefaultForegroundColor();
    thickness = 1.0f;
    fill = true;
    visible = true;
}

void OneFrequencyCurve::Clear()
{
    response.Clear();
    groupDelay.Clear();
}

bool OneFrequencyCurve::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    using namespace zgui::oscargs;
    // The tests are separate ifs, not an else chain, because an OSC address can be a pattern that
    // matches several of these names. It becomes true as soon as one of them was applied.
    bool taken = false;
    if (message.PatternMatches("/color"))
        if (auto const colour = frequencyCurveColour(message))
        {
            curveColour = *colour;
            taken = true;
        }
    if (message.PatternMatches("/fill"))
        if (auto const on = Boolean(message))
        {
            fill = *on;
            taken = true;
        }
    if (message.PatternMatches("/thickness"))
        if (auto const value = FiniteNumber(message))
        {
            // Out of range values are limited, not refused: 10 gives 4 and 0 gives 0.5, and the
            // message still counts as taken.
            thickness = std::clamp(static_cast<float>(*value), minThickness, maxThickness);
            taken = true;
        }
    if (message.PatternMatches("/foreground/color"))
        if (auto const colour = frequencyCurveColour(message))
        {
            foregroundColour = *colour;
            taken = true;
        }
    if (message.PatternMatches("/visible"))
        if (auto const on = Boolean(message))
        {
            visible = *on;
            taken = true;
        }
    if (message.PatternMatches("/clear"))
    {
        Clear();
        taken = true;
    }
    if (message.PatternMatches("/cascades"))
    {
        // Max's biquad~ form: b0 b1 b2 a1 a2 per section, a0 = 1.
        zsp::CascadeCoefficients cascade;
        // Parsed into a local object first, so coefficients that cannot be read leave the plotted
        // filter untouched.
        if (!cascade.ProcessMessage(message, zsp::CascadeCoefficients::Representation::MaxMsp))
            return false;
        response.SetCascadeTaps(cascade);
        taken = true;
    }
    if (message.PatternMatches("/fir"))
    {
        // Stays empty when an argument is not a number; the empty list is still handed to the
        // response and the message counts as taken.
        zsp::Vector<double> taps;
        if (message.AllArgumentsAreNumbers())
            taps = message.GetArgumentsAsFloatArray<double>();
        response.SetFirTaps(taps);
        taken = true;
    }
    if (message.PatternMatches("/load"))
        if (auto const name = Text(message))
        {
            // Missing, unreadable or too long files throw; the filter then stays as it was.
            response.SetFirTapsFromAudioFile(zsp::File::LoadFilenameFromMaxMsp(*name), 0);
            taken = true;
        }
    return taken;
}

zsp::OscBundle OneFrequencyCurve::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle bundle;
    // Filter coefficients and taps are left out, so replaying this bundle restores the look but
    // not the response.
    bundle.AddNewMessage("/visible", visible);
    frequencyCurveAddColour(bundle, "/foreground/color", foregroundColour);
    frequencyCurveAddColour(bundle, "/color", curveColour);
    bundle.AddNewMessage("/fill", fill);
    bundle.AddNewMessage(zsp::String("/thickness"), thickness);
    return bundle;
}

} // namespace widgets
