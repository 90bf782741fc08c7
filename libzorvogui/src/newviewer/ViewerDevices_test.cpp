// Microphones, spherical arrays and smartphones: colours, icons by view point, yaw, mute,
// emphasis and the selection marks.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

using namespace viewer::testing;

namespace
{

// A view without grid and axis, one element of each kind at (1, 1, 0): screen (479, 121).
struct DevicesFixture
{
    DevicesFixture()
    {
        // Asking for one element of each kind creates index 0, which mic(), array() and phone()
        // return. The grid and the axis would otherwise show up in the pixel checks.
        for (char const* m : {"/grid/mode \"none\"", "/axis/visible 0", "/microphone/number 1", "/eigenmike/number 1",
                              "/phone/number 1"})
            view.ProcessMessage(Msg(m), zsp::MessageFlag());
    }
    // Only one kind visible at a time, at (1, 1, 0).
    juce::Image only(viewer::ElementOnVortaViewer& e)
    {
        // The visibility stays as set here after the call, so a later SnapshotToPng of the view
        // still shows this one element alone.
        for (viewer::ElementOnVortaViewer* other : {static_cast<viewer::ElementOnVortaViewer*>(&mic()),
                                                    static_cast<viewer::ElementOnVortaViewer*>(&array()),
                                                    static_cast<viewer::ElementOnVortaViewer*>(&phone())})
            other->setVisible(other == &e);
        // Forced, because repeated calls pass the same point and SetPosition would otherwise
        // return before working out the screen position again.
        e.SetPosition(zsp::Point3(1.0, 1.0, 0.0), false, true);
        return view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    }
    viewer::Microphone& mic() { return view.GetMicrophones().Get(0); }
    viewer::Eigenmike& array() { return view.GetEigenmikes().Get(0); }
    viewer::Smartphone& phone() { return view.GetSmartphones().Get(0); }

