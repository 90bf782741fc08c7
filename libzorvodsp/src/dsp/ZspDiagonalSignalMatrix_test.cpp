#include "dsp/ZspDiagonalSignalMatrix.h"

#include "dsp/ZspSignalTestSupport.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using zsp::AudioBuffer;
using zsp::DiagonalSignalMatrix;
using zsp::Immediateness;
using zsp::MessageFlag;
using zsp::String;
using zsp::testing::Send;

namespace
{

using Texts = std::vector<std::string>;

// Channel c of the output of a matrix fed with ones on every channel, `total` samples cut
// into blocks of `blockSize`; `before(t)` runs ahead of the block that starts at sample t.
template <typename Before>
std::vector<std::vector<float>> RunOnes(DiagonalSignalMatrix& matrix, unsigned long total, unsigned long blockSize,
                                        Before&& before)
{
    unsigned int const n = matrix.GetNumChannels();
    std::vector<std::vector<float>> result(n);
    AudioBuffer<float> buffer(n, blockSize);
    for (unsigned long t = 0; t < total; t += blockSize)
    {
        before(t);
        zsp::testing::Fill(buffer, 1.0f);
        matrix.Process(buffer, buffer); // in place
        for (unsigned int c = 0; c < n; ++c)
            result[c].insert(result[c].end(), buffer.GetChannel(c), buffer.GetChannel(c) + blockSize);
    }
    for (auto& channel : result)
        channel.resize(total);
    return result;
}

} // namespace

TEST(DiagonalSignalMatrix, GainsMoveOverTheNextPeriod)
{
    // 30 ms at 48 kHz: 1440-sample periods running from the first processed sample. "/gains"
    // at sample 100 waits for the boundary at 1440 and lands at the last sample of the next
    // period (2879).
    for (unsigned long blockSize : {1ul, 50ul, 64ul, 100ul, 1440ul, 4000ul})
    {
        SCOPED_TRACE(blockSize);
        DiagonalSignalMatrix matrix(3);
        matrix.Configure(48000, static_cast<unsigned int>(blockSize), true);
        ASSERT_EQ(matrix.GetRampLength(), 1440);
        matrix.SetGains(1.0, Immediateness::Immediate);
        // Inside the first period: at the first block boundary from sample 100 on, or before the
        // first block when blocks are a period long or longer.
        unsigned long const changeAt = blockSize < 1440 ? (100 + blockSize - 1) / blockSize * blockSize : 0;
        auto const out = RunOnes(matrix, 8000, blockSize, [&](unsigned long t) {
            if (t == changeAt)
            {
                EXPECT_TRUE(Send(matrix, "/gains 0 0.5 -1").handled);
            }
        });
        double const targets[3] = {0.0, 0.5, -1.0};
        for (unsigned int c = 0; c < 3; ++c)
            for (unsigned long t = 0; t < 8000; ++t)
                ASSERT_NEAR(out[c][t], zsp::testing::ChunkedRampGain(t, blockSize, 1440, 1440, 1.0, targets[c]), 1e-4)
                    << c << " " << t;
        EXPECT_EQ(out[1][1439], 1.0f);
        if (blockSize > 1)
        {
            EXPECT_EQ(out[1][1440], 1.0f); // a piece starts at the gain of its position
        }
        EXPECT_NEAR(out[1][2879], 0.5f, 1e-4);
        EXPECT_NEAR(out[2][2879], -1.0f, 1e-4);
        EXPECT_EQ(out[1][2880], 0.5f);
    }
}

