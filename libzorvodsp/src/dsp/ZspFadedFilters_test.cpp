#include "dsp/ZspFadedFilters.h"

#include "dsp/ZspAudioBuffer.h"
#include "math/ZspScopedNoDenormals.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using zsp::Crossfade;
using zsp::FadedBiquad;
using zsp::FadedCascade;
using zsp::FadedFirFilter;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::OscMessage;
using zsp::String;
using FadeState = FadedBiquad::FadeState;

namespace
{

OscMessage FadeMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

void SetGain(FadedBiquad& f, double gain, Immediateness immediateness)
{
    f.SetCoefficients(zsp::Vector<double>{gain, 0, 0, 1, 0, 0}, immediateness);
}

// One block of ones through the filter.
std::vector<float> Block(FadedBiquad& f, unsigned long n)
{
    std::vector<float> const in(n, 1.0f);
    std::vector<float> out(n, -1.0f);
    f.processBlock(out.data(), in.data(), n, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
    return out;
}

} // namespace

// A ramped change noticed at block k: block k is the old filter alone (the new one runs silently),
// block k + 1 fades over L = ceil(5 ms × rate) samples with gains 1 − j/L and j/L.
TEST(FadedFilters, LinearFadeTimingInSamples)
{
    for (double rate : {48000.0, 44100.0})
    {
        unsigned long const L = rate == 48000.0 ? 240 : 221;
        FadedBiquad f;
        f.Configure(rate, 512, true);
        SetGain(f, 2.0, Immediateness::Ramped);
        EXPECT_TRUE(f.IsPending());
        EXPECT_EQ(Block(f, 512), std::vector<float>(512, 1.0f)) << rate;
        EXPECT_EQ(f.GetFadeState(), FadeState::ArmedToSecond);
        std::vector<float> const out = Block(f, 512);
        for (unsigned long j = 0; j < L; ++j)
            ASSERT_NEAR(out[j], 1.0 + double(j) / L, 5e-6) << rate << " sample " << j;
        for (unsigned long j = L; j < 512; ++j)
            ASSERT_EQ(out[j], 2.0f) << rate << " sample " << j;
        EXPECT_EQ(f.GetFadeState(), FadeState::SecondActive);
    }
}

TEST(FadedFilters, AtOnceAndWithoutFadeTimeSwitchForTheNextBlock)
{
    for (bool zeroFadeTime : {false, true})
    {
        FadedBiquad f;
        f.Configure(48000, 64, true);
        if (zeroFadeTime)
            f.SetCrossFadeTime(FadedBiquad::Milliseconds(-3.0));
        EXPECT_EQ(f.GetCrossFadeTime().count(), zeroFadeTime ? 0.0 : 5.0);
        SetGain(f, 3.0, zeroFadeTime ? Immediateness::Ramped : Immediateness::Immediate);
        EXPECT_EQ(f.IsPending(), zeroFadeTime) << "without fade time, taken up at the next block";
        EXPECT_EQ(Block(f, 64), std::vector<float>(64, 3.0f));
        EXPECT_EQ(f.GetFadeState(), FadeState::SecondActive);
        SetGain(f, 0.5, zeroFadeTime ? Immediateness::Ramped : Immediateness::Immediate);
        EXPECT_EQ(Block(f, 64), std::vector<float>(64, 0.5f));
        EXPECT_EQ(f.GetFadeState(), FadeState::FirstActive);
    }
}

// A set arriving during a fade waits for its end; the fade back weighs k/(L − 1) and reaches its
// end value on its last sample. Blocks of 64 at 48 kHz: L = 240 spans blocks.
TEST(FadedFilters, ChangeDuringAFadeIsTakenUpAfterIt)
{
    FadedBiquad f;
    f.Configure(48000, 64, true);
    SetGain(f, 2.0, Immediateness::Ramped);
    std::vector<float> heard;
    auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> const out = Block(f, 64);
            heard.insert(heard.end(), out.begin(), out.end());
        }
    };
    run(2); // armed, then the fade's first 64 samples
    SetGain(f, 3.0, Immediateness::Ramped);
    run(3); // the fade ends 48 samples into the fifth block
    EXPECT_EQ(f.GetFadeState(), FadeState::SecondActive);
    EXPECT_TRUE(f.IsPending());
    for (unsigned long j = 0; j < 240; ++j)
        ASSERT_NEAR(heard[64 + j], 1.0 + j / 240.0, 5e-6) << j;
    for (unsigned long j = 304; j < 320; ++j)
        ASSERT_EQ(heard[j], 2.0f);

    run(1); // armed back to the first instance, loaded with 3: still 2 heard
    EXPECT_EQ(f.GetFadeState(), FadeState::ArmedToFirst);
    EXPECT_FALSE(f.IsPending());
    for (unsigned long j = 320; j < 384; ++j)
        ASSERT_EQ(heard[j], 2.0f);
    run(4);
    EXPECT_EQ(f.GetFadeState(), FadeState::FirstActive);
    for (unsigned long k = 0; k < 240; ++k)
        ASSERT_NEAR(heard[384 + k], 2.0 + k / 239.0, 1e-5) << k;
    EXPECT_EQ(heard[384 + 240], 3.0f);
}

