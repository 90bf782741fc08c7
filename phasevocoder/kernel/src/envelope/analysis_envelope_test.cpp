// The analysis' envelope estimation and the per-frame pieces of its modification stage, against
// numpy/scipy references (scripts/generate/pvenvelope_fixture.py) and closed forms.
#include "envelope/analysis_envelope.h"

#include "envelope/envelope_fixture_test.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <zorevi/error.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

using tmx_internal::AnalysisEnvelope;
using tmx_internal::EnvelopeProcessor;

namespace
{

// Everything one test needs to push a single frame through the estimator. The member order
// matters: ae keeps a raw pointer to proc and one to g, so both are declared before it and outlive
// it on destruction.
struct AnaEnvRig
{
    Globals g{0, nullptr};
    ParametresAnalyseur p;
    std::unique_ptr<EnvelopeProcessor> proc;
    AnalysisEnvelope ae;
    std::unique_ptr<DataFrameAna> frame;
    int N;

    // tune is a plain function pointer, so a test can pass only lambdas without captures. A tuning
    // that depends on a loop variable has to choose between lambdas or go through static storage.
    AnaEnvRig(int n, double sr, bool trueEnv, bool phases, void (*tune)(ParametresAnalyseur&) = nullptr,
              bool tenvModule = false)
        : N(n)
    {
        p.trueEnvelope = trueEnv;
        p.envP = phases;
        p.envType = trueEnv ? 267 : 260;
        // Runs after the defaults, so that a test can override them, and before the processor and
        // init read the parameters; a change to p after construction comes too late for values
        // copied there.
        if (tune)
            tune(p);
        proc = std::make_unique<EnvelopeProcessor>(&g, p, false, 0, 0);
        proc->setSize(n, sr);
        // init has to come before connect, which makes the work vectors and plans for the
        // estimator kind and FFT size that init has chosen.
        ae.init(p, &g, proc.get(), 0, n, AMPPHASE, tenvModule);
        ae.connect(sr);
        // n + 2 is twice N/2 + 1, a pair of values for each bin: 1026 for N = 1024.
        frame = std::make_unique<DataFrameAna>(n + 2, AMPPHASE, FloatAllocator());
        frame->fhead.mWindowLength = n;
    }
    // Loads the estimator's input into mEnv: N samples for linear prediction, N/2 + 1 linear
    // amplitudes for the true envelope. The length is not checked here, so it is the test's job to
    // match the estimator kind.
    void input(const std::vector<double>& values)
    {
        frame->mEnv.mvValues.resize(static_cast<int>(values.size()));
        for (int i = 0; i < frame->mEnv.mvValues.size(); ++i)
            frame->mEnv.mvValues[i] = static_cast<float>(values[static_cast<std::size_t>(i)]);
    }
    // Input and result share mEnv: after a run it holds log amplitudes. A further run therefore
    // needs a new input() first, or the logs would be taken for samples or amplitudes.
    void run() { ae.calcEnvelope(frame.get(), frame->mEnv.mvValues, frame->mEnvPha.mvValues); }
    const zorevi::Container::ZorEVIVectorDC<float>& env() const { return frame->mEnv.mvValues; }
    const zorevi::Container::ZorEVIVectorDC<float>& pha() const { return frame->mEnvPha.mvValues; }
};

// The polynomial with coefficients a at bin k, summed term by term so that the reference does not
// depend on the FFT under test. For a = {1, -0.5} and k = N/2 the terms alternate in sign and give
// 1 + 0.5 = 1.5.
std::complex<double> anaEnvFilter(const std::vector<double>& a, int k, int N)
{
    std::complex<double> s = 0;
    for (std::size_t j = 0; j < a.size(); ++j)
        s += a[j] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) * static_cast<double>(j) / N);
    return s;
}

} // namespace

