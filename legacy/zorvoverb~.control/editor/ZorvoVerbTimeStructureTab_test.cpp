// The time-structure tab: layout and first texts, the bounds of every setter (those that read a
// neighbouring slider included), value texts, the room size's derived values and its reports, the
// asynchronous slider reports seen through JUCE's message loop, toggles, Reset and double-clicks.
#include "ZorvoVerbTimeStructureTab.h"

#include "model/ZorvoVerbTimeStructure.h"
#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace legacy {
namespace zorvogui {
namespace {

using P = ZorvoVerbReverbParameters;

struct TimeTabRecorder : ZorvoVerbTimeStructureListener {
    std::vector<int> indexes;
    ZorvoVerbTimeStructureTabComponent* sender = nullptr;
    void ZorvoVerbTimeStructureChanged(ZorvoVerbTimeStructureTabComponent* tab, const int& index) override {
        sender = tab;
        indexes.push_back(index);
    }
};

// Delivers the sliders' queued reports.
void TimeTabRunLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

class TimeTab : public ::testing::Test {
protected:
    TimeTab() {
        TimeTabRunLoop();  // the reports the constructor queued go nowhere
        tab.addListener(&recorder);
    }
    float value(int index) { return static_cast<float>(tab.GetSlider(index)->getValue()); }
    juce::String text(int index) { return tab.GetValueLabel(index)->getText(); }

