// The synthesis module driven directly with frames built here: placement, decoding of every
// encoding back to the analysed signal, emission of whole segments with their time map, phase
// randomisation and its compensation table.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"

namespace {

constexpr double kSynthTestRate = 48000.0;

// A synthesis module of one channel behind an input frame of FFT size N, windows of W samples.
struct SynthRig {
    Globals g{0, nullptr};
    DataFrame in;
    std::unique_ptr<Module_Synthese> s;
    int W, N;

    SynthRig(int w, int n, const std::function<void(Globals&)>& configure = {}, int channels = 1)
        : in(n + 2, TMX_COMPLEX, true, FloatAllocator()), W(w), N(n) {
        BPF& bp = g.breakPoints[BP_WINDOW1];
        bp.clear();
        bp.push_back(0.0, W / kSynthTestRate);
        g.analysis1.fftSize = N;
        g.channelCount = channels;
        if (configure) configure(g);
        in.fhead.mSampleRate = kSynthTestRate;
        in.fhead.mWindowLength = W;
        s.reset(static_cast<Module_Synthese*>(new_synthetiseur(&g, 0)));
        s->connect(&in);
    }

    // Header of the frame centred at input sample c, the previous one hop samples before.
    void header(double c, double hop, double dilation = 1.0) {
        FrameHeader& h = in.fhead;
        h.origTimes.resize(2);
        h.origTimes[0] = (c - hop) / kSynthTestRate;
        h.origTimes[1] = c / kSynthTestRate;
        h.mvDilation.resize(1);
        h.mvDilation[0] = dilation;
        h.mvTransp.resize(2);
        h.mvTransp[0] = h.mvTransp[1] = 1.0;
        h.mHop = h.mDisplacement = hop;
        h.mSegEndTime = h.mInTime = c / kSynthTestRate;
        h.mLength = W;
        h.mWindowLength = W;
    }

    // Runs the module for the current input frame and appends what it emits.
    void step(std::vector<float>& out, bool newFrame = true) {
        int status = s->run(newFrame);
        for (;;) {
            if ((status == kRunDelivered || status == kRunMore) && s->mOut->fhead.mLength > 0)
                out.insert(out.end(), s->mOut->mBD.data(), s->mOut->mBD.data() + s->mOut->fhead.mLength);
            if (status != kRunMore) break;
            status = s->run(false);
        }
        lastStatus = status;
    }
    void finish(std::vector<float>& out) {
        in.fhead.mEndOfStream = true;
        step(out);
        for (int guard = 0; lastStatus != kRunEnd && guard < 1000; ++guard) step(out, false);
    }
    int lastStatus = 0;
};

// The test signal: three steady sinusoids at frequencies between bins.
double synthTestSignal(double n) {
    return 0.5 * std::cos(2 * M_PI * 1031.25 * n / kSynthTestRate + 0.3) +
           0.3 * std::cos(2 * M_PI * 2980.0 * n / kSynthTestRate - 1.1) +
           0.1 * std::cos(2 * M_PI * 7777.7 * n / kSynthTestRate + 2.0);
}

// Spectrum (N/2 + 1 bins) of the Hann-windowed signal around input position c (the centre of an
// even window lies half a sample after its frame position), phases referenced to the window
// centre, by a direct DFT.
std::vector<std::complex<double>> synthTestSpectrum(double c, int W, int N) {
    std::vector<std::complex<double>> X(static_cast<std::size_t>(N / 2 + 1));
    const double mid = (W - 1) / 2.0;
    std::vector<double> xw(static_cast<std::size_t>(W));
    for (int m = 0; m < W; ++m)
        xw[static_cast<std::size_t>(m)] = (0.5 - 0.5 * std::cos(2 * M_PI * m / (W - 1))) * synthTestSignal(c + m - mid);
    for (int k = 0; k <= N / 2; ++k) {
        std::complex<double> sum;
        for (int m = 0; m < W; ++m) sum += xw[static_cast<std::size_t>(m)] * std::polar(1.0, -2 * M_PI * k * (m - mid) / N);
        X[static_cast<std::size_t>(k)] = sum;
    }
    return X;
}

double synthTestPrincarg(double x) {
    return x - 2 * M_PI * std::nearbyint(x / (2 * M_PI));
}

}  // namespace

