/*
 * Turns OSC messages under "/area" into coloured polygons with text labels, and writes their state
 * back as OSC bundles. Areas owns the numbered Area components and passes them the messages; an
 * Area offers a message to its label first, then handles its own keywords and hands vertex
 * messages to its vertices. Changes to vertices or to the view's mapping go through
 * updatePositionOnScreen, which refreshes the label position and the stored path that paint draws.
 * Both pointer vectors own their elements, and their number lookups must be rebuilt after a change
 * of size.
 */
#include "newviewer/ViewerArea.h"

#include "common/ZguiCommon.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspPoint3Array.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"
#include "utils/ZspColors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace viewer
{

namespace
{

zsp::String areaNumber(unsigned int n) { return zsp::String(std::to_string(n)); }

// The first area has a fixed translucent colour; later ones cycle through the named colours. With
// 10 names, index 12 takes names[2]. The empty-list test also keeps the modulo from dividing by
// zero.
juce::Colour areaDefaultColour(unsigned int index)
{
    if (index == 0)
        return juce::Colour(static_cast<juce::uint8>(42), static_cast<juce::uint8>(157), static_cast<juce::uint8>(165),
                            static_cast<juce::uint8>(158));
    static zsp::StringArray const names = zsp::Colors::GetListOfAvailableColorsAsStringArray(true);
    if (names.Size() == 0)
        return juce::Colours::black;
    return zgui::ZorvoColor2JuceColor(zsp::Colors::GetColor(names[index % names.Size()]));
}

zsp::OscMessage areaBoolean(char const* address, bool value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return m;
}

} // namespace

// ---- vertex ----

AreaVertex::AreaVertex(Area& a, unsigned int i)
    : index(i), rootPattern(a.GetRootPattern().ToString() + zsp::String("/vertex/") + areaNumber(i + 1)), area(a)
{
}

bool AreaVertex::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    // More than two parts are required because the first two are trimmed below: for index 1,
    // "/vertex/2/xy" leaves "/xy", while "/vertex/2" alone carries no coordinate keyword and is
    // refused.
    if (m.GetPattern().GetNumPatterns() <= 2 ||
        !m.PatternStartsWith(zsp::String("/vertex/") + areaNumber(index + 1)))
        return false;
    // Non-finite coordinates never reach the polygon.
    if (m.HasNonFiniteNumber())
        return false;
    // One coordinate keyword must remain; the point's setter reports anything else.
    return position.ProcessMessage(m.WithFirstPatternsTrimmed(2));
}

zsp::OscBundle AreaVertex::GetCurrentStateAsOscBundle() const
{
    // The message carries the full address from the area's root down, in the coordinate format the
    // view currently uses, so the caller must not prepend the root again.
    zsp::OscBundle b;
    b.Add(position.CreateOscMessage(area.GetViewer().GetCoordinatesFormat(), rootPattern.ToString()));
    return b;
}

// ---- label ----

AreaLabel::AreaLabel(Area& a)
    : area(a), rootPattern(a.GetRootPattern().ToString() + zsp::String("/label")),
      text(zsp::String("area ") + areaNumber(a.GetIndex() + 1))
{
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
    area.GetViewer().GetProportions().AddListener(this);
}

// The label is a member of Area declared after the viewer reference, so it is destroyed first and
// can still reach the viewer through its area here.
AreaLabel::~AreaLabel() { area.GetViewer().GetProportions().RemoveListener(this); }

void AreaLabel::SetColor(juce::Colour const& c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void AreaLabel::WorldScreenProportionChanged()
{
    // Only a repaint is needed: paint reads the label position from the area, which recomputes it
    // in its own listener call. Painting happens later, so the order of the two notifications does
    // not matter.
    if (isVisible())
        repaint();
}

void AreaLabel::paint(juce::Graphics& g)
{
    // Without vertices there is no polygon centre to place the text at.
    if (text.IsEmpty() || area.GetNumVertices() == 0)
        return;
    float const s = static_cast<float>(area.GetViewer().GetProportions().GetLabelWidth());
    g.setColour(colour.darker(0.4f));
    zgui::SetDefaultFont(g, std::clamp(0.5 * static_cast<double>(s), 12.0, 20.0));
    juce::Point<float> const at = area.GetLabelPosition();
    // The text is centred in a square of six label widths around the position. A label width of 30
    // gives a 180 pixel square starting 90 pixels left of and above the point, with font size 15;
    // a width of 50 would give 25 and is held at 20.
    int const side = static_cast<int>(6.0f * s);
    g.drawText(zgui::ToJuce(text),
               juce::Rectangle<int>(static_cast<int>(at.x - 3.0f * s), static_cast<int>(at.y - 3.0f * s), side, side),
               juce::Justification::centred, false);
}

bool AreaLabel::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    // The label's bare address takes a string as the new text. It is tested before the length
    // check below, which refuses addresses with no part after the root.
    if (args::IsString(message) && message.PatternMatches(rootPattern))
    {
        text = message.GetArgument(0).GetValueAsString();
        repaint();
        return true;
    }
    unsigned long const rootParts = rootPattern.GetNumPatterns();
    if (message.GetPattern().GetNumPatterns() <= rootParts || !message.GetPattern().StartsWith(rootPattern))
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(static_cast<unsigned int>(rootParts));
    bool handled = false;
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if ((m.PatternMatches("/name") || m.PatternMatches("/text")) && args::IsString(m))
    {
        text = m.GetArgument(0).GetValueAsString();
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        SetColor(zgui::GetJuceColorFrom(m));
        handled = true;
    }
    return handled;
}

