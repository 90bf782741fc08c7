// The Viewer page: two views, layouts, replay between the views without echo, the layout
// command, the automatic layout from loudspeaker heights, state, documentation and bang.
#include "newviewer/ViewerMultiView.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

using namespace viewer::testing;

namespace
{

// Gives the text of the exception the message raises. Without an exception the result is the same
// whether the page took the message or declined it, so use it only where a throw is expected.
zsp::String multiViewError(viewer::MultiViewerComponent& page, zsp::OscMessage const& m)
{
    try
    {
        page.ProcessMessage(m, zsp::MessageFlag());
    }
    catch (std::exception const& e)
    {
        return zsp::String(e.what());
    }
    return zsp::String();
}

// Counts what reaches a view's own listeners (to see that replays are not reported again).
struct MultiViewCounting : viewer::ViewerComponentListener
{
    // Messages and bundles are counted apart, as the page handles them in separate callbacks. Zoom
    // and selection reports are not counted.
    void ViewerChanged(viewer::ViewerComponent&, zsp::OscMessage const&) override { ++messages; }
    void ViewerChanged(viewer::ViewerComponent&, zsp::OscBundle const&) override { ++bundles; }
    int messages = 0, bundles = 0;
};

} // namespace

// The steps build on each other: the listener stays registered throughout, and the OSC part must
// end in the automatic layout because the command cycle starts from there.
TEST(ViewerMultiView, ConstructionLayoutsAndCommand)
{
    viewer::MultiViewerComponent page;
    EXPECT_EQ(page.getWidth(), 800);
    EXPECT_EQ(page.getHeight(), 400);
    EXPECT_EQ(page.GetSecondView().GetProportions().GetViewPoint(), viewer::ViewPoint::xz);
    EXPECT_EQ(page.GetFirstView().GetProportions().GetViewPoint(), viewer::ViewPoint::xy);
    // Half of 800 for each view, at full height.
    EXPECT_EQ(page.GetFirstView().getBounds(), juce::Rectangle<int>(0, 0, 400, 400));
    EXPECT_EQ(page.GetSecondView().getBounds(), juce::Rectangle<int>(400, 0, 400, 400));
    // Only the first view has the gear.
    EXPECT_EQ(page.GetFirstView().GetSettingsButton().getParentComponent(), &page.GetFirstView());
    EXPECT_EQ(page.GetSecondView().GetSettingsButton().getParentComponent(), nullptr);
    // The layout is looked up at the end because the page appends it after the first view's state.
    zsp::OscBundle const state = page.GetCurrentStateAsOscBundle();
    EXPECT_EQ(state[state.Size() - 1].GetMessage()->ToString(), zsp::String("/layout \"leftright\""));

    RecordingListener rec;
    page.AddListener(&rec);
    // Registered twice on purpose: the count of exactly three reports after three commands,
    // further down, would be six if the repeat were kept.
    page.AddListener(&rec);
    page.AddListener(nullptr);
    struct Case
    {
        char const* message;
        viewer::Layout::Type type;
        char const* dumped;
    };
    // The mixed-case keyword shows that case is ignored, and "auto" that a short form is dumped
    // under its full name.
    Case const cases[] = {
        {"/layout \"single\"", viewer::Layout::single, "single"},
        {"/layout \"TopBottom\"", viewer::Layout::topbottom, "topbottom"},
        {"/layout \"auto\"", viewer::Layout::automatic, "automatic"},
    };
    for (Case const& c : cases)
    {
        EXPECT_TRUE(page.ProcessMessage(Msg(c.message), zsp::MessageFlag())) << c.message;
        EXPECT_EQ(page.GetLayout().type, c.type) << c.message;
        EXPECT_EQ(page.GetLayout().GetCurrentStateAsOscBundle()[0].GetMessage()->ToString(),
                  zsp::String("/layout \"") + zsp::String(c.dumped) + zsp::String("\""));
    }
    // Built by hand so that the quote marks are part of the string itself; the keyword is still
    // recognised.
    zsp::OscMessage quoted{zsp::OscAddressPattern("/layout")};
    quoted.Add(zsp::String("\"leftright\""));
    EXPECT_TRUE(page.ProcessMessage(quoted, zsp::MessageFlag()));
    EXPECT_EQ(page.GetLayout().type, viewer::Layout::leftright);
    EXPECT_TRUE(page.ProcessMessage(Msg("/layout \"auto\""), zsp::MessageFlag()));
    EXPECT_TRUE(rec.mouse.empty()); // OSC layouts are not reported
    // The unknown keyword throws before anything is stored, so the layout set just before must
    // survive.
    EXPECT_EQ(multiViewError(page, Msg("/layout \"diagonal\"")), zsp::String("invalid layout : \"diagonal\""));
    EXPECT_EQ(page.GetLayout().type, viewer::Layout::automatic);
    // A wrong argument type or count is declined, not thrown.
    EXPECT_FALSE(page.ProcessMessage(Msg("/layout 1"), zsp::MessageFlag()));
    EXPECT_FALSE(page.ProcessMessage(Msg("/layout"), zsp::MessageFlag()));
    // A number is accepted and a string refused; no other effect is expected.
    EXPECT_TRUE(page.ProcessMessage(Msg("/dsp/latency 12"), zsp::MessageFlag()));
    EXPECT_FALSE(page.ProcessMessage(Msg("/dsp/latency \"x\""), zsp::MessageFlag()));

    // Automatic, nothing computed yet: single. The M command: automatic → leftright → topbottom → single.
    EXPECT_FALSE(page.GetSecondView().isVisible());
    // From automatic the steps are (3 + 1) % 3 = 1, then 2, then 3 % 3 = 0.
    juce::ApplicationCommandTarget::InvocationInfo const m(viewer::MultiViewerComponent::changeLayout);
    viewer::Layout::Type const cycle[] = {viewer::Layout::leftright, viewer::Layout::topbottom, viewer::Layout::single};
    for (viewer::Layout::Type t : cycle)
    {
        EXPECT_TRUE(page.perform(m));
        EXPECT_EQ(page.GetLayout().type, t);
    }
    // One report for each command and none from the OSC layouts before them.
    ASSERT_EQ(rec.mouse.size(), 3u);
    EXPECT_EQ(rec.mouse[0], zsp::String("/layout \"leftright\""));
    // The cycle ended in single, so the first view fills the page.
    EXPECT_EQ(page.GetFirstView().getBounds(), juce::Rectangle<int>(0, 0, 800, 400));
    page.SetLayout(viewer::Layout::topbottom);
    // The height of 400 is halved: the second view starts at y = 200.
    EXPECT_EQ(page.GetSecondView().getBounds(), juce::Rectangle<int>(0, 200, 800, 200));
    page.SetLayout(viewer::Layout::leftright);
    // The odd width checks the rounding: 801 / 2 is 400 for both views, and the second starts at
    // 400.
    page.setSize(801, 500);
    EXPECT_EQ(page.GetFirstView().getWidth(), 400);
    EXPECT_EQ(page.GetSecondView().getBounds(), juce::Rectangle<int>(400, 0, 400, 500));
    // An id the page does not own must be refused without changing the layout.
    EXPECT_FALSE(page.perform(juce::ApplicationCommandTarget::InvocationInfo(8194)));
}

