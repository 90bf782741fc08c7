/*
 * Draws the listener as an icon chosen by view point and headphones, and adds its own key, wheel
 * and OSC handling to what ElementOnVortaViewer offers. Keys and messages go to the base class
 * first, then to the extra cases here, while the state bundle is the base's with one message
 * added. The wheel changes the yaw through SetOrientation, and paint uses that orientation only
 * when the view is seen from above.
 */
#include "newviewer/ViewerListenerElement.h"

#include "common/ZguiCommon.h"
#include "common/ZguiDocumentWindowBase.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

#include <cmath>

namespace viewer
{

Listener::Listener(ViewerComponent& view)
    : ElementOnVortaViewer(view, listener, 0),
      frontIcon(zgui::CreateDrawableFromSVG(zsp::SvgResources::ListenerFront)),
      topIcon(zgui::CreateDrawableFromSVG(zsp::SvgResources::ListenerTop)),
      frontHeadphonesIcon(zgui::CreateDrawableFromSVG(zsp::SvgResources::ListenerFrontWithHeadphones)),
      topHeadphonesIcon(zgui::CreateDrawableFromSVG(zsp::SvgResources::ListenerTopWithHeadphones)),
      rightIcon(zgui::CreateDrawableFromSVG(zsp::SvgResources::ListenerRight))
{
}

Listener::~Listener()
{
    rightIcon.reset();
    topHeadphonesIcon.reset();
    frontHeadphonesIcon.reset();
    topIcon.reset();
    frontIcon.reset();
}

// The default case serves both the front view and the equirectangular one. From the right there is
// one icon, so the headphones switch changes nothing there. The pointer belongs to this listener
// and must not be kept beyond its life.
juce::Drawable const* Listener::GetCurrentIcon() const
{
    switch (viewer.GetProportions().GetViewPoint())
    {
    case ViewPoint::xy: return headphonesVisible ? topHeadphonesIcon.get() : topIcon.get();
    case ViewPoint::yz: return rightIcon.get();
    default: return headphonesVisible ? frontHeadphonesIcon.get() : frontIcon.get();
    }
}

void Listener::paint(juce::Graphics& g)
{
    float const s = static_cast<float>(GetIconSize());
    juce::Point<float> const c = screenPosition;
    juce::Rectangle<float> const box(c.x - s / 2.0f, c.y - s / 2.0f, s, s);
    auto* icon = const_cast<juce::Drawable*>(GetCurrentIcon());
    g.setColour(juce::Colours::white);
    if (icon != nullptr)
    {
        // Only the top view shows the orientation; elsewhere the icon stays as drawn, whatever the
        // yaw. The identity needs no turning and takes the plain path.
        if (viewer.GetProportions().GetViewPoint() == ViewPoint::xy && !(orientation == zsp::Quaternion::Identity()))
            zgui::drawableDrawWithinAndRotate(icon, g, box, juce::RectanglePlacement::centred, orientation);
        else
            icon->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
    }
    if (selected)
    {
        g.setColour(juce::Colours::white);
        g.drawEllipse(box, 2.0f);
    }
}

bool Listener::keyPressed(juce::KeyPress const& key)
{
    // A key the base consumes never reaches the L shortcut.
    if (ElementOnVortaViewer::keyPressed(key))
        return true;
    if (!zgui::ShortCuts::CorrespondsTo(key, zgui::ShortCuts::KeyL))
        return false;
    setVisible(!isVisible());
    return true;
}

void Listener::mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel)
{
    // A NaN or infinite delta would spread through the angle into the stored orientation, so it is
    // dropped here with the events that are not meant as a turn.
    if (!isVisible() || !editable || !selected || !e.mods.isAltDown() || e.mods.isCommandDown() ||
        !std::isfinite(wheel.deltaY))
        return;
    // Runs inside JUCE's event dispatch: failures are posted by the view, never thrown into JUCE.
    viewer.RunGuarded([&] {
        // The angles are in radians. A delta of 0.5 is 10 degrees, about 0.1745 added to the yaw,
        // while pitch and roll are put back as they were.
        zsp::EulerAnglesZYX const a = orientation.ToEulerZYX();
        double const turn = 20.0 * static_cast<double>(wheel.deltaY) * juce::MathConstants<double>::pi / 180.0;
        SetOrientation(zsp::Quaternion::FromEulerZYX(a.yaw + turn, a.pitch, a.roll), true, false);
    });
}

void Listener::resized() { ElementOnVortaViewer::resized(); }

bool Listener::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.GetPattern().StartsWith(rootPattern))
        return false;
    bool const handled = ElementOnVortaViewer::ProcessMessage(message, flag);
    if (message.PatternEndsWith("/visible") && args::IsBoolean(message) &&
        message.PatternMatches("/listener/headphones/visible"))
    {
        // Returns true here even if the base did not know the address, so the message counts as
        // handled.
        headphonesVisible = args::GetBoolean(message);
        repaint();
        return true;
    }
    return handled;
}

zsp::OscBundle Listener::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b = ElementOnVortaViewer::GetCurrentStateAsOscBundle();
    zsp::OscMessage m{zsp::OscAddressPattern("/listener/headphones/visible")};
    m.Add(headphonesVisible);
    // Added after the base's messages, so it is the last entry; the test relies on that.
    b.Add(std::move(m));
    return b;
}

zsp::OscDocumentation Listener::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/visible"), "b", "set the visibility of the listener", "");
    d.Add(zsp::OscAddressPattern("/editable"), "b", "set the listener editable", "");
    d.Add(zsp::OscAddressPattern("/headphones/visible"), "b", "set the visibility of the headphones", "");
    d.Add(zsp::OscAddressPattern("/orientation"), "[quaternion]", "set the orientation of the listener", "");
    d.Add(zsp::OscAddressPattern("/proportion"), "n", "set the display proportion of the listener", "");
    d.Add(zsp::OscAddressPattern("/select"), "b", "select/unselect the listener", "");
    d.Add(zsp::OscAddressPattern("/aed"), "[number][number][number]",
          "set the listener position (azimuth/elevation/distance)", "");
    // The entries above are written without the root, so "/aed" is documented as "/listener/aed".
    return d.WithPatternPrepended("/listener");
}

} // namespace viewer
