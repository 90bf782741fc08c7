/*
 * Checks the two look-and-feels and their drawing helpers against fixed colours, sizes and painted
 * pixels. The simpler tests compare return values; the others put a real component under a
 * look-and-feel, paint it with PaintOffscreen() and count pixels near an expected colour inside a
 * chosen rectangle. Those counts are mostly bounds rather than exact numbers, so anti-aliasing and
 * font differences do not upset them. A test that installs a look-and-feel on a component takes it
 * off again before the end.
 */
#include "component/ZorvoGuiLookAndFeels.h"

#include <gtest/gtest.h>

#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::CountPixels;
using testing::CountPixelsIn;
using testing::PaintOffscreen;

// Being a template, it builds each class on its own and holds both to one table of colours, so a
// colour changed in only one of them makes BothSetTheSameColours fail.
template <class LookAndFeel>
void ExpectColourScheme() {
    LookAndFeel lf;
    EXPECT_EQ(lf.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xffbdbdbdu));
    EXPECT_EQ(lf.findColour(juce::TextButton::buttonColourId), juce::Colour(0xff909090u));
    EXPECT_EQ(lf.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xffbdbdbdu));
    EXPECT_EQ(lf.findColour(juce::TextEditor::focusedOutlineColourId), juce::Colour(0xff545454u));
    EXPECT_EQ(lf.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xffdbdbdbu));
    EXPECT_EQ(lf.findColour(juce::ComboBox::buttonColourId), juce::Colour(0xffaaaaaau));
    EXPECT_EQ(lf.findColour(juce::ComboBox::arrowColourId), juce::Colour(0xff545454u));
    EXPECT_EQ(lf.findColour(juce::ComboBox::outlineColourId), juce::Colour(0xff000000u));
}

TEST(ZorvoGuiLookAndFeels, BothSetTheSameColours) {
    ExpectColourScheme<Vorta4LookAndFeelV2>();
    ExpectColourScheme<Vorta4LookAndFeelV3>();
}

TEST(ZorvoGuiLookAndFeels, BaseColourAndRoundedPath) {
    const juce::Colour c(0xff4080c0u);
    // The first flag picks the saturation factor, 1.3 instead of 0.9. The other two add contrast
    // on top, 0.1 for the second and 0.2 for the third; with both set the result is 0.2, so the
    // third one wins and the amounts do not add up.
    EXPECT_EQ(CreateBaseColour(c, true, false, false), c.withMultipliedSaturation(1.3f));
    EXPECT_EQ(CreateBaseColour(c, false, false, false), c.withMultipliedSaturation(0.9f));
    EXPECT_EQ(CreateBaseColour(c, false, true, false), c.withMultipliedSaturation(0.9f).contrasting(0.1f));
    EXPECT_EQ(CreateBaseColour(c, false, true, true), c.withMultipliedSaturation(0.9f).contrasting(0.2f));

    juce::Path square;
    CreateRoundedPath(square, 0, 0, 20, 10, 0, false, false, false, false);
    EXPECT_EQ(square.getBounds(), juce::Rectangle<float>(0, 0, 20, 10));
    EXPECT_TRUE(square.contains(0.5f, 0.5f));
    juce::Path rounded;
    CreateRoundedPath(rounded, 0, 0, 20, 20, 5, true, true, true, true);
    // Rounding must not shrink the outline: the straight edges still touch all four sides. With a
    // round corner of radius 5 centred on (5, 5), the point (0.5, 0.5) is 4.5 away on both axes,
    // about 6.4 in all, and so lies outside, while (10, 0.5) lies under the straight top edge.
    EXPECT_EQ(rounded.getBounds(), juce::Rectangle<float>(0, 0, 20, 20));
    EXPECT_FALSE(rounded.contains(0.5f, 0.5f));  // the corner is cut
    EXPECT_TRUE(rounded.contains(10.0f, 0.5f));
}

