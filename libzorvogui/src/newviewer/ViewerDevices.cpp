/*
 * Draws microphones, spherical arrays and smartphones from SVG icons that are rebuilt when their
 * look changes, not when they are painted. A setter of the base element stores the new state and
 * calls a hook such as colorChanged; the hook runs updateSVGDrawable, which fetches an icon and
 * repaints. Painting then centres that icon on the element's screen position and adds the
 * selection marks. The microphone paints through a child component, the other two paint
 * themselves. The constructors set the first colour, and that call is what builds the first icon.
 */
#include "newviewer/ViewerDevices.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerIcons.h"
#include "utils/ZspSvgResources.h"

namespace viewer
{
namespace
{

juce::Font deviceTextFont() { return zgui::GetFont(zsp::String("Lucida Grande"), zsp::String("plain"), 10.0f); }

// A square of the given side centred on the element: side 63 at (479, 121) gives (447.5, 89.5, 63,
// 63). The position is in the view's coordinates, so painting relies on the element and the view
// sharing an origin.
juce::Rectangle<float> deviceIconBox(ElementOnVortaViewer const& e, float side)
{
    juce::Point<float> const c = e.GetScreenPosition();
    return {c.x - side / 2.0f, c.y - side / 2.0f, side, side};
}

void drawPositionText(juce::Graphics& g, ElementOnVortaViewer const& e, juce::Font const& font, float side,
                      juce::Colour colour)
{
    juce::Point<float> const c = e.GetScreenPosition();
    g.setColour(colour);
    g.setFont(font);
    // The box is 100 by 20, centred on x and starting at the icon's lower edge. At (479, 121) with
    // side 63 it begins at (429, 152), because 31.5 is cut to 31.
    g.drawText(e.GetTextFromPosition(e.GetPosition()),
               juce::Rectangle<int>(static_cast<int>(c.x) - 50, static_cast<int>(c.y) + static_cast<int>(side / 2.0f), 100, 20),
               juce::Justification::centred, false);
}

// The selection mark of the spherical array and the smartphone: a red frame and white text.
void drawDeviceSelection(juce::Graphics& g, ElementOnVortaViewer const& e, juce::Font const& font, float side)
{
    if (!e.IsSelected())
        return;
    g.setColour(juce::Colours::red);
    g.drawRoundedRectangle(deviceIconBox(e, side), 2.0f, 2.0f);
    drawPositionText(g, e, font, side, juce::Colours::white);
}

void drawDeviceIcon(juce::Graphics& g, ElementOnVortaViewer const& e, juce::Drawable const* icon, float side, bool turned)
{
    // Without an icon there is nothing to scale, and the drawing calls below need a real drawable.
    if (icon == nullptr)
        return;
    juce::Rectangle<float> const box = deviceIconBox(e, side);
    // The shared icon is only drawn (the toolkit's function takes it as it draws any drawable).
    if (turned)
        zgui::drawableDrawWithinAndRotate(const_cast<juce::Drawable*>(icon), g, box, juce::RectanglePlacement::centred,
                                          e.GetOrientation());
    else
        icon->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
}

} // namespace

// ---- microphone ----

MicrophoneDrawable::MicrophoneDrawable(Microphone& owner) : microphone(owner), font(deviceTextFont())
{
    // Clicks pass through to the microphone beneath, whose mouse handlers do the dragging.
    setInterceptsMouseClicks(false, false);
    setPaintingIsUnclipped(true);
}

MicrophoneDrawable::~MicrophoneDrawable() = default;

void MicrophoneDrawable::updateSVGDrawable()
{
    juce::Colour const colour = microphone.GetColor();
    svgDrawable = SharedIcon(IconLook("microphone", colour),
                             [&] { return zsp::SvgResources::GetSvgForMicrophone(zgui::JuceColor2ZorvoColor(colour)); });
    repaint();
}

void MicrophoneDrawable::paint(juce::Graphics& g)
{
    double const e = microphone.GetViewer().GetEmphasis().GetEmphasisFactor(microphone);
    // Emphasis scales the icon, the ring and the text offset together, because all three take this
    // side: 63 × 1.7 gives about 107.
    float const side = static_cast<float>(microphone.GetIconSize()) * static_cast<float>(e);
    drawDeviceIcon(g, microphone, svgDrawable.get(), side, false);
    if (!microphone.IsSelected())
        return;
    g.setColour(juce::Colours::white);
    g.drawEllipse(deviceIconBox(microphone, side), 2.0f);
    if (microphone.AreCoordinatesVisible())
        drawPositionText(g, microphone, font, side, juce::Colours::black);
}

Microphone::Microphone(ViewerComponent& view, unsigned int i)
    : ElementOnVortaViewer(view, microphone, i), microphoneDrawable(*this)
{
    // Made here rather than in the base constructor, where a virtual call would not yet reach this
    // class's colorChanged.
    SetColor(juce::Colours::black, false);
    addAndMakeVisible(microphoneDrawable);
    // The drawable was added after the vumeter, so the vumeter has to be raised again to stay
    // above the icon.
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
}

Microphone::~Microphone() = default;

void Microphone::resized()
{
    ElementOnVortaViewer::resized();
    microphoneDrawable.setBounds(getLocalBounds());
}

void Microphone::colorChanged() { microphoneDrawable.updateSVGDrawable(); }

// ---- spherical array ----

Eigenmike::Eigenmike(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, eigenmike, i), font(deviceTextFont())
{
    SetColor(juce::Colours::black, false);
    if (label != nullptr)
        label->toFront(false);
    setBufferedToImage(false);
    setPaintingIsUnclipped(true);
}

Eigenmike::~Eigenmike()
{
    svgDrawableBehind.reset();
    svgDrawableTop.reset();
}

void Eigenmike::updateSVGDrawable()
{
    zsp::ColorRGBA const c = zgui::JuceColor2ZorvoColor(color);
    // Both icons are made at once, so a change of view point needs no rebuild: paint picks one of
    // the two.
    svgDrawableTop = SharedIcon(IconLook("eigenmike top", color), [&] { return zsp::SvgResources::GetSvgForEigenmikeTop(c); });
    svgDrawableBehind =
        SharedIcon(IconLook("eigenmike behind", color), [&] { return zsp::SvgResources::GetSvgForEigenmikeBehind(c); });
    repaint();
}

void Eigenmike::colorChanged() { updateSVGDrawable(); }

void Eigenmike::paint(juce::Graphics& g)
{
    float const side = static_cast<float>(GetIconSize());
    bool const top = viewer.GetProportions().GetViewPoint() == ViewPoint::xy;
    drawDeviceIcon(g, *this, top ? svgDrawableTop.get() : svgDrawableBehind.get(), side, top);
    drawDeviceSelection(g, *this, font, side);
}

// ---- smartphone ----

Smartphone::Smartphone(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, phone, i), font(deviceTextFont())
{
    SetColor(juce::Colour::fromFloatRGBA(0.0f, 0.0f, 0.0f, 1.0f), false);
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
}

Smartphone::~Smartphone() { svgDrawable.reset(); }

void Smartphone::updateSVGDrawable()
{
    // SetMute stores the flag before calling muteChanged, so this reads the new value. It goes
    // into the look as well as the SVG, so muted and unmuted are two different looks.
    iconMuted = mute;
    svgDrawable = SharedIcon(IconLook("phone", color, mute), [this] {
        return zsp::SvgResources::GetSvgForSmartphone(zgui::JuceColor2ZorvoColor(color), mute);
    });
    repaint();
}

void Smartphone::colorChanged() { updateSVGDrawable(); }
void Smartphone::editabilityChanged() { updateSVGDrawable(); }
void Smartphone::muteChanged() { updateSVGDrawable(); }

void Smartphone::paint(juce::Graphics& g)
{
    float const side = static_cast<float>(GetIconSize());
    drawDeviceIcon(g, *this, svgDrawable.get(), side, viewer.GetProportions().GetViewPoint() == ViewPoint::xy);
    drawDeviceSelection(g, *this, font, side);
}

} // namespace viewer
