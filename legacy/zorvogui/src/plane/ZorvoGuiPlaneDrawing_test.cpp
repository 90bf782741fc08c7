// Painting the plane offscreen: snapshots, pixel probes and the cached static layer.
#include <gtest/gtest.h>

#include <string>

#include "plane/ZorvoGuiPlaneComponent.h"
#include "plane/ZorvoGuiPlaneIcons.h"
#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::Click;
using testing::CountPixels;
using testing::CountPixelsIn;
using testing::Drag;
using testing::PaintOffscreen;

// The plane of the snapshots: 400 pixels, 4 sources, 8 loudspeakers, grid, legend, apertures.
struct ShowcasePlane : PlaneComponent {
    ShowcasePlane() : PlaneComponent(4, 8, 400) {
        setVisible(true);
        SetSourceYaw(1, 45.0f, false);
        SetSourceAperture(2, 150.0f, false);
        SetSourcePosition(3, zorvodsp::Point3::Cartesian(-0.6f, 0.3f, 0.0f), false);
        SetSpeakersProportion(0.06f);
    }
};

TEST(ZorvoGuiPlaneDrawing, SnapshotsInBothLookAndFeels) {
    for (const char* style : {"V2", "V3"}) {
        ShowcasePlane plane;
        plane.SetLookAndFeelStyle(zorvodsp::String(style));
        plane.SetSourcesSelection({0, 1, 0, 0}, false);
        const juce::Image image = PaintOffscreen(plane, style[1] == '2' ? "plane-400-v2" : "plane-400-v3");
        // Background in the corners, frame on the edge.
        EXPECT_EQ(image.getPixelAt(30, 380), juce::Colour(0xffb5b5b5u));
        EXPECT_EQ(image.getPixelAt(0, 100), juce::Colour(0xff494949u));
        // Source 0 at (200, 21): the icon's green fill (0.4902, 1, 0) near the disc's top left.
        const juce::Colour disc = image.getPixelAt(195, 15);
        EXPECT_GT(disc.getGreen(), 150) << disc.toString();
        EXPECT_LT(disc.getBlue(), 60) << disc.toString();
        // The selected source carries a white ring and its value text below.
        EXPECT_GT(CountPixelsIn(image, {379 - 16, 200 - 16, 32, 32}, juce::Colours::white, 40), 20);
        // The axes are white, two pixels wide.
        EXPECT_EQ(image.getPixelAt(200, 300), juce::Colours::white);
        // Apertures: translucent white sectors; the aperture colour is blended over the scene.
        EXPECT_GT(CountPixelsIn(image, {180, 30, 40, 30}, juce::Colour(0xffe9e9e9u), 30), 10);
    }
}

TEST(ZorvoGuiPlaneDrawing, CachedLayerRedrawnOnlyWhenMarked) {
    ShowcasePlane plane;
    PaintOffscreen(plane);
    const int first = plane.GetScenePaintCount();
    EXPECT_EQ(first, 1);
    PaintOffscreen(plane);
    EXPECT_EQ(plane.GetScenePaintCount(), 1);

    // Dragging a source repaints without redrawing the cache.
    Drag(plane, 200, 21, 220, 40, 3);
    EXPECT_FALSE(plane.NeedsRedraw());
    PaintOffscreen(plane);
    EXPECT_EQ(plane.GetScenePaintCount(), 1);

    // Selecting a loudspeaker marks it.
    plane.SetSpeakersEditable(true);
    const SpeakerRecord& sp = plane.GetSpeaker(2);
    Click(plane, sp.screenX, sp.screenY);
    EXPECT_EQ(plane.GetSelectedSpeaker(), 2);
    EXPECT_TRUE(plane.NeedsRedraw());
    const juce::Image selected = PaintOffscreen(plane, "plane-400-speaker-selected");
    EXPECT_EQ(plane.GetScenePaintCount(), 2);
    EXPECT_GT(CountPixels(selected, juce::Colours::red, 30), 10);  // mostly under source 2

    // A translucent background draws the whole scene on every paint.
    plane.SetBackgroundColour(juce::Colour(0x80b5b5b5u));
    PaintOffscreen(plane);
    PaintOffscreen(plane);
    EXPECT_EQ(plane.GetScenePaintCount(), 4);
    plane.SetBackgroundColour(juce::Colour(0xffb5b5b5u));
    PaintOffscreen(plane);
    PaintOffscreen(plane);
    EXPECT_EQ(plane.GetScenePaintCount(), 5);
}

