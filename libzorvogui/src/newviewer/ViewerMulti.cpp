/*
 * Implements numbered elements made of channel points that are moved, turned and coloured as one.
 * Messages enter at Multis::ProcessMessage, which changes the number of elements itself and passes
 * the rest to the Multi named in the address; that one applies changes to the whole and offers the
 * message to its channel of the given number. Positions live in the channels alone, so the
 * barycentre is worked out anew for each use, while colour and yaw are stored in the Multi. Two
 * tables lead from numbers to array slots and must be rebuilt whenever the arrays change.
 */
#include "newviewer/ViewerMulti.h"

#include "common/ZguiCommon.h"
#include "common/ZspExceptions.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerIcons.h"
#include "newviewer/ViewerOscArguments.h"
#include "utils/ZspSvgResources.h"

#include <cmath>
#include <string>

namespace viewer
{

namespace
{

// 125/255 red, full green: the colour of a new element and of its channels.
juce::Colour multiDefaultColour() { return juce::Colour::fromFloatRGBA(0.4902f, 1.0f, 0.0f, 1.0f); }

zsp::OscMessage multiMessage(zsp::OscAddress const& root, char const* suffix)
{
    return zsp::OscMessage(zsp::OscAddressPattern(root.ToString() + zsp::String(suffix)));
}

} // namespace

// ---- channel icon ----

MultiDrawable::MultiDrawable(OneMultiVertex& owner) : vertex(owner)
{
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

MultiDrawable::~MultiDrawable() = default;

// The key passed to SharedIcon holds colour and mute state, the two values the SVG is made from.
// Anything else that changes the drawing would have to go into the key as well.
void MultiDrawable::updateSVGDrawable()
{
    juce::Colour const colour = vertex.GetColor();
    bool const muted = vertex.IsMuted();
    svgDrawable = SharedIcon(IconLook("multi", colour, muted), [&] {
        return zsp::SvgResources::GetSvgForMulti(zgui::JuceColor2ZorvoColor(colour), muted);
    });
    repaint();
}

void MultiDrawable::paint(juce::Graphics& g)
{
    float const S = static_cast<float>(vertex.GetIconSize());
    juce::Point<float> const c = vertex.GetScreenPosition();
    juce::Rectangle<float> const box(c.x - S / 2.0f, c.y - S / 2.0f, S, S);
    if (svgDrawable != nullptr)
        svgDrawable->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
    if (!vertex.IsSelected())
        return;
    g.setColour(juce::Colours::white);
    g.drawEllipse(box, 2.0f);
    if (vertex.AreCoordinatesVisible())
    {
        g.setColour(juce::Colours::black);
        zgui::SetDefaultFont(g, 10.0);
        g.drawText(vertex.GetTextFromPosition(vertex.GetPosition()),
                   juce::Rectangle<int>(static_cast<int>(c.x) - 50, static_cast<int>(c.y) + static_cast<int>(S / 2.0f),
                                        100, 20),
                   juce::Justification::centred, false);
    }
}

// ---- channel ----

OneMultiVertex::OneMultiVertex(Multi& multi, unsigned int channel)
    : ElementOnVortaViewer(multi.GetViewer(), multiVertex, channel, multi.GetIndex()), multiDrawable(*this)
{
    SetColor(multiDefaultColour(), false);
    addAndMakeVisible(multiDrawable);
    // The drawable was added last and would cover these, so they are raised again, the label above
    // the meter.
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
}

OneMultiVertex::~OneMultiVertex() = default;

void OneMultiVertex::resized()
{
    ElementOnVortaViewer::resized();
    multiDrawable.setBounds(getLocalBounds());
}

void OneMultiVertex::colorChanged() { multiDrawable.updateSVGDrawable(); }
void OneMultiVertex::editabilityChanged() { multiDrawable.updateSVGDrawable(); }
void OneMultiVertex::muteChanged() { multiDrawable.updateSVGDrawable(); }

// ---- element ----

Multi::Multi(ViewerComponent& view, unsigned int i)
    : index(i), rootPattern(zsp::String("/multi/") + zsp::String(std::to_string(i))), viewer(view),
      color(multiDefaultColour())
{
    setInterceptsMouseClicks(false, true);
    setPaintingIsUnclipped(true);
}

// The channels are owned through raw pointers. A JUCE component leaves its parent when deleted, so
// they need no removal before.
Multi::~Multi()
{
    for (unsigned long i = 0; i < vertices.Size(); ++i)
    {
        delete vertices[i];
        vertices[i] = nullptr;
    }
}

zsp::Point3Array Multi::channelPositions() const
{
    zsp::Point3Array points(vertices.Size());
    for (unsigned long i = 0; i < vertices.Size(); ++i)
        points[i] = vertices[i]->GetPosition();
    return points;
}

// Stops at the shorter of the two, so surplus points are ignored and channels without a point stay
// put.
void Multi::placeChannels(zsp::Point3Array const& points, bool notify)
{
    for (unsigned long i = 0; i < vertices.Size() && i < points.Size(); ++i)
        vertices[i]->SetPosition(points[i], notify, false);
}

zsp::Point3 Multi::GetBarycenter() const { return channelPositions().GetBarycenter(); }

// Only the element's own colour decides whether there is work to do; a channel coloured by itself
// does not count.
void Multi::SetColor(juce::Colour const& c, bool notify)
{
    if (c == color)
        return;
    color = c;
    for (OneMultiVertex* v : vertices)
        v->SetColor(c, notify);
    if (notify)
    {
        zsp::ColorRGBA const rgba = zgui::JuceColor2ZorvoColor(color);
        zsp::OscMessage m = multiMessage(rootPattern, "/color");
        m.Add(rgba.red);
        m.Add(rgba.green);
        m.Add(rgba.blue);
        m.Add(rgba.alpha);
        viewer.notifyViewerChanged(m);
    }
    repaint();
}

// Moves every channel by the same offset and so keeps the shape. Channels at (0, 1, 0) and (2, 1,
// 0) have their barycentre at (1, 1, 0); a target of (1, 3, 0) gives an offset of (0, 2, 0).
void Multi::SetBarycenterPosition(zsp::Point3 const& target, bool notify)
{
    zsp::Point3Array points = channelPositions();
    zsp::Point3 const d = target - points.GetBarycenter();
    for (zsp::Point3& p : points)
        p += d;
    placeChannels(points, notify);
    repaint();
}

// The angle is absolute, but the channels are turned by the difference to the last one. Going from
// 0 to 90 gives a delta of -90 and takes a channel from (0, 1, 0) to (1, 0, 0); sending 90 again
// gives 0 and moves nothing. Channels moved in other ways leave the stored angle as it is.
void Multi::SetRotation(double yawDegrees, bool notify)
{
    double const delta = rotation - yawDegrees;
    rotation = yawDegrees;
    zsp::Point3Array points = channelPositions();
    // About the origin, counter-clockwise for a positive delta: a growing yaw turns clockwise.
    for (zsp::Point3& p : points)
        p.RotateXY(delta * juce::MathConstants<double>::pi / 180.0);
    placeChannels(points, notify);
    repaint();
}

// The comparison comes before the clamp, so 0 on an element with no channels does nothing, while 0
// on one with three channels leaves one. A number above the maximum is cut down to it without an
// error.
void Multi::SetNumChannels(unsigned int n, bool notify)
{
    unsigned long const present = vertices.Size();
    if (n == present)
        return;
    n = std::clamp(n, 1u, maxNumberOfChannels);
    if (n > present)
    {
        vertices.Reserve(n);
        // Creates and stores the whole batch first; colour and position follow in a second loop,
        // so their notifications go out when the array has its full count. Channel numbers start
        // at 1.
        for (unsigned long j = present; j < n; ++j)
        {
            auto* v = new OneMultiVertex(*this, static_cast<unsigned int>(j + 1));
            vertices.PushBack(v);
            addAndMakeVisible(v);
        }
        // Operating mode 0 does not report where new channels start.
        bool const notifyPosition = notify && viewer.GetOperating() != ViewerComponent::operating0;
        for (unsigned long j = present; j < n; ++j)
        {
            vertices[j]->SetColor(color, notify);
            vertices[j]->SetPosition(zsp::Point3(0.0, 1.0, 0.0), notifyPosition, false);
        }
    }
    else
    {
        for (unsigned long j = n; j < present; ++j)
            delete vertices[j];
        vertices.Resize(n);
    }
    // Old entries could point past the end after a shrink, so this has to follow each change of
    // size. resized() then gives new channels their bounds.
    channelsByNumber.Rebuild(vertices.Size(), [this](unsigned long j) { return vertices[j]->GetIndexForMaxMsp(); });
    resized();
    repaint();
}

void Multi::resized()
{
    for (OneMultiVertex* v : vertices)
        v->setBounds(getLocalBounds());
}

// Draws a line from the barycentre to each channel. JUCE paints children after their parent, so
// the icons lie over the lines.
void Multi::paint(juce::Graphics& g)
{
    if (vertices.IsEmpty())
        return;
    juce::Point<float> centre;
    viewer.GetProportions().WorldToScreen(centre, GetBarycenter());
    g.setColour(color);
    for (OneMultiVertex const* v : vertices)
        g.drawLine(juce::Line<float>(centre, v->GetScreenPosition()), 1.0f);
}

bool Multi::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.GetPattern().StartsWith(rootPattern) || message.GetPattern().GetNumPatterns() < 3)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(2);
    bool const notify = !flag.IsSilent();