    viewer::ViewerComponent view;
};

bool devicesSameImage(juce::Image const& a, juce::Image const& b)
{
    // Walks the size of a alone, so both images must come from a view of the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Each channel has to exceed 208 of 255, which leaves room for the softened edges of a thin line.
bool devicesIsWhite(juce::Colour c) { return c.getRed() > 0xD0 && c.getGreen() > 0xD0 && c.getBlue() > 0xD0; }
// Blue is not looked at; pure red (255, 0, 0) passes and white fails on its green.
bool devicesIsRed(juce::Colour c) { return c.getRed() > 0xC0 && c.getGreen() < 0x90; }

// Whether a pixel of the row y between x0 and x1 (inclusive) satisfies the test.
template <typename Test>
bool devicesAnyInRow(juce::Image const& image, int x0, int x1, int y, Test test)
{
    for (int x = x0; x <= x1; ++x)
        if (test(image.getPixelAt(x, y)))
            return true;
    return false;
}

} // namespace

TEST(ViewerDevices, KindsColoursAndIconSizes)
{
    DevicesFixture f;
    EXPECT_EQ(f.mic().GetColor(), juce::Colours::black);
    EXPECT_EQ(f.array().GetColor(), juce::Colours::black);
    EXPECT_EQ(f.phone().GetColor(), juce::Colours::black);
    // The icon exists without any colour message, because the constructor's SetColor built it.
    EXPECT_NE(f.mic().GetDrawable().GetIcon(), nullptr);
    // Get counts from 0 while the addresses count from 1.
    EXPECT_EQ(f.mic().GetRootPattern().ToString(), zsp::String("/microphone/1"));
    EXPECT_EQ(f.array().GetRootPattern().ToString(), zsp::String("/eigenmike/1"));
    EXPECT_EQ(f.phone().GetRootPattern().ToString(), zsp::String("/phone/1"));
    // 600 × 0.15 × 0.7 = 63 and 600 × 0.1 × 0.7 = 42: one and a half times.
    EXPECT_EQ(f.mic().GetIconSize(), 63);
    EXPECT_EQ(f.phone().GetIconSize(), 42);
    // Orientation and mute where the kind has them.
    EXPECT_ANY_THROW(f.view.ProcessMessage(Msg("/microphone/1/yaw 10"), zsp::MessageFlag()));
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/eigenmike/1/yaw 10"), zsp::MessageFlag()));
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/phone/1/mute 1"), zsp::MessageFlag()));
    // The flag is copied when the icon is built, so this shows that muteChanged rebuilt it.
    EXPECT_TRUE(f.phone().IsIconMuted());
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/phone/1/mute 0"), zsp::MessageFlag()));
    EXPECT_FALSE(f.phone().IsIconMuted());
}

TEST(ViewerDevices, MicrophoneRingTextAndEmphasis)
{
    DevicesFixture f;
    juce::Image const plain = f.only(f.mic());
    f.mic().Select(true);
    juce::Image const selected = SnapshotToPng(f.view, "microphone-selected");
    // The white ring of diameter 63 around (479, 121).
    EXPECT_FALSE(devicesAnyInRow(plain, 479 - 34, 479 - 29, 121, devicesIsWhite));
    // The ring's left edge lies at 479 - 31.5 = 447.5 and its line is 2 wide, so it covers 446.5
    // to 448.5, inside the checked pixels 445 to 450.
    EXPECT_TRUE(devicesAnyInRow(selected, 479 - 34, 479 - 29, 121, devicesIsWhite));
    // The black position text below the icon, only with coordinates visible.
    auto darkBelow = [](juce::Image const& image) {
        int dark = 0;
        // Rows 153 to 172 and columns 429 to 528 match the text box of drawPositionText, which
        // starts at row 152 for an icon of 63.
        for (int y = 121 + 32; y < 121 + 52; ++y)
            for (int x = 429; x < 529; ++x)
                dark += image.getPixelAt(x, y).getBrightness() < 0.2f ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkBelow(selected), 10);
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/microphone/1/coordinates/visible 0"), zsp::MessageFlag()));
    // The selection still holds, so the ring stays while the text disappears.
    juce::Image const ringOnly = f.only(f.mic());
    EXPECT_EQ(darkBelow(ringOnly), 0);
    EXPECT_TRUE(devicesAnyInRow(ringOnly, 479 - 34, 479 - 29, 121, devicesIsWhite));
    // Emphasis of microphones on: the selected microphone grows 1.7 times (ring diameter 107).
    f.view.GetEmphasis().microphones = true;
    juce::Image const grown = f.only(f.mic());
    // 63 × 1.7 = 107.1, so the left edge moves to 479 - 53.55 = 425.45, inside 423 to 428; the old
    // place no longer holds white.
    EXPECT_TRUE(devicesAnyInRow(grown, 479 - 56, 479 - 51, 121, devicesIsWhite));
    EXPECT_FALSE(devicesAnyInRow(grown, 479 - 34, 479 - 29, 121, devicesIsWhite));
}

TEST(ViewerDevices, ArrayAndPhoneTurnOnlyFromAbove)
{
    DevicesFixture f;
    struct Kind
    {
        viewer::ElementOnVortaViewer* element;
        char const* yaw;
        char const* png;
    };
    Kind const kinds[] = {{&f.array(), "/eigenmike/1/yaw 90", "eigenmike-yaw-90"},
                          {&f.phone(), "/phone/1/yaw 90", "phone-yaw-90"}};
    for (Kind const& k : kinds)
    {
        // Both references are taken before the yaw message: one from above, one from behind.
        f.view.ProcessMessage(Msg("/display/viewpoint \"xy\""), zsp::MessageFlag());
        juce::Image const straight = f.only(*k.element);
        f.view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
        juce::Image const behind = f.only(*k.element);
        EXPECT_TRUE(f.view.ProcessMessage(Msg(k.yaw), zsp::MessageFlag()));
        f.view.ProcessMessage(Msg("/display/viewpoint \"xy\""), zsp::MessageFlag());
        juce::Image const turned = f.only(*k.element);
        SnapshotToPng(f.view, k.png);
        f.view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
        juce::Image const behindTurned = f.only(*k.element);
        // From above the icon turns with the yaw; from behind the same yaw must leave every pixel
        // unchanged.
        EXPECT_FALSE(devicesSameImage(straight, turned)) << k.png;
        EXPECT_TRUE(devicesSameImage(behind, behindTurned)) << k.png;
        // Selected: a red frame around the icon.
        f.view.ProcessMessage(Msg("/display/viewpoint \"xy\""), zsp::MessageFlag());
        k.element->Select(true);
        f.only(*k.element);
        juce::Image const chosen = SnapshotToPng(f.view, (juce::String(k.png) + "-selected").toRawUTF8());
        // Both kinds have an icon of 42, so half is 21: the frame's left edge is at 458, its 2
        // wide line covers 457 to 459, and the check spans 456 to 459.
        int const half = k.element->GetIconSize() / 2;
        EXPECT_TRUE(devicesAnyInRow(chosen, 479 - half - 2, 479 - half + 1, 121, devicesIsRed)) << k.png;
        k.element->Select(false);
    }
}
