// The rubber band and click selection, driven by synthesised mouse events handed out in JUCE's
// order: the view's mouse listeners in registration order (the listener element, built before
// the lasso, then the lasso, then the elements as they were made). Click priorities, toggling,
// the rubber band's rectangle and rule, double-click reports, mouse reports, and the sequences
// users hit (drags during a rubber band, other buttons, elements deleted between press and
// release, a disabled view).
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace viewer::testing;

namespace
{

juce::ModifierKeys const lassoTestLeft(juce::ModifierKeys::leftButtonModifier);
juce::ModifierKeys const lassoTestShiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
juce::ModifierKeys const lassoTestRight(juce::ModifierKeys::rightButtonModifier);

enum class LassoTestEvent
{
    down,
    drag,
    up,
    doubleClick
};

// A 600 × 600 top view at 179 pixels per metre around (300, 300), reporting in "xyz".
struct LassoScene
{
    LassoScene()
    {
        run("/format \"xyz\"");
        view.AddViewerListener(&rec);
    }
    ~LassoScene() { view.RemoveViewerListener(&rec); }

    void run(char const* text) { ASSERT_TRUE(view.ProcessMessage(Msg(text), zsp::MessageFlag())) << text; }

    // World x, y (metres) to view pixels.
    static juce::Point<float> at(double x, double y)
    {
        return {300.0f + static_cast<float>(x) * 179.0f, 300.0f - static_cast<float>(y) * 179.0f};
    }

    void send(LassoTestEvent kind, juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1)
    {
        juce::MouseEvent const e(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.f, 0.f, 0.f, 0.f, 0.f,
                                 &view, &view, juce::Time(), p, juce::Time(), clicks, kind == LassoTestEvent::drag);
        std::vector<juce::Component*> targets{&view.GetListener(), &view.GetLasso()};
        for (viewer::CollectionBase* c : std::initializer_list<viewer::CollectionBase*>{
                 &view.GetSources(), &view.GetStereoPairs(), &view.GetSpeakers(), &view.GetSubwoofers(),
                 &view.GetEigenmikes(), &view.GetHoaFields(), &view.GetMicrophones(), &view.GetSmartphones()})
            for (unsigned long i = 0; i < c->GetNumElements(); ++i)
                targets.push_back(&c->GetElement(i));
        for (juce::Component* t : targets)
            switch (kind)
            {
            case LassoTestEvent::down: t->mouseDown(e); break;
            case LassoTestEvent::drag: t->mouseDrag(e); break;
            case LassoTestEvent::up: t->mouseUp(e); break;
            case LassoTestEvent::doubleClick: t->mouseDoubleClick(e); break;
            }
    }
    void click(juce::Point<float> p, juce::ModifierKeys mods = lassoTestLeft)
    {
        send(LassoTestEvent::down, p, mods);
        send(LassoTestEvent::up, p, {});
    }

    std::vector<bool> selected(viewer::CollectionBase& c) const
    {
        std::vector<bool> s;
        for (unsigned long i = 0; i < c.GetNumElements(); ++i)
            s.push_back(c.GetElement(i).IsSelected());
        return s;
    }
    bool reported(char const* text) const
    {
        return std::find(rec.mouse.begin(), rec.mouse.end(), zsp::String(text)) != rec.mouse.end();
    }

    viewer::ViewerComponent view;
    RecordingListener rec;
};

using LassoFlags = std::vector<bool>;

} // namespace

