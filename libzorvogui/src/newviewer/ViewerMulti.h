// Multi-point elements: one object of the scene made of up to 256 channel points, each a full
// element (position, label, level meter, mute, colour) under "/multi/<n>/channel/<c>". The
// element draws a spoke from the channels' barycentre to each channel and moves, turns,
// recolours, mutes, hides or re-counts them all at once. Multis holds the numbered elements of a
// view (at most 512); an element keeps its number when those before it are deleted.
// JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"
#include "newviewer/ViewerNumberedChildren.h"

#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"

#include <memory>

namespace viewer
{

class Multi;
class OneMultiVertex;

// The channel's icon (built from SVG only when its colour, mute or editability changes), its
// selection ring and its position text.
class MultiDrawable : public juce::Component
{
public:
    explicit MultiDrawable(OneMultiVertex& owner);
    ~MultiDrawable() override;
    void updateSVGDrawable();
    void paint(juce::Graphics& g) override;
    juce::Drawable const* GetIcon() const noexcept { return svgDrawable.get(); }

private:
    OneMultiVertex& vertex;
    std::shared_ptr<juce::Drawable const> svgDrawable;
};

class OneMultiVertex : public ElementOnVortaViewer
{
public:
    // channel counts from 1.
    OneMultiVertex(Multi& multi, unsigned int channel);
    ~OneMultiVertex() override;
    void resized() override;
    MultiDrawable const& GetDrawable() const noexcept { return multiDrawable; }

protected:
    void colorChanged() override;
    void editabilityChanged() override;
    void muteChanged() override;

private:
    MultiDrawable multiDrawable;
};

class Multi : public zgui::ComponentWithOscInterface
{
public:
    static constexpr unsigned int maxNumberOfChannels = 256;

    // index counts from 1; the root address is "/multi/<index>".
    Multi(ViewerComponent& view, unsigned int index);
    ~Multi() override;

    // Nothing when unchanged; otherwise every channel takes the colour (each reporting it when
    // notifying), then "<root>/color" is reported.
    void SetColor(juce::Colour const& c, bool notify);
    // Moves every channel by the same offset so that their barycentre is the target.
    void SetBarycenterPosition(zsp::Point3 const& target, bool notify);
    // Turns every channel about the world origin by the change of yaw (degrees, clockwise seen
    // from above as the yaw grows); the same yaw twice changes nothing.
    void SetRotation(double yawDegrees, bool notify);
    // Nothing when n is the present count; otherwise n within 1 … 256. New channels start at
    // (0, 1, 0) in the element's colour (the position reported when notifying, except in
    // operating mode 0); shrinking deletes the last channels.
    void SetNumChannels(unsigned int n, bool notify = true);

    // The mean of the channels' positions; the origin without channels.
    zsp::Point3 GetBarycenter() const;
    unsigned int GetIndex() const noexcept { return index; }
    zsp::OscAddress const& GetRootPattern() const noexcept { return rootPattern; }
    ViewerComponent& GetViewer() const noexcept { return viewer; }
    juce::Colour const& GetColor() const noexcept { return color; }
    double GetRotation() const noexcept { return rotation; }
    unsigned long GetNumChannels() const noexcept { return vertices.Size(); }
    OneMultiVertex& GetChannel(unsigned long position) const { return *vertices[position]; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    zsp::Point3Array channelPositions() const;
    void placeChannels(zsp::Point3Array const& points, bool notify);

    unsigned int const index;
    zsp::OscAddress rootPattern;
    ViewerComponent& viewer;
    juce::Colour color;
    double rotation = 0.0;
    zsp::Vector<OneMultiVertex*> vertices; // owned
    NumberedChildren channelsByNumber;     // rebuilt with vertices
};

class Multis : public zgui::ComponentWithOscInterface
{
public:
    static constexpr unsigned int maxNumberOfElements = 512;

    explicit Multis(ViewerComponent& view);
    ~Multis() override;

    // Nothing when n is the present count; above 512 throws "too many elements. max number is
    // 512" and keeps the elements. Shrinking deletes the last elements. The flag is not used.
    void SetNumElements(unsigned int n, bool notify);

    unsigned long GetNumElements() const noexcept { return multis.Size(); }
    Multi& GetElement(unsigned long position) const { return *multis[position]; }
    ViewerComponent& GetViewer() const noexcept { return viewer; }

    void paint(juce::Graphics&) override {}
    void resized() override;
    // "/multi/number" (a whole number), "/multi/<n>/delete", else every element's vocabulary.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // "/multi/number", then every element's state at the same level.
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    void rebuildNumbers();

    ViewerComponent& viewer;
    zsp::Vector<Multi*> multis; // owned
    // Rebuilt with multis. After a deletion and a new count two elements may share a number:
    // both take its messages.
    NumberedChildren byNumber;
};

} // namespace viewer
