// The data output channel: tagged records per kind, their reuse, and transient regions.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "globals/globals.h"
#include "modules/ocanal_data.h"
#include "modules/testing_modules.h"

using namespace tmx_2_99_122;

namespace {

// Feeds one output module, for channel 0, from a frame that the tests fill by hand, and reads the
// results back from the queue in g. Members are destroyed in reverse order, so the module goes
// first, while the frame and the Globals it was given still exist.
struct DataOutput {
    Globals g{0, nullptr};
    DataFrameAna frame{18, AMPFREQ, FloatAllocator()};
    std::unique_ptr<Ocanal_Data_Mem> out;
    DataOutput() {
        g.channelCount = 1;
        frame.fhead.mSampleRate = 16000;
        frame.fhead.mInTime = 0.5;
        out.reset(new_ocanal_data_mem(&g, 0));
        out->connect(&frame);
    }
    // Coefficient i holds i + 1, so a value found in a record shows which index it was copied
    // from.
    void coefs(int kind, int n) {
        frame.fhead.mEnvCoefKind = kind;
        frame.fhead.mvEnvCoefs.resize(n);
        for (int i = 0; i < n; ++i) frame.fhead.mvEnvCoefs[i] = static_cast<float>(i + 1);
    }
    std::vector<std::uint32_t> tags() const {
        std::vector<std::uint32_t> t;
        for (IODataTag* r : g.outputQueue) t.push_back(r->tag);
        return t;
    }
};

}  // namespace

// Each row pairs a coefficient kind and count with the tags expected in queue order: kind 6 yields
// a record for 7 values but none for 3, and kind 1 none for 3 but one for 4.
TEST(DataOutput, RecordsPerKind) {
    struct Case {
        int kind, values;
        std::vector<std::uint32_t> tags;
    } cases[] = {{5, 7, {3, 3}}, {6, 7, {2}}, {6, 3, {}}, {1, 3, {}}, {1, 4, {6}}, {0, 0, {1}}};
    for (const Case& c : cases) {
        // A fresh fixture per row keeps the records of earlier rows out of the comparison.
        DataOutput d;
        EXPECT_TRUE(d.g.memoryOutput);
        EXPECT_TRUE(d.g.dataOutput);
        d.coefs(c.kind, c.values);
        EXPECT_EQ(d.out->run(true), 0);
        EXPECT_EQ(d.tags(), c.tags) << c.kind << " " << c.values;
    }
    DataOutput d;
    d.coefs(5, 7);
    d.out->run(true);
    // Kind 5 queued two records. The second starts at coefficient 3, so values[0] is 3 + 1 = 4 and
    // values[2] is 5 + 1 = 6.
    auto* second = static_cast<FormantInfoTagged*>(d.g.outputQueue.back());
    EXPECT_EQ(second->values[0], 4.0f);
    EXPECT_EQ(second->values[2], 6.0f);
    EXPECT_EQ(second->time, 0.5);
}

TEST(DataOutput, UnsetVoicingFrequencyIsDeliveredAsZero) {
    DataOutput d;
    d.g.outputFormat = 8;
    d.frame.fhead.mVUF = -4.0;
    d.out->run(true);
    // Must be an ASSERT: the cast below is valid only for a front record of this kind.
    ASSERT_EQ(d.tags(), (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(static_cast<VufInfoTagged*>(d.g.outputQueue.front())->vuf, 0.0f);
}

TEST(DataOutput, EndOfDataQueuesNothing) {
    DataOutput d;
    d.frame.fhead.mEndOfStream = true;
    EXPECT_EQ(d.out->run(true), -1);
    EXPECT_TRUE(d.g.outputQueue.empty());
}

TEST(DataOutput, RecycledRecordsAreReused) {
    DataOutput d;
    d.frame.mAmp[2] = 0.75f;
    d.out->run(true);
    IODataTag* first = d.g.outputQueue.front();
    d.g.outputQueue.recycleFront();  // the caller consumed it
    d.frame.mAmp[2] = 0.5f;
    d.out->run(true);
    // The same address shows that the recycled record was taken again; the amplitude 0.5 below,
    // instead of 0.75, shows that it was also refilled.
    EXPECT_EQ(d.g.outputQueue.front(), first);
    EXPECT_FALSE(d.g.outputQueue.isLocked());
    EXPECT_EQ(static_cast<AmPhFrSpecInfoTagged*>(first)->amplitudes[2], 0.5f);
    d.out->reset();
    EXPECT_TRUE(d.g.outputQueue.empty());
}

TEST(DataOutput, WholeFramesAndTransientRegions) {
    {
        DataOutput d;
        // Set before a second module is built, because the fixture's own module was constructed
        // without the flag.
        d.g.wholeFrameOutput = true;
        Ocanal_Data_Mem whole(&d.g, 0);
        whole.connect(&d.frame);
        EXPECT_EQ(whole.dataFramePool.size(), 10);
        d.frame.mBD[4] = 3.0f;
        whole.run(true);
        ASSERT_EQ(d.tags(), (std::vector<std::uint32_t>{8}));
        EXPECT_EQ(static_cast<DataFrameTagged*>(d.g.outputQueue.front())->frame.mBD[4], 3.0f);
    }
    {
        // Peaks 0..3 with the last two flagged: one region open at the end of the peak list,
        // closed at the last position - 0.5.
        DataOutput d;
        d.g.transientOutputMode = 4;
        d.coefs(1, 4);
        d.frame.mPeakBins.resize(4);
        d.frame.mRegionBounds2.resize(5);
        d.frame.mTransMask.resize(9);
        for (int i = 0; i < 4; ++i) d.frame.mPeakBins[i] = i;
        // The bounds are 0, 2, 4, 6, 8, one more than there are peaks. The flagged peaks 2 and 3
        // therefore span bounds[2] = 4 to bounds[4] = 8.
        for (int i = 0; i < 5; ++i) d.frame.mRegionBounds2[i] = 2 * i;
        d.frame.mTransMask[2] = true;
        d.frame.mTransMask[3] = true;
        d.frame.fhead.mSegEndTime = 1.0;
        d.out->run(true);
        ASSERT_EQ(d.tags(), (std::vector<std::uint32_t>{6}));
        const ExtTransientInfoStorage& s = static_cast<TransientInfoTagged*>(d.g.outputQueue.front())->info;
        EXPECT_EQ(s.startTime, 2.0);
        EXPECT_EQ(s.endTime, 3.0);
        ASSERT_EQ(s.regions.rows(), 1);
        // Converts a bin position to Hz: N amplitudes belong to a transform of 2N - 2 points.
        const double scale = 16000.0 / (2.0 * d.frame.mAmp.size() - 2.0);
        EXPECT_FLOAT_EQ(s.regions(0, 0), static_cast<float>((4 - 0.5) * scale));
        EXPECT_FLOAT_EQ(s.regions(0, 1), static_cast<float>((8 - 0.5) * scale));
    }
}
