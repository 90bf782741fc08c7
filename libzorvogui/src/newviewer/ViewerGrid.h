// Measuring aids of a view of the scene: the distance grid (circles or a square lattice around
// the world origin, optional angular rays, the 45-degree lines of the equirectangular view point),
// the axis lines with their origin mark and direction labels, and the distance ruler. Each is a
// child component covering the whole view and an OSC node ("/grid", "/axis", "/ruler") that
// repaints when the view's mapping changes. JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspStringMap.h"
#include "newviewer/ViewerProportions.h"

namespace viewer
{

class Grid : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    enum Mode : int
    {
        none = 0,
        circular = 1,
        cartesian = 2,
    };

    explicit Grid(ViewerComponent& viewer);
    ~Grid() override;

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    static zsp::StringMap<Mode> const& GetModeMap();
    // Throws "invalid grid mode: " and the quoted name for a name not in the table.
    static Mode GetMode(zsp::String const& name);
    // White at alpha 0.5, computed once.
    static juce::Colour const& GetDefaultColour();

    Mode GetMode() const noexcept { return mode; }
    void SetMode(Mode m);
    float GetSpacing() const noexcept { return spacing; }
    unsigned int GetNumberOfLines() const noexcept { return numberOfLines; }
    unsigned int GetAngularDivisions() const noexcept { return angularDivisions; }
    bool AreAngularDivisionsVisible() const noexcept { return angularDivisionsVisible; }
    juce::Colour const& GetColour() const noexcept { return colour; }
    bool IsDashed() const noexcept { return dashed; }
    float GetThickness() const noexcept { return thickness; }

private:
    void WorldScreenProportionChanged() override;
    void drawGrid(juce::Graphics& g) const;
    void drawAngularDivisions(juce::Graphics& g) const;
    void drawLine(juce::Graphics& g, juce::Line<float> const& line) const;

    ViewerComponent& viewer;
    Mode mode = circular;
    float spacing = 1.0f;
    unsigned int numberOfLines = 5;
    unsigned int angularDivisions = 16;
    bool angularDivisionsVisible = false;
    juce::Colour colour;
    bool dashed = false;
    float thickness = 1.0f;
};

class Axis : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit Axis(ViewerComponent& viewer);
    ~Axis() override;

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    juce::Colour const& GetColour() const noexcept { return colour; }
    bool IsAxisVisible() const noexcept { return axisVisible; }
    bool IsOriginVisible() const noexcept { return originVisible; }
    bool AreLabelsVisible() const noexcept { return labelsVisible; }
    float GetThickness() const noexcept { return thickness; }

    // A label and the box it is drawn in, for the current view point and size.
    struct Label
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification{juce::Justification::centred};
    };
    juce::Array<Label> GetLabels() const;

private:
    void WorldScreenProportionChanged() override;

    ViewerComponent& viewer;
    juce::Colour colour = juce::Colours::white;
    bool axisVisible = true;
    bool originVisible = true;
    bool labelsVisible = true;
    float thickness = 2.0f;
};

// The distance ruler: hidden at first; its drawing and mouse handling come with the view's
// measuring tools.
class Ruler : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit Ruler(ViewerComponent& viewer);
    ~Ruler() override;

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    juce::Colour const& GetColour() const noexcept { return colour; }

private:
    void WorldScreenProportionChanged() override;

    ViewerComponent& viewer;
    juce::Colour colour = juce::Colours::white;
};

// A colour message of the viewer's vocabularies as a state message.
zsp::OscMessage ColourMessage(char const* address, juce::Colour const& colour);

} // namespace viewer
