/*
 * Exercises the frequency response widget from outside: the helpers turn short text lines into OSC
 * messages, hand them to a curve or a display, and the tests then read the public fields, the
 * computed arrays or the state bundle. Two outcomes are kept apart throughout: a message that is
 * refused returns false, while an unknown keyword, an excessive count or an unreadable path
 * throws. Where the arrays matter, the order is size, rate and filter first, then
 * computeAmplitudeOrPhaseResponse, then the getters. Later steps of a test often build on values
 * left by earlier ones, so statements cannot be reordered freely.
 */
#include "widgets/ZguiWidgetsFrequencyResponse.h"

#include "common/ZguiTestSupport.h"
#include "common/ZspExceptions.h"
#include "common/ZspStringFormatting.h"
#include "osc/ZspOscOutputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

using widgets::FrequencyResponseDisplay;
using widgets::OneFrequencyCurve;

namespace
{

zsp::OscMessage ResponseText(char const* text) { return zsp::OscMessage::CreateFromText(zsp::String(text)); }

// Passes on the result of ProcessMessage, so a caller can tell a message that was taken from one
// that was refused. Exceptions pass through as well, which the tests for bad keywords and counts
// depend on.
bool ResponseSend(zsp::OscInterface& node, char const* text)
{
    return node.ProcessMessage(ResponseText(text), zsp::MessageFlag());
}

// Elements without a message are skipped, so an index into the result counts messages and not
// bundle elements.
std::vector<zsp::String> ResponseAddresses(zsp::OscBundle const& bundle)
{
    std::vector<zsp::String> out;
    for (auto const& element : bundle)
        if (auto const* m = element.GetMessage())
            out.push_back(m->GetPattern().ToString());
    return out;
}

// Gives the first message with exactly this address, or nullptr. The pointer leads into the
// bundle: a temporary bundle may be passed only when the result is used up within the same full
// expression, as the tests do.
zsp::OscMessage const* ResponseFind(zsp::OscBundle const& bundle, char const* address)
{
    for (auto const& element : bundle)
        if (auto const* m = element.GetMessage(); m != nullptr && m->GetPattern().ToString() == zsp::String(address))
            return m;
    return nullptr;
}

// Both ends are included when the step meets them: from -8 to 8 by 2 gives nine values. The step
// has to be positive, or the loop does not end as intended.
std::vector<int> ResponseRange(int from, int to, int step)
{
    std::vector<int> v;
    for (int i = from; i <= to; i += step)
        v.push_back(i);
    return v;
}

// Calls perform directly with a bare command id, so no command manager and no key press is
// involved.
bool ResponsePerform(FrequencyResponseDisplay& display, int id)
{
    return display.perform(juce::ApplicationCommandTarget::InvocationInfo(id));
}

// One argument of an exact type (the text form reads "1.0" as an integer).
template <typename T>
bool ResponseSendOne(zsp::OscInterface& node, char const* address, T value)
{
    // The braces matter: with round brackets this line would declare a function called m that
    // takes a parameter called address.
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return node.ProcessMessage(m, zsp::MessageFlag());
}

} // namespace

// ---- one curve ----

