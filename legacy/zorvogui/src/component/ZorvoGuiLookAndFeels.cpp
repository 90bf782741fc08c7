/*
 * Draws the widgets that both look-and-feels share, and the rotary slider of V3. The free
 * functions at the top build colours, outlines and glossy fills; the template's overrides choose
 * sizes and states from the widget and hand the drawing to them. A toggle button goes through the
 * tick box to the glass box, and a bar slider goes through the shiny shape. No drawing state is
 * kept between calls, so what a paint shows depends on its arguments, the widget's state and its
 * colours. The template bodies are compiled here for the two bases instantiated at the end.
 */
#include "component/ZorvoGuiLookAndFeels.h"

#include <algorithm>
#include <cmath>

namespace legacy {
namespace zorvogui {

// The pressed state is tested before the hover state because both are usually true together; a
// pressed button under the mouse gets 0.2, not 0.1. The saturation factor has no visible effect on
// a pure grey, whose saturation is zero.
juce::Colour CreateBaseColour(juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver, bool isButtonDown) {
    const juce::Colour base = colour.withMultipliedSaturation(hasKeyboardFocus ? 1.3f : 0.9f);
    if (isButtonDown)
        return base.contrasting(0.2f);
    if (isMouseOver)
        return base.contrasting(0.1f);
    return base;
}

// Runs clockwise from the left end of the top edge. The corner size should be at most half the
// width and half the height, or opposite arcs would overlap; DrawShinyButtonShape limits it before
// calling. The flags are passed bottom left before bottom right, while the path visits bottom
// right first.
void CreateRoundedPath(juce::Path& path, float x, float y, float w, float h, float c, bool curveTopLeft,
                       bool curveTopRight, bool curveBottomLeft, bool curveBottomRight) {
    // addArc takes the bounding box of the full circle, so each corner needs a square of twice the
    // corner size.
    const float d = 2.0f * c;
    const float pi = juce::MathConstants<float>::pi;
    if (curveTopLeft) {
        path.startNewSubPath(x, y + c);
        // JUCE measures arc angles clockwise from twelve o'clock: 1.5 pi is the left side and 2 pi
        // the top, so this arc joins the left edge to the top edge.
        path.addArc(x, y, d, d, 1.5f * pi, 2.0f * pi);
    } else {
        path.startNewSubPath(x, y);
    }
    if (curveTopRight) {
        path.lineTo(x + w - c, y);
        path.addArc(x + w - d, y, d, d, 0.0f, 0.5f * pi);
    } else {
        path.lineTo(x + w, y);
    }
    if (curveBottomRight) {
        path.lineTo(x + w, y + h - c);
        path.addArc(x + w - d, y + h - d, d, d, 0.5f * pi, pi);
    } else {
        path.lineTo(x + w, y + h);
    }
    if (curveBottomLeft) {
        path.lineTo(x + c, y + h);
        path.addArc(x, y + h - d, d, d, pi, 1.5f * pi);
    } else {
        path.lineTo(x, y + h);
    }
    // Closing draws the left edge, from the bottom left corner back up to the starting point.
    path.closeSubPath();
}

void DrawShinyButtonShape(juce::Graphics& g, float x, float y, float w, float h, float maxCornerSize,
                          const juce::Colour& baseColour, float strokeThickness, bool flatOnLeft, bool flatOnRight,
                          bool flatOnTop, bool flatOnBottom) {
    // A bar slider at its minimum arrives here with a width of 0 and draws nothing, which also
    // keeps zero or negative sizes away from the path code below.
    if (w <= strokeThickness * 1.1f || h <= strokeThickness * 1.1f)
        return;
    // A large corner size is cut to half the shorter side: 8 on a 10 x 30 shape becomes 5.
    const float cs = std::min({maxCornerSize, w * 0.5f, h * 0.5f});
    juce::Path outline;
    // A corner is rounded only if neither of the two sides meeting there is flat, so flatOnLeft
    // alone still leaves both right corners round.
    CreateRoundedPath(outline, x, y, w, h, cs, !(flatOnLeft || flatOnTop), !(flatOnRight || flatOnTop),
                      !(flatOnLeft || flatOnBottom), !(flatOnRight || flatOnBottom));
    juce::ColourGradient cg(baseColour, 0.0f, y, baseColour.overlaidWith(juce::Colour(0x070000ffu)), 0.0f, y + h,
                            false);
    // The stops at 0.5 and 0.51 almost coincide, which makes a hard edge at mid height: a light
    // tint above it, a faint blue one below. Moving them apart would blur the gloss.
    cg.addColour(0.5, baseColour.overlaidWith(juce::Colour(0x33ffffffu)));
    cg.addColour(0.51, baseColour.overlaidWith(juce::Colour(0x110000ffu)));
    g.setGradientFill(cg);
    g.fillPath(outline);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(outline, juce::PathStrokeType(strokeThickness));
}

void DrawGlassBox(juce::Graphics& g, float x, float y, float size, const juce::Colour& colour,
                  float outlineThickness) {
    // Written as a negated comparison so that a NaN also returns. Zero and negative sizes from
    // very low widgets stop here as well, since the outlines passed by drawTickBox are positive.
    if (!(outlineThickness < size))
        return;
    juce::Path p;
    p.addRectangle(x, y, size, size);

    // Fades from a pale mix at the top to the plain colour at the bottom. The upper stops are laid
    // over white and are opaque, while the bottom keeps the colour's own alpha, so a disabled,
    // half-transparent box lets the background through there.
    juce::ColourGradient body(juce::Colours::white.overlaidWith(colour.withMultipliedAlpha(0.3f)), 0.0f, y, colour,
                              0.0f, y + size, false);
    body.addColour(0.4, juce::Colours::white.overlaidWith(colour));
    g.setGradientFill(body);
    g.fillPath(p);

    // The highlight is fully transparent from 30% of the size downwards, while the rectangle
    // reaches 45%, so its lower edge does not show.
    juce::ColourGradient highlight(juce::Colours::white, 0.0f, y + size * 0.06f, juce::Colours::transparentWhite,
                                   0.0f, y + size * 0.3f, false);
    g.setGradientFill(highlight);
    g.fillRect(x + size * 0.2f, y + size * 0.05f, size * 0.6f, size * 0.4f);

    // A radial shade whose radius is half the box. The inner 70% stays clear, and darkness builds
    // up towards the edge; the corners lie beyond the radius and take the end colour. With an
    // outline of 1.1 and an opaque colour the edge alpha is 0.5 x 1.1 = 0.55.
    juce::ColourGradient shade(juce::Colours::transparentBlack, x + size * 0.5f, y + size * 0.5f,
                               juce::Colours::black.withAlpha(0.5f * outlineThickness * colour.getFloatAlpha()), x,
                               y + size * 0.5f, true);
    shade.addColour(0.7, juce::Colours::transparentBlack);
    shade.addColour(0.8, juce::Colours::black.withAlpha(std::min(1.0f, 0.1f * outlineThickness)));
    g.setGradientFill(shade);
    g.fillPath(p);

    g.setColour(juce::Colours::black.withAlpha(0.5f * colour.getFloatAlpha()));
    g.strokePath(p, juce::PathStrokeType(outlineThickness));
}

juce::TextLayout LayoutTooltipText(const juce::String& text, juce::Colour colour) {
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, juce::Font(12.0f, juce::Font::plain), colour);
    juce::TextLayout layout;
    // Balancing the lines can make the layout narrower than 300, so callers have to take the width
    // from the layout and not assume the limit.
    layout.createLayoutWithBalancedLineLengths(s, 300.0f);
    return layout;
}

// The lookup result holds for the life of the process: a font installed later is not picked up
// until a restart.
juce::Font LookAndFeelFont(float height) {
    // The typeface list is read once: looking it up on every paint would scan the fonts.
    static const bool haveLucida = juce::Font::findAllTypefaceNames().contains("Lucida Grande");
    return juce::Font(haveLucida ? "Lucida Grande" : "DejaVu Sans", height, juce::Font::plain);
}

// The base constructor has already set its own defaults, and these calls replace some of them.
// They act as fallbacks: a colour set on a widget itself still wins in findColour. The calls need
// "this->" because the base class depends on the template parameter.
template <class Base>
Vorta4LookAndFeelCommon<Base>::Vorta4LookAndFeelCommon() {
    this->setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xffbdbdbdu));
    this->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff909090u));
    this->setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffbdbdbdu));
    this->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff545454u));
    this->setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xffdbdbdbu));
    this->setColour(juce::ComboBox::buttonColourId, juce::Colour(0xffaaaaaau));
    this->setColour(juce::ComboBox::arrowColourId, juce::Colour(0xff545454u));
    this->setColour(juce::ComboBox::outlineColourId, juce::Colour(0xff000000u));
}

