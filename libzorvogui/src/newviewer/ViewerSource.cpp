/*
 * Draws one source of the view and applies the OSC messages and wheel moves that change it. A
 * Source stacks four overlays with the same bounds, from back to front: trail, radius circle,
 * aperture sector and icon. A message goes to the base class and then to the aperture, radius and
 * trail, which compare it with their own stored copy of their address, so those copies must be
 * renewed whenever the source's address changes. The three also listen to the view's proportions
 * to repaint on a zoom or view change. Aperture and radius setters report to the viewer when
 * asked; trail changes are applied without a report.
 */
#include "newviewer/ViewerSource.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{

// Builds an overlay's address from the source's present one: a root of "/source/2" and "/aperture"
// give "/source/2/aperture".
zsp::OscAddress sourceChildAddress(Source const& s, char const* suffix)
{
    return zsp::OscAddress(s.GetRootPattern().ToString() + zsp::String(suffix));
}

zsp::OscMessage sourceBoolMessage(zsp::OscAddress const& root, char const* suffix, bool value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(root.ToString() + zsp::String(suffix))};
    m.Add(value);
    return m;
}

} // namespace

// ---- icon ----

SourceDrawable::SourceDrawable(Source& s)
    : owner(s), font(zgui::GetFont(zsp::String("Lucida Grande"), zsp::String("plain"), 10.0f))
{
    // Clicks and wheel moves pass through the icon, as through the other overlays, so that the
    // source itself gets them.
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

void SourceDrawable::paint(juce::Graphics& g)
{
    PaintSourceIcon(g, owner, font, owner.GetViewer().GetEmphasis().GetEmphasisFactor(owner));
}

// Takes the base element type, so it needs nothing specific to a source. Shape tells editability
// (circle if editable, else square); half opacity and a diagonal stroke tell mute. With icon size
// 20 and emphasis 1.5, D is 30 and the box reaches 15 pixels to each side of the screen position.
void PaintSourceIcon(juce::Graphics& g, ElementOnVortaViewer const& owner, juce::Font const& font, double emphasis)
{
    float const D = static_cast<float>(owner.GetIconSize()) * static_cast<float>(emphasis);
    juce::Point<float> const c = owner.GetScreenPosition();
    juce::Rectangle<float> const box(c.x - D / 2.0f, c.y - D / 2.0f, D, D);
    juce::Colour const colour = owner.IsMuted() ? owner.GetColor().withMultipliedAlpha(0.5f) : owner.GetColor();
    g.setColour(colour);
    if (owner.IsEditable())
        g.fillEllipse(box.reduced(1.0f));
    else
        g.fillRect(box.reduced(1.0f));
    g.setColour(juce::Colours::black.withAlpha(owner.IsMuted() ? 0.3f : 0.6f));
    if (owner.IsEditable())
        g.drawEllipse(box.reduced(1.0f), 1.0f);
    else
        g.drawRect(box.reduced(1.0f), 1.0f);
    if (owner.IsMuted())
        g.drawLine(box.getX(), box.getBottom(), box.getRight(), box.getY(), 1.5f);
    // The white ring is 2 pixels wide and centred on the edge of the full box, so it starts where
    // the fill, reduced by 1 pixel, ends.
    if (owner.IsSelected() && owner.IsEditable() && !owner.IsMuted())
    {
        g.setColour(juce::Colours::white);
        g.drawEllipse(box, 2.0f);
        if (owner.AreCoordinatesVisible())
        {
            g.setColour(juce::Colours::black);
            g.setFont(font);
            // The text box is 100 pixels wide, centred under the icon: with the centre at (200,
            // 100) and D 30 it spans x 150 to 250 and y 115 to 135.
            g.drawText(owner.GetTextFromPosition(owner.GetPosition()),
                       juce::Rectangle<int>(static_cast<int>(c.x) - 50, static_cast<int>(c.y) + static_cast<int>(D / 2.0f), 100, 20),
                       juce::Justification::centred, false);
        }
    }
}

// ---- aperture ----

Aperture::Aperture(Source& s) : owner(s), rootPattern(sourceChildAddress(s, "/aperture"))
{
    owner.GetViewer().GetProportions().AddListener(this);
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

// Pairs with the AddListener in the constructor; the view's proportions must therefore outlive the
// source.
Aperture::~Aperture() { owner.GetViewer().GetProportions().RemoveListener(this); }

void Aperture::updateRootOscPattern() { rootPattern = sourceChildAddress(owner, "/aperture"); }

void Aperture::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

// The equality test comes before the clamp and is skipped by force. The value is then held to 10
// to 180 degrees, and the clamped value is the one reported. The angle is kept in radians and
// painted to both sides of the axis, so 60 gives a sector 120 degrees wide and 180 a full disc.
void Aperture::SetAperture(double degrees, bool notify, bool force)
{
    if (!force && degrees == GetApertureDegrees())
        return;
    degrees = std::clamp(degrees, 10.0, 180.0);
    angle = static_cast<float>(degrees * juce::MathConstants<double>::pi / 180.0);
    if (notify)
        owner.GetViewer().notifyViewerChanged(
            zsp::OscMessage(zsp::OscAddressPattern(rootPattern), static_cast<float>(degrees)));
    repaint();
}

void Aperture::SetColor(juce::Colour const& c, bool notify)
{
    if (c == color)
        return;
    color = c;
    if (notify)
        owner.GetViewer().notifyViewerChanged(ColourMessage((rootPattern.ToString() + zsp::String("/color")).c_str(), color));
    repaint();
}

void Aperture::paint(juce::Graphics& g)
{
    ViewerComponent& view = owner.GetViewer();
    Proportions const& p = view.GetProportions();
    // The sector is built from yaw and the x/y position alone, so it is drawn only in the xy view.
    if (p.GetViewPoint() != ViewPoint::xy)
        return;
    g.setColour(color.withAlpha(0.5f));
    double const e = view.GetEmphasis().GetEmphasisFactor(owner);
    float const w = static_cast<float>(view.proportionOfWidth(owner.GetProportion() * 1.07f));
    // The radius follows the element's proportion and the zoom, held to 10 to 1000 pixels before
    // the emphasis is applied. With a proportion of 0.07, a view 600 wide and zoom 1, w is 45 and
    // so is the radius; at zoom 0.1 it would be 4.5 and is raised to 10.
    float const r = static_cast<float>(static_cast<int>(std::clamp(w * p.GetZoom(), 10.0f, 1000.0f))) * static_cast<float>(e);
    float const yaw = static_cast<float>(owner.GetOrientation().ToEulerZYX().yaw);
    zsp::Point3 const& pos = owner.GetPosition();
    float const phi = static_cast<float>(std::atan2(pos.y, pos.x));
    // JUCE measures arc angles clockwise from straight up. At (1, 0) with yaw 0, rho is minus a
    // quarter turn and the sector points left; at (0, 1) it is minus a half turn and points down.
    // With x to the right and y up, yaw 0 thus faces the origin, and a positive yaw turns the
    // sector clockwise.
    float const rho = yaw - phi - juce::MathConstants<float>::halfPi;
    juce::Point<float> const c = owner.GetScreenPosition();
    juce::Path sector;
    sector.startNewSubPath(c);
    // The last argument, false, joins the arc to the centre point already in the path, which makes
    // it a sector.
    sector.addCentredArc(c.x, c.y, r, r, rho, angle, -angle, false);
    sector.closeSubPath();
    g.fillPath(sector);
    g.strokePath(sector, juce::PathStrokeType(2.0f));
}

bool Aperture::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const& flag)
{
    // A message with as many address parts as the root carries the aperture itself; a longer one
    // is cut down to its remainder, so "/source/2/aperture/color" is compared as "/color". A wrong
    // argument type returns false and changes nothing.
    unsigned long const own = rootPattern.GetNumPatterns();
    if (!m.GetPattern().StartsWith(rootPattern))
        return false;
    if (m.GetPattern().GetNumPatterns() == own)
    {
        if (!args::IsNumber(m))
            return false;
        SetAperture(m.GetArgument(0).GetValueAsDouble(), !flag.IsSilent(), false);
        return true;
    }
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(static_cast<unsigned int>(own));
    if (rest.PatternMatches("/color") && args::IsColour(rest))
    {
        SetColor(zgui::GetJuceColorFrom(rest), !flag.IsSilent());
        return true;
    }
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        setVisible(args::GetBoolean(rest));
        return true;
    }
    return false;
}

