/*
 * Feeds impulses to the panner and compares its two ears sample by sample, either with stored
 * reference responses or with a second panner whose routing is known. Equal inputs leave nothing
 * on the difference path and opposite inputs nothing on the sum path, so each filter can be
 * measured alone. Panners under comparison share rate and settings, which is why many checks ask
 * for exact equality instead of a tolerance. The last test covers the factory, the settings and
 * the splitting of long blocks.
 */
#include "pan/VortaBinauralPanningIACC.h"

#include "pan/VortaBinauralFixtures_test.h"
#include "pan/VortaNullPanning.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Vorta::BinauralPanningIACC;

// Makes the protected updateSourcePosition callable, so that a test can hand a position straight
// to the panner.
class Iacc : public BinauralPanningIACC
{
public:
    using BinauralPanningIACC::BinauralPanningIACC;
    void place(unsigned int i, zsp::Point3 const& p) { updateSourcePosition(i, p, zsp::Immediateness::Immediate); }
};

// One block of n samples with the given inputs; ProcessAdding into zeros.
std::vector<std::vector<float>> renderIacc(BinauralPanningIACC& pan, std::vector<std::vector<float>> const& in)
{
    // The first input sets the length for the whole block; a longer one after it would be copied
    // past the end of its channel.
    unsigned long const n = in.front().size();
    zsp::AudioBuffer<float> inputs(static_cast<unsigned int>(in.size()), n);
    for (unsigned int c = 0; c < in.size(); ++c)
        std::copy(in[c].begin(), in[c].end(), inputs.GetChannel(c));
    zsp::AudioBuffer<float> outputs(2, n);
    pan.ProcessAdding(outputs, inputs);
    return {std::vector<float>(outputs.GetChannel(0), outputs.GetChannel(0) + n),
            std::vector<float>(outputs.GetChannel(1), outputs.GetChannel(1) + n)};
}

std::vector<float> iaccImpulse(float height, unsigned long n = 96)
{
    // n must be at least 1, because the impulse is written to x[0] unconditionally.
    std::vector<float> x(n, 0.0f);
    x[0] = height;
    return x;
}

TEST(BinauralPanningIACC, IdenticalAndOppositeInputsAgainstScipy)
{
    struct Case
    {
        double rate;
        double const* sum;
        double const* difference;
    };
    // The last two rates have no tables of their own. 50000 lies nearer to 48000 than to 44100 and
    // still expects the 44.1 kHz responses, so a nearest-rate search would fail here.
    for (Case const c : {Case{44100.0, BinauralFixtures::kIscc44100, BinauralFixtures::kIdcc44100},
                         Case{48000.0, BinauralFixtures::kIscc48000, BinauralFixtures::kIdcc48000},
                         Case{50000.0, BinauralFixtures::kIscc44100, BinauralFixtures::kIdcc44100},
                         Case{8000.0, BinauralFixtures::kIscc44100, BinauralFixtures::kIdcc44100}})
    {
        // Identical halves: sum 1, difference 0; both outputs are the sum filter's response.
        {
            Iacc pan(2);
            pan.SetSamplerate(c.rate);
            // A fade from the filters of the previous rate would mix two responses into the first
            // samples, while the reference holds just one.
            pan.SetFilterCrossFadeTime(BinauralPanningIACC::Milliseconds(0.0));
            pan.Clear();
            auto const out = renderIacc(pan, {iaccImpulse(0.5f), iaccImpulse(0.5f)});
            for (unsigned int i = 0; i < 96; ++i)
            {
                EXPECT_NEAR(out[0][i], c.sum[i], 1e-6) << c.rate << " " << i;
                // Exact, because 0.5 − 0.5 is exactly 0: the difference path adds nothing that
                // could set the ears apart.
                EXPECT_EQ(out[0][i], out[1][i]);
            }
        }
        // Opposite: sum 0, difference 1; the difference filter's response and its negative.
        {
            Iacc pan(2);
            pan.SetSamplerate(c.rate);
            pan.SetFilterCrossFadeTime(BinauralPanningIACC::Milliseconds(0.0));
            pan.Clear();
            auto const out = renderIacc(pan, {iaccImpulse(0.5f), iaccImpulse(-0.5f)});
            for (unsigned int i = 0; i < 96; ++i)
            {
                EXPECT_NEAR(out[0][i], c.difference[i], 1e-6) << c.rate << " " << i;
                // Here the sum is exactly 0, so the ears differ in sign and in nothing else.
                EXPECT_EQ(out[1][i], -out[0][i]);
            }
        }
    }
}