TEST(DiagonalSignalMatrix, RampTimeAndImmediateChanges)
{
    DiagonalSignalMatrix matrix(2);
    matrix.Configure(48000, 64, true);
    // A zero ramp time gives one-sample periods: a change is heard from the next sample.
    EXPECT_TRUE(Send(matrix, "/ramp/time 0").handled);
    EXPECT_EQ(matrix.GetRampLength(), 1);
    matrix.SetGain(0, 0.25, Immediateness::Ramped);
    AudioBuffer<float> in(2, 4), out(2, 4);
    zsp::testing::Fill(in, 1.0f);
    matrix.Process(out, in);
    EXPECT_EQ(out.GetChannel(0)[0], 0.0f);
    EXPECT_EQ(out.GetChannel(0)[1], 0.25f);
    EXPECT_EQ(out.GetChannel(0)[3], 0.25f);
    matrix.SetRampTime(DiagonalSignalMatrix::Milliseconds(-3));
    EXPECT_EQ(matrix.GetRampLength(), 1);
    matrix.SetRampTime(DiagonalSignalMatrix::Milliseconds(1));
    EXPECT_EQ(matrix.GetRampLength(), 48);

    // Immediate: the whole pending vector takes effect, also values set as ramped before.
    matrix.SetGain(1, 2.0, Immediateness::Ramped);
    matrix.SetGain(0, -1.0, Immediateness::Immediate);
    EXPECT_EQ(matrix.GetCurrentGain(1), 2.0);
    EXPECT_EQ(matrix.GetPreviousGain(1), 2.0);
    std::vector<double> gains{0.5, 0.75};
    matrix.SetGains(zsp::VectorSpan<double>(gains.data(), gains.size()), Immediateness::Immediate);
    EXPECT_EQ(matrix.GetCurrentGain(1), 0.75);
    // A list longer than the channels reaches no gain beyond them.
    zsp::Vector<double> longer{0.1, 0.2, 0.3};
    matrix.SetGains(longer, Immediateness::Immediate);
    EXPECT_EQ(matrix.GetCurrentGain(1), 0.2);
}

TEST(DiagonalSignalMatrix, InactiveInletsAndTheRunningPeriod)
{
    DiagonalSignalMatrix matrix(2);
    matrix.Configure(48000, 64, true);
    matrix.SetGains(2.0, Immediateness::Immediate);
    AudioBuffer<float> in(2, 64), out(2, 64);
    zsp::testing::Fill(in, 1.0f);

    // Inlet 1 unplugged: its channel is silent, the other one processes.
    zsp::testing::Connect(matrix, {1, 0, 1, 1});
    matrix.Perform(out, in);
    EXPECT_EQ(out.GetChannel(0)[5], 2.0f);
    EXPECT_EQ(out.GetChannel(1)[5], 0.0f);
    EXPECT_EQ(matrix.GetRampPosition(), 64);

    // No active inlet: Process is silent and the period stands still; ProcessAdding leaves the
    // output alone and the period advances.
    zsp::testing::Connect(matrix, {0, 0, 1, 1});
    zsp::testing::Fill(out, 5.0f);
    matrix.Perform(out, in);
    EXPECT_EQ(out.GetChannel(0)[5], 0.0f);
    EXPECT_EQ(matrix.GetRampPosition(), 64);
    zsp::testing::Fill(out, 5.0f);
    matrix.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(0)[5], 5.0f);
    EXPECT_EQ(matrix.GetRampPosition(), 128);

    // Adding with active inlets.
    zsp::testing::Connect(matrix, {1, 1, 1, 1});
    matrix.Perform(out, in);
    zsp::testing::Fill(out, 5.0f);
    matrix.ProcessAdding(out, in);
    EXPECT_EQ(out.GetChannel(1)[63], 7.0f);

    // Without channels ProcessAdding only runs the periods.
    DiagonalSignalMatrix empty(0);
    empty.Configure(48000, 64, true);
    AudioBuffer<float> none(0, 1000);
    empty.ProcessAdding(none, none);
    EXPECT_EQ(empty.GetRampPosition(), 1000);
    empty.ProcessAdding(none, none);
    EXPECT_EQ(empty.GetRampPosition(), 560);
}