TEST(ViewerLasso, ClickPrioritiesAcrossKinds)
{
    LassoScene s;
    for (char const* text : {"/source/number 2", "/source/1/xyz 1 0 0", "/source/2/xyz -1 0 0", "/stereo/number 1",
                             "/stereo/1/xyz 0 -1 0", "/speaker/number 2", "/speaker/1/xyz 1 0 0", "/speaker/2/xyz 0 1 0",
                             "/speaker/*/editable 1", "/microphone/number 1", "/microphone/1/xyz 0 1 0",
                             "/phone/number 1", "/phone/1/xyz -1 -1 0", "/phone/1/editable 1",
                             "/microphone/1/xyz -1 -1 0", "/listener/xyz 1 0 0", "/listener/editable 1"})
        s.run(text);
    viewer::ViewerComponent& v = s.view;

    // A source over a loudspeaker and the editable listener: the source and the listener; the
    // dragging hand until the release.
    s.send(LassoTestEvent::down, LassoScene::at(1, 0), lassoTestLeft);
    EXPECT_EQ(v.GetLasso().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    s.send(LassoTestEvent::up, LassoScene::at(1, 0), {});
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{true, false}));
    EXPECT_EQ(s.selected(v.GetSpeakers()), (LassoFlags{false, false}));
    EXPECT_TRUE(v.GetListener().IsSelected());
    EXPECT_FALSE(v.GetLasso().IsLassoing());
    ASSERT_FALSE(s.rec.mouse.empty());
    EXPECT_EQ(s.rec.mouse.front(), zsp::String("/mouse/down/xyz 1 0 0"));

    // A loudspeaker alone: the sources and the listener are deselected.
    s.click(LassoScene::at(0, 1));
    EXPECT_EQ(s.selected(v.GetSpeakers()), (LassoFlags{false, true}));
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, false}));
    EXPECT_FALSE(v.GetListener().IsSelected());
    // A microphone over a smartphone: both (one group).
    s.click(LassoScene::at(-1, -1));
    EXPECT_TRUE(v.GetMicrophones().GetElement(0).IsSelected());
    EXPECT_TRUE(v.GetSmartphones().GetElement(0).IsSelected());
    EXPECT_EQ(s.selected(v.GetSpeakers()), (LassoFlags{false, false}));

    // An unselected stereo pair deselects the sources; shift adds a source to it.
    s.click(LassoScene::at(1, 0));
    s.click(LassoScene::at(0, -1));
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, false}));
    EXPECT_TRUE(v.GetStereoPairs().GetElement(0).IsSelected());
    s.click(LassoScene::at(-1, 0), lassoTestShiftLeft);
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, true}));
    EXPECT_TRUE(v.GetStereoPairs().GetElement(0).IsSelected());
    // A click on a selected source keeps the group; shift on it deselects it only.
    s.click(LassoScene::at(-1, 0));
    EXPECT_TRUE(v.GetStereoPairs().GetElement(0).IsSelected());
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, true}));
    s.click(LassoScene::at(-1, 0), lassoTestShiftLeft);
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, false}));
    EXPECT_TRUE(v.GetStereoPairs().GetElement(0).IsSelected());
    // A loudspeaker hit with shift: neither a source nor a stereo pair was hit, so both kinds
    // are deselected and the loudspeaker is toggled on.
    s.click(LassoScene::at(0, 1), lassoTestShiftLeft);
    EXPECT_FALSE(v.GetStereoPairs().GetElement(0).IsSelected());
    EXPECT_EQ(s.selected(v.GetSpeakers()), (LassoFlags{false, true}));
    // Shift on empty space deselects everything and starts a rubber band.
    s.rec.mouse.clear();
    s.send(LassoTestEvent::down, LassoScene::at(0.5, 0.5), lassoTestShiftLeft);
    EXPECT_EQ(s.selected(v.GetSpeakers()), (LassoFlags{false, false}));
    EXPECT_TRUE(v.GetLasso().IsLassoing());
    EXPECT_TRUE(s.reported("/speaker/2/select false"));
    s.send(LassoTestEvent::up, LassoScene::at(0.5, 0.5), {});

    // Hidden and non-editable elements are never hit.
    s.run("/source/1/visible 0");
    s.run("/source/2/editable 0");
    s.click(LassoScene::at(1, 0));
    s.click(LassoScene::at(-1, 0));
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, false}));
}

