// The reverb control's editor: its tabs and first state, the listener set, what each setter
// announces and when (the sliders' reports arrive through JUCE's message loop), the relays from
// the three tabs driven by synthesised mouse, wheel and key events, and PNG snapshots of the tabs
// in build/snapshots/legacy-control/.
#include "ZorvoVerbComponent.h"

#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace legacy {
namespace zorvogui {
namespace {

using P = ZorvoVerbReverbParameters;

// Each callback becomes one string in a single list, so a test can compare the order and the
// arguments of all calls at once.
struct EditorRecorder : ZorvoVerbComponentListener {
    std::vector<std::string> calls;
    void ZorvoVerbSourcePositionChanged(int s) override { calls.push_back("source " + std::to_string(s)); }
    void ZorvoVerbSpeakersPositionsChanged() override { calls.push_back("speakers"); }
    void ZorvoVerbReverbChanged(int i) override { calls.push_back("reverb " + std::to_string(i)); }
    void ZorvoVerbFilterChanged(int f) override { calls.push_back("filter " + std::to_string(f)); }
    void ZorvoVerbDisplayChanged() override { calls.push_back("display"); }
    void ZorvoVerbCloseRequested() override { calls.push_back("close"); }
};

// Runs the message loop for 30 ms so that queued slider reports reach the editor and its
// listeners. A test that changes a slider-backed value sees neither the report nor the new value
// from the getter before calling this.
void EditorRunLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

void EditorWriteSnapshot(const juce::Image& image, const char* name) {
    const juce::File folder(juce::String(ZORVO_BINARY_DIR) + "/snapshots/legacy-control");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(juce::String(name) + ".png");
    // FileOutputStream opens an existing file at its end, so an old snapshot has to go first or
    // the new PNG would be appended to it.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    // A failed ASSERT in this helper returns from the helper only; the calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << name;
}

class Editor : public ::testing::Test {
protected:
    Editor() {
        editor.setVisible(true);
        EditorRunLoop();  // the reports queued by the construction
        // Registered after the loop has run, so that each test starts with an empty call list.
        editor.addListener(&recorder);
    }
    // Declared before the editor, so JUCE is running before the editor is built and is shut down
    // only after the editor is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    // Two sources and three speakers; the expected indices and call counts in the tests below
    // depend on these numbers.
    ZorvoVerbComponent editor{2, 3, 8};
    EditorRecorder recorder;
};

TEST_F(Editor, TabsAndFirstState) {
    EXPECT_EQ(editor.getWidth(), 930);
    EXPECT_EQ(editor.getHeight(), 440);
    juce::TabbedComponent& tabs = editor.GetTabs();
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(5, 6, 920, 430));
    EXPECT_EQ(tabs.getTabNames(), juce::StringArray({"Time Structure", "filters", "Vorta"}));
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    // A 430 pixel high tab component less a 30 pixel bar leaves 920 x 400 for the pages, the size
    // the filters tab gives itself.
    EXPECT_EQ(tabs.getTabBarDepth(), 30);
    EXPECT_EQ(tabs.getTabBackgroundColour(2), juce::Colour(0xffd3d3d3));
    EXPECT_EQ(tabs.getTabContentComponent(1), &editor.GetFiltersTab());
    EXPECT_EQ(editor.GetTimeStructureTab().getName(), "ZorvoVerbTimeStructure");
    EXPECT_EQ(editor.GetFiltersTab().getName(), "ZorvoVerbFilters");
    EXPECT_EQ(editor.GetPlane(), editor.GetVortaTab().GetPlane());
    EXPECT_FALSE(editor.GetPlane()->HasFlag(kShowAperture));
    // Comparing addresses shows that the tab draws with the very object the editor uses, not with
    // an equal copy.
    EXPECT_EQ(&editor.getLookAndFeel(), &editor.GetTimeStructureTab().getLookAndFeel());
    // The record: the defaults, tr0 on its slider's grid.
    const P defaults;
    EXPECT_FLOAT_EQ(editor.GetTr0(), 2.0f);
    EXPECT_FLOAT_EQ(editor.GetEarlyMin(), defaults.earlyMin);
    EXPECT_FLOAT_EQ(editor.GetClusterMax(), defaults.clusterMax);
    EXPECT_FLOAT_EQ(editor.GetAirFrequency(), 10000.0f);
    EXPECT_TRUE(editor.GetAirAbsorption());
    EXPECT_FALSE(editor.GetInfinite());
    zorvodsp::HLShelfParameters direct;
    editor.GetDirectFilter(direct);
    EXPECT_FLOAT_EQ(direct.lowFrequency, 250.0f);
    EXPECT_FLOAT_EQ(direct.highFrequency, 4000.0f);
    std::vector<zorvodsp::Point3> speakers;
    editor.GetSpeakerPositions(speakers);
    EXPECT_EQ(speakers.size(), 3u);
    ZorvoVerbComponent none(1, 0, 2);
    // The vector still holds the three speakers read above, so an empty result shows that the
    // getter replaces the old content even when there is nothing to add.
    none.GetSpeakerPositions(speakers);
    EXPECT_TRUE(speakers.empty());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Editor, NotifyAllAndTheListenerSet) {
    EditorRecorder second;
    // If a second registration counted, every call below would be recorded twice, giving 56
    // instead of 28.
    editor.addListener(&recorder);  // already there
    editor.addListener(nullptr);
    editor.removeListener(&second);  // not there
    editor.NotifyAll();
    // 2 sources + 4 filters + 20 reverb parameters + 1 speakers + 1 display = 28.
    ASSERT_EQ(recorder.calls.size(), 28u);
    EXPECT_EQ(recorder.calls[0], "source 0");
    EXPECT_EQ(recorder.calls[1], "source 1");
    EXPECT_EQ(recorder.calls[2], "filter 0");
    EXPECT_EQ(recorder.calls[5], "filter 3");
    // The reverb calls start at index 6, after the two sources and the four filters.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(recorder.calls[static_cast<size_t>(6 + i)], "reverb " + std::to_string(i));
    EXPECT_EQ(recorder.calls[26], "speakers");
    EXPECT_EQ(recorder.calls[27], "display");
    // A listener that removes itself does not make another one miss a call.
    struct Leaver : EditorRecorder {
        ZorvoVerbComponent* from = nullptr;
        void ZorvoVerbDisplayChanged() override {
            EditorRecorder::ZorvoVerbDisplayChanged();
            // Removal happens inside the editor's own walk over its listeners. The leaver is
            // registered before the second recorder, so a walk by plain index would skip that one
            // and leave it with 27 calls.
            from->removeListener(this);
        }
    } leaver;
    leaver.from = &editor;
    editor.addListener(&leaver);
    editor.addListener(&second);
    recorder.calls.clear();
    editor.NotifyAll();
    EXPECT_EQ(recorder.calls.size(), 28u);
    EXPECT_EQ(second.calls.size(), 28u);
    EXPECT_EQ(leaver.calls.size(), 28u);
    // The leaver took all 28 calls of the previous round, as the display call comes last, and must
    // get none of this one.
    editor.NotifyAll();
    EXPECT_EQ(leaver.calls.size(), 28u);
    // This recorder is local and dies before the fixture's editor, so it has to be taken off the
    // list; the leaver has already removed itself.
    editor.removeListener(&second);
}

TEST_F(Editor, SettersAnnounceWhenTheValueChanged) {
    editor.SetTr0(2.0f);  // the current value
    EditorRunLoop();
    EXPECT_TRUE(recorder.calls.empty());
    editor.SetTr0(2.5f);
    EXPECT_TRUE(recorder.calls.empty());  // the slider reports later
    // The getter follows the slider's report, not the setter call, so the old value stays visible
    // until the loop has run.
    EXPECT_FLOAT_EQ(editor.GetTr0(), 2.0f);
    EditorRunLoop();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"reverb 1"});
    EXPECT_FLOAT_EQ(editor.GetTr0(), 2.5f);
    recorder.calls.clear();
    editor.SetAirAbsorption(false);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"reverb 17"});  // before returning
    EXPECT_FALSE(editor.GetAirAbsorption());
    // A repeated value adds no call, which is why parameter 17 appears once in the list checked
    // below.
    editor.SetAirAbsorption(false);
    editor.SetInfinite(true);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reverb 17", "reverb 18"}));
    EXPECT_TRUE(editor.GetInfinite());
    recorder.calls.clear();
    // Values out of range are limited, not refused: -40 becomes -30 and 200 becomes 39.71, and
    // each still gives one report.
    editor.SetGain(-40.0f);
    editor.SetEarlyMin(200.0f);
    EditorRunLoop();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reverb 0", "reverb 7"}));
    EXPECT_FLOAT_EQ(editor.GetGain(), -30.0f);
    EXPECT_FLOAT_EQ(editor.GetEarlyMin(), 39.71f);
    // Filters: equal values and silent updates announce nothing.
    recorder.calls.clear();
    zorvodsp::HLShelfParameters p;
    editor.GetEarlyFilter(p);
    // The last argument asks for an announcement. Here it is true but the values are equal; in the
    // next call the values differ but it is false. Neither may reach the listener.
    editor.SetEarlyFilter(p, true);
    p.lowGain = -6.0f;
    editor.SetEarlyFilter(p, false);
    EXPECT_TRUE(recorder.calls.empty());
    // A value other than the -6 just stored silently, so that the early filter also counts as
    // changed.
    p.lowGain = -3.0f;
    editor.SetFilters(p, p, p, p, true);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"filter 0", "filter 1", "filter 2", "filter 3"}));
    zorvodsp::HLShelfParameters early;
    editor.GetEarlyFilter(early);
    EXPECT_FLOAT_EQ(early.lowGain, -3.0f);
}

