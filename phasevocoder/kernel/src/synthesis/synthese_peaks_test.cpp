// Peak processing in the synthesis ("-syntr"): a synthesis module fed with analysis frames built
// here (a harmonic tone's spectra by a direct DFT, with their peaks and bin frequencies) moves the
// partials by the transposition factor, gives the signal back at factor 1 and remixes the
// sinusoids below a limit; through the kernel as the library runs it, the envelope correction
// of a transposition that keeps the envelope moves from the analysis to the synthesis unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "peaks/peak_processor.h"
#include "peaks/sin_classify.h"
#include "spectral/minmax.h"
#include "synthesis/synthese.h"
#include "testsupport/alloc_counter.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/test_voice.h"
#include "tmx/exceptions.h"
#include "tmx/tmxmain.h"

namespace {

constexpr double kPeakStageRate = 48000.0;
constexpr double kPeakStageF0 = 400.0;  // partials 8.5 bins apart at N = 1024
constexpr int kPeakStageHarmonics = 5;
constexpr double kPeakStageUp700 = 1.4983070768766815;  // 2^(7/12)

// The test tone: harmonics h = 1 .. 5 of 400 Hz with amplitudes 0.3 / h.
double peakStageTone(double n) {
    double v = 0;
    for (int h = 1; h <= kPeakStageHarmonics; ++h)
        v += 0.3 / h * std::cos(2 * M_PI * h * kPeakStageF0 * n / kPeakStageRate + 0.7 * h);
    return v;
}

// A synthesis module with peak processing on, fed with the analysis frames of the test tone
// (the kernel's Hann window, W = N, hop N / 4) centred at 0, hop, 2 hop, ...
struct PeakStageRig {
    static constexpr int N = 1024;
    static constexpr int W = 1024;
    static constexpr int kHop = 256;
    Globals g{0, nullptr};
    DataFrameAna in{N + 2, AMPFREQPS, FloatAllocator()};
    std::unique_ptr<Module_Synthese> s;
    std::vector<double> window, cosTable, sinTable;
    std::vector<float> prevPhase;
    double factor = 1.0;  // transposition factor of every frame
    double vuf = -4.0;    // voiced/unvoiced cut-off of every frame (Hz; negative: none)

    explicit PeakStageRig(const std::function<void(Globals&)>& configure) {
        BPF& bp = g.breakPoints[BP_WINDOW1];
        bp.clear();
        bp.push_back(0.0, W / kPeakStageRate);
        g.analysis1.fftSize = N;
        g.analysis1.synTrans = true;
        g.channelCount = 1;
        configure(g);
        in.fhead.mSampleRate = kPeakStageRate;
        in.fhead.mWindowLength = W;
        s.reset(static_cast<Module_Synthese*>(new_synthetiseur(&g, 0)));
        s->connect(&in);
        // The analysis window is the synthesis's own (the overlap-add divides it out).
        const SWindow& w = g.windowBank[0].at(0);
        for (int m = 0; m < W; ++m) window.push_back(w.mWindow[m]);
        for (int i = 0; i < N; ++i) {
            cosTable.push_back(std::cos(2 * M_PI * i / N));
            sinTable.push_back(std::sin(2 * M_PI * i / N));
        }
    }

