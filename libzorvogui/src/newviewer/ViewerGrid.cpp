/*
 * Draws the viewer's reference graphics, a grid and an axis cross with labels, and keeps the
 * settings of a ruler. Each of the three components registers with the viewer's Proportions in its
 * constructor and leaves in its destructor, so the viewer has to outlive them. A change of
 * projection or an OSC message leads to a repaint, and painting then reads the current fields and
 * maps world points through Proportions. The state bundles use the addresses that the message
 * handlers accept, so a state can be sent back to restore the settings.
 */
#include "newviewer/ViewerGrid.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

// Writes a colour as four arguments in the order red, green, blue, alpha. It stands outside the
// unnamed namespace and so can be called from other source files, unlike the helper below.
zsp::OscMessage ColourMessage(char const* address, juce::Colour const& colour)
{
    zsp::ColorRGBA const c = zgui::JuceColor2ZorvoColor(colour);
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(c.red);
    m.Add(c.green);
    m.Add(c.blue);
    m.Add(c.alpha);
    return m;
}

namespace
{

zsp::OscMessage gridBoolMessage(char const* address, bool value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return m;
}

} // namespace

// ---- grid ----

zsp::StringMap<Grid::Mode> const& Grid::GetModeMap()
{
    // Built once, on the first call, and shared from then on. Several names can lead to one mode:
    // "polar" gives circular and "square" gives cartesian, while the state writes the primary key
    // of the mode.
    static zsp::StringMap<Mode> const map = [] {
        zsp::StringMap<Mode> m;
        m.Add(none, {"none"});
        m.Add(circular, {"circular", "polar"});
        m.Add(cartesian, {"cartesian", "square", "box", "xyz"});
        return m;
    }();
    return map;
}

// Throws on an unknown name, so a caller that sets the mode from the result keeps its old mode in
// that case.
Grid::Mode Grid::GetMode(zsp::String const& name)
{
    return GetModeMap().GetValueOrThrow(name, zsp::String("invalid grid mode: "), zsp::SourceLineInfo("ViewerGrid", 497));
}

juce::Colour const& Grid::GetDefaultColour()
{
    static juce::Colour const colour = juce::Colours::white.withAlpha(0.5f);
    return colour;
}

Grid::Grid(ViewerComponent& v) : viewer(v), colour(GetDefaultColour())
{
    viewer.GetProportions().AddListener(this);
    // Without an image buffer each repaint runs the drawing code directly.
    setBufferedToImage(false);
    // Clipping stays on because grid lines can be longer than the view and have to end at the
    // component's bounds.
    setPaintingIsUnclipped(false);
}

Grid::~Grid() { viewer.GetProportions().RemoveListener(this); }

void Grid::WorldScreenProportionChanged()
{
    // A hidden grid needs no repaint: JUCE repaints a component when it becomes visible, and
    // painting reads the proportions afresh.
    if (isVisible())
        repaint();
}

void Grid::SetMode(Mode m)
{
    mode = m;
    repaint();
}

void Grid::drawLine(juce::Graphics& g, juce::Line<float> const& line) const
{
    if (dashed)
    {
        // Five pixels drawn, five left out. The 2 passed along is the length of this array.
        float const pattern[] = {5.0f, 5.0f};
        g.drawDashedLine(line, pattern, 2, thickness);
    }
    else
        g.drawLine(line, thickness);
}