// Follows a change along each route: given to the page, made in the second view, made in the
// first. The counters on the views tell a replay, which must stay silent, from a genuine report.
TEST(ViewerMultiView, ReplayWithoutEcho)
{
    viewer::MultiViewerComponent page;
    RecordingListener rec;
    page.AddListener(&rec);
    // These listen to the views directly, beside the page's own registration, and so would notice
    // a replay that reports itself.
    MultiViewCounting first, second;
    page.GetFirstView().AddViewerListener(&first);
    page.GetSecondView().AddViewerListener(&second);
    // A message to the page reaches both views; neither reports it back.
    EXPECT_TRUE(page.ProcessMessage(Msg("/source/number 2"), zsp::MessageFlag(1)));
    // The page handed the message on, so both scenes now hold two sources.
    EXPECT_EQ(page.GetSecondView().GetSources().GetNumElements(), 2u);
    EXPECT_TRUE(page.ProcessMessage(Msg("/source/1/xyz 1 2 0"), zsp::MessageFlag(1)));
    EXPECT_EQ(page.GetSecondView().GetSources().Get(0).GetPosition(), zsp::Point3(1.0, 2.0, 0.0));
    EXPECT_EQ(first.messages + second.messages, 0);

    // A change made in the second view: applied to the first with flag 1 and reported once.
    rec.changed.clear();
    // No page message is running here, so the replay depends on the second view's report: the page
    // applies it to the first view, then tells its listener.
    page.GetSecondView().GetSources().Get(1).SetPosition(zsp::Point3(0.0, -1.0, 0.5), true, false);
    zsp::Point3 const replayed = page.GetFirstView().GetSources().Get(1).GetPosition();
    EXPECT_NEAR(replayed.x, 0.0, 1e-5); // sent as float32 in the view's format
    EXPECT_NEAR(replayed.y, -1.0, 1e-5);
    EXPECT_NEAR(replayed.z, 0.5, 1e-5);
    // Exactly one: if the first view had reported the replayed position, the page would have
    // passed on a second entry.
    ASSERT_EQ(rec.changed.size(), 1u);
    // Positions count from 0 and addresses from 1, so Get(1) is source 2.
    EXPECT_TRUE(rec.changed[0].StartsWith(zsp::String("/source/2/")));
    EXPECT_EQ(first.messages, 0); // the replay on the first view reported nothing
    EXPECT_EQ(second.messages, 1);
    // A bundle (position and orientation) and a zoom change the same way.
    page.ProcessMessage(Msg("/source/2/orientation/mode \"fixedyaw\""), zsp::MessageFlag());
    // The opposite direction, from the first view. It is replayed because the change is made on
    // the view itself and not while the page is handing it a message.
    page.GetFirstView().GetSources().Get(1).SetPosition(zsp::Point3(1.0, 0.0, 0.0), true, false);
    EXPECT_NEAR(page.GetSecondView().GetSources().Get(1).GetPosition().x, 1.0, 1e-5);
    // Whatever form the first view's report took, the second view must not report a bundle of its
    // own.
    EXPECT_EQ(second.bundles, 0);
    // Zoom travels through MiscChanged, not ViewerChanged, so it is looked for in the listener's
    // other record.
    page.GetFirstView().GetProportions().SetZoom(1.4f, true);
    EXPECT_FLOAT_EQ(page.GetSecondView().GetProportions().GetZoom(), 1.4f);
    ASSERT_FALSE(rec.misc.empty());
    EXPECT_TRUE(rec.misc.back().StartsWith(zsp::String("/display/zoom")));
    // A message the first view does not take never reaches the second.
    EXPECT_FALSE(page.ProcessMessage(Msg("/nothing/here 1"), zsp::MessageFlag()));
    // The counters are declared after the page and destroyed before it, so the views must let go
    // of them first or keep dangling pointers. The recording listener needs no such step, as the
    // page's destructor only clears its list.
    page.GetFirstView().RemoveViewerListener(&first);
    page.GetSecondView().RemoveViewerListener(&second);
}