// Samples an owner skips move the period and the gains as a mix of silence over them would: two
// matrices, one mixing zeros and one skipping as many samples, for skips shorter and longer than
// a period, with a change pending, arriving in the middle of a period or none; afterwards both
// give the same gains, sample for sample, for a change and the blocks after it.
TEST(DiagonalSignalMatrix, SkippedSamplesMoveThePeriodAsSilenceWould)
{
    for (unsigned long skipped : {0ul, 1ul, 37ul, 240ul, 241ul, 500ul, 719ul, 2000ul})
        for (int pending = 0; pending < 3; ++pending)
        {
            SCOPED_TRACE(std::to_string(skipped) + " samples skipped, case " + std::to_string(pending));
            DiagonalSignalMatrix mixing(2), skipping(2);
            AudioBuffer<float> out(2, 4096);
            auto silence = [&out](DiagonalSignalMatrix& m, unsigned long n) {
                AudioBuffer<float> zeros(2, n);
                zeros.Zero();
                m.ProcessAdding(out, zeros);
            };
            for (DiagonalSignalMatrix* m : {&mixing, &skipping})
            {
                m->Configure(48000, 4096, true);
                m->SetRampTime(DiagonalSignalMatrix::Milliseconds(5.0)); // 240-sample periods
                m->SetGains(0.5, Immediateness::Immediate);
                zsp::testing::Fill(out, 0.0f);
                silence(*m, 100); // into the period
                if (pending > 0)
                    m->SetGains(zsp::Vector<double>{1.5, -2.0}, Immediateness::Ramped);
                if (pending == 2)
                    silence(*m, 180); // past a boundary
            }
            if (skipped > 0)
                silence(mixing, skipped);
            skipping.SkipSamples(skipped);
            EXPECT_EQ(skipping.GetRampPosition(), mixing.GetRampPosition());
            for (unsigned int c = 0; c < 2; ++c)
            {
                EXPECT_EQ(skipping.GetPreviousGain(c), mixing.GetPreviousGain(c));
                EXPECT_EQ(skipping.GetCurrentGain(c), mixing.GetCurrentGain(c));
            }
            AudioBuffer<float> ones(2, 64), a(2, 64), b(2, 64);
            zsp::testing::Fill(ones, 1.0f);
            for (int block = 0; block < 12; ++block)
            {
                if (block == 1)
                    for (DiagonalSignalMatrix* m : {&mixing, &skipping})
                        m->SetGains(zsp::Vector<double>{-1.0, 3.0}, Immediateness::Ramped);
                mixing.Process(a, ones);
                skipping.Process(b, ones);
                for (unsigned int c = 0; c < 2; ++c)
                    for (unsigned long t = 0; t < 64; ++t)
                        ASSERT_EQ(a.GetChannel(c)[t], b.GetChannel(c)[t]) << "block " << block << ", channel " << c;
            }
        }
}