TEST(FadedFilters, AtOnceChangeDuringAFadeEndsIt)
{
    FadedBiquad f;
    f.Configure(48000, 64, true);
    SetGain(f, 2.0, Immediateness::Ramped);
    Block(f, 64);
    Block(f, 64);
    EXPECT_EQ(f.GetFadeState(), FadeState::FadingToSecond);
    SetGain(f, 4.0, Immediateness::Immediate);
    EXPECT_EQ(f.GetFadeState(), FadeState::SecondActive);
    EXPECT_EQ(Block(f, 64), std::vector<float>(64, 4.0f));
}

TEST(FadedFilters, CosineCurvesAndAddingMode)
{
    for (Crossfade::Type type : {Crossfade::Type::Cosine, Crossfade::Type::SquareCosine})
    {
        FadedBiquad f;
        f.SetCrossFadeType(type);
        EXPECT_EQ(f.GetCrossFadeType(), type);
        f.Configure(48000, 512, true);
        SetGain(f, 2.0, Immediateness::Ramped);
        std::vector<float> const in(512, 1.0f);
        std::vector<float> out(512, 10.0f);
        f.processBlock(out.data(), in.data(), 512, zsp::AudioProcessorBase::ProcessingMode::kAdding);
        EXPECT_EQ(out, std::vector<float>(512, 11.0f)) << "armed: the outgoing filter added";
        out = Block(f, 512);
        for (unsigned long j = 0; j < 240; ++j)
        {
            double const t = std::numbers::pi / 2 * j / 240.0;
            double const g1 = type == Crossfade::Type::Cosine ? std::cos(t) : std::cos(t) * std::cos(t);
            double const g2 = type == Crossfade::Type::Cosine ? std::sin(t) : std::sin(t) * std::sin(t);
            ASSERT_NEAR(out[j], g1 + 2.0 * g2, 1e-5) << j;
        }
        EXPECT_EQ(out[240], 2.0f);
    }
}

TEST(FadedFilters, BlocksFollowTheInletActivity)
{
    struct Probe : FadedBiquad
    {
        using FadedBiquad::aboutToProcess;
    } f;
    f.Configure(48000, 8, true);
    SetGain(f, 2.0, Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, 8), out(1, 8);
    for (unsigned long k = 0; k < 8; ++k)
        in.GetChannel(0)[k] = 1.0f;
    f.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[7], 2.0f);
    f.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[7], 4.0f);
    short const counts[] = {0, 1};
    f.SetInletsAndOutletsStatus(counts, false);
    f.aboutToProcess(in);
    f.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[7], 4.0f);
    f.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[7], 0.0f);
}

