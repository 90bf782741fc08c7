/*
 * Checks the response classes against SciPy reference curves read from a fixture file, and against
 * cases that can be worked out by hand. Most tests go through the holder, setting a cascade or an
 * FIR and then reading whole curves or single frequencies. The later tests cover the switch
 * between the two representations, their separate sample rates, and taps loaded from WAV files
 * that the test writes itself, among them files that must be refused without changing the taps.
 */
#include "dsp/ZspFrequencyResponse.h"

#include "audiofiles/ZspAudioFileTestSupport.h"
#include "common/ZspExceptions.h"
#include "common/ZspFixtureRecords_test.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using zsp::BiquadCoefficients;
using zsp::CascadeCoefficients;
using zsp::FirOrCascadeResponse;
using zsp::Vector;

struct Record : zsp::testing::FixtureRecordBase
{
};

std::vector<Record> Load(std::string const& kind)
{
    // The last argument answers 6 for the tag sos, as a section has six coefficients, and 1 for
    // the other tags.
    return zsp::testing::LoadFixtureRecords<Record>(
        std::string(ZORVO_TEST_DATA_DIR) + "/frequency_response_fixture.txt", {"cascade", "fir"}, kind,
        [](std::string const& tag) { return tag == "sos" ? 6ul : 1ul; });
}

Vector<double> ToVector(std::vector<double> const& values)
{
    Vector<double> v(values.size());
    std::copy(values.begin(), values.end(), v.Data());
    return v;
}

void ExpectClose(Vector<double> const& actual, std::vector<double> const& expected, double tolerance, char const* what)
{
    // A difference in size ends this helper before the loop can index past the end of actual.
    ASSERT_EQ(actual.Size(), expected.size()) << what;
    // The tolerance is absolute up to a magnitude of 1 and relative above it: with 1e-9, an
    // expected −300 may be off by 3e-7.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual.Data()[i], expected[i], tolerance * std::max(1.0, std::abs(expected[i]))) << what << " " << i;
}

TEST(FrequencyResponseTest, CascadesAgreeWithScipy)
{
    auto const records = Load("cascade");
    ASSERT_EQ(records.size(), 4u);
    for (auto const& r : records)
    {
        FirOrCascadeResponse response;
        response.SetSamplerate(r.Number(1));
        CascadeCoefficients sections;
        auto const& sos = r.values.at("sos");
        // The coefficients lie flat, six per section: 12 values make two sections, the second one
        // read from indices 6 to 11.
        sections.SetNumCascades(sos.size() / 6);
        for (size_t s = 0; s < sos.size() / 6; ++s)
            sections.SetCascade(s, BiquadCoefficients(sos[6 * s], sos[6 * s + 1], sos[6 * s + 2], sos[6 * s + 3],
                                                      sos[6 * s + 4], sos[6 * s + 5]));
        response.SetCascadeTaps(sections);
        Vector<double> const f = ToVector(r.values.at("f"));
        Vector<double> out;
        response.GetAmplitudeResponse(out, f);
        ExpectClose(out, r.values.at("db"), 1e-9, "db");
        response.GetPhaseResponse(out, f, false);
        ExpectClose(out, r.values.at("ph"), 1e-9, "phase");
        response.GetPhaseResponse(out, f, true);
        ExpectClose(out, r.values.at("unwrap"), 1e-9, "unwrapped");
        EXPECT_EQ(response.GetCoefficients().GetNumCascades(), sos.size() / 6);
    }
    // The 40 dB resonance at 0 Hz: −10·log10((1 − 1.8 + 0.81)²).
    zsp::BiquadFrequencyResponse section;
    // The gain comes from the denominator alone: its sum is 0.01, squared 1e-4, which is +40 dB.
    section.SetCoefficients(BiquadCoefficients(1, 0, 0, 1, -1.8, 0.81));
    EXPECT_NEAR(section.GetAmplitudeResponse(0.0), 40.0, 1e-9);
}

