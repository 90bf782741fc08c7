/*
 * Checks the shelving filter at three levels: the design formula, the parameter record's messages
 * and text, and the cross-faded filters built on both. The design tests call ComputeTaps and judge
 * the result by its coefficients or by GainDb, which evaluates the response at one frequency. The
 * message tests feed parsed text to a record or a bank and compare the state it prints afterwards;
 * they reuse one object, so the order of their steps matters. The last test sends constant blocks
 * through a two-channel bank and reads the fade directly from the output.
 */
#include "dsp/ZspHLShelf.h"

#include "common/ZspStringFormatting.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspDspFilterFixture_test.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using zsp::BiquadCoefficients;
using zsp::FadedHLShelf;
using zsp::HLShelf;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::MultiFadedHLShelf;
using zsp::OscArgument;
using zsp::OscMessage;
using zsp::String;
using Parameters = HLShelf::Parameters;

namespace
{

OscMessage ShelfMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

template <typename... Arguments>
OscMessage ShelfTyped(char const* address, Arguments&&... arguments)
{
    // Braces are needed here: with parentheses the line would declare a function taking a pattern
    // named address. The fold below then adds the arguments from left to right.
    OscMessage message{zsp::OscAddressPattern(address)};
    (message.AddArgument(std::forward<Arguments>(arguments)), ...);
    return message;
}

// Fills the six numbers without any clamping, so designs can be tried with crossovers that
// messages could not set, such as 30000 or -10 Hz; mute and bypass stay false.
Parameters Make(double G0, double Gl, double Gm, double Gh, double fl, double fh)
{
    Parameters p;
    p.G0 = G0, p.Gl = Gl, p.Gm = Gm, p.Gh = Gh, p.fl = fl, p.fh = fh;
    return p;
}

// |H| in dB at f, from the coefficients.
double GainDb(BiquadCoefficients const& c, double f, double fs)
{
    double const b[3] = {c.b0, c.b1, c.b2}, a[3] = {c.a0, c.a1, c.a2};
    return 20.0 * std::log10(std::abs(zsp::testing::BiquadResponse(b, a, f, fs)));
}

} // namespace

TEST(HLShelf, WorkedDesignsAndSortedCrossovers)
{
    BiquadCoefficients const c = HLShelf::ComputeTaps(Make(0, 6, -3, 3, 250, 4000), 48000);
    // The values can be checked by hand: at 0 Hz the b values sum to 0.02115 and the a values to
    // 0.01060, a ratio of 1.995 or 6 dB. With the signs of b1 and a1 flipped, as at Nyquist,
    // 4.0592 / 2.8737 is 1.4125 or 3 dB.
    EXPECT_NEAR(c.b0, 1.2404784, 5e-7);
    EXPECT_NEAR(c.b1, -2.0190406, 5e-7);
    EXPECT_NEAR(c.b2, 0.7997159, 5e-7);
    EXPECT_EQ(c.a0, 1.0);
    EXPECT_NEAR(c.a1, -1.4315581, 5e-7);
    EXPECT_NEAR(c.a2, 0.4421601, 5e-7);
    // Swapped crossovers must give exactly the same coefficients, so the design orders the pair
    // itself and Gl belongs to the band below the lower of the two.
    EXPECT_EQ(HLShelf::ComputeTaps(Make(0, 6, -3, 3, 4000, 250), 48000), c);

    // The band gains at 0 Hz and at the Nyquist frequency, near the middle gain between the
    // crossovers, and about half-way (in dB) at each crossover.
    EXPECT_NEAR(GainDb(c, 0, 48000), 6.0, 1e-9);
    EXPECT_NEAR(GainDb(c, 24000, 48000), 3.0, 1e-9);
    // With a global gain of -2 dB the three levels are 10, -2 and -14 dB; the crossovers should
    // then lie near the midpoints, (10 - 2) / 2 = 4 and (-2 - 14) / 2 = -8 dB.
    BiquadCoefficients const wide = HLShelf::ComputeTaps(Make(-2, 12, 0, -12, 100, 10000), 48000);
    EXPECT_NEAR(GainDb(wide, 0, 48000), 10.0, 1e-9);
    EXPECT_NEAR(GainDb(wide, 24000, 48000), -14.0, 1e-9);
    EXPECT_NEAR(GainDb(wide, 100, 48000), 4.0, 0.2);
    EXPECT_NEAR(GainDb(wide, 10000, 48000), -8.0, 0.5);
    EXPECT_NEAR(GainDb(wide, 1000, 48000), -2.0, 0.2);
}

