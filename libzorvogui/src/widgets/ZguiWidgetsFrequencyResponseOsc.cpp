// The frequency-response display's control surface: its OSC vocabulary with the routing to the
// curves and the frame, its state bundle, its documentation and its keyboard commands.
#include "widgets/ZguiWidgetsFrequencyResponse.h"

#include "common/ZguiCommon.h"
#include "common/ZguiOscArguments.h"

#include <algorithm>
#include <optional>

namespace widgets
{

namespace
{

// The number form of the vocabulary, as a float; non-finite numbers are refused (no axis or
// frequency can be NaN or infinite).
std::optional<float> responseNumber(zsp::OscMessage const& message)
{
    if (auto const value = zgui::oscargs::FiniteNumber(message))
        return static_cast<float>(*value);
    return std::nullopt;
}

// One whole number of 0 or more.
std::optional<unsigned long long> responseCount(zsp::OscMessage const& message)
{
    if (!message.CheckArgumentsFormat("u", true))
        return std::nullopt;
    zsp::OscArgument const& a = message.GetArgument(0);
    if (a.GetType() == 'i')
        return static_cast<unsigned long long>(a.GetInt32());
    if (a.GetType() == 'h')
        return static_cast<unsigned long long>(a.GetInt64());
    return static_cast<unsigned long long>(a.GetValueAsDouble());
}

std::optional<juce::Colour> responseColour(zsp::OscMessage const& message)
{
    double values[4];
    if (!zgui::oscargs::FiniteNumbers(message, 4, values))
        return std::nullopt;
    return zgui::GetJuceColorFrom(message);
}

bool responsePair(zsp::OscMessage const& message, float& first, float& second)
{
    double values[2];
    if (!zgui::oscargs::FiniteNumbers(message, 2, values))
        return false;
    first = static_cast<float>(values[0]);
    second = static_cast<float>(values[1]);
    return true;
}

unsigned int responseCheckedCount(unsigned long long n, unsigned int cap)
{
    if (n > cap)
        throw zsp::Exception(zsp::String("too many elements. max number is ") + zsp::String(cap),
                             zsp::SourceLineInfo("ZguiWidgetsFrequencyResponse", 70));
    return static_cast<unsigned int>(n);
}

zsp::String responseIndexed(char const* root, unsigned int i, char const* leaf)
{
    zsp::String text(root);
    text.Append(zsp::String(i));
    text.Append(zsp::String(leaf));
    return text;
}

struct ResponseCommand
{
    int id;
    char const* name;
};

constexpr ResponseCommand responseCommands[] = {
    {FrequencyResponseDisplay::commandShowCursor, "show cursor"},
    {FrequencyResponseDisplay::commandShowGrid, "show grid"},
    {FrequencyResponseDisplay::commandFillPath, "fill path"},
    {FrequencyResponseDisplay::commandChangeDisplayMode, "change display mode"},
    {FrequencyResponseDisplay::commandIncreaseRange, "increase range"},
    {FrequencyResponseDisplay::commandDecreaseRange, "decrease range"},
};

} // namespace

// ---- OSC ----

bool FrequencyResponseDisplay::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    bool taken = ProcessCommonMessage(message, flag);
    if (processDisplayMessage(message, flag))
        taken = true;
    if (message.PatternStartsWith("/frame") && message.GetPattern().GetNumPatterns() >= 2 &&
        frame.ProcessMessage(message.WithFirstPatternsTrimmed(1), flag))
        taken = true;
    if (!taken)
    {
        // A curve message without "/curve/" and a number applies to every curve.
        for (auto& curve : curves)
            if (curve->ProcessMessage(message, flag))
                taken = true;
    }
    if (taken)
        repaint();
    return taken;
}