// FIR instances: the loaded one carries on from the audible one's delay line, so a change at once
// has no gap.
TEST(FadedFilters, FirInstancesTakeOverTheDelayLine)
{
    FadedFirFilter f(1);
    EXPECT_EQ(f.GetNumCoefficients(), 2u);
    EXPECT_EQ(f.GetPendingCoefficients().Size(), 2u);
    f.SetCoefficients(zsp::Vector<double>{1, 0}, Immediateness::Immediate);
    float in[4] = {1, 2, 3, 4}, out[4];
    f.processBlock(out, in, 4, 0);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 2, 3, 4}));
    f.SetCoefficients(zsp::Vector<double>{0, 1}, Immediateness::Immediate);
    float in2[2] = {5, 6}, out2[2];
    f.processBlock(out2, in2, 2, 0);
    EXPECT_EQ(out2[0], 4.0f);
    EXPECT_EQ(out2[1], 5.0f);

    // Growing keeps the coefficients and the memory; the pending set becomes zeros.
    f.SetNumCoefficients(4);
    EXPECT_EQ(f.GetNumCoefficients(), 4u);
    EXPECT_EQ(f.GetPendingCoefficients(), (zsp::Vector<double>{0, 0, 0, 0}));
    float in3[1] = {7}, out3[1];
    f.processBlock(out3, in3, 1, 0);
    EXPECT_EQ(out3[0], 6.0f);
}

TEST(FadedCascade, CascadesMessageMuteAndBypass)
{
    FadedCascade f(1);
    f.Configure(48000, 64, true);
    MessageFlag const ramped;
    EXPECT_TRUE(f.ProcessMessage(FadeMessage("/cascades 2 0 0 0 0 0.5 0 0 0 0"), ramped));
    EXPECT_EQ(f.GetNumCascades(), 2u);
    EXPECT_EQ(f.GetCurrentStateAsOscBundle(false).ToString(String("|")), "/cascades 1 0 0 0 0 1 0 0 0 0")
        << "a pending set is not in the state";
    float in[64], out[64];
    std::fill_n(in, 64, 1.0f);
    f.processBlock(out, in, 64, 0);
    EXPECT_EQ(out[63], 1.0f);
    EXPECT_EQ(f.GetCurrentStateAsOscBundle(false).ToString(String("|")), "/cascades 2 0 0 0 0 0.5 0 0 0 0");
    for (int b = 0; b < 4; ++b)
        f.processBlock(out, in, 64, 0);
    EXPECT_EQ(out[63], 1.0f) << "2 × 0.5 after the fade";

    // The flag 1 applies at once; an invalid list is not handled.
    EXPECT_TRUE(f.ProcessMessage(FadeMessage("/cascades 3 0 0 0 0"), MessageFlag(1)));
    EXPECT_EQ(f.GetNumCascades(), 1u);
    f.processBlock(out, in, 64, 0);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_FALSE(f.ProcessMessage(FadeMessage("/cascades 1 2 3"), ramped));
    EXPECT_EQ(f.GetNumCascades(), 1u);

    struct Row
    {
        char const* line;
        bool handled;
        bool muted;
        bool bypassed;
    } const rows[] = {
        {"/mute 1", true, true, false},       {"/mute 2", true, false, false},    {"/mute true", true, true, false},
        {"/mute 1.5", false, true, false},    {"/mute false", true, false, false}, {"/bypass 1", true, false, true},
        {"/dsp/bypass 0", true, false, false}, {"/mute 1 1", false, false, false},  {"/mute \"x\"", false, false, false},
    };
    for (Row const& row : rows)
    {
        EXPECT_EQ(f.ProcessMessage(FadeMessage(row.line), ramped), row.handled) << row.line;
        EXPECT_EQ(f.IsMuted(), row.muted) << row.line;
        EXPECT_EQ(f.IsBypassed(), row.bypassed) << row.line;
    }

    // Typed setter: ignored without sections.
    FadedCascade empty(0);
    zsp::CascadeCoefficients none;
    empty.SetCoefficients(none, Immediateness::Immediate);
    EXPECT_FALSE(empty.IsPending());
}

TEST(FadedFilters, FadingAllocatesNothing)
{
    FadedCascade f(4);
    f.Configure(48000, 64, true);
    zsp::Vector<double> set(24);
    for (unsigned long i = 0; i < 24; ++i)
        set[i] = i % 6 == 0 || i % 6 == 3 ? 1.0 : 0.0;
    std::vector<float> in(64, 0.5f), out(64);
    zsp::testing::AllocationCounter counter;
    f.FadedFilters<zsp::CascadeIPP>::SetCoefficients(set, Immediateness::Ramped);
    for (int b = 0; b < 8; ++b)
        f.processBlock(out.data(), in.data(), 64, 0);
    EXPECT_EQ(counter.GetCount(), 0u);
}