TEST(HLShelf, MuteBypassPureGainAndEdgeCrossovers)
{
    Parameters p = Make(-6, 0, 0, 0, 250, 4000);
    BiquadCoefficients const gain = HLShelf::ComputeTaps(p, 48000);
    EXPECT_NEAR(gain.b0, 0.5011872, 5e-8);
    EXPECT_EQ(gain, BiquadCoefficients(gain.b0, 0, 0, 1, 0, 0));
    p.Gm = 0.0001; // any band gain: the two-section design
    EXPECT_NE(HLShelf::ComputeTaps(p, 48000).a1, 0.0);
    // G0 is still -6 and Gm non-zero, so equality with the default coefficients shows that bypass
    // drops the global gain as well.
    p.bypass = true;
    EXPECT_EQ(HLShelf::ComputeTaps(p, 48000), BiquadCoefficients());
    // Bypass is still set, so this also fixes the priority: mute wins.
    p.mute = true;
    EXPECT_EQ(HLShelf::ComputeTaps(p, 48000), BiquadCoefficients(0, 0, 0, 1, 0, 0));

    // An upper crossover above Nyquist: the middle gain reaches up to it.
    BiquadCoefficients const high = HLShelf::ComputeTaps(Make(0, 6, -3, 9, 250, 30000), 48000);
    EXPECT_NEAR(GainDb(high, 20000, 48000), -3.0, 0.05);
    EXPECT_NEAR(GainDb(high, 0, 48000), 6.0, 1e-6);
    // A negative lower crossover removes the lower section.
    BiquadCoefficients const low = HLShelf::ComputeTaps(Make(0, 6, -3, 3, -10, 4000), 48000);
    EXPECT_NEAR(GainDb(low, 20, 48000), -3.0, 1e-3);
}

TEST(HLShelf, ParameterVocabulary)
{
    struct Row
    {
        OscMessage message;
        bool recognised;
        char const* state; // "/params" after the message, then mute and bypass
    };
    // One record goes through all the rows, so each expected state builds on the row before, and
    // moving a row changes those after it. The start values differ from the defaults, so the first
    // row shows that four numbers leave fl and fh at 500 and 5000.
    Parameters p = Make(1, 2, 3, 4, 500, 5000);
    // "/mute 2" is recognised yet leaves mute off, while a float argument of 1 is refused. "/G*"
    // matches several gain addresses, but only G0 changes, from -200 to 0.
    Row const rows[] = {
        {ShelfMessage("/params -1 -2 -3 -4"), true, "/params -1 -2 -3 -4 500 5000 0 0"},
        {ShelfMessage("/params"), false, "/params -1 -2 -3 -4 500 5000 0 0"},
        {ShelfMessage("/params 9 9 9 9 900 900 9"), false, "/params -1 -2 -3 -4 500 5000 0 0"},
        {ShelfMessage("/params 1 2 3 4 100 200"), true, "/params 1 2 3 4 100 200 0 0"},
        {ShelfMessage("/G0 500"), true, "/params 30 2 3 4 100 200 0 0"},
        {ShelfMessage("/G0 -500"), true, "/params -200 2 3 4 100 200 0 0"},
        {ShelfMessage("/fl 5"), true, "/params -200 2 3 4 20 200 0 0"},
        {ShelfMessage("/fh 1e6"), true, "/params -200 2 3 4 20 20000 0 0"},
        {ShelfMessage("/Gh -40"), true, "/params -200 2 3 -30 20 20000 0 0"},
        {ShelfMessage("/Gl 40"), true, "/params -200 30 3 -30 20 20000 0 0"},
        {ShelfMessage("/Gm 2.5"), true, "/params -200 30 2.5 -30 20 20000 0 0"},
        {ShelfMessage("/Gl \"loud\""), false, "/params -200 30 2.5 -30 20 20000 0 0"},
        {ShelfMessage("/Gl 1 2"), false, "/params -200 30 2.5 -30 20 20000 0 0"},
        {ShelfMessage("/mute 1"), true, "/params -200 30 2.5 -30 20 20000 1 0"},
        {ShelfMessage("/mute 2"), true, "/params -200 30 2.5 -30 20 20000 0 0"},
        {ShelfTyped("/mute", OscArgument::FromFloat32(1.0f)), false, "/params -200 30 2.5 -30 20 20000 0 0"},
        {ShelfMessage("/bypass true"), true, "/params -200 30 2.5 -30 20 20000 0 1"},
        {ShelfMessage("/dsp/mute 1"), true, "/params -200 30 2.5 -30 20 20000 1 1"},
        {ShelfMessage("/dsp/bypass false"), true, "/params -200 30 2.5 -30 20 20000 1 0"},
        {ShelfMessage("/G* 0"), true, "/params 0 30 2.5 -30 20 20000 1 0"},
        {ShelfMessage("/other 1"), false, "/params 0 30 2.5 -30 20 20000 1 0"},
    };
    for (Row const& row : rows)
    {
        EXPECT_EQ(p.ProcessMessage(row.message, MessageFlag()), row.recognised) << row.message.ToString();
        // The state message carries only the six numbers, so mute and bypass are appended by hand.
        std::string const state = p.CreateOscMessage(String()).ToString().GetStdString() + (p.mute ? " 1" : " 0") +
                                  (p.bypass ? " 1" : " 0");
        EXPECT_EQ(state, row.state) << row.message.ToString();
    }
}