TEST(ZorvoGuiLookAndFeels, ShinyShapeAndGlassBoxLimits) {
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so the drawing is complete
        // when they are counted.
        juce::Graphics g(image);
        // A width of 0.99 and a diameter of 0.5 are both below one pixel. Nothing may be drawn
        // then, so all 1600 pixels stay transparent.
        DrawShinyButtonShape(g, 2, 2, 0.99f, 30, 0, juce::Colours::red, 0.9f, true, true, true, true);
        DrawGlassBox(g, 2, 2, 0.5f, juce::Colours::red, 0.5f);
    }
    EXPECT_EQ(CountPixels(image, juce::Colours::transparentBlack), 40 * 40);
    {
        juce::Graphics g(image);
        DrawShinyButtonShape(g, 2, 2, 20, 20, 0, juce::Colours::red, 0.9f, true, true, true, true);
    }
    // The counted rectangle lies inside the 20 x 20 shape, clear of its edge and in its upper
    // part. It holds 14 x 6 = 84 pixels, of which more than 50 must be close to red in spite of
    // the shading.
    EXPECT_GT(CountPixelsIn(image, {5, 5, 14, 6}, juce::Colours::red, 40), 50);
}

// A bar slider at its minimum draws no bar, only the background strip and its frame.
TEST(ZorvoGuiLookAndFeels, BarSliderAtItsMinimumDrawsNoBar) {
    for (int v = 0; v < 2; ++v) {
        Vorta4LookAndFeelV2 lf2;
        Vorta4LookAndFeelV3 lf3;
        // The two branches have unrelated class types, so one is cast to the common base; the
        // other then converts to the same reference and no copy is made.
        juce::LookAndFeel& lf = v == 0 ? static_cast<juce::LookAndFeel&>(lf2) : lf3;
        juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
        slider.setLookAndFeel(&lf);
        slider.setColour(juce::Slider::backgroundColourId, juce::Colours::white);
        slider.setColour(juce::Slider::thumbColourId, juce::Colours::red);
        slider.setColour(juce::Slider::trackColourId, juce::Colours::blue);
        slider.setRange(0.0, 1.0);
        slider.setBounds(0, 0, 100, 20);
        slider.setVisible(true);
        slider.setValue(0.0);
        const juce::Image atMinimum = PaintOffscreen(slider, v == 0 ? "slider-bar-min-v2" : "slider-bar-min-v3");
        // The rectangle keeps clear of the frame, and each of its 672 pixels has to be white, so
        // even a thin sliver of bar at the left end would fail the test.
        EXPECT_EQ(CountPixelsIn(atMinimum, {2, 2, 96, 7}, juce::Colours::white, 10), 96 * 7);
        slider.setValue(0.5);
        const juce::Image half = PaintOffscreen(slider, v == 0 ? "slider-bar-half-v2" : "slider-bar-half-v3");
        // The bar covers the left half in a shade of the thumb colour.
        const juce::Colour left = half.getPixelAt(20, 4);
        // At half of the range the bar ends near x = 50 of 100, so x = 20 lies on it and x = 80
        // beyond it.
        EXPECT_GT(left.getRed(), 150);
        EXPECT_LT(left.getGreen(), 120);
        EXPECT_EQ(half.getPixelAt(80, 4), juce::Colours::white);
        // The slider does not own its look-and-feel, so it lets go of it before both leave scope.
        slider.setLookAndFeel(nullptr);
    }
}

TEST(ZorvoGuiLookAndFeels, ToggleButtonTickAndDisabledState) {
    Vorta4LookAndFeelV2 lf;
    juce::ToggleButton button("enabled");
    button.setLookAndFeel(&lf);
    button.setColour(juce::ToggleButton::textColourId, juce::Colours::black);
    button.setBounds(0, 0, 120, 30);
    button.setVisible(true);
    button.setToggleState(true, juce::dontSendNotification);
    const juce::Image on = PaintOffscreen(button, "toggle-on");
    // 30 pixels high: a 20-pixel area at y = 5 holding a 14-pixel glass box; black tick inside.
    EXPECT_GT(CountPixelsIn(on, {4, 5, 20, 20}, juce::Colours::black, 40), 10);
    EXPECT_EQ(CountPixelsIn(on, {0, 0, 120, 4}, juce::Colours::black, 40), 0);
    button.setEnabled(false);
    const juce::Image off = PaintOffscreen(button, "toggle-disabled");
    EXPECT_EQ(CountPixelsIn(off, {4, 5, 20, 20}, juce::Colours::black, 40), 0);
    // The tick is still there when disabled, but in a mid grey instead of black.
    EXPECT_GT(CountPixelsIn(off, {4, 5, 20, 20}, juce::Colour(0xff808080u), 30), 5);
    button.setLookAndFeel(nullptr);
}