TEST(ZorvoGuiPlaneDrawing, HullAndTriangulationNeedEnoughLoudspeakers) {
    PlaneComponent two(1, 2, 200);
    two.setVisible(true);
    two.SetShowSpeakersHull(true);
    two.SetShowSpeakersTriangulation(true);
    PaintOffscreen(two);
    EXPECT_TRUE(two.GetTriangulationOutline().isEmpty());
    EXPECT_LT(two.GetHullPoints().size(), 3u);

    PlaneComponent eight(1, 8, 400);
    eight.setVisible(true);
    eight.SetShowSpeakersHull(true);
    eight.SetShowSpeakersTriangulation(true);
    testing::RecordingListener listener;
    eight.addListener(&listener);
    eight.SetShowSpeakersProjection(true);
    eight.SetSpeakerPosition(0, zorvodsp::Point3::Cartesian(0, 0.5f, 0), false);
    PaintOffscreen(eight, "plane-400-hull-triangulation-projection");
    EXPECT_FALSE(eight.GetTriangulationOutline().isEmpty());
    EXPECT_EQ(eight.GetHullPoints().size(), 7u);  // the pulled-in loudspeaker is inside
    EXPECT_EQ(listener.Count("speakersDelays 8"), 1);
    EXPECT_NEAR(eight.GetSpeakerDelays()[0], 0.5f * 1000.0f / 343.2f, 1e-3f);
    eight.removeListener(&listener);
}

TEST(ZorvoGuiPlaneDrawing, LevelMetersApertureModesAndHiddenViewer) {
    PlaneComponent plane(3, 0, 400);
    plane.setVisible(true);
    plane.SetShowSourcesLevels(true);
    plane.SetShowAperture(false);
    plane.SetShowSourcesLabel(false);
    const float levels[3] = {-60.0f, 6.0f, -27.0f};
    plane.SetSourcesLevels(levels);
    const juce::Image image = PaintOffscreen(plane, "plane-400-levels");
    const int s = plane.GetSourceSize();
    for (int i = 0; i < 3; ++i) {
        const SourceRecord& src = plane.GetSource(i);
        const int x = static_cast<int>(src.screenX + s / 2.0f + 2.0f) + 2;
        const int top = static_cast<int>(src.screenY - s / 2.0f) + 1, bottom = static_cast<int>(src.screenY + s / 2.0f) - 1;
        const juce::Colour high = image.getPixelAt(x, top), low = image.getPixelAt(x, bottom);
        const bool highLit = high.getRed() > 150 && high.getGreen() < 100;
        const bool lowLit = low.getGreen() > 150 && low.getRed() < 120;
        EXPECT_EQ(highLit, i == 1) << i << " " << high.toString();
        EXPECT_EQ(lowLit, i != 0) << i << " " << low.toString();
    }

    // Mode 2 draws no sector; neither does the front view.
    plane.SetShowSourcesLevels(false);
    plane.SetShowAperture(true);
    plane.SetSourceAperture(0, 180.0f, false);
    const int withDisc = CountPixels(PaintOffscreen(plane), juce::Colour(0xffe9e9e9u), 25);
    plane.SetSourceOrientationMode(0, 2);
    const int withoutDisc = CountPixels(PaintOffscreen(plane), juce::Colour(0xffe9e9e9u), 25);
    EXPECT_GT(withDisc - withoutDisc, 500);

    plane.SetShowRenderTime(true);
    plane.SetShowViewer(false);
    const juce::Image hidden = PaintOffscreen(plane, "plane-400-hidden");
    EXPECT_EQ(hidden.getPixelAt(200, 300), juce::Colour(0xffb5b5b5u));
    EXPECT_GT(CountPixels(hidden, juce::Colours::black, 60), 20);  // the overlay text only
}