TEST(SynthesisModule, ConstructionSettings) {
    // "-icps" channel lists: no list with one channel stays empty, two channels take 0 and 1, a
    // channel beyond the count is refused.
    SynthRig one(256, 256, [](Globals& g) { g.params.icpsFrequency = 1000; });
    EXPECT_TRUE(one.s->mIcpsChannels.empty());
    EXPECT_EQ(one.s->mIcpsBins, 0);
    SynthRig two(256, 256, [](Globals& g) { g.params.icpsFrequency = 1000; }, 2);
    EXPECT_EQ(two.s->mIcpsChannels, (std::vector<int>{0, 1}));
    EXPECT_EQ(two.s->mIcpsBins, static_cast<int>(std::llrint(256 * 1000 / kSynthTestRate)) + 1);
    EXPECT_EQ(two.g.synthesis.modules.size(), 1u);
    Globals g(0, nullptr);
    g.channelCount = 2;
    g.params.icpsFrequency = 1000;
    g.params.icpsChannels = {0, 2};
    try {
        delete new_synthetiseur(&g, 0);
        ADD_FAILURE() << "channel 3 of 2 accepted";
    } catch (const tmx_2_99_122::ParameterError& e) {
        EXPECT_NE(std::string(e.what()).find("leccmd:parameterrangei"), std::string::npos);
    }
    EXPECT_TRUE(g.synthesis.modules.empty());
    // Peak processing in the synthesis makes the module's own peak and envelope processors.
    Globals peaks(0, nullptr);
    peaks.channelCount = 1;
    peaks.analysis1.synTrans = true;
    std::unique_ptr<Module_Synthese> withPeaks(static_cast<Module_Synthese*>(new_synthetiseur(&peaks, 0)));
    EXPECT_TRUE(withPeaks->mPeakProcessor && withPeaks->mEnvelopeProcessor);
    EXPECT_FALSE(one.s->mPeakProcessor || one.s->mEnvelopeProcessor);
}

TEST(SynthesisModule, WindowIndexAndTimeSignalInput) {
    SynthRig r(256, 256);
    *r.g.windowLengths[0] = {1024, 2048};
    EXPECT_EQ(r.s->getWindowIndex(1536), 0);
    EXPECT_EQ(r.s->getWindowIndex(1537), 1);
    EXPECT_EQ(r.s->getWindowIndex(100), 0);
    r.g.windowLengths[0]->clear();
    EXPECT_THROW(r.s->getWindowIndex(100), zorevi::error);
    DataFrame signal(258, SIGNAL, true, FloatAllocator());
    signal.fhead.mSampleRate = kSynthTestRate;
    Module_Synthese m(&r.g, 0);
    EXPECT_THROW(m.connect(&signal), tmx_2_99_122::ParameterError);
}

TEST(SynthesisModule, FirstFramePlacement) {
    SynthRig r(2048, 2048);
    r.header(0, 256);
    std::vector<float> out;
    r.step(out);
    EXPECT_EQ(r.lastStatus, kRunDelivered);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(r.s->mFrames.size(), 1);
    const SynthFrame* f = r.s->mFrames.front();
    EXPECT_EQ(f->mStartPos, -1023);
    EXPECT_EQ(f->mSkip, 1023);
    EXPECT_EQ(f->mCode, SIGNAL);
    EXPECT_EQ(r.s->mFrameCentreRounded, 0.5);
    EXPECT_EQ(r.s->mOut->fhead.origTimes.size(), 0);
    // A first frame that already ends the stream ends the output.
    SynthRig e(256, 256);
    e.header(0, 64);
    e.in.fhead.mEndOfStream = true;
    EXPECT_EQ(e.s->run(true), kRunEnd);
    EXPECT_TRUE(e.s->mOut->fhead.mEndOfStream);
}

