// A sound source in a view of the scene: a disc in its colour (square when not editable, faded
// when muted) with three overlays of its own, each hidden at first: the aperture sector around
// the direction it faces, a circle of a given radius around the room's origin, and the trail of
// its last positions. JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"

#include <list>

namespace viewer
{

class Source;

class Aperture : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit Aperture(Source& owner);
    ~Aperture() override;

    // Degrees, limited to 10 … 180 (the comparison with the present value comes first).
    void SetAperture(double degrees, bool notify, bool force);
    void SetColor(juce::Colour const& c, bool notify);
    double GetApertureDegrees() const noexcept { return static_cast<double>(angle * 57.29578f); }
    juce::Colour const& GetColor() const noexcept { return color; }

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    void WorldScreenProportionChanged() override;
    void updateRootOscPattern();

private:
    Source& owner;
    zsp::OscAddress rootPattern;
    float angle = 1.3962634f; // radians: 80°
    juce::Colour color = juce::Colours::white;
};

class SourceRadius : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit SourceRadius(Source& owner);
    ~SourceRadius() override;

    // Metres; 0 for a negative value. Stored and reported even when unchanged.
    void SetRadius(double metres, bool notify);
    double GetRadius() const noexcept { return value; }

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    void WorldScreenProportionChanged() override;
    void updateRootOscPattern();

private:
    Source& owner;
    zsp::OscAddress rootPattern;
    double value = 1.0;
};

class SourceHistory : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    SourceHistory(Source& owner, unsigned int size);
    ~SourceHistory() override;

    // Newest first; at most maxSize positions are kept.
    void Add(zsp::Point3 const& p);
    std::list<zsp::Point3> const& GetPositions() const noexcept { return positions; }
    unsigned int GetMaxSize() const noexcept { return maxSize; }
    juce::Colour const& GetColor() const noexcept { return color; }
    void SetColorFromSource(juce::Colour const& c);
    float GetThickness() const noexcept { return thickness; }

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    void WorldScreenProportionChanged() override;
    void updateRootOscPattern();

private:
    Source& owner;
    zsp::OscAddress rootPattern;
    juce::Colour color;
    unsigned int maxSize;
    std::list<zsp::Point3> positions;
    float thickness = 1.0f;
};

// A source's icon in the element's colour and flags, D = icon size × emphasis wide, centred on
// its screen position: a disc (a square when not editable), faded and struck through when muted;
// when selected, editable and unmuted, a white ring and the position text below. Stereo pairs
// share it.
void PaintSourceIcon(juce::Graphics& g, ElementOnVortaViewer const& element, juce::Font const& font, double emphasis);

// The source's icon, above its overlays.
class SourceDrawable : public juce::Component
{
public:
    explicit SourceDrawable(Source& owner);
    void paint(juce::Graphics& g) override;

private:
    Source& owner;
    juce::Font font;
};

class Source : public ElementOnVortaViewer
{
public:
    Source(ViewerComponent& view, unsigned int index);
    ~Source() override;

    Aperture& GetAperture() noexcept { return aperture; }
    SourceRadius& GetRadiusCircle() noexcept { return radius; }
    SourceHistory& GetHistory() noexcept { return history; }

    void mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
    void resized() override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

protected:
    void updateRootOscPattern() override;
    void colorChanged() override;
    void editabilityChanged() override;
    void muteChanged() override;
    void updatePositionHistory(zsp::Point3 const& p) override;

private:
    SourceDrawable drawable;
    Aperture aperture;
    SourceRadius radius;
    SourceHistory history;
};

} // namespace viewer
