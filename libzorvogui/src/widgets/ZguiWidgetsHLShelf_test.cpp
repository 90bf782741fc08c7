/*
 * Drives the shelving-filter editor with text and typed OSC messages, direct calls and hand-made
 * mouse events, then compares its knobs, switches, curve, bang and saved state with expected
 * values. A recorder registered as listener counts the notifications, which is how a silent change
 * is told from an announced one. Helpers flatten the knobs or a message's arguments into vectors,
 * so that one assertion covers all six parameters. Within a test the steps share one editor and
 * one running count, so moving or adding a step changes what the later assertions must expect.
 */
#include "widgets/ZguiWidgetsHLShelf.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using widgets::HLShelf;

namespace
{

// Keeps copies of the latest arguments, so a test can inspect them after the notifying call has
// returned.
struct ShelfRecorder : HLShelf::Listener
{
    void ParametersChanged(HLShelf const&, zsp::HLShelf::Parameters const& p, bool bypass, bool mute) override
    {
        ++calls;
        last = p;
        lastBypass = bypass;
        lastMute = mute;
    }
    int calls = 0;
    zsp::HLShelf::Parameters last;
    bool lastBypass = false, lastMute = false;
};

// The argument types come from the text, so this suits numbers and words. Flag 1 makes the message
// silent, flag 0 lets listeners hear it; the result tells whether the editor accepted the message.
bool ShelfSend(HLShelf& shelf, char const* text, int flag = 0)
{
    return shelf.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String(text)), zsp::MessageFlag(flag));
}

// The argument's OSC type follows T, for cases where bool, float and double must be told apart or
// where the value is NaN or infinity.
template <typename T>
bool ShelfSendOne(HLShelf& shelf, char const* address, T value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return shelf.ProcessMessage(m, zsp::MessageFlag());
}

// Converting to double drops the type tags, so tests that care about a tag check GetType
// themselves.
std::vector<double> ShelfArguments(zsp::OscMessage const& m)
{
    std::vector<double> v;
    for (unsigned long i = 0; i < m.GetNumArguments(); ++i)
        v.push_back(m.GetArgument(i).GetValueAsDouble());
    return v;
}

// The order is G0, Gl, Gm, Gh, fl, fh, the same as the arguments of "/params", so the result
// compares directly with what was sent.
std::vector<double> ShelfKnobs(HLShelf& shelf)
{
    std::vector<double> v;
    for (unsigned int i = 0; i < 6; ++i)
        v.push_back(shelf.GetKnob(i).getValue());
    return v;
}

// The position is local to the component and is also given as the press position, with the dragged
// flag false. A drag event built here therefore reports no offset of its own; the knob must work
// out the distance from the mouseDown it received before.
juce::MouseEvent ShelfMouse(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, at, mods, 0.f, 0.f, 0.f, 0.f, 0.f, &c, &c, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), clicks, false);
}

// Four gains in dB, then the two crossovers in Hz. A new editor, the "/reset" message and the
// reset button must all arrive at these values.
std::vector<double> const shelfDefaults{0, 0, 0, 0, 250, 4000};

} // namespace

