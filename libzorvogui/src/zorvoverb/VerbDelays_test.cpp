/*
 * Drives the Delays page through its knobs, OSC text and synthetic mouse clicks, then checks the
 * knob values and the messages that come out. The page reports its edits to the editor it is built
 * on, and a recorder listening there turns each message into text, so one string comparison covers
 * address, value and order. Tests clear the recorder after their setup steps, so that only the
 * edit under test is compared. Several steps build on the knob positions left by earlier ones and
 * can't be reordered freely.
 */
#include "zorvoverb/VerbDelays.h"

#include "common/ZguiTestSupport.h"
#include "zorvoverb/VerbComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using verb::DelaysComponent;

namespace
{

// Every message the page sends, as text ("/early/min 22.2").
struct DelaysRecorder : verb::VerbComponent::Listener
{
    // %g prints six significant digits, so a 32-bit 22.2, which is not exact in binary, still
    // reads "22.2" and can be compared as text.
    void VerbChanged(verb::VerbComponent&, zsp::OscMessage const& message) override
    {
        std::string text = message.GetPattern().ToString().c_str();
        for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
        {
            zsp::OscArgument const& a = message.GetArgument(i);
            char buffer[32];
            // In OSC the T and F type tags are themselves the value, with no number behind them,
            // so the tag is what gets printed.
            if (a.GetType() == 'T' || a.GetType() == 'F')
                std::snprintf(buffer, sizeof buffer, " %c", a.GetType());
            else
                std::snprintf(buffer, sizeof buffer, " %g", a.GetValueAsDouble());
            text += buffer;
        }
        sent.push_back(text);
    }
    // Bundles are counted apart from the text, so the sent list holds single messages only.
    void VerbChanged(verb::VerbComponent&, zsp::OscBundle const&) override { ++bundles; }
    std::vector<std::string> sent;
    int bundles = 0;
};

// The page keeps a reference to the editor, so the editor must be declared first: members are
// built in this order and destroyed in reverse, which ends the page before its owner.
struct DelaysFixture
{
    DelaysFixture() { editor.AddListener(&recorder); }
    verb::VerbComponent editor;
    DelaysRecorder recorder;
    DelaysComponent page{editor};

    // Flag 0 is an ordinary message; the tests pass 1 for a silent one, which changes the control
    // but sends nothing.
    bool Send(char const* text, int flag = 0)
    {
        return page.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String(text)), zsp::MessageFlag(flag));
    }
    double Value(DelaysComponent::Knob k) { return page.GetKnob(k).getValue(); }
};

// Builds an event at (20, 20) inside the component, with the component as both target and
// originator. Handlers are called with it directly, so no window or real pointer is needed.
juce::MouseEvent DelaysMouse(juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {20.f, 20.f}, mods, 0.f, 0.f, 0.f, 0.f, 0.f, &c, &c, juce::Time::getCurrentTime(),
                            {20.f, 20.f}, juce::Time::getCurrentTime(), clicks, false);
}

} // namespace