TEST(ViewerMultiView, AutomaticLayoutStateDocumentationAndBang)
{
    viewer::MultiViewerComponent page;
    // Without sources and loudspeakers there is nothing to send.
    EXPECT_TRUE(page.Bang().IsEmpty());
    EXPECT_TRUE(page.ProcessMessage(Msg("/layout \"automatic\""), zsp::MessageFlag()));
    // Four loudspeakers, to match the twelve coordinates that follow: four triples of x, y and z.
    page.ProcessMessage(Msg("/speaker/number 4"), zsp::MessageFlag());
    // Loudspeakers all in the plane (one below it): single; one at z = 0.5: left-right.
    page.ProcessMessage(Msg("/speakers/xyz 1 1 0 -1 1 0 -1 -1 -0.3 1 -1 0"), zsp::MessageFlag());
    // The height of -0.3 must not count. Single is also the starting value, so the switch to
    // leftright below is what shows the heights being read again.
    EXPECT_EQ(page.GetLayout().automaticType, viewer::Layout::single);
    EXPECT_FALSE(page.GetSecondView().isVisible());
    // Raising one loudspeaker to 0.5 is enough, and the test makes no call of its own to adjust
    // the layout.
    page.GetFirstView().GetSpeakers().GetElement(0).SetPosition(zsp::Point3(1.0, 1.0, 0.5), true, false);
    EXPECT_EQ(page.GetLayout().automaticType, viewer::Layout::leftright);
    EXPECT_TRUE(page.GetSecondView().isVisible());

    page.ProcessMessage(Msg("/source/number 1"), zsp::MessageFlag());
    zsp::OscBundle const bang = page.Bang();
    // One message for the single source and one for all four loudspeakers, sources first.
    ASSERT_EQ(bang.Size(), 2u);
    EXPECT_TRUE(bang[0].GetMessage()->GetPattern().ToString().StartsWith(zsp::String("/source/1/")));
    EXPECT_TRUE(bang[1].GetMessage()->GetPattern().ToString().StartsWith(zsp::String("/speakers/")));

    // The page with a small scene, side by side and one above the other.
    page.setSize(800, 500);
    for (char const* m : {"/source/1/aed 30 20 1.5", "/stereo/number 1", "/stereo/1/xyz -1 1 0",
                          "/listener/headphones/visible 1", "/speakerhull/visible 1", "/hoa/number 1",
                          "/hoa/1/proportion 11", "/microphone/number 1", "/microphone/1/xyz 0.5 -1.2 0"})
        page.ProcessMessage(Msg(m), zsp::MessageFlag());
    // A chosen layout replaces the automatic one, so the pictures do not depend on the
    // loudspeakers' heights.
    page.SetLayout(viewer::Layout::leftright);
    SnapshotToPng(page, "page-leftright");
    page.SetLayout(viewer::Layout::topbottom);
    // Each view is now 800 × 250, half of the new height.
    SnapshotToPng(page, "page-topbottom");
    // Calls the button's handler directly, without a mouse event, before the last picture is
    // taken.
    page.GetFirstView().GetSettingsButton().onClick();
    page.SetLayout(viewer::Layout::single);
    SnapshotToPng(page, "page-single-with-panel");

    zsp::OscDocumentation const doc = page.GetOscDocumentation(false);
    // The layout's entry is the last because the page adds it after the first view's
    // documentation.
    zsp::OscDocumentation::Entry const& last = doc.GetEntry(doc.GetNumEntries() - 1);
    EXPECT_EQ(last.pattern.ToString(), zsp::String("/layout"));
    // The layout passes description and values separately; the documentation joins them with
    // "Possible values: ".
    EXPECT_EQ(last.description, zsp::String("set the window layout. Possible values: single, leftright, topbottom, automatic"));
    EXPECT_EQ(page.GetMaxMspDocumentation().digest, zsp::String("Sources and speakers visualization and manipulation"));
    // Only both ends of the list are fixed here; the names in between may change without breaking
    // the test.
    zsp::String const seeAlso = page.GetMaxMspDocumentation().seeAlso;
    EXPECT_TRUE(seeAlso.StartsWith(zsp::String("vorta5.zorvoverb~, vorta5.zorvoverb, vorta.viewer")));
    EXPECT_TRUE(seeAlso.EndsWith(zsp::String("poltocar, cartopol")));
}
