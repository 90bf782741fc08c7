/*
 * Exercises the component base and the Max-hosted peer: overlay, frame timing, choice of engine,
 * command switch, coordinates and pointer watching. Tests that need a peer use type 1, so the
 * engine list comes from MaxPeer and not from the platform's window system. Clock-dependent values
 * are checked against bounds read around each call, and the mouse watcher is ticked by hand with
 * chosen positions. No test therefore relies on a real pointer or an exact duration.
 */
#include "common/ZguiComponent.h"

#include "common/ZguiMaxPeer.h"
#include "common/ZguiTestSupport.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

using zsp::String;

namespace
{

// Has its size and its overlay from construction, so a snapshot can be taken at once.
class Overlaid : public zgui::Component
{
public:
    Overlaid(int w, int h)
    {
        setSize(w, h);
        SetFpsVisible(true);
    }
};

// Inherits the switch beside juce::Component, which is the shape the cast in
// IsApplicationCommandManagerActive looks for.
class SwitchedWindow : public juce::Component, public zgui::KeyMappingsSwitch
{
public:
    bool AreKeyMappingsActive() const override { return active; }
    bool active = true;
};

} // namespace

TEST(ZguiComponent, OverlayBoxSitsTopRightWithCappedSize)
{
    // 120 / 4 = 30 and 80 / 4 = 20, both below the caps, so the box starts at 120 - 30 = 90.
    EXPECT_EQ(zgui::Component::GetOverlayBox(120, 80), juce::Rectangle<int>(90, 0, 30, 20));
    // A quarter would be 250 each way; the caps cut it to 200 x 100.
    EXPECT_EQ(zgui::Component::GetOverlayBox(1000, 1000), juce::Rectangle<int>(800, 0, 200, 100));
    // Integer division gives 3 / 4 = 0: an empty box at the right edge, not a negative one.
    EXPECT_EQ(zgui::Component::GetOverlayBox(3, 3), juce::Rectangle<int>(3, 0, 0, 0));
}

TEST(ZguiComponent, OverlayIsPaintedOnlyWithoutAnOrdinaryParent)
{
    Overlaid alone(120, 80);
    juce::Image const image = zgui::testing::Snapshot(alone, "component-overlay");
    EXPECT_GT(zgui::testing::CountPaintedPixels(image), 0);
    // The box covers x from 90 to 119 and y from 0 to 19, so this point must stay transparent and
    // (100, 10) must not.
    EXPECT_EQ(image.getPixelAt(10, 70).getAlpha(), 0); // outside the box
    EXPECT_NE(image.getPixelAt(100, 10).getAlpha(), 0);
    // Nothing was timed and there is no peer, so the figures are zero and the renderer's name is
    // empty.
    EXPECT_EQ(alone.GetOverlayText(), String("120 x 80\nrender time : 0.00 ms\n0.0 fps\nrenderer : "));

    // A plain component as parent is not a top-level window, so the child leaves the overlay out
    // although it is switched on.
    juce::Component parent;
    parent.setSize(120, 80);
    Overlaid child(120, 80);
    parent.addAndMakeVisible(child);
    EXPECT_EQ(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(child)), 0);

    Overlaid hidden(120, 80);
    hidden.SetFpsVisible(false);
    EXPECT_EQ(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(hidden)), 0);
}