TEST(ZguiDelaysPage, DefaultsLayoutAndState)
{
    DelaysFixture f;
    EXPECT_TRUE(f.recorder.sent.empty()); // nothing is sent at construction
    EXPECT_EQ(f.page.getWidth(), 800);
    EXPECT_EQ(f.page.GetKnob(DelaysComponent::tr0).getBounds(), juce::Rectangle<int>(10, 183, 90, 90));
    EXPECT_EQ(f.page.GetKnob(DelaysComponent::earlyDistr).getBounds(), juce::Rectangle<int>(715, 183, 60, 60));
    EXPECT_EQ(f.page.GetKnob(DelaysComponent::roomOffset).getPosition(), juce::Point<int>(475, 343));
    EXPECT_EQ(f.page.GetResetButton().getBounds(), juce::Rectangle<int>(730, 465, 60, 25));
    EXPECT_EQ(f.page.GetSketch().getBounds(), juce::Rectangle<int>(0, 0, 800, 166));
    EXPECT_TRUE(f.page.GetAirButton().getToggleState());
    EXPECT_FALSE(f.page.GetInfiniteButton().getToggleState());
    // This is JUCE's skew formula for a chosen midpoint: with a range of 100 to 30000 and 3000 at
    // mid-travel it gives ln 0.5 / ln(2900/29900), about 0.297. The test thus pins both the range
    // and the centre of the knob.
    EXPECT_NEAR(f.page.GetKnob(DelaysComponent::tr0).getSkewFactor(),
                std::log(0.5) / std::log((3000.0 - 100.0) / (30000.0 - 100.0)), 1e-9);

    zsp::OscBundle const state = f.page.GetCurrentStateAsOscBundle();
    std::vector<std::string> addresses;
    std::vector<float> values;
    for (auto const& element : state)
    {
        addresses.push_back(element.GetMessage()->GetPattern().ToString().c_str());
        zsp::OscArgument const& a = element.GetMessage()->GetArgument(0);
        // A toggle that is on has to be mapped to 1 by hand; one that is off goes through the
        // numeric read and is expected as 0.
        values.push_back(a.GetType() == 'T' ? 1.f : static_cast<float>(a.GetValueAsDouble()));
    }
    // The order is part of the check, and the held values below are matched to these addresses by
    // index, so a new control needs an entry at the same place in both lists.
    std::vector<std::string> const expected{
        "/reverb/gain", "/reverb/tr0", "/reverb/trl", "/reverb/trm", "/reverb/trh", "/reverb/fl", "/reverb/fh",
        "/reverb/air/enable", "/reverb/air/freq", "/reverb/infinite", "/reverb/roomsize", "/early/min", "/early/max",
        "/early/distr", "/cluster/min", "/cluster/max", "/cluster/distr", "/reverb/min", "/reverb/density",
        "/reverb/roomoffset"};
    EXPECT_EQ(addresses, expected);
    // Times such as tr0 leave in seconds while the knob works in milliseconds: 1.995 here is a
    // knob at 1995.
    std::vector<float> const held{0.f, 1.995f, 1.f, 1.f, 0.5f, 250.f, 8000.f, 1.f, 10000.f, 0.f,
                                  2000.f, 22.2f, 39.7f, 0.5f, 42.5f, 105.6f, 0.5f, 95.4f, 0.86f, 0.f};
    for (unsigned long i = 0; i < held.size(); ++i)
        EXPECT_NEAR(values[i], held[i], 1e-4) << expected[i];
    EXPECT_EQ(state.begin()->GetMessage()->GetArgument(0).GetType(), 'f');
    EXPECT_EQ(f.page.GetOscDocumentation(true).GetNumEntries(), 0u);
    zgui::testing::Snapshot(f.page, "delays-page");
}

TEST(ZguiDelaysPage, OrderingRules)
{
    DelaysFixture f;
    // "early min" dragged above "early max" stays at it and sends that value.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(60.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMin), 39.7, 1e-9);
    // Stops the test here if nothing was sent, since back() on an empty vector is undefined.
    ASSERT_EQ(f.recorder.sent.size(), 1u);
    EXPECT_EQ(f.recorder.sent.back(), "/early/min 39.7");

    // The room offset follows a smaller "early min" and is sent first.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(39.0, true);
    f.page.GetKnob(DelaysComponent::roomOffset).SetValue(-30.0, true);
    f.recorder.sent.clear();
    // With early min at 10 the old offset of -30 would put the first reflection at -20 ms. The
    // offset is therefore raised to -10, and sending it first means a receiver never holds the bad
    // pair.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(10.0, true);
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/reverb/roomoffset -10", "/early/min 10"}));

    // And the room offset never puts a reflection before time 0.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(22.2, true);
    f.recorder.sent.clear();
    f.page.GetKnob(DelaysComponent::roomOffset).SetValue(-50.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::roomOffset), -22.2, 1e-9);
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/reverb/roomoffset -22.2"}));

    // "early max" never above "cluster max"; "cluster max" never below "cluster min" or "early max".
    f.page.GetKnob(DelaysComponent::earlyMax).SetValue(115.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMax), 105.6, 1e-9);
    // Early max is now 105.6, above the cluster min of 42.5, so it is the higher of the two lower
    // limits and decides the result.
    f.page.GetKnob(DelaysComponent::clusterMax).SetValue(2.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::clusterMax), 105.6, 1e-9);
    // Lowering early max to 30 makes the cluster min the higher limit, so the request for 35 ends
    // at 42.5.
    f.page.GetKnob(DelaysComponent::earlyMax).SetValue(30.0, true);
    f.page.GetKnob(DelaysComponent::clusterMax).SetValue(35.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::clusterMax), 42.5, 1e-9); // the cluster min
    // The limit is early min, not early max: the cluster may begin at 22.2 although the early part
    // lasts until 30.
    f.page.GetKnob(DelaysComponent::clusterMin).SetValue(1.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::clusterMin), 22.2, 1e-9); // the early min
    f.page.GetKnob(DelaysComponent::reverbMin).SetValue(5.0, true);
    EXPECT_NEAR(f.Value(DelaysComponent::reverbMin), 22.2, 1e-9); // the cluster min
    // The sketch follows the knobs.
    EXPECT_NEAR(f.page.GetSketch().GetEarlyEnd(), 30.0, 1e-9);
}

