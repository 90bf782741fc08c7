/*
 * Paints an element's text and level bar and handles the OSC messages addressed to them. Neither
 * object stores geometry: paint asks the element for icon size and screen position, so a change of
 * the view's proportions needs just a repaint and, for the label, a new font height. Both register
 * with the proportions in the constructor and unregister through the element in the destructor, so
 * element and viewer must still exist then. Incoming addresses are checked against the object's
 * root, shortened by its number of parts and matched on the rest; false means not handled.
 */
#include "newviewer/ViewerElementLabel.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerElement.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{

juce::Colour labelColourOf(ElementOnVortaViewer::Type type)
{
    switch (type)
    {
    case ElementOnVortaViewer::speaker:
    case ElementOnVortaViewer::eigenmike:
    case ElementOnVortaViewer::microphone: return juce::Colours::white;
    default: return juce::Colours::black;
    }
}

float labelMinimumHeightOf(ElementOnVortaViewer::Type type)
{
    switch (type)
    {
    case ElementOnVortaViewer::speaker:
    case ElementOnVortaViewer::subwoofer:
    case ElementOnVortaViewer::eigenmike:
    case ElementOnVortaViewer::microphone: return 15.0f;
    case ElementOnVortaViewer::anchor: return 10.0f;
    default: return 12.0f;
    }
}

zsp::OscAddress labelChildAddress(zsp::OscAddress const& root, char const* suffix)
{
    return zsp::OscAddress(root.ToString() + zsp::String(suffix));
}

} // namespace

// ---- label ----

LabelForElementOnVortaViewer::LabelForElementOnVortaViewer(ElementOnVortaViewer& e)
    : element(e), rootPattern(labelChildAddress(e.GetRootPattern(), "/label")),
      namePattern(labelChildAddress(e.GetRootPattern(), "/name")), text(std::to_string(e.GetIndexForMaxMsp())),
      color(labelColourOf(e.GetType())), font(zgui::GetFont(zsp::String("Arial"), zsp::String("bold"), 12.0f)),
      minFontHeight(labelMinimumHeightOf(e.GetType()))
{
    element.GetViewer().GetProportions().AddListener(this);
    setBufferedToImage(false);
    setPaintingIsUnclipped(true);
    // The label lies over the element with the same bounds, so it would otherwise take the clicks
    // meant for the element.
    setInterceptsMouseClicks(false, false);
}

LabelForElementOnVortaViewer::~LabelForElementOnVortaViewer()
{
    element.GetViewer().GetProportions().RemoveListener(this);
}

void LabelForElementOnVortaViewer::SetLabel(zsp::String const& t)
{
    if (t == text)
        return;
    text = t;
    repaint();
}

void LabelForElementOnVortaViewer::SetColor(juce::Colour const& c, bool notify)
{
    if (c == color)
        return;
    // Stored before the message is built, so listeners receive the new colour.
    color = c;
    if (notify)
        element.GetViewer().notifyViewerChanged(ColourMessage((rootPattern.ToString() + zsp::String("/color")).c_str(), color));
    repaint();
}

void LabelForElementOnVortaViewer::WorldScreenProportionChanged()
{
    float const h = static_cast<float>(element.GetIconSize()) * 0.5f;
    // Half the icon size, kept between the kind's minimum and 20. For a speaker (minimum 15), an
    // icon of 24 gives 12, raised to 15; 36 gives 18; 60 gives 30, cut to 20. The height is set
    // even while hidden, so the text has the right size when shown again.
    font.setHeight(minFontHeight > h ? minFontHeight : std::min(maxFontHeight, h));
    if (isVisible())
        repaint();
}

// Both boxes are derived from the element's screen position. With an icon of 20 at (100, 50), an
// anchor gets a 60 by 60 square from (73, 23), its centre 3 pixels right of and below the
// position; other kinds get 160 by 40 from (20, 30), centred on it.
juce::Rectangle<int> LabelForElementOnVortaViewer::GetTextBox() const
{
    int const S = element.GetIconSize();
    juce::Point<float> const p = element.GetScreenPosition();
    if (element.GetType() == ElementOnVortaViewer::anchor)
    {
        int const s = 3 * S;
        return {static_cast<int>(p.x) + 3 - s / 2, static_cast<int>(p.y) + 3 - s / 2, s, s};
    }
    float const s = static_cast<float>(S);
    return {static_cast<int>(p.x - 4.0f * s), static_cast<int>(p.y - s), 8 * S, 2 * S};
}

void LabelForElementOnVortaViewer::paint(juce::Graphics& g)
{
    g.setColour(color);
    g.setFont(font);
    if (element.GetType() == ElementOnVortaViewer::anchor)
        g.drawText(zgui::ToJuce(text), GetTextBox(), justification, false);
    else
        g.drawFittedText(zgui::ToJuce(text), GetTextBox(), justification, 2, 0.0f);
}