bool FrequencyResponseDisplay::processMarkerMessage(zsp::OscMessage const& message)
{
    bool taken = false;
    for (unsigned int i = 1; i <= markers.size(); ++i)
    {
        Marker& marker = markers[i - 1];
        if (message.PatternMatches(responseIndexed("/marker/", i, "/freq")))
            if (auto const value = zgui::oscargs::FiniteNumber(message))
            {
                marker.frequency = *value;
                taken = true;
            }
        if (message.PatternMatches(responseIndexed("/marker/", i, "/thickness")))
            if (auto const value = responseNumber(message))
            {
                marker.thickness = std::clamp(*value, 0.f, 20.f);
                taken = true;
            }
        if (message.PatternMatches(responseIndexed("/marker/", i, "/color")))
            if (auto const colour = responseColour(message))
            {
                marker.colour = *colour;
                taken = true;
            }
        if (message.PatternMatches(responseIndexed("/marker/", i, "/visible")))
            if (auto const on = zgui::oscargs::Boolean(message))
            {
                marker.visible = *on;
                taken = true;
            }
    }
    return taken;
}

bool FrequencyResponseDisplay::processCurveMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (message.GetPattern().GetNumPatterns() < 3)
        return false;
    bool taken = false;
    for (unsigned int i = 1; i <= curves.size(); ++i)
        if (message.PatternStartsWith(responseIndexed("/curve/", i, "")))
            if (curves[i - 1]->ProcessMessage(message.WithFirstPatternsTrimmed(2), flag))
                taken = true;
    return taken;
}

bool FrequencyResponseDisplay::processDisplayMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    using namespace zgui::oscargs;
    bool taken = false;
    // Each row below is tried on its own; a keyword error stops the rows after it.
    auto const setBool = [&](char const* address, bool& field) {
        if (message.PatternMatches(address))
            if (auto const on = Boolean(message))
            {
                field = *on;
                taken = true;
            }
    };
    auto const setColour = [&](char const* address, juce::Colour& field) {
        if (message.PatternMatches(address))
            if (auto const colour = responseColour(message))
            {
                field = *colour;
                taken = true;
            }
    };
    auto const setNumber = [&](char const* address, float& field, float lo, float hi) {
        if (message.PatternMatches(address))
            if (auto const value = responseNumber(message))
            {
                field = std::clamp(*value, lo, hi);
                taken = true;
            }
    };
    auto const setRange = [&](char const* address, float& lowField, float& highField, float lowLo, float lowHi,
                              float highLo, float highHi) {
        float lo = 0.f, hi = 0.f;
        if (message.PatternMatches(address) && responsePair(message, lo, hi))
        {
            lowField = std::clamp(lo, lowLo, lowHi);
            highField = std::clamp(hi, highLo, highHi);
            taken = true;
        }
    };

    if (message.PatternMatches("/title"))
        if (auto const text = Text(message))
        {
            title.SetText(*text, false);
            taken = true;
        }
    if (message.PatternMatches("/mode"))
        if (auto const text = Text(message))
        {
            SetDisplayMode(*text);
            taken = true;
        }
    if (message.PatternStartsWith("/marker"))
    {
        if (message.PatternMatches("/marker/number"))
            if (auto const n = responseCount(message))
            {
                SetNumMarkers(responseCheckedCount(*n, maxNumMarkers));
                taken = true;
            }
        if (processMarkerMessage(message))
            taken = true;
    }
    if (message.PatternMatches("/curve/number"))
        if (auto const n = responseCount(message))
        {
            SetNumCurves(responseCheckedCount(*n, maxNumCurves));
            taken = true;
        }
    if (message.PatternStartsWith("/curve") && processCurveMessage(message, flag))
        taken = true;
    setBool("/grid/visible", options.gridVisible);
    setColour("/grid/color", options.gridColour);
    setColour("/cursor/color", options.cursorColour);
    setBool("/cursor/visible", options.cursorVisible);
    setBool("/phase/unwrap", options.phaseUnwrap);
    setNumber("/phase/min", options.phaseMin, -1800000.f, -10.f);
    setNumber("/phase/max", options.phaseMax, 10.f, 1800000.f);
    setRange("/phase/range", options.phaseMin, options.phaseMax, -1800000.f, -10.f, 10.f, 1800000.f);
    setNumber("/groupdelay/min", options.groupDelayMin, -1000000.f, 0.f);
    setNumber("/groupdelay/max", options.groupDelayMax, 1.f, 1000000.f);
    if (message.PatternMatches("/magnitude/visible"))
        if (auto const on = Boolean(message))
        {
            options.displayMode = *on ? Magnitude : Phase;
            taken = true;
        }
    setNumber("/magnitude/min", options.magnitudeMin, -300.f, -5.f);
    setNumber("/magnitude/max", options.magnitudeMax, 5.f, 300.f);
    setRange("/magnitude/range", options.magnitudeMin, options.magnitudeMax, -300.f, -5.f, 5.f, 300.f);
    setBool("/magnitude/logscale", options.magnitudeLogScale);
    if (message.PatternMatches("/clear") && message.GetNumArguments() == 0)
    {
        for (auto& curve : curves)
            curve->Clear();
        taken = true;
    }
    if (message.PatternMatches("/reset") && message.GetNumArguments() == 0)
    {
        ResetToDefault();
        taken = true;
    }
    if (message.PatternMatches("/samplerate"))
        if (auto const value = zgui::oscargs::FiniteNumber(message))
        {
            SetSamplerate(*value);
            taken = true;
        }
    setColour("/background/color", options.backgroundColour);
    setNumber("/font/size", options.fontSize, 5.f, 15.f);
    if (message.PatternMatches("/freq/logscale"))
        if (auto const on = Boolean(message))
        {
            bool const changed = options.freqLogScale != *on;
            options.freqLogScale = *on;
            if (changed)
                updateFrequencies();
            taken = true;
        }
    if (message.PatternMatches("/freq/min"))
        if (auto const value = responseNumber(message))
        {
            options.freqMin = std::clamp(*value, 10.f, 22050.f);
            updateFrequencies();
            taken = true;
        }
    if (message.PatternMatches("/freq/max"))
        if (auto const value = responseNumber(message))
        {
            options.freqMax = std::clamp(*value, 10.f, 22050.f);
            updateFrequencies();
            taken = true;
        }
    setBool("/xtick/visible", options.xTickVisible);
    setColour("/xtick/color", options.xTickColour);
    if (message.PatternMatches("/xtick/position"))
        if (auto const text = Text(message))
        {
            options.xTickPosition = GetXTickPosition(*text);
            taken = true;
        }
    setBool("/ytick/visible", options.yTickVisible);
    setColour("/ytick/color", options.yTickColour);
    return taken;
}

