// The Viewer page with a full scene (8 sources with apertures and trails, a stereo pair, a 5.0
// layout and a subwoofer with the filled hull, the listener with headphones, an area, a 4-channel
// multi-point element, an HOA field, a microphone and a background picture), snapshot at 800 × 500
// in each layout and with the settings panel open, to build/snapshots/viewer/page-*.png.
#include "newviewer/ViewerMultiView.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace viewer::testing;

namespace
{

// A floor plan: a light room with darker walls, 200 × 120 pixels.
juce::File pageTestWritePlan()
{
    juce::Image plan(juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g(plan);
        g.fillAll(juce::Colour(0xFFEFE6D0));
        g.setColour(juce::Colour(0xFF6B5B45));
        g.drawRect(plan.getBounds(), 6);
        g.fillRect(90, 0, 6, 50);
        g.fillRect(0, 70, 60, 6);
    }
    juce::File const folder(juce::String(ZORVO_BINARY_DIR) + "/snapshots/viewer");
    folder.createDirectory();
    juce::File const file = folder.getChildFile("page-floor-plan.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(plan, out);
    return file;
}

void pageTestBuildScene(viewer::MultiViewerComponent& page, juce::File const& plan)
{
    auto run = [&page](std::string const& text) {
        ASSERT_TRUE(page.ProcessMessage(Msg(text.c_str()), zsp::MessageFlag())) << text;
    };
    zsp::OscMessage file{zsp::OscAddressPattern("/backgroundimage/file")};
    file.Add(zsp::String(plan.getFullPathName().toRawUTF8()));
    ASSERT_TRUE(page.ProcessMessage(file, zsp::MessageFlag()));
    for (char const* text :
         {"/backgroundimage/opacity 0.6", "/backgroundimage/scale 250", "/speaker/number 5", "/speakers/aed 30 0 2 -30 0 2 0 0 2 110 0 2 -110 0 2",
          "/subwoofer/number 1", "/subwoofer/1/aed 20 -10 1.8", "/speakerhull/visible 1", "/speakerhull/fill 1",
          "/listener/headphones/visible 1", "/stereo/number 1", "/stereo/1/aed -60 0 1.2", "/area/number 1",
          "/area/1/vertex/number 4", "/area/1/vertex/1/xyz -1.6 0.6 0", "/area/1/vertex/2/xyz -0.6 0.6 0",
          "/area/1/vertex/3/xyz -0.6 1.5 0", "/area/1/vertex/4/xyz -1.6 1.5 0", "/area/1/label \"stage\"",
          "/multi/number 1", "/multi/1/numchannels 4", "/multi/1/channels/xyz 0.9 -0.9 0.3 1.3 -0.9 0.3 1.3 -1.3 0.3 0.9 -1.3 0.3",
          "/hoa/number 1", "/hoa/1/proportion 60", "/hoa/1/yaw 30", "/microphone/number 1", "/microphone/1/xyz 0 -1.4 1",
          "/source/number 8"})
        run(text);
    for (int i = 1; i <= 8; ++i)
    {
        std::string const s = "/source/" + std::to_string(i);
        run(s + "/aperture/visible 1");
        run(s + "/aperture " + std::to_string(20 + 5 * i));
        run(s + "/history/visible 1");
        for (int step = 0; step < 30; ++step)
            run(s + "/aed " + std::to_string(i * 45.0 - 200.0 + step) + " " + std::to_string((i % 3) * 10) + " " +
                std::to_string(0.8 + 0.02 * step));
    }
    run("/source/3/select 1");
}

} // namespace

TEST(ViewerPage, FullSceneSnapshots)
{
    juce::File const plan = pageTestWritePlan();
    viewer::MultiViewerComponent page;
    page.setSize(800, 500);
    pageTestBuildScene(page, plan);
    viewer::ViewerComponent& first = page.GetFirstView();
    viewer::ViewerComponent& second = page.GetSecondView();
    EXPECT_EQ(second.GetSources().GetNumElements(), 8u);
    EXPECT_EQ(second.GetMultis().GetElement(0).GetNumChannels(), 4u);
    EXPECT_EQ(second.GetAreas().GetNumAreas(), 1u);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 400, 500));
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(400, 0, 400, 500));

    juce::Image const leftright = SnapshotToPng(page, "page-leftright");
    // The filled hull darkens the middle of the top view; the picture lightens its centre.
    EXPECT_NE(leftright.getPixelAt(200, 250), leftright.getPixelAt(5, 495));

    ASSERT_TRUE(page.ProcessMessage(Msg("/layout \"topbottom\""), zsp::MessageFlag()));
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(0, 250, 800, 250));
    SnapshotToPng(page, "page-topbottom");
    ASSERT_TRUE(page.ProcessMessage(Msg("/layout \"single\""), zsp::MessageFlag()));
    EXPECT_FALSE(second.isVisible());
    SnapshotToPng(page, "page-single");

    ASSERT_TRUE(page.ProcessMessage(Msg("/layout \"leftright\""), zsp::MessageFlag()));
    ASSERT_TRUE(page.ProcessMessage(Msg("/settings/visible 1"), zsp::MessageFlag()));
    EXPECT_TRUE(first.GetPanelSettings().isVisible());
    EXPECT_TRUE(first.GetPanelSettings().GetSourcesRow().isVisible());
    EXPECT_TRUE(first.GetPanelSettings().GetSpeakersRow().isVisible());
    SnapshotToPng(page, "page-leftright-settings");

    // The page's dump played into a new page gives the same dump once that page has painted
    // (the hull's vertices are dumped only when fresh).
    zsp::OscBundle const state = page.GetCurrentStateAsOscBundle();
    viewer::MultiViewerComponent copy;
    copy.setSize(800, 500);
    for (auto const& e : state.Flattened())
        copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag());
    copy.createComponentSnapshot(copy.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(copy.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), state.ToString(zsp::String("\n")));
}
