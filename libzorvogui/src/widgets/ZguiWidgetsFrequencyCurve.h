// One curve of the frequency-response display: the filter plotted (a biquad cascade or FIR taps,
// the latter also read from an audio file), the analyser of the cascade's group delay, and the
// look of the line and of the fill under it. The curve draws nothing; the display evaluates and
// paints it. JUCE message thread (Max's main thread) only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "dsp/ZspFrequencyResponse.h"
#include "dsp/ZspGroupDelay.h"
#include "osc/ZspOscInterface.h"

namespace widgets
{

class OneFrequencyCurve : public zsp::OscInterface
{
public:
    // A pass-through section at 44100 Hz, a 4096-bin analyser, the default look.
    OneFrequencyCurve();
    ~OneFrequencyCurve() override;

    // "/color", "/fill", "/thickness", "/foreground/color", "/visible", "/clear", "/cascades"
    // (b0 b1 b2 a1 a2 per section), "/fir" and "/load" (first channel of an audio file).
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // The look only: "/visible", "/foreground/color", "/color", "/fill", "/thickness".
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

    // Colours, thickness 1, fill and visibility back to their defaults; the filter stays.
    void ResetLook();
    // Clears the response and the analyser ("/clear").
    void Clear();

    static juce::Colour const& DefaultCurveColor();
    static juce::Colour const& DefaultForegroundColor();

    static constexpr unsigned int numGroupDelayBins = 4096;
    static constexpr float minThickness = 0.5f; // pixels
    static constexpr float maxThickness = 4.0f;

    zsp::FirOrCascadeResponse response;
    zsp::GroupDelay groupDelay;
    juce::Colour curveColour;
    juce::Colour foregroundColour;
    float thickness = 1.0f;
    bool fill = true;
    bool visible = true;
};

} // namespace widgets