zsp::OscBundle Aperture::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(zsp::OscMessage(zsp::OscAddressPattern(rootPattern), static_cast<float>(GetApertureDegrees())));
    b.Add(sourceBoolMessage(rootPattern, "/visible", isVisible()));
    b.Add(ColourMessage((rootPattern.ToString() + zsp::String("/color")).c_str(), color));
    return b;
}

zsp::OscDocumentation Aperture::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    zsp::String const none;
    d.Add("/aperture", 'n', "set the aperture (in degrees)", none);
    d.Add("/aperture/visible", 'b', "set the visibility of the aperture", none);
    d.Add("/aperture/color", "[color]", "set the aperture color", none);
    return d;
}

// ---- radius ----

SourceRadius::SourceRadius(Source& s) : owner(s), rootPattern(sourceChildAddress(s, "/radius"))
{
    owner.GetViewer().GetProportions().AddListener(this);
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

SourceRadius::~SourceRadius() { owner.GetViewer().GetProportions().RemoveListener(this); }

void SourceRadius::updateRootOscPattern() { rootPattern = sourceChildAddress(owner, "/radius"); }

void SourceRadius::WorldScreenProportionChanged()
{
    // An unselected source's radius is never painted, so a zoom needs no repaint then.
    if (isVisible() && owner.IsSelected())
        repaint();
}

void SourceRadius::SetRadius(double metres, bool notify)
{
    // Written as a comparison so that NaN, like a negative number, becomes 0. An unchanged value
    // is not filtered out: it is reported and repainted again.
    value = metres > 0.0 ? metres : 0.0;
    if (notify)
        owner.GetViewer().notifyViewerChanged(zsp::OscMessage(zsp::OscAddressPattern(rootPattern), static_cast<float>(value)));
    repaint();
}

void SourceRadius::paint(juce::Graphics& g)
{
    ViewerComponent& view = owner.GetViewer();
    Proportions const& p = view.GetProportions();
    if (!owner.IsSelected() || p.GetViewPoint() == ViewPoint::azimelev)
        return;
    // The circle is centred on the world origin, not on the source.
    juce::Point<float> o;
    p.WorldToScreen(o, zsp::Point3());
    float const W = static_cast<float>(view.getWidth());
    float const P = static_cast<float>(juce::roundToInt(static_cast<float>(owner.getWidth()) * p.GetMargin()));
    // Pixels per unit of radius: half the zoomed view width less half the margin-scaled element
    // width and 1 pixel. With W 600, zoom 1 and P 40, k is 300 - 21 = 279, so a radius of 0.5
    // gives d = 139.5.
    float const k = W * 0.5f * p.GetZoom() - (P * 0.5f + 1.0f);
    float const d = k * static_cast<float>(value);
    juce::Rectangle<float> const q(static_cast<float>(static_cast<int>(o.x)) - d, static_cast<float>(static_cast<int>(o.y)) - d,
                                   2.0f * d, 2.0f * d);
    g.setColour(owner.GetColor());
    g.drawEllipse(q, 1.0f);
    g.setColour(owner.GetColor().withAlpha(0.1f));
    g.fillEllipse(q);
}

bool SourceRadius::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const& flag)
{
    unsigned long const own = rootPattern.GetNumPatterns();
    if (!m.GetPattern().StartsWith(rootPattern))
        return false;
    if (m.GetPattern().GetNumPatterns() == own)
    {
        if (!args::IsNumber(m))
            return false;
        SetRadius(m.GetArgument(0).GetValueAsDouble(), !flag.IsSilent());
        return true;
    }
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(static_cast<unsigned int>(own));
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        setVisible(args::GetBoolean(rest));
        return true;
    }
    return false;
}