TEST(ZguiFrequencyCurve, VocabularyClampsAndFilters)
{
    OneFrequencyCurve curve;
    // The thickness is limited rather than refused: 10 becomes 4, and 0 becomes 0.5, yet both
    // messages count as taken.
    EXPECT_TRUE(ResponseSend(curve, "/thickness 10"));
    EXPECT_FLOAT_EQ(curve.thickness, 4.f);
    EXPECT_TRUE(ResponseSend(curve, "/thickness 0"));
    EXPECT_FLOAT_EQ(curve.thickness, 0.5f);
    // NaN cannot be limited to a range, so it has to be turned away: the result is false and the
    // 0.5 from the step before stays.
    zsp::OscMessage nan(zsp::OscAddressPattern("/thickness"));
    nan.Add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(curve.ProcessMessage(nan, zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(curve.thickness, 0.5f);

    EXPECT_TRUE(ResponseSend(curve, "/fill 2")); // an integer is true only when it equals 1
    EXPECT_FALSE(curve.fill);
    EXPECT_TRUE(ResponseSendOne(curve, "/fill", true));
    EXPECT_TRUE(curve.fill);
    // A float is not accepted as a truth value, not even 0. The fill flag was set to true just
    // before, so a silent conversion would show up here.
    EXPECT_FALSE(ResponseSendOne(curve, "/fill", 0.f));
    EXPECT_TRUE(curve.fill);
    EXPECT_TRUE(ResponseSend(curve, "/visible 0"));
    EXPECT_FALSE(curve.visible);
    // Four parts from 0 to 1, alpha last, become a colour with alpha first: 1 0 0 1 gives
    // 0xffff0000. Three parts are refused.
    EXPECT_TRUE(ResponseSend(curve, "/color 1 0 0 1"));
    EXPECT_EQ(curve.curveColour, juce::Colour(0xffff0000u));
    EXPECT_FALSE(ResponseSend(curve, "/color 1 0 0"));

    // Two sections from ten coefficients; six are refused and the cascade stays.
    EXPECT_TRUE(ResponseSend(curve, "/cascades 0.5 0 0 0 0 2 0 0 0 0"));
    // Five coefficients make one section, so ten give two. Their plain gains of 0.5 and 2 multiply
    // to 1, which is 0 dB.
    EXPECT_TRUE(curve.response.IsCascadeActive());
    EXPECT_EQ(curve.response.GetCascade().GetNumCascades(), 2u);
    EXPECT_NEAR(curve.response.GetAmplitudeResponse(1000.0), 0.0, 1e-9); // 0.5 × 2
    EXPECT_FALSE(ResponseSend(curve, "/cascades 1 0 0 0 0 1"));
    EXPECT_EQ(curve.response.GetCascade().GetNumCascades(), 2u);

    // One tap of 1: flat at 0 dB and 0 degrees.
    EXPECT_TRUE(ResponseSend(curve, "/fir 1"));
    // The last filter message decides what the response is computed from: after "/fir" the cascade
    // is no longer the active form.
    EXPECT_FALSE(curve.response.IsCascadeActive());
    EXPECT_NEAR(curve.response.GetAmplitudeResponse(5000.0), 0.0, 1e-12);
    EXPECT_NEAR(curve.response.GetPhaseResponse(5000.0), 0.0, 1e-12);
    // A non-numeric tap list empties the taps: the floor.
    EXPECT_TRUE(ResponseSend(curve, "/fir a"));
    EXPECT_LT(curve.response.GetAmplitudeResponse(5000.0), -300.0);

    EXPECT_TRUE(ResponseSend(curve, "/clear 3")); // arguments not examined
    EXPECT_EQ(curve.response.GetCascade().GetNumCascades(), 0u);

    // A missing file throws and leaves the filter.
    EXPECT_TRUE(ResponseSend(curve, "/fir 0.5"));
    // The tap of 0.5 set just before gives about -6.02 dB at any frequency, so the level checked
    // after the exception proves that the failed load did not touch the filter.
    EXPECT_THROW(ResponseSend(curve, "/load \"/nonexistent/ir.wav\""), zsp::exceptions::NoSuchFile);
    EXPECT_NEAR(curve.response.GetAmplitudeResponse(100.0), 20.0 * std::log10(0.5), 1e-9);
    EXPECT_FALSE(ResponseSend(curve, "/unknown 1"));
}

TEST(ZguiFrequencyCurve, StateListsTheLookInOrder)
{
    OneFrequencyCurve curve;
    zsp::OscBundle const state = curve.GetCurrentStateAsOscBundle();
    std::vector<zsp::String> const expected{zsp::String("/visible"), zsp::String("/foreground/color"),
                                            zsp::String("/color"), zsp::String("/fill"), zsp::String("/thickness")};
    // Comparing whole vectors checks the order and the number of messages together; the filter
    // itself is not part of a curve's state.
    EXPECT_EQ(ResponseAddresses(state), expected);
    EXPECT_EQ(ResponseFind(state, "/color")->GetNumArguments(), 4u);
    EXPECT_EQ(curve.curveColour.getAlpha(), 0x9e);
    EXPECT_EQ(curve.foregroundColour, juce::Colour(0x9e2a9da5u));
    // The state replays onto another curve.
    OneFrequencyCurve other;
    // The two values are changed on the first curve after the second one was made, so the second
    // can get them only through the replayed messages.
    ResponseSend(curve, "/thickness 3");
    ResponseSend(curve, "/fill 0");
    // The bundle is a temporary, but the range-for keeps it alive until the loop ends, so the
    // element references stay valid.
    for (auto const& element : curve.GetCurrentStateAsOscBundle())
        EXPECT_TRUE(other.ProcessMessage(*element.GetMessage(), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(other.thickness, 3.f);
    EXPECT_FALSE(other.fill);
}

TEST(ZguiFrequencyCurve, GroupDelayDescribesTheLastCascade)
{
    FrequencyResponseDisplay display(1);
    // The width fixes the number of frequencies, one for a pixel column; that is why 64 group
    // delays are expected below.
    display.setSize(64, 40);
    OneFrequencyCurve& curve = display.GetCurve(0);
    // A pure delay of one sample as a cascade: z^-1.
    EXPECT_TRUE(ResponseSend(display, "/cascades 0 1 0 0 0"));
    // The taps become the active response, but the group delay goes on describing the cascade sent
    // before them. Coefficients 0 1 0 0 0 are a delay by one sample, hence the 1.0 below.
    EXPECT_TRUE(ResponseSend(display, "/fir 1 0 0"));
    display.SetDisplayMode("groupdelay");
    display.computeAmplitudeOrPhaseResponse(curve);
    ASSERT_EQ(display.GetGroupDelays().Size(), 64u);
    EXPECT_NEAR(display.GetGroupDelays()[10], 1.0, 1e-6);
    // Cleared: the analyser reads 0.
    EXPECT_TRUE(ResponseSend(display, "/clear"));
    // The getter returns what the last computation left behind, so the response has to be computed
    // again after the filter changed.
    display.computeAmplitudeOrPhaseResponse(curve);
    EXPECT_NEAR(display.GetGroupDelays()[10], 0.0, 1e-12);
    // And the magnitude of a cleared curve lies on the bottom edge.
    display.SetDisplayMode("magnitude");
    display.computeAmplitudeOrPhaseResponse(curve);
    // Screen coordinates grow downwards, so in a display 40 pixels high the value 40 is the bottom
    // edge.
    EXPECT_FLOAT_EQ(display.GetMagnitudesOnScreen()[10], 40.f);
}

// ---- the display ----

TEST(ZguiFrequencyResponseDisplay, ResponsesMatchScipy)
{
    // ZORVO_SOURCE_DIR has to be defined by the build as a string; it makes the path independent
    // of the working directory.
    std::ifstream in(std::string(ZORVO_SOURCE_DIR) + "/libzorvogui/testdata/frequency_display_fixture.txt");
    ASSERT_TRUE(in.good());
    // Reads a tag, a count and that many numbers. The tag check is an EXPECT because an ASSERT
    // returns without a value, which a lambda that returns a vector cannot do.
    auto const readList = [&in](char const* tag) {
        std::string word;
        unsigned long n = 0;
        in >> word >> n;
        EXPECT_EQ(word, tag);
        std::vector<double> v(n);
        for (double& x : v)
            in >> x;
        return v;
    };
    int cases = 0;
    std::string word;
    // A case starts with the word "rate". The loop stops at the end of the file and also at the
    // first other word, without a failure of its own.
    while (in >> word && word == "rate")
    {
        double rate = 0;
        in >> rate;
        // The four lists are read in the order in which the file holds them; swapping two of these
        // lines would make the tag checks fail.
        std::vector<double> const cascade = readList("cascade");
        std::vector<double> const f = readList("f");
        std::vector<double> const db = readList("db");
        std::vector<double> const ph = readList("ph");
        in >> word;
        ASSERT_EQ(word, "end");

        FrequencyResponseDisplay display(1);
        // The width is set to the number of reference frequencies, so that column i of the display
        // and entry i of the lists belong together.
        display.setSize(static_cast<int>(f.size()), 100);
        display.SetSamplerate(rate);
        ResponseSend(display, "/freq/min 10");
        ResponseSend(display, "/freq/max 10000");
        // The coefficients travel as 64-bit floats. In 32 bits they would keep about seven digits,
        // too few for the tolerance of 1e-9 below.
        zsp::OscMessage cascades{zsp::OscAddressPattern("/cascades")};
        for (double c : cascade)
            cascades.AddArgument(zsp::OscArgument::FromFloat64(c));
        ASSERT_TRUE(display.ProcessMessage(cascades, zsp::MessageFlag()));
        ASSERT_EQ(display.GetFrequencies().Size(), f.size());
        display.computeAmplitudeOrPhaseResponse(display.GetCurve(0));
        for (unsigned long i = 0; i < f.size(); ++i)
        {
            // The tolerance is relative here because the frequencies span three decades: it is
            // 1e-11 at 10 Hz and 1e-8 at 10000 Hz.
            EXPECT_NEAR(display.GetFrequencies()[i], f[i], 1e-12 * f[i]) << i;
            EXPECT_NEAR(display.GetMagnitudes()[i], db[i], 1e-9) << i;
        }
        // Phases are computed in phase mode, so the mode is switched and the computation repeated
        // before they are read.
        display.SetDisplayMode("phase");
        display.computeAmplitudeOrPhaseResponse(display.GetCurve(0));
        for (unsigned long i = 0; i < f.size(); ++i)
            EXPECT_NEAR(display.GetPhases()[i], ph[i], 1e-9) << i;
        ++cases;
    }
    // Guards against a loop that ended early: an empty or damaged fixture would otherwise pass
    // with fewer comparisons.
    EXPECT_EQ(cases, 2);
}

TEST(ZguiFrequencyResponseDisplay, GridStepsAndLabels)
{
    FrequencyResponseDisplay display(1);
    // The step follows the width of the range, and the bounds themselves get no line. The cases
    // below show it: 20 dB gives steps of 2 from -8 to 8, 12 dB gives steps of 1 from -5 to 5, and
    // 140 dB gives steps of 10 from -90 to 30.
    EXPECT_EQ(display.GetMagnitudeGridLevels(), ResponseRange(-25, 25, 5));
    display.options.magnitudeMin = -10.f;
    display.options.magnitudeMax = 10.f;
    EXPECT_EQ(display.GetMagnitudeGridLevels(), ResponseRange(-8, 8, 2));
    display.options.magnitudeMin = -6.f;
    display.options.magnitudeMax = 6.f;
    EXPECT_EQ(display.GetMagnitudeGridLevels(), ResponseRange(-5, 5, 1));
    display.options.magnitudeMin = -100.f;
    display.options.magnitudeMax = 40.f;
    EXPECT_EQ(display.GetMagnitudeGridLevels(), ResponseRange(-90, 30, 10));
    EXPECT_EQ(display.GetGroupDelayGridLevels(), ResponseRange(-19, 19, 1));
    EXPECT_EQ(display.GetPhaseGridLevels(), ResponseRange(-160, 160, 20));
    // The last argument decides whether the unit is appended; the plus sign of a positive level is
    // written either way.
    EXPECT_EQ(zsp::StringFormatting::dBToString<int>(5, 0, true), zsp::String("+5 dB"));
    EXPECT_EQ(zsp::StringFormatting::dBToString<int>(-10, 0, true), zsp::String("-10 dB"));
    EXPECT_EQ(zsp::StringFormatting::dBToString<int>(5, 0, false), zsp::String("+5"));
}

TEST(ZguiFrequencyResponseDisplay, RatesCurvesAndPoints)
{
    FrequencyResponseDisplay display(2);
    // Rates are limited to the range from 22050 to 384000, and the limited value has to reach both
    // the response and the group delay analyser of a curve.
    display.SetSamplerate(500000.0);
    EXPECT_DOUBLE_EQ(display.GetCurve(1).response.GetSamplerate(), 384000.0);
    EXPECT_DOUBLE_EQ(display.GetCurve(1).groupDelay.GetSamplerate(), 384000.0);
    display.SetSamplerate(8000.0);
    EXPECT_DOUBLE_EQ(display.GetSamplerate(), 22050.0);
    display.SetNumCurves(3); // a new curve takes curve 1's rate
    EXPECT_DOUBLE_EQ(display.GetCurve(2).response.GetSamplerate(), 22050.0);
    // One more than the cap of 256 throws before anything changes, so the three curves remain.
    EXPECT_THROW(display.SetNumCurves(257), zsp::Exception);
    EXPECT_EQ(display.GetNumCurves(), 3u);

    // A width of 0 leaves an empty frequency grid, and painting has to cope with that.
    display.setSize(0, 100);
    EXPECT_EQ(display.GetFrequencies().Size(), 0u);
    zgui::testing::Snapshot(display); // nothing to evaluate, nothing breaks
    display.setSize(300, 100);
    ASSERT_EQ(display.GetFrequencies().Size(), 300u);
    // The grid runs from the lower to the upper frequency bound with both ends included: column 0
    // is 20 Hz and column 299 is 22050 Hz.
    EXPECT_NEAR(display.GetFrequencies()[0], 20.0, 1e-3);
    EXPECT_NEAR(display.GetFrequencies()[299], 22050.0, 0.05);
    // The position is logarithmic. For 1000 Hz it is 300 × (3 - 1.301) / (4.343 - 1.301), about
    // 167.5 pixels.
    EXPECT_NEAR(display.FrequencyToScreen(1000.f),
                300.f * (3.f - std::log10(20.f)) / (std::log10(22050.f) - std::log10(20.f)), 1e-3);

    // The rate is read from the curves. With none left the display reports 44100, although 22050
    // was in force before.
    display.SetNumCurves(0);
    EXPECT_DOUBLE_EQ(display.GetSamplerate(), 44100.0);
    EXPECT_FLOAT_EQ(ResponseFind(display.GetCurrentStateAsOscBundle(), "/samplerate")->GetArgument(0).GetFloat32(),
                    44100.f);
    // The cursor is switched on and given a position, so that the missing curve is the one reason
    // left for an empty read-out.
    display.options.cursorVisible = true;
    display.mouseX = 100.f;
    EXPECT_EQ(display.GetReadOut().frequency.Length(), 0u); // no curve: no cursor
}

TEST(ZguiFrequencyResponseDisplay, CursorReadOut)
{
    FrequencyResponseDisplay display(1);
    display.setSize(400, 200);
    display.options.cursorVisible = true;
    ResponseSend(display, "/cascades 2 0 0 0 0"); // +6.02 dB everywhere
    display.mouseX = 390.f;                       // 10 pixels from the right edge
    FrequencyResponseDisplay::ReadOut out = display.GetReadOut();
    // To the right of the cursor the text would start at 391 and run out of the display, so it is
    // held 46 pixels from the right edge.
    EXPECT_EQ(out.left, 400 - 46);
    EXPECT_EQ(out.value, zsp::String("+6.0 dB"));
    display.mouseX = 0.5f * 400.f;
    out = display.GetReadOut();
    // With enough room the text starts one pixel to the right of the cursor: 200 + 1.
    EXPECT_EQ(out.left, 201);
    // The middle of a logarithmic axis is the geometric mean of its ends: the root of 20 × 22050
    // is about 664.08, and the read-out cuts it to "664 Hz".
    double const f = std::pow(10.0, 0.5 * (std::log10(20.0) + std::log10(22050.0)));
    EXPECT_EQ(out.frequency, zsp::String(static_cast<int>(f)) + zsp::String(" Hz"));
    display.options.displayMode = FrequencyResponseDisplay::GroupDelay;
    // A plain gain delays nothing, so the same filter reads 0.0 samples.
    EXPECT_EQ(display.GetReadOut().value, zsp::String("0.0 smp"));
    display.options.cursorVisible = false;
    // An empty frequency text is how the read-out says that there is no cursor to draw.
    EXPECT_EQ(display.GetReadOut().frequency.Length(), 0u);
}

TEST(ZguiFrequencyResponseDisplay, PaintsEveryModeAndSurvivesDegenerateAxes)
{
    FrequencyResponseDisplay display(2);
    display.setSize(380, 173);
    // Addresses count curves and markers from 1, while GetCurve and GetMarker count from 0.
    ResponseSend(display, "/curve/1/cascades 0.5 -0.8 0.3 -0.6 0.2");
    // The markers have to exist before one of them is addressed, since a message to a missing
    // marker is refused.
    ResponseSend(display, "/marker/number 2");
    ResponseSend(display, "/marker/1/freq 1000");
    ResponseSend(display, "/cursor/visible 1");
    // Set by hand in place of a mouse movement, so that the snapshots have a cursor position
    // inside the display.
    display.mouseX = 120.f;
    char const* names[] = {"frequency-response-magnitude", "frequency-response-phase",
                           "frequency-response-groupdelay"};
    char const* modes[] = {"magnitude", "phase", "groupdelay"};
    for (int i = 0; i < 3; ++i)
    {
        display.SetDisplayMode(modes[i]);
        EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(display, names[i])), 0);
    }
    // A NaN response (a section of zeros over zeros) and equal axis bounds draw without a fault.
    ResponseSend(display, "/curve/2/cascades 0 0 0 0 0");
    // Writing the options directly bypasses the message handling, so the frequency grid has to be
    // rebuilt by hand afterwards.
    display.options.freqMin = display.options.freqMax = 1000.f;
    display.updateFrequencies();
    for (char const* mode : modes)
    {
        display.SetDisplayMode(mode);
        zgui::testing::Snapshot(display);
    }
    // With both bounds at 1000 Hz the logarithmic span is 0 and would be a divisor; the mapping
    // answers 0 instead, and the read-out stays empty.
    EXPECT_FLOAT_EQ(display.FrequencyToScreen(500.f), 0.f);
    EXPECT_EQ(display.GetReadOut().frequency.Length(), 0u);
    EXPECT_FLOAT_EQ(ResponseFind(display.GetCurrentStateAsOscBundle(), "/freq/min")->GetArgument(0).GetFloat32(), 1000.f);
}

// ---- the display's vocabulary ----

TEST(ZguiFrequencyResponseDisplay, VocabularyClampsAndKeywords)
{
    FrequencyResponseDisplay display(1);
    display.setSize(200, 100);
    // The lower bound is limited to 10 Hz from below, so 5 becomes 10; the upper one is limited to
    // 22050 Hz, so 30000 becomes 22050.
    EXPECT_TRUE(ResponseSend(display, "/freq/min 5"));
    EXPECT_FLOAT_EQ(display.options.freqMin, 10.f);
    EXPECT_TRUE(ResponseSend(display, "/freq/max 30000"));
    EXPECT_FLOAT_EQ(display.options.freqMax, 22050.f);
    ResponseSend(display, "/freq/min 1000");
    EXPECT_TRUE(ResponseSend(display, "/freq/max 500")); // the grid rebuild swaps them
    // Read back through the state, to show that the swapped bounds are also what a saved display
    // would contain: 500 and then 1000.
    zsp::OscBundle const state = display.GetCurrentStateAsOscBundle();
    EXPECT_FLOAT_EQ(ResponseFind(state, "/freq/min")->GetArgument(0).GetFloat32(), 500.f);
    EXPECT_FLOAT_EQ(ResponseFind(state, "/freq/max")->GetArgument(0).GetFloat32(), 1000.f);

    // Keywords are matched without regard to case and spaces: "Group Delay" selects the mode that
    // the state order test would see as one lower-case word.
    EXPECT_TRUE(ResponseSend(display, "/mode \"Group Delay\""));
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::GroupDelay);
    // The try block is used instead of EXPECT_THROW because the text of the exception is checked
    // too. The mode set before has to survive.
    try
    {
        ResponseSend(display, "/mode sideways");
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid display mode \"sideways\"");
    }
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::GroupDelay);
    // Hiding the magnitude selects the phase mode, even though the display was showing the group
    // delay.
    EXPECT_TRUE(ResponseSend(display, "/magnitude/visible 0"));
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::Phase);
    EXPECT_FALSE(ResponseSendOne(display, "/grid/visible", 1.f));
    // An unknown position throws like an unknown mode, while "BOTTOM" in capitals is accepted.
    EXPECT_THROW(ResponseSend(display, "/xtick/position left"), zsp::Exception);
    EXPECT_TRUE(ResponseSend(display, "/xtick/position \"BOTTOM\""));
    EXPECT_EQ(display.options.xTickPosition, FrequencyResponseDisplay::Bottom);

    // A pointer to member lets one loop check a different option for each row.
    struct Row
    {
        char const* text;
        float FrequencyResponseDisplay::Options::*field;
        float expected;
    };
    // The rows run in order on one display, so they build on each other: the second raises the
    // maximum to 300, and the third replaces both ends of the range.
    Row const rows[] = {
        {"/magnitude/min 10", &FrequencyResponseDisplay::Options::magnitudeMin, -5.f},
        {"/magnitude/max 1000", &FrequencyResponseDisplay::Options::magnitudeMax, 300.f},
        {"/magnitude/range -1000 1", &FrequencyResponseDisplay::Options::magnitudeMin, -300.f},
        {"/phase/min -1e9", &FrequencyResponseDisplay::Options::phaseMin, -1800000.f},
        {"/phase/max 0", &FrequencyResponseDisplay::Options::phaseMax, 10.f},
        {"/groupdelay/min 5", &FrequencyResponseDisplay::Options::groupDelayMin, 0.f},
        {"/groupdelay/max -5", &FrequencyResponseDisplay::Options::groupDelayMax, 1.f},
        {"/font/size 100", &FrequencyResponseDisplay::Options::fontSize, 15.f},
    };
    for (Row const& row : rows)
    {
        EXPECT_TRUE(ResponseSend(display, row.text)) << row.text;
        // The dot binds more tightly than the pointer-to-member operator, so row.field is looked
        // up first and then applied to the options.
        EXPECT_FLOAT_EQ(display.options.*row.field, row.expected) << row.text;
    }
    EXPECT_FLOAT_EQ(display.options.magnitudeMax, 5.f); // the range's maximum 1 limited to 5

    // Non-finite and mistyped numbers are not taken and change nothing.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        for (char const* address : {"/freq/min", "/magnitude/max", "/samplerate", "/marker/1/freq", "/font/size"})
        {
            zsp::OscMessage m{zsp::OscAddressPattern(address)};
            m.AddArgument(zsp::OscArgument::FromFloat64(bad));
            EXPECT_FALSE(display.ProcessMessage(m, zsp::MessageFlag())) << address;
        }
    EXPECT_FALSE(ResponseSend(display, "/freq/min abc"));
    // A range needs both of its ends; one number is refused.
    EXPECT_FALSE(ResponseSend(display, "/magnitude/range 1"));
    // The 500 comes from the swap further up. It shows that none of the refused messages reached
    // the lower bound.
    EXPECT_FLOAT_EQ(display.options.freqMin, 500.f);

    EXPECT_TRUE(ResponseSend(display, "/reset"));
    EXPECT_FLOAT_EQ(display.options.freqMin, 20.f);
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::Magnitude);
    EXPECT_TRUE(ResponseSend(display, "/title \"low shelf\""));
    EXPECT_EQ(display.GetTitle().GetText(), zsp::String("low shelf"));
    EXPECT_TRUE(ResponseSend(display, "/frame/visible 1"));
    EXPECT_TRUE(display.GetFrame().isVisible());
}