    // A coordinate keyword alone moves the barycentre; non-finite numbers never reach a position.
    if (m.GetPattern().GetNumPatterns() == 1 && !m.HasNonFiniteNumber())
    {
        // Starts from the current barycentre, so a message that sets one coordinate keeps the
        // other two.
        zsp::Point3 barycentre = GetBarycenter();
        if (barycentre.ProcessMessageWithoutThrow(m))
        {
            SetBarycenterPosition(barycentre, notify);
            return true;
        }
    }

    bool handled = false;
    if (args::IsWholeNumber(m) &&
        (m.PatternMatches("/numchannels") || m.PatternMatches("/channel/number") || m.PatternMatches("/numinputs")))
    {
        SetNumChannels(args::GetWholeNumber(m), notify);
        handled = true;
    }
    if (m.PatternMatches("/yaw") && args::IsNumber(m))
    {
        SetRotation(static_cast<double>(m.GetArgument(0).GetValueAsDouble()), notify);
        handled = true;
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        SetColor(zgui::GetJuceColorFrom(m), notify);
        handled = true;
    }
    if (m.PatternMatches("/mute") && args::IsBoolean(m))
    {
        bool const value = args::GetBoolean(m);
        for (OneMultiVertex* v : vertices)
            v->SetMute(value, notify);
        handled = true;
    }
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternStartsWith("/channels") && m.AllArgumentsAreNumbers())
    {
        // Lists of delays and gains are accepted but have no effect here; returning at once also
        // skips the channels below.
        zsp::String const& last = m.GetPattern().GetLastPattern();
        if (last == zsp::String("delay") || last == zsp::String("gain"))
            return true;
        // A list with a non-finite number is not taken: no position becomes NaN or infinite.
        zsp::Point3Array points = channelPositions();
        if (!m.HasNonFiniteNumber() && points.ProcessMessage(zsp::OscAddress("/channel"), zsp::OscAddress("/channels"), m))
        {
            placeChannels(points, notify);
            repaint();
            handled = true;
        }
    }
    // A channel answers at "/multi/<n>/channel/<c>/...": its number is the fourth part.
    channelsByNumber.ForEachNamedBy(message.GetPattern(), 3, [&](unsigned long j) {
        // The call stands to the left of ||, so it still runs when an earlier channel has already
        // handled the message.
        handled = vertices[j]->ProcessMessage(message, flag) || handled;
    });
    if (handled)
        repaint();
    return handled;
}

