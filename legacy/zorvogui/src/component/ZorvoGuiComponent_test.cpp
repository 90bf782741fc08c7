/*
 * Checks the GUI component base and its free helpers mostly by observing results: style names
 * through the type of the active look-and-feel, the overlay through pixel counts on offscreen
 * paints, and key and colour helpers through tables of inputs and expected values. The overlay
 * tests depend on a subclass whose paint brackets its drawing with the timing and statistics
 * calls. State carries over from step to step inside a test, so the order of the switches is part
 * of what is checked. The last test covers the point rotation that the view geometry uses, against
 * an independent calculation in double.
 */
#include "component/ZorvoGuiComponent.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/ZorvoDspPoint3.h"
#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::CountPixels;
using testing::CountPixelsIn;
using testing::PaintOffscreen;

// A component offering the overlay, as the plane does: timing first, statistics last.
class OverlayComponent : public Component {
public:
    // The white fill has to come before the statistics, or it would cover them; it also gives the
    // tests a plain ground on which dark pixels can only come from the overlay.
    void paint(juce::Graphics& g) override {
        BeginPaintTiming();
        g.fillAll(juce::Colours::white);
        PaintFrameStatistics(g);
    }
};

TEST(ZorvoGuiComponent, StartsWithTheV2LookAndFeelAndChangesByStyleName) {
    Component c;
    // The V2 and V3 classes are siblings built on different JUCE bases, so a dynamic_cast to one
    // fails on an object of the other and tells them apart.
    EXPECT_NE(dynamic_cast<Vorta4LookAndFeelV2*>(&c.getLookAndFeel()), nullptr);
    EXPECT_FALSE(c.IsOpenGLAttached());

    // The same component goes through all the rows, so each row starts from the style the row
    // before left. "v4" follows "V3" on purpose: expecting false there shows that an unknown name
    // goes back to V2 and does not keep the current style. Letter case does not matter.
    struct Case {
        const char* name;
        bool v3;
    } const cases[] = {{"V3", true}, {"v2", false}, {"v3", true}, {"", false}, {"V3", true},
                       {"v4", false}, {"V2", false}, {"Lucida", false}};
    for (const Case& k : cases) {
        c.SetLookAndFeelStyle(zorvodsp::String(k.name));
        EXPECT_EQ(dynamic_cast<Vorta4LookAndFeelV3*>(&c.getLookAndFeel()) != nullptr, k.v3) << k.name;
        EXPECT_EQ(c.GetLookAndFeelIndex(), k.v3 ? 1 : 0) << k.name;
    }
    Component named("PlaneBase");
    EXPECT_EQ(named.getName(), juce::String("PlaneBase"));
}

TEST(ZorvoGuiComponent, OverlayDrawsOnlyWhenSwitchedOnInItsBox) {
    OverlayComponent c;
    c.setSize(400, 200);
    c.setVisible(true);
    const juce::Image off = PaintOffscreen(c);
    // Painting has already run once here, with BeginPaintTiming called, yet nothing dark is drawn
    // and the average stays exactly 0.0 while the overlay is off.
    EXPECT_EQ(CountPixels(off, juce::Colours::black, 60), 0);
    EXPECT_EQ(c.GetAverageRenderTime(), 0.0);

    c.SetShowRenderTime(true);
    const juce::Image on = PaintOffscreen(c, "component-overlay");
    const juce::Rectangle<int> box = Component::GetFrameStatisticsBox(400, 200);
    // The box is half the component's size and centred: 400 x 200 gives a 200 x 100 box starting a
    // quarter of the way in, at (100, 50).
    EXPECT_EQ(box, juce::Rectangle<int>(100, 50, 200, 100));
    EXPECT_GT(CountPixelsIn(on, box, juce::Colours::black, 100), 20);
    // Equal counts over the whole image and over the box mean that no black pixel lies outside the
    // box.
    EXPECT_EQ(CountPixels(on, juce::Colours::black, 100), CountPixelsIn(on, box, juce::Colours::black, 100));
    // The first frame-rate sample is taken against a previous frame at time 0: near zero.
    EXPECT_GE(c.GetAverageFrameRate(), 0.0);
    EXPECT_LT(c.GetAverageFrameRate(), 1.0);
    // Odd sizes are cut down to whole pixels: a height of 50 puts the top at 12, not 12.5.
    EXPECT_EQ(Component::GetFrameStatisticsBox(100, 50), juce::Rectangle<int>(25, 12, 50, 25));

    const juce::String text = c.GetFrameStatisticsText();
    EXPECT_TRUE(text.startsWith("400x200 - Render time: ")) << text;
    EXPECT_TRUE(text.contains("ms,  ")) << text;
    EXPECT_TRUE(text.endsWith("fps (GL = false )")) << text;

    // Switching off keeps the averages and draws nothing.
    const double rate = c.GetAverageFrameRate();
    c.SetShowRenderTime(false);
    EXPECT_EQ(CountPixels(PaintOffscreen(c), juce::Colours::black, 60), 0);
    // Exact equality is meant: the paint just above must not have fed a new sample into the
    // average.
    EXPECT_EQ(c.GetAverageFrameRate(), rate);
}