TEST(AnalysisEnvelope, LpcEnvelopeAndPhaseMatchTheToeplitzSolution)
{
    std::vector<double> signal, coefs;
    double error = 0;
    for (const auto& r : envfixture::load("envelope_lpc.txt"))
    {
        if (r.tag == "signal")
            signal = r.values;
        else if (r.tag == "order" && r.values[0] == 30)
        {
            // An order row holds the order, then the prediction error, then the predictor's
            // coefficients.
            error = r.values[1];
            coefs.assign(r.values.begin() + 2, r.values.end());
        }
    }
    ASSERT_EQ(signal.size(), 1024u);
    const int N = 1024;
    // The reference has order 30, so the fractional order must be truncated: rounding 30.9 would
    // give 31 and another envelope.
    AnaEnvRig rig(N, 16000.0, false, true, [](ParametresAnalyseur& p) { p.lpcOrder = "30.9"; });
    rig.input(signal);
    rig.run();
    ASSERT_EQ(rig.env().size(), N / 2 + 1);
    ASSERT_EQ(rig.pha().size(), N / 2 + 1);
    // The model's amplitude is sqrt(error * N) / |A|, so in natural logs the gain is half the log
    // of error * N and ln|A| is subtracted for each bin.
    const double g = 0.5 * std::log(error * N);
    for (int k = 0; k <= N / 2; ++k)
    {
        const std::complex<double> A = anaEnvFilter(coefs, k, N);
        ASSERT_NEAR(rig.env()[k], g - std::log(std::abs(A)), 2e-3) << k;
        if (k > 0 && k < N / 2)
        {
            // The phase of 1/A, unwrapped from bin to bin.
            ASSERT_NEAR(std::remainder(rig.pha()[k] + std::arg(A), 2 * M_PI), 0.0, 2e-3) << k;
            // The comparison above drops multiples of 2π and so cannot see a wrong unwrapping; the
            // bound on the step between neighbouring bins does.
            ASSERT_LE(std::fabs(rig.pha()[k] - rig.pha()[k - 1]), M_PI) << k;
        }
    }
    EXPECT_EQ(rig.pha()[N / 2], 0.0f);

    // An all-zero frame gets the silent envelope, never a non-finite one.
    rig.input(std::vector<double>(1024, 0.0));
    // The same rig runs again, so the check also shows that no phase of the previous frame is left
    // behind.
    rig.run();
    for (int k = 0; k <= N / 2; ++k)
    {
        ASSERT_FLOAT_EQ(rig.env()[k], -82.731377f);
        ASSERT_EQ(rig.pha()[k], 0.0f);
    }
}

TEST(AnalysisEnvelope, LpcEnvelopeOfAFrameSpanning170DbFollowsTheToeplitzSolution)
{
    // Resampled speech-like sound: its band above 8 kHz holds only the resampler's stop-band, so
    // the predictor's poles sit close to the unit circle and its coefficients reach 150. Where the
    // envelope lies within 60 dB of its peak it follows scipy's to 1 dB, and nowhere does it rise
    // more than that above the peak (evaluated in single precision, the polynomial's spectrum
    // put the envelope up to 57 dB off, its peak 37 dB too high). The model is that sensitive:
    // autocorrelations that differ in their 16th digit move it by tenths of a dB (measured 0.17
    // and 0.01 dB off at orders 30 and 200).
    const envfixture::WideFrame wide = envfixture::loadWideFrame();
    ASSERT_EQ(wide.signal.size(), 1024u);
    ASSERT_EQ(wide.predictors.size(), 2u);
    const int N = 1024;
    // One decibel in natural-log amplitude, ln(10)/20. The 60 dB range below is thus about 6.91 in
    // the envelope's units.
    constexpr double kDb = 0.11512925464970224;
    for (const auto& ref : wide.predictors)
    {
        ASSERT_EQ(ref.amp.size(), static_cast<std::size_t>(N / 2 + 1));
        double peak = -HUGE_VAL;
        for (int k = 0; k <= N / 2; ++k)
            peak = std::max(peak, ref.env(k, N));
        // The unary plus turns both lambdas into function pointers of one type, as the rig takes
        // them. Any reference order other than 30 runs at 200, so a fixture with a further order
        // needs its own branch.
        AnaEnvRig rig(N, 48000.0, false, true,
                      ref.order == 30 ? +[](ParametresAnalyseur& p) { p.lpcOrder = "30"; }
                                      : +[](ParametresAnalyseur& p) { p.lpcOrder = "200"; });
        rig.input(wide.signal);
        rig.run();
        ASSERT_EQ(rig.env().size(), N / 2 + 1);
        for (int k = 0; k <= N / 2; ++k)
        {
            const double expected = ref.env(k, N);
            // The reference decides which bins are compared closely. Those more than 60 dB below
            // the peak are only held to the upper bound and, for the phase, to being finite.
            if (expected >= peak - 60 * kDb)
            {
                ASSERT_NEAR(rig.env()[k], expected, kDb) << "order " << ref.order << ", bin " << k;
            }
            ASSERT_LE(rig.env()[k], peak + kDb) << "order " << ref.order << ", bin " << k;
            ASSERT_TRUE(std::isfinite(rig.pha()[k])) << "order " << ref.order << ", bin " << k;
        }
    }
}