TEST(HLShelf, StateMessageAndText)
{
    Parameters const defaults;
    EXPECT_EQ(defaults, Make(0, 0, 0, 0, 250, 4000));
    EXPECT_FALSE(defaults.mute || defaults.bypass);
    OscMessage const m = defaults.CreateOscMessage(String("/direct/filter"));
    EXPECT_EQ(m.ToString(), "/direct/filter/params 0 0 0 0 250 4000");
    for (unsigned long i = 0; i < m.GetNumArguments(); ++i)
        EXPECT_EQ(m.GetArgument(i).GetType(), 'f');
    EXPECT_EQ(defaults.Print(String(", ")), "G0 = 0 dB, Gl = 0 dB, Gm = 0 dB, Gh = 0 dB, fl = 250 Hz, fh = 4 kHz");
    EXPECT_EQ(Make(-3.5, 6, -0.25, 0, 1500, 12000).Print(String("|")),
              "G0 = -3.50 dB|Gl = +6.00 dB|Gm = -0.25 dB|Gh = 0 dB|fl = 1500 Hz|fh = 12 kHz");
}

TEST(HLShelf, DecibelText)
{
    // Zero decimals drop the fraction (-3.7 gives -3), whereas -1 decimals turn 2.75 into +3. NaN
    // and -0.0 both print as an unsigned 0.
    struct Row
    {
        double value;
        int decimals;
        bool withUnit;
        char const* text;
    } const rows[] = {
        {0.0, 2, true, "0 dB"},     {-3.0, 0, false, "-3"},   {-3.7, 0, true, "-3 dB"},
        {6.0, 2, true, "+6.00 dB"}, {2.75, -1, false, "+3"},  {0.125, 1, false, "+0.1"},
        {std::numeric_limits<double>::quiet_NaN(), 1, true, "0 dB"}, {-0.0, 0, false, "0"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(zsp::StringFormatting::dBToString(row.value, row.decimals, row.withUnit), row.text) << row.value;
}

// The record is designed at the rate of the call and handed to the cross-faded biquad.
TEST(FadedHLShelf, DesignsAtTheRateOfTheCall)
{
    FadedHLShelf f;
    EXPECT_EQ(f.GetParameters(), Parameters());
    EXPECT_EQ(f.GetCrossFadeTime().count(), 5.0);
    // The rate has to be set before the parameters, since the coefficients are computed during
    // SetParameters.
    f.SetSamplerate(48000);
    f.SetParameters(0, 6, -3, 3, 250, 4000, Immediateness::Immediate);
    BiquadCoefficients const expected = HLShelf::ComputeTaps(Make(0, 6, -3, 3, 250, 4000), 48000);
    EXPECT_EQ(f.GetSecond().GetCoefficients(), expected);
    f.SetSamplerate(96000); // no redesign
    EXPECT_EQ(f.GetSecond().GetCoefficients(), expected);
    f.SetParameters(Make(-6, 0, 0, 0, 250, 4000), Immediateness::Ramped);
    EXPECT_EQ(f.GetPendingCoefficients(), (zsp::Vector<double>{std::pow(10.0, -6.0 / 20.0), 0, 0, 1, 0, 0}));
}

TEST(MultiFadedHLShelf, VocabularyStateAndDocumentation)
{
    MultiFadedHLShelf bank(2);
    bank.Configure(48000, 64, true);
    MessageFlag const flag;
    EXPECT_EQ(bank.GetCurrentStateAsOscBundle(false).ToString(String("|")),
              "/params 0 0 0 0 250 4000|/crossfade/duration 30");
    EXPECT_EQ(bank.GetTextInfos()[0], "G0 = 0 dB, Gl = 0 dB, Gm = 0 dB, Gh = 0 dB, fl = 250 Hz, fh = 4 kHz");

    EXPECT_TRUE(bank.ProcessMessage(ShelfMessage("/params -6 3"), flag));
    EXPECT_TRUE(bank.ProcessMessage(ShelfMessage("/fh 30000"), flag));
    EXPECT_EQ(bank.GetCurrentStateAsOscBundle(false).ToString(String("|")),
              "/params -6 3 0 0 250 20000|/crossfade/duration 30");
    // More than six numbers: refused, nothing written.
    EXPECT_FALSE(bank.ProcessMessage(ShelfMessage("/params 1 1 1 1 100 100 1"), flag));
    EXPECT_EQ(bank.GetCurrentStateAsOscBundle(false).ToString(String("|")),
              "/params -6 3 0 0 250 20000|/crossfade/duration 30");
    EXPECT_TRUE(bank.ProcessMessage(ShelfMessage("/crossfade/duration -5"), flag));
    EXPECT_EQ(bank.GetCurrentStateAsOscBundle(false).ToString(String("|")),
              "/params -6 3 0 0 250 20000|/crossfade/duration 0");
    EXPECT_FALSE(bank.ProcessMessage(ShelfMessage("/crossfade/duration 5 5"), flag));
    // The bank takes this message before the shelf record sees it, so the mute is the bank's own
    // state and not the record's flag.
    EXPECT_TRUE(bank.ProcessMessage(ShelfMessage("/dsp/mute 1"), flag));
    EXPECT_TRUE(bank.IsMuted()) << "the whole bank";
    EXPECT_FALSE(bank.ProcessMessage(ShelfMessage("/unknown 1"), flag));

    zsp::OscDocumentation const doc = bank.GetOscDocumentation(false);
    ASSERT_EQ(doc.GetNumEntries(), 10u);
    EXPECT_EQ(doc.GetEntry(0).ToString(), "/G0 [number] : set the global gain (in dB)");
    EXPECT_EQ(doc.GetEntry(5).title, "set med/high crossover");
    EXPECT_EQ(doc.GetEntry(6).ToString(),
              "/params [number][number][number][number][number][number] : set the filter parameters "
              "(G0,Gl,Gm,Gh,fl,fh)");
    EXPECT_EQ(doc.GetEntry(9).ToString(), "/crossfade/duration [number] : set crossfade duration (in msec)");
    zsp::MaxMspDocumentation const max = bank.GetMaxMspDocumentation();
    EXPECT_EQ(max.digest, "Parametric shelving filter");
    EXPECT_TRUE(max.references.IsEmpty());
    EXPECT_EQ(std::count(max.seeAlso.GetStdString().begin(), max.seeAlso.GetStdString().end(), ','), 14);
}

// A parameter message cross-fades every channel over 30 ms, after one block in which the new
// filter runs silently. The constructor's defaults faded to the second instances, so this fade
// goes back to the first: gains k/(L − 1), the end value reached on the last sample.
TEST(MultiFadedHLShelf, ParameterChangeFadesEveryChannel)
{
    MultiFadedHLShelf bank(2);
    // 30 ms at 48000 Hz is 1440 samples, so blocks of 480 make the fade exactly three blocks long.
    bank.Configure(48000, 480, true);
    zsp::AudioBuffer<float> in(2, 480), out(2, 480);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 480; ++k)
            in.GetChannel(c)[k] = 1.0f;
    // Eight blocks are 80 ms, enough for the silent block and the 30 ms fade. Without this wait
    // the new gain would meet a fade still in progress.
    for (int b = 0; b < 8; ++b)
        bank.Process(out, in); // the defaults' fade of the constructor ends
    EXPECT_EQ(out.GetChannel(1)[479], 1.0f);

    ASSERT_TRUE(bank.ProcessMessage(ShelfMessage("/G0 -6"), MessageFlag()));
    bank.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[479], 1.0f);
    std::vector<float> heard;
    // Four blocks are kept: three hold the fade and the fourth the settled gain. The input is a
    // constant 1, so the samples read are the gain itself.
    for (int b = 0; b < 4; ++b)
    {
        bank.Process(out, in);
        heard.insert(heard.end(), out.GetChannel(1), out.GetChannel(1) + 480);
        EXPECT_EQ(out.GetChannel(0)[0], out.GetChannel(1)[0]);
    }
    double const g = std::pow(10.0, -6.0 / 20.0);
    // The step of 97 does not divide the block length, so the 15 points fall at changing offsets
    // in all three blocks. At j = 970 the expected value is 1 - 0.49881 * 970 / 1439 = 0.66376.
    for (unsigned long j = 0; j < 1440; j += 97)
        EXPECT_NEAR(heard[j], 1.0 + (g - 1.0) * j / 1439.0, 1e-5) << j;
    EXPECT_NEAR(heard[1439], g, 5e-6);
    EXPECT_EQ(heard[1440], static_cast<float>(g));
}