    juce::ScopedJuceInitialiser_GUI gui;
    ZorvoVerbTimeStructureTabComponent tab{"ZorvoVerbTimeStructure", 8};
    TimeTabRecorder recorder;
};

TEST_F(TimeTab, LayoutAndFirstValues) {
    EXPECT_EQ(tab.getName(), "ZorvoVerbTimeStructure");
    EXPECT_EQ(tab.getWidth(), 920);
    EXPECT_EQ(tab.getHeight(), 400);
    EXPECT_EQ(tab.getNumChildComponents(), 67);
    EXPECT_EQ(tab.getChildComponent(3), &tab.GetImpulseResponse());  // above the three frames
    EXPECT_EQ(tab.GetImpulseResponse().getBounds(), juce::Rectangle<int>(8, 8, 904, 144));
    // Proportional bounds of the 920 x 400 tab.
    EXPECT_EQ(tab.GetNameLabel(P::kTr0)->getBounds(), juce::Rectangle<int>(-16, 200, 82, 10));
    EXPECT_EQ(tab.GetSlider(P::kFh)->getBounds(), juce::Rectangle<int>(72, 354, 120, 10));
    EXPECT_EQ(tab.GetSlider(P::kGain)->getBounds(), juce::Rectangle<int>(696, 200, 120, 10));
    EXPECT_EQ(tab.GetAirToggle().getBounds(), juce::Rectangle<int>(632, 223, 20, 20));
    EXPECT_EQ(tab.GetResetButton().getBounds(), juce::Rectangle<int>(632, 320, 91, 20));
    EXPECT_EQ(tab.GetSlider(P::kModalDensity)->getBounds(), juce::Rectangle<int>(403, 352, 120, 10));
    EXPECT_EQ(tab.GetNameLabel(ZorvoVerbTimeStructureTabComponent::kRoomSize)->getText(), "Room size");
    EXPECT_EQ(tab.GetSlider(P::kAirAbsorption), nullptr);
    EXPECT_EQ(tab.GetAirToggle().getTooltip(), "air");
    EXPECT_EQ(tab.GetSlider(P::kGain)->getSliderStyle(), juce::Slider::LinearBar);
    // The skewed sliders put their mid-point in the middle.
    EXPECT_NEAR(tab.GetSlider(P::kTr0)->valueToProportionOfLength(5.0), 0.5, 1e-6);
    EXPECT_NEAR(tab.GetSlider(P::kAirFrequency)->valueToProportionOfLength(10000.0), 0.5, 1e-6);
    // The defaults, tr0 on its slider's grid.
    ZorvoVerbReverbParameters read, defaults;
    tab.GetAllParameters(read);
    EXPECT_FLOAT_EQ(read.tr0, 2.0f);
    EXPECT_EQ(text(P::kTr0), "2.00 s");
    for (int i = 0; i < P::kCount; ++i)
        if (i != P::kTr0 && read.Value(i) != nullptr) {
            EXPECT_FLOAT_EQ(*read.Value(i), *defaults.Value(i)) << i;
        }
    EXPECT_TRUE(read.airAbsorption);
    EXPECT_FALSE(read.infinite);
    EXPECT_EQ(text(P::kGain), "0.00 dB");
    EXPECT_EQ(text(P::kFh), "8000.0 Hz");
    EXPECT_EQ(text(P::kEarlyWidth), "30.00 deg");
    EXPECT_EQ(text(P::kModalDensity), "0.86");
    EXPECT_EQ(text(ZorvoVerbTimeStructureTabComponent::kRoomSize), "2000 m^3");
}

TEST_F(TimeTab, BoundsAndTexts) {
    struct Case {
        void (ZorvoVerbTimeStructureTabComponent::*setter)(float, bool);
        int index;
        float in, slider;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {&ZorvoVerbTimeStructureTabComponent::SetEarlyMin, P::kEarlyMin, 200.0f, 39.71f, "39.71 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetEarlyMin, P::kEarlyMin, 22.22f, 22.22f, "22.22 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetEarlyMax, P::kEarlyMax, 10.0f, 22.22f, "22.22 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetClusterMax, P::kClusterMax, 500.0f, 300.0f, "300.00 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetReverbStart, P::kReverbStart, 600.0f, 500.0f, "500.00 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetReverbStart, P::kReverbStart, 10.0f, 42.47f, "42.47 ms"},
        {&ZorvoVerbTimeStructureTabComponent::SetTr0, P::kTr0, 100.0f, 30.0f, "30.00 s"},
        {&ZorvoVerbTimeStructureTabComponent::SetGain, P::kGain, -40.0f, -30.0f, "-30.00 dB"},
        {&ZorvoVerbTimeStructureTabComponent::SetGain, P::kGain, -0.125f, -0.12f, "-0.13 dB"},  // text half away from 0, slider on its grid
        {&ZorvoVerbTimeStructureTabComponent::SetFl, P::kFl, 250.04f, 250.0f, "250.0 Hz"},
        {&ZorvoVerbTimeStructureTabComponent::SetTrh, P::kTrh, nan, 0.1f, "0.10"},
        {&ZorvoVerbTimeStructureTabComponent::SetEarlyWidth, P::kEarlyWidth,
         std::numeric_limits<float>::infinity(), 180.0f, "180.00 deg"},
        {&ZorvoVerbTimeStructureTabComponent::SetModalDensity, P::kModalDensity, 0.0f, 0.2f, "0.20"},
    };
    for (const Case& c : cases) {
        (tab.*c.setter)(c.in, false);
        EXPECT_NEAR(value(c.index), c.slider, 1e-4f) << c.text;
        EXPECT_EQ(text(c.index), c.text);
    }
    // With the early start above the cluster end, the last bound of the early end wins.
    tab.GetSlider(P::kEarlyMin)->setValue(110.0, juce::dontSendNotification);
    tab.GetSlider(P::kClusterMax)->setValue(50.0, juce::dontSendNotification);
    tab.SetEarlyMax(60.0f, false);
    EXPECT_FLOAT_EQ(value(P::kEarlyMax), 50.0f);
    TimeTabRunLoop();
    EXPECT_TRUE(recorder.indexes.empty());  // all silent
}

TEST_F(TimeTab, RoomSizeDerivesTheStructureSilently) {
    // From the defaults (the bounds read the sliders, so the starting point matters).
    tab.SetRoomSize(2000.0f, false);
    // The rows worked by hand for 2000 m^3 and eight channels.
    const float expected[8][2] = {{P::kEarlyMin, 22.96f},   {P::kEarlyMax, 35.78f},    {P::kEarlyDistr, 0.52f},
                                  {P::kClusterMin, 32.20f}, {P::kClusterMax, 76.36f},  {P::kClusterDistr, 0.58f},
                                  {P::kReverbStart, 68.73f}, {P::kModalDensity, 0.86f}};
    for (const auto& row : expected) EXPECT_NEAR(value(static_cast<int>(row[0])), row[1], 0.0051f) << row[0];
    EXPECT_FLOAT_EQ(value(P::kEarlyShape), 0.5f);
    EXPECT_FLOAT_EQ(value(P::kEarlyWidth), 30.0f);
    EXPECT_NEAR(tab.GetImpulseResponse().GetClusterStartOffset(), 32.20f - 22.96f, 0.01f);
    tab.SetRoomSize(5.0f, false);
    EXPECT_EQ(text(ZorvoVerbTimeStructureTabComponent::kRoomSize), "10 m^3");
    EXPECT_FLOAT_EQ(value(ZorvoVerbTimeStructureTabComponent::kRoomSize), 10.0f);
    tab.SetRoomSize(1234.0f, false);
    EXPECT_FLOAT_EQ(value(ZorvoVerbTimeStructureTabComponent::kRoomSize), 1230.0f);  // its grid
    EXPECT_EQ(text(ZorvoVerbTimeStructureTabComponent::kRoomSize), "1234 m^3");
    TimeTabRunLoop();
    EXPECT_TRUE(recorder.indexes.empty());
}

TEST_F(TimeTab, SliderReportsArriveThroughTheMessageLoop) {
    tab.SetTr0(2.5f, true);
    EXPECT_TRUE(recorder.indexes.empty());  // not before the loop runs
    TimeTabRunLoop();
    EXPECT_EQ(recorder.indexes, std::vector<int>{P::kTr0});
    EXPECT_EQ(recorder.sender, &tab);
    recorder.indexes.clear();
    tab.SetTr0(2.5f, true);  // unchanged: no report
    TimeTabRunLoop();
    EXPECT_TRUE(recorder.indexes.empty());
    // A user's move of the room-size slider: the eight derived values, in order.
    tab.GetSlider(ZorvoVerbTimeStructureTabComponent::kRoomSize)->setValue(5000.0, juce::sendNotificationAsync);
    TimeTabRunLoop();
    EXPECT_EQ(recorder.indexes, (std::vector<int>{7, 8, 9, 12, 13, 14, 15, 16}));
    EXPECT_EQ(text(ZorvoVerbTimeStructureTabComponent::kRoomSize), "5000 m^3");
    // A synthesised drag along the gain bar.
    recorder.indexes.clear();
    juce::Slider& gain = *tab.GetSlider(P::kGain);
    testing::Drag(gain, 60.0f, 5.0f, 110.0f, 5.0f, 5);
    TimeTabRunLoop();
    ASSERT_FALSE(recorder.indexes.empty());
    EXPECT_EQ(recorder.indexes.back(), P::kGain);
    EXPECT_GT(gain.getValue(), 15.0);
    EXPECT_EQ(text(P::kGain), ZorvoVerbTimeStructureTabComponent::FormatValue(static_cast<float>(gain.getValue()), 2) + " dB");
    // A drag of the early minimum past the early maximum is brought back by the report.
    recorder.indexes.clear();
    testing::Drag(*tab.GetSlider(P::kEarlyMin), 20.0f, 5.0f, 118.0f, 5.0f, 4);
    TimeTabRunLoop();
    ASSERT_FALSE(recorder.indexes.empty());  // a report per drag step
    EXPECT_EQ(std::count(recorder.indexes.begin(), recorder.indexes.end(), P::kEarlyMin),
              static_cast<long>(recorder.indexes.size()));
    EXPECT_FLOAT_EQ(value(P::kEarlyMin), value(P::kEarlyMax));
    EXPECT_EQ(text(P::kEarlyMin), text(P::kEarlyMax));
}

TEST_F(TimeTab, TogglesResetAndDoubleClicks) {
    testing::Click(tab.GetAirToggle(), 10.0f, 10.0f);
    EXPECT_EQ(recorder.indexes, std::vector<int>{P::kAirAbsorption});  // at once
    EXPECT_FALSE(tab.GetAirToggle().getToggleState());
    ZorvoVerbReverbParameters values;
    values.infinite = true;
    values.airAbsorption = false;
    recorder.indexes.clear();
    tab.SetAllParameters(values, true);
    EXPECT_EQ(recorder.indexes, std::vector<int>{P::kInfinite});  // only the toggle that changed
    tab.SetAllParameters(ZorvoVerbReverbParameters(), false);
    EXPECT_EQ(recorder.indexes.size(), 1u);
    TimeTabRunLoop();
    recorder.indexes.clear();
    // Reset with every value at its default: the derived values that differ at 2000 m^3 come back.
    tab.GetResetButton().triggerClick();
    TimeTabRunLoop();
    std::vector<int> reported = recorder.indexes;
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<int>{7, 8, 9, 12, 13, 14, 15}));  // 0.86 is also the model's density
    // Double-clicks return the default.
    juce::Slider& air = *tab.GetSlider(P::kAirFrequency);
    tab.SetAirFrequency(500.0f, false);
    air.mouseDoubleClick(testing::MouseAt(air, 30.0f, 5.0f, testing::Left()));
    EXPECT_FLOAT_EQ(value(P::kAirFrequency), 10000.0f);
    EXPECT_EQ(text(P::kAirFrequency), "10000.0 Hz");
    // A wheel over the tab itself changes nothing.
    tab.mouseWheelMove(testing::MouseAt(tab, 700.0f, 380.0f, testing::Left()), testing::Wheel(1.0f));
    EXPECT_FLOAT_EQ(value(P::kAirFrequency), 10000.0f);
}

TEST_F(TimeTab, ListenersMayRemoveThemselves) {
    struct SelfRemover : ZorvoVerbTimeStructureListener {
        int calls = 0;
        void ZorvoVerbTimeStructureChanged(ZorvoVerbTimeStructureTabComponent* t, const int&) override {
            ++calls;
            t->removeListener(this);
        }
    } first, last;
    tab.addListener(&first);
    tab.addListener(&first);
    tab.addListener(&last);
    tab.NotifyTimeStructureChanged(P::kGain);
    tab.NotifyTimeStructureChanged(P::kGain);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(last.calls, 1);
    EXPECT_EQ(recorder.indexes, (std::vector<int>{P::kGain, P::kGain}));
}

TEST(TimeTabText, FixedDecimals) {
    using T = ZorvoVerbTimeStructureTabComponent;
    EXPECT_EQ(T::FormatValue(1.995f, 2), "2.00");
    EXPECT_EQ(T::FormatValue(0.375f, 2), "0.38");
    EXPECT_EQ(T::FormatValue(-0.001f, 2), "0.00");
    EXPECT_EQ(T::FormatValue(19999.96f, 1), "20000.0");
    EXPECT_EQ(T::FormatValue(14999.9f, 0), "14999");
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