TEST(ZorvoGuiPlaneDrawing, IconsAndListener) {
    EXPECT_TRUE(SourceIconSvg(MakeColour(1, 0, 0, 0.2f)).contains("stop-color=\"#ff0000\""));
    EXPECT_TRUE(SourceIconSvg(juce::Colour(0xffff0000u)).contains("#860000"));  // darker(0.9): 255 / 1.9
    EXPECT_EQ(MakeColour(1.0f, 0.5f, 2.0f, 0.5f), juce::Colour(255, 127, 254).withAlpha(0.5f));

    PlaneComponent plane(1, 0, 400);
    plane.setVisible(true);
    plane.SetSourceColour(0, 1, 0, 0, 0.2f);
    plane.SetListenerYaw(90.0f, false);
    plane.SetShowHeadphones(true);
    const juce::Image image = PaintOffscreen(plane, "plane-400-red-source-headphones");
    const juce::Colour disc = image.getPixelAt(195, 15);
    EXPECT_GT(disc.getRed(), 150);
    EXPECT_LT(disc.getGreen(), 60);
    EXPECT_EQ(disc.getAlpha(), 255);
    // Listener hit test: shown and editable, closer than its size.
    plane.SetListenerEditable(true);
    const float s = static_cast<float>(plane.GetListenerSize());
    const float at[2] = {200.0f + s, 200.0f}, near[2] = {200.0f + s - 1.0f, 200.0f};
    EXPECT_FALSE(plane.GetListenerItem().HitTest(at));
    EXPECT_TRUE(plane.GetListenerItem().HitTest(near));
    plane.SetShowListener(false);
    EXPECT_FALSE(plane.GetListenerItem().HitTest(near));
}

TEST(ZorvoGuiPlaneDrawing, BackgroundImageLoadsScalesAndClears) {
    // A 4 x 2 picture, red, written as PNG.
    juce::Image red(juce::Image::ARGB, 4, 2, true);
    red.clear(red.getBounds(), juce::Colours::red);
    const juce::File file = juce::File::createTempFile(".png");
    {
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        juce::PNGImageFormat().writeImageToStream(red, stream);
    }
    PlaneComponent plane(0, 0, 400);
    plane.setVisible(true);
    plane.SetShowBackgroundImage(true);
    plane.SetBackgroundImageScale(50.0f);  // each picture pixel 0.5 m: 2 x 1 m around the origin
    std::string error = "stale";
    EXPECT_TRUE(plane.SetBackgroundImage(file.getFullPathName(), error));
    EXPECT_EQ(error, "");
    file.deleteFile();
    ASSERT_TRUE(plane.GetBackgroundImage().isValid());
    const juce::Image image = PaintOffscreen(plane, "plane-400-background-image");
    // The picture spans 716 x 358 pixels centred on the origin: rows 21 to 379.
    EXPECT_GT(CountPixelsIn(image, {0, 30, 400, 340}, juce::Colours::red, 60), 50000);
    EXPECT_EQ(CountPixelsIn(image, {0, 0, 400, 15}, juce::Colours::red, 60), 0);
    EXPECT_EQ(CountPixelsIn(image, {0, 385, 400, 15}, juce::Colours::red, 60), 0);

    // Each refusal names the file and its fault, and leaves no picture.
    EXPECT_FALSE(plane.SetBackgroundImage("relative/name.png", error));  // only a full path names a file
    EXPECT_EQ(error, "\"relative/name.png\" is not a full path");
    EXPECT_FALSE(plane.GetBackgroundImage().isValid());
    EXPECT_FALSE(plane.SetBackgroundImage("/nonexistent/picture.png", error));
    EXPECT_EQ(error, "\"/nonexistent/picture.png\" cannot be opened: No such file or directory");
    EXPECT_FALSE(plane.GetBackgroundImage().isValid());
    EXPECT_EQ(CountPixels(PaintOffscreen(plane), juce::Colours::red, 60), 0);
    // Files found by fuzzing the plane, on which the toolkit's readers took the host down (a
    // damaged JPEG, a PNG without its signature's first byte, a GIF whose LZW chain loops): at
    // most a blank picture, and the plane paints on.
    struct Damaged {
        const char* name;
        const char* fault;  // empty: decoded (blank)
    } const damaged[] = {{"jpeg-damaged.jpg", " is not a picture that can be read (PNG, JPEG or GIF)"},
                         {"png-without-signature.png", " is not a picture that can be read (PNG, JPEG or GIF)"},
                         {"gif-lzw-cycle.gif", ""}};
    for (const Damaged& d : damaged) {
        const juce::String path = juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/picture-seeds/" + d.name;
        ASSERT_TRUE(juce::File(path).existsAsFile()) << d.name;
        EXPECT_EQ(plane.SetBackgroundImage(path, error), *d.fault == '\0') << d.name;
        EXPECT_EQ(error, *d.fault == '\0' ? std::string() : "\"" + path.toStdString() + "\"" + d.fault) << d.name;
        EXPECT_EQ(CountPixels(PaintOffscreen(plane), juce::Colours::red, 60), 0) << d.name;
    }
    EXPECT_TRUE(plane.GetBackgroundImage().isValid());  // the GIF's frame, left blank
    EXPECT_EQ(plane.GetBackgroundImage().getWidth(), 16);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