zsp::OscBundle AreaLabel::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage name{zsp::OscAddressPattern(rootPattern)};
    name.Add(text);
    b.Add(std::move(name));
    // These messages are built with short addresses and prefixed together; the name message above
    // already has the full address and therefore stays out of this bundle.
    zsp::OscBundle rest;
    rest.Add(areaBoolean("/visible", isVisible()));
    rest.Add(ColourMessage("/color", colour));
    rest.PrependPattern(rootPattern);
    b.AddFlattening(rest);
    return b;
}

// ---- area ----

Area::Area(ViewerComponent& view, unsigned int i)
    : index(i), rootPattern(zsp::String("/area/") + areaNumber(i + 1)), viewer(view), label(*this)
{
    // The label was constructed before this body runs and has already read the index, root pattern
    // and viewer from this area. Those members must stay declared ahead of it.
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
    viewer.GetProportions().AddListener(this);
    addAndMakeVisible(label);
    SetColor(areaDefaultColour(i));
}

Area::~Area()
{
    viewer.GetProportions().RemoveListener(this);
    // Vertices are plain objects, not child components, so nothing but this loop and SetNumEdges
    // deletes them.
    for (unsigned long i = 0; i < vertices.Size(); ++i)
    {
        delete vertices[i];
        vertices[i] = nullptr;
    }
}

void Area::SetColor(juce::Colour const& c)
{
    if (c != borderColour)
    {
        borderColour = c;
        repaint();
    }
    // The alpha of the given colour is replaced, not scaled: a border at alpha 158 still gets a
    // filling at 0.4 × 255 = 102. Any filling colour set separately is overwritten.
    juce::Colour const inside = c.withAlpha(0.4f);
    if (inside != fillColour)
    {
        fillColour = inside;
        repaint();
    }
}

void Area::SetNumEdges(unsigned int n)
{
    unsigned long const present = vertices.Size();
    if (n == present)
        return;
    // Thrown before anything is touched, so a refused number leaves polygon, lookup and path as
    // they were.
    if (n > maxNumberOfVertices)
        throw zsp::Exception(zsp::String("too many elements. max number is ") + areaNumber(maxNumberOfVertices),
                             ZSP_HERE);
    if (n > present)
    {
        vertices.Reserve(n);
        for (unsigned long k = present; k < n; ++k)
        {
            auto* v = new AreaVertex(*this, static_cast<unsigned int>(k));
            // The angle uses the new total, so growing step by step does not space the corners
            // evenly. Going from 3 to 4 leaves the old corners at 0, 120 and 240 degrees and puts
            // the new one at 270, which is (-1, 0).
            double const a = 2.0 * juce::MathConstants<double>::pi * static_cast<double>(k) / static_cast<double>(n);
            v->SetPosition(zsp::Point3(std::sin(a), std::cos(a), 0.0));
            vertices.PushBack(v);
        }
    }
    else
    {
        for (unsigned long k = n; k < present; ++k)
            delete vertices[k];
        vertices.Resize(n);
    }
    // The lookup yields positions in the vector, so it must match the new size before another
    // vertex message arrives; otherwise it could name a deleted vertex. Position 0 answers to
    // number 1.
    verticesByNumber.Rebuild(vertices.Size(), [](unsigned long k) { return k + 1; });
    updatePositionOnScreen();
    repaint();
}