TEST(AnalysisEnvelope, TrueEnvelopeOfFrameMatchesTheIterativeCepstrum)
{
    std::vector<std::vector<double>> inputs, classics;
    for (const auto& r : envfixture::load("envelope_tenv.txt"))
    {
        if (r.tag == "in")
            inputs.push_back(r.values);
        else if (r.tag == "classic")
            classics.push_back(r.values);
    }
    ASSERT_EQ(inputs.size(), 3u);
    // The 512-point case (order 20, accuracy 1 dB), at full resolution without lifter.
    const auto& in = inputs[1];
    const int N = 512;
    // The sample rate shrinks with the FFT size, 44100 * 512 / 2048 = 11025 Hz, which keeps the
    // bin spacing of a 2048-point frame at 44100 Hz, about 21.5 Hz.
    AnaEnvRig rig(N, 44100.0 * N / 2048.0, true, false, [](ParametresAnalyseur& p) {
        p.trueEnvMode = 0x10;
        p.envOrder = 20;
        p.tenvDiff = 1.0f;
    }, true);
    std::vector<double> linear(in.size());
    // The fixture stores log amplitudes, while the estimator expects linear ones and takes the
    // logarithm itself.
    for (std::size_t i = 0; i < in.size(); ++i)
        linear[i] = std::exp(in[i]);
    rig.input(linear);
    rig.frame->fhead.mF0 = 150.0;
    rig.run();
    ASSERT_EQ(rig.env().size(), N / 2 + 1);
    for (int k = 0; k <= N / 2; ++k)
        ASSERT_NEAR(rig.env()[k], classics[1][static_cast<std::size_t>(k)], 3e-3) << k;
    // The true-envelope analysis also delivers its cepstrum.
    EXPECT_EQ(rig.frame->fhead.mEnvCoefKind, 3);
    // Order 20 gives 21 coefficients, since the cepstrum includes the one at index 0.
    EXPECT_EQ(rig.frame->fhead.mvEnvCoefs.size(), 21);
}