TEST(ZorvoGuiLookAndFeels, TooltipSizeAndSliderTextBox) {
    Vorta4LookAndFeelV2 lf;
    const juce::TextLayout layout = LayoutTooltipText("word", juce::Colours::black);
    const juce::Point<int> size = Vorta4LookAndFeelV2::GetTooltipSize("word");
    // The size is the text plus 14 across and 10 down, cut to whole pixels. With text wrapped at
    // 300 the width can reach 300 + 14 = 314, the limit checked below.
    EXPECT_EQ(size.x, static_cast<int>(layout.getWidth() + 14.0f));
    EXPECT_EQ(size.y, static_cast<int>(layout.getHeight() + 10.0f));
    EXPECT_EQ(layout.getNumLines(), 1);
    const juce::Rectangle<int> bounds = lf.getTooltipBounds("word", {10, 10}, {0, 0, 800, 600});
    EXPECT_EQ(bounds.getWidth(), size.x);
    EXPECT_EQ(bounds.getHeight(), size.y);
    // Long texts wrap at 300 pixels.
    EXPECT_LE(Vorta4LookAndFeelV2::GetTooltipSize(juce::String::repeatedString("long words ", 60)).x, 314);

    juce::Slider bar(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::red);
    // The look-and-feel hands over a new label that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Label> label(lf.createSliderTextBox(bar));
    EXPECT_EQ(label->getName(), juce::String("n"));
    // On a bar slider the label lies over the bar, so its background is clear and just the editor
    // gets the slider's colour, at 0.7 opacity. The other slider style below keeps the full
    // colour.
    EXPECT_EQ(label->findColour(juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ(label->findColour(juce::TextEditor::backgroundColourId), juce::Colours::red.withAlpha(0.7f));
    juce::Slider knob(juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    knob.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::red);
    std::unique_ptr<juce::Label> label2(lf.createSliderTextBox(knob));
    EXPECT_EQ(label2->findColour(juce::Label::backgroundColourId), juce::Colours::red);
    EXPECT_EQ(label2->getJustificationType(), juce::Justification::centred);
}

TEST(ZorvoGuiLookAndFeels, GroupFrameAndV3Fonts) {
    Vorta4LookAndFeelV3 lf;
    juce::GroupComponent group("g", "");
    group.setLookAndFeel(&lf);
    group.setColour(juce::GroupComponent::outlineColourId, juce::Colours::red);
    group.setBounds(0, 0, 100, 60);
    group.setVisible(true);
    const juce::Image frame = PaintOffscreen(group, "group-empty-title");
    // A closed frame: red along the top edge, also where a title would leave its gap.
    EXPECT_GT(CountPixelsIn(frame, {10, 8, 80, 3}, juce::Colours::red, 80), 40);
    group.setText("Title");
    const juce::Image titled = PaintOffscreen(group, "group-title");
    // The same stretch of the top edge is compared in both pictures, so the test needs no exact
    // gap width: the title only has to take away some red.
    EXPECT_LT(CountPixelsIn(titled, {10, 8, 30, 3}, juce::Colours::red, 80),
              CountPixelsIn(frame, {10, 8, 30, 3}, juce::Colours::red, 80));
    group.setLookAndFeel(nullptr);

    EXPECT_EQ(lf.getPopupMenuFont().getHeight(), 13.0f);
    juce::ComboBox box;
    EXPECT_EQ(lf.getComboBoxFont(box).getHeight(), 13.0f);
}

TEST(ZorvoGuiLookAndFeels, V3RotarySliderLargeAndSmall) {
    Vorta4LookAndFeelV3 lf;
    // The two sides lie just either side of the size at which the dial is drawn differently.
    for (const int side : {30, 28}) {  // radius 13 and 12
        juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel(&lf);
        knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        knob.setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);
        knob.setRange(0.0, 1.0);
        knob.setValue(0.75);
        knob.setBounds(0, 0, side, side);
        knob.setVisible(true);
        const juce::Image image = PaintOffscreen(knob, side == 30 ? "rotary-13" : "rotary-12");
        // The fill may appear at any of three opacities, so the three counts are added; a pixel
        // counted twice does no harm to a lower bound.
        EXPECT_GT(CountPixels(image, juce::Colours::red.withAlpha(0.6f), 60) +
                      CountPixels(image, juce::Colours::red.withAlpha(0.7f), 60) + CountPixels(image, juce::Colours::red, 60),
                  5)
            << side;
        // Only the large dial outlines its whole track in the outline colour.
        EXPECT_EQ(CountPixels(image, juce::Colours::blue, 90) > 5, side == 30) << side;
        knob.setLookAndFeel(nullptr);
    }
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