TEST(ZguiFrequencyResponseDisplay, MarkersCurvesAndCaps)
{
    FrequencyResponseDisplay display(3);
    EXPECT_TRUE(ResponseSend(display, "/marker/number 2"));
    EXPECT_TRUE(ResponseSend(display, "/marker/2/freq 440"));
    EXPECT_DOUBLE_EQ(display.GetMarker(1).frequency, 440.0);
    // Two markers exist, so the address of a third finds no receiver and the message is refused
    // without an exception.
    EXPECT_FALSE(ResponseSend(display, "/marker/3/freq 440"));
    // The limit for markers is 20, far above the 4 that a curve line allows.
    EXPECT_TRUE(ResponseSend(display, "/marker/1/thickness 50"));
    EXPECT_FLOAT_EQ(display.GetMarker(0).thickness, 20.f);
    EXPECT_TRUE(ResponseSend(display, "/marker/*/visible 0"));
    EXPECT_FALSE(display.GetMarker(0).visible);
    EXPECT_FALSE(display.GetMarker(1).visible);

    // Without prefix every curve, with "/curve/2" only the second, with a wildcard all of them.
    EXPECT_TRUE(ResponseSend(display, "/color 1 0 0 1"));
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(display.GetCurve(i).curveColour, juce::Colour(0xffff0000u));
    EXPECT_TRUE(ResponseSend(display, "/curve/2/color 0 0 1 1"));
    EXPECT_EQ(display.GetCurve(0).curveColour, juce::Colour(0xffff0000u));
    EXPECT_EQ(display.GetCurve(1).curveColour, juce::Colour(0xff0000ffu));
    EXPECT_TRUE(ResponseSend(display, "/curve/*/visible 0"));
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_FALSE(display.GetCurve(i).visible);
    EXPECT_FALSE(ResponseSend(display, "/curve/4/visible 1"));

    // "/clear" with an argument is not the display's, but reaches every curve all the same.
    ResponseSend(display, "/cascades 1 0 0 0 0");
    EXPECT_TRUE(ResponseSend(display, "/clear 1"));
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(display.GetCurve(i).response.GetCascade().GetNumCascades(), 0u);

    // Counts: the caps hold, with the toolkit's message; the lists keep their size.
    try
    {
        ResponseSend(display, "/curve/number 100000");
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "too many elements. max number is 256");
    }
    EXPECT_THROW(ResponseSend(display, "/marker/number 5000"), zsp::Exception);
    EXPECT_EQ(display.GetNumCurves(), 3u);
    EXPECT_EQ(display.GetNumMarkers(), 2u);
    // A negative count is refused with false, whereas one above the cap throws. Zero is a valid
    // count and removes the curves.
    EXPECT_FALSE(ResponseSend(display, "/curve/number -1"));
    EXPECT_TRUE(ResponseSend(display, "/curve/number 0"));
    EXPECT_EQ(display.GetNumCurves(), 0u);
}