zsp::OscBundle FrequencyResponseDisplay::Options::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    auto const colour = [&b](char const* address, juce::Colour const& c) {
        b.AddNewMessage(address, zgui::JuceColor2ZorvoColor(c));
    };
    b.AddNewMessage("/mode", GetDisplayModeName(displayMode));
    b.AddNewMessage(zsp::String("/font/size"), fontSize);
    b.AddNewMessage("/grid/visible", gridVisible);
    colour("/grid/color", gridColour);
    b.AddNewMessage("/phase/unwrap", phaseUnwrap);
    b.AddNewMessage(zsp::String("/phase/min"), phaseMin);
    b.AddNewMessage(zsp::String("/phase/max"), phaseMax);
    b.AddNewMessage(zsp::String("/freq/min"), freqMin);
    b.AddNewMessage(zsp::String("/freq/max"), freqMax);
    b.AddNewMessage("/freq/logscale", freqLogScale);
    b.AddNewMessage(zsp::String("/magnitude/min"), magnitudeMin);
    b.AddNewMessage(zsp::String("/magnitude/max"), magnitudeMax);
    b.AddNewMessage("/magnitude/logscale", magnitudeLogScale);
    b.AddNewMessage("/xtick/visible", xTickVisible);
    colour("/xtick/color", xTickColour);
    b.AddNewMessage("/xtick/position", getXTickPositionMap().GetPrimaryKey(xTickPosition));
    b.AddNewMessage("/ytick/visible", yTickVisible);
    colour("/ytick/color", yTickColour);
    b.AddNewMessage("/cursor/visible", cursorVisible);
    colour("/cursor/color", cursorColour);
    colour("/background/color", backgroundColour);
    return b;
}