zsp::OscBundle SourceRadius::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // In operating1 the state leaves out the radius value, though ProcessMessage still accepts
    // one.
    if (owner.GetViewer().GetOperating() != ViewerComponent::operating1)
        b.Add(zsp::OscMessage(zsp::OscAddressPattern(rootPattern), static_cast<float>(value)));
    b.Add(sourceBoolMessage(rootPattern, "/visible", isVisible()));
    return b;
}

// ---- trail ----

SourceHistory::SourceHistory(Source& s, unsigned int size)
    : owner(s), rootPattern(sourceChildAddress(s, "/history")), color(s.GetColor()), maxSize(std::min(size, 1000u))
{
    owner.GetViewer().GetProportions().AddListener(this);
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

SourceHistory::~SourceHistory() { owner.GetViewer().GetProportions().RemoveListener(this); }

void SourceHistory::updateRootOscPattern() { rootPattern = sourceChildAddress(owner, "/history"); }

void SourceHistory::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

// Replaces a colour set earlier through "/history/color".
void SourceHistory::SetColorFromSource(juce::Colour const& c)
{
    color = c;
    repaint();
}

// The newest position is at the front, and the oldest is dropped once the limit is passed. A limit
// of 0 records nothing.
void SourceHistory::Add(zsp::Point3 const& p)
{
    if (maxSize == 0)
        return;
    positions.push_front(p);
    if (positions.size() > maxSize)
        positions.pop_back();
}

void SourceHistory::paint(juce::Graphics& g)
{
    if (positions.empty())
        return;
    Proportions const& p = owner.GetViewer().GetProportions();
    juce::Path path;
    // The line runs from the icon's present place back through newer to older points. Positions
    // are stored in world coordinates and converted here, so the trail follows zoom and view
    // point.
    path.startNewSubPath(owner.GetScreenPosition());
    for (zsp::Point3 const& q : positions)
    {
        juce::Point<float> s;
        p.WorldToScreen(s, q);
        path.lineTo(s);
    }
    g.setColour(color);
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool SourceHistory::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    unsigned long const own = rootPattern.GetNumPatterns();
    // The bare "/history" address has no value of its own and is declined.
    if (!m.GetPattern().StartsWith(rootPattern) || m.GetPattern().GetNumPatterns() <= own)
        return false;
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(static_cast<unsigned int>(own));
    bool handled = false;
    // These tests are not exclusive: a pattern that matches several suffixes applies to each one
    // whose argument type fits.
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        setVisible(args::GetBoolean(rest));
        handled = true;
    }
    if (rest.PatternMatches("/thickness") && args::IsNumber(rest))
    {
        thickness = std::max(args::GetNumber(rest), 0.0f);
        handled = true;
    }
    if (rest.PatternMatches("/size") && args::IsWholeNumber(rest))
    {
        unsigned int const n = args::GetWholeNumber(rest);
        maxSize = n < 1 ? 0 : std::min(n, 1000u);
        // Zero needs its own branch: the size is never below 0, so the loop would go on popping
        // from an empty container.
        if (maxSize == 0)
            positions.clear();
        else
            while (positions.size() >= maxSize)
                positions.pop_back();
        handled = true;
    }
    if (rest.PatternMatches("/clear") && rest.GetNumArguments() == 0)
    {
        positions.clear();
        handled = true;
    }
    if (rest.PatternMatches("/color") && args::IsColour(rest))
    {
        color = zgui::GetJuceColorFrom(rest);
        handled = true;
    }
    if (handled)
        repaint();
    return handled;
}