TEST(AnalysisEnvelope, SilentTrueEnvelopeFrames)
{
    const int N = 256;
    AnaEnvRig rig(N, 44100.0, true, true, nullptr, true);
    // No bin is zero here, yet the frame counts as silent: the natural log of this amplitude is
    // about -82.7314, the very level that the silent envelope gets.
    rig.input(std::vector<double>(N / 2 + 1, 1.1754943508222875e-36));
    // Stale phases of the wrong length, to show that the silent path both resizes the vector to
    // N/2 + 1 and overwrites what it held.
    rig.frame->mEnvPha.mvValues.assign(3, 5.0f);
    rig.run();
    ASSERT_EQ(rig.env().size(), N / 2 + 1);
    ASSERT_EQ(rig.pha().size(), N / 2 + 1);
    for (int k = 0; k <= N / 2; ++k)
    {
        ASSERT_FLOAT_EQ(rig.env()[k], -82.731377f);
        ASSERT_EQ(rig.pha()[k], 0.0f);
    }
    EXPECT_EQ(rig.frame->fhead.mEnvCoefKind, 0); // the estimator did not run
    // A zero frame, whatever it holds.
    rig.input(std::vector<double>(N / 2 + 1, 1.0));
    // The flag outweighs the content: amplitudes of 1 would otherwise give an envelope near 0 in
    // logs.
    rig.frame->mIsZero = true;
    rig.run();
    EXPECT_FLOAT_EQ(rig.env()[5], -82.731377f);
    // An empty input on a frame that is not silent is a fault.
    rig.frame->mIsZero = false;
    // The flag had to be cleared first, because a frame marked as zero takes the silent path
    // without regard to its input.
    rig.frame->mEnv.mvValues.clear();
    EXPECT_THROW(rig.run(), zorevi::error);
}

TEST(AnalysisEnvelope, TrueEnvelopeOrderRules)
{
    struct Case
    {
        const char* order;
        bool isFreq;
        bool automatic;
        double f0;
        int N;
        int expected;
    };
    // Each expected value is the order actually used. At N = 256 the limit is (256 - 2)/2 = 127,
    // and the automatic order drops its fraction: 44100 / 200 = 220.5 becomes 220.
    const Case cases[] = {
        {"1e9", true, false, -1, 256, 1},        // a frequency above Nyquist: order 1
        {"0", true, false, -1, 256, 127},        // a frequency of 0: (N - 2)/2
        {"-5", false, false, -1, 256, 0},        // a negative order: 0
        {"500", false, false, -1, 256, 127},     // limited to (N - 2)/2
        {"", false, true, 100.0, 4096, 220},     // automatic: 44100/(2·100)
        {"", false, true, 0.0, 256, 30},         // unvoiced: the configured order
        {"300", false, true, 1000.0, 4096, 300}, // the configured order is a lower limit
    };
    for (const Case& c : cases)
    {
        // The lambda below must stay free of captures to convert to the rig's function pointer,
        // and it can name a static variable without capturing it.
        static const Case* current;
        // Assigned in each pass rather than in the declaration, since a static's initialiser runs
        // only once and would leave every pass on the first case.
        current = &c;
        AnaEnvRig rig(c.N, 44100.0, true, false, [](ParametresAnalyseur& p) {
            p.trueEnvOrder = current->order;
            p.trueEnvOrderIsF0Max = current->isFreq;
            p.tenvOrderAuto = current->automatic;
            p.trueEnvMode = 0x10;
        }, true);
        // Amplitudes between 0.5 and 1.5, far from silence, so that the estimator runs and
        // delivers the coefficients whose number reveals the order.
        std::vector<double> x(static_cast<std::size_t>(c.N / 2 + 1));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 1.0 + 0.5 * std::cos(0.05 * static_cast<double>(i));
        rig.input(x);
        rig.frame->fhead.mF0 = c.f0;
        rig.run();
        EXPECT_EQ(rig.frame->fhead.mvEnvCoefs.size(), c.expected + 1) << c.order << " F0 " << c.f0;
    }
    AnaEnvRig rig(256, 44100.0, true, false, [](ParametresAnalyseur& p) { p.tenvOrderAuto = true; });
    rig.input(std::vector<double>(129, 1.0));
    // A negative F0 means that none is available, unlike the 0 of an unvoiced frame in the table
    // above, which falls back to the configured order.
    rig.frame->fhead.mF0 = -1.0;
    EXPECT_THROW(rig.run(), tmx_2_99_122::ParameterError);
}