TEST(ZguiDelaysPage, RoomSizeSetsTheRecommendedTimeStructure)
{
    DelaysFixture f;
    EXPECT_TRUE(f.Send("/reverb/roomsize 1000"));
    // From the recommendation: early max 0.8·√1000, cluster min 0.9 of it, early min early max −
    // (89r + 1), cluster max 295r + 5 + cluster min, reverb min 0.9 of it, r = 990/14990.
    double const r = 990.0 / 14990.0;
    // Worked through, early runs from about 18.4 to 25.3, the cluster from 22.8 to 47.3, and
    // reverb min is 42.5. The tolerance of 0.051 allows for the knobs' snapping to tenths, which
    // moves a value by up to 0.05.
    double const eMax = 0.8 * std::sqrt(1000.0);
    double const cMin = 0.9 * eMax;
    double const eMin = eMax - (89.0 * r + 1.0);
    double const cMax = 295.0 * r + 5.0 + cMin;
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMin), eMin, 0.051);
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMax), eMax, 0.051);
    EXPECT_NEAR(f.Value(DelaysComponent::clusterMin), cMin, 0.051);
    EXPECT_NEAR(f.Value(DelaysComponent::clusterMax), cMax, 0.051);
    EXPECT_NEAR(f.Value(DelaysComponent::reverbMin), 0.9 * cMax, 0.051);
    // Six messages are the room size itself and the five times derived from it.
    ASSERT_GE(f.recorder.sent.size(), 6u);
    EXPECT_EQ(f.recorder.sent[0], "/reverb/roomsize 1000");
    std::vector<std::string> order;
    for (std::string const& s : f.recorder.sent)
        order.push_back(s.substr(0, s.find(' ')));
    // Gives the index of the first message with that address, so the comparisons below check the
    // order in which the times are first sent.
    auto const at = [&order](char const* a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
    EXPECT_LT(at("/early/min"), at("/early/max"));
    EXPECT_LT(at("/early/max"), at("/cluster/min"));
    EXPECT_LT(at("/cluster/min"), at("/cluster/max"));
    EXPECT_LT(at("/cluster/max"), at("/reverb/min"));
}