TEST_F(Editor, ResetAnnouncesTheFiltersThenTheTimeStructure) {
    // Gives the reset a switch to put back, which accounts for the "reverb 18" expected below.
    editor.SetInfinite(true);
    recorder.calls.clear();
    editor.Reset();
    // The filters are announced although nothing in this test changed them, unlike with the
    // setters. These five calls arrive before the loop runs, and the slider reports follow.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"filter 0", "filter 1", "filter 2", "filter 3", "reverb 18"}));
    EditorRunLoop();
    EXPECT_EQ(recorder.calls.size(), 5u + 7u);  // the derived values the 2000 m^3 step moved
    EXPECT_FALSE(editor.GetInfinite());
}

TEST_F(Editor, EditsInTheTabsAndTheCloseShortcut) {
    // Time structure: a drag on the reverb-start slider.
    juce::Slider& start = *editor.GetTimeStructureTab().GetSlider(P::kReverbStart);
    testing::Drag(start, 60.0f, 5.0f, 100.0f, 5.0f, 4);
    EditorRunLoop();
    ASSERT_FALSE(recorder.calls.empty());
    // A drag may report several times on its way, so only the last call is checked.
    EXPECT_EQ(recorder.calls.back(), "reverb 15");
    EXPECT_FLOAT_EQ(editor.GetReverbStart(), static_cast<float>(start.getValue()));
    EXPECT_GT(editor.GetReverbStart(), 95.37f);
    // Filters: drag the direct filter's low band down on its response view.
    editor.GetTabs().setCurrentTabIndex(1);
    recorder.calls.clear();
    HLShelfFrequencyResponseComponent& view = editor.GetFiltersTab().GetEditor(0)->GetResponseView();
    const juce::Point<float> low = view.GetBandCentre(HLShelfFrequencyResponseComponent::kLowBand);
    // Screen y grows downwards, so adding 30 pixels lowers the band's gain.
    testing::Drag(view, low.x, low.y, low.x, low.y + 30.0f, 3);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "filter 0");
    zorvodsp::HLShelfParameters direct;
    editor.GetDirectFilter(direct);
    EXPECT_LT(direct.lowGain, -1.0f);
    // Scene: drag source 2 to (1, 2, 0) m; the wheel zooms and reports the display.
    editor.GetTabs().setCurrentTabIndex(2);
    PlaneComponent& plane = *editor.GetPlane();
    ASSERT_TRUE(plane.isShowing() || plane.getParentComponent() != nullptr);
    const zorvodsp::Point3 from = plane.GetSource(1).Position();
    // Finds the pixel for the target without repeating the plane's projection: place the source
    // there silently, read its screen position, then put it back before the real drag.
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(1.0f, 2.0f, 0.0f), false);
    const juce::Point<float> target(plane.GetSource(1).screenX, plane.GetSource(1).screenY);
    plane.SetSourcePosition(1, from, false);
    const juce::Point<float> origin(plane.GetSource(1).screenX, plane.GetSource(1).screenY);
    recorder.calls.clear();
    testing::Drag(plane, origin.x, origin.y, target.x, target.y, 4);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "source 1");
    zorvodsp::Point3 moved;
    editor.GetSourcePosition(1, moved);
    // The position has passed through screen coordinates, hence a tolerance of 2 cm and not an
    // exact match.
    EXPECT_NEAR(moved.x, 1.0f, 0.02f);
    EXPECT_NEAR(moved.y, 2.0f, 0.02f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f);
    recorder.calls.clear();
    plane.mouseWheelMove(testing::MouseAt(plane, 100.0f, 100.0f, juce::ModifierKeys()), testing::Wheel(0.5f));
    // Only the presence of the display call matters here; other calls beside it would be accepted.
    EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), "display"), recorder.calls.end());
    // Keys: only the close shortcut, never consumed.
    recorder.calls.clear();
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(recorder.calls.empty());
    // The shortcut is reported, yet the result is false, so the key press stays available to other
    // handlers.
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('w', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"close"});
}