TEST(AnalysisEnvelope, ExtremeFramesGiveFiniteEnvelopes)
{
    const int N = 512;
    // The fixed seed repeats the same noise from run to run, so that a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> frames;
    frames.emplace_back(N, 0.0);
    std::vector<double> noise(N), sine(N);
    for (int i = 0; i < N; ++i)
    {
        noise[static_cast<std::size_t>(i)] = u(rng);
        // A pure sine is almost perfectly predictable, which pushes the prediction error towards
        // zero; the all-zero frame leaves nothing to predict at all.
        sine[static_cast<std::size_t>(i)] = std::sin(0.37 * i);
    }
    frames.push_back(noise);
    frames.push_back(sine);
    for (bool trueEnv : {false, true})
        for (const auto& x : frames)
        {
            AnaEnvRig rig(N, 44100.0, trueEnv, true);
            if (trueEnv)
            {
                // The amplitude spectrum, with bins of amplitude 0 (at -inf in logs).
                std::vector<double> amp(static_cast<std::size_t>(N / 2 + 1));
                // With the samples as coefficients, the helper's sum is the discrete Fourier
                // transform of the frame at bin k.
                for (int k = 0; k <= N / 2; ++k)
                    amp[static_cast<std::size_t>(k)] = k % 5 == 0 ? 0.0 : std::abs(anaEnvFilter(x, k, N));
                rig.input(amp);
            }
            else
                rig.input(x);
            rig.run();
            ASSERT_EQ(rig.env().size(), N / 2 + 1);
            for (int k = 0; k <= N / 2; ++k)
            {
                ASSERT_TRUE(std::isfinite(rig.env()[k])) << trueEnv << " " << k;
                ASSERT_TRUE(std::isfinite(rig.pha()[k])) << trueEnv << " " << k;
            }
        }
}

TEST(AnalysisEnvelope, ComplexOutputIsRefused)
{
    AnaEnvRig rig(256, 44100.0, true, false);
    // Set after init, which had stored AMPPHASE: the refusal belongs to the calculation of a
    // frame, not to the setup.
    rig.ae.mDataCode = TMX_COMPLEX;
    rig.input(std::vector<double>(129, 1.0));
    EXPECT_THROW(rig.run(), tmx_2_99_122::KernelExit);
}

// The glottal formant between harmonics: straight lines in log amplitude between its values at
// the harmonics, held below the first and above the last (F0 = 100 Hz, 10.7666 Hz bins:
// b = 9.288, 220 harmonics).
TEST(AnalysisEnvelope, GlottalFormantAlongTheHarmonics)
{
    const int N = 4096;
    AnaEnvRig rig(N, 44100.0, true, true);
    EnvelopeProcessor::AmpComponent source;
    const int n = N / 2 + 1;
    source.mvValues.resize(n);
    // In logs this is a slope with a ripple of about 126 bins per period. Between harmonics 9.3
    // bins apart a straight line strays from the ripple by up to about 0.008, well beyond the
    // tolerance of 2e-4, so a source left as it was would fail.
    for (int k = 0; k < n; ++k)
        source.mvValues[k] = std::exp(-0.002f * static_cast<float>(k) + 0.3f * std::sin(0.05f * static_cast<float>(k)));
    // The smoothing works in place, so the expected values need a copy taken beforehand.
    const auto original = source.mvValues;
    rig.proc->smoothSourceAcrossHarmonics(source, 100.0);
    const float b = static_cast<float>(100.0 / (44100.0 / N));
    EXPECT_EQ(static_cast<int>(static_cast<float>(N / 2) / b), 220);
    // The log amplitude at a fractional bin, from its two neighbours: at 9.288 it takes 0.712 of
    // bin 9 and 0.288 of bin 10. The highest position asked for is 220 * 9.288, about 2043.4, so i
    // + 1 stays inside the vector.
    auto logAt = [&](float x) {
        const int i = static_cast<int>(x);
        const float f = x - static_cast<float>(i);
        return (1 - f) * std::log(original[i]) + f * std::log(original[i + 1]);
    };
    for (int k = 0; k < n; ++k)
    {
        const float x = static_cast<float>(k);
        float expected;
        if (x <= b)
            expected = logAt(b); // below the first harmonic: its value
        else if (x >= 220 * b)
            expected = logAt(220 * b);
        else
        {
            // Bin 20, for example, lies at 20 / 9.288 = 2.153 harmonics: h = 2 and f = 0.153, a
            // mix of the values at bins 18.58 and 27.86.
            const int h = static_cast<int>(x / b);
            const float f = (x - h * b) / b;
            expected = (1 - f) * logAt(h * b) + f * logAt((h + 1) * b);
        }
        ASSERT_NEAR(std::log(source.mvValues[k]), expected, 2e-4f) << k;
    }
    // An F0 above half the sample rate (no harmonic below Nyquist) leaves the source alone.
    auto high = original;
    source.mvValues = high;
    // The first harmonic would fall near bin 2786, past the last bin, 2048.
    rig.proc->smoothSourceAcrossHarmonics(source, 30000.0);
    for (int k = 0; k < n; k += 100)
        ASSERT_EQ(source.mvValues[k], high[k]);
}

