// The selection controller of one view: clicks select elements across the selectable kinds by
// priority (sources and stereo pairs over loudspeakers over the other devices; the listener on
// its own), a click on empty space draws a rubber band that selects what it covers, double
// clicks report the elements under the mouse, and every press, rubber-band drag, release and
// double click is reported with the world position under the mouse ("/mouse/down/<format>").
// It hears the view's mouse events as a mouse listener of the view and all its children; it
// takes no clicks of its own. JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "osc/ZspOscMessage.h"

namespace viewer
{

class ViewerComponent;
class CollectionBase;
template <typename T>
class CollectionOfElements;

class Lasso : public zgui::Component
{
public:
    enum MouseDownActivity : int
    {
        NewlySelected = 0, // an element was hit and is now selected; it was not before
        WasSelected = 1,   // the element hit was selected before the click
        NoneHit = 2,       // nothing of the kind under the mouse
    };

    explicit Lasso(ViewerComponent& view);
    ~Lasso() override;

    void mouseDown(juce::MouseEvent const& e) override;
    void mouseDrag(juce::MouseEvent const& e) override;
    void mouseUp(juce::MouseEvent const& e) override;
    void mouseDoubleClick(juce::MouseEvent const& e) override;
    void paint(juce::Graphics& g) override;

    ViewerComponent& GetViewer() const noexcept { return viewer; }
    bool IsLassoing() const noexcept { return lassoing; }
    juce::Rectangle<float> const& GetLassoRect() const noexcept { return lassoRect; }
    juce::Point<float> const& GetAnchor() const noexcept { return anchor; }

private:
    // The frontmost element of class T under the position, selected or toggled by the rules of
    // a click.
    template <typename T>
    MouseDownActivity handleMouseDown(CollectionOfElements<T>& collection, juce::Point<float> position, bool toggle);
    template <typename T>
    void handleDoubleClick(CollectionOfElements<T>& collection, juce::Point<float> position);
    void updateLassoSelection(juce::MouseEvent const& e);
    // "/mouse/<what>/<format>" with the world position under the event.
    void reportMouse(char const* what, juce::MouseEvent const& e);

    ViewerComponent& viewer;
    juce::Rectangle<float> lassoRect;
    bool lassoing = false;
    juce::Point<float> anchor;
};

} // namespace viewer