// Draws one of two pictures. The azimuth-elevation view has fixed lines that ignore mode, spacing
// and number of lines, and it returns early. The other views draw squares or circles around the
// projected world origin, and nothing in mode none.
void Grid::drawGrid(juce::Graphics& g) const
{
    Proportions const& p = viewer.GetProportions();
    float const w = static_cast<float>(viewer.getWidth());
    float const h = static_cast<float>(viewer.getHeight());
    if (p.GetViewPoint() == ViewPoint::azimelev)
    {
        g.setColour(colour);
        // Lines at a quarter and three quarters of the height; the middle is left to the axis.
        for (float y : {0.25f * h, 0.75f * h})
            drawLine(g, {0.0f, y, w, y});
        // Eighths of the width without k = 4, the middle. At a width of 600 the lines are at 75,
        // 150, 225, 375, 450 and 525.
        for (float k : {1.0f, 2.0f, 3.0f, 5.0f, 6.0f, 7.0f})
            drawLine(g, {k * w / 8.0f, 0.0f, k * w / 8.0f, h});
        return;
    }
    juce::Point<float> origin;
    p.WorldToScreen(origin, zsp::Point3());
    // The origin is cut to whole pixels, so all lines of the grid share one integer centre.
    float const ox = static_cast<float>(static_cast<int>(origin.x));
    float const oy = static_cast<float>(static_cast<int>(origin.y));
    // One metre in pixels, from the rounded margin width (equal to the scale up to that rounding).
    float const n = static_cast<float>(juce::roundToInt(w * p.GetMargin()));
    // Half the zoomed width, less half of n and one pixel. With w = 600, a zoom of 0.7 and a
    // margin of 0.1, n is 60 and r = 210 - 31 = 179. A small zoom can make r zero or negative,
    // which the circular branch checks for.
    float const r = 0.5f * w * p.GetZoom() - (n * 0.5f + 1.0f);
    if (mode == cartesian)
    {
        g.setColour(colour);
        // Half the length of each line equals the distance of the outermost one, so the lines end
        // in a closed square. With r = 179, a spacing of 0.5 and 4 lines, L is 358 and the lines
        // are 89.5, 179, 268.5 and 358 pixels from the origin.
        float const L = r * spacing * static_cast<float>(numberOfLines);
        for (unsigned int i = 1; i <= numberOfLines; ++i)
        {
            // Each step adds four lines, one on either side in both directions. The two lines
            // through the origin are not drawn here, as they belong to the axis.
            float const d = r * spacing * static_cast<float>(i);
            drawLine(g, {ox - L, oy - d, ox + L, oy - d});
            drawLine(g, {ox - L, oy + d, ox + L, oy + d});
            drawLine(g, {ox - d, oy - L, ox - d, oy + L});
            drawLine(g, {ox + d, oy - L, ox + d, oy + L});
        }
    }
    else if (mode == circular)
    {
        // The translucent grey disc has radius r whatever the spacing or number of lines, so it
        // appears even with zero lines. It is drawn first and lies under the circles.
        if (r > 0.0f)
        {
            g.setColour(juce::Colour::fromRGBA(128, 128, 128, 61));
            g.fillEllipse(ox - r, oy - r, 2.0f * r, 2.0f * r);
        }
        g.setColour(colour);
        for (unsigned int i = 1; i <= numberOfLines; ++i)
        {
            float const radius = r * spacing * static_cast<float>(i);
            // Written as a negation so that NaN is skipped as well as zero and negative radii.
            if (!(radius > 0.0f))
                continue;
            juce::Path circle;
            circle.addEllipse(ox - radius, oy - radius, 2.0f * radius, 2.0f * radius);
            juce::PathStrokeType const stroke(thickness);
            if (dashed)
            {
                float const pattern[] = {5.0f, 5.0f};
                juce::Path dashedOutline;
                stroke.createDashedStroke(dashedOutline, circle, pattern, 2);
                g.strokePath(dashedOutline, stroke);
            }
            else
                g.strokePath(circle, stroke);
        }
    }
}

// Draws spokes from the origin at equal angles, the first along +x. They are computed as world
// points with z = 0 and then projected, so they follow the view point.
void Grid::drawAngularDivisions(juce::Graphics& g) const
{
    Proportions const& p = viewer.GetProportions();
    // The test for zero also protects the division by angularDivisions below.
    if (p.GetViewPoint() == ViewPoint::azimelev || !angularDivisionsVisible || angularDivisions == 0)
        return;
    g.setColour(colour);
    juce::Point<float> origin;
    p.WorldToScreen(origin, zsp::Point3());
    // The spoke length in metres is the number of lines, at least 1, so spokes stay visible with
    // zero lines. The spacing does not enter.
    float const R = static_cast<float>(std::max(1u, numberOfLines));
    // The angle between spokes in radians: 8 divisions give 45°, about 0.785.
    float const step = 360.0f / static_cast<float>(angularDivisions) * juce::MathConstants<float>::pi / 180.0f;
    float a = 0.0f;
    for (unsigned int k = 0; k < angularDivisions; ++k)
    {
        juce::Point<float> end;
        p.WorldToScreen(end, zsp::Point3(std::cos(a) * R, std::sin(a) * R, 0.0));
        drawLine(g, {end, origin});
        a += step;
    }
}

void Grid::paint(juce::Graphics& g)
{
    // The spokes come second and lie over the grey disc of the circular mode.
    drawGrid(g);
    drawAngularDivisions(g);
}