TEST(ViewerLasso, RubberBandRectangleRuleAndReports)
{
    LassoScene s;
    for (char const* text : {"/source/number 3", "/source/1/xyz 1 1 0", "/source/2/xyz -1 -1 0", "/source/3/xyz 0.5 0.5 0",
                             "/source/3/mute 1", "/speaker/number 1", "/speaker/1/xyz 2 0 0", "/speaker/1/editable 1",
                             "/hoa/number 1", "/hoa/1/select 1"})
        s.run(text);
    viewer::ViewerComponent& v = s.view;
    s.run("/source/2/select 1");
    s.rec.mouse.clear();

    // Empty space: everything of the eight kinds deselected, the band starts empty at (0, 0).
    juce::Point<float> const start = LassoScene::at(0, 0) + juce::Point<float>(4.0f, 4.0f);
    s.send(LassoTestEvent::down, start, lassoTestLeft);
    EXPECT_TRUE(v.GetLasso().IsLassoing());
    EXPECT_TRUE(v.GetLasso().GetLassoRect().isEmpty());
    EXPECT_EQ(v.GetLasso().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor));
    EXPECT_TRUE(s.reported("/source/2/select false"));
    EXPECT_FALSE(v.GetHoaFields().GetElement(0).IsSelected()); // nothing hit: the press deselects it
    s.run("/hoa/1/select 1");                                  // but the band itself leaves it
    zsp::Quaternion const hoaHeading = v.GetHoaFields().GetElement(0).GetOrientation();

    // Dragging up-right over source 1 (editable) and source 3 (muted): only source 1.
    juce::Point<float> const far = LassoScene::at(1.2, 1.2);
    s.send(LassoTestEvent::drag, far, lassoTestLeft);
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{true, false, false}));
    juce::Rectangle<float> const r = v.GetLasso().GetLassoRect();
    EXPECT_FLOAT_EQ(r.getX(), start.x);
    EXPECT_FLOAT_EQ(r.getBottom(), start.y);
    EXPECT_FLOAT_EQ(r.getRight(), far.x);
    // A drag step while the band is drawn moves no selected element.
    zsp::Point3 const before = v.GetSources().GetElement(0).GetPosition();
    s.send(LassoTestEvent::drag, far + juce::Point<float>(1.0f, 0.0f), lassoTestLeft);
    EXPECT_EQ(v.GetSources().GetElement(0).GetPosition(), before);
    EXPECT_TRUE(v.GetHoaFields().GetElement(0).IsSelected());
    // Nor does the selected HOA field turn.
    zsp::Quaternion const heading = v.GetHoaFields().GetElement(0).GetOrientation();
    EXPECT_TRUE(heading.x == hoaHeading.x && heading.y == hoaHeading.y && heading.z == hoaHeading.z &&
                heading.w == hoaHeading.w);

    // A centre on the right edge of the band stays out; one pixel more takes it in.
    s.run("/speaker/1/xyz 1.5 0.5 0");
    float const edge = v.GetSpeakers().GetElement(0).GetScreenPosition().x;
    s.send(LassoTestEvent::drag, {edge, far.y}, lassoTestLeft);
    EXPECT_EQ(v.GetLasso().GetLassoRect().getRight(), edge);
    EXPECT_FALSE(v.GetSpeakers().GetElement(0).IsSelected());
    s.send(LassoTestEvent::drag, {edge + 1.0f, far.y}, lassoTestLeft);
    EXPECT_TRUE(v.GetSpeakers().GetElement(0).IsSelected());
    // Beyond the view: limited to its edges.
    s.send(LassoTestEvent::drag, {900.0f, -50.0f}, lassoTestLeft);
    EXPECT_FLOAT_EQ(v.GetLasso().GetLassoRect().getRight(), 600.0f);
    EXPECT_FLOAT_EQ(v.GetLasso().GetLassoRect().getY(), 0.0f);
    // Back inside: the band shrinks and deselects.
    s.send(LassoTestEvent::drag, start + juce::Point<float>(1.0f, -1.0f), lassoTestLeft);
    EXPECT_EQ(s.selected(v.GetSources()), (LassoFlags{false, false, false}));

    s.send(LassoTestEvent::up, start, {});
    EXPECT_FALSE(v.GetLasso().IsLassoing());
    EXPECT_EQ(v.GetLasso().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // The reports: down, one drag per step, up; each with the world position in "xyz".
    std::vector<zsp::String> kinds;
    for (zsp::String const& m : s.rec.mouse)
        if (m.StartsWith(zsp::String("/mouse/")))
            kinds.push_back(m);
    ASSERT_EQ(kinds.size(), 8u);
    EXPECT_TRUE(kinds[0].StartsWith(zsp::String("/mouse/down/xyz ")));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(kinds[i].StartsWith(zsp::String("/mouse/drag/xyz "))) << kinds[i].c_str();
    EXPECT_TRUE(kinds[7].StartsWith(zsp::String("/mouse/up/xyz ")));
    // The band is drawn only while it is in progress.
    s.send(LassoTestEvent::down, start, lassoTestLeft);
    s.send(LassoTestEvent::drag, start + juce::Point<float>(60.0f, 60.0f), lassoTestLeft);
    juce::Image const drawn = v.createComponentSnapshot(v.getLocalBounds(), false, 1.0f);
    s.send(LassoTestEvent::up, start, {});
    juce::Image const idle = v.createComponentSnapshot(v.getLocalBounds(), false, 1.0f);
    juce::Point<int> const inside = (start + juce::Point<float>(30.0f, 45.0f)).toInt();
    EXPECT_GT(drawn.getPixelAt(inside.x, inside.y).getBrightness(), idle.getPixelAt(inside.x, inside.y).getBrightness());
}

