/*
 * Draws a stereo pair and keeps its width, which can be changed by OSC messages or by the mouse
 * wheel. Both ways end in SetStereoWidth, which limits the value, reports it on request and
 * repaints the drawable. The drawable holds no state of the pair: at each paint it reads position,
 * width and colour from its owner. The width address is derived from the element's root address
 * and has to be rebuilt whenever that changes.
 */
#include "newviewer/ViewerStereoPair.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"
#include "newviewer/ViewerSource.h"

#include <cmath>

namespace viewer
{

StereoPairDrawable::StereoPairDrawable(StereoPair& s)
    : owner(s), font(zgui::GetFont(zsp::String("Lucida Grande"), zsp::String("plain"), 10.0f))
{
    // The drawable covers the whole pair, so without this it would take the mouse events meant for
    // the element beneath it.
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

void StereoPairDrawable::paint(juce::Graphics& g)
{
    Proportions const& proportions = owner.GetViewer().GetProportions();
    juce::Point<float> const c = owner.GetScreenPosition();
    if (proportions.GetViewPoint() == ViewPoint::xy)
    {
        // The arc is centred on the room's origin, passes through the pair and spans its width;
        // JUCE's arc angles run clockwise from the upward screen direction.
        juce::Point<float> o;
        proportions.WorldToScreen(o, zsp::Point3(0.0, 0.0, 0.0));
        // With the pair at the origin the radius is 0 and atan2(0, 0) gives 0, so this case needs
        // no branch of its own.
        float const radius = std::hypot(c.x - o.x, c.y - o.y);
        zsp::Point3 const& p = owner.GetPosition();
        // Converts the counter-clockwise world angle to JUCE's clockwise one. A pair at (0, 1) has
        // 90°, so a is 180 and the rotation 0, upward; at (1, 0) a is 270 and the rotation 90°, to
        // the right.
        double a = 270.0 - std::atan2(p.y, p.x) * 180.0 / juce::MathConstants<double>::pi;
        while (a >= 360.0)
            a -= 360.0;
        while (a < 0.0)
            a += 360.0;
        float const rotation = static_cast<float>((a - 180.0) * juce::MathConstants<double>::pi / 180.0);
        // Half the width in radians: a width of 30 spans 15° to either side of the pair.
        float const h = owner.GetStereoWidth() * 0.5f * juce::MathConstants<float>::pi / 180.0f;
        juce::Path arc;
        arc.addCentredArc(o.x, o.y, radius, radius, rotation, -h, h, true);
        g.setColour(owner.GetColor());
        g.strokePath(arc, juce::PathStrokeType(3.0f));
    }
    // Stereo pairs take no emphasis.
    PaintSourceIcon(g, owner, font, owner.GetViewer().GetEmphasis().GetEmphasisFactor(owner));
}

StereoPair::StereoPair(ViewerComponent& view, unsigned int i)
    : ElementOnVortaViewer(view, stereo, i), drawable(*this),
      widthPattern(rootPattern.ToString() + zsp::String("/width"))
{
    addAndMakeVisible(drawable);
    // The drawable was added last and so lies on top; the meter and the label, where present, are
    // raised above it again.
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
    SetColor(juce::Colours::cyan, false);
}

StereoPair::~StereoPair() = default;

void StereoPair::SetStereoWidth(float degrees, bool notify)
{
    // The sign is dropped before limiting: -40 becomes 40 and 500 becomes 180. std::min would hand
    // a NaN through, so callers check for finite values first.
    width = std::min(std::fabs(degrees), 180.0f);
    if (notify)
    {
        // The report carries the limited value, not the requested one.
        zsp::OscMessage m{zsp::OscAddressPattern(widthPattern.ToString())};
        m.Add(width);
        viewer.notifyViewerChanged(m);
    }
    drawable.repaint();
}

bool StereoPair::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.GetPattern().StartsWith(rootPattern))
        return false;
    // The base class sees every message under the root address first, but for a valid width its
    // result is not used.
    bool const handled = ElementOnVortaViewer::ProcessMessage(message, flag);
    // Non-finite widths are refused like every other number of the viewer.
    if (args::IsNumber(message) && message.PatternMatches(widthPattern))
    {
        SetStereoWidth(args::GetNumber(message), !flag.IsSilent());
        return true;
    }
    return handled;
}

zsp::OscBundle StereoPair::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b = ElementOnVortaViewer::GetCurrentStateAsOscBundle();
    zsp::OscMessage m{zsp::OscAddressPattern(widthPattern.ToString())};
    m.Add(width);
    b.Add(std::move(m));
    return b;
}

void StereoPair::mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel)
{
    if (!isVisible() || mute || !editable || !selected || !std::isfinite(wheel.deltaY))
        return;
    juce::ModifierKeys const mods = e.mods;
    float const dy = wheel.deltaY;
    // Runs inside JUCE's event dispatch: failures are posted by the view, never thrown into JUCE.
    viewer.RunGuarded([&] {
        // Shift wins when several modifiers are held. With alt, a width of 10 and a wheel step of
        // -1 give -10, which SetStereoWidth turns into 10 again. Without a modifier nothing
        // changes here.
        if (mods.isShiftDown())
            SetPosition(zsp::Point3(position.x, position.y, position.z + static_cast<double>(dy)), true, false);
        else if (mods.isAltDown() || mods.isCommandDown())
            SetStereoWidth(width + 20.0f * dy, true);
    });
}

void StereoPair::resized()
{
    ElementOnVortaViewer::resized();
    drawable.setBounds(getLocalBounds());
}

// Without this, width messages and reports would keep using the previous address after the root
// pattern changes.
void StereoPair::updateRootOscPattern() { widthPattern = zsp::OscAddress(rootPattern.ToString() + zsp::String("/width")); }

void StereoPair::colorChanged() { drawable.repaint(); }

void StereoPair::editabilityChanged()
{
    // Moves a locked pair behind its siblings; unlocking does not raise it again.
    if (!editable)
        toBack();
    drawable.repaint();
}

void StereoPair::muteChanged()
{
    if (mute)
        toBack();
    drawable.repaint();
}

} // namespace viewer