template <class Base>
void Vorta4LookAndFeelCommon<Base>::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                                     bool isMouseOver, bool isButtonDown) {
    // The tick area leaves 2 pixels above and below until it reaches 20: a height of 20 gives 16
    // at y = 2, a height of 30 gives 20 at y = 5.
    const int tickSize = std::min(20, button.getHeight() - 4);
    // Called directly, not through the look-and-feel: a subclass's tick box does not change it.
    Vorta4LookAndFeelCommon<Base>::drawTickBox(g, button, 4.0f, static_cast<float>((button.getHeight() - tickSize) / 2),
                                               static_cast<float>(tickSize), static_cast<float>(tickSize),
                                               button.getToggleState(), button.isEnabled(), isMouseOver,
                                               isButtonDown);
    // Set after the tick box, which leaves its own colour in the graphics context.
    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    // The font grows with the button up to 15, reached at a height of 25; a height of 20 gives 12.
    g.setFont(std::min(15.0f, static_cast<float>(button.getHeight()) * 0.6f));
    // Must follow setColour, which would otherwise reset the opacity.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // The text starts just right of the tick area and stops 2 pixels before the edge: with a tick
    // size of 20 in a width of 100 it spans 25 to 98. Long text may wrap to 10 lines and be
    // squeezed to 70% width.
    g.drawFittedText(button.getButtonText(), tickSize + 5, 4, button.getWidth() - tickSize - 7,
                     button.getHeight() - 8, juce::Justification::centredLeft, 10, 0.7f);
}