// A recursive cascade through ramped changes (one during a fade) gives the same bits whether the
// output is its own buffer or the input's (run through the work buffers), for block schedules
// that end the armed samples inside a block or on its edge; up to the block that arms the first
// change (included) the linear fade is the plain cascade of the first set (the cosine curves
// hold cos(π/2) in single precision, not 0, on the outgoing side).
TEST(FadedFilters, FadesGiveTheSameBitsInPlaceOrNot)
{
    // Two sections: a resonance and a first-order shelf, then the same shapes moved.
    zsp::Vector<double> const sets[2] = {
        {0.02, 0.04, 0.02, 1.0, -1.6, 0.7, 0.9, -0.8, 0.0, 1.0, -0.95, 0.0},
        {0.05, 0.1, 0.05, 1.0, -1.2, 0.5, 1.1, -1.05, 0.0, 1.0, -0.9, 0.0},
    };
    struct Row
    {
        std::vector<unsigned long> blocks; // cycled
    } const rows[] = {{{64}}, {{17, 64, 5}}, {{24}}, {{1, 23, 40}}, {{300}}, {{30, 7}}};
    for (Row const& row : rows)
        for (Crossfade::Type type : {Crossfade::Type::Linear, Crossfade::Type::Cosine})
        {
            FadedCascade apart(2), inPlace(2);
            zsp::CascadeIPP plain(2);
            plain.Configure(48000, 512, true);
            plain.SetCoefficients(zsp::VectorSpan<double const>(sets[0]));
            for (FadedCascade* f : {&apart, &inPlace})
            {
                f->SetCrossFadeType(type);
                f->Configure(48000, 512, true);
                f->FadedFilters<zsp::CascadeIPP>::SetCoefficients(sets[0], Immediateness::Immediate);
            }
            unsigned long t = 0;
            for (unsigned long b = 0; t < 3000; ++b)
            {
                unsigned long const n = row.blocks[b % row.blocks.size()];
                if (b == 3 || b == 9 || b == 10)
                    for (FadedCascade* f : {&apart, &inPlace})
                        f->FadedFilters<zsp::CascadeIPP>::SetCoefficients(sets[b % 2], Immediateness::Ramped);
                std::vector<float> in(n);
                for (unsigned long k = 0; k < n; ++k)
                    in[k] = std::sin(0.05f * float(t + k)) + 0.3f * std::sin(1.7f * float(t + k));
                std::vector<float> out(n), same = in;
                apart.processBlock(out.data(), in.data(), n, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
                inPlace.processBlock(same.data(), same.data(), n, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
                std::vector<float> alone(n);
                plain.Process(alone.data(), in.data(), n);
                for (unsigned long k = 0; k < n; ++k)
                {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(out[k]), std::bit_cast<std::uint32_t>(same[k]))
                        << "block " << b << " sample " << k;
                    if (type == Crossfade::Type::Linear && b <= 3 && alone[k] != 0.0f)
                    {
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(out[k]), std::bit_cast<std::uint32_t>(alone[k]))
                            << "block " << b << " sample " << k;
                    }
                }
                t += n;
            }
        }
}