TEST(ZguiFrequencyResponseDisplay, StateOrderAndReplay)
{
    FrequencyResponseDisplay display(2);
    ResponseSend(display, "/marker/number 1");
    ResponseSend(display, "/title hello");
    zsp::OscBundle const state = display.GetCurrentStateAsOscBundle();
    std::vector<zsp::String> const addresses = ResponseAddresses(state);
    // The count comes before the curves' own messages. On replay the curves then exist by the time
    // "/curve/2" is addressed; the marker count leads the markers for the same reason.
    std::vector<char const*> const head{"/curve/number", "/samplerate", "/title", "/curve/1/visible",
                                        "/curve/1/foreground/color", "/curve/1/color", "/curve/1/fill",
                                        "/curve/1/thickness", "/curve/2/visible"};
    for (unsigned long i = 0; i < head.size(); ++i)
        EXPECT_EQ(addresses[i], zsp::String(head[i])) << i;
    // Checked from the end, so the options in between may change without touching this list: with
    // five entries the first index is the size minus 5.
    std::vector<char const*> const tail{"/marker/number", "/marker/1/freq", "/marker/1/color", "/marker/1/visible",
                                        "/marker/1/thickness"};
    for (unsigned long i = 0; i < tail.size(); ++i)
        EXPECT_EQ(addresses[addresses.size() - tail.size() + i], zsp::String(tail[i])) << i;
    // A marker's frequency is a number like any other: the state, markers included, encodes whole.
    EXPECT_EQ(ResponseFind(state, "/marker/1/freq")->GetArgument(0).GetType(), 'f');
    // Encoding fails on an argument that cannot be written, so this covers the argument types of
    // the whole bundle at once.
    zsp::OscOutputStream encoded;
    EXPECT_TRUE(encoded.WriteBundle(state));
    EXPECT_EQ(ResponseFind(state, "/mode")->GetArgument(0).GetValueAsString(), zsp::String("magnitude"));
    EXPECT_EQ(ResponseFind(state, "/xtick/position")->GetArgument(0).GetValueAsString(), zsp::String("topandmiddle"));
    ASSERT_NE(ResponseFind(state, "/frame/visible"), nullptr);
    // The group delay bounds can be set by message but are not part of the state.
    EXPECT_EQ(ResponseFind(state, "/groupdelay/min"), nullptr);

    // Every message of the state is taken by a fresh display and gives the same state.
    FrequencyResponseDisplay copy(2);
    for (auto const& element : state)
        EXPECT_TRUE(copy.ProcessMessage(*element.GetMessage(), zsp::MessageFlag()))
            << element.GetMessage()->ToString().c_str();
    // Compares the addresses and their order, not the argument values.
    EXPECT_EQ(ResponseAddresses(copy.GetCurrentStateAsOscBundle()), addresses);
    EXPECT_EQ(copy.GetMaxMspDocumentation().digest, zsp::String("Plot frequency response"));
    EXPECT_EQ(zsp::StringArray::SplitString(copy.GetMaxMspDocumentation().seeAlso, zsp::String(", "), false).Size(), 13u);
}