    // The analysis frame centred at input sample c: amplitudes and phases referred to the window
    // centre, bin frequencies from the phase advance since the previous frame, the complex
    // spectrum referred to the start of the buffer (packed), peaks and regions with their phase
    // locking, every bin classed sinusoidal.
    void frame(int c) {
        // The synthesis puts sample m of an even window's frame at output c + m - W / 2 + 1.
        std::vector<double> xw(W);
        for (int m = 0; m < W; ++m)
            xw[static_cast<std::size_t>(m)] = window[static_cast<std::size_t>(m)] * peakStageTone(c + m - W / 2 + 1);
        const int bins = N / 2 + 1;
        in.clearDataAna();
        in.mIsZero = false;
        in.mvOriCplx.resize(N / 2);
        in.mOriCplxRefPos = -1;
        prevPhase.resize(static_cast<std::size_t>(bins), 0.0f);
        std::vector<std::complex<double>> start(static_cast<std::size_t>(bins));
        for (int k = 0; k < bins; ++k) {
            std::complex<double> sum;
            for (int m = 0; m < W; ++m) {
                const std::size_t i = static_cast<std::size_t>((static_cast<long>(k) * m) % N);
                sum += xw[static_cast<std::size_t>(m)] * std::complex<double>(cosTable[i], -sinTable[i]);
            }
            start[static_cast<std::size_t>(k)] = sum;
            const std::complex<double> centred = sum * std::polar(1.0, M_PI * k * (W - 1) / N);
            in.mAmp[k] = static_cast<float>(std::abs(centred));
            in.mPha[k] = static_cast<float>(std::arg(centred));
            const double expected = 2 * M_PI * k * kHop / N;
            const double d = in.mPha[k] - prevPhase[static_cast<std::size_t>(k)] - expected;
            const double dev = c == 0 ? 0.0 : d - 2 * M_PI * std::nearbyint(d / (2 * M_PI));
            in.mFre[k] = static_cast<float>((k + dev * N / (2 * M_PI * kHop)) * kPeakStageRate / N);
            prevPhase[static_cast<std::size_t>(k)] = in.mPha[k];
        }
        in.mvOriCplx[0] = zorevi::cplx<float>(static_cast<float>(start[0].real()), static_cast<float>(start[N / 2].real()));
        for (int k = 1; k < N / 2; ++k)
            in.mvOriCplx[k] = zorevi::cplx<float>(static_cast<float>(start[static_cast<std::size_t>(k)].real()),
                                                  static_cast<float>(start[static_cast<std::size_t>(k)].imag()));
        tmx_internal::getMinMaxLists(in.mAmp, in.mRegionBounds, in.mPeakBins);
        in.mRegionBounds2 = in.mRegionBounds;
        in.mBinClass.assign(bins, SNPeakClasses::cSinusoid);
        // Phase locking: every bin of a peak's region follows the peak's bin.
        in.mPhaseLock.assign(bins, 0);
        for (int i = 0; i < in.mPeakBins.size() && i + 1 < in.mRegionBounds2.size(); ++i)
            for (int k = std::max(in.mRegionBounds2[i], 0); k < in.mRegionBounds2[i + 1] && k < bins; ++k)
                in.mPhaseLock[k] = static_cast<std::int8_t>(std::clamp(in.mPeakBins[i] - k, -127, 127));
        FrameHeader& h = in.fhead;
        h.origTimes.resize(2);
        h.origTimes[0] = (c - kHop) / kPeakStageRate;
        h.origTimes[1] = c / kPeakStageRate;
        h.mvDilation.resize(1);
        h.mvDilation[0] = 1.0;
        h.mvTransp.resize(2);
        h.mvTransp[0] = h.mvTransp[1] = factor;
        h.mHop = h.mDisplacement = kHop;
        h.mSegEndTime = h.mInTime = c / kPeakStageRate;
        h.mLength = W;
        h.mWindowLength = W;
        h.mSampleRate = kPeakStageRate;
        h.mAmpScale = 1.0f;
        h.mVUF = vuf;
        h.mF0 = kPeakStageF0;
    }

    // Synthesises frames of the tone over `samples` output samples.
    std::vector<float> run(int samples) {
        std::vector<float> out;
        auto take = [&](int status) {
            for (;;) {
                if ((status == kRunDelivered || status == kRunMore) && s->mOut->fhead.mLength > 0)
                    out.insert(out.end(), s->mOut->mBD.data(), s->mOut->mBD.data() + s->mOut->fhead.mLength);
                if (status != kRunMore) return status;
                status = s->run(false);
            }
        };
        for (int c = 0; c <= samples + W; c += kHop) {
            frame(c);
            take(s->run(true));
        }
        return out;
    }
};

// Amplitude of the Hann-windowed x[from, from + n) at f Hz.
double peakStageAmplitude(const std::vector<float>& x, std::size_t from, std::size_t n, double f) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        const double p = 2 * M_PI * f * static_cast<double>(i) / kPeakStageRate;
        re += w * x[from + i] * std::cos(p);
        im -= w * x[from + i] * std::sin(p);
    }
    return 2 * std::hypot(re, im) / (static_cast<double>(n) / 2);
}

