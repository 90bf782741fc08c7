// Layers of a view that sit between the decorations and the elements: the rubber-band
// selection, the areas and the multi-point elements. Each covers the whole
// view. This first form holds their place in the view's stacking, routing and
// state: none of them draws, takes a message or reports state yet.
// JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "newviewer/ViewerBackgroundImage.h"
#include "newviewer/ViewerProportions.h"
#include "newviewer/ViewerSpeakerHull.h"

namespace viewer
{

class ViewerComponent;

// The rubber band; it hears every mouse event of the view as a mouse listener and takes no
// clicks of its own.
class Lasso : public zgui::Component
{
public:
    explicit Lasso(ViewerComponent& view);
    void paint(juce::Graphics&) override {}
    ViewerComponent& GetViewer() const noexcept { return viewer; }

private:
    ViewerComponent& viewer;
};

// Containers of polygonal areas and multi-point elements: transparent to the mouse, their
// children not.
class Areas : public zgui::ComponentWithOscInterface
{
public:
    explicit Areas(ViewerComponent& view);
    void paint(juce::Graphics&) override {}
    ViewerComponent& GetViewer() const noexcept { return viewer; }

private:
    ViewerComponent& viewer;
};

class Multis : public zgui::ComponentWithOscInterface
{
public:
    explicit Multis(ViewerComponent& view);
    void paint(juce::Graphics&) override {}
    ViewerComponent& GetViewer() const noexcept { return viewer; }

private:
    ViewerComponent& viewer;
};

} // namespace viewer