TEST(ZguiDelaysPage, IncomingMessagesEchoAndAliases)
{
    DelaysFixture f;
    // 2.5 seconds on the wire becomes 2500 on the knob, and the echo is converted back to seconds.
    EXPECT_TRUE(f.Send("/reverb/tr0 2.5"));
    EXPECT_DOUBLE_EQ(f.Value(DelaysComponent::tr0), 2500.0);
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/reverb/tr0 2.5"}));
    f.recorder.sent.clear();
    EXPECT_TRUE(f.Send("/reverb/tr0 2.5")); // no change: nothing sent
    EXPECT_TRUE(f.recorder.sent.empty());
    // Moves the knob off its default without a message. From 22.2 the incoming 22.22 would snap to
    // the value already held, count as no change and send nothing.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(30.0, false);
    zsp::OscMessage precise{zsp::OscAddressPattern("/early/min")};
    // A 64-bit argument carries 22.22 in full; the echo shows that the snapped knob value is sent,
    // not the number received.
    precise.AddArgument(zsp::OscArgument::FromFloat64(22.22));
    EXPECT_TRUE(f.page.ProcessMessage(precise, zsp::MessageFlag()));
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/early/min 22.2"}));

    f.recorder.sent.clear();
    // Both spellings of the address drive the same toggle and echo as "/reverb/air", although the
    // state bundle uses "/reverb/air/enable". The value 2 switches it off.
    EXPECT_TRUE(f.Send("/reverb/air 2"));
    EXPECT_FALSE(f.page.GetAirButton().getToggleState());
    EXPECT_FALSE(f.page.GetKnob(DelaysComponent::airFreq).isEnabled());
    EXPECT_TRUE(f.Send("/reverb/air/enable 1"));
    EXPECT_TRUE(f.page.GetAirButton().getToggleState());
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/reverb/air F", "/reverb/air T"}));
    // Two more aliases. The return value says that the message was understood, not that something
    // changed, so the unchanged room size also gives true.
    EXPECT_TRUE(f.Send("/reverb/air/cutoff 5000"));
    EXPECT_TRUE(f.Send("/reverb/room/size 2000")); // unchanged: nothing more
    EXPECT_DOUBLE_EQ(f.Value(DelaysComponent::airFreq), 5000.0);

    // Silent messages set without sending; the sketch still follows.
    f.recorder.sent.clear();
    EXPECT_TRUE(f.Send("/early/max 50", 1));
    EXPECT_TRUE(f.recorder.sent.empty());
    EXPECT_NEAR(f.page.GetSketch().GetEarlyEnd(), 50.0, 1e-9);

    // A wildcard sets every matching control in table order.
    EXPECT_TRUE(f.Send("/cluster/*distr 0.3"));
    EXPECT_NEAR(f.Value(DelaysComponent::clusterDistr), 0.3, 1e-9);

    // Refused in turn: text for a number, one argument too many, a reset with an argument, another
    // page's address, and NaN.
    EXPECT_FALSE(f.Send("/reverb/gain loud"));
    EXPECT_FALSE(f.Send("/reverb/gain 1 2"));
    EXPECT_FALSE(f.Send("/reverb/reset 1"));
    EXPECT_FALSE(f.Send("/direct/filter/params 1 2 3 4"));
    zsp::OscMessage nan{zsp::OscAddressPattern("/reverb/gain")};
    nan.AddArgument(zsp::OscArgument::FromFloat64(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(f.page.ProcessMessage(nan, zsp::MessageFlag()));
    // Without an argument the reset is accepted, and it returns the air frequency from 5000 to
    // 10000.
    EXPECT_TRUE(f.Send("/reverb/reset"));
    EXPECT_DOUBLE_EQ(f.Value(DelaysComponent::airFreq), 10000.0);
}

TEST(ZguiDelaysPage, ResetReturnsEveryControlToItsDefault)
{
    DelaysFixture f;
    // Early min 3 and early max 5: the rules alone would hold early min at 5 during the reset.
    f.page.GetKnob(DelaysComponent::earlyMin).SetValue(3.0, true);
    f.page.GetKnob(DelaysComponent::earlyMax).SetValue(5.0, true);
    // The case depends on early max really reaching 5, because only then does the first reset pass
    // hold early min below its default.
    ASSERT_NEAR(f.Value(DelaysComponent::earlyMax), 5.0, 1e-9);
    f.recorder.sent.clear();
    // A JUCE button normally fires on release, so a click needs both the press and the release.
    auto const click = [](juce::Component& b) {
        b.mouseDown(DelaysMouse(b, juce::ModifierKeys::leftButtonModifier, 1));
        b.mouseUp(DelaysMouse(b, juce::ModifierKeys::leftButtonModifier, 1));
    };
    click(f.page.GetResetButton());
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMin), 22.2, 1e-9);
    EXPECT_NEAR(f.Value(DelaysComponent::earlyMax), 39.7, 1e-9);
    for (int k = 0; k < DelaysComponent::numKnobs; ++k)
    {
        auto const knob = static_cast<DelaysComponent::Knob>(k);
        EXPECT_NEAR(f.Value(knob), DelaysComponent::GetDefault(knob), 0.051) << k;
    }
    // The first pass held early min at 5; the second sets its default.
    EXPECT_NE(std::find(f.recorder.sent.begin(), f.recorder.sent.end(), "/early/min 5"), f.recorder.sent.end());
    // By the second pass the other controls are at their defaults and send nothing, which leaves
    // early min as the last message.
    EXPECT_EQ(f.recorder.sent.back(), "/early/min 22.2");

    // The toggles.
    f.recorder.sent.clear();
    click(f.page.GetInfiniteButton());
    EXPECT_FALSE(f.page.GetKnob(DelaysComponent::tr0).isEnabled());
    click(f.page.GetAirButton());
    EXPECT_FALSE(f.page.GetKnob(DelaysComponent::airFreq).isEnabled());
    EXPECT_EQ(f.recorder.sent, (std::vector<std::string>{"/reverb/infinite T", "/reverb/air F"}));

    // Double-click and alt-click return a knob to its default through the rules.
    widgets::RotarySliderWithLabel& gain = f.page.GetKnob(DelaysComponent::gain);
    // Set without notification, so the message checked afterwards can only come from the
    // double-click.
    gain.SetValue(12.0, false);
    gain.mouseDoubleClick(DelaysMouse(gain, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_DOUBLE_EQ(gain.getValue(), 0.0);
    EXPECT_EQ(f.recorder.sent.back(), "/reverb/gain 0");
    widgets::RotarySliderWithLabel& density = f.page.GetKnob(DelaysComponent::modalDensity);
    density.SetValue(2.0, false);
    juce::ModifierKeys const alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    density.mouseDown(DelaysMouse(density, alt, 1));
    density.mouseUp(DelaysMouse(density, alt, 1));
    EXPECT_NEAR(density.getValue(), 0.86, 1e-9);
}