// Without a glottal source the frame gets the neutral one; with one, the filter's minimum phase
// is that of the filter: here 1/(1 - a z^-1), whose phase is -arg(1 - a e^{-iω}).
TEST(AnalysisEnvelope, SourceRemovalGivesTheFilterItsMinimumPhase)
{
    const int N = 256;
    AnaEnvRig rig(N, 44100.0, true, true);
    DataFrameAna& f = *rig.frame;
    const int n = N / 2 + 1;
    f.mEnv.mvValues.assign(n, 0.0f);
    // The content is a bit mask: 15 is the source's 5 together with the filter's 10, and removing
    // a source leaves 15 & 10 = 10.
    f.mEnv.mCont = 15;
    f.mEnv.mLog = 1;
    f.mEnvPha.mvValues.assign(n, 0.0f);
    f.mEnvPha.mCont = 15;
    // No source has been built yet, so this call writes the neutral one, 0 in logs, and must leave
    // the envelope's content at 15.
    rig.ae.removeSource(&f);
    EXPECT_EQ(f.mAnaAux, 0.0f);
    EXPECT_EQ(f.mExSourceFilAmp.mvValues.size(), n);
    EXPECT_EQ(f.mExSourceFilAmp.mvValues[3], 0.0f);
    EXPECT_EQ(f.mEnv.mCont, 15);

    const double a = 0.5;
    f.mAnaAux = 1.0f;
    f.mExSourceFilAmp.mvValues.assign(n, 2.0f);
    f.mExSourceFilAmp.mCont = 5;
    // The source is linear while the envelope is in logs, so its amplitude of 2 has to come off as
    // ln 2.
    f.mExSourceFilAmp.mLog = 0;
    f.mExSourcePha.mvValues.assign(n, 0.0f);
    f.mExSourcePha.mCont = 5;
    for (int k = 0; k < n; ++k)
    {
        const std::complex<double> d = 1.0 - a * std::polar(1.0, -2.0 * M_PI * k / N);
        // The filter plus the source's ln 2. At bin 0, d = 0.5 and the sum is 0.693 + 0.693 =
        // 1.386; the removal must bring it back to 0.693.
        f.mEnv.mvValues[k] = static_cast<float>(-std::log(std::abs(d)) + std::log(2.0));
    }
    rig.ae.removeSource(&f);
    EXPECT_EQ(f.mEnv.mCont, 10);
    EXPECT_EQ(f.mEnvPha.mCont, 10);
    for (int k = 0; k < n; ++k)
    {
        const std::complex<double> d = 1.0 - a * std::polar(1.0, -2.0 * M_PI * k / N);
        ASSERT_NEAR(f.mEnv.mvValues[k], -std::log(std::abs(d)), 1e-5) << k;
        // The phases went in as zeros, so the expected ones can only come from the filter's
        // amplitudes. A filter with its pole at 0.5, inside the unit circle, is minimum phase,
        // which makes its own phase the reference.
        ASSERT_NEAR(f.mEnvPha.mvValues[k], -std::arg(d), 1e-4) << k;
    }
    // A source phase of another content is inconsistent.
    f.mEnv.mCont = 15;
    // The earlier call left both contents at 10. Restoring 15 makes the source phase's content the
    // only mismatch with the source amplitude's 5.
    f.mEnvPha.mCont = 15;
    f.mExSourcePha.mCont = 1;
    EXPECT_THROW(rig.ae.removeSource(&f), tmx_2_99_122::InternalError);
}