TEST(FrequencyResponseTest, DoubledCascadeDoublesAmplitudeAndPhase)
{
    BiquadCoefficients const c(0.2, 0.3, 0.1, 1.0, -0.6, 0.25);
    CascadeCoefficients one, two;
    one.SetNumCascades(1);
    one.SetCascade(0, c);
    two.SetNumCascades(2);
    two.SetCascade(0, c);
    two.SetCascade(1, c);
    FirOrCascadeResponse single, doubled;
    single.SetCascadeTaps(one);
    doubled.SetCascadeTaps(two);
    // From 0 Hz to half the default rate. The phase doubles without being wrapped again, because
    // the cascade just adds the sections' phases.
    for (double f : {0.0, 1000.0, 7000.0, 15000.0, 22050.0})
    {
        EXPECT_DOUBLE_EQ(doubled.GetAmplitudeResponse(f), 2 * single.GetAmplitudeResponse(f)) << f;
        EXPECT_DOUBLE_EQ(doubled.GetPhaseResponse(f), 2 * single.GetPhaseResponse(f)) << f;
    }
}

TEST(FrequencyResponseTest, FirsAgreeWithScipy)
{
    auto const records = Load("fir");
    ASSERT_EQ(records.size(), 4u);
    for (auto const& r : records)
    {
        FirOrCascadeResponse response;
        response.SetSamplerate(r.Number(1));
        response.SetFirTaps(ToVector(r.values.at("taps")));
        EXPECT_FALSE(response.IsCascadeActive());
        Vector<double> const f = ToVector(r.values.at("f"));
        Vector<double> out;
        response.GetAmplitudeResponse(out, f);
        ExpectClose(out, r.values.at("db"), 1e-9, "db");
        response.GetPhaseResponse(out, f, false);
        // Where the response is real and negative, ±π are both right.
        auto const& ph = r.values.at("ph");
        for (size_t i = 0; i < ph.size(); ++i)
        {
            // The remainder drops whole turns: π against −π differs by 2π and counts as 0.
            double const d = std::remainder(out.Data()[i] - ph[i], 2 * std::numbers::pi);
            EXPECT_NEAR(d, 0.0, 1e-9) << i;
        }
    }
    FirOrCascadeResponse half, delay;
    // One tap of 0.5 is a plain gain, 20·log10(0.5) = −6.0206 dB, with no phase at any frequency.
    // A delay of one sample keeps the level and turns the phase by −π/2 at a quarter of the rate.
    half.SetFirTaps(ToVector({0.5}));
    delay.SetFirTaps(ToVector({0.0, 1.0}));
    for (double f : {0.0, 3000.0, 22050.0})
    {
        EXPECT_NEAR(half.GetAmplitudeResponse(f), -6.0206, 1e-4);
        EXPECT_EQ(half.GetPhaseResponse(f), 0.0);
    }
    EXPECT_NEAR(delay.GetAmplitudeResponse(44100.0 / 4), 0.0, 1e-12);
    EXPECT_NEAR(delay.GetPhaseResponse(44100.0 / 4), -std::numbers::pi / 2, 1e-12);
}

TEST(FrequencyResponseTest, UnwrappedLinearPhaseIsAStraightLine)
{
    // A 41-tap symmetric FIR delays by 20 samples: phase −20·ω where the response does not vanish.
    std::vector<double> taps(41);
    // A raised cosine around tap 20, where it reaches 2. Dividing by 42 puts its zeros at −1 and
    // 41, just outside the taps, and the first null of the response at 2·44100/42 = 2100 Hz.
    for (int i = 0; i < 41; ++i)
        taps[static_cast<size_t>(i)] = 1.0 + std::cos(2 * std::numbers::pi * (i - 20) / 42.0);
    FirOrCascadeResponse response;
    response.SetFirTaps(ToVector(taps));
    Vector<double> f(100);
    for (unsigned long i = 0; i < 100; ++i)
        f.Data()[i] = i * 20.0; // up to 1980 Hz: inside the main lobe
    Vector<double> out;
    response.GetPhaseResponse(out, f, true);
    // The line ends near −5.64 rad at 1980 Hz, beyond −π, so the wrapped phase would miss it. A
    // step of 20 Hz turns the phase by about 0.057 rad, far less than π.
    for (unsigned long i = 0; i < 100; ++i)
        EXPECT_NEAR(out.Data()[i], -20 * 2 * std::numbers::pi * f.Data()[i] / 44100.0, 1e-9) << i;

    Vector<double> const none;
    // out still has 100 values from the call before and must shrink to none.
    response.GetPhaseResponse(out, none, true);
    EXPECT_EQ(out.Size(), 0u);
}