bool LabelForElementOnVortaViewer::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const& flag)
{
    bool const underLabel = m.GetPattern().StartsWith(rootPattern);
    bool const underName = m.GetPattern().StartsWith(namePattern);
    if (!underLabel && !underName)
        return false;
    unsigned long const parts = m.GetPattern().GetNumPatterns();
    // Counted on the "/label" root but valid for "/name" too, as both add one part to the same
    // element root.
    unsigned long const ownParts = rootPattern.GetNumPatterns();
    // The bare address with a string sets the text directly.
    if (parts == ownParts && args::IsString(m))
    {
        SetLabel(m.GetArgument(0).GetValueAsString());
        return true;
    }
    // A bare address without a string ends here, since trimming would leave no part to match.
    if (parts <= ownParts)
        return false;
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(static_cast<unsigned int>(ownParts));
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        setVisible(args::GetBoolean(rest));
        return true;
    }
    if ((rest.PatternMatches("/name") || rest.PatternMatches("/text")) && args::IsString(rest))
    {
        SetLabel(rest.GetArgument(0).GetValueAsString());
        return true;
    }
    if (rest.PatternMatches("/color") && args::IsColour(rest))
    {
        // A silent message still changes and repaints the colour; it just isn't reported to the
        // view's listeners.
        SetColor(zgui::GetJuceColorFrom(rest), !flag.IsSilent());
        return true;
    }
    if (rest.PatternMatches("/justification") && args::IsString(rest))
    {
        juce::Justification const j(zgui::GetJustificationFromString(rest.GetArgument(0).GetValueAsString()));
        if (j != justification)
        {
            justification = j;
            repaint();
        }
        return true;
    }
    return false;
}

// Reports under "/label" alone, starting with the bare text message; each address used here has
// its own branch in ProcessMessage.
zsp::OscBundle LabelForElementOnVortaViewer::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage bare{zsp::OscAddressPattern(rootPattern)};
    bare.Add(text);
    b.Add(std::move(bare));
    zsp::OscMessage visible{zsp::OscAddressPattern(labelChildAddress(rootPattern, "/visible"))};
    visible.Add(isVisible());
    b.Add(std::move(visible));
    b.Add(ColourMessage((rootPattern.ToString() + zsp::String("/color")).c_str(), color));
    zsp::OscMessage j{zsp::OscAddressPattern(labelChildAddress(rootPattern, "/justification"))};
    j.Add(zgui::GetJustificationAsString(static_cast<juce::Justification::Flags>(justification.getFlags())));
    b.Add(std::move(j));
    return b;
}

// ---- level meter ----

VumeterForElementOnVortaViewer::VumeterForElementOnVortaViewer(ElementOnVortaViewer& e)
    : element(e), rootPattern("/")
{
    // Replaces the "/" start value, so the meter has its real address before it can receive
    // messages.
    updateRootOscPattern();
    element.GetViewer().GetProportions().AddListener(this);
    setInterceptsMouseClicks(false, false);
}

VumeterForElementOnVortaViewer::~VumeterForElementOnVortaViewer()
{
    element.GetViewer().GetProportions().RemoveListener(this);
}

// Derived from the element's current root, so it has to be called again whenever that root
// changes.
void VumeterForElementOnVortaViewer::updateRootOscPattern()
{
    rootPattern = labelChildAddress(element.GetRootPattern(), "/vumeter");
}

void VumeterForElementOnVortaViewer::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

void VumeterForElementOnVortaViewer::SetLevel(float decibels)
{
    float const limited = std::clamp(decibels, -60.0f, 6.0f);
    // The cast drops the fraction towards zero: −10.2 to −10.9 stays at −10 and draws nothing,
    // while −11.1 repaints. The exact level is stored either way, so GetLevel and the reported
    // state stay precise.
    bool const crossed = static_cast<int>(limited) != static_cast<int>(level);
    level = limited;
    if (crossed)
        repaint();
}

void VumeterForElementOnVortaViewer::paint(juce::Graphics& g)
{
    float const R = static_cast<float>(element.GetIconSize());
    juce::Point<float> const p = element.GetScreenPosition();
    float const half = R * 0.5f;
    float const x = p.x + half + 2.0f;
    float const top = p.y - half;
    float const bottom = p.y + half;
    // Maps −60 … 6 dB onto 0 … R: −27 dB is 33 of 66, so an icon of 40 fills 20 pixels. The dark
    // part takes the remaining height from the top, and the two meet without overlapping.
    float const filled = (level + 60.0f) / 66.0f * R;
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRect(juce::Rectangle<float>(x, top, 5.0f, R - filled));
    if (level > -60.0f)
    {
        // The gradient spans the whole bar, not the filled part, so a given height keeps its
        // colour as the level moves. The stops at 0.7391 and 0.8696 correspond to about −11.2 and
        // −2.6 dB.
        juce::ColourGradient gradient(juce::Colour::fromFloatRGBA(0.25f, 1.0f, 0.0f, 1.0f), x, bottom,
                                      juce::Colour(248, 36, 26), x, top, false);
        gradient.addColour(0.7391, juce::Colour(250, 221, 25));
        gradient.addColour(0.8696, juce::Colour(249, 148, 26));
        g.setGradientFill(gradient);
        g.fillRect(juce::Rectangle<float>(x, bottom - filled, 5.0f, filled));
    }
}

bool VumeterForElementOnVortaViewer::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    unsigned long const ownParts = rootPattern.GetNumPatterns();
    // Unlike the label, the meter accepts nothing at its bare address; a level must come under
    // "/level".
    if (!m.GetPattern().StartsWith(rootPattern) || m.GetPattern().GetNumPatterns() <= ownParts)
        return false;
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(static_cast<unsigned int>(ownParts));
    if (rest.PatternMatches("/level") && args::IsNumber(rest))
    {
        SetLevel(args::GetNumber(rest));
        return true;
    }
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        setVisible(args::GetBoolean(rest));
        return true;
    }
    return false;
}

zsp::OscBundle VumeterForElementOnVortaViewer::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage visible{zsp::OscAddressPattern("/visible")};
    visible.Add(isVisible());
    b.Add(std::move(visible));
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/level"), level));
    // The messages above carry short addresses; this puts the meter's current root in front of
    // them in one step.
    b.PrependPattern(rootPattern);
    return b;
}

} // namespace viewer