TEST(AnalysisEnvelope, KeepUnvoicedChangesTheSegments)
{
    AnaEnvRig rig(256, 44100.0, true, false);
    FrameHeader h(true);
    // applyKeepUV changes the header in place, so each mode starts afresh. One segment lies
    // between two points: one dilation, with a transposition and a time at either end, of mean (1
    // + 2)/2 = 1.5.
    auto reset = [&] {
        h.mvDilation.assign(1, 1.0);
        h.mvTransp.resize(2);
        h.mvTransp[0] = 1.0;
        h.mvTransp[1] = 2.0;
        h.origTimes.assign(2, 0.0);
        h.mEnvTransp = 1.5;
    };
    reset();
    rig.ae.mKeepUVTransp = true;
    rig.ae.applyKeepUV(h);
    // The transposition moves into the dilation, 1 / 1.5 = 2/3, and is then reset to 1 along with
    // the envelope's.
    EXPECT_DOUBLE_EQ(h.mvDilation[0], 2.0 / 3.0);
    EXPECT_EQ(h.mvTransp[1], 1.0);
    EXPECT_EQ(h.mEnvTransp, 1.0);
    reset();
    rig.ae.mKeepUVTransp = false;
    rig.ae.mKeepUVDur = true;
    rig.ae.applyKeepUV(h);
    // This mode sets the dilation to the mean transposition and leaves the transpositions
    // themselves alone.
    EXPECT_DOUBLE_EQ(h.mvDilation[0], 1.5);
    EXPECT_EQ(h.mvTransp[1], 2.0);
    // Three times against two transpositions no longer describe the same segments.
    h.origTimes.assign(3, 0.0);
    EXPECT_THROW(rig.ae.applyKeepUV(h), tmx_2_99_122::KernelExit);
}

TEST(AnalysisEnvelope, WhenTheProcessorIsNeededWithoutTransposition)
{
    AnaEnvRig plain(256, 44100.0, true, false);
    EXPECT_FALSE(plain.ae.needEnvelopeProcessorWithoutTransposition(plain.proc.get()));
    EXPECT_FALSE(AnalysisEnvelope::envNeedSinPeakModels(nullptr));
    EXPECT_FALSE(AnalysisEnvelope::envDoClassSinusoids(plain.proc.get()));
    AnaEnvRig scaled(256, 44100.0, true, false, [](ParametresAnalyseur& p) { p.envScale = "1.2"; });
    EXPECT_TRUE(scaled.ae.needEnvelopeProcessorWithoutTransposition(scaled.proc.get()));
    // The amplitude and frequency output overrides the scaling: the same processor is no longer
    // needed.
    scaled.ae.mAmpFreqOutput = true;
    EXPECT_FALSE(scaled.ae.needEnvelopeProcessorWithoutTransposition(scaled.proc.get()));
    AnaEnvRig tenv(256, 44100.0, true, false, nullptr, true);
    EXPECT_TRUE(tenv.ae.needEnvelopeProcessorWithoutTransposition(tenv.proc.get()));
}