zsp::OscBundle Multi::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle own;
    zsp::OscMessage count{zsp::OscAddressPattern("/channel/number")};
    count.Add(static_cast<int>(vertices.Size()));
    own.Add(std::move(count));
    zsp::OscMessage visible{zsp::OscAddressPattern("/visible")};
    visible.Add(isVisible());
    own.Add(std::move(visible));
    own.Add(ColourMessage("/color", color));
    own.PrependPattern(rootPattern);
    // Added after the prefix: the channels' messages already carry their full address and would
    // otherwise get the root twice.
    for (OneMultiVertex const* v : vertices)
        own.AddFlattening(v->GetCurrentStateAsOscBundle());
    return own;
}

// ---- the numbered elements ----

Multis::Multis(ViewerComponent& view) : viewer(view) { setInterceptsMouseClicks(false, true); }

Multis::~Multis()
{
    for (unsigned long i = 0; i < multis.Size(); ++i)
    {
        delete multis[i];
        multis[i] = nullptr;
    }
}

// Throws above the maximum before anything has changed, where SetNumChannels would clamp; 0 is
// allowed and deletes all elements. A new element has no channels, and paints nothing, until it is
// sent their number.
void Multis::SetNumElements(unsigned int n, bool)
{
    unsigned long const present = multis.Size();
    if (n == present)
        return;
    if (n > maxNumberOfElements)
        throw zsp::Exception(zsp::String("too many elements. max number is ") +
                                 zsp::String(std::to_string(maxNumberOfElements)),
                             ZSP_HERE);
    if (n > present)
    {
        multis.Reserve(n);
        for (unsigned long i = present; i < n; ++i)
        {
            auto* multi = new Multi(viewer, static_cast<unsigned int>(i + 1));
            multis.PushBack(multi);
            addAndMakeVisible(multi);
        }
    }
    else
    {
        for (unsigned long i = n; i < present; ++i)
            delete multis[i];
        multis.Resize(n);
    }
    rebuildNumbers();
    resized();
}