TEST(ZorvoGuiComponent, OpenGLNeedsAWindowOnTheDesktop) {
    OverlayComponent c;
    c.setSize(100, 100);
    c.SetUseOpenGL(true);  // offscreen: nothing to render into
    EXPECT_FALSE(c.IsOpenGLAttached());
    // Switching off without ever having attached must be accepted and leave the state unchanged.
    c.SetUseOpenGL(false);
    EXPECT_FALSE(c.IsOpenGLAttached());
}

TEST(ZorvoGuiComponent, ShortcutKeys) {
    using juce::KeyPress;
    using juce::ModifierKeys;
    const ModifierKeys ctrl(ModifierKeys::ctrlModifier), shift(ModifierKeys::shiftModifier), none;
    // Each row asks whether one key press belongs to one command index. Valid indices run from 0
    // to 13, so 14 and -1 probe just outside both ends. The modifiers separate commands that share
    // a key: plain 'a' is 6 but ctrl+'a' is 10, and plain '+' is 3 but ctrl+'+' is 1.
    struct Case {
        KeyPress key;
        int index;
        bool expected;
    } const cases[] = {
        {KeyPress('w', ctrl, 0), 0, true},
        {KeyPress('W', ctrl, 0), 0, true},
        {KeyPress('W', shift, 0), 0, false},
        {KeyPress('w', none, 0), 0, false},
        {KeyPress('w', ctrl, 0), 14, false},
        {KeyPress('w', ctrl, 0), -1, false},
        {KeyPress(KeyPress::numberPadAdd, ctrl, 0), 1, true},
        {KeyPress('+', ctrl, 0), 1, true},
        {KeyPress(',', ctrl, 0), 1, true},
        {KeyPress(KeyPress::numberPadSubtract, ctrl, 0), 2, true},
        {KeyPress('-', ctrl, 0), 2, true},
        {KeyPress(KeyPress::numberPadAdd), 3, true},
        {KeyPress('+', none, 0), 3, true},
        {KeyPress('+', shift, 0), 3, true},
        {KeyPress(KeyPress::numberPadAdd, ctrl, 0), 3, false},
        {KeyPress(KeyPress::numberPadSubtract), 4, true},
        {KeyPress('-', none, 0), 4, true},
        {KeyPress(KeyPress::numberPadEquals), 5, true},
        {KeyPress('=', none, 0), 5, true},
        {KeyPress('a', none, 0), 6, true},
        {KeyPress('a', ctrl, 0), 6, false},
        {KeyPress('s', none, 0), 7, true},
        {KeyPress('l', none, 0), 8, true},
        {KeyPress('v', none, 0), 9, true},
        {KeyPress('a', ctrl, 0), 10, true},
        {KeyPress('c', none, 0), 11, true},
        {KeyPress('m', none, 0), 12, true},
        {KeyPress('g', none, 0), 13, true},
        {KeyPress('x', none, 0), 13, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsShortcutKey(k.key, k.index), k.expected) << k.key.getTextDescription() << " index " << k.index;

    // No key belongs to two indices.
    for (const Case& k : cases) {
        int matches = 0;
        // The bound must grow with the number of shortcut indices, or a clash with a newly added
        // one would go unnoticed.
        for (int i = 0; i < 14; ++i)
            matches += IsShortcutKey(k.key, i) ? 1 : 0;
        // At most one, not exactly one, because the table also holds key presses that need not
        // belong to any command.
        EXPECT_LE(matches, 1) << k.key.getTextDescription();
    }
}

TEST(ZorvoGuiComponent, ColourTexts) {
    // Each channel takes two digits, so 8 becomes "08"; the alpha is left out, as 0x80a0b0c0
    // giving "a0b0c0" shows.
    EXPECT_EQ(ColourByteToHex(juce::Colour(255, 8, 0)), juce::String("ff0800"));
    EXPECT_EQ(ColourByteToHex(juce::Colours::black), juce::String("000000"));
    EXPECT_EQ(ColourByteToHex(juce::Colour(0x00000000u)), juce::String("000000"));
    EXPECT_EQ(ColourByteToHex(juce::Colour(0x80a0b0c0u)), juce::String("a0b0c0"));

    // The text starts non-empty to show that formatting replaces the old content and does not
    // append to it.
    zorvodsp::String text("left over");
    EXPECT_EQ(FormatFourValues(text, juce::Colours::white), zorvodsp::String("1.000 1.000 1.000 1.000 "));
    EXPECT_EQ(text, zorvodsp::String("1.000 1.000 1.000 1.000 "));
    EXPECT_EQ(FormatFourValues(text, juce::Colour(0x00000000u)), zorvodsp::String("0.000 0.000 0.000 0.000 "));
    // The order is red, green, blue, alpha, each divided by 255: 128 / 255 = 0.50196, printed as
    // 0.502, and the three-argument colour is opaque, hence the final 1.000.
    EXPECT_EQ(FormatFourValues(text, juce::Colour(128, 0, 0)), zorvodsp::String("0.502 0.000 0.000 1.000 "));
    EXPECT_EQ(DefaultColourString(), zorvodsp::String("1.000 1.000 1.000 0.620 "));
    EXPECT_EQ(ToJuceString(zorvodsp::String("front")), juce::String("front"));
}

TEST(ZorvoGuiComponent, RotatedDrawable) {
    juce::DrawableRectangle rect;
    rect.setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 2.0f)));
    rect.setFill(juce::Colours::red);
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(image);
        // A box with zero width or negative height must draw nothing.
        DrawDrawableRotated(rect, g, 10, 10, 0, 20, juce::RectanglePlacement::centred, 0.0f);
        DrawDrawableRotated(rect, g, 10, 10, 20, -1, juce::RectanglePlacement::centred, 0.0f);
    }
    EXPECT_EQ(CountPixels(image, juce::Colours::red, 10), 0);

    // A wide bar turned by a quarter turn stands upright about the box's centre.
    juce::Image turned(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(turned);
        DrawDrawableRotated(rect, g, 10, 10, 20, 20, juce::RectanglePlacement::centred,
                            juce::MathConstants<float>::halfPi);
    }
    // Fitted into the 20 x 20 box, the 10 x 2 bar becomes 20 x 4. Turned about the centre (20, 20)
    // it covers x 18 to 22 and y 10 to 30, so the 40 pixels of this strip lie inside it. The next
    // strip is where the unturned bar would have been.
    EXPECT_GT(CountPixelsIn(turned, {19, 10, 2, 20}, juce::Colours::red, 10), 30);
    EXPECT_EQ(CountPixelsIn(turned, {10, 19, 8, 2}, juce::Colours::red, 10), 0);
}