zsp::OscBundle FrequencyResponseDisplay::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.AddNewMessage("/curve/number", static_cast<unsigned int>(curves.size()));
    b.AddNewMessage(zsp::String("/samplerate"), static_cast<float>(GetSamplerate()));
    b.AddNewMessage("/title", title.GetText());
    for (unsigned int i = 1; i <= curves.size(); ++i)
        b.AddFlattening(curves[i - 1]->GetCurrentStateAsOscBundle().WithPatternPrepended(responseIndexed("/curve/", i, "")));
    b.AddFlattening(options.GetCurrentStateAsOscBundle());
    b.AddFlattening(frame.GetCurrentStateAsOscBundle().WithPatternPrepended(zsp::String("/frame")));
    b.AddNewMessage("/marker/number", static_cast<unsigned int>(markers.size()));
    for (unsigned int i = 1; i <= markers.size(); ++i)
    {
        Marker const& m = markers[i - 1];
        // Kept in double, stated as every number of a message is (float32): a float64 argument
        // cannot be encoded, and one would stop the whole state bundle from leaving the outlet.
        b.AddNewMessage(responseIndexed("/marker/", i, "/freq"), m.frequency);
        b.AddNewMessage(responseIndexed("/marker/", i, "/color"), zgui::JuceColor2ZorvoColor(m.colour));
        b.AddNewMessage(responseIndexed("/marker/", i, "/visible"), m.visible);
        b.AddNewMessage(responseIndexed("/marker/", i, "/thickness"), m.thickness);
    }
    return b;
}

zsp::MaxMspDocumentation FrequencyResponseDisplay::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Plot frequency response";
    doc.description = "vorta5.frequencyresponse displays the frequency response of FIR or IIR filters.<br/>Like the "
                      "<o>filtergraph~</o> object, it does not process audio signals by itself, but it does react "
                      "internally to the current MSP sampling rate.";
    doc.seeAlso = "biquad~, cascade~, filtergraph~, zplane~, vorta5.hlshelf, vorta5.hlshelf~, vorta5.filter~, "
                  "vorta5.biquad~, vorta5.eq, vorta5.eq~, vorta5.filterdesign, vorta5.geq~, vorta5.gammatone~";
    return doc;
}

// ---- commands ----

juce::ApplicationCommandTarget* FrequencyResponseDisplay::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void FrequencyResponseDisplay::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (ResponseCommand const& command : responseCommands)
        commands.add(command.id);
}

void FrequencyResponseDisplay::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    for (ResponseCommand const& command : responseCommands)
        if (command.id == id)
            result.setInfo(command.name, command.name, "frequency response", 0);
    switch (id)
    {
    case commandShowCursor: result.addDefaultKeypress('c', juce::ModifierKeys::noModifiers); break;
    case commandShowGrid: result.addDefaultKeypress('g', juce::ModifierKeys::noModifiers); break;
    case commandFillPath: result.addDefaultKeypress('f', juce::ModifierKeys::noModifiers); break;
    case commandChangeDisplayMode: result.addDefaultKeypress('m', juce::ModifierKeys::noModifiers); break;
    case commandIncreaseRange:
        result.addDefaultKeypress('+', juce::ModifierKeys::noModifiers);
        result.addDefaultKeypress('+', juce::ModifierKeys::shiftModifier);
        break;
    case commandDecreaseRange: result.addDefaultKeypress('-', juce::ModifierKeys::noModifiers); break;
    default: break;
    }
    if (!IsApplicationCommandManagerActive())
        result.setActive(false);
}

bool FrequencyResponseDisplay::perform(juce::ApplicationCommandTarget::InvocationInfo const& info)
{
    switch (info.commandID)
    {
    case commandShowCursor: options.cursorVisible = !options.cursorVisible; break;
    case commandShowGrid: options.gridVisible = !options.gridVisible; break;
    case commandFillPath:
        if (curves.size() != 1)
            return true;
        curves.front()->fill = !curves.front()->fill;
        break;
    case commandChangeDisplayMode:
        options.displayMode = options.displayMode == Magnitude ? Phase
                              : options.displayMode == Phase ? GroupDelay
                                                             : Magnitude;
        break;
    case commandIncreaseRange: changeVerticalRange(1.1f); break;
    case commandDecreaseRange: changeVerticalRange(0.9f); break;
    default: return false;
    }
    repaint();
    return true;
}

} // namespace widgets