// Returns true only if an address matched and its argument had the expected type; otherwise
// nothing changes and the result is false. The checks are independent and do not end the method
// early.
bool Grid::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    // At least two address parts are required, so that something remains after "/grid" is trimmed
    // off.
    if (!message.PatternStartsWith("/grid") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        // This hides the whole component, the angular divisions included.
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        colour = zgui::GetJuceColorFrom(m);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/mode") && args::IsString(m))
    {
        // GetMode runs first and throws on an unknown name, so SetMode is never reached with a bad
        // value.
        SetMode(GetMode(m.GetArgument(0).GetValueAsString()));
        handled = true;
    }
    // Two addresses set the same field; the state writes only "/line/number".
    if ((m.PatternMatches("/line/number") || m.PatternMatches("/numlines")) && args::IsWholeNumber(m))
    {
        // Larger numbers are cut to 100 and still count as handled. The limit also bounds the
        // drawing, which needs up to four lines per step.
        numberOfLines = std::min(args::GetWholeNumber(m), 100u);
        repaint();
        handled = true;
    }
    if (m.PatternStartsWith("/angulardivisions"))
    {
        if (m.PatternMatches("/angulardivisions/number") && args::IsWholeNumber(m))
        {
            angularDivisions = std::min(args::GetWholeNumber(m), 360u);
            repaint();
            handled = true;
        }
        if (m.PatternMatches("/angulardivisions/visible") && args::IsBoolean(m))
        {
            angularDivisionsVisible = args::GetBoolean(m);
            repaint();
            handled = true;
        }
    }
    if (m.PatternMatches("/spacing") && args::IsNumber(m))
    {
        float const v = args::GetNumber(m);
        // Limited to 0.1 … 20: a spacing of 0.05 becomes 0.1 and 25 becomes 20. The lower limit
        // keeps the lines from collapsing onto the origin.
        spacing = v < 0.1f ? 0.1f : std::min(v, 20.0f);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/dashed") && args::IsBoolean(m))
    {
        dashed = args::GetBoolean(m);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/thickness") && args::IsNumber(m))
    {
        // At least 1, with no upper limit.
        thickness = std::max(args::GetNumber(m), 1.0f);
        repaint();
        handled = true;
    }
    return handled;
}

// The entries are collected with short addresses and get "/grid" in front at the end. Values
// appear as stored, after limiting: a request for 500 lines is reported as 100.
zsp::OscBundle Grid::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(gridBoolMessage("/visible", isVisible()));
    zsp::OscMessage modeMessage{zsp::OscAddressPattern("/mode")};
    modeMessage.Add(GetModeMap().GetPrimaryKey(mode));
    b.Add(std::move(modeMessage));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/spacing"), spacing));
    zsp::OscMessage lines{zsp::OscAddressPattern("/line/number")};
    lines.Add(numberOfLines);
    b.Add(std::move(lines));
    zsp::OscMessage divisions{zsp::OscAddressPattern("/angulardivisions/number")};
    divisions.Add(angularDivisions);
    b.Add(std::move(divisions));
    b.Add(gridBoolMessage("/angulardivisions/visible", angularDivisionsVisible));
    b.Add(gridBoolMessage("/dashed", dashed));
    b.Add(ColourMessage("/color", colour));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/thickness"), thickness));
    b.PrependPattern(zsp::OscAddress("/grid"));
    return b;
}

zsp::OscDocumentation Grid::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    // An empty text for the documentation calls. Inside this method the name hides the mode none.
    zsp::String const none;
    d.Add("/visible", 'b', "set the visibility of the grid", none);
    d.Add("/mode", 's', "set the grid mode", none, GetModeMap().GetUniqueListOfKeys(", ", true));
    d.Add("/spacing", 'n', "set the spacing between grid lines (in meters)", none);
    d.Add("/line/number", 'n', "set the number of grid lines", none);
    d.Add("/angulardivisions/number", 'n', "set the number of angular divisions", none);
    d.Add("/angulardivisions/visible", 'b', "set the visibility of angular divisions", none);
    d.Add("/dashed", 'b', "set the line style", none);
    d.Add("/color", "[color]", "set the line color", none);
    d.Add("/thickness", 'n', "set line thickness", none);
    return d.WithPatternPrepended("/grid");
}

// ---- axis ----

Axis::Axis(ViewerComponent& v) : viewer(v)
{
    viewer.GetProportions().AddListener(this);
    // The drawing is cached as an image, so a changed field shows only after repaint(). A new
    // setting that affects the drawing has to call it.
    setBufferedToImage(true);
}

Axis::~Axis() { viewer.GetProportions().RemoveListener(this); }

void Axis::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