TEST(ZguiHLShelf, DefaultsLayoutAndDocumentation)
{
    HLShelf shelf;
    EXPECT_EQ(ShelfKnobs(shelf), shelfDefaults);
    EXPECT_FALSE(shelf.IsMuted());
    EXPECT_FALSE(shelf.IsBypassed());
    EXPECT_EQ(shelf.getWidth(), 380);
    EXPECT_EQ(shelf.getHeight(), 240);
    // The six columns are 380 / 6 = 63 pixels wide, rounded down. The first knob is taller than
    // the others but all end at the bottom edge: 177 + 63 = 189 + 51 = 240.
    EXPECT_EQ(shelf.GetKnob(0).getBounds(), juce::Rectangle<int>(0, 177, 63, 63));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(shelf.GetKnob(static_cast<unsigned int>(i)).getBounds(), juce::Rectangle<int>(63 * i, 189, 63, 51));
    EXPECT_EQ(shelf.GetDisplay().getBounds(), juce::Rectangle<int>(0, 0, 380, 173));
    EXPECT_EQ(shelf.GetTitle().getBounds(), juce::Rectangle<int>(0, 130, 376, 39));
    // The buttons stand 42 pixels apart, and the last column ends at the right edge: 338 + 42 =
    // 380.
    EXPECT_EQ(shelf.GetMuteButton().getX(), 254);
    EXPECT_EQ(shelf.GetBypassButton().getX(), 296);
    EXPECT_EQ(shelf.GetResetButton().getX(), 338);
    EXPECT_EQ(shelf.GetKnob(1).getTooltip(), juce::String("gain low"));
    // JUCE's skew for a chosen midpoint is log(0.5) / log(p), p being the midpoint's share of the
    // range. A p of 0.1992 gives 0.4296, as 4000 does on 20 to 20000; a p of 2/3 gives 1.7095, as
    // 0 does on -60 to 30.
    EXPECT_NEAR(shelf.GetKnob(4).getSkewFactor(), 0.4296, 1e-4);
    EXPECT_NEAR(shelf.GetKnob(0).getSkewFactor(), 1.7095, 1e-4);
    // A flat curve at 0 dB.
    shelf.GetDisplay().computeAmplitudeOrPhaseResponse(shelf.GetDisplay().GetCurve(0));
    EXPECT_NEAR(shelf.GetDisplay().GetMagnitudes()[100], 0.0, 1e-9);

    zsp::OscDocumentation const doc = shelf.GetOscDocumentation(true);
    // Fatal on failure, because entry 12 is read below and exists only if there are 13.
    ASSERT_EQ(doc.GetNumEntries(), 13u);
    EXPECT_EQ(doc.GetEntry(2).title, zsp::String("set gain medim"));
    EXPECT_EQ(doc.GetEntry(8).GetPattenAsString(), zsp::String("/params"));
    EXPECT_EQ(doc.GetEntry(12).GetPattenAsString(), zsp::String("/title/visible"));
    EXPECT_EQ(shelf.GetMaxMspDocumentation().digest, zsp::String("Control interface for <o>vorta5.hlshelf~</o>"));
    EXPECT_EQ(zsp::StringArray::SplitString(shelf.GetMaxMspDocumentation().seeAlso, zsp::String(", "), false).Size(), 12u);
    zgui::testing::Snapshot(shelf, "hlshelf-default");
}