TEST(ZguiFrequencyResponseDisplay, CommandsAndVerticalZoom)
{
    FrequencyResponseDisplay display(1);
    juce::Array<juce::CommandID> ids;
    display.getAllCommands(ids);
    // The ids are consecutive, from 0x6000 to 0x6005; 0x6006 lies just past them and perform has
    // to refuse it.
    ASSERT_EQ(ids.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ids[i], 0x6000 + i);
    juce::ApplicationCommandInfo info(0x6004);
    display.getCommandInfo(0x6004, info);
    EXPECT_EQ(info.shortName, juce::String("increase range"));
    EXPECT_EQ(info.categoryName, juce::String("frequency response"));
    EXPECT_EQ(info.defaultKeypresses.size(), 2);
    EXPECT_FALSE(ResponsePerform(display, 0x6006));

    // The command widens both ends by a tenth: 30 becomes 33.
    EXPECT_TRUE(ResponsePerform(display, 0x6004));
    EXPECT_FLOAT_EQ(display.options.magnitudeMin, -33.f);
    EXPECT_FLOAT_EQ(display.options.magnitudeMax, 33.f);
    display.options.magnitudeMin = -6.f;
    display.options.magnitudeMax = 6.f;
    // Narrowing multiplies by 0.9, so 6 becomes 5.4. The second time 4.86 would fall below the
    // smallest allowed bound, and 5 is kept.
    ResponsePerform(display, 0x6005);
    EXPECT_FLOAT_EQ(display.options.magnitudeMin, -5.4f);
    EXPECT_FLOAT_EQ(display.options.magnitudeMax, 5.4f);
    ResponsePerform(display, 0x6005);
    EXPECT_FLOAT_EQ(display.options.magnitudeMin, -5.f);
    EXPECT_FLOAT_EQ(display.options.magnitudeMax, 5.f);

    ResponsePerform(display, 0x6000);
    EXPECT_TRUE(display.options.cursorVisible);
    ResponsePerform(display, 0x6001);
    EXPECT_FALSE(display.options.gridVisible);
    // The command steps through magnitude, phase and group delay and then starts again, so three
    // calls lead back to the start.
    ResponsePerform(display, 0x6003);
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::Phase);
    ResponsePerform(display, 0x6003);
    ResponsePerform(display, 0x6003);
    EXPECT_EQ(display.options.displayMode, FrequencyResponseDisplay::Magnitude);
    // "fill path" toggles the only curve, and changes nothing with two.
    ResponsePerform(display, 0x6002);
    EXPECT_FALSE(display.GetCurve(0).fill);
    display.SetNumCurves(2);
    ResponsePerform(display, 0x6002);
    EXPECT_FALSE(display.GetCurve(0).fill);
    EXPECT_TRUE(display.GetCurve(1).fill);
}

