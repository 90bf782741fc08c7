/*
 * Maps between world positions and pixels of one view, for three flat projections and one that
 * spreads azimuth and elevation over the whole view. The view's size and the zoom are reduced to a
 * centre, a scale and two item sizes, which the conversions and the drawing then share. Resizes,
 * the mouse wheel and /display messages change these inputs, and the registered listeners are told
 * afterwards. WorldToScreen and ScreenToWorld are inverses, so a sign or offset changed in one
 * must be changed in the other.
 */
#include "newviewer/ViewerProportions.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

zsp::StringMap<ViewPoint::Type> const& ViewPoint::getTypeMap()
{
    // Built on the first call and shared afterwards. Several names may give one type: "back" and
    // "front" both select xz.
    static zsp::StringMap<Type> const map = [] {
        zsp::StringMap<Type> m;
        m.Add(xy, {"xy", "top"});
        m.Add(xz, {"xz", "back", "front"});
        m.Add(yz, {"yz", "side"});
        m.Add(azimelev, {"azimelev", "equirectangular", "equi rectangular", "ae"});
        return m;
    }();
    return map;
}

ViewPoint::Type ViewPoint::GetType(zsp::String const& name)
{
    return getTypeMap().GetValueOrThrow(name, zsp::String("invalid viewpoint : "),
                                        zsp::SourceLineInfo("ViewerProportions", 39));
}

// Listens to the view's children too (the true), so the wheel also zooms over a nested component.
// The last call fills the derived values before any conversion can use them.
Proportions::Proportions(ViewerComponent& v) : viewer(v)
{
    viewer.addMouseListener(this, true);
    viewer.addComponentListener(this);
    updatePointWidth();
}

// JUCE keeps plain pointers to its listeners, so both are removed here. The view's component must
// still exist at this point.
Proportions::~Proportions()
{
    viewer.removeMouseListener(this);
    viewer.removeComponentListener(this);
}

void Proportions::AddListener(Listener* listener) { listeners.Add(listener); }

void Proportions::RemoveListener(Listener* listener) { listeners.Remove(listener); }

bool Proportions::HasListener(Listener const* listener) const { return listeners.Contains(listener); }

void Proportions::notifyListeners()
{
    // A listener may leave the list while it is told (the speaker hull hides itself): it is not
    // told afterwards.
    listeners.ForEach([](Listener* l) {
        l->WorldScreenProportionChanged();
        return true;
    });
}

void Proportions::updatePointWidth()
{
    int const w = viewer.getWidth();
    int const h = viewer.getHeight();
    centreX = static_cast<float>(w) * 0.5f;
    centreY = static_cast<float>(h) * 0.5f;
    // Pixels per world unit, equal to centreX * (zoom - margin) - 1. It can be zero or negative in
    // a small view: 100 pixels wide with zoom - margin at 0.01 gives 50 * 0.01 - 1 = -0.5.
    // ScreenToWorld therefore tests it before dividing.
    scale = centreX * zoom - (centreX * margin + 1.0f);
    float const f = viewPoint == ViewPoint::azimelev ? 0.5f : zoom;
    auto const size = [f](int proportionOfWidth) {
        // The limits apply after the factor: 12 pixels at a factor of 0.5 would be 6 and become
        // 10.
        return static_cast<int>(std::clamp(static_cast<float>(proportionOfWidth) * f, 10.0f, 1000.0f));
    };
    pointWidth = size(viewer.proportionOfWidth(pointWidthProportion));
    labelWidth = size(viewer.proportionOfWidth(margin));
    notifyListeners();
}

void Proportions::SetZoom(float newZoom, bool notify)
{
    // Keeps zoom above margin, as the scale grows with their difference.
    float const lowest = margin + 0.01f;
    zoom = newZoom < lowest ? lowest : std::min(newZoom, 100.0f);
    updatePointWidth();
    if (notify)
        viewer.notifyMiscChanged(zsp::OscMessage(zsp::OscAddressPattern("/display/zoom"), GetZoomPercent()));
}

// ---- conversions ----