TEST(DiagonalSignalMatrix, OscVocabulary)
{
    struct Case
    {
        char const* message;
        bool handled;
        Texts posts;
    };
    DiagonalSignalMatrix matrix(4);
    matrix.Configure(48000, 64, true);
    for (Case const& c : std::vector<Case>{
             {"/channel/number 4", true, {}},
             {"/channel/number 5",
              false,
              {"when processing \"/channel/number 5\". Reason: cannot change /channel/number"}},
             {"/channel/number -2", false,
               {"when processing \"/channel/number -2\""
                ". Reason: value not accepted (expects [int])"}},
             {"/gains 1 2 3",
              false,
              {"when processing \"/gains 1 2 3\". Reason: invalid number of gains. Expected 4 values but received 3 in "
               "list."}},
             {"/gains/gain 1 2",
              false,
              {"when processing \"/gains/gain 1 2\". Reason: invalid number of gains. Expected 4 values but received "
               "2 in list."}},
             {"/gains/gain 1 2 3 4", false, {"when processing \"/gains/gain 1 2 3 4\". Reason: unknown address"}},
             {"/channel/9/gain 1",
              false,
              {"when processing \"/channel/9/gain 1\". Reason: invalid channel index \"9\" ?"}},
             {"/channel/0/gain/db 1",
              false,
              {"when processing \"/channel/0/gain/db 1\". Reason: invalid channel index \"0\" ?"}},
             {"/channel/2/gain \"x\"", false,
               {"when processing \"/channel/2/gain \"x\"\""
                ". Reason: not a number: \"x\" (expects [number])"}},
             {"/channel/2/name \"lead\"", true, {}},
             {"/channel/*/name \"all\"", true, {}},
             {"/ramp/time 20", true, {}},
         })
    {
        SCOPED_TRACE(c.message);
        zsp::testing::MessageOutcome const outcome = Send(matrix, c.message);
        EXPECT_EQ(outcome.handled, c.handled);
        EXPECT_EQ(outcome.posts, c.posts);
    }
    EXPECT_EQ(matrix.GetRampLength(), 960);
    for (unsigned int k = 0; k < 4; ++k)
        EXPECT_EQ(matrix.GetPendingGain(k), 0.0); // nothing above changed a gain

    // Every gain change ramps, even with the flag that asks for immediate changes.
    EXPECT_TRUE(Send(matrix, "/gains/db 0 0 0 -6", MessageFlag(1)).handled);
    EXPECT_EQ(matrix.GetPendingGain(0), 1.0);
    EXPECT_NEAR(matrix.GetPendingGain(3), 0.501187, 1e-6);
    EXPECT_EQ(matrix.GetCurrentGain(0), 0.0);
    EXPECT_TRUE(Send(matrix, "/gains 1 2 3 4").handled);
    EXPECT_EQ(matrix.GetPendingGain(3), 4.0);
    EXPECT_TRUE(Send(matrix, "/channel/3/gain/db -6").handled);
    EXPECT_NEAR(matrix.GetPendingGain(2), 0.501187, 1e-6);
    EXPECT_TRUE(Send(matrix, "/channel/*/gain 0.5").handled);
    for (unsigned int k = 0; k < 4; ++k)
        EXPECT_EQ(matrix.GetPendingGain(k), 0.5);
    EXPECT_TRUE(Send(matrix, "/channel/[2-3]/gain 0.25").handled);
    EXPECT_EQ(matrix.GetPendingGain(0), 0.5);
    EXPECT_EQ(matrix.GetPendingGain(2), 0.25);

    // Without channels a wildcard index has nothing to reach.
    DiagonalSignalMatrix empty(0);
    EXPECT_EQ(Send(empty, "/channel/*/gain 1").posts,
              (Texts{"when processing \"/channel/*/gain 1\". Reason: there is no channel"}));
}

TEST(DiagonalSignalMatrix, StateDocumentationAndReferenceTexts)
{
    DiagonalSignalMatrix matrix(2);
    matrix.Configure(48000, 64, true);
    EXPECT_TRUE(Send(matrix, "/gains 0.5 0.25").handled);
    // The state shows the new values while the output still ramps towards them.
    EXPECT_EQ(matrix.GetCurrentGain(0), 0.0);
    zsp::OscBundle const state = matrix.GetCurrentStateAsOscBundle(false);
    EXPECT_EQ(state.ToString(String("|")), "/channel/number 2|/channel/1/gain 0.5|/channel/2/gain 0.25|/ramp/time 30");
    EXPECT_EQ(state[0].GetMessage()->GetArgument(0).GetType(), 'i');
    DiagonalSignalMatrix copy(2);
    EXPECT_TRUE(copy.ProcessOsc(state, MessageFlag(), false));
    EXPECT_EQ(copy.GetPendingGain(1), 0.25);

    zsp::OscDocumentation const doc = matrix.GetOscDocumentation(false);
    Texts lines;
    for (unsigned long k = 0; k < doc.GetNumEntries(); ++k)
        lines.push_back(doc.GetEntry(k).ToString().GetStdString());
    EXPECT_EQ(lines, (Texts{"/channel/number [int] : set the number of channels",
                            "/gains [number][number][number]... : set the list of gains (linear)",
                            "/gains/db [number][number][number]... : set the list of gains (in dB)",
                            "/channel/[index]/gain [number] : set gain (linear) for the i-th channel",
                            "/channel/[index]/gain/db [number] : set gain (in dB) for the i-th channel",
                            "/ramp/time [number] : set ramp time (in msec)"}));
    EXPECT_EQ(doc.GetEntry(0).title, "number of channels");
    EXPECT_EQ(doc.GetEntry(4).title, "set gain");

    zsp::MaxMspDocumentation const reference = matrix.GetMaxMspDocumentation();
    EXPECT_EQ(reference.digest, "Diagonal signal matrix");
    EXPECT_EQ(reference.description,
              "vorta5.diagmatrix~ is similar to <o>matrix~</o> but restricted to diagonal matrix (for efficiency)");
}

