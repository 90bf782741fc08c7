#include "zorvoverb/VerbImpulseResponse.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using zgui::ImpulseResponseComponent;

namespace
{

void SketchWheel(ImpulseResponseComponent& sketch, float deltaY)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    juce::MouseEvent const event(source, {10.f, 10.f}, {}, 0.f, 0.f, 0.f, 0.f, 0.f, &sketch, &sketch,
                                 juce::Time::getCurrentTime(), {10.f, 10.f}, juce::Time::getCurrentTime(), 0, false);
    sketch.mouseWheelMove(event, wheel);
}

std::vector<int> SketchSteps(int to)
{
    std::vector<int> v;
    for (int t = 20; t <= to; t += 20)
        v.push_back(t);
    return v;
}

} // namespace

TEST(ZguiImpulseResponseSketch, DefaultsBeforeAnySetter)
{
    ImpulseResponseComponent sketch(8);
    EXPECT_EQ(sketch.getWidth(), 500);
    EXPECT_EQ(sketch.getName(), juce::String("ImpulseResponseComponent"));
    EXPECT_DOUBLE_EQ(sketch.GetVisibleSpan(), 400.0);
    EXPECT_EQ(sketch.GetGridLabels(), SketchSteps(380));
    // n early lines and n × n cluster lines from the generators' own 20–40 ms sets.
    std::vector<float> const xs = sketch.GetReflectionAbscissae();
    ASSERT_EQ(xs.size(), 8u + 64u);
    for (unsigned long i = 0; i < 8; ++i)
    {
        EXPECT_GE(sketch.GetEarlyDelays()[i], 20.0);
        EXPECT_LE(sketch.GetEarlyDelays()[i], 40.0);
        EXPECT_DOUBLE_EQ(sketch.GetEarlyGains()[i], 1.0);
    }
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin() + 8, xs.end()), 40.f / 400.f * 500.f); // 20 + 20 ms
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin() + 8, xs.end()), 80.f / 400.f * 500.f); // 40 + 40 ms
    zgui::testing::Snapshot(sketch, "impulse-response-default");
}

TEST(ZguiImpulseResponseSketch, OrderingRulesAndClusterSpan)
{
    ImpulseResponseComponent sketch(8);
    sketch.SetEarlyStart(50.0); // above the end 39.71: held at it
    EXPECT_DOUBLE_EQ(sketch.GetEarlyStart(), 39.71);
    sketch.SetEarlyStart(10.0);
    sketch.SetEarlyEnd(5.0); // below the start: held at it
    EXPECT_DOUBLE_EQ(sketch.GetEarlyEnd(), 10.0);
    sketch.SetEarlyEnd(30.0);
    sketch.SetClusterStart(8.0); // at or below the early start: 1 ms
    EXPECT_DOUBLE_EQ(sketch.GetClusterStartOffset(), 1.0);
    sketch.SetClusterEnd(30.0);
    EXPECT_DOUBLE_EQ(sketch.GetClusterEndOffset(), 1.0);

    // With room, the cluster taps run from the requested start to the requested end.
    sketch.SetClusterStart(35.0);
    sketch.SetClusterEnd(90.0);
    EXPECT_DOUBLE_EQ(sketch.GetClusterStartOffset(), 25.0);
    EXPECT_DOUBLE_EQ(sketch.GetClusterEndOffset(), 60.0);
    std::vector<float> const xs = sketch.GetReflectionAbscissae();
    ASSERT_EQ(xs.size(), 72u);
    EXPECT_NEAR(*std::min_element(xs.begin() + 8, xs.end()), 35.f / 400.f * 500.f, 1e-3);
    EXPECT_NEAR(*std::max_element(xs.begin() + 8, xs.end()), 90.f / 400.f * 500.f, 1e-3);
    // Early gains of n = 8 at shape 0.5 all have magnitude 1.
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(std::abs(sketch.GetEarlyGains()[i]), 1.0);

    // A reflection pushed before time 0 by the room offset stands at the left edge.
    sketch.SetRoomOffset(-200.0);
    EXPECT_FLOAT_EQ(sketch.GetReflectionAbscissae().front(), 0.f);
    sketch.SetDecayTime(ImpulseResponseComponent::Seconds(-1.0)); // no tail, nothing breaks
    zgui::testing::Snapshot(sketch);
}

TEST(ZguiImpulseResponseSketch, WheelZoomLimits)
{
    ImpulseResponseComponent sketch(8);
    for (int i = 0; i < 40; ++i)
        SketchWheel(sketch, 1.f);
    EXPECT_DOUBLE_EQ(sketch.GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(sketch.GetVisibleSpan(), 100.0);
    EXPECT_EQ(sketch.GetGridLabels(), SketchSteps(80));
    for (int i = 0; i < 40; ++i)
        SketchWheel(sketch, -1.f);
    EXPECT_DOUBLE_EQ(sketch.GetZoom(), 0.25);
    EXPECT_EQ(sketch.GetGridLabels(), SketchSteps(780));
    SketchWheel(sketch, 1.f);
    EXPECT_NEAR(sketch.GetZoom(), 0.25 * std::pow(2.0, 0.15), 1e-6);
}
