/*
 * Lays out and paints the rotary knob and its captioned variant. The slider installs its own
 * LookAndFeel member, and JUCE then calls back into it for the value box, the layout and the
 * painting. Geometry and angles come from the constructor's slider settings, while colours are
 * looked up on the slider at paint time. The member has to be detached again before it is
 * destroyed.
 */
#include "widgets/ZguiWidgetsRotarySlider.h"

#include "common/ZguiCommon.h"

#include <algorithm>

namespace widgets
{

RotarySlider::LookAndFeel::LookAndFeel()
{
    // An alpha of 0 keeps the colour but makes it invisible, here and for the value box's
    // background and outline.
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xffbdbdbd).withAlpha(0.0f));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff545454));
    setColour(juce::Slider::thumbColourId, juce::Colour(0xff545454));
    setColour(juce::Slider::trackColourId, juce::Colour(0x7fffffff));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::black);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xffdbdbdb).withAlpha(0.0f));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0xffdbdbdb).withAlpha(0.0f));
}

void RotarySlider::LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                                 float position, float startAngle, float endAngle,
                                                 juce::Slider& slider)
{
    // Integer halves decide the style: a 10-pixel knob has R = 5 and gets the full drawing, a
    // 9-pixel one has R = 4 and becomes a ring.
    int const R = std::min(width / 2, height / 2);
    float const r = static_cast<float>(R);
    float const cx = static_cast<float>(x) + 0.5f * static_cast<float>(width);
    float const cy = static_cast<float>(y) + 0.5f * static_cast<float>(height);
    float const d = 2.0f * r;
    // position runs from 0 to 1. With the constructor's angles 0.5 gives 2 pi, so the pointer
    // stands straight up.
    float const angle = startAngle + position * (endAngle - startAngle);
    bool const enabled = slider.isEnabled();
    bool const hot = slider.isMouseOverOrDragging(false) && enabled;
    juce::Colour const grey(0x80808080);
    juce::Colour const fill = slider.findColour(juce::Slider::rotarySliderFillColourId);
    // Shapes are built around the origin pointing up, so the rotation must come before the move to
    // the centre.
    juce::AffineTransform const place = juce::AffineTransform::rotation(angle).translated(cx, cy);

    if (R < 5)
    {
        g.setColour(enabled ? fill.withAlpha(hot ? 1.0f : 0.7f) : grey);
        juce::Path ring;
        ring.addEllipse(-0.4f * d, -0.4f * d, 0.8f * d, 0.8f * d);
        juce::Path knob;
        // Ring and pointer share one path and one fill, so the translucent colour is not blended
        // twice where they overlap. For R = 4, d is 8: the ring is 6.4 wide with a 0.8 stroke, the
        // pointer 1.6 thick.
        juce::PathStrokeType(0.1f * d).createStrokedPath(knob, ring, juce::AffineTransform(), 1.0f);
        knob.addLineSegment(juce::Line<float>(0.0f, 0.0f, 0.0f, -r), 0.2f * d);
        g.fillPath(knob, place);
        return;
    }

    float const rx = cx - r, ry = cy - r;
    juce::Colour colour = enabled ? fill.withAlpha(hot ? 1.0f : 0.6f) : grey;
    g.setColour(colour);
    juce::Path arc;
    // The value band runs from the start angle to the current one and is empty at position 0. Its
    // inner edge is at 0.77 of the radius, 15.4 for R = 20.
    arc.addPieSegment(rx, ry, d, d, startAngle, angle, 0.77f);
    g.fillPath(arc);

    // A fill colour with alpha 0 gets a black pointer; the band has already been painted by now
    // and is not affected.
    if (fill.isTransparent())
        colour = juce::Colours::black.withAlpha(hot ? 1.0f : 0.6f);
    g.setColour(colour);
    juce::Path pointer;
    pointer.startNewSubPath(0.0f, 0.0f);
    pointer.lineTo(0.0f, -r);
    pointer.closeSubPath();
    pointer.applyTransform(place);
    g.strokePath(pointer, juce::PathStrokeType(enabled ? 1.6f : 0.7f));

    g.setColour(enabled ? slider.findColour(juce::Slider::rotarySliderOutlineColourId) : grey);
    juce::Path outline;
    // Spans the whole range whatever the value, and is drawn last so that it lies over the band.
    outline.addPieSegment(rx, ry, d, d, startAngle, endAngle, 0.77f);
    outline.closeSubPath();
    g.strokePath(outline, juce::PathStrokeType(enabled ? 1.2f : 0.3f));
}

juce::Label* RotarySlider::LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The JUCE slider takes ownership of the returned label.
    return CreateSliderValueLabel(slider, zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f), "n");
}

juce::Font RotarySlider::LookAndFeel::getSliderPopupFont(juce::Slider&)
{
    return zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 13.0f);
}

juce::Slider::SliderLayout RotarySlider::LookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout = juce::LookAndFeel_V2::getSliderLayout(slider);
    // A reference into the layout, so trimming it changes what is returned.
    juce::Rectangle<int>& knob = layout.sliderBounds;
    // Each cut is limited to what is left, so the size cannot go below zero. A width of 6 loses 4
    // on the left and the remaining 2 on the right.
    knob.removeFromLeft(std::min(4, knob.getWidth()));
    knob.removeFromRight(std::min(4, knob.getWidth()));
    knob.removeFromTop(std::min(4, knob.getHeight()));
    knob.removeFromBottom(std::min(4, knob.getHeight()));
    return layout;
}

RotarySlider::RotarySlider(unsigned int valueBoxWidth)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::TextBoxBelow, false, static_cast<int>(valueBoxWidth), 14);
    // JUCE measures clockwise from the top: 1.15 pi is 207 degrees, lower left, and 2.85 pi is 513
    // degrees, lower right after passing the top. The last argument stops a drag at the ends
    // instead of letting it wrap round.
    setRotaryParameters(juce::MathConstants<float>::pi * 1.15f, juce::MathConstants<float>::pi * 2.85f, true);
    setPopupMenuEnabled(true);
    setLookAndFeel(&lookAndFeel);
}

// Members are destroyed before the juce::Slider base, which must not keep a pointer to the
// look-and-feel by then.
RotarySlider::~RotarySlider() { setLookAndFeel(nullptr); }

RotarySliderWithLabel::RotarySliderWithLabel(unsigned int valueBoxWidth)
    : RotarySlider(valueBoxWidth), label(zsp::String())
{
    label.SetFont(juce::Font(zgui::ToJuce(zgui::GetInstalledTypefaceName(zsp::String("Lucida Grande"))), 11.0f,
                             juce::Font::plain));
    label.setBorderSize(juce::BorderSize<int>(2, 1, 0, 1));
    label.setJustificationType(juce::Justification::centredBottom);
    // false places the caption above the knob, not to its left. It follows the knob and lives in
    // the knob's parent, so a layout has to leave room above.
    label.attachToComponent(this, false);
}

RotarySliderWithLabel::~RotarySliderWithLabel() = default;

// Listeners of the label are not told about a caption set here.
void RotarySliderWithLabel::SetLabel(zsp::String const& text) { label.SetText(text, false); }
void RotarySliderWithLabel::SetLabelFont(juce::Font const& font) { label.SetFont(font); }

} // namespace widgets
