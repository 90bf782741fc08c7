// The shelving-filter editor: first texts, sliders and labels following the view, silent updates
// limited to the sliders' ranges, the reset button, the close shortcut and the value texts.
#include "ZorvoGuiHLShelfComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace legacy {
namespace zorvogui {
namespace {

// Counts announcements, which lets the tests tell a silent update from a notified one.
struct ShelfEditorCounter : HLShelfFrequencyResponseComponentListener {
    int changes = 0;
    int closes = 0;
    void HLShelfParametersChanged(HLShelfFrequencyResponseComponent*) override { ++changes; }
    void HLShelfCloseRequested() override { ++closes; }
};

class ShelfEditor : public ::testing::Test {
protected:
    // The counter joins after the editor is complete, so the reset inside the editor's constructor
    // is not counted.
    ShelfEditor() : editor("room") { editor.addListener(&counter); }
    std::vector<juce::String> labelTexts() {
        std::vector<juce::String> texts;
        for (int i = 0; i < 6; ++i) texts.push_back(editor.GetValueLabel(i).getText());
        return texts;
    }
    // Declared before the editor, so JUCE is running before any component is built and is shut
    // down only after the last one is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    HLShelfComponent editor;
    ShelfEditorCounter counter;
};

TEST_F(ShelfEditor, StartsAtTheDefaults) {
    EXPECT_EQ(editor.getWidth(), 230);
    EXPECT_EQ(editor.getHeight(), 386);
    // Three groups, the view, six sliders, twelve labels and the button make 23.
    EXPECT_EQ(editor.getNumChildComponents(), 23);
    EXPECT_EQ(editor.GetResponseView().getBounds(), juce::Rectangle<int>(16, 16, 192, 150));
    EXPECT_EQ(editor.GetSlider(5).getBounds(), juce::Rectangle<int>(180, 204, 30, 110));
    // These are the texts after the constructor's final reset, not the ones its labels were
    // created with.
    EXPECT_EQ(labelTexts(), (std::vector<juce::String>{"0 dB", "0 dB", "0 dB", "0 dB", "250 Hz", "4 kHz"}));
    EXPECT_NEAR(editor.GetSlider(4).valueToProportionOfLength(4000.0), 0.5, 1e-6);
    EXPECT_EQ(editor.GetResponseView().getName(), "room");
}

TEST_F(ShelfEditor, SlidersDriveTheViewAndItsListeners) {
    editor.GetSlider(0).setValue(-60.0, juce::sendNotificationSync);
    EXPECT_EQ(editor.GetValueLabel(0).getText(), "-60 dB");
    EXPECT_FLOAT_EQ(editor.GetParameters().gain, -60.0f);
    editor.GetSlider(0).setValue(10.0, juce::sendNotificationSync);
    EXPECT_EQ(editor.GetValueLabel(0).getText(), "+10 dB");
    editor.GetSlider(3).setValue(-2.5, juce::sendNotificationSync);
    EXPECT_EQ(editor.GetValueLabel(3).getText(), "-2.5 dB");
    // Three moves give three announcements: writing the values back to the sliders causes no
    // further ones.
    EXPECT_EQ(counter.changes, 3);
}

TEST_F(ShelfEditor, SilentUpdatesShowValuesWithinTheSliderRanges) {
    zorvodsp::HLShelfParameters p;
    p.highGain = 40.0f;
    editor.SetParameters(p, false, false);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_DOUBLE_EQ(editor.GetSlider(3).getValue(), 30.0);
    EXPECT_EQ(editor.GetValueLabel(3).getText(), "+30 dB");
    EXPECT_FLOAT_EQ(editor.GetParameters().highGain, 40.0f);  // the view keeps what it was given
    p.highGain = 3.0f;
    // A gain of 3 differs from the stored 40, so the update goes through without force, and the
    // label is refreshed by way of the view's announcement.
    editor.SetParameters(p, true, false);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(editor.GetValueLabel(3).getText(), "+3 dB");
}

TEST_F(ShelfEditor, ResetButtonAndCloseShortcut) {
    editor.GetResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);  // the click is delivered asynchronously
    EXPECT_EQ(counter.changes, 1);  // already the defaults, still announced
    editor.Reset();
    EXPECT_EQ(counter.changes, 2);
    // The key is reported as unhandled either way; only the close count separates Ctrl+W from
    // Ctrl+Q.
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('w', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(counter.closes, 1);
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(counter.closes, 1);
}

TEST(ShelfGainText, WholeAndFractionalValues) {
    EXPECT_EQ(zorvodsp::FormatGain(3.0f, true), zorvodsp::String("+3 dB"));
    EXPECT_EQ(zorvodsp::FormatGain(-2.5f, true), zorvodsp::String("-2.5 dB"));
    EXPECT_EQ(zorvodsp::FormatGain(0.0f, true), zorvodsp::String("0 dB"));
    // Leaving out the unit does not remove the plus sign.
    EXPECT_EQ(zorvodsp::FormatGain(14.2f, false), zorvodsp::String("+14.2"));
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