TEST(ViewerLasso, DoubleClicksOtherButtonsAndDeletedElements)
{
    LassoScene s;
    for (char const* text : {"/source/number 1", "/source/1/xyz 1 0 0", "/speaker/number 1", "/speaker/1/xyz 1 0 0",
                             "/hoa/number 1", "/microphone/number 1", "/microphone/1/xyz -1 0 0", "/phone/number 1",
                             "/phone/1/xyz -1 0 0", "/phone/1/editable 1", "/listener/xyz 1 0 0", "/listener/editable 1"})
        s.run(text);
    viewer::ViewerComponent& v = s.view;
    // Speakers are not editable at first: the double click reports only what can be selected.
    s.send(LassoTestEvent::down, LassoScene::at(1, 0), lassoTestLeft);
    s.rec.mouse.clear();
    s.send(LassoTestEvent::doubleClick, LassoScene::at(1, 0), lassoTestLeft, 2);
    std::vector<zsp::String> const first = s.rec.mouse;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], zsp::String("/mouse/doubleclick/xyz 1 0 0"));
    EXPECT_EQ(first[1], zsp::String("/source/1/doubleclick true"));
    EXPECT_EQ(first[2], zsp::String("/listener/doubleclick true"));
    // The source over an editable loudspeaker: both, the source first; the third group together.
    s.run("/speaker/1/editable 1");
    s.rec.mouse.clear();
    s.send(LassoTestEvent::doubleClick, LassoScene::at(1, 0), lassoTestLeft, 2);
    ASSERT_GE(s.rec.mouse.size(), 3u);
    EXPECT_EQ(s.rec.mouse[1], zsp::String("/source/1/doubleclick true"));
    EXPECT_EQ(s.rec.mouse[2], zsp::String("/speaker/1/doubleclick true"));
    s.rec.mouse.clear();
    s.send(LassoTestEvent::down, LassoScene::at(-1, 0), lassoTestLeft);
    s.send(LassoTestEvent::doubleClick, LassoScene::at(-1, 0), lassoTestLeft, 2);
    EXPECT_TRUE(s.reported("/microphone/1/doubleclick true"));
    EXPECT_TRUE(s.reported("/phone/1/doubleclick true"));
    EXPECT_FALSE(s.reported("/listener/doubleclick true"));
    // The HOA field by its heading mark.
    s.rec.mouse.clear();
    s.send(LassoTestEvent::doubleClick, v.GetHoaFields().Get(0).GetHeadingPoint(2.0), lassoTestLeft, 2);
    EXPECT_TRUE(s.reported("/hoa/1/doubleclick true"));

    // A right-button press: no selection, no report.
    s.click(LassoScene::at(1, 0));
    s.rec.mouse.clear();
    s.send(LassoTestEvent::down, LassoScene::at(0.5, -0.5), lassoTestRight);
    EXPECT_TRUE(s.rec.mouse.empty());
    EXPECT_TRUE(v.GetSources().GetElement(0).IsSelected());

    // Elements deleted between the press and the release: nothing breaks, the band goes on.
    s.send(LassoTestEvent::down, LassoScene::at(1, 0), lassoTestLeft);
    s.run("/source/number 0");
    s.run("/speaker/number 0");
    s.send(LassoTestEvent::drag, LassoScene::at(0, 0), lassoTestLeft);
    s.send(LassoTestEvent::up, LassoScene::at(0, 0), {});
    s.send(LassoTestEvent::down, LassoScene::at(0.5, 0.5), lassoTestLeft);
    s.run("/multi/number 1");
    s.send(LassoTestEvent::drag, LassoScene::at(0, 0), lassoTestLeft);
    s.send(LassoTestEvent::up, LassoScene::at(0, 0), {});
    EXPECT_FALSE(v.GetLasso().IsLassoing());

    // A disabled view: the lasso hears nothing.
    v.setEnabled(false);
    s.rec.mouse.clear();
    s.click(LassoScene::at(0.5, 0.5));
    s.send(LassoTestEvent::doubleClick, LassoScene::at(0.5, 0.5), lassoTestLeft, 2);
    EXPECT_TRUE(s.rec.mouse.empty());
}