namespace
{

// A 16-bit PCM WAV file of `frames` frames; channel c of frame i holds (c + 1) × 1000 × (i + 1),
// limited to the 16-bit range.
juce::File ResponseWav(char const* name, unsigned int channels, unsigned long frames, unsigned int rate)
{
    juce::File const file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    juce::MemoryOutputStream out;
    // writeInt and writeShort put the low byte first, which is the byte order a RIFF file
    // requires.
    auto const u32 = [&out](unsigned long v) { out.writeInt(static_cast<int>(v)); };
    auto const u16 = [&out](unsigned int v) { out.writeShort(static_cast<short>(v)); };
    // Two bytes a sample: 4 frames of 2 channels give 16 bytes of data.
    unsigned long const dataBytes = frames * channels * 2;
    out.write("RIFF", 4);
    // The size that follows "RIFF" leaves out the first 8 bytes. What remains before the samples
    // is 4 for "WAVE", 24 for the format chunk and 8 for the data chunk's header, together 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: at 48000 Hz with two channels these are 192000 and
    // 4.
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // The frame is the outer loop because the samples of a frame lie side by side. Channel 0
    // reaches the limit at i = 32, where 33000 is cut to 32767.
    for (unsigned long i = 0; i < frames; ++i)
        for (unsigned int c = 0; c < channels; ++c)
            u16(static_cast<unsigned int>(std::min<unsigned long>((c + 1) * 1000 * (i + 1), 32767)));
    file.replaceWithData(out.getData(), out.getDataSize());
    return file;
}

} // namespace