void Area::updatePositionOnScreen()
{
    zsp::Point3Array points(vertices.Size());
    for (unsigned long k = 0; k < vertices.Size(); ++k)
        points[k] = vertices[k]->GetPosition();
    // The label sits at the barycenter of the corners, computed in world coordinates and then
    // mapped to the screen. Call this after moving a vertex with SetPosition, since the vertex
    // does not notify its area.
    viewer.GetProportions().WorldToScreen(labelPosition, points.GetBarycenter());
    updatePath();
}

void Area::updatePath()
{
    path.clear();
    Proportions const& p = viewer.GetProportions();
    for (unsigned long k = 0; k < vertices.Size(); ++k)
    {
        juce::Point<float> s;
        p.WorldToScreen(s, vertices[k]->GetPosition());
        if (k == 0)
            path.startNewSubPath(s);
        else
            path.lineTo(s);
    }
    // Closing adds the edge from the last corner back to the first.
    if (!vertices.IsEmpty())
        path.closeSubPath();
    repaint();
}

void Area::WorldScreenProportionChanged() { updatePositionOnScreen(); }

void Area::resized() { label.setBounds(getLocalBounds()); }

void Area::paint(juce::Graphics& g)
{
    if (path.isEmpty())
        return;
    // The filling goes first so that the border, which is centred on the outline, stays visible
    // over its full width.
    if (fill)
    {
        g.setColour(fillColour);
        g.fillPath(path);
    }
    g.setColour(borderColour);
    g.strokePath(path, juce::PathStrokeType(borderThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool Area::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.GetPattern().StartsWith(rootPattern))
        return false;
    // The label receives the message with its full address, because it compares against its own
    // complete root; trimming happens only afterwards.
    if (label.ProcessMessage(message, flag))
        return true;
    unsigned long const rootParts = rootPattern.GetNumPatterns();
    if (message.GetPattern().GetNumPatterns() <= rootParts)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(static_cast<unsigned int>(rootParts));
    bool handled = false;
    // The tests from here on are independent rather than an else chain, so a pattern that matches
    // several addresses takes effect for each of them.
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/fill") && args::IsBoolean(m))
    {
        bool const on = args::GetBoolean(m);
        if (on != fill)
        {
            fill = on;
            repaint();
        }
        handled = true;
    }
    if (m.PatternMatches("/border/thickness") && args::IsNumber(m))
    {
        // Values outside the range are accepted and limited, not refused: 25 becomes 10 and 0
        // becomes 0.5.
        float const t = std::clamp(args::GetNumber(m), 0.5f, 10.0f);
        if (t != borderThickness)
        {
            borderThickness = t;
            repaint();
        }
        handled = true;
    }
    // The last part has to be the literal word "color", and the argument check is shared by the
    // three addresses below.
    if (m.GetPattern().GetLastPattern() == zsp::String("color") && args::IsColour(m))
    {
        if (m.PatternMatches("/color"))
        {
            SetColor(zgui::GetJuceColorFrom(m));
            handled = true;
        }
        if (m.PatternMatches("/border/color"))
        {
            // Unlike "/color", this leaves the filling alone, so border and filling can differ.
            juce::Colour const c = zgui::GetJuceColorFrom(m);
            if (c != borderColour)
            {
                borderColour = c;
                repaint();
            }
            handled = true;
        }
        if (m.PatternMatches("/fill/color"))
        {
            juce::Colour const c = zgui::GetJuceColorFrom(m);
            if (c != fillColour)
            {
                fillColour = c;
                repaint();
            }
            handled = true;
        }
    }
    if (m.PatternMatches("/vertex/number") && args::IsWholeNumber(m))
    {
        SetNumEdges(args::GetWholeNumber(m));
        handled = true;
    }
    if (m.PatternStartsWith("/vertex"))
    {
        // "/vertex/<j>/<format>": the vertex's number is the second part.
        bool moved = false;
        verticesByNumber.ForEachNamedBy(m.GetPattern(), 1, [&](unsigned long k) {
            // The vertex is called before the "or", so one that accepted the message does not keep
            // the following ones from seeing it.
            moved = vertices[k]->ProcessMessage(m, flag) || moved;
        });
        // One update after the loop covers all moved vertices, instead of remapping the path for
        // each.
        if (moved || handled)
            updatePositionOnScreen();
        handled = moved || handled;
    }
    return handled;
}

zsp::OscBundle Area::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(areaBoolean("/visible", isVisible()));
    b.Add(areaBoolean("/fill", fill));
    // Filling and border are written separately because a single "/color" would derive one from
    // the other and lose their difference.
    b.Add(ColourMessage("/fill/color", fillColour));
    b.Add(ColourMessage("/border/color", borderColour));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/border/thickness"), borderThickness));
    // The count precedes the vertex positions so that replaying the bundle in order creates the
    // vertices before moving them.
    zsp::OscMessage count{zsp::OscAddressPattern("/vertex/number")};
    count.Add(static_cast<int>(vertices.Size()));
    b.Add(std::move(count));
    // The prefix must be added before the vertices and the label join, since their messages
    // already start with the area's root and would otherwise carry it twice.
    b.PrependPattern(rootPattern);
    for (AreaVertex const* v : vertices)
        b.AddFlattening(v->GetCurrentStateAsOscBundle());
    b.AddFlattening(label.GetCurrentStateAsOscBundle());
    return b;
}

