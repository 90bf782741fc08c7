// The bottom layer of a view of the scene (its background colour and frame) and the scale legend
// in its lower right corner (a bar one fifth of the view wide, labelled with the world distance it
// spans in a chosen unit). Both are child components covering the whole view and OSC nodes
// ("/background", "/legend"). JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspStringMap.h"
#include "newviewer/ViewerProportions.h"

namespace zgui
{
// The text font of the legend and of the scene elements' labels: "Lucida Grande", plain, of the
// given height, resolved through the toolkit's typeface mapping.
void SetDefaultFont(juce::Graphics& g, double height);
} // namespace zgui

namespace viewer
{

class Background : public zgui::ComponentWithOscInterface
{
public:
    Background();

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    juce::Colour const& GetColour() const noexcept { return colour; }
    void SetColour(juce::Colour const& c);

private:
    juce::Colour colour{0xFFB5B5B5};
};

class Legend : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    enum Unit : int
    {
        meters = 0,
        centimeters = 1,
        millimeters = 2,
        inch = 3,
        feet = 4,
        yard = 5,
    };

    explicit Legend(ViewerComponent& viewer);
    ~Legend() override;

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    static zsp::StringMap<Unit> const& GetDistanceUnitMap();
    // Throws "invalid unit : " and the quoted name for a name not in the table.
    static Unit GetUnit(zsp::String const& name);
    // " m" for a value outside the table.
    static juce::String GetSuffix(Unit unit);
    // Metres to the unit.
    static double GetFactor(Unit unit);

    Unit GetUnit() const noexcept { return unit; }
    juce::Colour const& GetColour() const noexcept { return colour; }

    // What paint draws: the bar's ends (A right, B left), the text and its box; empty text in the
    // equirectangular view point.
    struct Layout
    {
        juce::Point<float> a, b;
        juce::String text;
        juce::Rectangle<int> textBox;
    };
    Layout GetLayout() const;

private:
    void WorldScreenProportionChanged() override;

    ViewerComponent& viewer;
    Unit unit = meters;
    juce::Colour colour = juce::Colours::white;
};

} // namespace viewer