// Two outcomes are kept apart: a malformed message is refused and returns false, while a number
// out of range is accepted and limited.
TEST(ZguiHLShelf, ParameterMessagesAndClamps)
{
    HLShelf shelf;
    ShelfRecorder recorder;
    shelf.AddListener(&recorder);
    // Four arguments set the gains and leave the crossovers alone. Gm is sent its present value 0,
    // so only G0, Gl and Gh change and the count is three.
    EXPECT_TRUE(ShelfSend(shelf, "/params 6 -3 0 2"));
    EXPECT_EQ(ShelfKnobs(shelf), (std::vector<double>{6, -3, 0, 2, 250, 4000}));
    EXPECT_EQ(recorder.calls, 3); // one per knob that changed
    // One argument too many refuses the whole message; the first six are not applied.
    EXPECT_FALSE(ShelfSend(shelf, "/params 1 2 3 4 5 6 7"));
    EXPECT_EQ(ShelfKnobs(shelf), (std::vector<double>{6, -3, 0, 2, 250, 4000}));

    struct Row
    {
        char const* text;
        unsigned int knob;
        double value;
    };
    // The first four rows lie outside the knob's range and land on its nearer end. The last is
    // inside and is rounded to one decimal, 1.26 to 1.3.
    Row const rows[] = {{"/G0 -100", 0, -60}, {"/fl 10", 4, 20}, {"/fh 25000", 5, 20000}, {"/Gm 45", 2, 30},
                        {"/Gh 1.26", 3, 1.3}};
    for (Row const& row : rows)
    {
        EXPECT_TRUE(ShelfSend(shelf, row.text)) << row.text;
        EXPECT_NEAR(shelf.GetKnob(row.knob).getValue(), row.value, 1e-9) << row.text;
    }
    // The state reports the limited -60, not the -100 that was sent.
    EXPECT_FLOAT_EQ(shelf.GetCurrentStateAsOscBundle().begin()->GetMessage()->GetArgument(0).GetFloat32(), -60.f);
    // Too many arguments, a word in place of a number and no argument at all are each refused.
    EXPECT_FALSE(ShelfSend(shelf, "/G0 1 2"));
    EXPECT_FALSE(ShelfSend(shelf, "/G0 loud"));
    EXPECT_FALSE(ShelfSend(shelf, "/params"));
    // NaN never reaches a knob; infinity is limited like any number.
    EXPECT_FALSE(ShelfSendOne(shelf, "/G0", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(ShelfSendOne(shelf, "/dsp/samplerate", std::numeric_limits<double>::quiet_NaN()));
    // Infinity compares greater than the upper end, so limiting yields 30. NaN compares false with
    // everything, so no limit could catch it reliably.
    EXPECT_TRUE(ShelfSendOne(shelf, "/Gl", std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(shelf.GetKnob(1).getValue(), 30.0);

    // A silent message changes the knobs and tells nobody.
    int const before = recorder.calls;
    EXPECT_TRUE(ShelfSend(shelf, "/G0 3", 1));
    EXPECT_EQ(recorder.calls, before);
    EXPECT_DOUBLE_EQ(shelf.GetKnob(0).getValue(), 3.0);

    EXPECT_FALSE(ShelfSend(shelf, "/reset 1"));
    EXPECT_TRUE(ShelfSend(shelf, "/reset"));
    EXPECT_EQ(ShelfKnobs(shelf), shelfDefaults);

    EXPECT_TRUE(ShelfSend(shelf, "/title direct"));
    EXPECT_EQ(shelf.GetTitle().GetText(), zsp::String("direct"));
    EXPECT_TRUE(ShelfSend(shelf, "/title/text room"));
    EXPECT_EQ(shelf.GetTitle().GetText(), zsp::String("room"));
    EXPECT_FALSE(ShelfSend(shelf, "/title 4"));

    // The display's own vocabulary reaches it through the editor.
    EXPECT_TRUE(ShelfSend(shelf, "/magnitude/min -60"));
    EXPECT_FLOAT_EQ(shelf.GetDisplay().options.magnitudeMin, -60.f);
    EXPECT_TRUE(ShelfSend(shelf, "/dsp/samplerate 8000"));
    // A rate below the minimum is accepted but raised, here from 8000 to 22050.
    EXPECT_DOUBLE_EQ(shelf.GetDisplay().GetSamplerate(), 22050.0);
    EXPECT_TRUE(ShelfSend(shelf, "/dsp/samplerate 48000"));
    // The rate is read from the curve's own response, which must follow the display or the curve
    // would be computed for an outdated rate.
    EXPECT_DOUBLE_EQ(shelf.GetDisplay().GetCurve(0).response.GetSamplerate(), 48000.0);
}

TEST(ZguiHLShelf, MuteBypassBangAndState)
{
    HLShelf shelf;
    ShelfRecorder recorder;
    shelf.AddListener(&recorder);
    shelf.AddListener(&recorder);
    shelf.AddListener(nullptr);
    // Sent silently, so the first call the recorder counts is the bypass below.
    ShelfSend(shelf, "/params 6 -3 1 2 300 5000", 1);

    EXPECT_TRUE(ShelfSendOne(shelf, "/bypass", true));
    EXPECT_TRUE(shelf.IsBypassed());
    EXPECT_EQ(recorder.calls, 1); // registered once
    EXPECT_TRUE(recorder.lastBypass);
    // Bypass locks the knobs and the other buttons; its own button stays usable, or the mouse
    // could not switch it off again.
    EXPECT_FALSE(shelf.GetKnob(0).isEnabled());
    EXPECT_FALSE(shelf.GetMuteButton().isEnabled());
    EXPECT_TRUE(shelf.GetBypassButton().isEnabled());
    // Only the gains are zeroed; the crossovers keep the knobs' 300 and 5000.
    EXPECT_EQ(ShelfArguments(*shelf.Bang().begin()->GetMessage()), (std::vector<double>{0, 0, 0, 0, 300, 5000}));
    shelf.SetBypass(true, true); // already on: nothing at all
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_TRUE(ShelfSend(shelf, "/bypass 2")); // an integer other than 1 is off
    EXPECT_FALSE(shelf.IsBypassed());
    // A float is refused even when it equals 1.
    EXPECT_FALSE(ShelfSendOne(shelf, "/bypass", 1.f));

    // Muted: the curve lies at −200 dB, the bang gives silence.
    shelf.SetMute(true, false);
    // The second call came from "/bypass 2" switching off; the refused float and the silent mute
    // add none.
    EXPECT_EQ(recorder.calls, 2);
    shelf.GetDisplay().computeAmplitudeOrPhaseResponse(shelf.GetDisplay().GetCurve(0));
    EXPECT_LT(shelf.GetDisplay().GetMagnitudes()[50], -150.0); // the response's floor, below the axis
    // 173 is the display's height, so a value below the axis is drawn on the bottom edge.
    EXPECT_FLOAT_EQ(shelf.GetDisplay().GetMagnitudesOnScreen()[50], 173.f);
    shelf.SetBypass(true, false);
    // With both switches on, mute decides the bang, and the crossovers are the fixed 250 and 4000,
    // not the knobs' values.
    EXPECT_EQ(ShelfArguments(*shelf.Bang().begin()->GetMessage()), (std::vector<double>{-200, 0, 0, 0, 250, 4000}));
    shelf.GetDisplay().computeAmplitudeOrPhaseResponse(shelf.GetDisplay().GetCurve(0));
    EXPECT_NEAR(shelf.GetDisplay().GetMagnitudes()[50], 0.0, 1e-9); // bypass wins for the curve

    zsp::OscBundle const state = shelf.GetCurrentStateAsOscBundle();
    // Only these leading addresses have a fixed order; what follows is checked just for the
    // absence of "/title".
    std::vector<char const*> const head{"/params", "/bypass", "/mute", "/title/text", "/title/visible", "/editable",
                                        "/curve/number", "/samplerate"};
    unsigned long i = 0;
    for (auto const& element : state)
    {
        zsp::String const address = element.GetMessage()->GetPattern().ToString();
        EXPECT_NE(address, zsp::String("/title"));
        if (i < head.size())
        {
            EXPECT_EQ(address, zsp::String(head[i])) << i;
        }
        ++i;
    }
    EXPECT_EQ(state.begin()->GetMessage()->GetArgument(0).GetType(), 'f');
    zsp::OscMessage const* editable = nullptr;
    for (auto const& element : state)
        if (element.GetMessage()->PatternMatches("/editable"))
            editable = element.GetMessage();
    ASSERT_NE(editable, nullptr);
    // 'F' is OSC's tag for false, a type without argument data.
    EXPECT_EQ(editable->GetArgument(0).GetType(), 'F');

    // The state replays onto a fresh editor.
    HLShelf copy;
    // "/params" in the state holds the knob values 6 -3 1 2 300 5000, unlike the bang's effective
    // ones, so the copy's knobs match although it ends up muted and bypassed.
    for (auto const& element : state)
        copy.ProcessMessage(*element.GetMessage(), zsp::MessageFlag());
    EXPECT_EQ(ShelfKnobs(copy), ShelfKnobs(shelf));
    EXPECT_TRUE(copy.IsMuted());
    EXPECT_TRUE(copy.IsBypassed());

    // "/editable" F disables everything; switching mute off enables it all again.
    HLShelf other;
    EXPECT_TRUE(ShelfSendOne(other, "/editable", false));
    EXPECT_FALSE(other.GetBypassButton().isEnabled());
    // Mute was already off here, so SetMute must unlock the controls even when the switch does not
    // change.
    other.SetMute(false, false);
    EXPECT_TRUE(other.GetKnob(5).isEnabled());
    EXPECT_TRUE(other.GetResetButton().isEnabled());
}

TEST(ZguiHLShelf, MouseOnKnobsAndButtons)
{
    HLShelf shelf;
    ShelfRecorder recorder;
    shelf.AddListener(&recorder);
    widgets::RotarySliderWithLabel& gain = shelf.GetKnob(1);
    juce::Point<float> const centre = gain.getLocalBounds().getCentre().toFloat();
    gain.mouseDown(ShelfMouse(gain, centre, juce::ModifierKeys::leftButtonModifier));
    // JUCE's y axis points down, so -20 is an upward drag and raises the value.
    gain.mouseDrag(ShelfMouse(gain, centre.translated(0.f, -20.f), juce::ModifierKeys::leftButtonModifier));
    gain.mouseUp(ShelfMouse(gain, centre.translated(0.f, -20.f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_GT(gain.getValue(), 0.0);
    EXPECT_GT(recorder.calls, 0);
    EXPECT_DOUBLE_EQ(recorder.last.Gl, gain.getValue());

    // Double-click and alt-click return to the table's value.
    widgets::RotarySliderWithLabel& crossover = shelf.GetKnob(4);
    // Set silently to move the knob off its default, so that the double-click has something to
    // undo.
    crossover.SetValue(1000.0, false);
    crossover.mouseDoubleClick(ShelfMouse(crossover, {10.f, 10.f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_DOUBLE_EQ(crossover.getValue(), 250.0);
    gain.SetValue(12.0, false);
    juce::ModifierKeys const alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    gain.mouseDown(ShelfMouse(gain, centre, alt));
    gain.mouseUp(ShelfMouse(gain, centre, alt));
    EXPECT_DOUBLE_EQ(gain.getValue(), 0.0);

    // The three buttons.
    auto const click = [](juce::Component& b) {
        // A JUCE button fires on release, and only if the press was also inside it, so both events
        // are needed.
        b.mouseDown(ShelfMouse(b, {5.f, 5.f}, juce::ModifierKeys::leftButtonModifier));
        b.mouseUp(ShelfMouse(b, {5.f, 5.f}, juce::ModifierKeys::leftButtonModifier));
    };
    int calls = recorder.calls;
    click(shelf.GetBypassButton());
    EXPECT_TRUE(shelf.IsBypassed());
    EXPECT_EQ(recorder.calls, calls + 1);
    EXPECT_TRUE(recorder.lastBypass);
    EXPECT_FALSE(shelf.GetKnob(0).isEnabled());
    // Bypass must go off first, because it disables the mute button clicked next.
    click(shelf.GetBypassButton());
    click(shelf.GetMuteButton());
    EXPECT_TRUE(shelf.IsMuted());
    EXPECT_TRUE(recorder.lastMute);
    click(shelf.GetMuteButton());
    // Every value differs from its default, so the reset changes all six knobs and gives six
    // calls; a knob already at its default would add none. The silent flag keeps this setup out of
    // the count.
    ShelfSend(shelf, "/params 3 3 3 3 500 6000", 1);
    calls = recorder.calls;
    click(shelf.GetResetButton());
    EXPECT_EQ(ShelfKnobs(shelf), shelfDefaults);
    EXPECT_EQ(recorder.calls, calls + 6);
}
