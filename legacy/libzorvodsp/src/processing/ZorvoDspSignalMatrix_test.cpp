#include "processing/ZorvoDspSignalMatrix.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

// Drives a block with constant inputs (input i holds i + 1) in blocks of `blockSize`.
struct MatrixRun {
    MatrixRun(SignalProcessing& block, uint32_t frames, uint32_t blockSize = 512) : out(block.GetNumOutputs()) {
        const uint32_t ni = block.GetNumInputs(), no = block.GetNumOutputs();
        std::vector<std::vector<float>> in(ni, std::vector<float>(frames));
        for (uint32_t i = 0; i < ni; ++i) std::fill(in[i].begin(), in[i].end(), static_cast<float>(i + 1));
        for (auto& channel : out) channel.assign(frames, -7.0f);
        std::vector<const float*> ip(ni);
        std::vector<float*> op(no);
        for (uint32_t start = 0; start < frames; start += blockSize) {
            const uint32_t n = std::min(blockSize, frames - start);
            for (uint32_t i = 0; i < ni; ++i) ip[i] = in[i].data() + start;
            for (uint32_t j = 0; j < no; ++j) op[j] = out[j].data() + start;
            block.Perform(op.data(), ip.data(), n, 0, 0, 0);
        }
    }
    std::vector<std::vector<float>> out;
};

void connectAll(SignalProcessing& block) {
    std::vector<int16_t> flags(block.GetNumInputs() + block.GetNumOutputs(), 1);
    block.SetConnections(flags.data());
}

TEST(LegacySignalMatrix, ImmediateGainsAndThresholds) {
    SignalMatrix matrix(2, 3);
    connectAll(matrix);
    for (const auto& channel : MatrixRun(matrix, 100).out)
        for (float v : channel) EXPECT_EQ(v, 0.0f);  // a new matrix mixes nothing

    matrix.SetGain(0, 1, 1.0f, true);
    matrix.SetGain(1, 2, 0.00005f, true);  // too small to hear: adds nothing
    matrix.SetGain(1, 0, 0.0002f, true);   // adds
    const auto out = MatrixRun(matrix, 100).out;
    EXPECT_EQ(out[1][0], 1.0f);
    EXPECT_EQ(out[1][99], 1.0f);
    EXPECT_EQ(out[2][50], 0.0f);
    EXPECT_FLOAT_EQ(out[0][50], 0.0004f);

    // Non-finite gains are ignored.
    matrix.SetGain(0, 1, std::numeric_limits<float>::quiet_NaN(), true);
    matrix.SetAllGains(std::numeric_limits<float>::infinity(), true);
    EXPECT_EQ(MatrixRun(matrix, 10).out[1][9], 1.0f);

    const float row[] = {0.5f, 0.0f, 2.0f};
    matrix.SetInputGains(1, row, true);
    const auto mixed = MatrixRun(matrix, 10).out;
    EXPECT_EQ(mixed[0][3], 1.0f);  // input 1 (value 2) x 0.5
    EXPECT_EQ(mixed[2][3], 4.0f);
    EXPECT_EQ(matrix.GetGains()[5], 2.0f);
}

TEST(LegacySignalMatrix, SegmentsReachTheTarget) {
    SignalMatrix matrix(1, 1);
    matrix.Prepare(44100.0f, 512, true);
    connectAll(matrix);
    EXPECT_EQ(matrix.GetSegmentLength(), 1323);
    matrix.SetGain(0, 0, 1.0f, false);
    for (uint32_t blockSize : {512u, 64u, 1u}) {
        SignalMatrix m(1, 1);
        m.Prepare(44100.0f, 512, true);
        connectAll(m);
        m.SetGain(0, 0, 1.0f, false);
        const auto out = MatrixRun(m, 3000, blockSize).out[0];
        // The running segment finishes at 0, the next one moves on a line to 1, then 1 exactly.
        for (uint32_t t = 0; t < 1323; ++t) ASSERT_EQ(out[t], 0.0f) << t;
        for (uint32_t t = 1323; t < 2646; ++t)
            ASSERT_NEAR(out[t], static_cast<float>(t - 1322) / 1323.0f, 2e-3f) << blockSize << " " << t;
        EXPECT_NEAR(out[2645], 1.0f, 1e-5f);
        for (uint32_t t = 2646; t < 3000; ++t) ASSERT_EQ(out[t], 1.0f) << t;
    }

    // A ramp time of 0: one-sample segments, a target applies one sample after the next boundary.
    EXPECT_EQ(matrix.SetRampTime(0.0f), 1);
    EXPECT_EQ(matrix.SetRampTime(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_EQ(matrix.SetRampTime(-5.0f), 1);
    EXPECT_EQ(matrix.SetRampTime(10.0f), 441);
    matrix.SetRampTime(0.0f);
    matrix.SetGain(0, 0, 0.25f, false);
    const auto out = MatrixRun(matrix, 4).out[0];
    EXPECT_EQ(out[0], 0.0f);  // the running one-sample segment still holds 0
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[3], 0.25f);

    // A rate change keeps the segment's duration.
    matrix.SetRampTime(30.0f);
    matrix.SetSamplerate(88200.0f);
    EXPECT_EQ(matrix.GetSegmentLength(), 2646);
}

TEST(LegacySignalMatrix, StaticGains) {
    StaticSignalMatrix matrix(2, 2);
    connectAll(matrix);
    Matrix<float> gains(3, 3);  // larger than needed: its own stride is used
    gains(0, 0) = 1.0f;
    gains(0, 1) = 0.00005f;
    gains(1, 1) = 0.5f;
    gains(1, 0) = -1.0f;
    gains(2, 2) = 9.0f;
    matrix.SetMatrix(gains);
    const auto out = MatrixRun(matrix, 16).out;
    EXPECT_EQ(out[0][7], -1.0f);  // 1 x 1 + 2 x -1
    EXPECT_EQ(out[1][7], 1.0f);   // 2 x 0.5; the inaudible gain adds nothing

    // Unconnected outputs are left as they are.
    const int16_t flags[] = {1, 1, 1, 0};
    matrix.SetConnections(flags);
    const auto partly = MatrixRun(matrix, 4).out;
    EXPECT_EQ(partly[1][0], -7.0f);
}

}  // namespace
}  // namespace legacy::zorvodsp