TEST(SynthesisModule, EachEncodingOverlapAddsBackToTheSignal) {
    // Frames of a steady signal at dilation 1: complex, amplitude/phase and amplitude/frequency
    // frames (frequencies from the phase advance over the hop; the first frame's frequencies take
    // its phases from zero) come back as the signal, up to single-precision rounding: 1e-5 of the
    // peak for the spectra that carry their phases; the frequencies, single-precision Hz, advance
    // the phases with an error of up to 4e-6 rad per frame (half an ulp of 7.8 kHz over a 64-sample
    // hop), which accumulates over the 40 frames: 1e-4 of the peak.
    const int W = 256, N = 256, hop = 64, frames = 40;
    for (int coding : {TMX_COMPLEX, AMPPHASE, AMPFREQ}) {
        SCOPED_TRACE(coding);
        SynthRig r(W, N);
        r.in.mCode = coding;
        r.in.resize(N + 2, false);
        std::vector<float> out;
        std::vector<std::complex<double>> previous = synthTestSpectrum(-hop + 0.5, W, N);
        for (int j = 0; j < frames; ++j) {
            const double c = static_cast<double>(j) * hop;
            const std::vector<std::complex<double>> X = synthTestSpectrum(c + 0.5, W, N);
            r.header(c, hop);
            float* bd = r.in.mBD.data();
            if (coding == TMX_COMPLEX) {
                bd[0] = static_cast<float>(X[0].real());
                bd[1] = static_cast<float>(X[static_cast<std::size_t>(N / 2)].real());
                for (int k = 1; k < N / 2; ++k) {
                    bd[2 * k] = static_cast<float>(X[static_cast<std::size_t>(k)].real());
                    bd[2 * k + 1] = static_cast<float>(X[static_cast<std::size_t>(k)].imag());
                }
            } else {
                for (int k = 0; k <= N / 2; ++k) {
                    bd[2 * k] = static_cast<float>(std::abs(X[static_cast<std::size_t>(k)]));
                    bd[2 * k + 1] = static_cast<float>(std::arg(X[static_cast<std::size_t>(k)]));
                }
                if (coding == AMPFREQ) {
                    for (int k = 0; k <= N / 2; ++k) {
                        const double centre = 2 * M_PI * k * hop / N;
                        const double advance =
                            j == 0 ? std::arg(X[static_cast<std::size_t>(k)])
                                   : centre + synthTestPrincarg(std::arg(X[static_cast<std::size_t>(k)]) -
                                                                std::arg(previous[static_cast<std::size_t>(k)]) - centre);
                        r.in.mFre[k] = static_cast<float>(advance * kSynthTestRate / (2 * M_PI * hop));
                    }
                }
            }
            r.step(out);
            previous = X;
        }
        r.finish(out);
        ASSERT_GE(out.size(), static_cast<std::size_t>((frames - 1) * hop));
        double worst = 0;
        for (int n = W; n < (frames - 1) * hop - W; ++n)
            worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(n)] - synthTestSignal(n)));
        EXPECT_LT(worst, (coding == AMPFREQ ? 1e-4 : 1e-5) * 0.9);  // the signal's peak is 0.9
    }
}

TEST(SynthesisModule, DuplicateFramesAddDelayedScaledCopies) {
    // Two duplicate settings: every inserted frame queues two copies, 240 and 1000 samples later,
    // scaled by 0.5 and -0.25, that add to the output but not to its window normalisation. So the
    // output is the plain one plus each copy's share: out(n) = plain(n) + g plain(n - D) S(n - D) / S(n),
    // S the sum of the squared windows of the frames over n (complex frames; 1e-5 of the peak).
    const int W = 256, N = 256, hop = 64, frames = 40;
    const double delays[2] = {0.005, 1000 / kSynthTestRate};
    const float gains[2] = {0.5f, -0.25f};
    std::vector<float> outs[2];
    std::vector<long long> starts;
    std::vector<float> w2;
    for (int withDup = 0; withDup < 2; ++withDup) {
        SynthRig r(W, N, [&](Globals& g) {
            if (!withDup) return;
            g.params.dupDelay.assign(delays, delays + 2);
            g.params.dupGain.assign(gains, gains + 2);
            g.params.dupThird = {0.0, 0.0};
        });
        r.in.mCode = TMX_COMPLEX;
        r.in.resize(N + 2, false);
        for (int j = 0; j < frames; ++j) {
            const double c = static_cast<double>(j) * hop;
            const std::vector<std::complex<double>> X = synthTestSpectrum(c + 0.5, W, N);
            r.header(c, hop);
            float* bd = r.in.mBD.data();
            bd[0] = static_cast<float>(X[0].real());
            bd[1] = static_cast<float>(X[static_cast<std::size_t>(N / 2)].real());
            for (int k = 1; k < N / 2; ++k) {
                bd[2 * k] = static_cast<float>(X[static_cast<std::size_t>(k)].real());
                bd[2 * k + 1] = static_cast<float>(X[static_cast<std::size_t>(k)].imag());
            }
            r.step(outs[withDup]);
            const std::vector<SynthFrame*> q(r.s->mFrames.begin(), r.s->mFrames.end());
            if (!withDup) {
                starts.push_back(q.back()->mStartPos);
            } else if (j > 0) {
                ASSERT_GE(q.size(), 3u);
                const SynthFrame& src = *q[q.size() - 3];
                EXPECT_FALSE(src.mDuplicate);
                for (int d = 0; d < 2; ++d) {
                    const SynthFrame& copy = *q[q.size() - 2 + static_cast<std::size_t>(d)];
                    EXPECT_TRUE(copy.mDuplicate);
                    EXPECT_EQ(copy.mStartPos, src.mStartPos + static_cast<long long>(std::trunc(delays[d] * kSynthTestRate)));
                    EXPECT_EQ(copy.mBD[100], src.mBD[100] * gains[d]);
                }
            }
        }
        r.finish(outs[withDup]);
        w2 = r.s->mSquaredWindows[0];
    }
    auto windowSum = [&](long long n) {
        double s = 0;
        for (long long p : starts)
            if (n >= p && n < p + W) s += w2[static_cast<std::size_t>(n - p)];
        return s;
    };
    ASSERT_EQ(outs[0].size(), outs[1].size());
    double worst = 0;
    for (long long n = 1200; n < (frames - 1) * hop - W; ++n) {
        double want = outs[0][static_cast<std::size_t>(n)];
        for (int d = 0; d < 2; ++d) {
            const long long m = n - static_cast<long long>(std::trunc(delays[d] * kSynthTestRate));
            want += gains[d] * outs[0][static_cast<std::size_t>(m)] * windowSum(m) / windowSum(n);
        }
        worst = std::max(worst, std::fabs(outs[1][static_cast<std::size_t>(n)] - want));
    }
    EXPECT_LT(worst, 0.9e-5);
}