// The glass square takes 70% of the width, at the left and centred vertically; the tick is scaled
// to the whole area and may therefore rise above the square. With a 20 x 20 area the square is 14
// wide and starts 3 down, while the tick's tip is at the very top.
template <class Base>
void Vorta4LookAndFeelCommon<Base>::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float width,
                                                float height, bool ticked, bool isEnabled, bool isMouseOver,
                                                bool isButtonDown) {
    const float boxSize = width * 0.7f;
    // Being disabled takes precedence over hover and press, so a disabled box keeps the thinnest
    // outline under the mouse.
    const float outline = isEnabled ? ((isMouseOver || isButtonDown) ? 1.1f : 0.5f) : 0.3f;
    const juce::Colour colour = CreateBaseColour(
        juce::Colour(0xffdbdbdbu).withMultipliedAlpha(isEnabled ? 1.0f : 0.5f), true, isMouseOver, isButtonDown);
    DrawGlassBox(g, x, y + (height - boxSize) * 0.5f, boxSize, colour, outline);
    if (ticked) {
        juce::Path tick;
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);
        g.setColour(isEnabled ? juce::Colours::black : juce::Colour(0xff808080u));
        // The tick's points are laid out on a 9 x 9 grid and scaled to the area. The transform
        // moves the points only; the stroke stays 2.5 thick at any size.
        const juce::AffineTransform t =
            juce::AffineTransform::scale(width / 9.0f, height / 9.0f).translated(x, y);
        g.strokePath(tick, juce::PathStrokeType(2.5f), t);
    }
}

