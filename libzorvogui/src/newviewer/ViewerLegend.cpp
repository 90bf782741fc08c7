/*
 * Paints a view's backdrop and its scale bar, and lets OSC messages change both. The bar's label
 * is not stored: GetLayout maps the two ends back to world points through the view's Proportions
 * and converts their distance with the current unit, and paint draws the result. A Legend listens
 * to Proportions for its whole life, so a change of scale brings a repaint. Colour and unit are
 * compared with the stored value first, so a repeated message costs no redraw.
 */
#include "newviewer/ViewerLegend.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerGrid.h"
#include "newviewer/ViewerOscArguments.h"

#include <cmath>

namespace zgui
{

void SetDefaultFont(juce::Graphics& g, double height)
{
    g.setFont(GetFont(zsp::String("Lucida Grande"), zsp::String("plain"), static_cast<float>(height)));
}

} // namespace zgui

namespace viewer
{

// ---- background ----

Background::Background()
{
    setBufferedToImage(false);
    // Tells JUCE to skip clipping to the bounds, which is correct while paint draws only inside
    // getLocalBounds().
    setPaintingIsUnclipped(true);
}

void Background::SetColour(juce::Colour const& c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void Background::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.fillRect(getLocalBounds());
    g.setColour(juce::Colour(0xFF494949));
    g.drawRect(getLocalBounds(), 1);
}

bool Background::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    if (!message.PatternStartsWith("/background") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    // With at least two parts required above, something is left after the trim:
    // "/background/color" is matched as "/color".
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    if (!m.PatternMatches("/color") || !args::IsColour(m))
        return false;
    SetColour(zgui::GetJuceColorFrom(m));
    return true;
}

zsp::OscBundle Background::GetCurrentStateAsOscBundle() const
{
    return zsp::OscBundle(ColourMessage("/background/color", colour));
}

zsp::OscDocumentation Background::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add("/background/color", "[color]", "set the window background color", zsp::String());
    return d;
}

// ---- legend ----

zsp::StringMap<Legend::Unit> const& Legend::GetDistanceUnitMap()
{
    // Built once, on the first call. Several names lead to one unit, so "m", "meter" and "meters"
    // all give meters.
    static zsp::StringMap<Unit> const map = [] {
        zsp::StringMap<Unit> m;
        m.Add(meters, {"meters", "meter", "m"});
        m.Add(centimeters, {"centimeters", "centimeter", "cm"});
        m.Add(millimeters, {"millimeters", "millimeter", "mm"});
        m.Add(inch, {"inch", "inches"});
        m.Add(feet, {"feet", "foot", "ft"});
        m.Add(yard, {"yard", "yards"});
        return m;
    }();
    return map;
}

Legend::Unit Legend::GetUnit(zsp::String const& name)
{
    return GetDistanceUnitMap().GetValueOrThrow(name, zsp::String("invalid unit : "), zsp::SourceLineInfo("ViewerLegend", 49));
}

juce::String Legend::GetSuffix(Unit u)
{
    switch (u)
    {
    case centimeters: return " cm";
    case millimeters: return " mm";
    case inch: return " in";
    case feet: return " ft";
    case yard: return " yd";
    default: return " m";
    }
}

double Legend::GetFactor(Unit u)
{
    // The imperial factors are the single-precision neighbours of the decimal constants.
    switch (u)
    {
    case centimeters: return 100.0;
    case millimeters: return 1000.0;
    case inch: return static_cast<double>(39.3701f);
    case feet: return static_cast<double>(3.28084f);
    case yard: return static_cast<double>(1.09361f);
    default: return 1.0;
    }
}

Legend::Legend(ViewerComponent& v) : viewer(v)
{
    viewer.GetProportions().AddListener(this);
    // The picture is cached, so a change to what paint reads needs a repaint() to show.
    setBufferedToImage(true);
    setPaintingIsUnclipped(true);
}

// The view must outlive the legend, since its Proportions are still used here.
Legend::~Legend() { viewer.GetProportions().RemoveListener(this); }

void Legend::WorldScreenProportionChanged()
{
    // A hidden legend can skip this: JUCE repaints a component when it is made visible.
    if (isVisible())
        repaint();
}

