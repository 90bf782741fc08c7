// Data input channels: spectra from the ring, FFT frames and analysis frames handed in.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frames/data_frame_ana.h"
#include "frames/fft_frame.h"
#include "globals/globals.h"
#include "modules/canal_data.h"
#include "tmx/exceptions.h"

namespace {

// The channel factories read these settings while constructing, so a test that needs other values
// changes g after this constructor and before it creates the channel. The half spectrum of 1024
// points has 513 bins.
struct DataInput {
    Globals g{0, nullptr};
    DataInput() {
        g.channelCount = 1;
        g.canal1.sampleRate = 44100;
        g.canal1.windowSamples = 1024;
        g.analysis1.fftSize = 1024;
    }
};

}  // namespace

TEST(DataInput, SpectraFromTheRingAdvanceByTheirOwnStep) {
    for (bool centreOnStart : {true, false}) {
        DataInput d;
        d.g.canal1.centreOnStart = centreOnStart;
        std::unique_ptr<Module_Canal_Data_Mem> in(new_canal_data_mem(&d.g, &d.g.canal1, &d.g.analysis1, 0, 0));
        // The step is an eighth of the window, 1024 / 8. The starting position lies one step early
        // because run advances before it stamps the frame: -128 becomes 0, and -640 becomes -512,
        // which puts the window's centre at -0.5.
        EXPECT_EQ(in->hopLength, 128.0f);
        // Half of 1023 is 511.5, rounded to even: 512.
        EXPECT_EQ(in->position, centreOnStart ? -640 : -128);
        EXPECT_EQ(d.g.framesRequested[0], 128);
        // 513 complex bins stored as pairs of floats make 1026 values, the size of one whole
        // frame.
        EXPECT_EQ(d.g.inputRing[0].size(), 1026u);
        for (int i = 0; i < 1026; ++i) d.g.inputRing[0][static_cast<std::size_t>(i)] = static_cast<float>(i);
        // The library clears the request when it feeds whole spectra; the times still move.
        d.g.framesRequested[0] = 0;
        ASSERT_EQ(in->run(true), 0);
        const double start = centreOnStart ? -640 : -128;
        // The time is that of the window's centre, 511.5 samples after its start. Not centred on
        // the start this gives (511.5 - 128 + 128) / 44100, about 11.6 ms.
        EXPECT_DOUBLE_EQ(in->mOut->fhead.mInTime, (511.5 + start + 128) / 44100.0);
        EXPECT_EQ(in->mOut->fhead.mHop, 128.0);
        EXPECT_EQ(in->mOut->mBD[1025], 1025.0f);
        ASSERT_EQ(in->run(true), 0);
        EXPECT_DOUBLE_EQ(in->mOut->fhead.mInTime, (511.5 + start + 256) / 44100.0);
        EXPECT_FALSE(in->mOut->fhead.mEndOfStream);
        // The end mark travels in the header of the frame produced after inputEnded is set; the
        // frame before it must not carry the mark.
        d.g.inputEnded = true;
        in->run(true);
        EXPECT_TRUE(in->mOut->fhead.mEndOfStream);
    }
}