// Holds the trail's settings but not its recorded positions.
zsp::OscBundle SourceHistory::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(sourceBoolMessage(rootPattern, "/visible", isVisible()));
    zsp::OscMessage size{zsp::OscAddressPattern(rootPattern.ToString() + zsp::String("/size"))};
    size.Add(maxSize);
    b.Add(std::move(size));
    b.Add(ColourMessage((rootPattern.ToString() + zsp::String("/color")).c_str(), color));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern(rootPattern.ToString() + zsp::String("/thickness")), thickness));
    return b;
}

// ---- source ----

Source::Source(ViewerComponent& view, unsigned int i)
    : ElementOnVortaViewer(view, source, i), drawable(*this), aperture(*this), radius(*this), history(*this, 100)
{
    // The order of adding sets the stacking, the trail lowest. These three stay hidden until a
    // "/visible" message shows them; only the icon is shown at once.
    addChildComponent(history);
    addChildComponent(radius);
    addChildComponent(aperture);
    addAndMakeVisible(drawable);
    // The base class's meter and label, when present, were there before the overlays and would
    // otherwise lie under them.
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
    SetColor(juce::Colour::fromFloatRGBA(125.0f / 255.0f, 1.0f, 0.0f, 1.0f), false);
}

// The overlays are destroyed before the base class, so they can still reach the view through it to
// unregister.
Source::~Source() = default;