// A deletion leaves the other numbers alone, so the slot cannot be worked out from the number:
// deleting 2 of 1, 2, 3 leaves 1 and 3 in slots 0 and 1.
void Multis::rebuildNumbers()
{
    byNumber.Rebuild(multis.Size(), [this](unsigned long i) { return multis[i]->GetIndex(); });
}

void Multis::resized()
{
    for (Multi* multi : multis)
        multi->setBounds(getLocalBounds());
}

bool Multis::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.PatternStartsWith("/multi"))
        return false;
    zsp::String const& last = message.GetPattern().GetLastPattern();
    if (last == zsp::String("number") && args::IsWholeNumber(message) && message.PatternMatches("/multi/number"))
    {
        SetNumElements(args::GetWholeNumber(message), !flag.IsSilent());
        return true;
    }
    // An element answers at "/multi/<n>/...": its number is the second part.
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (last == zsp::String("delete"))
    {
        // The first match is just noted and deleted after the loop, so the array does not change
        // while the table is being walked. The address must go beyond the root, as
        // "/multi/2/delete" does beyond "/multi/2".
        long found = -1;
        byNumber.ForEachNamedBy(pattern, 1, [&](unsigned long i) {
            zsp::OscAddress const& root = multis[i]->GetRootPattern();
            if (found < 0 && pattern.GetNumPatterns() > root.GetNumPatterns() && pattern.StartsWith(root))
                found = long(i);
        });
        if (found < 0)
            return false;
        delete multis[static_cast<unsigned long>(found)];
        multis.Remove(static_cast<unsigned long>(found));
        rebuildNumbers();
        return true;
    }
    bool handled = false;
    byNumber.ForEachNamedBy(pattern, 1, [&](unsigned long i) { handled = multis[i]->ProcessMessage(message, flag) || handled; });
    return handled;
}

zsp::OscBundle Multis::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage count{zsp::OscAddressPattern("/multi/number")};
    count.Add(static_cast<int>(multis.Size()));
    b.Add(std::move(count));
    // The count goes first, so a replay in order creates the elements before their own messages
    // arrive.
    for (Multi const* multi : multis)
        b.AddFlattening(multi->GetCurrentStateAsOscBundle());
    return b;
}

} // namespace viewer