template <class Base>
void Vorta4LookAndFeelCommon<Base>::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                                     juce::Slider::SliderStyle style, juce::Slider& slider) {
    // fillAll paints the whole clip region, not just the rectangle passed in, so it has to come
    // before everything else.
    g.fillAll(slider.findColour(juce::Slider::backgroundColourId));
    if (style == juce::Slider::LinearBar) {
        const bool isMouseOver = (slider.isMouseOverOrDragging() && slider.isEnabled());
        // Hovering counts as pressed here, so an enabled bar under the mouse gets the stronger
        // contrast of 0.2.
        const bool isButtonDown = isMouseOver || slider.isMouseButtonDown();
        const juce::Colour base = CreateBaseColour(
            slider.findColour(juce::Slider::thumbColourId).withMultipliedSaturation(slider.isEnabled() ? 1.0f : 0.5f),
            false, isMouseOver, isButtonDown);
        // The bar reaches from the left edge to the slider position. A corner size of 0 and four
        // flat sides make it a plain rectangle.
        DrawShinyButtonShape(g, static_cast<float>(x), static_cast<float>(y), sliderPos - static_cast<float>(x),
                             static_cast<float>(height), 0.0f, base, slider.isEnabled() ? 0.9f : 0.3f, true, true,
                             true, true);
        // For a bar the background comes second, so that its groove and frame lie on top of the
        // filled part. The other styles need the opposite order, or the groove would cover the
        // thumb. Both calls are virtual, so a subclass can replace either part.
        this->drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
    } else {
        this->drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                         slider);
        this->drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }
}

template <class Base>
void Vorta4LookAndFeelCommon<Base>::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width,
                                                               int height, float, float, float,
                                                               juce::Slider::SliderStyle style, juce::Slider& slider) {
    // Used below as the thickness of the groove, not as a radius: a thumb radius of 9 gives a
    // groove 7 thick.
    const float r = static_cast<float>(this->getSliderThumbRadius(slider) - 2);
    const juce::Colour track = slider.findColour(juce::Slider::trackColourId);
    const juce::Colour c1 = track.overlaidWith(juce::Colours::black.withAlpha(slider.isEnabled() ? 0.25f : 0.13f));
    const juce::Colour c2 = track.overlaidWith(juce::Colour(0x14000000u));
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    juce::Path shape;
    if (style == juce::Slider::LinearBar) {
        // The bar's direction is taken from its proportions, not from the slider; a square one
        // counts as upright. Only the wide form gets the surrounding frame.
        if (height < width) {
            const float iy = fy + fh * 0.5f;
            g.setGradientFill(juce::ColourGradient(c1, 0.0f, iy, c2, 0.0f, iy + r, false));
            shape.addRectangle(fx, iy, fw, r);
            g.fillPath(shape);
            g.setColour(juce::Colours::black.withAlpha(0.5f));
            g.drawRect(x, y, width, height, 1);
        } else {
            const float ix = fx + fw * 0.5f;
            g.setGradientFill(juce::ColourGradient(c1, ix, 0.0f, c2, ix + r, 0.0f, false));
            shape.addRectangle(ix, fy, r, fh);
            g.fillPath(shape);
        }
        g.setColour(slider.findColour(juce::Slider::thumbColourId));
        g.strokePath(shape, juce::PathStrokeType(0.5f));
        return;
    }
    // The groove is centred across the slider and extended by half its thickness at both ends, so
    // the rounded ends lie outside the thumb's travel. With x = 10, width 100 and r = 6 it runs
    // from 7 to 113.
    if (slider.isHorizontal()) {
        const float iy = fy + fh * 0.5f - r * 0.5f;
        g.setGradientFill(juce::ColourGradient(c1, 0.0f, iy, c2, 0.0f, iy + r, false));
        shape.addRoundedRectangle(fx - r * 0.5f, iy, fw + r, r, 5.0f);
    } else {
        const float ix = fx + fw * 0.5f - r * 0.5f;
        g.setGradientFill(juce::ColourGradient(c1, ix, 0.0f, c2, ix + r, 0.0f, false));
        shape.addRoundedRectangle(ix, fy - r * 0.5f, r, fh + r, 5.0f);
    }
    g.fillPath(shape);
    g.setColour(juce::Colour(0x4c000000u));
    g.strokePath(shape, juce::PathStrokeType(0.5f));
}