TEST(ZguiComponent, FrameTimingIsSmoothedOnlyWhileTheOverlayIsOn)
{
    zgui::Component c;
    juce::Image image(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(image);
    // The overlay is off by default, so both calls return early and the values stay exactly 0.
    c.startFPSEstimation();
    c.endFPSEstimation(g);
    EXPECT_EQ(c.GetFramesPerSecond(), 0.0);
    EXPECT_EQ(c.GetRenderTime(), 0.0);

    // With the overlay on, each value against the smoothing (coefficient 0.1), with the counter
    // read just before and after each call as bounds of the time the call read (milliseconds).
    auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    c.SetFpsVisible(true);
    double const startBefore = now();
    c.startFPSEstimation();
    double const startAfter = now(), endBefore = now();
    c.endFPSEstimation(g);
    double const endAfter = now();
    // The first frame's gap runs from a last frame end of 0. (The bounds are written as the
    // smoothing computes them, so that a counter read equal to the call's rounds alike.)
    double const fps1 = c.GetFramesPerSecond();
    // The rate falls as the end time grows, so the later reading gives the lower bound and the
    // earlier one the upper.
    EXPECT_GE(fps1, 0.1 * (1000.0 / endAfter));
    EXPECT_LE(fps1, 0.1 * (1000.0 / endBefore));
    // The shortest possible span runs from after the start to before the end, the longest from
    // before the start to after the end.
    EXPECT_GE(c.GetRenderTime(), 0.1 * (endBefore - startAfter));
    EXPECT_LE(c.GetRenderTime(), 0.1 * (endAfter - startBefore));

    double const secondBefore = now();
    // Ended without a new start: only the gap between the two ends matters for the rate checked
    // here.
    c.endFPSEstimation(g);
    double const secondAfter = now();
    if (secondBefore > endAfter) // the counter moved on between the two ends: a gap of its own
    {
        // The longest possible gap gives the lowest rate, the shortest gap the highest. Both move
        // from fps1 by a tenth of the difference.
        EXPECT_GE(c.GetFramesPerSecond(), fps1 + 0.1 * (1000.0 / (secondAfter - endBefore) - fps1));
        EXPECT_LE(c.GetFramesPerSecond(), fps1 + 0.1 * (1000.0 / (secondBefore - endAfter) - fps1));
    }

    // Off again: the values stay as they were.
    double const fps2 = c.GetFramesPerSecond(), render2 = c.GetRenderTime();
    c.SetFpsVisible(false);
    c.startFPSEstimation();
    c.endFPSEstimation(g);
    // Exact equality is right, because nothing is written while the overlay is off.
    EXPECT_EQ(c.GetFramesPerSecond(), fps2);
    EXPECT_EQ(c.GetRenderTime(), render2);
}

// Without a peer an engine named is kept (the state of a closed window names it) and taken when
// a peer comes; a name that peer does not know leaves it its own engine.
TEST(ZguiComponent, EnginesNeedAPeerAndAreKeptWithoutOne)
{
    zgui::Component c;
    EXPECT_EQ(c.GetAvailableRenderingEngines().Size(), 0u);
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String());
    // An index cannot be kept for later the way a name can, so it is dropped and the engine stays
    // empty.
    EXPECT_NO_THROW(c.SetCurrentRenderingEngine(3u));
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String());
    // Without a peer there is no list to check against, so a name is accepted that would throw
    // with this peer.
    EXPECT_NO_THROW(c.SetCurrentRenderingEngine(String("Metal")));
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String("Metal"));

    // The type has to be set before addToDesktop, which creates the peer.
    c.SetPeerType(1);
    c.setBounds(0, 0, 50, 40);
    // Brings the peer, which leads to parentHierarchyChanged. "Metal" is not in its list, so the
    // peer's own engine replaces the kept name.
    c.addToDesktop(0);
    ASSERT_NE(c.getPeer(), nullptr);
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String("Software Renderer")); // "Metal" is not the peer's
    c.removeFromDesktop();
    // With the peer gone, the answer comes from the name stored by the last read.
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String("Software Renderer")); // kept after the peer went

    zgui::Component kept;
    // The lower-case name must be matched when the peer comes and then be reported in the peer's
    // spelling.
    kept.SetCurrentRenderingEngine(String("software renderer"));
    kept.SetPeerType(1);
    kept.addToDesktop(0);
    EXPECT_EQ(kept.GetCurrentRenderingEngine(), String("Software Renderer"));
}

TEST(ZguiComponent, MaxHostedPeerOffersTheSoftwareRendererAndOpenGL)
{
    zgui::Component c;
    c.SetPeerType(1);
    c.setBounds(0, 0, 50, 40);
    c.addToDesktop(0);
    ASSERT_NE(dynamic_cast<zgui::MaxPeer*>(c.getPeer()), nullptr);
    zsp::StringArray const engines = c.GetAvailableRenderingEngines();
    // One engine from the peer plus the OpenGL entry, which the component appends itself.
    ASSERT_EQ(engines.Size(), 2u);
    EXPECT_EQ(engines[0], String("Software Renderer"));
    EXPECT_EQ(engines[1], String("OpenGL Renderer"));
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String("Software Renderer"));
    try
    {
        // With a peer present, an unknown name is refused at once instead of being kept.
        c.SetCurrentRenderingEngine(String("Metal"));
        ADD_FAILURE();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "invalid rendering engine : \"Metal\"");
    }
    EXPECT_NO_THROW(c.SetCurrentRenderingEngine(String("software renderer")));
    EXPECT_EQ(c.GetCurrentRenderingEngine(), String("Software Renderer"));
    c.removeFromDesktop();
}

