// Multi-point elements: the count with its limit and deletions keeping numbers, channel counts,
// barycentre moves, yaw turns, the channel list, mute, refused arguments, the flattened dump, the
// spokes, and the replay between the two views of the Viewer page.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMultiView.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace viewer::testing;

namespace
{

std::string multiTestError(viewer::ViewerComponent& view, char const* text)
{
    try
    {
        view.ProcessMessage(Msg(text), zsp::MessageFlag());
    }
    catch (std::exception const& e)
    {
        return e.what();
    }
    return {};
}

void multiTestExpectNear(zsp::Point3 const& a, zsp::Point3 const& b, char const* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

} // namespace

TEST(ViewerMulti, CountLimitAndDeletionKeepNumbers)
{
    viewer::ViewerComponent view;
    viewer::Multis& multis = view.GetMultis();
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/number 3"), zsp::MessageFlag()));
    ASSERT_EQ(multis.GetNumElements(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(multis.GetElement(i).GetRootPattern().ToString(), zsp::String("/multi/") + zsp::String(std::to_string(i + 1)));
        EXPECT_EQ(multis.GetElement(i).GetNumChannels(), 0u); // no channels until asked
        EXPECT_EQ(multis.GetElement(i).getBounds(), view.getLocalBounds());
    }
    // Above 512: the message names the limit and the elements stay.
    EXPECT_EQ(multiTestError(view, "/multi/number 600"), "too many elements. max number is 512");
    EXPECT_EQ(multis.GetNumElements(), 3u);

    // "/multi/2/delete": 1 and 3 stay, under their old addresses; multi 10 is no multi 1.
    EXPECT_FALSE(view.ProcessMessage(Msg("/multi/10/delete"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/delete"), zsp::MessageFlag()));
    ASSERT_EQ(multis.GetNumElements(), 2u);
    EXPECT_EQ(multis.GetElement(0).GetRootPattern().ToString(), zsp::String("/multi/1"));
    EXPECT_EQ(multis.GetElement(1).GetRootPattern().ToString(), zsp::String("/multi/3"));
    EXPECT_FALSE(view.ProcessMessage(Msg("/multi/2/delete"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/3/numchannels 2"), zsp::MessageFlag()));
    EXPECT_EQ(multis.GetElement(1).GetNumChannels(), 2u);
    EXPECT_EQ(multis.GetElement(1).GetChannel(1).GetRootPattern().ToString(), zsp::String("/multi/3/channel/2"));

    // The dump: the count, then every element's messages at the same level.
    zsp::OscBundle const state = multis.GetCurrentStateAsOscBundle();
    EXPECT_EQ(state[0].GetMessage()->ToString(), zsp::String("/multi/number 2"));
    for (auto const& e : state)
        ASSERT_NE(e.GetMessage(), nullptr);
    EXPECT_EQ(state[1].GetMessage()->ToString(), zsp::String("/multi/1/channel/number 0"));
    EXPECT_EQ(state[2].GetMessage()->ToString(), zsp::String("/multi/1/visible true"));

    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/number 0"), zsp::MessageFlag()));
    EXPECT_EQ(multis.GetNumElements(), 0u);
}

TEST(ViewerMulti, ChannelsBarycentreYawMuteAndList)
{
    viewer::ViewerComponent view;
    RecordingListener rec;
    view.AddViewerListener(&rec);
    ASSERT_TRUE(view.ProcessMessage(Msg("/multi/number 2"), zsp::MessageFlag()));
    viewer::Multi& one = view.GetMultis().GetElement(0);
    viewer::Multi& two = view.GetMultis().GetElement(1);

    // 0 on an element without channels leaves it so; 300 gives 256 at (0, 1, 0) in green.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/numchannels 0"), zsp::MessageFlag()));
    EXPECT_EQ(one.GetNumChannels(), 0u);
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/numchannels 300"), zsp::MessageFlag()));
    ASSERT_EQ(two.GetNumChannels(), 256u);
    for (unsigned long c : {0ul, 255ul})
    {
        EXPECT_EQ(two.GetChannel(c).GetPosition(), zsp::Point3(0.0, 1.0, 0.0));
        EXPECT_EQ(two.GetChannel(c).GetColor(), two.GetColor());
    }
    EXPECT_EQ(two.GetColor(), juce::Colour::fromFloatRGBA(0.4902f, 1.0f, 0.0f, 1.0f));
    EXPECT_NE(two.GetChannel(0).GetDrawable().GetIcon(), nullptr);
    // The aliases, and 0 on an element with channels keeps one.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/channel/number 3"), zsp::MessageFlag()));
    EXPECT_EQ(two.GetNumChannels(), 3u);
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/numinputs 0"), zsp::MessageFlag()));
    EXPECT_EQ(two.GetNumChannels(), 1u);
    // The third channel of element 2 answers under its own address.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/numchannels 3"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/channel/3/xyz 2 0 0"), zsp::MessageFlag()));
    EXPECT_EQ(two.GetChannel(2).GetPosition(), zsp::Point3(2.0, 0.0, 0.0));

    // The list form sets every channel; a list of the wrong length moves nothing.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/numchannels 2"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/channels/xyz 1 0 0 -1 0 0"), zsp::MessageFlag()));
    EXPECT_EQ(one.GetChannel(0).GetPosition(), zsp::Point3(1.0, 0.0, 0.0));
    EXPECT_EQ(one.GetChannel(1).GetPosition(), zsp::Point3(-1.0, 0.0, 0.0));
    EXPECT_THROW(view.ProcessMessage(Msg("/multi/1/channels/xyz 5 5 5"), zsp::MessageFlag()), std::exception);
    EXPECT_EQ(one.GetChannel(0).GetPosition(), zsp::Point3(1.0, 0.0, 0.0));
    // Delays and gains of the channels are taken and change nothing.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/channels/delay 1 2"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/channels/gain 0.5 0.5"), zsp::MessageFlag()));

    // The barycentre moves the whole element.
    rec.changed.clear();
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/xyz 0 2 0"), zsp::MessageFlag()));
    EXPECT_EQ(one.GetChannel(0).GetPosition(), zsp::Point3(1.0, 2.0, 0.0));
    EXPECT_EQ(one.GetChannel(1).GetPosition(), zsp::Point3(-1.0, 2.0, 0.0));
    ASSERT_EQ(rec.changed.size(), 2u); // each channel reports its own position
    EXPECT_TRUE(rec.changed[0].StartsWith(zsp::String("/multi/1/channel/1/")));
    multiTestExpectNear(one.GetBarycenter(), {0.0, 2.0, 0.0}, "barycentre");

    // The yaw turns about the origin, not the barycentre: (0, 1, 0) goes to (1, 0, 0) at 90.
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/numchannels 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/channel/1/xyz 0 1 0"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/yaw 90"), zsp::MessageFlag()));
    multiTestExpectNear(two.GetChannel(0).GetPosition(), {1.0, 0.0, 0.0}, "yaw 90");
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/yaw 90"), zsp::MessageFlag()));
    multiTestExpectNear(two.GetChannel(0).GetPosition(), {1.0, 0.0, 0.0}, "yaw 90 again");
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/2/yaw 0"), zsp::MessageFlag()));
    multiTestExpectNear(two.GetChannel(0).GetPosition(), {0.0, 1.0, 0.0}, "yaw 0");
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/yaw 180"), zsp::MessageFlag()));
    multiTestExpectNear(one.GetBarycenter(), {0.0, -2.0, 0.0}, "the barycentre turns too");

    // Mute reaches every channel, each reporting it; the colour goes to the channels and is
    // reported for the element.
    rec.changed.clear();
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/mute 1"), zsp::MessageFlag()));
    EXPECT_TRUE(one.GetChannel(0).IsMuted() && one.GetChannel(1).IsMuted());
    ASSERT_EQ(rec.changed.size(), 2u);
    EXPECT_EQ(rec.changed[1], zsp::String("/multi/1/channel/2/mute true"));
    rec.changed.clear();
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/color 1 0 0 1"), zsp::MessageFlag()));
    EXPECT_EQ(one.GetChannel(1).GetColor(), juce::Colours::red);
    ASSERT_EQ(rec.changed.size(), 3u);
    EXPECT_EQ(rec.changed[2], zsp::String("/multi/1/color 1 0 0 1"));
    EXPECT_TRUE(view.ProcessMessage(Msg("/multi/1/visible 0"), zsp::MessageFlag()));
    EXPECT_FALSE(one.isVisible());
    view.RemoveViewerListener(&rec);
}

TEST(ViewerMulti, RefusedArgumentsChangeNothing)
{
    viewer::ViewerComponent view;
    ASSERT_TRUE(view.ProcessMessage(Msg("/multi/number 1"), zsp::MessageFlag()));
    ASSERT_TRUE(view.ProcessMessage(Msg("/multi/1/numchannels 2"), zsp::MessageFlag()));
    viewer::Multi& multi = view.GetMultis().GetElement(0);
    zsp::String const before = view.GetCurrentStateAsOscBundle().ToString(zsp::String("\n"));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    zsp::OscMessage nanList{zsp::OscAddressPattern("/multi/1/channels/xyz")};
    for (double v : {nan, 0.0, 0.0, 1.0, 0.0, 0.0})
        nanList.AddArgument(zsp::OscArgument::FromFloat64(v));
    zsp::OscMessage infPoint{zsp::OscAddressPattern("/multi/1/xyz")};
    for (double v : {inf, 0.0, 0.0})
        infPoint.AddArgument(zsp::OscArgument::FromFloat64(v));
    zsp::OscMessage const refused[] = {
        Msg("/multi/number -1"),        Msg("/multi/number 2.5"),       Msg("/multi/number \"two\""),
        Msg("/multi/number 1 2"),       MsgD("/multi/number", nan),     MsgD("/multi/number", inf),
        Msg("/multi/1/numchannels -3"), MsgD("/multi/1/numchannels", inf), MsgD("/multi/1/yaw", nan),
        MsgD("/multi/1/yaw", -inf),     Msg("/multi/1/yaw \"left\""),   Msg("/multi/1/color 1 0 0"),
        Msg("/multi/1/mute 0.5"),       Msg("/multi/1/visible"),        nanList,
        infPoint,                       Msg("/multi/1"),                Msg("/multi/2/yaw 10"),
    };
    for (zsp::OscMessage const& m : refused)
        EXPECT_FALSE(view.ProcessMessage(m, zsp::MessageFlag())) << m.ToString().c_str();
    EXPECT_EQ(view.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), before);
    // A huge channel count is limited, not refused.
    EXPECT_TRUE(view.ProcessMessage(MsgD("/multi/1/numchannels", 1e12), zsp::MessageFlag()));
    EXPECT_EQ(multi.GetNumChannels(), 256u);
}

TEST(ViewerMulti, DumpReplaysAndSpokesAreDrawn)
{
    viewer::ViewerComponent view;
    for (char const* text : {"/multi/number 2", "/multi/1/numchannels 4", "/multi/1/channels/xyz 1 1 0 1 -1 0 -1 -1 0 -1 1 0",
                             "/multi/2/numchannels 1", "/multi/2/color 0 0 1 1", "/multi/2/channel/1/mute 1"})
        ASSERT_TRUE(view.ProcessMessage(Msg(text), zsp::MessageFlag())) << text;
    zsp::OscBundle const state = view.GetCurrentStateAsOscBundle();
    viewer::ViewerComponent copy;
    for (auto const& e : state)
        copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag());
    EXPECT_EQ(copy.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), state.ToString(zsp::String("\n")));

    // Spokes from the barycentre (the origin, the view's centre) to the four channels in green.
    view.GetGrid().setVisible(false);
    view.GetAxis().setVisible(false);
    juce::Image const image = SnapshotToPng(view, "multi-spokes");
    juce::Point<float> corner = view.GetMultis().GetElement(0).GetChannel(0).GetScreenPosition();
    juce::Point<float> const halfway = (corner + juce::Point<float>(300.0f, 300.0f)) * 0.5f;
    juce::Colour const spoke = image.getPixelAt(static_cast<int>(halfway.x), static_cast<int>(halfway.y));
    EXPECT_GT(spoke.getGreen(), 200) << spoke.toDisplayString(true);
    EXPECT_LT(spoke.getBlue(), 100) << spoke.toDisplayString(true);
}

TEST(ViewerMulti, ReplayBetweenTheTwoViewsNeverEchoes)
{
    viewer::MultiViewerComponent page;
    RecordingListener rec;
    page.AddListener(&rec);
    ASSERT_TRUE(page.ProcessMessage(Msg("/multi/number 1"), zsp::MessageFlag()));
    rec.changed.clear();
    ASSERT_TRUE(page.ProcessMessage(Msg("/multi/1/numchannels 2"), zsp::MessageFlag()));
    viewer::Multi& first = page.GetFirstView().GetMultis().GetElement(0);
    viewer::Multi& second = page.GetSecondView().GetMultis().GetElement(0);
    EXPECT_EQ(second.GetNumChannels(), 2u);
    // The first view reports where its new channels start; the second view, replaying, does not.
    ASSERT_EQ(rec.changed.size(), 2u);
    EXPECT_TRUE(rec.changed[1].StartsWith(zsp::String("/multi/1/channel/2/aed"))) << rec.changed[1].c_str();

    // A move made in the second view reaches the first with flag 1 and is reported once.
    rec.changed.clear();
    second.GetChannel(0).SetPosition({3.0, 0.0, 0.0}, true, false);
    EXPECT_EQ(first.GetChannel(0).GetPosition(), zsp::Point3(3.0, 0.0, 0.0));
    EXPECT_EQ(rec.changed.size(), 1u);
    // A bundle from the first view reaches the second.
    rec.changed.clear();
    EXPECT_TRUE(page.ProcessMessage(Msg("/multi/1/yaw 90"), zsp::MessageFlag()));
    multiTestExpectNear(second.GetChannel(0).GetPosition(), first.GetChannel(0).GetPosition(), "yaw replayed");
    EXPECT_EQ(rec.changed.size(), 2u); // the two channels of the first view, once each
}
