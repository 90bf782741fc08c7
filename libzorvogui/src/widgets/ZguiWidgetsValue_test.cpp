/*
 * Checks the value controls and the rotary knob mostly by calling their formatting, layout and
 * drawing methods directly, without a window. Drawing is judged by pixels: a test paints into a
 * transparent image and reads single pixels or counts the painted ones. Numeric cases are kept in
 * tables with the expected result beside the input. The last test puts the controls together on
 * one component and takes a picture of it.
 */
#include "widgets/ZguiWidgetsValue.h"

#include "common/ZguiCommon.h"
#include "common/ZguiTestSupport.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsRotarySlider.h"

#include <gtest/gtest.h>

using zsp::String;

TEST(ZguiSlider, ValueTextFollowsTheSuffix)
{
    juce::String const degree = juce::String::fromUTF8(" \xc2\xb0");
    struct Case
    {
        juce::String suffix;
        double minimum, value;
        juce::String text;
    };
    // The rows cover each suffix rule and its edges: the bottom of a dB range on both sides of
    // -60, small angles on both sides of zero, and an unknown suffix that falls back to JUCE.
    Case const cases[] = {
        {" dB", -70, -70, "-Inf"},
        {" dB", -50, -50, "-50.0 dB"},
        {" dB", -70, 0, "0 dB"},
        {" dB", -70, 3.24, "+3.2 dB"},
        {" Hz", 0, 44100, "44.1 kHz"},
        {" Hz", 0, 440, "440 Hz"},
        {" ms", 0, 12.5, "12.5 ms"},
        {" msec", 0, 2500, "2.50 sec"},
        {degree, -180, 12.4, "+12" + degree},
        {degree, -180, -0.4, "0" + degree},
        {degree, -180, 0, "0" + degree},
        {degree, -180, 0.4, "+0" + degree},
        {" m", 0, 1.23456, "1.23 m"},
        {" m", 0, 3, "3 m"},
        {" m", 0, 2.5, "2.5 m"},
        {" x", 0, 2.5, "2.5 x"},
    };
    for (Case const& c : cases)
    {
        // A new slider per row keeps range and suffix from carrying over.
        widgets::Slider slider;
        // The 0.1 step gives one displayed decimal, which is where "-50.0 dB" and "+3.2 dB" come
        // from.
        slider.setRange(c.minimum, 100000.0, 0.1);
        slider.SetTextValueSuffix(zgui::FromJuce(c.suffix));
        // The method is called directly, so the value is not snapped to the step first; 1.23456
        // arrives with all its digits.
        EXPECT_EQ(slider.getTextFromValue(c.value), c.text) << c.suffix << " " << c.value;
    }
}

TEST(ZguiNumbox, OnlyTheTextBoxIsLaidOutAndItsLabelIsTransparent)
{
    widgets::Numbox box;
    box.setSize(50, 14);
    juce::Slider::SliderLayout const layout = box.GetLookAndFeel().getSliderLayout(box);
    EXPECT_TRUE(layout.sliderBounds.isEmpty());
    EXPECT_EQ(layout.textBoxBounds, juce::Rectangle<int>(0, 0, 50, 14));
    // createSliderTextBox returns a new label that no slider takes over here, so the test owns it.
    std::unique_ptr<juce::Label> label(box.GetLookAndFeel().createSliderTextBox(box));
    EXPECT_TRUE(label->findColour(juce::Label::backgroundColourId).isTransparent());
    // The same grey as the invisible label background, but opaque, because the editor's alpha is
    // replaced.
    EXPECT_EQ(label->findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xffdbdbdb));
    EXPECT_EQ(label->findColour(juce::Label::outlineColourId), juce::Colour(0xffdbdbdb));
    EXPECT_EQ(label->getJustificationType().getFlags(), juce::Justification::centred);
    box.SetFont(juce::Font(20.f));
    EXPECT_FLOAT_EQ(box.GetLookAndFeel().font.getHeight(), 20.f);
}