// The frequency of the partial near f (within 4 Hz): the maximum of the windowed spectrum's
// magnitude, by golden-section search.
double peakStagePartial(const std::vector<float>& x, std::size_t from, std::size_t n, double f) {
    double a = f - 4, b = f + 4;
    const double r = (std::sqrt(5.0) - 1) / 2;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = peakStageAmplitude(x, from, n, c), fd = peakStageAmplitude(x, from, n, d);
    while (b - a > 1e-3) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - r * (b - a);
            fc = peakStageAmplitude(x, from, n, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + r * (b - a);
            fd = peakStageAmplitude(x, from, n, d);
        }
    }
    return (a + b) / 2;
}

}  // namespace

TEST(SynthesisPeakStage, TranspositionMovesThePartialsByTheFactor) {
    // +700 cents in the spectral domain: each partial h F0 comes out at h F0 2^(7/12) within
    // a cent; the duration is kept (no resampling follows in this mode).
    PeakStageRig r([](Globals& g) { g.analysis1.transpositionMode = 2; });
    r.factor = kPeakStageUp700;
    const std::vector<float> out = r.run(12288);
    ASSERT_GE(out.size(), 12288u);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    for (int h = 1; h <= 3; ++h) {
        const double want = h * kPeakStageF0 * kPeakStageUp700;
        const double got = peakStagePartial(out, 4096, 8192, want);
        std::fprintf(stderr, "partial %d: %.4f Hz, %.3f cents from %.4f Hz\n", h, got, 1200 * std::log2(got / want), want);
        EXPECT_LT(std::fabs(1200 * std::log2(got / want)), 1.0) << "partial " << h << ": " << got << " Hz";
        // The partial keeps its level (0.3 / h) within 1 dB; nothing is left where partials 1 and 2
        // were.
        EXPECT_NEAR(20 * std::log10(peakStageAmplitude(out, 4096, 8192, want) / (0.3 / h)), 0.0, 1.0) << h;
    }
    for (int h = 1; h <= 2; ++h) EXPECT_LT(peakStageAmplitude(out, 4096, 8192, h * kPeakStageF0), 0.3 / h * 0.03) << h;
    // In steady state the stage allocates nothing.
    r.frame(12288 + 2 * PeakStageRig::W);
    {
        const pvtest::AllocationScope scope;
        r.s->sfpProcessPeaks(r.in);
        EXPECT_EQ(scope.count(), 0u);
    }
    // The stage leaves the moved peaks' offsets in the frame for the synthesis to apply.
    const int peakBin = static_cast<int>(std::lrint(kPeakStageF0 * PeakStageRig::N / kPeakStageRate));
    EXPECT_EQ(r.in.fhead.mvBinShift[peakBin],
              static_cast<int>(std::nearbyint(kPeakStageF0 * PeakStageRig::N / kPeakStageRate * (kPeakStageUp700 - 1))));
}

TEST(SynthesisPeakStage, FactorOneGivesTheSignalBack) {
    // Factor 1 moves nothing: re-synthesised peaks plus residual are the analysed spectrum, its
    // phases re-centred from the buffer start. With the analysed phases used as they are
    // ("-force_orig_phases"), the overlap-add gives the tone back: single-precision spectra and
    // peak models bound the difference by 1e-5 of the tone's peak (about 0.57).
    PeakStageRig r([](Globals& g) {
        g.analysis1.transpositionMode = 2;
        g.params.forceOrigPhases = true;
    });
    const std::vector<float> out = r.run(8192);
    ASSERT_GE(out.size(), 8192u);
    double worst = 0;
    for (std::size_t i = 0; i < 8192; ++i)
        worst = std::max(worst, std::fabs(out[i] - peakStageTone(static_cast<double>(i))));
    EXPECT_LT(worst, 0.57e-5);
    EXPECT_EQ(r.in.mOriCplxRefPos, 1);
}

