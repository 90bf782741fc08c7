#include "newviewer/ViewerIcons.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMulti.h"
#include "newviewer/ViewerTestSupport.h"
#include "utils/ZspSvgResources.h"

#include <gtest/gtest.h>

using namespace viewer::testing;

// Elements that look the same draw one icon; one recoloured or muted draws its own; an icon no
// element holds is made anew; a text that is no SVG gives none.
TEST(ViewerIcons, ElementsThatLookTheSameShareTheirIcon)
{
    int made = 0;
    auto red = [&made](bool muted) {
        return [&made, muted] {
            ++made;
            return zsp::SvgResources::GetSvgForMulti(zsp::ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), muted);
        };
    };
    std::shared_ptr<juce::Drawable const> a = viewer::SharedIcon("test red", red(false));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(viewer::SharedIcon("test red", red(false)), a);
    EXPECT_EQ(made, 1); // parsed once
    EXPECT_NE(viewer::SharedIcon("test red muted", red(true)), a);
    EXPECT_EQ(viewer::SharedIcon("test nothing", [] { return zsp::String("not an icon"); }), nullptr);
    a.reset(); // no holder: made again
    EXPECT_NE(viewer::SharedIcon("test red", red(false)), nullptr);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(viewer::IconLook("multi", juce::Colour(0xff7dff00), true), "multi ff7dff00 muted");

    viewer::ViewerComponent view;
    for (char const* text : {"/multi/number 1", "/multi/1/numchannels 3", "/multi/1/channel/2/mute 1"})
        ASSERT_TRUE(view.ProcessMessage(Msg(text), zsp::MessageFlag())) << text;
    viewer::Multi const& multi = view.GetMultis().GetElement(0);
    juce::Drawable const* const first = multi.GetChannel(0).GetDrawable().GetIcon();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(multi.GetChannel(2).GetDrawable().GetIcon(), first);
    EXPECT_NE(multi.GetChannel(1).GetDrawable().GetIcon(), first); // muted: crossed out
    // A recoloured element's channels share the icon of the new colour.
    ASSERT_TRUE(view.ProcessMessage(Msg("/multi/1/color 0 0 1 1"), zsp::MessageFlag()));
    juce::Drawable const* const blue = multi.GetChannel(0).GetDrawable().GetIcon();
    EXPECT_NE(blue, first);
    EXPECT_EQ(multi.GetChannel(2).GetDrawable().GetIcon(), blue);
}