TEST(ZguiFrequencyCurve, LoadReadsTheFirstChannelOfAnAudioFile)
{
    OneFrequencyCurve curve;
    juce::File const wav = ResponseWav("zgui-curve-ir.wav", 2, 4, 48000);
    // The quotes keep a path that contains spaces together as one text argument.
    std::string const load = "/load \"" + wav.getFullPathName().toStdString() + "\"";
    EXPECT_TRUE(ResponseSend(curve, load.c_str()));
    EXPECT_FALSE(curve.response.IsCascadeActive());
    EXPECT_DOUBLE_EQ(curve.response.GetSamplerate(), 48000.0);
    zsp::Vector<double> const& taps = curve.response.GetFir().GetTaps();
    ASSERT_EQ(taps.Size(), 4u);
    // In 16-bit files full scale is 32768. The second channel starts at 2000, so reading it, or
    // mixing both channels, would miss this value.
    EXPECT_NEAR(taps[0], 1000.0 / 32768.0, 1e-9); // the first channel, not the second
    EXPECT_NEAR(taps[3], 4000.0 / 32768.0, 1e-9);

    // A file no reader takes leaves the filter; one too long throws and leaves it too.
    juce::File const text = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zgui-curve-text.wav");
    text.replaceWithText("not audio at all");
    // Loading audio makes the taps active, so putting a cascade in first lets IsCascadeActive
    // reveal a load that went through by mistake.
    ResponseSend(curve, "/cascades 0.5 0 0 0 0");
    std::string const loadText = "/load \"" + text.getFullPathName().toStdString() + "\"";
    // The test accepts both an exception and a plain refusal here; what counts is the filter
    // afterwards.
    try
    {
        ResponseSend(curve, loadText.c_str());
    }
    catch (zsp::Exception const&)
    {
    }
    EXPECT_TRUE(curve.response.IsCascadeActive());
    // 1048577 frames are one more than 2 to the power of 20.
    juce::File const longFile = ResponseWav("zgui-curve-long.wav", 1, 1048577, 44100);
    std::string const loadLong = "/load \"" + longFile.getFullPathName().toStdString() + "\"";
    try
    {
        ResponseSend(curve, loadLong.c_str());
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_NE(std::string(e.what()).find("is too long"), std::string::npos);
    }
    EXPECT_TRUE(curve.response.IsCascadeActive());
    EXPECT_NEAR(curve.response.GetAmplitudeResponse(1000.0), 20.0 * std::log10(0.5), 1e-9);
    wav.deleteFile();
    text.deleteFile();
    longFile.deleteFile();
}
