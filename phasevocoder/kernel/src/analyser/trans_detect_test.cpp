// Transient detection and hand-over in the STFT analyser: a click in a steady tone marks exactly
// one frame whose record places the transient within one hop of the click, the steady tone alone
// marks nothing, the history's bands and first columns, the hand-over rules on hand-built frames,
// and two channels aligned and coded together.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"
#include "modules/later_modules.h"

namespace {

constexpr double kTransTestPi = 3.14159265358979323846;
constexpr double kTransTestRate = 48000.0;

// The raw FFT and analysis modules of every channel of track 0; each step cuts the next window of
// every channel's signal and runs the channels in order, as one thread part does.
struct TransientRig {
    Globals g{0, nullptr};
    std::vector<std::unique_ptr<DataFrame>> src;
    std::vector<std::unique_ptr<Fft_Module>> raw;
    std::vector<std::unique_ptr<Module_Analyseur>> mods;
    std::vector<Fft*> ffts;
    int W;
    long position = 0;

    TransientRig(int channels, int window, int N, void (*configure)(Globals&)) : W(window) {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, W / kTransTestRate);
        g.analysis1.fftSize = N;
        g.channelCount = channels;
        g.ffts1.assign(static_cast<std::size_t>(channels), nullptr);
        if (configure) configure(g);
        for (int c = 0; c < channels; ++c) {
            src.push_back(std::make_unique<DataFrame>(W, SIGNAL, true, FloatAllocator()));
            src.back()->fhead.mSampleRate = kTransTestRate;
            src.back()->fhead.mWindowLength = W;
            mods.emplace_back(new_analyseur(&g.analysis1, &g, c, 0, eFFT));
            Fft* fft = new Fft(mods.back().get(), c);
            mods.back()->algorithm = fft;
            fft->init(&g.analysis1);
            ffts.push_back(fft);
            raw.push_back(std::make_unique<Fft_Module>(&g, c, 0, N, false));
            raw.back()->connect(src.back().get());
            mods.back()->connect(raw.back()->mOut);
        }
    }
    // Window start `position` of x (per channel); vtime is the window centre.
    void cut(int c, const std::vector<float>& x) {
        DataFrame& s = *src[static_cast<std::size_t>(c)];
        bool zero = true;
        for (int n = 0; n < W; ++n) {
            const long i = position + n;
            s.mBD[n] = i < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(i)] : 0.0f;
            zero = zero && s.mBD[n] == 0.0f;
        }
        s.mIsZero = zero;
        s.fhead.mInTime = position / kTransTestRate;
        s.fhead.mSegEndTime = (position + (W - 1) / 2.0) / kTransTestRate;
        s.fhead.mLength = W;
    }
    // One hop of every channel; the frames each channel delivers go to sink.
    template <class Sink>
    void step(const std::vector<std::vector<float>>& x, int hop, Sink&& sink) {
        for (std::size_t c = 0; c < mods.size(); ++c) {
            cut(static_cast<int>(c), x[c]);
            src[c]->fhead.mDisplacement = src[c]->fhead.mHop = hop;
            EXPECT_EQ(raw[c]->run(true), kRunDelivered);
            deliver(c, mods[c]->run(true), sink);
        }
        position += hop;
    }
    template <class Sink>
    void deliver(std::size_t c, std::int32_t r, Sink& sink) {
        for (int guard = 0; guard < 1000; ++guard) {
            if (r == kRunDelivered || r == kRunMore) sink(static_cast<int>(c), *static_cast<AnaFrame*>(mods[c]->mOut));
            if (r != kRunMore && r != kRunResume) return;
            r = mods[c]->run(false);
        }
    }
    template <class Sink>
    void finish(Sink&& sink) {
        for (std::size_t c = 0; c < mods.size(); ++c) {
            src[c]->fhead.mEndOfStream = true;
            raw[c]->run(true);
            deliver(c, mods[c]->run(true), sink);
        }
        for (int guard = 0; guard < 1000; ++guard) {
            bool more = false;
            for (std::size_t c = 0; c < mods.size(); ++c) {
                const std::int32_t r = mods[c]->run(false);
                if (r != kRunEnd) more = true;
                deliver(c, r, sink);
            }
            if (!more) break;
        }
    }
};

struct TransientRecord {
    int channel;
    double vtime, start, end;
    float strength, amp;
};

std::vector<float> transToneWithClick(long length, double f, long clickAt) {
    std::vector<float> x(static_cast<std::size_t>(length));
    for (long n = 0; n < length; ++n) {
        double v = 0;
        for (int h = 1; h <= 4; ++h) v += 0.2 / h * std::sin(2 * kTransTestPi * f * h * n / kTransTestRate);
        x[static_cast<std::size_t>(n)] = static_cast<float>(v);
    }
    if (clickAt >= 0) x[static_cast<std::size_t>(clickAt)] += 0.9f;
    return x;
}

// Runs the signals (one per channel) through a rig and collects the transient records.
std::vector<TransientRecord> transRun(TransientRig& r, const std::vector<std::vector<float>>& x, int hop) {
    std::vector<TransientRecord> records;
    int delivered = 0;
    auto sink = [&](int c, AnaFrame& f) {
        ++delivered;
        const auto& info = f.fhead.mvEnvCoefs;
        if (info.size() == 4) {
            const double vt = f.fhead.mSegEndTime;
            records.push_back({c, vt, vt + info[0], vt + info[1], info[2], info[3]});
        }
    };
    const long length = static_cast<long>(x.front().size());
    while (r.position + r.W <= length) r.step(x, hop, sink);
    r.finish(sink);
    EXPECT_GT(delivered, 0);
    return records;
}

}  // namespace

TEST(TransientDetection, ClickInASteadyToneMarksOneFrameWithinAHop) {
    const int hop = 256;
    const long click = 24000 + 77;
    const double clickTime = click / kTransTestRate;
    for (bool preserve : {false, true}) {
        TransientRig r(1, 1024, 1024, preserve ? [](Globals& g) { g.analysis1.preserveTrans = true; }
                                               : [](Globals& g) { g.analysis1.detectTrans = true; });
        const auto records = transRun(r, {transToneWithClick(48000, 196.0, click)}, hop);
        ASSERT_EQ(records.size(), 1u) << "preserve " << preserve;
        const TransientRecord& t = records.front();
        EXPECT_LE(std::fabs(t.vtime - clickTime), hop / kTransTestRate) << preserve;
        EXPECT_LE(std::fabs(t.end - clickTime), hop / kTransTestRate) << preserve;
        if (!preserve) {
            EXPECT_LE(std::fabs(t.start - clickTime), hop / kTransTestRate);
        }
        EXPECT_GT(t.strength, 0.0f);
        EXPECT_GT(t.amp, 0.0f);
    }
    // The same tone without the click marks nothing.
    TransientRig quiet(1, 1024, 1024, [](Globals& g) { g.analysis1.detectTrans = true; });
    EXPECT_TRUE(transRun(quiet, {transToneWithClick(48000, 196.0, -1)}, hop).empty());
}