// One voiced frame through the envelope pass with a given Rd: the envelope loses the glottal
// formant (the filter keeps its minimum phase), and without transposition the correction is 0.
TEST(AnalysisEnvelope, EnvelopePassOfAVoicedAndAZeroFrame)
{
    const int N = 1024;
    const double sr = 16000.0;
    for (bool synthTransforms : {true, false})
    {
        AnaEnvRig rig(N, sr, true, true, [](ParametresAnalyseur& p) { p.glottisRd = "1.0"; });
        ASSERT_TRUE(rig.proc->mDoClassSinusoids);
        // With the synthesis transforming, the pass stops at the filter's envelope; otherwise the
        // processor goes on and turns mEnv into the correction to apply.
        rig.ae.mSynthTransform = synthTransforms;
        std::vector<double> amp(static_cast<std::size_t>(N / 2 + 1));
        for (int k = 0; k <= N / 2; ++k)
        {
            const double f = k * sr / N;
            // Harmonics of 150 Hz as Gaussian bumps 20 Hz wide, centred by the distance to the
            // nearest multiple. The 1e-3 added below keeps the valleys between them away from
            // zero.
            const double harmonic = std::exp(-0.5 * std::pow(std::remainder(f, 150.0) / 20.0, 2));
            amp[static_cast<std::size_t>(k)] = (harmonic + 1e-3) * std::exp(-f / 3000.0);
        }
        rig.input(amp);
        rig.frame->mEnerNormFact = 0.375f;
        rig.frame->fhead.mF0 = 150.0;
        rig.frame->fhead.mVUF = 4000.0;
        // A transposition of exactly 1 at both ends is what makes the expected correction zero.
        rig.frame->fhead.mvTransp.assign(2, 1.0);
        rig.frame->fhead.origTimes.assign(2, 0.0);
        // Comes before modifyFrame because it writes fhead.mRd, from which the glottal formant is
        // then built.
        EXPECT_EQ(rig.ae.estimateFrameRd(rig.frame.get()), AnalysisEnvelope::RdResult::Set);
        EXPECT_EQ(rig.frame->fhead.mRd, 1.0);
        rig.ae.modifyFrame(rig.frame.get(), nullptr, false, nullptr);
        const DataFrameAna& f = *rig.frame;
        EXPECT_GT(f.mAnaAux, 0.0f);
        EXPECT_EQ(f.mExSourceFilAmp.mCont, 5);
        EXPECT_EQ(f.mEnv.mCont, 10);
        EXPECT_EQ(f.mEnvPha.mCont, 10);
        for (int k = 0; k <= N / 2; k += 17)
        {
            ASSERT_TRUE(std::isfinite(f.mEnv.mvValues[k])) << k;
            if (!synthTransforms)
            {
                // A log gain of 0 leaves the amplitude unchanged, and it must be exactly 0,
                // without rounding residue from removing the source and restoring it.
                ASSERT_EQ(f.mEnv.mvValues[k], 0.0f) << k;
            }
        }
    }
    AnaEnvRig zero(N, sr, true, true);
    zero.input(std::vector<double>(static_cast<std::size_t>(N / 2 + 1), 0.0));
    zero.frame->mIsZero = true;
    zero.frame->mEnerNormFact = 0.375f;
    // A zero frame has no source, so the pass must end with the neutral values: a source marker of
    // 0, log gains of 0 and phases of 0.
    zero.ae.modifyFrame(zero.frame.get(), nullptr, false, nullptr);
    EXPECT_EQ(zero.frame->mAnaAux, 0.0f);
    EXPECT_EQ(zero.frame->mEnv.mvValues[3], 0.0f);
    EXPECT_EQ(zero.frame->mEnvPha.mvValues[3], 0.0f);
    EXPECT_EQ(zero.frame->mEnvModVals.a, -1.0f);
}