void Source::resized()
{
    ElementOnVortaViewer::resized();
    // Full-size children at the origin share the source's coordinates, so a position valid in one
    // is valid in all.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&drawable, &aperture, &radius, &history})
        c->setBounds(getLocalBounds());
}

// Must run after the source's own root has changed, since each overlay rebuilds its address from
// it.
void Source::updateRootOscPattern()
{
    aperture.updateRootOscPattern();
    radius.updateRootOscPattern();
    history.updateRootOscPattern();
}

void Source::colorChanged()
{
    drawable.repaint();
    history.SetColorFromSource(color);
}

void Source::editabilityChanged()
{
    // Puts it behind its siblings, so it does not cover elements that can be edited. Becoming
    // editable again does not raise it.
    if (!editable)
        toBack();
    drawable.repaint();
}

void Source::muteChanged()
{
    if (mute)
        toBack();
    drawable.repaint();
}

void Source::updatePositionHistory(zsp::Point3 const& p) { history.Add(p); }

bool Source::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const& flag)
{
    if (!m.GetPattern().StartsWith(rootPattern))
        return false;
    bool handled = ElementOnVortaViewer::ProcessMessage(m, flag);
    // Each overlay's call stands left of the "||" so that it runs even when an earlier part has
    // handled the message; the other way round it would be skipped.
    handled = aperture.ProcessMessage(m, flag) || handled;
    handled = radius.ProcessMessage(m, flag) || handled;
    handled = history.ProcessMessage(m, flag) || handled;
    return handled;
}

zsp::OscBundle Source::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b = ElementOnVortaViewer::GetCurrentStateAsOscBundle();
    // Flattening puts the overlays' messages directly into the source's bundle instead of nesting
    // bundles.
    b.AddFlattening(aperture.GetCurrentStateAsOscBundle());
    b.AddFlattening(radius.GetCurrentStateAsOscBundle());
    b.AddFlattening(history.GetCurrentStateAsOscBundle());
    return b;
}

void Source::mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel)
{
    // A non-finite delta is refused here because it would otherwise enter the aperture,
    // orientation or position.
    if (!isVisible() || mute || !editable || !selected || !std::isfinite(wheel.deltaY))
        return;
    juce::ModifierKeys const mods = e.mods;
    double const dy = wheel.deltaY;
    // Runs inside JUCE's event dispatch: failures are posted by the view, never thrown into JUCE.
    viewer.RunGuarded([&] {
        // Command alone turns the aperture, Alt alone the yaw, both only while the aperture is
        // shown; otherwise Shift moves the height. A delta of 0.5 takes an aperture of 60 to 70
        // degrees, or adds 0.5 to z. Changes made here ask for a report.
        if (mods.isCommandDown() && !mods.isAltDown() && aperture.isVisible())
            aperture.SetAperture(aperture.GetApertureDegrees() + 20.0 * dy, true, false);
        else if (mods.isAltDown() && !mods.isCommandDown() && aperture.isVisible())
        {
            // Only the yaw changes, by 20 degrees per unit of delta converted to radians; pitch
            // and roll are put back as read.
            zsp::EulerAnglesZYX const a = orientation.ToEulerZYX();
            SetOrientation(zsp::Quaternion::FromEulerZYX(a.yaw + 20.0 * dy * juce::MathConstants<double>::pi / 180.0,
                                                         a.pitch, a.roll),
                           true, false);
        }
        else if (mods.isShiftDown())
            SetPosition(zsp::Point3(position.x, position.y, position.z + dy), true, false);
    });
}

} // namespace viewer