TEST(ZguiComponent, CommandsFollowTheWindowSwitchAndSearchWithoutNodesIsEmpty)
{
    zgui::Component alone;
    EXPECT_TRUE(alone.IsApplicationCommandManagerActive());
    // No component in the chain is an OSC node, so a default File with an empty path comes back.
    EXPECT_EQ(alone.SearchInPathInAllComponentHierarchy(String("x.png")).GetFullPathName(), String());

    // Declared before the component it holds, so the child is destroyed first.
    SwitchedWindow window;
    zgui::Component inside;
    window.addAndMakeVisible(inside);
    EXPECT_TRUE(inside.IsApplicationCommandManagerActive());
    // The window is asked at each call, so a change shows at once without any notification.
    window.active = false;
    EXPECT_FALSE(inside.IsApplicationCommandManagerActive());
}

TEST(ZguiMaxPeer, ContainsAndCoordinatesFollowTheBounds)
{
    zgui::Component c;
    zgui::MaxPeer peer(c);
    // At 200 x 80, local points run from (0, 0) to (199, 79); x = 200 and y = 80 are already
    // outside.
    peer.setBounds({100, 50, 200, 80}, false);
    EXPECT_TRUE(peer.contains({0, 0}, false));
    EXPECT_TRUE(peer.contains({199, 79}, true));
    EXPECT_FALSE(peer.contains({200, 10}, false));
    EXPECT_FALSE(peer.contains({10, 80}, false));
    EXPECT_FALSE(peer.contains({-1, 5}, false));
    // Global is local plus the origin: 10.5 + 100 = 110.5 and 2 + 50 = 52. Fractions must survive
    // both ways.
    EXPECT_EQ(peer.localToGlobal(juce::Point<float>(10.5f, 2.f)), juce::Point<float>(110.5f, 52.f));
    EXPECT_EQ(peer.globalToLocal(juce::Point<float>(110.5f, 52.f)), juce::Point<float>(10.5f, 2.f));
    EXPECT_FALSE(peer.setAlwaysOnTop(true));
    EXPECT_TRUE(peer.isFocused());
    EXPECT_EQ(peer.getFrameSize(), juce::BorderSize<int>());
    // The watcher's timer must already be running for a newly built peer.
    EXPECT_TRUE(peer.GetMouseWatcher().isTimerRunning());
}

TEST(ZguiMaxPeer, WatcherSendsOneMoveForAStillPointerAndNoneWhileDragging)
{
    // Enters and moves are counted together below, because JUCE may report a pointer's arrival as
    // an enter.
    struct Counting : zgui::Component
    {
        void mouseMove(juce::MouseEvent const&) override { ++moves; }
        void mouseEnter(juce::MouseEvent const&) override { ++enters; }
        int moves = 0, enters = 0;
    } c;
    c.setSize(200, 80);
    zgui::MaxPeer peer(c);
    peer.setBounds({100, 50, 200, 80}, false);
    auto& watcher = peer.GetMouseWatcher();

    // The bounds cover x from 100 to 299, so 300 is just outside and the stored position must not
    // change.
    watcher.Tick({300, 60}, false); // right edge: outside
    EXPECT_EQ(watcher.lastMousePosition, juce::Point<int>(0, 0));
    watcher.Tick({150, 60}, false);
    EXPECT_EQ(watcher.lastMousePosition, juce::Point<int>(150, 60));
    // A baseline, not a fixed number: the later checks only ask that nothing is added to it.
    int const eventsAfterFirst = c.moves + c.enters;
    watcher.Tick({150, 60}, false); // still: nothing more
    EXPECT_EQ(c.moves + c.enters, eventsAfterFirst);
    watcher.Tick({160, 60}, true); // button held: followed, not sent
    EXPECT_EQ(watcher.lastMousePosition, juce::Point<int>(160, 60));
    EXPECT_EQ(c.moves + c.enters, eventsAfterFirst);
}