// Works out texts, boxes and justifications without drawing, from the view point and the viewer's
// size. View points other than the four handled here get an empty list.
juce::Array<Axis::Label> Axis::GetLabels() const
{
    Proportions const& p = viewer.GetProportions();
    int const W = viewer.getWidth();
    int const H = viewer.getHeight();
    juce::Array<Label> labels;
    ViewPoint::Type const vp = p.GetViewPoint();
    if (vp == ViewPoint::azimelev)
    {
        // Converts a navigational azimuth, 0 at the front and positive to the right, into the
        // mathematical angle from +x. Azimuth 0 gives phi = 90° and so +y; azimuth 90 gives phi =
        // 0 and so +x. The result is cut to whole pixels.
        auto const screenOf = [&p](double azimuthDegrees, double elevationDegrees) {
            double const phi = (90.0 - azimuthDegrees) * juce::MathConstants<double>::pi / 180.0;
            double const e = elevationDegrees * juce::MathConstants<double>::pi / 180.0;
            juce::Point<float> s;
            p.WorldToScreen(s, zsp::Point3(std::cos(phi) * std::cos(e), std::sin(phi) * std::cos(e), std::sin(e)));
            return juce::Point<int>(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        // Puts a plus sign before positive numbers only; a minus sign comes from the conversion
        // itself.
        auto const signedText = [](int v) { return v > 0 ? "+" + juce::String(v) : juce::String(v); };
        // -89° and not -90°: at the pole cos(e) is 0, every azimuth gives the same point, and the
        // labels could not be told apart.
        juce::Point<int> const a = screenOf(0.0, -89.0);
        // The box is 100 pixels wide, centred on the point, and ends at its height. It stands at
        // azimuth 0, which is why 0 is missing from the numbers in the next loop.
        labels.add({"azimuth", {a.x - 50, a.y - 20, 100, 20}, juce::Justification::centredBottom});
        for (int az : {-135, -90, -45, 45, 90, 135})
        {
            juce::Point<int> const s = screenOf(az, -89.0);
            labels.add({signedText(az), {s.x - 20, s.y - 20, 40, 20}, juce::Justification::centredBottom});
        }
        for (int el : {-45, 45})
        {
            // -178° keeps clear of ±180°, where both ends of the azimuth range meet and the point
            // could land on either side.
            juce::Point<int> const s = screenOf(-178.0, el);
            labels.add({signedText(el), {s.x, s.y - 10, 40, 20}, juce::Justification::centredLeft});
        }
        return labels;
    }
    // Besides skipping other view points, this guards the table access below, where vp is the row
    // index. It relies on xy, xz and yz having the values 0, 1 and 2.
    if (vp != ViewPoint::xy && vp != ViewPoint::xz && vp != ViewPoint::yz)
        return labels;
    int const w2 = W / 2;
    int const h2 = H / 2;
    // Entry i of the boxes, the justifications and each text row belong together. Entries 0 and 1
    // flank the top end of the vertical line, 2 and 3 its bottom end, 4 and 5 the left end of the
    // horizontal line, 6 and 7 its right end. At a width of 600 the left boxes end at x = 298 and
    // the right ones start at 302, which leaves the line free.
    juce::Rectangle<int> const boxes[8] = {
        {2, 2, w2 - 4, H - 2},      {w2 + 2, 2, w2 - 4, H - 2},      {2, 2, w2 - 4, H - 3},
        {w2 + 2, 2, w2 - 4, H - 3}, {2, 2, W - 2, h2 - 2},           {2, h2 + 1, W - 2, h2 - 4},
        {2, 2, W - 4, h2 - 2},      {2, h2 + 1, W - 4, h2 - 4},
    };
    juce::Justification const justifications[8] = {
        juce::Justification::topRight,   juce::Justification::topLeft,    juce::Justification::bottomRight,
        juce::Justification::bottomLeft, juce::Justification::bottomLeft, juce::Justification::topLeft,
        juce::Justification::bottomRight, juce::Justification::topRight,
    };
    // One row per view point in the order xy, xz, yz; each pair gives the axis sign and the
    // direction in words.
    static char const* const texts[3][8] = {
        {"+y", "front", "-y", "back", "left", "-x", "right", "+x"},
        {"+z", "top", "-z", "bottom", "left", "-x", "right", "+x"},
        {"+z", "top", "-z", "bottom", "back", "-y", "front", "+y"},
    };
    for (int i = 0; i < 8; ++i)
        labels.add({texts[vp][i], boxes[i], justifications[i]});
    return labels;
}

void Axis::paint(juce::Graphics& g)
{
    Proportions const& p = viewer.GetProportions();
    juce::Point<float> o;
    p.WorldToScreen(o, zsp::Point3());
    // Origin mark, lines and labels have separate switches, so labels can be shown without lines.
    if (originVisible)
    {
        float const d = static_cast<float>(p.GetPointWidth());
        // Half of d is subtracted because JUCE places an ellipse by its top left corner and the
        // mark has to be centred on the origin.
        juce::Rectangle<float> const mark(o.x - d / 2.0f, o.y - d / 2.0f, d, d);
        g.setColour(colour.withAlpha(0.5f));
        g.fillEllipse(mark);
        g.setColour(colour);
        g.drawEllipse(mark, 1.0f);
    }
    float const w = static_cast<float>(viewer.getWidth());
    float const h = static_cast<float>(viewer.getHeight());
    if (axisVisible)
    {
        g.setColour(colour);
        // The lines cross at the projected origin but run over the full height and width of the
        // view.
        g.drawLine(o.x, 0.0f, o.x, h, thickness);
        g.drawLine(0.0f, o.y, w, o.y, thickness);
    }
    if (labelsVisible)
    {
        g.setColour(colour);
        for (Label const& label : GetLabels())
            g.drawText(label.text, label.box, label.justification, false);
    }
}

bool Axis::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    if (!message.PatternStartsWith("/axis") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        juce::Colour const c = zgui::GetJuceColorFrom(m);
        // An unchanged colour is accepted as handled but spares redrawing the cached image.
        if (c != colour)
        {
            colour = c;
            repaint();
        }
        handled = true;
    }
    // The last address part is tested first, so the boolean is read once for all three switches.
    // An unknown address ending in "visible" matches none of them and stays unhandled.
    if (m.GetPattern().GetLastPattern() == zsp::String("visible") && args::IsBoolean(m))
    {
        bool const on = args::GetBoolean(m);
        auto const setFlag = [&](char const* address, bool& flag) {
            if (m.PatternMatches(address))
            {
                flag = on;
                repaint();
                handled = true;
            }
        };
        // "/axis/visible" switches only the lines and not the component, unlike "/grid/visible".
        // Labels and origin mark keep their own state.
        setFlag("/visible", axisVisible);
        setFlag("/label/visible", labelsVisible);
        setFlag("/origin/visible", originVisible);
    }
    if (m.PatternMatches("/thickness") && args::IsNumber(m))
    {
        thickness = std::max(args::GetNumber(m), 1.0f);
        repaint();
        handled = true;
    }
    return handled;
}

zsp::OscBundle Axis::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // Reports the switch for the lines, not isVisible() of the component, to agree with what the
    // message sets.
    b.Add(gridBoolMessage("/visible", axisVisible));
    b.Add(gridBoolMessage("/label/visible", labelsVisible));
    b.Add(gridBoolMessage("/origin/visible", originVisible));
    b.Add(ColourMessage("/color", colour));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/thickness"), thickness));
    b.PrependPattern(zsp::OscAddress("/axis"));
    return b;
}

