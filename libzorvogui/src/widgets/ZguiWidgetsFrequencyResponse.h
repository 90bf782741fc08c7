// The frequency-response display: plots the magnitude (dB), phase (degrees) or group delay
// (samples) of its curves over a frequency axis, with grids, labels, frequency markers, a mouse
// cursor with a read-out, a title and a frame. Driven by OSC (its own vocabulary and the curves'),
// by its keyboard commands and by its owner. JUCE message thread (Max's main thread) only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "widgets/ZguiWidgetsFrequencyCurve.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsValue.h"

#include <memory>
#include <vector>

namespace widgets
{

class FrequencyResponseDisplay : public zgui::ComponentWithOscInterface, public juce::ApplicationCommandTarget
{
public:
    enum DisplayMode : std::int32_t
    {
        Magnitude = 0,
        Phase = 1,
        GroupDelay = 2
    };

    enum XTickPosition : std::int32_t
    {
        Top = 0,
        Middle = 1,
        Bottom = 2,
        TopAndMiddle = 3
    };

    struct Options
    {
        void ResetToDefault();
        zsp::OscBundle GetCurrentStateAsOscBundle() const;

        DisplayMode displayMode = Magnitude;
        bool gridVisible = true;
        bool phaseUnwrap = false;
        float magnitudeMin = -30.f, magnitudeMax = 30.f; // dB
        float phaseMin = -180.f, phaseMax = 180.f;       // degrees
        float groupDelayMin = -20.f, groupDelayMax = 20.f; // samples
        float freqMin = 20.f, freqMax = 22050.f;         // Hz
        bool magnitudeLogScale = true; // false: the axis is linear in amplitude
        bool xTickVisible = true;
        bool yTickVisible = true;
        bool freqLogScale = true;
        bool cursorVisible = false;
        juce::Colour backgroundColour = DefaultBackgroundColor();
        juce::Colour gridColour = DefaultGridColor();
        juce::Colour cursorColour = DefaultCursorColor();
        juce::Colour xTickColour = DefaultGridColor().withAlpha(0.65f);
        juce::Colour yTickColour = DefaultYTickColor();
        float fontSize = 10.f; // points
        unsigned int pixelsPerPoint = 1;
        bool yTickUnit = true; // magnitude labels end with " dB"
        XTickPosition xTickPosition = TopAndMiddle;
    };

    // A vertical line at a frequency (Hz).
    struct Marker
    {
        double frequency = 100.0;
        juce::Colour colour = juce::Colours::black;
        bool visible = true;
        float thickness = 1.f; // pixels
    };

    // One curve or a marker holds analysers and buffers: their numbers are limited so that one
    // message cannot exhaust the host's memory.
    static constexpr unsigned int maxNumCurves = 256;
    static constexpr unsigned int maxNumMarkers = 1024;

    static constexpr int commandShowCursor = 0x6000;
    static constexpr int commandShowGrid = 0x6001;
    static constexpr int commandFillPath = 0x6002;
    static constexpr int commandChangeDisplayMode = 0x6003;
    static constexpr int commandIncreaseRange = 0x6004;
    static constexpr int commandDecreaseRange = 0x6005;

    explicit FrequencyResponseDisplay(unsigned int numCurves);
    ~FrequencyResponseDisplay() override;

    // Above maxNumCurves throws "too many elements. max number is 256"; new curves take curve
    // 1's rate.
    void SetNumCurves(unsigned int n);
    unsigned int GetNumCurves() const noexcept { return static_cast<unsigned int>(curves.size()); }
    OneFrequencyCurve& GetCurve(unsigned int index) noexcept { return *curves[index]; } // from 0
    OneFrequencyCurve const& GetCurve(unsigned int index) const noexcept { return *curves[index]; }
    // Every curve gets the rate limited to 22050..384000 Hz.
    void SetSamplerate(double samplerate);
    // Curve 1's rate; 44100 Hz without curves.
    double GetSamplerate() const noexcept;
    // "magnitude", "amplitude", "mag", "phase", "groupdelay", "grpdelay", "group delay" (any
    // case); throws "invalid display mode " and the quoted word otherwise.
    void SetDisplayMode(zsp::String const& name);
    static zsp::String GetDisplayModeName(DisplayMode mode);
    // Options and curve looks back to their defaults; responses, markers, title and frame stay.
    void ResetToDefault();
    void SetNumMarkers(unsigned int n);
    unsigned int GetNumMarkers() const noexcept { return static_cast<unsigned int>(markers.size()); }
    Marker& GetMarker(unsigned int index) noexcept { return markers[index]; } // from 0

