// The outline (and optionally the filled area) of the convex hull of the loudspeakers seen from
// above, addressed under "/speakerhull". Hidden at first; while visible it listens to the view's
// changes and recomputes the hull at the next paint after a loudspeaker message.
// JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "geometry/ZspPoint3Array.h"
#include "newviewer/ViewerProportions.h"

namespace viewer
{

class ViewerComponent;
class ViewerComponentListener;

class SpeakerHull : public zgui::ComponentWithOscInterface,
                    private Proportions::Listener,
                    private juce::ComponentListener
{
public:
    explicit SpeakerHull(ViewerComponent& view);
    ~SpeakerHull() override;

    // Recomputes the vertices when stale.
    void updateSpeakersHull();
    zsp::Point3Array const& GetVertices() const noexcept { return vertices; }
    bool IsStale() const noexcept { return stale; }
    bool IsFilled() const noexcept { return filled; }

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    // What the view reports while the hull is visible: loudspeaker messages make it stale.
    void speakersMayHaveChanged(zsp::OscMessage const& message);
    void speakersMayHaveChanged(zsp::OscBundle const& bundle);

private:
    void WorldScreenProportionChanged() override;
    void componentVisibilityChanged(juce::Component& component) override;

    ViewerComponent& viewer;
    std::unique_ptr<ViewerComponentListener> changes; // forwards the view's reports while visible
    juce::Colour colour = juce::Colours::black;
    zsp::Point3Array vertices;
    bool filled = false;
    juce::Colour fillColour = juce::Colours::black.withAlpha(0.3f);
    bool stale = true;
};

} // namespace viewer