TEST(BinauralPanningIACC, FurtherInputsAlternateUnlessMutedAndPositionsChangeNothing)
{
    // Four inputs: 2 joins the left, 3 the right. Input 2 alone (0 and 1 silent) equals input 0.
    Iacc reference(2);
    // An impulse on the left alone excites both filters at once, sum 1 and difference 1, so a
    // wrong routing shows in either ear.
    auto const expected = renderIacc(reference, {iaccImpulse(1.0f), iaccImpulse(0.0f)});
    Iacc pan(4);
    // A position far off centre; the output must still match the reference, which was never given
    // one.
    pan.place(2, zsp::Point3(5, 5, 5));
    auto const out = renderIacc(pan, {iaccImpulse(0.0f), iaccImpulse(0.0f), iaccImpulse(1.0f), iaccImpulse(0.0f)});
    for (unsigned int i = 0; i < 96; ++i)
    {
        EXPECT_EQ(out[0][i], expected[0][i]);
        EXPECT_EQ(out[1][i], expected[1][i]);
    }
    // Muted extra inputs are left out; inputs 0 and 1 are used even when muted.
    Iacc muted(4);
    // Input 0 is muted but carries the impulse that must be heard. Input 3 carries one that must
    // not: if it got through, left and right would both be 1, the sum 2 and the difference 0, and
    // the left ear would no longer match.
    muted.SetSourceMuted(0, true);
    muted.SetSourceMuted(3, true);
    auto const m = renderIacc(muted, {iaccImpulse(1.0f), iaccImpulse(0.0f), iaccImpulse(0.0f), iaccImpulse(1.0f)});
    for (unsigned int i = 0; i < 96; ++i)
        EXPECT_EQ(m[0][i], expected[0][i]);
}

TEST(BinauralPanningIACC, FactoryConditionsAndSettings)
{
    // Create returns an owning raw pointer, hence the unique_ptr. One input, or three outputs,
    // must give the null panner, which still reports the counts it was asked for.
    std::unique_ptr<Vorta::Pan> one(BinauralPanningIACC::Create(1, 2));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(one.get()), nullptr);
    std::unique_ptr<Vorta::Pan> three(BinauralPanningIACC::Create(4, 3));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(three.get()), nullptr);
    EXPECT_EQ(three->GetNumInputs(), 4u);
    EXPECT_EQ(three->GetNumOutputs(), 3u);
    std::unique_ptr<Vorta::Pan> good(BinauralPanningIACC::Create(8, 2));
    ASSERT_NE(dynamic_cast<BinauralPanningIACC*>(good.get()), nullptr);

    Iacc pan(2);
    pan.SetFilterCrossFadeTime(BinauralPanningIACC::Milliseconds(-3.0));
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 0.0);
    pan.SetCrossFadeType(zsp::Crossfade::Type::SquareCosine);
    EXPECT_EQ(pan.GetCrossFadeType(), zsp::Crossfade::Type::SquareCosine);
    // Read from the filter itself, to show that the setting travels beyond the panner's own
    // getter.
    EXPECT_EQ(pan.GetDifferenceFilter().GetCrossFadeType(), zsp::Crossfade::Type::SquareCosine);
    EXPECT_EQ(pan.GetInterpolationTime().count(), 0.0);
    // A block longer than the buffers goes through in pieces and equals two halves.
    Iacc whole(2);
    Iacc halves(2);
    // With 64 samples at most, the 128 sample block is cut in two. One impulse falls in each piece
    // (3, and 70 − 64 = 6 in the second).
    whole.SetMaxBlockSize(64);
    halves.SetMaxBlockSize(64);
    std::vector<float> x(128, 0.0f);
    x[3] = 1.0f;
    x[70] = -0.5f;
    auto const w = renderIacc(whole, {x, std::vector<float>(128, 0.0f)});
    auto const a = renderIacc(halves, {std::vector<float>(x.begin(), x.begin() + 64), std::vector<float>(64, 0.0f)});
    // The same panner as for the first half, so the filter memory carries over; a fresh one would
    // lose the tail of the impulse at 3.
    auto const b = renderIacc(halves, {std::vector<float>(x.begin() + 64, x.end()), std::vector<float>(64, 0.0f)});
    for (unsigned int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(w[0][i], a[0][i]);
        EXPECT_EQ(w[0][64 + i], b[0][i]);
    }
}

} // namespace
