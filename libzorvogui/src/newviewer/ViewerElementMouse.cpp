/*
 * Passes mouse events from a view and its nested children on to the elements that joined. Until
 * Attach is called, Join registers an element directly as a listener of the view; afterwards this
 * object listens itself and forwards events through tell. Elements that joined earlier keep their
 * direct registration, so both routes can be in use together.
 */
#include "newviewer/ViewerElementMouse.h"

namespace viewer
{

ElementMouse::~ElementMouse()
{
    if (attached)
        view.removeMouseListener(this);
}

void ElementMouse::Attach()
{
    if (attached)
        return;
    attached = true;
    view.addMouseListener(this, true);
}

void ElementMouse::Join(juce::Component& element)
{
    // Checking both lists keeps an element from receiving the same event twice.
    if (elements.Contains(&element) || registeredWithView.Contains(&element))
        return;
    if (attached)
        elements.Add(&element);
    else if (registeredWithView.Add(&element))
        view.addMouseListener(&element, true);
}

void ElementMouse::Leave(juce::Component& element)
{
    // A successful removal shows that the element joined before Attach, so the view must drop it
    // as well.
    if (registeredWithView.Remove(&element))
        view.removeMouseListener(&element);
    else
        elements.Remove(&element);
}

template <typename Call>
void ElementMouse::tell(juce::MouseEvent const& e, Call&& call)
{
    // A handler may delete components. These pointers turn null when that happens, and the
    // callback then returns false, because the event still holds plain pointers to them.
    juce::Component::SafePointer<juce::Component> const target(e.eventComponent);
    juce::Component::SafePointer<juce::Component> const origin(e.originalComponent);
    juce::Component::SafePointer<juce::Component> const owner(&view);
    elements.ForEach([&](juce::Component* element) {
        call(*element);
        return target != nullptr && origin != nullptr && owner != nullptr;
    });
}

void ElementMouse::mouseMove(juce::MouseEvent const& e)
{
    // The event is forwarded unchanged, so its position stays relative to e.eventComponent, not to
    // the receiving element.
    tell(e, [&](juce::Component& c) { c.mouseMove(e); });
}

void ElementMouse::mouseEnter(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseEnter(e); });
}

void ElementMouse::mouseExit(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseExit(e); });
}

void ElementMouse::mouseDown(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseDown(e); });
}

void ElementMouse::mouseDrag(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseDrag(e); });
}

void ElementMouse::mouseUp(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseUp(e); });
}

void ElementMouse::mouseDoubleClick(juce::MouseEvent const& e)
{
    tell(e, [&](juce::Component& c) { c.mouseDoubleClick(e); });
}

void ElementMouse::mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel)
{
    tell(e, [&](juce::Component& c) { c.mouseWheelMove(e, wheel); });
}

void ElementMouse::mouseMagnify(juce::MouseEvent const& e, float scaleFactor)
{
    tell(e, [&](juce::Component& c) { c.mouseMagnify(e, scaleFactor); });
}

} // namespace viewer