namespace
{

// A filter and its twin left alone: both fade to a set at block 1; the first is given the same
// set again at block 12 (ramped) and 16 (at once). Both must give the same bits throughout; then
// another set is still taken up.
template <typename Filter, typename Make, typename Again, typename Other>
void ExpectTheSetHeardChangesNothing(Make make, Again again, Other other)
{
    for (Crossfade::Type type : {Crossfade::Type::Linear, Crossfade::Type::Cosine, Crossfade::Type::SquareCosine})
    {
        Filter changed = make(), alone = make();
        for (Filter* f : {&changed, &alone})
        {
            f->SetCrossFadeType(type);
            f->Configure(48000, 64, true);
        }
        for (unsigned long b = 0, t = 0; b < 24; ++b, t += 64)
        {
            if (b == 1)
                for (Filter* f : {&changed, &alone})
                    again(*f, Immediateness::Ramped);
            if (b == 12)
                again(changed, Immediateness::Ramped);
            if (b == 16)
                again(changed, Immediateness::Immediate);
            std::vector<float> in(64), oc(64), oa(64);
            for (unsigned long k = 0; k < 64; ++k)
                in[k] = std::sin(0.05f * float(t + k)) + 0.3f * std::sin(1.7f * float(t + k));
            changed.processBlock(oc.data(), in.data(), 64, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
            alone.processBlock(oa.data(), in.data(), 64, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
            EXPECT_FALSE(changed.IsPending()) << b;
            for (unsigned long k = 0; k < 64; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(oc[k]), std::bit_cast<std::uint32_t>(oa[k]))
                    << static_cast<int>(type) << " block " << b << " sample " << k;
        }
        other(changed);
        EXPECT_TRUE(changed.IsPending()) << "another set";
    }
}

} // namespace

// The set a filter plays, given again (ramped or at once):
// no fade between two copies of one filter (the cosine curve would swell them by 3 dB) and no
// restart of its memory, for every instance kind and curve; another set still fades.
TEST(FadedFilters, TheSetHeardChangesNothing)
{
    zsp::Vector<double> const fir{0.5, -0.25, 0.125, 0.0625};
    zsp::Vector<double> const biquad{0.2, 0.3, 0.1, 1.0, -0.5, 0.2};
    zsp::CascadeCoefficients cascade;
    cascade.SetNumCascades(2);
    cascade.SetCascade(0, zsp::BiquadCoefficients(0.2, 0.3, 0.1, 1.0, -0.5, 0.2));
    cascade.SetCascade(1, zsp::BiquadCoefficients(0.9, -0.8, 0.0, 1.0, -0.95, 0.0));
    ExpectTheSetHeardChangesNothing<FadedFirFilter>(
        [] { return FadedFirFilter(3); },
        [&](FadedFirFilter& f, Immediateness i) { f.SetCoefficients(zsp::VectorSpan<double const>(fir), i); },
        [](FadedFirFilter& f) { f.SetCoefficients(zsp::Vector<double>{0.5, -0.25, 0.125, 0.0}, Immediateness::Ramped); });
    ExpectTheSetHeardChangesNothing<FadedBiquad>(
        [] { return FadedBiquad(); },
        [&](FadedBiquad& f, Immediateness i) { f.SetCoefficients(zsp::VectorSpan<double const>(biquad), i); },
        [](FadedBiquad& f) { SetGain(f, 0.5, Immediateness::Ramped); });
    ExpectTheSetHeardChangesNothing<FadedCascade>(
        [] { return FadedCascade(2); }, [&](FadedCascade& f, Immediateness i) { f.SetCoefficients(cascade, i); },
        [&](FadedCascade& f) {
            zsp::CascadeCoefficients moved = cascade;
            moved.GetCascade(1).b0 = 0.8;
            f.SetCoefficients(moved, Immediateness::Ramped);
        });
    ExpectTheSetHeardChangesNothing<zsp::FadedFirstOrder>(
        [] { return zsp::FadedFirstOrder(); },
        [](zsp::FadedFirstOrder& f, Immediateness i) { f.SetCoefficients(0.4, 0.2, -0.3, i); },
        [](zsp::FadedFirstOrder& f) { f.SetCoefficients(0.4, 0.2, -0.2, Immediateness::Ramped); });
}

// After a clear, a filter plays what a filter fed silence until then plays: with a set taken up
// before it (the fade going on through it), cleared again before it runs, and cleared in a fade
// (a filter that has not run since its last clear is not cleared again).
TEST(FadedFilters, AClearedFilterPlaysAsOneThatHeardSilence)
{
    auto check = [](auto& cleared, auto& silent, auto const& set, auto const& other) {
        std::vector<float> noise(64);
        unsigned int seed = 3;
        for (float& v : noise)
        {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<float>((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
        }
        std::vector<float> const zeros(64, 0.0f);
        std::vector<float> a(64), b(64);
        auto both = [&](bool heard) {
            cleared.processBlock(a.data(), noise.data(), 64, 0);
            silent.processBlock(b.data(), heard ? noise.data() : zeros.data(), 64, 0);
        };
        for (auto* f : {&cleared, &silent})
            f->SetCoefficients(zsp::VectorSpan<double const>(set), Immediateness::Immediate);
        for (int k = 0; k < 5; ++k)
            both(false);
        for (auto* f : {&cleared, &silent})
            f->SetCoefficients(zsp::VectorSpan<double const>(other), Immediateness::Ramped);
        both(false); // armed: both instances run
        cleared.Clear();
        cleared.Clear(); // nothing ran in between
        for (int k = 0; k < 8; ++k)
        {
            both(true);
            // (A FIR sums its taps in the order its write position gives, which the clear resets.)
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_NEAR(a[i], b[i], 1e-6f) << "block " << k << ", sample " << i;
            if (k == 2) // within the fade: cleared, and fed silence up to here by the other
            {
                cleared.Clear();
                for (int j = 0; j < 3; ++j)
                {
                    cleared.processBlock(a.data(), zeros.data(), 64, 0);
                    silent.processBlock(b.data(), zeros.data(), 64, 0);
                }
                ASSERT_EQ(a, std::vector<float>(64, 0.0f));
            }
        }
    };
    FadedCascade cascadeA(2), cascadeB(2);
    SCOPED_TRACE("cascade");
    check(cascadeA, cascadeB, zsp::Vector<double>{1, 0.5, 0.2, 1, -0.5, 0.3, 0.7, 0, 0.1, 1, 0.2, 0},
          zsp::Vector<double>{0.4, 0.1, 0, 1, -0.9, 0.4, 1, 0, 0, 1, 0, 0});
    FadedFirFilter firA(7), firB(7);
    SCOPED_TRACE("fir");
    check(firA, firB, zsp::Vector<double>{1, 0.5, 0.25, 0, 0, 0, 0, 0.1},
          zsp::Vector<double>{0, 0, 0.3, -0.2, 0.8, 0, 0, 0});
}

// A cross-faded FIR skips samples in the instance it plays (the second one after a fade), so that
// it goes on as one that processed zeros.
TEST(FadedFilters, SkippedSamplesMoveTheFirInstanceHeard)
{
    std::vector<float> in(200), a(200), b(200);
    for (unsigned long k = 0; k < in.size(); ++k)
        in[k] = std::sin(0.37f * float(k)) + 0.25f * std::cos(1.3f * float(k));
    zsp::Vector<double> taps(23);
    for (unsigned long k = 0; k < 23; ++k)
        taps[k] = std::pow(-0.8, double(k)) * 0.3;
    FadedFirFilter processing(22), skipping(22);
    for (FadedFirFilter* f : {&processing, &skipping})
    {
        f->Configure(48000, 64, true);
        f->SetCoefficients(taps, Immediateness::Ramped); // a fade of 240 samples to the second
        for (int block = 0; block < 6; ++block)
            f->processBlock(a.data(), in.data(), 64, 0);
    }
    ASSERT_EQ(skipping.GetFadeState(), FadedFirFilter::FadeState::SecondActive);
    std::vector<float> const zeros(41, 0.0f);
    processing.processBlock(a.data(), zeros.data(), 41, 0);
    skipping.SkipSamples(41);
    processing.processBlock(a.data(), in.data(), 200, 0);
    skipping.processBlock(b.data(), in.data(), 200, 0);
    EXPECT_EQ(a, b);
}

// Rest (tracked for the filters of a source's path): a filter fed silence is at rest once silence
// in gives silence out with its state kept. A FIR when its whole history is zeros; an IIR when its
// memory is, which with flush-to-zero a resonant section reaches only through the rest limit: fed
// silence, it would ring on for ever near the smallest normal numbers (a product flushed while
// another is not), and is put to rest once its memory lies within 1e-30. A changed set, a running
// fade, or any sample that is not zero (however small) takes it out of rest; a memory above the
// limit is left to ring.
TEST(FadedFilters, SilenceBringsFiltersToRest)
{
    zsp::ScopedNoDenormals const flushToZero;
    // A resonance as the built-in HRTF set's strongest (pole radius 0.985 at 6.9 kHz).
    double const r = 0.985, w = 0.9;
    zsp::Vector<double> const resonance{0.2, 0.05, -0.1, 1.0, -2.0 * r * std::cos(w), r * r};
    FadedCascade cascade(1);
    cascade.Configure(48000, 64, true);
    EXPECT_FALSE(cascade.IsAtRest()); // not tracked: unknown
    cascade.SetRestTracking(true);
    cascade.SetCoefficients(resonance, Immediateness::Immediate);
    std::vector<float> in(64), out(64);
    auto run = [&](float level) {
        for (unsigned long k = 0; k < 64; ++k)
            in[k] = level * float(std::sin(0.3 * double(k)) + (k % 7 == 0 ? 1.0 : 0.0));
        cascade.processBlock(out.data(), in.data(), 64, 0);
    };
    run(0.5f);
    EXPECT_FALSE(cascade.IsAtRest());
    // Silence: the ring decays, then would hold near 1e-37; it rests within a second, and from
    // then on gives exact zeros.
    int blocks = 0;
    for (; blocks < 750 && !cascade.IsAtRest(); ++blocks)
        run(0.0f);
    EXPECT_LT(blocks, 750);
    run(0.0f);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), 64);
    // A sample far below the limit is signal: the filter renders it and leaves rest.
    in.assign(64, 0.0f);
    in[10] = 1e-36f;
    cascade.processBlock(out.data(), in.data(), 64, 0);
    EXPECT_FALSE(cascade.IsAtRest());
    EXPECT_NE(out[10], 0.0f);
    // A set pending or fading is no rest either.
    for (int k = 0; k < 20; ++k)
        run(0.0f);
    EXPECT_TRUE(cascade.IsAtRest());
    cascade.SetCoefficients(zsp::Vector<double>{0.5, 0, 0, 1, 0, 0}, Immediateness::Ramped);
    EXPECT_FALSE(cascade.IsAtRest());
    run(0.0f);
    EXPECT_FALSE(cascade.IsAtRest());
    for (int k = 0; k < 10; ++k)
        run(0.0f);
    EXPECT_TRUE(cascade.IsAtRest());

    // Without the limit (memory above it), silence keeps the ring: a section on the unit circle.
    FadedCascade ringing(1);
    ringing.Configure(48000, 64, true);
    ringing.SetRestTracking(true);
    ringing.SetCoefficients(zsp::Vector<double>{1.0, 0, 0, 1.0, -2.0 * std::cos(0.2), 1.0}, Immediateness::Immediate);
    std::vector<float> impulse(64, 0.0f), silence(64, 0.0f);
    impulse[0] = 1.0f;
    ringing.processBlock(out.data(), impulse.data(), 64, 0);
    for (int k = 0; k < 100; ++k)
        ringing.processBlock(out.data(), silence.data(), 64, 0);
    EXPECT_FALSE(ringing.IsAtRest());
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);

    // A FIR rests once its history holds only zeros: after as many zeros as it has taps.
    FadedFirFilter fir(99);
    fir.Configure(48000, 64, true);
    fir.SetRestTracking(true);
    zsp::Vector<double> taps(100);
    std::fill(taps.begin(), taps.end(), 0.01);
    fir.SetCoefficients(taps, Immediateness::Immediate);
    fir.processBlock(out.data(), impulse.data(), 64, 0);
    EXPECT_FALSE(fir.IsAtRest()); // 63 zeros after the impulse
    fir.processBlock(out.data(), silence.data(), 36, 0);
    EXPECT_FALSE(fir.IsAtRest()); // 99 zeros: the impulse at the last tap
    fir.processBlock(out.data(), silence.data(), 1, 0);
    EXPECT_TRUE(fir.IsAtRest());
    fir.SkipSamples(500);
    EXPECT_TRUE(fir.IsAtRest());
}