void Proportions::ScreenToWorld(juce::Point<float> const& screen, zsp::Point3& world) const
{
    float const dx = screen.x - centreX;
    float const dy = screen.y - centreY;
    double const s = scale;
    switch (viewPoint)
    {
    // The flat views write two coordinates and leave the third as the caller passed it, so a drag
    // in the top view keeps the height.
    case ViewPoint::xy:
        if (s <= 0.0)
            return;
        world.x = (dx - offset.x) / s;
        world.y = -(dy + offset.y) / s;
        return;
    case ViewPoint::xz:
        if (s <= 0.0)
            return;
        world.x = (dx - offset.x) / s;
        world.z = -(dy + offset.z) / s;
        return;
    case ViewPoint::yz:
        if (s <= 0.0)
            return;
        world.y = (dx - offset.y) / s;
        world.z = -(dy + offset.z) / s;
        return;
    case ViewPoint::azimelev:
        break;
    default:
        return;
    }

    float const width = 2.0f * centreX;
    float const height = 2.0f * centreY;
    if (!(width > 0.0f) || !(height > 0.0f))
        return; // an empty view has no direction under the mouse
    float const az = screen.x / width * 360.0f - 180.0f;
    float const el = screen.y / height * -180.0f + 90.0f;
    // Undoes the angle of WorldToScreen; in effect phi is 90 - az degrees. The middle of the view
    // (az 0) is +y, three quarters across (az 90) is +x.
    double c = 270.0 - static_cast<double>(az);
    c = std::fmod(c, 360.0);
    if (c < 0.0)
        c += 360.0;
    double phi = (c - 180.0) * juce::MathConstants<double>::pi / 180.0;
    double const pi = juce::MathConstants<double>::pi;

    // A point within 0.001 of the origin has no usable distance or direction to keep, so it is
    // placed on the unit sphere.
    if (world.SquaredLength() <= 1e-6)
    {
        double e = std::fmod(static_cast<double>(el) * pi / 180.0 + pi, 2.0 * pi);
        if (e < 0.0)
            e += 2.0 * pi;
        e -= pi;
        // A mouse dragged past the top or bottom edge goes over the pole: an elevation of 100
        // degrees becomes 80 on the opposite azimuth.
        if (e > pi / 2.0)
        {
            e = pi - e;
            phi += pi;
        }
        else if (e < -pi / 2.0)
        {
            e = -pi - e;
            phi += pi;
        }
        phi = std::fmod(phi + pi, 2.0 * pi);
        if (phi < 0.0)
            phi += 2.0 * pi;
        phi -= pi;
        world = zsp::Point3(std::cos(phi) * std::cos(e), std::sin(phi) * std::cos(e), std::sin(e));
        return;
    }
    // Otherwise the distance is kept. The new azimuth is set with the old elevation first, then
    // the elevation under the mouse is applied.
    double const r = world.Length();
    double const e0 = world.GetElevation();
    world = zsp::Point3(r * std::cos(phi) * std::cos(e0), r * std::sin(phi) * std::cos(e0), r * std::sin(e0));
    world.SetElevationFromNavigation(static_cast<double>(el));
}

void Proportions::WorldToScreen(juce::Point<float>& screen, zsp::Point3 const& world) const
{
    float const s = scale;
    float const ox = static_cast<float>(offset.x);
    float const oy = static_cast<float>(offset.y);
    float const oz = static_cast<float>(offset.z);
    float const x = static_cast<float>(world.x);
    float const y = static_cast<float>(world.y);
    float const z = static_cast<float>(world.z);
    switch (viewPoint)
    {
    // Screen y grows downwards, so world y and its pixel offset are subtracted: a positive offset
    // moves the picture up.
    case ViewPoint::xy:
        screen = {ox + centreX + s * x, centreY - oy - s * y};
        return;
    case ViewPoint::xz:
        screen = {ox + centreX + s * x, centreY - oz - s * z};
        return;
    case ViewPoint::yz:
        screen = {oy + centreX + s * y, centreY - oz - s * z};
        return;
    case ViewPoint::azimelev:
        break;
    default:
        return;
    }
    float const width = 2.0f * centreX;
    float const height = 2.0f * centreY;
    float const squared = x * x + y * y + z * z;
    // The origin has no direction and is drawn in the middle of the view: 180 of 360 across,
    // elevation 0.
    float a = 180.0f;
    if (squared > 0.0f)
    {
        // atan2 gives -180 to 180, so this lies between 90 and 450 and is brought below 360. The
        // point (0, -1, 0) gives 360, which becomes 0, the left edge.
        a = 270.0f - std::atan2(y, x) * 180.0f / juce::MathConstants<float>::pi;
        while (a >= 360.0f)
            a -= 360.0f;
        while (a < 0.0f)
            a += 360.0f;
    }
    float const r = std::sqrt(squared);
    // Rounding can push z / r just past 1, where asin gives NaN; hence the clamp.
    float const e = r > 0.0f ? std::asin(std::clamp(z / r, -1.0f, 1.0f)) * 180.0f / juce::MathConstants<float>::pi : 0.0f;
    screen = {width * a / 360.0f, height - height * (e + 90.0f) / 180.0f};
}