Legend::Layout Legend::GetLayout() const
{
    Proportions const& p = viewer.GetProportions();
    float const W = static_cast<float>(viewer.getWidth());
    float const H = static_cast<float>(viewer.getHeight());
    Layout layout;
    // In a view 600 wide and 600 high the ends are (570, 582) and (450, 582), a bar of 120 pixels.
    // If these span 1.2 m in the world, the label reads "1.20 m", or "120.0 cm" in centimeters.
    layout.a = {0.95f * W, 0.97f * H};
    layout.b = {0.75f * W, 0.97f * H};
    if (p.GetViewPoint() == ViewPoint::azimelev)
        return layout;
    zsp::Point3 wa, wb;
    p.ScreenToWorld(layout.a, wa);
    p.ScreenToWorld(layout.b, wb);
    double const d = (wa - wb).Length() * GetFactor(unit);
    int const decimals = (unit == centimeters || unit == millimeters || unit == inch) ? 1 : 2;
    // juce::String formats in the C locale.
    layout.text = juce::String(d, decimals) + GetSuffix(unit);
    int const a = p.GetLabelWidth();
    // Centres the box on the middle of the bar, 8 pixels above it. With W and H at 600 and a label
    // width of 20, left is 570 - 60 - 60 = 450 and the box is 120 wide, so its centre is x = 510,
    // halfway between 450 and 570.
    layout.textBox = {static_cast<int>(layout.a.x - 0.1f * W - 3.0f * static_cast<float>(a)),
                      static_cast<int>(layout.a.y - 8.0f - 3.0f * static_cast<float>(a)), 6 * a, 6 * a};
    return layout;
}

void Legend::paint(juce::Graphics& g)
{
    if (viewer.GetProportions().GetViewPoint() == ViewPoint::azimelev)
        return;
    float const W = static_cast<float>(viewer.getWidth());
    Layout const layout = GetLayout();
    g.setColour(colour.withAlpha(0.5f));
    // Both points are the middle of the bar, 0.85 * W, so the two arrows run outwards from there
    // and put one head at each end.
    juce::Point<float> const m1(layout.b.x + 0.1f * W, layout.b.y);
    juce::Point<float> const m2(layout.a.x - 0.1f * W, layout.a.y);
    g.drawArrow({m1, layout.a}, 2.0f, 5.0f, 5.0f);
    g.drawArrow({m2, layout.b}, 2.0f, 5.0f, 5.0f);
    zgui::SetDefaultFont(g, 16.0);
    g.drawText(layout.text, layout.textBox, juce::Justification::centred, false);
}

bool Legend::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    if (!message.PatternStartsWith("/legend") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        juce::Colour const c = zgui::GetJuceColorFrom(m);
        if (c != colour)
        {
            colour = c;
            repaint();
        }
        handled = true;
    }
    if (m.PatternMatches("/unit") && args::IsString(m))
    {
        // GetUnit throws on an unknown name before anything is assigned, so the old unit stays.
        Unit const u = GetUnit(m.GetArgument(0).GetValueAsString());
        if (u != unit)
        {
            unit = u;
            repaint();
        }
        handled = true;
    }
    return handled;
}

zsp::OscBundle Legend::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage visible{zsp::OscAddressPattern("/visible")};
    visible.Add(isVisible());
    b.Add(std::move(visible));
    b.Add(ColourMessage("/color", colour));
    zsp::OscMessage unitMessage{zsp::OscAddressPattern("/unit")};
    zsp::String name = GetDistanceUnitMap().GetPrimaryKey(unit);
    name.MakeLowerCase();
    unitMessage.Add(name);
    b.Add(std::move(unitMessage));
    // Added last and once, so the messages above carry just their own part and leave as
    // "/legend/visible", "/legend/color" and "/legend/unit".
    b.PrependPattern(zsp::OscAddress("/legend"));
    return b;
}

zsp::OscDocumentation Legend::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    zsp::String const none;
    d.Add("/legend/visible", 'b', "set the visibility of the legend", none);
    d.Add("/legend/color", "[color]", "set the legend color", none);
    d.Add("/legend/unit", 's', "set distance unit", none);
    return d;
}

} // namespace viewer
