// Areas: coloured polygons drawn on a view of the scene, each with a text label at its centre,
// defined by OSC only ("/area/<i>", its label under "/label", its vertices under "/vertex/<j>").
// The polygon is kept in world coordinates and mapped to pixels again only when it or the
// view's mapping changes; painting fills and strokes the stored path. At most 512 areas.
// JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint3.h"
#include "newviewer/ViewerNumberedChildren.h"
#include "newviewer/ViewerProportions.h"
#include "osc/ZspOscAddress.h"

namespace viewer
{

class Area;
class ViewerComponent;

// One corner of an area, in world coordinates; not a component.
class AreaVertex : public zsp::OscInterface
{
public:
    // index counts from 0; the address is the area's root + "/vertex/" + (index + 1).
    AreaVertex(Area& area, unsigned int index);

    // The area's vertex message with its root removed ("/vertex/<j>/<format>").
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

    zsp::Point3 const& GetPosition() const noexcept { return position; }
    void SetPosition(zsp::Point3 const& p) noexcept { position = p; }

private:
    unsigned int const index;
    zsp::OscAddress rootPattern;
    Area& area;
    zsp::Point3 position;
};

class AreaLabel : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit AreaLabel(Area& area);
    ~AreaLabel() override;

    void SetColor(juce::Colour const& c);
    juce::Colour const& GetColor() const noexcept { return colour; }
    zsp::String const& GetText() const noexcept { return text; }

    void paint(juce::Graphics& g) override;
    // "<root>/label" with a string; "/label/visible", "/label/name", "/label/text", "/label/color".
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    void WorldScreenProportionChanged() override;

    Area& area;
    zsp::OscAddress rootPattern;
    juce::Colour colour = juce::Colours::black;
    zsp::String text;
};

class Area : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    // One "/vertex/number" must not create vertices without end (a number in the billions froze
    // the host); a polygon of 256 points draws any zone of a room smoothly (the older viewer takes
    // 128).
    static constexpr unsigned int maxNumberOfVertices = 256;

    // index counts from 0; the area answers at "/area/" + (index + 1).
    Area(ViewerComponent& view, unsigned int index);
    ~Area() override;

    // The border takes the colour, the filling the same colour at alpha 0.4.
    void SetColor(juce::Colour const& c);
    // New vertices go on the unit circle of the horizontal plane, clockwise from the front at
    // 360 × k / n degrees; existing ones keep their place. Above 256 throws "too many elements.
    // max number is 256" and keeps the vertices.
    void SetNumEdges(unsigned int n);
    void updatePositionOnScreen();
    void updatePath();

    unsigned int GetIndex() const noexcept { return index; }
    zsp::OscAddress const& GetRootPattern() const noexcept { return rootPattern; }
    ViewerComponent& GetViewer() const noexcept { return viewer; }
    AreaLabel& GetLabel() noexcept { return label; }
    unsigned long GetNumVertices() const noexcept { return vertices.Size(); }
    AreaVertex const& GetVertex(unsigned long position) const { return *vertices[position]; }
    juce::Point<float> const& GetLabelPosition() const noexcept { return labelPosition; }
    juce::Colour const& GetBorderColour() const noexcept { return borderColour; }
    juce::Colour const& GetFillColour() const noexcept { return fillColour; }
    bool IsFilled() const noexcept { return fill; }
    float GetBorderThickness() const noexcept { return borderThickness; }
    juce::Path const& GetPath() const noexcept { return path; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    void WorldScreenProportionChanged() override;

    unsigned int const index;
    zsp::OscAddress rootPattern;
    ViewerComponent& viewer;
    AreaLabel label;
    zsp::Vector<AreaVertex*> vertices; // owned
    NumberedChildren verticesByNumber; // rebuilt with vertices
    juce::Point<float> labelPosition;
    juce::Colour borderColour;
    juce::Colour fillColour;
    bool fill = true;
    float borderThickness = 2.0f;
    juce::Path path;
};

class Areas : public zgui::ComponentWithOscInterface
{
public:
    // One "/area/number" must not create components without end.
    static constexpr unsigned int maxNumberOfAreas = 512;

    explicit Areas(ViewerComponent& view);
    ~Areas() override;

    // Above 512 throws "too many elements. max number is 512" and keeps the areas; shrinking
    // deletes the last areas.
    void SetNumAreas(unsigned int n);

    unsigned long GetNumAreas() const noexcept { return areas.Size(); }
    Area& GetArea(unsigned long position) const { return *areas[position]; }

    void paint(juce::Graphics&) override {}
    void resized() override;
    // "/area/number" (a whole number), then every area sees the message.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // "/area/number", then one nested bundle per area.
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

private:
    ViewerComponent& viewer;
    zsp::Vector<Area*> areas; // owned
    NumberedChildren byNumber; // rebuilt with areas
};

} // namespace viewer