// The quarter turns fix the directions: yaw takes x to y, pitch takes x to z, and roll takes y to
// z.
TEST(ZorvoGuiPoint3, RotateByYawPitchRoll) {
    struct Case {
        float yaw, pitch, roll;
        zorvodsp::Point3 in, out;
    } const cases[] = {
        {1.5707964f, 0, 0, zorvodsp::Point3::Cartesian(1, 0, 0), zorvodsp::Point3::Cartesian(0, 1, 0)},
        {0, 1.5707964f, 0, zorvodsp::Point3::Cartesian(1, 0, 0), zorvodsp::Point3::Cartesian(0, 0, 1)},
        {0, 0, 1.5707964f, zorvodsp::Point3::Cartesian(0, 1, 0), zorvodsp::Point3::Cartesian(0, 0, 1)},
        {0, 0, 0, zorvodsp::Point3::Cartesian(0.3f, -2, 5), zorvodsp::Point3::Cartesian(0.3f, -2, 5)},
    };
    for (const Case& k : cases) {
        zorvodsp::Point3 p = k.in;
        p.Rotate(k.yaw, k.pitch, k.roll);
        EXPECT_NEAR(p.x, k.out.x, 1e-6f);
        EXPECT_NEAR(p.y, k.out.y, 1e-6f);
        EXPECT_NEAR(p.z, k.out.z, 1e-6f);
    }
    // Any turn keeps the distance from the origin; checked against the product of the three
    // elementary rotations Rz(yaw) Ry(-pitch) Rx(roll) computed in double.
    const double yaw = 0.7, pitch = -1.1, roll = 2.3;
    zorvodsp::Point3 p = zorvodsp::Point3::Cartesian(1.5f, -0.5f, 2.0f);
    const double x = 1.5, y = -0.5, z = 2.0;
    // Roll is applied first, then pitch, then yaw. Rotations do not commute, so changing this
    // order would give a different expected point.
    const double x1 = x, y1 = std::cos(roll) * y - std::sin(roll) * z, z1 = std::sin(roll) * y + std::cos(roll) * z;
    const double x2 = std::cos(pitch) * x1 - std::sin(pitch) * z1, y2 = y1,
                 z2 = std::sin(pitch) * x1 + std::cos(pitch) * z1;
    const double x3 = std::cos(yaw) * x2 - std::sin(yaw) * y2, y3 = std::sin(yaw) * x2 + std::cos(yaw) * y2, z3 = z2;
    p.Rotate(static_cast<float>(yaw), static_cast<float>(pitch), static_cast<float>(roll));
    EXPECT_NEAR(p.x, x3, 1e-5);
    EXPECT_NEAR(p.y, y3, 1e-5);
    EXPECT_NEAR(p.z, z3, 1e-5);
    // The length is sqrt(1.5² + 0.5² + 2²) = sqrt(6.5), about 2.55, before and after the turn.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), std::sqrt(x * x + y * y + z * z), 1e-5);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