TEST(FrequencyResponseTest, HolderStatesAndSampleRates)
{
    FirOrCascadeResponse response;
    EXPECT_TRUE(response.IsCascadeActive());
    EXPECT_EQ(response.GetAmplitudeResponse(1000.0), 0.0);
    EXPECT_EQ(response.GetPhaseResponse(1000.0), 0.0);

    response.Clear();
    EXPECT_FALSE(response.IsCascadeActive());
    // The floor of the FIR's magnitude: 20·log10(2^-52). The untouched cascade above read exactly
    // 0 dB.
    EXPECT_NEAR(response.GetAmplitudeResponse(1000.0), -313.07, 0.01);
    EXPECT_EQ(response.GetPhaseResponse(1000.0), 0.0);
    EXPECT_EQ(response.GetCoefficients().GetNumCascades(), 0u);

    zsp::HLShelf::Parameters shelf;
    // Clear left the cascade without sections, so the shelf has to create its own.
    response.SetHLShelfParameters(shelf);
    EXPECT_TRUE(response.IsCascadeActive());
    EXPECT_EQ(response.GetCoefficients().GetNumCascades(), 1u);

    zsp::CascadeFrequencyResponse cascade(1);
    cascade.GetSection(0).SetCoefficients(BiquadCoefficients(0.5, 0.1, 0, 1, 0.2, 0));
    cascade.SetSamplerate(48000);
    // Growing after the rate was set shows that section 0 keeps its coefficients and that the new
    // sections take 48000 Hz.
    cascade.SetNumCascades(3);
    EXPECT_EQ(cascade.GetSection(0).GetCoefficients().b0, 0.5);
    EXPECT_EQ(cascade.GetSection(2).GetCoefficients().b0, 1.0);
    EXPECT_EQ(cascade.GetSection(2).GetSamplerate(), 48000.0);
    cascade.SetNumCascades(0);
    EXPECT_EQ(cascade.GetNumCascades(), 0u);
    // A sum over no sections is 0 dB, unlike an FIR without taps.
    EXPECT_EQ(cascade.GetAmplitudeResponse(100.0), 0.0);
}

class FrequencyResponseFileTest : public zsp::testing::TemporaryHomeTest
{
protected:
    // Writes the bytes into the test's work directory and returns the path in the form the loader
    // takes.
    zsp::File Write(std::string const& name, zsp::testing::ByteWriter const& w)
    {
        w.WriteTo(m_work / name);
        return zsp::File(zsp::String((m_work / name).string()));
    }
    // Turns an exception into its text, so that a call which fails to throw shows up as a readable
    // mismatch and not as a crash.
    static std::string MessageOf(std::function<void()> const& f)
    {
        try
        {
            f();
        }
        catch (std::exception const& e)
        {
            return e.what();
        }
        return "no exception";
    }
};

