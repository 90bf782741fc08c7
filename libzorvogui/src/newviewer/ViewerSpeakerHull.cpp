/*
 * Draws the convex hull of the speakers' positions as a closed outline, filled if wanted, in the
 * view from above. The vertices are cached in world coordinates: reports about speakers only mark
 * them stale and ask for a repaint, and the next paint computes them again. Showing the hull
 * registers it with the view and its proportions, hiding it takes it out again. Its settings are
 * read and dumped as OSC messages under /speakerhull.
 */
#include "newviewer/ViewerSpeakerHull.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerOscArguments.h"

namespace viewer
{
namespace
{

// Goes by the address alone, so a speaker message that moves nothing also makes the hull stale;
// that costs one more computation but never a wrong outline.
bool isSpeakerAddress(zsp::OscMessage const& m)
{
    return m.PatternStartsWith("/speaker") || m.PatternStartsWith("/speakers");
}

// The hull hears the view's reports through this small receiver while it is visible.
class HullChanges : public ViewerComponentListener
{
public:
    explicit HullChanges(SpeakerHull& h) : hull(h) {}
    void ViewerChanged(ViewerComponent&, zsp::OscMessage const& m) override { hull.speakersMayHaveChanged(m); }
    void ViewerChanged(ViewerComponent&, zsp::OscBundle const& b) override { hull.speakersMayHaveChanged(b); }

private:
    SpeakerHull& hull;
};

} // namespace

// Registers only for its own visibility changes. A JUCE component starts hidden, so joining the
// view's listeners is left to componentVisibilityChanged.
SpeakerHull::SpeakerHull(ViewerComponent& v) : viewer(v), changes(std::make_unique<HullChanges>(*this))
{
    // The hull lets clicks through, so it never takes the mouse from what lies beneath it.
    setInterceptsMouseClicks(false, false);
    addComponentListener(this);
}

SpeakerHull::~SpeakerHull()
{
    removeComponentListener(this);
    viewer.GetProportions().RemoveListener(this);
    // Only a visible hull is in the view's listener list (the view hides it before its own
    // members go, so the list is never touched after its destruction).
    if (isVisible())
        viewer.RemoveViewerListener(changes.get());
}

// JUCE calls this only when the visibility really changes, so adding and removing stay paired.
void SpeakerHull::componentVisibilityChanged(juce::Component&)
{
    if (isVisible())
    {
        // A hidden hull hears no reports, so speakers may have moved since the vertices were
        // computed.
        stale = true;
        viewer.GetProportions().AddListener(this);
        viewer.AddViewerListener(changes.get());
    }
    else
    {
        viewer.GetProportions().RemoveListener(this);
        viewer.RemoveViewerListener(changes.get());
    }
}

// Zooming or panning leaves the world positions as they are; paint projects them anew, so the
// vertices need not become stale.
void SpeakerHull::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

void SpeakerHull::speakersMayHaveChanged(zsp::OscMessage const& m)
{
    if (isVisible() && isSpeakerAddress(m))
    {
        stale = true;
        repaint();
    }
}

void SpeakerHull::speakersMayHaveChanged(zsp::OscBundle const& b)
{
    if (!isVisible())
        return;
    // One speaker message is enough, so the search ends at the first. Elements without a message
    // are passed over.
    for (auto const& e : b.Flattened())
        if (e.GetMessage() != nullptr && isSpeakerAddress(*e.GetMessage()))
        {
            stale = true;
            repaint();
            return;
        }
}

// Called from paint only, so any number of speaker reports between two paints costs a single
// computation.
void SpeakerHull::updateSpeakersHull()
{
    if (!stale)
        return;
    zsp::Point3Array positions;
    Speakers& speakers = viewer.GetSpeakers();
    for (unsigned long i = 0; i < speakers.GetNumElements(); ++i)
        positions.PushBack(speakers.GetElement(i).GetPosition());
    vertices = positions.GetConvexHull2D();
    stale = false;
}

void SpeakerHull::paint(juce::Graphics& g)
{
    Proportions const& p = viewer.GetProportions();
    // Returns before the update, so in other views the hull stays stale until it is next painted
    // from above.
    if (p.GetViewPoint() != ViewPoint::xy)
        return;
    updateSpeakersHull();
    if (vertices.Size() == 0)
        return;
    juce::Path outline;
    for (unsigned long i = 0; i < vertices.Size(); ++i)
    {
        juce::Point<float> s;
        p.WorldToScreen(s, vertices[i]);
        if (i == 0)
            outline.startNewSubPath(s);
        else
            outline.lineTo(s);
    }
    outline.closeSubPath();
    g.setColour(colour);
    g.strokePath(outline, juce::PathStrokeType(2.0f));
    // The fill comes after the line, and so covers the inner half of its 2-pixel width.
    if (filled)
    {
        g.setColour(fillColour);
        g.fillPath(outline);
    }
}

// Takes /speakerhull/fill/color, for example, as /fill/color once the first part is trimmed. The
// bare /speakerhull, an unknown address or an argument of the wrong type returns false and changes
// nothing.
bool SpeakerHull::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    if (message.GetPattern().GetNumPatterns() < 2 || !message.PatternStartsWith("/speakerhull"))
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        // A real change goes on to componentVisibilityChanged, which does the registering.
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        colour = zgui::GetJuceColorFrom(m);
        repaint();
        handled = true;
    }
    if (m.PatternStartsWith("/fill"))
    {
        if (m.PatternMatches("/fill/color") && args::IsColour(m))
        {
            fillColour = zgui::GetJuceColorFrom(m);
            repaint();
            handled = true;
        }
        if (m.PatternMatches("/fill") && args::IsBoolean(m))
        {
            filled = args::GetBoolean(m);
            repaint();
            handled = true;
        }
    }
    // The vertices of a dump come back without effect.
    return handled || m.PatternStartsWith("/vertex");
}