TEST(SynthesisModule, ChainedSegmentsMakeAtMostThreeFactorRuns) {
    // Four complete segments of 10 samples with factors 1, 2, 1, 2 under one frame: the fourth
    // would start a fourth run, so the block holds three runs and the fourth comes next.
    SynthRig r(256, 256);
    r.header(0, 64);
    std::vector<float> out;
    r.step(out);
    SynthFrame* f = r.s->mFrames.front();
    std::fill(f->mBD.data(), f->mBD.data() + 256, 1.0f);
    f->mStartPos = -50;
    f->mSkip = 50;
    const double factors[] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        SegInfo* s = new SegInfo();
        s->start = 10.0 * i;
        s->end = 10.0 * (i + 1);
        s->factor = factors[i];
        s->header.origTimes.resize(2);
        s->header.origTimes[0] = i;
        s->header.origTimes[1] = i + 1;
        s->header.mvTransp.resize(2);
        s->header.mvTransp[0] = s->header.mvTransp[1] = 1.0;
        s->header.mvDilation.resize(1);
        s->header.mvDilation[0] = 1.0;
        r.s->mSegments.push_back(s);
    }
    r.s->mInputEnded = true;
    EXPECT_EQ(r.s->emit(), kRunMore);
    const FrameHeader& h = r.s->mOut->fhead;
    EXPECT_EQ(h.mLength, 30);
    ASSERT_EQ(h.mvOriToVSegFactors.size(), 3);
    EXPECT_EQ(h.mvOriToVSegFactors[1], 2.0);
    EXPECT_EQ(h.mvNumOriToVSegFactors[0] + h.mvNumOriToVSegFactors[1] + h.mvNumOriToVSegFactors[2], 3);
    EXPECT_EQ(h.origTimes.size(), 4);
    EXPECT_EQ(h.mvDilation.size(), 3);
    EXPECT_EQ(r.s->emit(), kRunDelivered);
    EXPECT_EQ(h.mLength, 10);
    EXPECT_EQ(h.mvOriToVSegFactors.size(), 1);
    EXPECT_EQ(r.s->emit(), kRunEnd);
    EXPECT_TRUE(h.mEndOfStream);
}