TEST_F(FrequencyResponseFileTest, FirTapsFromAudioFiles)
{
    zsp::testing::ByteWriter data;
    // Two stereo frames of 16-bit samples, interleaved: (0x4000, 0x2000) and (0xC000, 0). Channel
    // 0 is 16384/32768 = 0.5 and −16384/32768 = −0.5.
    data.LE(0x4000, 2).LE(0x2000, 2).LE(0xC000, 2).LE(0, 2);
    zsp::File const stereo = Write("ir.wav", zsp::testing::PcmWav(2, 48000, 16, data));

    FirOrCascadeResponse response;
    response.SetSamplerate(44100);
    response.SetFirTapsFromAudioFile(stereo, 0);
    EXPECT_FALSE(response.IsCascadeActive());
    EXPECT_EQ(response.GetSamplerate(), 48000.0);
    auto const& taps = response.GetFir().GetTaps();
    ASSERT_EQ(taps.Size(), 2u);
    EXPECT_EQ(taps.Data()[0], 0.5);
    EXPECT_EQ(taps.Data()[1], -0.5);
    // Setting the cascade's own sections again makes it active. Its rate is still 44100, as the
    // file changed the FIR's alone.
    response.SetCascadeTaps(response.GetCoefficients());
    EXPECT_EQ(response.GetSamplerate(), 44100.0);

    // Index 2 asks for a third channel, hence the 3 in the message. The exception leaves before
    // the switch to the FIR, so the cascade stays active.
    EXPECT_EQ(MessageOf([&] { response.SetFirTapsFromAudioFile(stereo, 2); }),
              "Invalid channel index 3 for file \"" + (m_work / "ir.wav").string() + "\"");
    EXPECT_TRUE(response.IsCascadeActive());

    // 2^20 frames load, one more is too long.
    zsp::testing::ByteWriter longest;
    // Mono with 8 bits takes one byte per frame, so the byte count is the frame count.
    longest.Zeros(1048576);
    zsp::FirFrequencyResponse fir;
    EXPECT_TRUE(fir.LoadFromAudioFile(Write("longest.wav", zsp::testing::PcmWav(1, 8000, 8, longest)), 0));
    EXPECT_EQ(fir.GetTaps().Size(), 1048576u);
    // Appends to the bytes already there: 1048577 frames.
    longest.Zeros(1);
    zsp::File const tooLong = Write("toolong.wav", zsp::testing::PcmWav(1, 8000, 8, longest));
    EXPECT_EQ(MessageOf([&] { fir.LoadFromAudioFile(tooLong, 0); }),
              "File \"" + (m_work / "toolong.wav").string() + "\" is too long");
    // Still the taps of the load before; the size shows that the refused file did not replace
    // them.
    EXPECT_EQ(fir.GetTaps().Size(), 1048576u);
    EXPECT_FALSE(fir.LoadFromAudioFile(zsp::File(zsp::String()), 0));

    // Samples the readers cannot decode (A-law: format tag 6, mu-law: 7) and a file without
    // samples are refused, the taps as they were.
    struct Unread
    {
        char const* name;
        unsigned int tag;
        unsigned int bytes;
    } const unread[] = {{"alaw.wav", 6, 64}, {"mulaw.wav", 7, 64}, {"empty.wav", 1, 0}};
    for (Unread const& c : unread)
    {
        zsp::testing::ByteWriter samples;
        samples.Zeros(c.bytes);
        zsp::testing::ByteWriter chunks;
        // The companded formats use 8 bits per sample and the PCM file 16, so 64 bytes are 64
        // samples. The last file has a valid format but an empty data chunk, and it must give the
        // same message.
        chunks.RiffChunk("fmt ", zsp::testing::FmtPayload(static_cast<int>(c.tag), 1, 8000, c.tag == 1 ? 16 : 8))
            .RiffChunk("data", samples);
        zsp::File const file = Write(c.name, zsp::testing::RiffWave(chunks));
        EXPECT_EQ(MessageOf([&] { fir.LoadFromAudioFile(file, 0); }),
                  "File \"" + (m_work / c.name).string()
                      + "\" holds no samples that can be read: it holds none, or A-law, mu-law or compressed ones, "
                        "which are not read (an audio file of integer (PCM) or floating-point samples is needed)")
            << c.name;
        EXPECT_EQ(fir.GetTaps().Size(), 1048576u);
    }
}

} // namespace