// Returns a new label that the caller must own; JUCE's slider takes it over. The TextEditor
// colours set on the label apply while the value is being edited.
template <class Base>
juce::Label* Vorta4LookAndFeelCommon<Base>::createSliderTextBox(juce::Slider& slider) {
    auto* l = new juce::Label("n", juce::String());
    l->setJustificationType(juce::Justification::centred);
    l->setFont(juce::Font(12.0f, juce::Font::plain));
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    l->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    // On a bar the text lies over the drawing, so the label has no background and the editor is
    // only 70% opaque. The test is for LinearBar alone; other styles get the slider's own text box
    // background.
    l->setColour(juce::Label::backgroundColourId,
                 bar ? juce::Colours::transparentBlack : slider.findColour(juce::Slider::textBoxBackgroundColourId));
    l->setColour(juce::Label::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    l->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    l->setColour(juce::TextEditor::backgroundColourId,
                 slider.findColour(juce::Slider::textBoxBackgroundColourId).withAlpha(bar ? 0.7f : 1.0f));
    l->setColour(juce::TextEditor::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    return l;
}

// The casts cut fractions off after the margins are added: a layout of 85.7 x 14.4 gives 99 x 24.
template <class Base>
juce::Point<int> Vorta4LookAndFeelCommon<Base>::GetTooltipSize(const juce::String& tipText) {
    const juce::TextLayout tl = LayoutTooltipText(tipText, juce::Colours::black);
    return {static_cast<int>(tl.getWidth() + 14.0f), static_cast<int>(tl.getHeight() + 10.0f)};
}

// The tip goes to the side of the mouse facing the parent's centre, then is moved inside the
// parent. In a 1000 x 800 area, a 100 x 30 tip for a mouse at (900, 100) lands at x = 900 - 112 =
// 788 and y = 106.
template <class Base>
juce::Rectangle<int> Vorta4LookAndFeelCommon<Base>::getTooltipBounds(const juce::String& tipText,
                                                                     juce::Point<int> screenPos,
                                                                     juce::Rectangle<int> parentArea) {
    const juce::Point<int> size = GetTooltipSize(tipText);
    const int w = size.x, h = size.y;
    // Placed beside the mouse as JUCE places its own tooltips.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

template <class Base>
void Vorta4LookAndFeelCommon<Base>::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                                              const juce::String& text,
                                                              const juce::Justification& position,
                                                              juce::GroupComponent& group) {
    const float pi = juce::MathConstants<float>::pi;
    const juce::Font f(15.0f, juce::Font::plain);
    float cs = 5.0f;
    const float x = 3.0f;
    // Lowers the top line into the title's height, so that the text sits across the line and not
    // below it.
    const float y = f.getAscent() - 3.0f;
    // Leaves 3 pixels at each side. The floors at 0 here and the corner limit below keep a tiny
    // group from producing negative lengths.
    const float w = std::max(0.0f, static_cast<float>(width) - 6.0f);
    const float h = std::max(0.0f, static_cast<float>(height) - y - 3.0f);
    cs = std::min({cs, w * 0.5f, h * 0.5f});
    const float cs2 = 2.0f * cs;

    // The gap is the text width plus 8, limited so that it stays clear of both corners: a frame
    // width of 100 with corners of 5 allows 82. The inner max keeps jlimit's upper bound from
    // falling below its lower one.
    float textW = text.isEmpty()
                      ? 0.0f
                      : juce::jlimit(0.0f, std::max(0.0f, w - cs2 - 8.0f), static_cast<float>(f.getStringWidth(text) + 8));
    // Offset from the frame's left edge, not from the component's. For a frame width of 194 and a
    // gap of 50 it is 9 at the left, 72 when centred and 135 at the right.
    float textX = cs + 4.0f;
    if (position.testFlags(juce::Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags(juce::Justification::right))
        textX = w - cs - textW - 4.0f;

    juce::Path p;
    // Starts at the right end of the title gap and runs clockwise to its left end. The path is
    // left open on purpose: closing it would draw a line through the title. Without text the gap
    // is 0 wide and the two ends meet.
    p.startNewSubPath(x + textX + textW, y);
    p.lineTo(x + w - cs, y);
    p.addArc(x + w - cs2, y, cs2, cs2, 0.0f, pi * 0.5f);
    p.lineTo(x + w, y + h - cs);
    p.addArc(x + w - cs2, y + h - cs2, cs2, cs2, pi * 0.5f, pi);
    p.lineTo(x + cs, y + h);
    p.addArc(x, y + h - cs2, cs2, cs2, pi, pi * 1.5f);
    p.lineTo(x, y + cs);
    p.addArc(x, y, cs2, cs2, pi * 1.5f, pi * 2.0f);
    p.lineTo(x + textX, y);

    const float alpha = group.isEnabled() ? 1.0f : 0.5f;
    g.setColour(group.findColour(juce::GroupComponent::outlineColourId).withMultipliedAlpha(alpha));
    g.strokePath(p, juce::PathStrokeType(2.0f));
    g.setColour(group.findColour(juce::GroupComponent::textColourId).withMultipliedAlpha(alpha));
    g.setFont(f);
    g.drawText(text, juce::roundToInt(x + textX), 0, juce::roundToInt(textW), 15, juce::Justification::centred, true);
}

void Vorta4LookAndFeelV3::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) {
    // Halving in integers first drops an odd pixel: 41 x 41 gives 20 - 2 = 18. The margin of 2
    // leaves room for the strokes.
    const float radius = static_cast<float>(std::min(width / 2, height / 2)) - 2.0f;
    const float centreX = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float centreY = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    const float rx = centreX - radius, ry = centreY - radius, rw = radius * 2.0f;
    // The position is a proportion from 0 to 1: with angles from 1 to 5, a position of 0.25 gives
    // 2.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const bool isMouseOver = slider.isMouseOverOrDragging() && slider.isEnabled();
    const juce::Colour fill = slider.findColour(juce::Slider::rotarySliderFillColourId);
    const juce::Colour disabled(0x80808080u);
    // The detailed dial needs a smaller side of at least 30 (15 - 2 = 13); at 28 the radius is
    // exactly 12 and the simple knob is drawn.
    if (radius > 12.0f) {
        g.setColour(slider.isEnabled() ? fill.withAlpha(isMouseOver ? 1.0f : 0.6f) : disabled);
        {
            juce::Path filled;
            // The last argument cuts out an inner circle of 70%, so the value shows as a ring
            // segment and not as a full slice.
            filled.addPieSegment(rx, ry, rw, rw, rotaryStartAngle, angle, 0.7f);
            g.fillPath(filled);
        }
        {
            juce::Path pointer;
            // Drawn from the origin straight up, the zero direction of the slider angles, then
            // rotated and moved to the centre.
            pointer.startNewSubPath(0.0f, 0.0f);
            pointer.lineTo(0.0f, -radius);
            pointer.closeSubPath();
            g.strokePath(pointer, juce::PathStrokeType(slider.isEnabled() ? 2.2f : 1.3f),
                         juce::AffineTransform::rotation(angle).translated(centreX, centreY));
        }
        g.setColour(slider.isEnabled() ? slider.findColour(juce::Slider::rotarySliderOutlineColourId) : disabled);
        juce::Path outline;
        // The outline spans the whole range, not just the value, and is drawn last so that it
        // stays visible over the fill.
        outline.addPieSegment(rx, ry, rw, rw, rotaryStartAngle, rotaryEndAngle, 0.7f);
        outline.closeSubPath();
        g.strokePath(outline, juce::PathStrokeType(slider.isEnabled() ? 1.2f : 0.3f));
    } else {
        const float d = rw;
        g.setColour(slider.isEnabled() ? fill.withAlpha(isMouseOver ? 1.0f : 0.7f) : disabled);
        juce::Path ellipse;
        ellipse.addEllipse(-0.4f * d, -0.4f * d, 0.8f * d, 0.8f * d);
        juce::Path p;
        // createStrokedPath replaces the content of p, so the pointer has to be added afterwards.
        // Both go into one fill, which keeps the translucent colour from being laid twice where
        // they overlap. For a diameter of 20 the ring is 16 across and 2 thick, and the pointer is
        // 4 wide.
        juce::PathStrokeType(d * 0.1f).createStrokedPath(p, ellipse);
        p.addLineSegment(juce::Line<float>(0.0f, 0.0f, 0.0f, -radius), d * 0.2f);
        g.fillPath(p, juce::AffineTransform::rotation(angle).translated(centreX, centreY));
    }
}

// These pair with the extern declarations in the header. Because the member bodies exist only
// here, a further base class needs its own line in both places, or its users fail to link.
template class Vorta4LookAndFeelCommon<juce::LookAndFeel_V2>;
template class Vorta4LookAndFeelCommon<juce::LookAndFeel_V3>;

}  // namespace zorvogui
}  // namespace legacy