TEST(SynthesisPeakStage, RemixBelowTheCutOffSilencesOnlyThoseSinusoids) {
    // "-vu_remix 0,1,V": sinusoids below the frame's voiced/unvoiced cut-off (900 Hz, bin 19) take
    // gain 0, and so does the first peak above it (partial 3, whose region the remix completes);
    // the partials above keep their level. Without "V" every partial goes. The peaks stay in
    // place (resampling mode: the remix path).
    for (const char* remix : {"0,1,V", "0,1"}) {
        PeakStageRig r([&](Globals& g) { g.analysis1.vuRemix = remix; });
        r.vuf = 900.0;
        const std::vector<float> out = r.run(12288);
        ASSERT_GE(out.size(), 12288u);
        r.frame(12288 + 2 * PeakStageRig::W);
        {
            const pvtest::AllocationScope scope;
            r.s->sfpProcessPeaks(r.in);
            EXPECT_EQ(scope.count(), 0u) << remix;
        }
        const bool limited = std::string(remix).find('V') != std::string::npos;
        for (int h = 1; h <= kPeakStageHarmonics; ++h) {
            const double level = peakStageAmplitude(out, 4096, 8192, h * kPeakStageF0) / (0.3 / h);
            if (limited && h > 3)
                EXPECT_NEAR(level, 1.0, 0.01) << remix << " partial " << h;
            else
                EXPECT_LT(level, 0.001) << remix << " partial " << h;  // at least 60 dB down
        }
    }
}

TEST(SynthesisPeakStage, AutomaticModeMovesThePeaksUnlessTheFrameIsResampledDown) {
    // Automatic mode decides on the mean of the frame's inverse factors: moved peaks leave their
    // offsets in the frame's bin map, rescaled ones none. Several equal factors f give 1 / f, one
    // factor f gives 1 / f too, no factor gives 1 (moved).
    struct Case {
        std::vector<double> factors;
        bool moved;
    };
    const Case cases[] = {{{2.0, 2.0}, true}, {{0.5, 0.5}, false}, {{1.0, 1.0}, true},
                          {{2.0}, true},      {{0.5}, false},      {{}, true}};
    for (const Case& c : cases) {
        PeakStageRig r([](Globals& g) { g.analysis1.transpositionMode = 1; });
        r.frame(0);
        FrameHeader& h = r.in.fhead;
        h.mvTransp.assign(c.factors.begin(), c.factors.end());
        h.origTimes.resize(static_cast<int>(c.factors.size()));
        for (int i = 0; i < h.origTimes.size(); ++i) h.origTimes[i] = i * 0.005;
        r.s->sfpProcessPeaks(r.in);
        EXPECT_EQ(!h.mvBinShift.empty(), c.moved) << c.factors.size() << " factors";
    }
    // A silent frame on the moving path moves nothing: its phases become the phase history.
    PeakStageRig r([](Globals& g) { g.analysis1.transpositionMode = 2; });
    r.factor = kPeakStageUp700;
    r.frame(0);
    r.in.mIsZero = true;
    r.s->sfpProcessPeaks(r.in);
    EXPECT_TRUE(r.in.fhead.mvBinShift.empty());
    ASSERT_EQ(r.s->mPeakPhase.size(), r.in.mPha.size());
    for (int k = 0; k < r.in.mPha.size(); ++k) EXPECT_EQ(r.s->mPeakPhase[k], r.in.mPha[k]);
}

TEST(SynthesisPeakStage, FrameChecks) {
    // A frame whose complex spectrum never had its phase reference set is refused; so is a frame
    // without the extended header, before anything of it changes.
    PeakStageRig r([](Globals& g) { g.analysis1.transpositionMode = 2; });
    r.frame(0);
    r.in.mOriCplxRefPos = 0;
    try {
        r.s->sfpProcessPeaks(r.in);
        ADD_FAILURE() << "uninitialised phase reference accepted";
    } catch (const tmx_2_99_122::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("sfpProcessPeaks:: uninitialized ana->mOriCplxRefPos"), std::string::npos);
    }
    r.frame(0);
    r.in.fhead.mHasExt = false;
    EXPECT_THROW(r.s->sfpProcessPeaks(r.in), tmx_2_99_122::TMXError);
    r.in.fhead.mHasExt = true;
    // The end of the stream and a module without peak processing leave the frame alone.
    r.frame(0);
    const float before = r.in.mAmp[4];
    r.in.fhead.mEndOfStream = true;
    r.s->sfpProcessPeaks(r.in);
    EXPECT_EQ(r.in.mAmp[4], before);
    EXPECT_TRUE(r.in.fhead.mvBinShift.empty());
}

namespace {

// A pulse train at 150 Hz through resonators at 800 and 2400 Hz (100 Hz wide), peak 0.5.
std::vector<float> peakStageVoice(int frames) {
    return pvtest::formantPulseTrain(frames, kPeakStageRate, 150.0, {800.0, 2400.0});
}

}  // namespace