TEST(SynthesisModule, WeakOverlapIsReportedOncePerProcess) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        // Windows of 256 samples 230 samples apart overlap weakly between frames.
        SynthRig r(256, 256, [](Globals& g) { g.canal1.unlockedErrors = false; });
        std::vector<float> out;
        for (int j = 0; j < 8; ++j) {
            r.header(j * 230.0, 230.0);
            std::fill(r.in.mBD.data(), r.in.mBD.data() + 258, 0.0f);
            r.in.mBD[0] = 1.0f;
            r.step(out);
        }
        const std::string text = pvtest::takeCaptured();
        const std::string warning = "*** WARNING: synthese:weaksynwinoverlap";
        const std::size_t first = text.find(warning);
        PV_CHECK(first != std::string::npos);
        PV_CHECK(text.find(warning, first + 1) == std::string::npos);
    });
}

TEST(SynthesisModule, OverlapErrors) {
    // Frames a whole window apart leave gaps: refused before the frame is made.
    SynthRig r(256, 256, [](Globals& g) { g.canal1.unlockedErrors = false; });
    std::vector<float> out;
    r.header(0, 256);
    r.step(out);
    r.header(256, 256);
    EXPECT_THROW(r.step(out), tmx_2_99_122::ParameterError);
    SynthRig u(256, 256);
    u.header(0, 256);
    u.step(out);
    u.header(256, 256);
    EXPECT_THROW(u.step(out), tmx_2_99_122::InternalError);
}

TEST(SynthesisModule, CompensationTable) {
    SynthRig r(256, 16);
    r.s->initVUFCompensation("hanning", 16);
    const SynthesisShared& s = r.g.synthesis;
    EXPECT_EQ(s.compOverlaps, (std::vector<float>{2, 4, 8, 16}));
    const int rows = SynthesisShared::kCompRows;
    for (int c = 0; c < 4; ++c) {
        // Each overlap H: 1 at no randomisation, and at full randomisation the coherent sum of the
        // squared window over the H overlapping positions over the root of the incoherent sum.
        double s2 = 0, s4 = 0;
        const int H = 2 << c;
        for (int k = 1; k <= H; ++k) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * k / (H + 1));
            s2 += w * w;
            s4 += w * w * w * w;
        }
        EXPECT_NEAR(s.compFullGains[static_cast<std::size_t>(c)], s2 / std::sqrt(s4), 1e-5);
        EXPECT_NEAR(s.compTable[static_cast<std::size_t>(c * rows)], 1.0, 3e-3);
        EXPECT_NEAR(s.compTable[static_cast<std::size_t>(c * rows + rows - 1)], s2 / std::sqrt(s4), 1e-3);
    }
    EXPECT_NEAR(s.compFullGains[0], std::sqrt(2.0), 1e-6);
    for (int i = 0; i < rows; ++i) EXPECT_EQ(s.compTable[static_cast<std::size_t>(4 * rows + i)], 0.0f);

    SynthRig big(256, 4096);
    big.s->initVUFCompensation("hanning", 4096);
    EXPECT_EQ(big.g.synthesis.compOverlaps.size(), 12u);
    EXPECT_EQ(big.g.synthesis.compOverlaps.back(), 4096.0f);
    EXPECT_NEAR(big.g.synthesis.compTable[static_cast<std::size_t>(4 * rows + rows - 1)],
                big.g.synthesis.compFullGains[4], 1e-3);
    // A second call keeps the table.
    big.s->initVUFCompensation("hanning", 4096);
    EXPECT_EQ(big.g.synthesis.compOverlaps.size(), 12u);
}

TEST(SynthesisModule, RandomisedPhasesRepeatAfterReset) {
    // Forced randomisation of every region (amount 0.5 for sinusoidal regions) at a stretch.
    const int W = 256, N = 256, hop = 64;
    SynthRig r(W, N, [](Globals& g) {
        g.params.rndForce = true;
        g.params.rndSin = 0.5f;
    });
    r.in.mCode = AMPFREQ;
    r.in.resize(N + 2, false);
    auto play = [&]() {
        std::vector<float> out;
        for (int j = 0; j < 12; ++j) {
            r.header(j * hop, hop, 2.0);
            r.in.fhead.mVUF = 1000.0;
            for (int k = 0; k <= N / 2; ++k) {
                r.in.mBD[2 * k] = k % 7 == 3 ? 1.0f : 0.1f;
                r.in.mBD[2 * k + 1] = 0;
                r.in.mFre[k] = static_cast<float>(k * kSynthTestRate / N);
            }
            r.step(out);
        }
        return out;
    };
    const std::vector<float> first = play();
    r.s->reset();
    const std::vector<float> second = play();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    r.s->reset();
    r.s->nextRandom();  // another sequence gives another output
    EXPECT_NE(play(), first);
}