// ---- the numbered areas ----

Areas::Areas(ViewerComponent& view) : viewer(view) { setInterceptsMouseClicks(false, true); }

Areas::~Areas()
{
    // Runs while the component base is still intact, so each deleted area can remove itself from
    // this parent.
    for (unsigned long i = 0; i < areas.Size(); ++i)
    {
        delete areas[i];
        areas[i] = nullptr;
    }
}

void Areas::SetNumAreas(unsigned int n)
{
    unsigned long const present = areas.Size();
    if (n == present)
        return;
    if (n > maxNumberOfAreas)
        throw zsp::Exception(zsp::String("too many elements. max number is ") + areaNumber(maxNumberOfAreas),
                             ZSP_HERE);
    if (n > present)
    {
        areas.Reserve(n);
        for (unsigned long i = present; i < n; ++i)
        {
            auto* area = new Area(viewer, static_cast<unsigned int>(i));
            areas.PushBack(area);
            addAndMakeVisible(area);
        }
    }
    else
    {
        // Deleting a JUCE component also detaches it from its parent, so no removeChildComponent
        // call is needed. The pointers dangle until Resize drops them.
        for (unsigned long i = n; i < present; ++i)
            delete areas[i];
        areas.Resize(n);
    }
    byNumber.Rebuild(areas.Size(), [this](unsigned long i) { return areas[i]->GetIndex() + 1ul; });
    // Called by hand because this component's own size has not changed, yet new areas still need
    // bounds; an area then passes its size on to its label.
    resized();
    repaint();
}

void Areas::resized()
{
    for (Area* area : areas)
        area->setBounds(getLocalBounds());
}

bool Areas::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.PatternStartsWith("/area"))
        return false;
    bool handled = false;
    if (message.PatternMatches("/area/number") && args::IsWholeNumber(message))
    {
        SetNumAreas(args::GetWholeNumber(message));
        handled = true;
    }
    // An area answers at "/area/<n>/...": its number is the second part.
    byNumber.ForEachNamedBy(message.GetPattern(), 1, [&](unsigned long i) {
        // As with vertices, the call stands before the "or" so that an earlier success does not
        // skip later areas.
        handled = areas[i]->ProcessMessage(message, flag) || handled;
    });
    return handled;
}

zsp::OscBundle Areas::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // The number comes first so that a replay has the areas in place before their own messages
    // arrive.
    zsp::OscMessage count{zsp::OscAddressPattern("/area/number")};
    count.Add(static_cast<int>(areas.Size()));
    b.Add(std::move(count));
    for (Area const* area : areas)
        b.AddBundle(area->GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscDocumentation Areas::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/area/number"), 'u', "set the number of areas", "");
    // The [index] placeholders stand for numbers counted from 1, as in "/area/1/vertex/2/xy".
    d.Add(zsp::OscAddressPattern("/area/[index]/vertex/number"), 'u', "set the number of vertex for the i-th area", "");
    d.Add(zsp::OscAddressPattern("/area/[index]/vertex/[index]/xy"), zsp::String("nn"),
          "set position of the j-th vertex of the i-th area", "");
    d.Add(zsp::OscAddressPattern("/area/[index]/vertex/[index]/xyz"), zsp::String("nnn"),
          "set position of the j-th vertex of the i-th area", "");
    d.Add(zsp::OscAddressPattern("/area/[index]/vertex/[index]/aed"), zsp::String("nnn"),
          "set position of the j-th vertex of the i-th area", "");
    d.Add(zsp::OscAddressPattern("/area/[index]/visible"), 'b', "set visibility for the i-th area", "");
    d.Add(zsp::OscAddressPattern("/area/[index]/color"), zsp::String("[color]"), "set color for the i-th area", "");
    // Documented although an area takes its name under "/label" (the vocabulary keeps both).
    d.Add(zsp::OscAddressPattern("/area/[index]/name"), 's', "set name for the i-th area", "");
    return d;
}

} // namespace viewer