TEST(SynthesisPeakStage, EnvelopeCorrectionIsAppliedByTheSynthesis) {
    // With "-syntr" the analysis leaves the envelope's transformation and application to the
    // synthesis, which runs the same steps on the same frames: a voice transposed +700 cents
    // with its envelope kept (LPC order 40 and true envelope) comes out sample for sample as
    // without "-syntr". "-syntr" alone (no transposition, no remix) gives the input back.
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = peakStageVoice(12000);
        for (const char* estimator : {"40", "+60"}) {
            std::vector<float> outs[2];
            for (int syntr = 0; syntr < 2; ++syntr) {
                std::vector<std::string> words = {"-Imem", "-M1024", "-R48000", "-Afft", estimator, "-Z", "-transke", "700"};
                if (syntr) words.push_back("-syntr");
                words.push_back("--");
                Globals* g = pvtest::startKernel(words);
                PV_CHECK(g != nullptr);
                outs[syntr] = pvtest::driveKernel(g, in, 1);
                tmx_2_99_122::shutdownInstance(g);
            }
            PV_CHECK_EQ(outs[0].size(), in.size());
            PV_CHECK(outs[0] == outs[1]);
        }
        Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-R48000", "-Afft", "-Z", "-syntr", "--"});
        PV_CHECK(g != nullptr);
        const std::vector<float> out = pvtest::driveKernel(g, in, 1);
        PV_CHECK_EQ(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i) PV_CHECK(std::fabs(out[i] - in[i]) < 0.5e-5);
        tmx_2_99_122::shutdownInstance(g);
    });
}

TEST(SynthesisPeakStage, ThroughTheKernelTheSynthesisSideMatchesTheAnalysisSide) {
    // Through the memory-I/O driver, with "-syntr" the analysis only measures the peaks and the
    // synthesis moves or remixes them: +700 cents in the spectral domain puts the partials at the
    // ratio within a cent, factor 1 gives the tone back (within 1e-4 of its peak 0.57: the phases
    // advance from single-precision bin frequencies, as for any frequency-encoded frame), the
    // remix with sinusoid gain 0 removes the partials (60 dB down); each sample for sample as the
    // analysis-side processing gives it (same frames, same steps).
    PV_IN_FRESH_PROCESS({
        std::vector<float> in(24000);
        for (int i = 0; i < 24000; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(peakStageTone(i));
        const std::vector<std::vector<std::string>> settings = {
            {"-transmo", "2", "-trans", "700"}, {"-transmo", "2", "-trans", "0"}, {"-vu_remix", "0,1"}};
        for (std::size_t c = 0; c < settings.size(); ++c) {
            std::vector<float> outs[2];
            for (int syntr = 0; syntr < 2; ++syntr) {
                std::vector<std::string> words = {"-Imem", "-M1024", "-R48000", "-Afft", "-Z"};
                words.insert(words.end(), settings[c].begin(), settings[c].end());
                if (syntr) words.push_back("-syntr");
                words.push_back("--");
                Globals* g = pvtest::startKernel(words);
                PV_CHECK(g != nullptr);
                outs[syntr] = pvtest::driveKernel(g, in, 1);
                tmx_2_99_122::shutdownInstance(g);
            }
            const std::vector<float>& out = outs[1];
            PV_CHECK_EQ(out.size(), in.size());
            PV_CHECK(out == outs[0]);
            for (int h = 1; h <= 3; ++h) {
                if (c == 0) {
                    const double want = h * kPeakStageF0 * kPeakStageUp700;
                    PV_CHECK(std::fabs(1200 * std::log2(peakStagePartial(out, 8192, 8192, want) / want)) < 1.0);
                } else if (c == 2) {
                    PV_CHECK(peakStageAmplitude(out, 8192, 8192, h * kPeakStageF0) < 0.3 / h * 0.001);
                }
            }
            if (c == 1) {
                double worst = 0;
                for (std::size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::fabs(static_cast<double>(out[i] - in[i])));
                std::fprintf(stderr, "factor 1: largest difference to the input %.3g\n", worst);
                PV_CHECK(worst < 1e-4);
            }
        }
    });
}
