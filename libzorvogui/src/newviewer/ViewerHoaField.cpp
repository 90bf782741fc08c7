/*
 * Draws a sound field as concentric rings about the world origin and turns its heading by mouse.
 * The radius in metres feeds both the rings, scaled by pixels per metre, and the heading points,
 * mapped by the view; the hit test uses those same points. Drag and double click replace the yaw
 * through SetOrientation and carry pitch and roll over. A drag also depends on the mouse position
 * stored by the event before it. The element's own position plays no part in this geometry.
 */
#include "newviewer/ViewerHoaField.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

#include <cmath>

namespace viewer
{

HoaField::HoaField(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, hoa, i)
{
    SetColor(juce::Colours::blue, false);
    setBufferedToImage(false);
    // JUCE then sets no clip at this component's bounds, so rings larger than the component are
    // not cut off there.
    setPaintingIsUnclipped(true);
}

HoaField::~HoaField() = default;

double HoaField::GetFieldRadius() const noexcept
{
    // Linear in the proportion: 0.07 gives 0.069 / 0.999 × 9.5 + 0.5, about 1.156 m.
    return (static_cast<double>(proportion) - 0.001) / 0.999 * 9.5 + 0.5;
}

double HoaField::GetPixelsPerMetre() const
{
    Proportions const& p = viewer.GetProportions();
    // Rounded before halving, so the ring scale moves in half-pixel steps as the margin changes.
    // With a width of 600, zoom 0.7 and a margin of 60 pixels the result is 210 − 31 = 179.
    double const n = std::round(static_cast<double>(viewer.getWidth()) * static_cast<double>(p.GetMargin()));
    return static_cast<double>(getWidth()) * 0.5 * static_cast<double>(p.GetZoom()) - (n * 0.5 + 1.0);
}

juce::Point<float> HoaField::GetHeadingPoint(double radiusFactor) const
{
    // (0, f·r, 0) turned about the origin by minus the yaw: +90° puts the heading on the +x side.
    double const yaw = orientation.ToEulerZYX().yaw;
    double const d = radiusFactor * GetFieldRadius();
    zsp::Point3 const world(d * std::sin(yaw), d * std::cos(yaw), 0.0);
    juce::Point<float> screen;
    viewer.GetProportions().WorldToScreen(screen, world);
    return screen;
}

bool HoaField::MouseCanSelect(juce::Point<float> const& point) const
{
    if (!isVisible() || !editable)
        return false;
    // Either end of the mark counts within one icon size, strictly; the middle of the line has no
    // test of its own.
    float const s = static_cast<float>(GetIconSize());
    return point.getDistanceFrom(GetHeadingPoint(2.0)) < s || point.getDistanceFrom(GetHeadingPoint(2.5)) < s;
}

void HoaField::mouseDoubleClick(juce::MouseEvent const&)
{
    if (!isEnabled() || !selected || !editable || viewer.GetProportions().GetViewPoint() != ViewPoint::xy)
        return;
    viewer.RunGuarded([&] {
        zsp::EulerAnglesZYX const a = orientation.ToEulerZYX();
        SetOrientation(zsp::Quaternion::FromEulerZYX(0.0, a.pitch, a.roll), true, false);
    });
}

void HoaField::mouseDrag(juce::MouseEvent const& e)
{
    if (!isEnabled() || viewer.IsLassoInProgress() || !e.mods.isLeftButtonDown())
        return;
    Proportions const& p = viewer.GetProportions();
    // Runs inside JUCE's event dispatch: failures are posted by the view, never thrown into JUCE.
    viewer.RunGuarded([&] {
        // Each step turns toward the previous event's position; nothing without a usable mapping.
        if (selected && editable && p.GetViewPoint() == ViewPoint::xy && p.GetScale() > 0.0f)
        {
            zsp::Point3 w;
            p.ScreenToWorld(lastMousePosition, w);
            // Converts the counterclockwise angle from +x into a clockwise one from −y: +x gives
            // 270 and +y gives 180. Taking 180 off below leaves yaw 90 and 0, matching
            // GetHeadingPoint.
            double a = std::atan2(w.y, w.x) * (-180.0 / juce::MathConstants<double>::pi) + 270.0;
            while (a >= 360.0)
                a -= 360.0;
            while (a < 0.0)
                a += 360.0;
            float const yawDegrees = static_cast<float>(a - 180.0);
            double const yaw = static_cast<double>(yawDegrees) * juce::MathConstants<double>::pi / 180.0;
            zsp::EulerAnglesZYX const now = orientation.ToEulerZYX();
            SetOrientation(zsp::Quaternion::FromEulerZYX(yaw, now.pitch, now.roll), true, false);
        }
    });
    // Stored after the turn and outside the guarded block, so it advances even when nothing was
    // turned. Storing it earlier would remove the one-event delay.
    lastMousePosition = e.getEventRelativeTo(&viewer).position;
}

void HoaField::paint(juce::Graphics& g)
{
    Proportions const& p = viewer.GetProportions();
    bool const top = p.GetViewPoint() == ViewPoint::xy;
    if (dimension == 2 && !top)
        return;
    juce::Point<float> origin;
    p.WorldToScreen(origin, zsp::Point3(0.0, 0.0, 0.0));
    // Whole-pixel centre for rings and band alike, so their edges coincide.
    float const cx = std::trunc(origin.x);
    float const cy = std::trunc(origin.y);
    double const r = GetFieldRadius();
    double const k = GetPixelsPerMetre();
    float const inner = static_cast<float>(2.0 * r * k);
    float const outer = static_cast<float>(2.25 * r * k);
    auto circle = [&](float radius, float thickness) {
        g.drawEllipse(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, thickness);
    };
    g.setColour(color);
    circle(inner, 3.0f);
    circle(outer, 3.0f);
    if (selected && editable)
    {
        g.setColour(juce::Colours::black);
        // Slightly outside the outer ring, at 2.26 against 2.25 radii, so the selection outline
        // stays visible beside it.
        circle(static_cast<float>(2.26 * r * k), 2.0f);
    }
    if (top)
    {
        g.setColour(color);
        g.drawLine(juce::Line<float>(GetHeadingPoint(2.0), GetHeadingPoint(2.5)), 3.0f);
    }
    // The band: the outer circle clockwise, the inner one back, so only the ring is filled.
    juce::Point<float> outerTop, innerTop;
    p.WorldToScreen(outerTop, zsp::Point3(0.0, 2.25 * r, 0.0));
    p.WorldToScreen(innerTop, zsp::Point3(0.0, 2.0 * r, 0.0));
    juce::Path band;
    float const twoPi = juce::MathConstants<float>::twoPi;
    band.addCentredArc(cx, cy, outer, outer, 0.0f, 0.0f, twoPi, true);
    band.lineTo(outerTop);
    band.lineTo(innerTop);
    // Continues the same subpath in the opposite direction; under JUCE's non-zero winding the two
    // turns cancel inside the inner ring and leave it unfilled.
    band.addCentredArc(cx, cy, inner, inner, 0.0f, twoPi, 0.0f, false);
    band.closeSubPath();
    g.setColour(color.withAlpha(0.5f));
    g.fillPath(band);
}

bool HoaField::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (message.GetPattern().GetNumPatterns() < 3 || !message.GetPattern().StartsWith(rootPattern))
        return false;
    bool handled = false;
    // Drops the two leading parts, so "/hoa/1/dimension" is compared as "/dimension".
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(2);
    if (args::IsWholeNumber(m) && m.PatternMatches("/dimension"))
    {
        unsigned int const d = args::GetWholeNumber(m);
        if (d == 2 || d == 3)
        {
            dimension = static_cast<int>(d);
            repaint();
        }
        handled = true;
    }
    // The base call stands first so that it runs even for a dimension message; swapping the
    // operands would skip it.
    return ElementOnVortaViewer::ProcessMessage(message, flag) || handled;
}

zsp::OscBundle HoaField::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b = ElementOnVortaViewer::GetCurrentStateAsOscBundle();
    zsp::OscMessage m{zsp::OscAddressPattern(rootPattern.ToString() + zsp::String("/dimension"))};
    m.Add(static_cast<int32_t>(dimension));
    // Appended after the base's messages, so the dimension is the last entry of the bundle.
    b.Add(std::move(m));
    return b;
}

} // namespace viewer