// ---- mouse and component ----

void Proportions::mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel)
{
    juce::ModifierKeys const mods = event.mods;
    if (zoomLocked || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return;
    // A NaN would pass both limits in SetZoom and stay in the zoom and the scale.
    if (!std::isfinite(wheel.deltaY))
        return;
    // Runs inside JUCE's event dispatch: a listener's failure is posted, never thrown into JUCE.
    viewer.RunGuarded([&] { SetZoom(zoom * std::pow(2.0f, 0.15f * wheel.deltaY), true); });
}

void Proportions::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // The conversions use the view's own coordinates, so a mere move changes nothing.
    if (wasResized)
        updatePointWidth();
}

// ---- OSC ----

bool Proportions::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.PatternStartsWith("/display") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternStartsWith("/zoom"))
    {
        // The lock holds back the wheel only; a /display/zoom message still zooms.
        if (m.PatternMatches("/zoom/lock") && args::IsBoolean(m))
        {
            zoomLocked = args::GetBoolean(m);
            handled = true;
        }
        if (m.PatternMatches("/zoom") && args::IsNumber(m))
        {
            handled = true;
            float const v = args::GetNumber(m);
            // 100 percent is a zoom of 0.7. Values of 5 or less, and NaN, count as handled but
            // change nothing.
            if (v > 5.0f)
                SetZoom(v * 0.7f / 100.0f, !flag.IsSilent());
        }
    }
    if (m.PatternMatches("/viewpoint") && args::IsString(m))
    {
        // An unknown name throws here, before the viewpoint is touched.
        ViewPoint::Type const type = ViewPoint::GetType(m.GetArgument(0).GetValueAsString());
        if (type != viewPoint)
        {
            viewPoint = type;
            notifyListeners();
        }
        handled = true;
    }
    // Offsets are pixels and do not enter the scale, so telling the listeners is enough.
    auto const setOffset = [&](char const* address, double zsp::Point3::*axis) {
        if (m.PatternMatches(address) && args::IsNumber(m))
        {
            offset.*axis = static_cast<double>(args::GetNumber(m));
            notifyListeners();
            handled = true;
        }
    };
    if (m.PatternStartsWith("/offset"))
    {
        setOffset("/offset/x", &zsp::Point3::x);
        setOffset("/offset/y", &zsp::Point3::y);
        setOffset("/offset/z", &zsp::Point3::z);
    }
    // The short spellings set the same offsets as /offset/x, /offset/y and /offset/z.
    setOffset("/offsetx", &zsp::Point3::x);
    setOffset("/offsety", &zsp::Point3::y);
    setOffset("/offsetz", &zsp::Point3::z);
    // Accepted without any effect, so the message counts as handled.
    if (m.PatternMatches("/proportion") && args::IsNumber(m))
        handled = true;
    return handled;
}

zsp::OscBundle Proportions::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/zoom"), GetZoomPercent()));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/offset/x"), static_cast<float>(offset.x)));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/offset/y"), static_cast<float>(offset.y)));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/offset/z"), static_cast<float>(offset.z)));
    zsp::OscMessage lock(zsp::OscAddressPattern("/zoom/lock"));
    lock.Add(zoomLocked);
    b.Add(std::move(lock));
    // The addresses above are relative; this gives them the /display prefix that ProcessMessage
    // requires. The viewpoint is not part of the bundle.
    b.PrependPattern(zsp::OscAddress("/display"));
    return b;
}

zsp::OscDocumentation Proportions::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    zsp::String const none;
    d.Add("/display/zoom", 'n', "set the display zoom factor (%)", none);
    d.Add("/display/offset/x", 'n', "set the display x translation offset (in pixels)", none);
    d.Add("/display/offset/y", 'n', "set the display y translation offset (in pixels)", none);
    d.Add("/display/offset/z", 'n', "set the display z translation offset (in pixels)", none);
    d.Add("/display/zoom/lock", 'b', "enable/disable zooming with the mouse wheel", none);
    return d;
}

} // namespace viewer
