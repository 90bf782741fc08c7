/*
 * Checks how the base panner reacts to its interaural delay settings, without rendering any audio.
 * A recording subclass replaces the position update with a log, so each test changes a setting and
 * then reads which sources were re-evaluated and with what immediateness. A counting listener
 * separately shows when the latency is announced. The tests clear the log before each step they
 * measure, so that earlier updates are not counted.
 */
#include "pan/VortaBinauralPanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Vorta::BinauralPanning;
using Itd = Vorta::InterauralTimeDifference;

// Records every position update; exposes the ITD settings the base keeps.
class RecordingBinaural : public BinauralPanning
{
public:
    explicit RecordingBinaural(unsigned int n) : BinauralPanning(n, Type::Binaural) {}
    void Process(zsp::AudioBufferBase<float>&, zsp::AudioBufferBase<float> const&) override {}
    void ProcessAdding(zsp::AudioBufferBase<float>&, zsp::AudioBufferBase<float> const&) override {}
    // Overriding this hook makes re-evaluation visible: the base's setters arrive here once per
    // source, and the position is dropped because only index, order and immediateness are checked.
    void updateSourcePosition(unsigned int index, zsp::Point3 const&, zsp::Immediateness const& how) override
    {
        updates.push_back({index, how});
    }
    // Reads the radius from the settings object itself, so a test can tell that it stays in step
    // with the base's own getter.
    double settingsRadius() const { return itdSettings().GetListenerHeadRadius(); }

    struct Update
    {
        unsigned int index;
        zsp::Immediateness how;
    };
    std::vector<Update> updates;
};

class CountingListener : public zsp::AudioProcessorBase::LatencyListener
{
public:
    void LatencyChanged(zsp::AudioProcessorBase const&) override { ++count; }
    int count = 0;
};

TEST(BinauralPanning, DefaultsAndOutletTexts)
{
    RecordingBinaural pan(3);
    EXPECT_EQ(pan.GetNumOutputs(), 2u);
    EXPECT_EQ(pan.GetItdType(), Itd::Type::Measurement);
    EXPECT_EQ(pan.GetItdLatencyMode(), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(pan.GetListenerHeadRadius(), 8.75);
    EXPECT_EQ(pan.settingsRadius(), 8.75);

    zsp::PatchCordType const single(zsp::PatchCordType::kOneCordPerChannel);
    zsp::PatchCordType const multi(zsp::PatchCordType::kMultichannelCord);
    EXPECT_EQ(pan.GetOutletDescription(0, single), zsp::String("left"));
    EXPECT_EQ(pan.GetOutletDescription(1, single), zsp::String("right"));
    EXPECT_EQ(pan.GetOutletDescription(2, single), zsp::String("dumpout"));
    // One multichannel cord carries both ears, so the dumpout moves up from outlet 2 to outlet 1,
    // and indices past it still read as dumpout.
    EXPECT_EQ(pan.GetOutletDescription(0, multi), zsp::String("2 channels (left / right)"));
    EXPECT_EQ(pan.GetOutletDescription(1, multi), zsp::String("dumpout"));
    EXPECT_EQ(pan.GetOutletDescription(2, multi), zsp::String("dumpout"));
    // A cord type that is neither of the two named values gets no channel text, even for outlet 0.
    EXPECT_EQ(pan.GetOutletDescription(0, zsp::PatchCordType(7)), zsp::String("dumpout"));
}

// A new radius re-evaluates every source at once, ramped (the interaural delays follow the head
// now, not at each source's next move, so that a state sent back in any order is the same
// scene); the radius in use again changes nothing.
TEST(BinauralPanning, HeadRadiusIsClampedAndReEvaluatesTheSourcesWhenItChanges)
{
    RecordingBinaural pan(2);
    pan.updates.clear();
    struct Case
    {
        double given, stored;
        bool changes;
    };
    // The order matters, since each case starts from the radius the previous one left. NaN is
    // stored as 1.0 and reports no change only because -3.0 was clamped to 1.0 just before it;
    // infinity has no upper limit to meet and is kept.
    for (Case const c : {Case{0.5, 1.0, true}, Case{12.0, 12.0, true}, Case{12.0, 12.0, false},
                         Case{-3.0, 1.0, true}, Case{std::numeric_limits<double>::quiet_NaN(), 1.0, false},
                         Case{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true}})
    {
        pan.updates.clear();
        pan.SetListenerHeadRadius(c.given);
        EXPECT_EQ(pan.GetListenerHeadRadius(), c.stored) << c.given;
        EXPECT_EQ(pan.settingsRadius(), c.stored) << c.given;
        // ASSERT ends the test on a wrong count, before the loop below checks the entries one by
        // one.
        ASSERT_EQ(pan.updates.size(), c.changes ? 2u : 0u) << c.given;
        for (unsigned int i = 0; i < pan.updates.size(); ++i)
        {
            EXPECT_EQ(pan.updates[i].index, i);
            EXPECT_EQ(pan.updates[i].how, zsp::Immediateness::Ramped);
        }
    }
}

TEST(BinauralPanning, ItdSettingsReEvaluateOnlyOnChange)
{
    RecordingBinaural pan(2);
    CountingListener listener;
    pan.AddLatencyListener(&listener);
    pan.updates.clear();

    // Both values are the defaults, so neither call may re-pan or announce a latency.
    pan.SetItdType(Itd::Type::Measurement);
    pan.SetItdLatencyMode(Itd::LatencyMode::FixedLatency);
    EXPECT_TRUE(pan.updates.empty());
    EXPECT_EQ(listener.count, 0);

    pan.SetItdType(Itd::Type::Woodworth);
    ASSERT_EQ(pan.updates.size(), 2u);
    EXPECT_EQ(pan.updates[0].index, 0u);
    EXPECT_EQ(pan.updates[1].index, 1u);
    EXPECT_EQ(pan.updates[1].how, zsp::Immediateness::Ramped);
    // Changing the type moves the delays but not the reported latency; only the mode change
    // further down raises the count to 1.
    EXPECT_EQ(listener.count, 0);

    pan.updates.clear();
    pan.SetItdLatencyMode(zsp::String("nolatency"));
    EXPECT_EQ(pan.GetItdLatencyMode(), Itd::LatencyMode::NoLatency);
    EXPECT_EQ(pan.updates.size(), 2u);
    EXPECT_EQ(listener.count, 1);

    // An unknown keyword throws and changes nothing.
    EXPECT_EQ(PanTest::thrownMessage([&] { pan.SetItdType(zsp::String("foo")); }, "VortaInterauralTimeDifference"),
              "invalid ITD type : \"foo\"");
    EXPECT_EQ(pan.GetItdType(), Itd::Type::Woodworth);
    // The listener is declared after the panner and so destroyed first; detaching it keeps the
    // panner from outliving a listener it still refers to.
    pan.RemoveLatencyListener(&listener);
}

} // namespace