zsp::OscBundle SpeakerHull::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage visible{zsp::OscAddressPattern("/visible")};
    visible.Add(isVisible());
    b.Add(std::move(visible));
    b.Add(ColourMessage("/color", colour));
    zsp::OscMessage fill{zsp::OscAddressPattern("/fill")};
    fill.Add(filled);
    b.Add(std::move(fill));
    b.Add(ColourMessage("/fill/color", fillColour));
    // Being const, the dump cannot recompute the hull, so it leaves the vertices out while they
    // are stale, for instance between showing the hull and its first paint from above.
    if (isVisible() && !stale)
    {
        zsp::OscMessage number{zsp::OscAddressPattern("/vertex/number")};
        number.Add(static_cast<unsigned int>(vertices.Size()));
        b.Add(std::move(number));
        // Addresses count from 1: vertices[0] goes out as /speakerhull/vertex/1 once the prefix is
        // added below.
        for (unsigned long i = 0; i < vertices.Size(); ++i)
            b.Add(vertices[i].CreateOscMessage(zsp::Coordinates::Format::Xyz,
                                               zsp::String("/vertex/") + zsp::String(std::to_string(i + 1))));
    }
    b.PrependPattern(zsp::OscAddress("/speakerhull"));
    return b;
}

// Lists the settings only; the vertex messages, accepted without effect, are left out.
zsp::OscDocumentation SpeakerHull::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/color"), zsp::String("[color]"), "set the hull color", "");
    d.Add(zsp::OscAddressPattern("/visible"), 'b', "set the visibility of the hull", "");
    d.Add(zsp::OscAddressPattern("/fill/color"), zsp::String("[color]"), "set the hull interior color", "");
    d.Add(zsp::OscAddressPattern("/fill"), 'b', "fill the hull", "");
    return d.WithPatternPrepended("/speakerhull");
}

} // namespace viewer