TEST(EditorLifetime, QueuedReportsDieWithTheEditor) {
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before the editor so that it outlives it and can still be inspected after the
    // editor is destroyed.
    EditorRecorder recorder;
    auto editor = std::make_unique<ZorvoVerbComponent>(1, 1, 2);
    editor->addListener(&recorder);
    editor->SetTr0(3.0f);
    editor->SetRoomSize(800.0f);
    // The loop has not run since construction, so the reports from both setters are pending when
    // their target goes away. Running it afterwards must deliver nothing.
    editor.reset();  // reports still queued
    EditorRunLoop();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Editor, SnapshotsOfTheThreeTabs) {
    editor.GetPlane()->SetSourcePosition(0, zorvodsp::Point3::Cartesian(-0.8f, 0.9f, 0.0f), false);
    const char* const names[3] = {"time-structure", "filters", "vorta"};
    for (int page = 0; page < 3; ++page) {
        editor.GetTabs().setCurrentTabIndex(page);
        const juce::Image image = testing::PaintOffscreen(editor);
        EditorWriteSnapshot(image, names[page]);
        // The tab component starts at x = 5, so x = 2 lies in the margin. The second point is
        // inside its area, which ends at x = 925 and y = 436.
        EXPECT_EQ(image.getPixelAt(2, 200), juce::Colour(0xffa4a4a4)) << page;  // the margin
        EXPECT_EQ(image.getPixelAt(920, 420), juce::Colour(0xffdbdbdb)) << page;  // the tab's grey
    }
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