TEST(DiagonalSignalMatrix, TheAudioPathDoesNotAllocate)
{
    DiagonalSignalMatrix matrix(16);
    matrix.Configure(48000, 256, true);
    AudioBuffer<float> in(16, 256), out(16, 256);
    zsp::testing::FillRandom(in, 4);
    matrix.SetGains(0.5, Immediateness::Ramped);
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 30; ++block)
    {
        matrix.Process(out, in);
        matrix.ProcessAdding(out, in);
        matrix.Process(in, in);
    }
    EXPECT_EQ(counter.GetCount(), 0u);
}

// An owner applying the gains itself, piece by piece of its plan (Array::MulPieces on each
// channel, then FinishBlock), gets the mix's bits and period: gains changed at once and ramped,
// ramps cut by block boundaries and by period boundaries inside blocks, an unplugged channel,
// adding and writing. A plan of more pieces than it holds is declined.
TEST(DiagonalSignalMatrix, PiecesOfABlockGiveTheMix)
{
    for (bool adding : {false, true})
    {
        DiagonalSignalMatrix mixed(3), owned(3);
        for (DiagonalSignalMatrix* m : {&mixed, &owned})
        {
            m->Configure(48000, 64, true);
            m->SetRampTime(DiagonalSignalMatrix::Milliseconds(2.1)); // 100 samples
            zsp::testing::Connect(*m, {1, 0, 1, 1, 1, 1});
        }
        AudioBuffer<float> in(3, 64), expected(3, 64), got(3, 64);
        for (unsigned long t = 0, b = 0; b < 30; ++b, t += 64)
        {
            for (DiagonalSignalMatrix* m : {&mixed, &owned})
            {
                if (b == 1)
                    m->SetGains(zsp::Vector<double>{0.5, 2.0, -1.0}, Immediateness::Immediate);
                if (b == 3 || b == 4 || b == 11)
                    m->SetGains(zsp::Vector<double>{0.1 * double(b), 1.0, 0.3 - 0.05 * double(b)}, Immediateness::Ramped);
            }
            for (unsigned int c = 0; c < 3; ++c)
                for (unsigned long k = 0; k < 64; ++k)
                {
                    in.GetChannel(c)[k] = std::sin(0.07f * float(t + k) + float(c));
                    expected.GetChannel(c)[k] = got.GetChannel(c)[k] = 0.25f * float(c);
                }
            if (adding)
                mixed.ProcessAdding(expected, in);
            else
                mixed.Process(expected, in);
            DiagonalSignalMatrix::BlockPlan plan;
            ASSERT_TRUE(owned.PlanBlock(64, plan));
            zsp::GainPiece pieces[DiagonalSignalMatrix::kMaxBlockPieces];
            for (unsigned int c = 0; c < 3; ++c)
            {
                owned.GetChannelPieces(c, plan, pieces);
                zsp::Array::MulPieces(got.GetChannel(c), in.GetChannel(c), pieces, plan.numPieces, adding);
            }
            owned.FinishBlock(plan);
            EXPECT_EQ(owned.GetRampPosition(), mixed.GetRampPosition()) << b;
            for (unsigned int c = 0; c < 3; ++c)
                for (unsigned long k = 0; k < 64; ++k)
                    ASSERT_EQ(got.GetChannel(c)[k], expected.GetChannel(c)[k])
                        << (adding ? "adding" : "writing") << " block " << b << " channel " << c << " k " << k;
        }
    }
    DiagonalSignalMatrix fine(1);
    fine.Configure(48000, 64, true);
    fine.SetRampTime(DiagonalSignalMatrix::Milliseconds(0.0)); // one-sample periods
    DiagonalSignalMatrix::BlockPlan plan;
    EXPECT_FALSE(fine.PlanBlock(64, plan));
    EXPECT_TRUE(fine.PlanBlock(DiagonalSignalMatrix::kMaxBlockPieces, plan));
}

