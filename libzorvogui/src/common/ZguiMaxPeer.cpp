/*
 * Translates between an embedded component's local coordinates and the screen, and turns polled
 * pointer positions into mouse moves. setBounds supplies the rectangle used by both parts and
 * starts the timer; each timer callback then reads the desktop state and hands it to Tick.
 */
#include "common/ZguiMaxPeer.h"

namespace zgui
{

MaxPeer::MaxPeer(juce::Component& component) : juce::ComponentPeer(component, 0), mouseWatcher(*this) {}

MaxPeer::~MaxPeer() { mouseWatcher.stopTimer(); }

void MaxPeer::setBounds(juce::Rectangle<int> const& newBounds, bool)
{
    bounds = newBounds;
    if (mouseWatcher.watchedBounds != bounds)
        mouseWatcher.watchedBounds = bounds;
    // Polling begins with the first setBounds; a later call restarts the 250 ms interval.
    mouseWatcher.startTimer(250);
}

juce::Point<float> MaxPeer::localToGlobal(juce::Point<float> p)
{
    // With bounds at (100, 50), local (5, 5) becomes screen (105, 55); globalToLocal is the exact
    // inverse.
    return p + juce::Point<float>(static_cast<float>(bounds.getX()), static_cast<float>(bounds.getY()));
}

juce::Point<float> MaxPeer::globalToLocal(juce::Point<float> p)
{
    return p - juce::Point<float>(static_cast<float>(bounds.getX()), static_cast<float>(bounds.getY()));
}

bool MaxPeer::contains(juce::Point<int> localPos, bool) const
{
    // Compared as unsigned values: negative coordinates are outside.
    return static_cast<unsigned>(localPos.x) < static_cast<unsigned>(bounds.getWidth()) &&
           static_cast<unsigned>(localPos.y) < static_cast<unsigned>(bounds.getHeight());
}

void MaxPeer::MouseWatcher::timerCallback()
{
    juce::Point<int> const mouse = juce::Desktop::getMousePosition();
    bool const leftDown = juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isLeftButtonDown();
    Tick(mouse, leftDown);
}

void MaxPeer::MouseWatcher::Tick(juce::Point<int> mouse, bool leftButtonDown)
{
    if (!watchedBounds.contains(mouse) || mouse == lastMousePosition)
        return;
    if (!leftButtonDown)
        owner.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, owner.globalToLocal(mouse.toFloat()),
                               juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis(), {}, 0);
    // Positions seen with the button down are remembered too, so releasing it without moving sends
    // no event.
    lastMousePosition = mouse;
}

} // namespace zgui
