// The mouse of a view for its elements. Each element hears every mouse event over the view and
// its children, in the order the elements joined, as when each registered itself as a mouse
// listener of the view; but JUCE's list of a component's mouse listeners searches it at every
// registration and every removal, and puts each new one at its front, which made a scene of N
// elements take N times N steps to build and to free (a view's largest scene holds about 170 000
// elements). Elements that join while the view is being built (the listener) are registered with
// JUCE as before, ahead of the lasso; the others are told, in order, through this one listener,
// which the view registers after the lasso: every listener of the view hears an event in the same
// order as before. JUCE message thread only.
#pragma once

#include "newviewer/ViewerRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace viewer
{

class ElementMouse : public juce::MouseListener
{
public:
    explicit ElementMouse(juce::Component& view) : view(view) {}
    ~ElementMouse() override;
    ElementMouse(ElementMouse const&) = delete;
    ElementMouse& operator=(ElementMouse const&) = delete;

    // From now on the elements that join are told through this listener (the view's constructor
    // calls it once its own listeners are registered).
    void Attach();
    void Join(juce::Component& element);
    void Leave(juce::Component& element);

    void mouseMove(juce::MouseEvent const& e) override;
    void mouseEnter(juce::MouseEvent const& e) override;
    void mouseExit(juce::MouseEvent const& e) override;
    void mouseDown(juce::MouseEvent const& e) override;
    void mouseDrag(juce::MouseEvent const& e) override;
    void mouseUp(juce::MouseEvent const& e) override;
    void mouseDoubleClick(juce::MouseEvent const& e) override;
    void mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
    void mouseMagnify(juce::MouseEvent const& e, float scaleFactor) override;

private:
    // Tells every element in turn; stops, as JUCE does, once the event's component or the view
    // is gone.
    template <typename Call>
    void tell(juce::MouseEvent const& e, Call&& call);

    juce::Component& view;
    bool attached = false;
    Registry<juce::Component> elements;       // told through this listener
    Registry<juce::Component> registeredWithView; // joined before Attach: JUCE tells them
};

} // namespace viewer