TEST(ZguiLabel, EqualTextNotifiesNobody)
{
    struct Counter : juce::Label::Listener
    {
        void labelTextChanged(juce::Label*) override { ++changes; }
        int changes = 0;
    } counter;
    widgets::Label label(String("a"));
    EXPECT_EQ(label.GetText(), String("a"));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::black);
    label.addListener(&counter);
    label.SetText(String("a"), true);
    // No dispatch is needed before this check: a notice still waiting from the equal text would
    // raise the count below to 2.
    EXPECT_EQ(counter.changes, 0);
    label.SetText(String("b"), true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // asynchronous notification
    EXPECT_EQ(counter.changes, 1);
    label.JustifyRight();
    EXPECT_EQ(label.getJustificationType().getFlags(), juce::Justification::centredRight);
    label.removeListener(&counter);
}

TEST(ZguiTextEditor, OutlineFollowsCornerSizeAndFocus)
{
    widgets::TextEditor editor(String("type here"));
    editor.setSize(40, 20);
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        // The inner scope destroys the Graphics, ending the drawing before pixels are read.
        juce::Graphics g(image);
        editor.GetLookAndFeel().drawTextEditorOutline(g, 40, 20, editor);
    }
    EXPECT_GT(image.getPixelAt(0, 10).getAlpha(), 0); // on the full bounds, black
    EXPECT_EQ(image.getPixelAt(0, 10).getRed(), 0);
    // The unfocused outline is 1 pixel wide at the edge, so column 3 is already inside and must be
    // clear.
    EXPECT_EQ(image.getPixelAt(3, 10).getAlpha(), 0);

    editor.GetLookAndFeel().cornerSize = 8.f;
    // Wipes the first outline; otherwise its pixels in column 0 would still be there.
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        editor.GetLookAndFeel().drawTextEditorOutline(g, 40, 20, editor);
    }
    EXPECT_EQ(image.getPixelAt(0, 10).getAlpha(), 0); // inset by 2
    // With the inset the line is centred on x = 2. Row 10 is half height, where the two corner
    // curves of radius 8 meet and the outline reaches furthest left.
    EXPECT_GT(image.getPixelAt(2, 10).getAlpha(), 0);

    editor.setEnabled(false);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        editor.GetLookAndFeel().drawTextEditorOutline(g, 40, 20, editor);
    }
    // Nothing may be painted for a disabled editor, whatever its corner size.
    EXPECT_EQ(zgui::testing::CountPaintedPixels(image), 0);
}

TEST(ZguiSearchField, LayoutAndTextPieces)
{
    widgets::SearchField field;
    field.setSize(200, 24);
    EXPECT_EQ(field.GetEditor().getBounds(), juce::Rectangle<int>(0, 0, 181, 24));
    EXPECT_EQ(field.GetGlass().getBounds(), juce::Rectangle<int>(181, 4, 16, 16));
    EXPECT_TRUE(field.IsEmpty());
    // The field is still empty, so the result must have no pieces, not one empty piece.
    EXPECT_EQ(field.GetAllText(String(" ")).Size(), 0u);
    // Two spaces in the middle, so the second piece is the empty text between them.
    field.GetEditor().SetText(String("gain  dsp"), false);
    zsp::StringArray const words = field.GetAllText(String(" "));
    ASSERT_EQ(words.Size(), 3u);
    EXPECT_EQ(words[1], String());
    field.Reset(false);
    EXPECT_TRUE(field.IsEmpty());
    // The glass background is transparent by default, so painted pixels can only come from the
    // icon and show that its SVG was turned into a drawable.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(field.GetGlass())), 0);
}

TEST(ZguiRotarySlider, KnobLayoutsAndAngles)
{
    widgets::RotarySlider knob(50);
    auto const params = knob.getRotaryParameters();
    // 1.15 pi and 2.85 pi. The angles are floats, hence the tolerance.
    EXPECT_NEAR(params.startAngleRadians, 3.6128316, 1e-6);
    EXPECT_NEAR(params.endAngleRadians, 8.9535389, 1e-6);
    EXPECT_TRUE(params.stopAtEnd);

    struct Case
    {
        int w, h;
        juce::Rectangle<int> box, area;
    };
    // At 63 by 51 the box is centred at x = (63 - 50) / 2 = 6 and sits at y = 51 - 14 = 37. The
    // knob gets the 63 by 37 above it and loses 4 pixels on each side, leaving 55 by 29.
    Case const cases[] = {{63, 51, {6, 37, 50, 14}, {4, 4, 55, 29}},
                          {63, 63, {6, 49, 50, 14}, {4, 4, 55, 41}}};
    for (Case const& c : cases)
    {
        knob.setSize(c.w, c.h);
        juce::Slider::SliderLayout const layout = knob.GetLookAndFeel().getSliderLayout(knob);
        EXPECT_EQ(layout.textBoxBounds, c.box) << c.w << "x" << c.h;
        EXPECT_EQ(layout.sliderBounds, c.area) << c.w << "x" << c.h;
    }
    knob.setSize(6, 20); // narrower than the 8 pixels the knob area loses: zero width, never negative
    juce::Slider::SliderLayout const narrow = knob.GetLookAndFeel().getSliderLayout(knob);
    EXPECT_EQ(narrow.sliderBounds.getWidth(), 0);
    EXPECT_GE(narrow.sliderBounds.getHeight(), 0);
    std::unique_ptr<juce::Label> label(knob.GetLookAndFeel().createSliderTextBox(knob));
    EXPECT_EQ(label->getName(), juce::String("n"));
    EXPECT_TRUE(label->findColour(juce::Label::backgroundColourId).isTransparent());
}

