// The view's mouse as JUCE delivers it, through a native window's peer (Xvfb): the elements told
// through the view's element mouse hear each event in the order they joined, after the listeners
// the view registered before them, exactly as when each registered itself with JUCE; one that
// leaves is told no more; a source in a real view is selected by a click and moved by a drag.
#include "newviewer/ViewerElementMouse.h"

#include "common/ZguiDisplay.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace viewer::testing;

namespace
{

struct ElementMouseOnX : ::testing::Test
{
    void SetUp() override
    {
        if (!zgui::IsDisplayAvailable())
            GTEST_SKIP() << "no X display";
    }
};

// Writes its name and the event kind into a shared log.
struct Hearing : juce::Component
{
    Hearing(std::vector<std::string>& l, char const* n) : log(l), name(n) {}
    void mouseDown(juce::MouseEvent const&) override { log.push_back(name + " down"); }
    void mouseDrag(juce::MouseEvent const&) override { log.push_back(name + " drag"); }
    void mouseUp(juce::MouseEvent const&) override { log.push_back(name + " up"); }
    std::vector<std::string>& log;
    std::string name;
};

// A top-level component on the desktop, shown, so that its peer takes mouse events.
struct Window
{
    Window(juce::Component& c, int width, int height) : component(c)
    {
        component.setBounds(40, 40, width, height);
        component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        component.setVisible(true);
    }
    ~Window() { component.removeFromDesktop(); }
    // Button down at `from`, a drag to `to`, the button up there.
    void Click(juce::Point<float> from, juce::Point<float> to) const
    {
        juce::ComponentPeer* const peer = component.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
        auto send = [&](juce::Point<float> at, juce::ModifierKeys mods) {
            time += 20;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   time);
        };
        send(from, {});
        send(from, left);
        send((from + to) * 0.5f, left);
        send(to, left);
        send(to, {});
    }
    juce::Component& component;
    mutable juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(ElementMouseOnX, ElementsHearEveryEventInTheOrderTheyJoined)
{
    // The same listeners registered with JUCE one by one, then through the element mouse: the
    // same log.
    std::vector<std::string> logs[2];
    for (int through = 0; through < 2; ++through)
    {
        std::vector<std::string>& log = logs[through];
        juce::Component view;
        Hearing target(log, "target"), early(log, "early"), lasso(log, "lasso"), a(log, "a"), b(log, "b"),
            c(log, "c");
        view.addAndMakeVisible(target);
        target.setBounds(0, 0, 100, 100);
        auto element = std::make_unique<viewer::ElementMouse>(view);
        auto join = [&](Hearing& h) {
            if (through == 0)
                view.addMouseListener(&h, true);
            else
                element->Join(h);
        };
        join(early); // while the view is built
        view.addMouseListener(&lasso, true);
        element->Attach();
        join(a);
        join(b);
        join(c);
        if (through == 0)
            view.removeMouseListener(&b);
        else
            element->Leave(b);
        {
            Window const window(view, 100, 100);
            window.Click({50, 50}, {60, 55});
        }
        view.removeMouseListener(&lasso);
        if (through == 0)
            for (Hearing* h : {&early, &a, &c})
                view.removeMouseListener(h);
        element.reset();
    }
    EXPECT_EQ(logs[1], logs[0]);
    std::vector<std::string> const down(logs[0].begin(), logs[0].begin() + std::min<long>(5, long(logs[0].size())));
    EXPECT_EQ(down, (std::vector<std::string>{"target down", "early down", "lasso down", "a down", "c down"}));
}

TEST_F(ElementMouseOnX, AClickSelectsASourceAndADragMovesIt)
{
    viewer::ViewerComponent view;
    RecordingListener rec;
    view.AddViewerListener(&rec);
    for (char const* text : {"/format xyz", "/source/number 2", "/source/1/xyz 0 1 0", "/source/2/xyz -1 -1 0"})
        ASSERT_TRUE(view.ProcessMessage(Msg(text), zsp::MessageFlag()));
    viewer::ElementOnVortaViewer& source = view.GetSources().GetElement(0);
    {
        Window const window(view, 600, 600);
        view.GetProportions().updatePointWidth();
        juce::Point<float> const from = source.GetScreenPosition();
        rec.changed.clear();
        window.Click(from, from + juce::Point<float>(60.0f, 0.0f));
    }
    EXPECT_TRUE(source.IsSelected());
    EXPECT_GT(source.GetPosition().x, 0.1); // moved to the right
    EXPECT_FALSE(source.IsDragging());
    EXPECT_FALSE(rec.changed.empty());
    EXPECT_EQ(rec.changed.back().GetStdString().rfind("/source/1/xyz", 0), 0u) << rec.changed.back().GetStdString();
    viewer::ElementOnVortaViewer const& other = view.GetSources().GetElement(1);
    EXPECT_FALSE(other.IsSelected());
    view.RemoveViewerListener(&rec);
}

} // namespace
