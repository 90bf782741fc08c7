// The control object with its editor: edits made in the editor (a dragged source, the air switch,
// a filter) leave the parameter outlet, the close shortcut asks for "wclose", and freeing with
// changes still queued leaves nothing that reaches the freed editor.
#include "ZorvoVerbControlObjectTest.h"

#include "MaxMspJuceWindowManager.h"
#include "editor/ZorvoVerbComponent.h"
#include "plane/ZorvoGuiPlaneComponent.h"
#include "testing/ZorvoGuiTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace legacy {
namespace {

class ControlEditor : public ControlObjectTest {
protected:
    void create(const char* box) {
        ControlObjectTest::create(box);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);  // the sliders' queued reports
        take();
    }
    zorvogui::PlaneComponent& plane() { return *dynamic_cast<zorvogui::PlaneComponent*>(object->viewer.plane); }
    // The first descendant of the editor that the test accepts.
    static juce::Component* find(juce::Component& root, const std::function<bool(juce::Component&)>& accept) {
        for (juce::Component* child : root.getChildren()) {
            if (accept(*child)) return child;
            if (juce::Component* found = find(*child, accept)) return found;
        }
        return nullptr;
    }
};

TEST_F(ControlEditor, SceneEditsLeaveAsSourceMessagesInTheOutputFormat) {
    create("@numsources 3 @numspeakers 2 @format xyz");
    plane().SetSourcePosition(1, zorvodsp::Point3::Cartesian(1.0f, 2.0f, 0.0f), true);
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: source 2 xyz 1. 2. 0."});
    EXPECT_EQ(object->viewer.sourcespositions[3], 1.0f);
    EXPECT_EQ(object->viewer.sourcespositions[4], 2.0f);

    send("format aed");
    take();
    plane().SetSourcePosition(0, zorvodsp::Point3::Cartesian(0.0f, 2.0f, 0.0f), true);
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: source 1 aed 0. 0. 2."});

    // A drag on the "Vorta" page's plane, as the user makes it.
    plane().setSize(350, 350);
    const auto& s = plane().GetSource(2);
    zorvogui::testing::Drag(plane(), s.screenX, s.screenY, s.screenX + 30, s.screenY - 20, 3);
    const std::vector<std::string> out = take("outlet 0: ");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("outlet 0: source 3 aed ", 0), 0u) << out.back();
    EXPECT_EQ(plane().GetSource(2).x, object->viewer.sourcespositions[6]);

    // A zoom by the wheel reaches the record's display settings; nothing leaves the outlet.
    const float zoom = plane().GetZoom();
    plane().mouseWheelMove(zorvogui::testing::MouseAt(plane(), 100, 100, juce::ModifierKeys()),
                           zorvogui::testing::Wheel(0.5f));
    EXPECT_NE(plane().GetZoom(), zoom);
    EXPECT_EQ(object->viewer.zoom, plane().GetZoom());
    EXPECT_TRUE(take("outlet 0: ").empty());
}

TEST_F(ControlEditor, TheAirSwitchAndTheFiltersEditedInTheEditor) {
    create("@numsources 1 @numspeakers 1");
    auto* air = dynamic_cast<juce::ToggleButton*>(find(*object->editor, [](juce::Component& c) {
        auto* t = dynamic_cast<juce::ToggleButton*>(&c);
        return t != nullptr && t->getTooltip() == "air";
    }));
    ASSERT_NE(air, nullptr);
    ASSERT_TRUE(air->getToggleState());
    air->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: reverb air 0"});
    EXPECT_EQ(object->roomairabsorption, 0);

    zorvodsp::HLShelfParameters direct;
    direct.lowGain = -6.0f;
    object->editor->SetDirectFilter(direct, true);
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: direct 0. -6. 0. 0. 250. 4000."});
    EXPECT_EQ(object->direct[1], -6.0f);
}

TEST_F(ControlEditor, NonFiniteValuesNeverReachTheOutlet) {
    // Floats that are not numbers can come from other objects (maxhost reads "nan" as a symbol).
    create("@numsources 1 @numspeakers 1");
    for (const char* selector : {"tr0", "gain", "roomsize"}) {
        t_atom value;
        atom_setfloat(&value, std::numeric_limits<float>::quiet_NaN());
        maxsdk::host::sendMessage(&object->viewer.ob, 0, gensym(selector), 1, &value);
        maxsdk::host::serviceMainThread();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    const std::vector<std::string> refused = take();
    for (const char* text : {"invalid message : tr0 ", "invalid message : gain ", "invalid message : room size "})
        EXPECT_EQ(std::count_if(refused.begin(), refused.end(),
                                [text](const std::string& line) { return line.find(text) != std::string::npos; }),
                  1)
            << text;
    for (const std::string& line : refused) EXPECT_NE(line.rfind("outlet 0: ", 0), 0u) << line;
    EXPECT_EQ(object->tr0, 2.0f);
    EXPECT_EQ(object->gain, 0.0f);
    // Infinities meet the editor's clamps.
    t_atom value;
    atom_setfloat(&value, -std::numeric_limits<float>::infinity());
    maxsdk::host::sendMessage(&object->viewer.ob, 0, gensym("tr0"), 1, &value);
    maxsdk::host::serviceMainThread();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: reverb tr0 0.10000000149011612"});
}

TEST_F(ControlEditor, TheCloseShortcutAsksForTheWindowToCloseAsWcloseDoes) {
    // These tests paint offscreen without a display: the window's own closing is the window
    // manager's (its tests); here the shortcut must reach "wclose", which queues the close step.
    create("@numsources 1 @numspeakers 1");
    ASSERT_FALSE(maxsdk::host::mainThreadWorkDue());
    EXPECT_FALSE(object->editor->keyPressed(juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(maxsdk::host::mainThreadWorkDue());
    EXPECT_FALSE(object->editor->keyPressed(juce::KeyPress('w', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());
    maxsdk::host::serviceMainThread();
    EXPECT_TRUE(take("outlet 0: ").empty());
    for (const std::string& line : take()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

TEST_F(ControlEditor, FreedWithChangesQueued) {
    create("@numsources 2 @numspeakers 2");
    // Queued on the main thread and in JUCE's loop (slider reports), then the box goes away.
    std::vector<t_atom> atoms;
    std::string error;
    for (const char* text : {"tr0 7", "reverb air 0", "direct g0 0.5", "bang", "reset"}) {
        ASSERT_TRUE(maxsdk::host::parseText(text, atoms, error)) << error;
        maxsdk::host::sendAtoms(&object->viewer.ob, 0, atoms);
    }
    take();
    maxsdk::host::freeObject(&object->viewer.ob);
    object = nullptr;
    maxsdk::host::serviceMainThread();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(take("outlet 0: ").empty());
}

}  // namespace
}  // namespace legacy