TEST(DiagonalSignalMatrix, SteadyBlocksHoldEveryChannelAtItsCurrentGain)
{
    // A matrix that says it is steady runs every piece of the block at the channel's current gain
    // (0 for a channel not heard), however the block is cut and whatever boundary it passes; a
    // ramped change makes it unsteady until its periods have run, then steady again; a change at
    // once and the gains in use set again leave it steady.
    DiagonalSignalMatrix matrix(3);
    matrix.Configure(48000, 64, true);
    matrix.SetRampTime(DiagonalSignalMatrix::Milliseconds(2.1)); // 100 samples
    zsp::testing::Connect(matrix, {1, 0, 1, 1, 1, 1});
    matrix.SetGains(zsp::Vector<double>{0.5, 2.0, -1.0}, Immediateness::Immediate);
    EXPECT_TRUE(matrix.IsSteady());
    long steadyBlocks = 0;
    for (unsigned long b = 0; b < 40; ++b)
    {
        if (b == 3)
            matrix.SetGain(2, 0.25, Immediateness::Ramped);
        if (b == 12)
            matrix.SetGains(zsp::Vector<double>{0.5, 2.0, 0.125}, Immediateness::Immediate);
        if (b == 20)
            matrix.SetGains(zsp::Vector<double>{0.5, 2.0, 0.125}, Immediateness::Ramped); // the same again
        if (b == 3 || b == 4)
        {
            EXPECT_FALSE(matrix.IsSteady()) << b;
        }
        if (b == 12 || b == 20) // a change at once, the gains in use again
        {
            EXPECT_TRUE(matrix.IsSteady()) << b;
        }
        unsigned long const n = b % 5 == 2 ? 37 : 64;
        DiagonalSignalMatrix::BlockPlan plan;
        ASSERT_TRUE(matrix.PlanBlock(n, plan));
        if (matrix.IsSteady())
        {
            ++steadyBlocks;
            zsp::GainPiece pieces[DiagonalSignalMatrix::kMaxBlockPieces];
            for (unsigned int c = 0; c < 3; ++c)
            {
                matrix.GetChannelPieces(c, plan, pieces);
                float const gain = matrix.IsInletActive(c) ? static_cast<float>(matrix.GetCurrentGain(c)) : 0.0f;
                for (unsigned int p = 0; p < plan.numPieces; ++p)
                {
                    EXPECT_EQ(pieces[p].start, gain) << "block " << b << " channel " << c << " piece " << p;
                    EXPECT_EQ(pieces[p].end, gain) << "block " << b << " channel " << c << " piece " << p;
                }
            }
        }
        matrix.FinishBlock(plan);
        if (b == 8 || b == 16 || b == 25)
        {
            EXPECT_TRUE(matrix.IsSteady()) << b;
        }
    }
    EXPECT_GT(steadyBlocks, 30);
}