    // x pixel of a frequency; outside the axis lies outside the component. 0 on an axis of no
    // width (equal bounds).
    float FrequencyToScreen(float frequency) const;
    void updateFrequencies();
    void computeAmplitudeOrPhaseResponse(OneFrequencyCurve& curve);
    void updateAmplitudesOnScreen();
    // Both bounds of the current mode's axis times the factor, then limited like their setters.
    void changeVerticalRange(float factor);

    static XTickPosition GetXTickPosition(zsp::String const& keyword);
    static zsp::StringMap<XTickPosition> const& getXTickPositionMap();
    static juce::Colour const& DefaultBackgroundColor();
    static juce::Colour const& DefaultGridColor();
    static juce::Colour const& DefaultCursorColor();
    static juce::Colour const& DefaultYTickColor();

    // Grid levels of the current axes, as drawn (dB, degrees, samples); for tests and tools.
    std::vector<int> GetMagnitudeGridLevels() const;
    std::vector<int> GetPhaseGridLevels() const;
    std::vector<int> GetGroupDelayGridLevels() const;
    // The read-out texts and the box's left edge for the cursor at `mouseX`; empty when no
    // cursor is drawn.
    struct ReadOut
    {
        zsp::String frequency, value;
        int left = 0;
    };
    ReadOut GetReadOut() const;

    zsp::Vector<double> const& GetFrequencies() const noexcept { return frequencies; }
    zsp::Vector<float> const& GetXOnScreen() const noexcept { return xOnScreen; }
    zsp::Vector<double> const& GetMagnitudes() const noexcept { return magnitudes; }
    zsp::Vector<float> const& GetMagnitudesOnScreen() const noexcept { return magnitudesOnScreen; }
    zsp::Vector<double> const& GetPhases() const noexcept { return phases; }
    zsp::Vector<float> const& GetPhasesOnScreen() const noexcept { return phasesOnScreen; }
    zsp::Vector<double> const& GetGroupDelays() const noexcept { return groupDelays; }
    zsp::Vector<float> const& GetGroupDelaysOnScreen() const noexcept { return groupDelaysOnScreen; }
    SimpleFrame& GetFrame() noexcept { return frame; }
    Label& GetTitle() noexcept { return title; }

    // JUCE
    void mouseMove(juce::MouseEvent const& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // OSC
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    // Commands 0x6000 to 0x6005
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result) override;
    bool perform(juce::ApplicationCommandTarget::InvocationInfo const& info) override;

    Options options;
    float mouseX = 0.f; // pixels

private:
    bool processDisplayMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag);
    bool processMarkerMessage(zsp::OscMessage const& message);
    bool processCurveMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag);
    // The axis has width: the bounds differ and, on a log axis, are positive.
    bool hasFrequencyAxis() const noexcept;
    // y of a value on an axis [lo, hi], the value limited to it (NaN lies on the bottom edge).
    float valueToScreen(double value, double lo, double hi) const noexcept;

    void drawMarkers(juce::Graphics& g);
    void drawMagnitude(juce::Graphics& g);
    void drawMagnitude(juce::Graphics& g, OneFrequencyCurve& curve);
    void drawPhase(juce::Graphics& g);
    void drawGroupDelay(juce::Graphics& g);
    void drawCurve(juce::Graphics& g, OneFrequencyCurve const& curve, zsp::Vector<float> const& ys);
    void drawHorizontalGraduations(juce::Graphics& g);
    void drawYTick(juce::Graphics& g);
    void drawFrequencyGraduations(juce::Graphics& g);
    void drawPhaseGraduations(juce::Graphics& g);
    void drawGroupDelayGraduations(juce::Graphics& g);
    void drawMouseMarker(juce::Graphics& g);

    std::vector<std::unique_ptr<OneFrequencyCurve>> curves;
    zsp::Vector<double> frequencies;  // Hz, one per plot point
    zsp::Vector<float> xOnScreen;     // pixels
    zsp::Vector<double> magnitudes;   // dB
    zsp::Vector<float> magnitudesOnScreen;
    zsp::Vector<double> phases;       // radians
    zsp::Vector<float> phasesOnScreen;
    zsp::Vector<double> groupDelays;  // samples
    zsp::Vector<float> groupDelaysOnScreen;
    std::vector<Marker> markers;
    SimpleFrame frame;
    Label title;
};

} // namespace widgets