TEST(DataInput, FrameChannelsWaitTakeAndEnd) {
    DataInput d;
    std::unique_ptr<ICanalFftFrame> in(new_canal_specdata(&d.g, 0, 0, &d.g.canal1));
    EXPECT_FALSE(in->is_forward());
    // With an empty frame list and no end announced the channel reports 1, so the caller can hand
    // in a frame and run it again.
    EXPECT_EQ(in->run(true), 1);
    FftFrame handed(1026, FloatAllocator());
    handed.mBD[3] = 7.0f;
    // This hop must not survive: the channel stamps the frame with the globals' frameHop, 256,
    // instead.
    handed.fhead.mHop = 99;
    d.g.inputFrameLists[0].resize(1);
    d.g.inputFrameLists[0][0] = &handed;
    d.g.frameHop = 256;
    EXPECT_EQ(in->run(true), 0);
    EXPECT_EQ(in->mOut->mBD[3], 7.0f);
    EXPECT_EQ(in->mOut->fhead.mHop, 256.0);
    // Clearing the entry marks the frame as taken, so the next run cannot deliver it twice. The
    // frame itself still belongs to the caller.
    EXPECT_EQ(d.g.inputFrameLists[0][0], nullptr);
    // An analysis frame handed to the FFT frame channel is refused with its class.
    DataFrameAna wrong(1026, AMPFREQ, FloatAllocator());
    d.g.inputFrameLists[0][0] = &wrong;
    try {
        in->run(true);
        FAIL();
    } catch (const tmx_2_99_122::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("frame tag not supported 1"), std::string::npos);
    }
    // The refused frame is taken out by hand, so that the next run meets an empty entry together
    // with the end of the input and returns -1.
    d.g.inputFrameLists[0][0] = nullptr;
    d.g.inputEnded = true;
    EXPECT_EQ(in->run(true), -1);
    EXPECT_TRUE(in->mOut->fhead.mEndOfStream);
    EXPECT_THROW(in->connect(nullptr), tmx_2_99_122::InternalError);
}

TEST(DataInput, AnalysisStepsFoldIntoOne) {
    const int N = 16;  // 9 bins
    const double sr = 44100;
    DataInput d;
    d.g.analysis1.fftSize = N;
    d.g.canal1.windowSamples = N;
    std::unique_ptr<ICanalDataFrame> in(new_canal_analysisdata(&d.g, 0, 0, &d.g.canal1));
    // Bins lie 44100 / 16 = 2756.25 Hz apart, so an offset of 0.01 raises each frequency by about
    // 27.6 Hz. The list holds bare pointers, and the returned owner must outlive the run.
    auto frame = [&](double displacement, double offset) {
        auto f = std::make_unique<DataFrameAna>(N + 2, AMPFREQ, FloatAllocator());
        f->fhead.mDisplacement = displacement;
        for (int b = 0; b < f->mFre.size(); ++b) f->mFre[b] = static_cast<float>((b + offset) * sr / N);
        for (int b = 0; b < f->mAmp.size(); ++b) f->mAmp[b] = 1.0f;
        return f;
    };
    auto& list = d.g.inputFrameLists[0];
    auto first = frame(128, 0.0);
    list.resize(1);
    list[0] = first.get();
    ASSERT_EQ(in->run(true), 0);  // the first frame is taken as it is

    // Two steps of 128 fold into one of 256; per bin the displacement-weighted mean frequency.
    auto older = frame(128, 0.01);
    auto newest = frame(128, 0.03);
    list.resize(2);
    list[0] = older.get();
    list[1] = newest.get();
    ASSERT_EQ(in->run(true), 0);
    EXPECT_EQ(in->mOut->fhead.mDisplacement, 256.0);
    ASSERT_EQ(in->mOut->mFre.size(), N / 2 + 1);
    // The mean offset is (128 * 0.01 + 128 * 0.03) / 256 = 0.02. The loop stops before the last
    // bin, at half the sample rate, which is left out of this comparison.
    for (int b = 0; b + 1 < N / 2 + 1; ++b)
        EXPECT_NEAR(in->mOut->mFre[b], (b + 0.02) * sr / N, 1e-2) << b;
    EXPECT_EQ(list[0], nullptr);

    // A total displacement of 0 keeps the newest frame's frequencies.
    auto older0 = frame(-128, 0.01);
    auto newest0 = frame(128, 0.03);
    list.resize(2);
    list[0] = older0.get();
    list[1] = newest0.get();
    ASSERT_EQ(in->run(true), 0);
    EXPECT_EQ(in->mOut->fhead.mDisplacement, 0.0);
    // A weighted mean would divide by -128 + 128 = 0 here. The frequencies are copied instead, so
    // they are compared exactly and the last bin is included.
    for (int b = 0; b < N / 2 + 1; ++b) EXPECT_EQ(in->mOut->mFre[b], newest0->mFre[b]) << b;
}