TEST(ZguiRotarySlider, ValueArcGrowsWithThePositionAndSmallKnobsAreRings)
{
    widgets::RotarySlider knob(50);
    knob.setSize(63, 63);
    // Paints one knob into a fresh transparent square, with no value box, and returns the number
    // of painted pixels. Size and position vary while the angles stay those of the real slider.
    auto draw = [&knob](int size, float position) {
        juce::Image image(juce::Image::ARGB, size, size, true);
        juce::Graphics g(image);
        auto const p = knob.getRotaryParameters();
        knob.GetLookAndFeel().drawRotarySlider(g, 0, 0, size, size, position, p.startAngleRadians,
                                               p.endAngleRadians, knob);
        return zgui::testing::CountPaintedPixels(image);
    };
    // Pointer and outline are drawn at both positions, so the difference comes from the value
    // band. At size 40 a full band covers about 435 pixels, part of which the outline also
    // touches; 200 leaves room for that.
    EXPECT_GT(draw(40, 1.f), draw(40, 0.f) + 200);
    // 9 and 10 lie on either side of the switch between the ring and the full drawing, with radii
    // 4 and 5.
    EXPECT_GT(draw(9, 0.5f), 0);
    EXPECT_GT(draw(10, 0.5f), 0);
}

TEST(ZguiGallery, WidgetsSnapshot)
{
    // Declared before the controls, so they are destroyed first and leave the gallery while it
    // still exists.
    juce::Component gallery;
    gallery.setSize(320, 160);
    widgets::ToggleTextButton toggle(String("toggle"));
    widgets::PushButton push(String("push"));
    widgets::MuteButton mute(String("M"));
    widgets::RadioButton radio(3, false);
    radio.SetButtonsText(zsp::StringArray{String("top"), String("front"), String("side")});
    widgets::RotarySliderWithLabel knob(50);
    // The range comes before the value: JUCE limits a value to the current range, and its default
    // starts at 0, so -6 would be lost.
    knob.setRange(-70.0, 12.0, 0.1);
    knob.SetTextValueSuffix(String(" dB"));
    knob.setValue(-6.0);
    knob.SetLabel(String("gain"));
    widgets::RotarySlider knob2(50);
    knob2.setRange(0.0, 360.0, 1.0);
    knob2.SetTextValueSuffix(String(" m"));
    knob2.setValue(270.0);
    widgets::Numbox number;
    number.setRange(0.0, 100.0, 0.5);
    number.setValue(42.5);
    widgets::SearchField search;
    search.GetEditor().SetText(String("reverb"), false);
    toggle.SetToggleState(true, false);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&toggle, &push, &mute, &radio, &knob, &knob2,
                                                                       &number, &search})
        gallery.addAndMakeVisible(c);
    toggle.setBounds(10, 10, 70, 22);
    push.setBounds(90, 10, 70, 22);
    mute.setBounds(170, 10, 30, 22);
    radio.setBounds(10, 45, 150, 22);
    // The caption sits above the knob's bounds. The radio buttons end at y = 45 + 22 = 67, which
    // leaves 23 pixels for it.
    knob.setBounds(10, 90, 63, 63);
    knob2.setBounds(80, 90, 63, 51);
    number.setBounds(170, 50, 50, 14);
    search.setBounds(170, 90, 140, 24);
    // A low limit for an image of 320 by 160, 51200 pixels: it tells a drawn gallery from an empty
    // one, not one style from another.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(gallery, "widget-gallery")), 1000);
}