zsp::OscDocumentation Axis::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    zsp::String const none;
    d.Add("/visible", 'b', "set the visibility of the axis", none);
    d.Add("/color", "[color]", "set the axis color", none);
    d.Add("/label/visible", 'b', "set the visibility of the axis label", none);
    d.Add("/origin/visible", 'b', "set the visibility of the axis origin", none);
    d.Add("/thickness", 'n', "set line thickness", none);
    return d.WithPatternPrepended("/axis");
}

// ---- ruler ----

Ruler::Ruler(ViewerComponent& v) : viewer(v) { viewer.GetProportions().AddListener(this); }

Ruler::~Ruler() { viewer.GetProportions().RemoveListener(this); }

void Ruler::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

void Ruler::paint(juce::Graphics&) {}

// Compares full addresses without trimming the prefix, so a bare "/ruler" matches nothing and
// returns false.
bool Ruler::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    if (!m.PatternStartsWith("/ruler"))
        return false;
    bool handled = false;
    if (m.PatternMatches("/ruler/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/ruler/color") && args::IsColour(m))
    {
        juce::Colour const c = zgui::GetJuceColorFrom(m);
        if (c != colour)
        {
            colour = c;
            repaint();
        }
        handled = true;
    }
    return handled;
}

zsp::OscBundle Ruler::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // The addresses are already complete, so no prefix is added at the end. Visibility here is
    // that of the component itself, as with the grid.
    b.Add(gridBoolMessage("/ruler/visible", isVisible()));
    b.Add(ColourMessage("/ruler/color", colour));
    return b;
}

zsp::OscDocumentation Ruler::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    zsp::String const none;
    d.Add("/ruler/visible", 'b', "set the visibility of the ruler", none);
    d.Add("/ruler/color", "[color]", "set the ruler color", none);
    return d;
}

} // namespace viewer
