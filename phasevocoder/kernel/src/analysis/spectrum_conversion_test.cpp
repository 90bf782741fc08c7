// The spectrum conversions against closed forms: spectra are computed here by a direct DFT in
// double precision of windowed sinusoids, so the expected frequencies and window-centre phases
// are those of the signal itself.
#include "analysis/spectrum_conversion.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace tmx_internal;
using zorevi::false_tag;
using zorevi::true_tag;

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.1415927f;

double wrapD(double x) { return x - 2 * kPi * std::nearbyint(x / (2 * kPi)); }

// Symmetric Hann window of w samples and its derivative per sample.
double hann(int n, int w) { return w == 1 ? 1.0 : 0.5 - 0.5 * std::cos(2 * kPi * n / (w - 1)); }
// Differentiating 0.5 - 0.5 cos(2 pi n / (w - 1)) by n gives this sine with the factor pi / (w -
// 1). The w == 1 case avoids a division by zero, as it does in hann.
double hannDerivative(int n, int w) { return w == 1 ? 0.0 : kPi / (w - 1) * std::sin(2 * kPi * n / (w - 1)); }

// A windowed cosine of frequency f (cycles per sample) and phase phi0 at sample `start` of the
// signal, analysed by an N-point DFT (window at the buffer start, zero padded): packed spectrum,
// buffers of N + 2 floats, and the reassignment values Im(conj(X) Xd).
struct Analysis
{
    std::vector<float> packed;
    std::vector<float> reassign;
};

// Sums w products for each of the n / 2 + 1 bins in double precision and narrows to float only at
// the end, so the reference's own rounding stays far below the tolerances. start may be
// fractional, because the cosine is evaluated directly rather than read from samples.
Analysis analyse(int w, int n, double f, double phi0, double start)
{
    Analysis r;
    r.packed.assign(n + 2, 0.f);
    // One value per bin, Nyquist included, unlike the packed spectrum, which uses two floats per
    // bin.
    r.reassign.assign(n / 2 + 1, 0.f);
    std::vector<double> re(n / 2 + 1), im(n / 2 + 1), dre(n / 2 + 1), dim(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        for (int i = 0; i < w; ++i)
        {
            const double x = std::cos(2 * kPi * f * (start + i) + phi0);
            // The minus sign on the sine gives the forward transform exp(-i 2 pi k i / n). Its
            // direction fixes the sign of the phases and of the reassignment values alike.
            const double c = std::cos(2 * kPi * k * i / n), s = -std::sin(2 * kPi * k * i / n);
            re[k] += hann(i, w) * x * c;
            im[k] += hann(i, w) * x * s;
            dre[k] += hannDerivative(i, w) * x * c;
            dim[k] += hannDerivative(i, w) * x * s;
        }
        // With X = re + i im and Xd = dre + i dim, the imaginary part of conj(X) Xd is re dim - im
        // dre. It has to be formed before re and im are narrowed into the packed layout.
        r.reassign[k] = static_cast<float>(re[k] * dim[k] - im[k] * dre[k]);
    }
    // DC and Nyquist of a real signal have no imaginary part, so both fit in the first pair. The
    // last two floats of the buffer stay 0.
    r.packed[0] = static_cast<float>(re[0]);
    r.packed[1] = static_cast<float>(re[n / 2]);
    for (int k = 1; k < n / 2; ++k)
    {
        r.packed[2 * k] = static_cast<float>(re[k]);
        r.packed[2 * k + 1] = static_cast<float>(im[k]);
    }
    return r;
}

// Frequency of bin k from the phase-difference estimator after two frames `step` samples apart.
template <class Tag>
std::vector<float> phaseDiffFrequencies(int w, int n, double sr, double f, double step, std::vector<float>* ampPha = nullptr)
{
    // prev must outlive both calls: the first one only fills it with the phases of the frame at
    // sample 0, and the second one takes its phase advance from them. The frequencies of the first
    // call are overwritten.
    std::vector<float> prev(n / 2 + 1, 0.f), freq(n / 2 + 1), out(n + 2);
    const double phi0 = 0.7;
    Analysis a = analyse(w, n, f / sr, phi0, 0.0);
    cartofreqVS(w, n, sr, a.packed.data(), step, out.data(), freq.data(), prev.data(), Tag{});
    // The same cosine seen step samples later. phi0 is its phase at sample 0 of the signal and not
    // of the frame, so both frames belong to one continuous signal.
    Analysis b = analyse(w, n, f / sr, phi0, step);
    cartofreqVS(w, n, sr, b.packed.data(), step, out.data(), freq.data(), prev.data(), Tag{});
    if (ampPha) *ampPha = out;
    return freq;
}

struct SineCase
{
    int w, n, bin;
    double step;
};

TEST(SpectrumConversion, BinCentredSinusoidGivesTheBinFrequencyFromBothEstimators)
{
    const double sr = 48000;
    // The steps run from one sample up to 300, longer than the 256-sample window. A sinusoid
    // centred on its bin advances by exactly the bin's expected phase, so there is no deviation to
    // wrap and even a long step stays unambiguous.
    for (const SineCase c : {SineCase{64, 64, 5, 16}, {63, 64, 9, 1}, {128, 256, 30, 64}, {201, 256, 17, 37}, {256, 256, 100, 300}})
    {
        SCOPED_TRACE(testing::Message() << "W " << c.w << " N " << c.n << " bin " << c.bin << " step " << c.step);
        // Bin 5 of 64 at 48000 Hz, for instance, lies at 5 * 48000 / 64 = 3750 Hz.
        const double expect = c.bin * sr / c.n;
        const double tol = 2e-3 * sr / c.n;  // leakage of the negative-frequency image
        const auto vs = phaseDiffFrequencies<false_tag>(c.w, c.n, sr, expect, c.step);
        const auto vsv = phaseDiffFrequencies<true_tag>(c.w, c.n, sr, expect, c.step);
        EXPECT_NEAR(vs[c.bin], expect, tol);
        EXPECT_NEAR(vsv[c.bin], expect, tol);

        Analysis a = analyse(c.w, c.n, expect / sr, 0.3, 0.0);
        std::vector<float> freq(c.n / 2 + 1), out(c.n + 2);
        cartofreqR(c.w, c.n, sr, a.packed.data(), out.data(), freq.data(), a.reassign.data());
        EXPECT_NEAR(freq[c.bin], expect, tol);
    }
}

// Off-centre sinusoids: every bin of the main lobe sees the signal's own frequency (phase
// difference, a step short enough to be unambiguous) and the reassigned frequency; the peak bin's
// phase is the signal's phase at the window centre.
TEST(SpectrumConversion, OffCentreSinusoidFrequencyAndCentrePhase)
{
    const double sr = 44100;
    struct Case
    {
        int w, n;
        double binPos;
    };
    for (const Case c : {Case{512, 512, 40.3}, {401, 512, 63.5}, {1024, 2048, 200.77}, {1023, 1024, 12.2}})
    {
        SCOPED_TRACE(testing::Message() << "W " << c.w << " N " << c.n << " position " << c.binPos);
        const double f = c.binPos * sr / c.n;
        // 63.5 rounds away from zero to 64, so the three bins tested there are 63 to 65 and the
        // farthest lies 1.5 bins from the sinusoid.
        const int peak = static_cast<int>(std::lround(c.binPos));
        // A bin d bins away from the sinusoid sees a phase deviation of 2 pi d step / N. With d at
        // most 1.5 and step = W / 8, where W <= N, that is at most 1.18 rad, well inside the half
        // turn beyond which the advance would be ambiguous. The step may be fractional: 50.125
        // samples for W = 401.
        const double step = c.w / 8.0;
        std::vector<float> ampPha, ampPhaV;
        const auto vs = phaseDiffFrequencies<false_tag>(c.w, c.n, sr, f, step, &ampPha);
        const auto vsv = phaseDiffFrequencies<true_tag>(c.w, c.n, sr, f, step, &ampPhaV);
        Analysis a = analyse(c.w, c.n, f / sr, 1.1, 0.0);
        std::vector<float> freqR(c.n / 2 + 1), outR(c.n + 2);
        cartofreqR(c.w, c.n, sr, a.packed.data(), outR.data(), freqR.data(), a.reassign.data());
        const double binHz = sr / c.n;
        for (int k = peak - 1; k <= peak + 1; ++k)
        {
            EXPECT_NEAR(vs[k], f, 2e-3 * binHz) << "bin " << k;
            EXPECT_NEAR(vsv[k], f, 2e-3 * binHz) << "bin " << k;
            // The reassigned frequency is given ten times the tolerance of the phase difference,
            // 0.02 of a bin against 0.002.
            EXPECT_NEAR(freqR[k], f, 2e-2 * binHz) << "bin " << k;
        }
        // Phase at the window centre of the second frame (which starts at `step`).
        const double centrePhase = wrapD(2 * kPi * f / sr * (step + (c.w - 1) / 2.0) + 0.7);
        // 0.7 in the expected phase repeats phi0 of phaseDiffFrequencies, and the two must change
        // together. ampPha holds the second frame's output, hence the step in the expected time.
        EXPECT_NEAR(wrapD(ampPha[2 * peak + 1] - centrePhase), 0.0, 2e-3);
        EXPECT_NEAR(wrapD(ampPhaV[2 * peak + 1] - centrePhase), 0.0, 2e-3);
        // This frame starts at sample 0 with phase 1.1, so only the half window (W - 1) / 2 is
        // added to the time.
        const double centrePhaseR = wrapD(2 * kPi * f / sr * (c.w - 1) / 2.0 + 1.1);
        EXPECT_NEAR(wrapD(outR[2 * peak + 1] - centrePhaseR), 0.0, 2e-3);
        std::vector<float> det(c.n + 2);
        carToPolDetrend(c.w, c.n, a.packed.data(), det.data());
        EXPECT_NEAR(wrapD(det[2 * peak + 1] - centrePhaseR), 0.0, 2e-3);
        // Both routines take the amplitude from the same bin of the same spectrum; the centre
        // correction touches the phase only.
        EXPECT_FLOAT_EQ(det[2 * peak], outR[2 * peak]);
    }
}

TEST(SpectrumConversion, ZeroSpectrum)
{
    const int n = 32, w = 25;
    const double sr = 1000;
    // Phase shift per bin for moving the origin to the window centre: 2 pi / n times (w - 1) / 2
    // samples. Here that is 24 pi / 32 = 0.75 pi, so bin 2 is shifted by 1.5 pi, which wraps to
    // -0.5 pi.
    const float delta = static_cast<float>((w - 1) * 2.0 * kPi / (2.0 * n));
    // The -1 fill makes an output slot the first conversion fails to write visible, as no
    // amplitude or phase expected below is -1.
    std::vector<float> spectrum(n + 2, 0.f), out(n + 2, -1.f), freq(n / 2 + 1), prev(n / 2 + 1, 0.f);

    for (bool vec : {false, true})
    {
        if (vec)
            carToPol(n, spectrum.data(), out.data(), true_tag{});
        else
            carToPol(n, spectrum.data(), out.data(), false_tag{});
        EXPECT_EQ(out[1], vec ? 0.f : kPiF);  // the vectorised arctangent of +0 at DC is 0
        EXPECT_EQ(out[n + 1], kPiF);
        for (int k = 1; k < n / 2; ++k) EXPECT_EQ(out[2 * k + 1], 0.f) << k;
        for (int k = 0; k <= n / 2; ++k) EXPECT_EQ(out[2 * k], 0.f) << k;
    }
    carToPolDetrend(w, n, spectrum.data(), out.data());
    for (int k = 0; k <= n / 2; ++k) EXPECT_EQ(out[2 * k + 1], 0.f) << k;

    // prev is still all zero here and stands in for the reassignment values. True reports the
    // zero-amplitude bins.
    EXPECT_TRUE(cartofreqR(w, n, sr, spectrum.data(), out.data(), freq.data(), prev.data()));
    for (int k = 1; k < n / 2; ++k)
    {
        EXPECT_NEAR(wrapD(out[2 * k + 1] - k * double(delta)), 0.0, 1e-5) << k;
        // Without amplitude there is no correction to apply, so each bin keeps its own frequency,
        // a multiple of 1000 / 32 = 31.25 Hz.
        EXPECT_FLOAT_EQ(freq[k], static_cast<float>(k * sr / n)) << k;
    }
    for (bool vec : {false, true})
    {
        // cartofreqVS rewrites prev, so the second form would otherwise start from the phases the
        // first one left.
        std::fill(prev.begin(), prev.end(), 0.f);
        const bool zero = vec ? cartofreqVS(w, n, sr, spectrum.data(), 4, out.data(), freq.data(), prev.data(), true_tag{})
                              : cartofreqVS(w, n, sr, spectrum.data(), 4, out.data(), freq.data(), prev.data(), false_tag{});
        EXPECT_TRUE(zero);
        for (int k = 0; k <= n / 2; ++k) EXPECT_EQ(out[2 * k], 0.f);
        for (int k = 1; k < n / 2; ++k) EXPECT_NEAR(wrapD(out[2 * k + 1] - k * double(delta)), 0.0, 1e-5) << k;
        EXPECT_EQ(out[1], 0.f);  // DC and Nyquist zero: phase 0 outside carToPol
        EXPECT_EQ(out[n + 1], 0.f);
    }
}

TEST(SpectrumConversion, TwoPointFftWritesOnlyDcAndNyquist)
{
    // For N = 2 only the first two floats are bins, DC and Nyquist. The 99s occupy the two spare
    // slots, and would turn up in out[2] or out[3] if a routine took them for a bin.
    const float spectrum[4] = {-2.f, 3.f, 99.f, 99.f};
    float out[4], freq[2] = {-1.f, -1.f}, prev[2] = {0.f, 0.f};
    // False, because there is no bin between DC and Nyquist whose amplitude could be zero.
    EXPECT_FALSE(cartofreqVS(2, 2, 8000, spectrum, 1, out, freq, prev, false_tag{}));
    EXPECT_EQ(out[0], 2.f);
    EXPECT_EQ(out[1], kPiF);
    // Nyquist is read from slot 1 and written as the pair at 2 and 3.
    EXPECT_EQ(out[2], 3.f);
    EXPECT_EQ(out[3], 0.f);
    EXPECT_EQ(freq[0], 0.f);
    EXPECT_EQ(freq[1], 4000.f);
    // The first call has stored its own phases here, pi for the negative DC among them; clearing
    // gives the vectorised form the same first-frame state.
    prev[0] = prev[1] = 0.f;
    EXPECT_FALSE(cartofreqVS(2, 2, 8000, spectrum, 1, out, freq, prev, true_tag{}));
    EXPECT_EQ(freq[1], 4000.f);
    // prev serves only as an array of the right length here, since the Nyquist frequency does not
    // depend on the reassignment values.
    EXPECT_FALSE(cartofreqR(2, 2, 8000, spectrum, out, freq, prev));
    EXPECT_EQ(freq[1], 4000.f);
    // A single element is enough: with count = 1 just the DC amplitude |-2| may be written.
    float amp[1];
    carToAmpNP(1, spectrum, amp, true_tag{});
    EXPECT_EQ(amp[0], 2.f);
}

// The Nyquist frequency of the phase-difference estimator: sr/2 while the sign holds, just below
// once it flips. DC and Nyquist signs: 0 for >= 0, pi for < 0 (carToPol: 0 only for > 0).
TEST(SpectrumConversion, NyquistAndDcSignRules)
{
    const int n = 16;
    const double sr = 48000;
    std::vector<float> spectrum(n + 2, 0.f), out(n + 2), freq(n / 2 + 1), prev(n / 2 + 1, 0.f);
    for (bool vec : {false, true})
    {
        SCOPED_TRACE(vec ? "vectorised" : "scalar");
        // Only the Nyquist value changes from call to call, while out, freq and prev are shared,
        // so each run is judged against the sign left by the one before. The order of the calls
        // below is part of the test.
        auto run = [&](float nyq) {
            spectrum[1] = nyq;
            return vec ? cartofreqVS(n, n, sr, spectrum.data(), 4, out.data(), freq.data(), prev.data(), true_tag{})
                       : cartofreqVS(n, n, sr, spectrum.data(), 4, out.data(), freq.data(), prev.data(), false_tag{});
        };
        std::fill(prev.begin(), prev.end(), 0.f);
        // The cleared prev holds phase 0, which equals the phase of a positive value, so this
        // first frame counts as no flip.
        run(1.f);
        EXPECT_EQ(freq[n / 2], 24000.f);
        run(-1.f);
        EXPECT_EQ(freq[n / 2], static_cast<float>(24000.0 - 0.1));
        EXPECT_EQ(out[n + 1], kPiF);
        // The new phase must be stored as well as returned, since the next run relies on it to see
        // that the sign has held.
        EXPECT_EQ(prev[n / 2], kPiF);
        run(-0.5f);
        EXPECT_EQ(freq[n / 2], 24000.f);
        // Zero counts as non-negative with phase 0, so coming after -0.5 it is a flip and lowers
        // the frequency again.
        run(0.f);
        EXPECT_EQ(freq[n / 2], static_cast<float>(24000.0 - 0.1));
        EXPECT_EQ(out[n + 1], 0.f);
    }
    spectrum[0] = 0.f;
    spectrum[1] = 0.f;
    carToPol(n, spectrum.data(), out.data(), false_tag{});
    EXPECT_EQ(out[1], kPiF);
    carToPol(n, spectrum.data(), out.data(), true_tag{});
    EXPECT_EQ(out[1], 0.f);  // the vectorised arctangent of +0
    spectrum[0] = -3.f;
    carToPol(n, spectrum.data(), out.data(), true_tag{});
    EXPECT_NEAR(out[1], kPiF, 1e-6);
    EXPECT_EQ(out[0], 3.f);
    spectrum[0] = 3.f;
    carToPol(n, spectrum.data(), out.data(), true_tag{});
    EXPECT_EQ(out[1], 0.f);
}

// W = 1: no window-centre shift, so the detrended phase is the plain one.
TEST(SpectrumConversion, SingleSampleWindowHasNoCentreShift)
{
    const int n = 64;
    // The frame is made with a 40-sample window while the calls below pass w = 1. The conversions
    // use w only for the centre shift, (w - 1) / 2 = 0 samples, so the phases must come out as
    // carToPol gives them.
    Analysis a = analyse(40, n, 0.137, 0.4, 0.0);
    std::vector<float> plain(n + 2), det(n + 2), freq(n / 2 + 1), vs(n + 2), prev(n / 2 + 1, 0.f);
    carToPol(n, a.packed.data(), plain.data(), false_tag{});
    carToPolDetrend(1, n, a.packed.data(), det.data());
    cartofreqR(1, n, 1000, a.packed.data(), vs.data(), freq.data(), a.reassign.data());
    for (int k = 1; k < n / 2; ++k)
    {
        EXPECT_FLOAT_EQ(det[2 * k + 1], plain[2 * k + 1]) << k;
        EXPECT_FLOAT_EQ(vs[2 * k + 1], plain[2 * k + 1]) << k;
    }
}

TEST(SpectrumConversion, AmplitudeOnlyFormsAndInPlaceUse)
{
    const int n = 64;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2.f, 2.f);
    std::vector<float> spectrum(n + 2);
    for (float& v : spectrum) v = u(rng);
    spectrum[n] = spectrum[n + 1] = 0.f;
    // The separate-buffer scalar result is checked against hypot first and then serves as the
    // reference for the in-place and contiguous forms.
    std::vector<float> ref(n + 2);
    carToAmpP0(n, spectrum.data(), ref.data(), false_tag{});
    for (int k = 1; k < n / 2; ++k)
        EXPECT_FLOAT_EQ(ref[2 * k], std::hypot(spectrum[2 * k], spectrum[2 * k + 1]));
    EXPECT_EQ(ref[0], std::fabs(spectrum[0]));
    // In place, the Nyquist value in slot 1 has to be picked up before the zero phase of DC is
    // written over it; the in-place comparison below would catch the wrong order.
    EXPECT_EQ(ref[n], std::fabs(spectrum[1]));
    for (int k = 0; k <= n / 2; ++k) EXPECT_EQ(ref[2 * k + 1], 0.f);
    for (bool vec : {false, true})
    {
        std::vector<float> inPlace = spectrum;
        if (vec)
            carToAmpP0(n, inPlace.data(), inPlace.data(), true_tag{});
        else
            carToAmpP0(n, inPlace.data(), inPlace.data(), false_tag{});
        for (int i = 0; i < n + 2; ++i) EXPECT_FLOAT_EQ(inPlace[i], ref[i]) << i;
    }
    // carToAmpNP: n amplitudes of bins 0 .. count-1, with a remainder of one to three bins.
    for (int count : {4, 7, 30, n / 2})
    {
        // One extra element filled with -5 guards the end. An amplitude is never negative, so a
        // changed guard shows a write past count. With four bins per step, count = 7 leaves three
        // bins over and 30 leaves two.
        std::vector<float> s(count + 1, -5.f), v(count + 1, -5.f);
        carToAmpNP(count, spectrum.data(), s.data(), false_tag{});
        carToAmpNP(count, spectrum.data(), v.data(), true_tag{});
        for (int k = 0; k < count; ++k)
        {
            EXPECT_FLOAT_EQ(s[k], ref[2 * k]) << count << " " << k;
            EXPECT_FLOAT_EQ(v[k], ref[2 * k]) << count << " " << k;
        }
        EXPECT_EQ(s[count], -5.f);
        EXPECT_EQ(v[count], -5.f);
    }
}

// Scalar and vectorised forms over random spectra of every quadrant, zero bins and tiny values:
// equal amplitudes, phases and frequencies within the arctangent's accuracy.
TEST(SpectrumConversion, VectorisedFormsAgreeWithScalarForms)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    // 8 is the smallest size at which the vectorised forms do not fall back to the scalar ones.
    for (int n : {8, 16, 256, 2048})
    {
        SCOPED_TRACE(n);
        std::vector<float> spectrum(n + 2);
        for (float& v : spectrum) v = u(rng);
        // Slots 6 and 7 are bin 3, which lies below Nyquist even for n = 8, so the zero-bin flag
        // must be true at each size.
        spectrum[6] = spectrum[7] = 0.f;            // a zero bin
        spectrum[4] = 0.f;                      // pure imaginary
        // Slot 9 is the imaginary part of bin 4. For n = 8 bin 4 is Nyquist and the slot is one of
        // the two spare floats, hence the condition.
        if (n > 8) spectrum[9] = 1e-30f;        // nearly real, tiny
        spectrum[n] = spectrum[n + 1] = 0.f;
        std::vector<float> a(n + 2), b(n + 2);
        carToPol(n, spectrum.data(), a.data(), false_tag{});
        carToPol(n, spectrum.data(), b.data(), true_tag{});
        for (int i = 0; i < n + 2; ++i) EXPECT_NEAR(a[i], b[i], 2e-6) << i;

        const double sr = 44100, step = n / 4.0;
        std::vector<float> fa(n / 2 + 1), fb(n / 2 + 1), pa(n / 2 + 1), pb(n / 2 + 1);
        // Both forms get the same random previous phases, within 3 rad either way, so they are
        // compared from an arbitrary state and not only from a first frame.
        for (int i = 0; i <= n / 2; ++i) pa[i] = pb[i] = u(rng) * 3.f;
        const bool za = cartofreqVS(n - 3, n, sr, spectrum.data(), step, a.data(), fa.data(), pa.data(), false_tag{});
        const bool zb = cartofreqVS(n - 3, n, sr, spectrum.data(), step, b.data(), fb.data(), pb.data(), true_tag{});
        EXPECT_TRUE(za);
        EXPECT_EQ(za, zb);
        for (int k = 0; k <= n / 2; ++k)
        {
            // The expected advance k*2*pi*step/N is summed bin by bin in the scalar form and
            // multiplied out in the vectorised one: its rounding (a few ulps of up to thousands of
            // radians) adds to the arctangent's error.
            const double phaseTol = 1e-4 + 4e-7 * k * 2 * kPi * step / n;
            // A phase error becomes a frequency error through sr / (2 pi step), so short steps
            // magnify it: 1e-4 rad is about 0.35 Hz at n = 8 with step 2, and about 0.0014 Hz at n
            // = 2048 with step 512. The second term allows for float rounding of the frequency
            // itself.
            const double hzTol = phaseTol * sr / (2 * kPi * step) + 1e-6 * sr;
            EXPECT_NEAR(fa[k], fb[k], hzTol) << k;
            // The difference is wrapped because a phase close to pi may come out as almost +pi in
            // one form and almost -pi in the other.
            EXPECT_NEAR(wrapD(a[2 * k + 1] - b[2 * k + 1]), 0.0, phaseTol) << k;
            EXPECT_NEAR(wrapD(pa[k] - pb[k]), 0.0, phaseTol) << k;
            EXPECT_FLOAT_EQ(a[2 * k], b[2 * k]) << k;
        }
    }
}

TEST(SpectrumConversion, ZeroStepEndsTheRun)
{
    // Sized for N = 16: 18 floats for the packed spectrum and the output pairs, 9 for the bins
    // from DC to Nyquist.
    std::vector<float> spectrum(18, 1.f), out(18), freq(9), prev(9);
    for (bool vec : {false, true})
    {
        try
        {
            if (vec)
                cartofreqVS(16, 16, 48000, spectrum.data(), 0.0, out.data(), freq.data(), prev.data(), true_tag{});
            else
                cartofreqVS(16, 16, 48000, spectrum.data(), 0.0, out.data(), freq.data(), prev.data(), false_tag{});
            // Reached only if the call returned. An exception of another type is not caught here
            // and fails the test through the framework.
            ADD_FAILURE() << "no exception";
        }
        catch (const tmx_2_99_122::KernelExit& e)
        {
            EXPECT_EQ(e.getCode(), -42);
            EXPECT_NE(std::string(e.what()).find("*** ERROR: "), std::string::npos) << e.what();
        }
    }
}

} // namespace

namespace
{

// Two-partial frames and reference frequencies per bin from numpy
// (scripts/generate/pvkernel_spectrum_fixture.py).
struct FixtureCase
{
    // The zero defaults matter when a case line is cut short: the values after the failed one are
    // left as they are here.
    int w = 0, n = 0;
    double sr = 0, step = 0;
    // The frames hold N packed floats without the two spare ones, which the test appends; reassign
    // has N / 2 + 1 values.
    std::vector<float> frame1, frame2, reassign;
    struct Ref
    {
        int bin;
        double phaseDiffHz, reassignHz;
    };
    std::vector<Ref> refs;
};

// Reads one record per line, told apart by its first word. A case line opens a new entry and the
// other records go to the latest one, so a case line must come first. Lines with an unknown first
// word are passed over.
std::vector<FixtureCase> loadFixture()
{
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/spectrum_conversion.txt");
    // The classic locale keeps the dot as decimal separator whatever the global locale is. Each
    // line's string stream needs it too, as that is where the numbers are parsed.
    in.imbue(std::locale::classic());
    std::vector<FixtureCase> cases;
    std::string line;
    // Reads until extraction fails, normally at the end of the line. The list carries no length of
    // its own, so the test checks the sizes.
    auto floats = [](std::istringstream& s) {
        std::vector<float> v;
        double x;
        while (s >> x) v.push_back(static_cast<float>(x));
        return v;
    };
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string tag;
        s >> tag;
        if (tag == "case")
        {
            cases.emplace_back();
            s >> cases.back().w >> cases.back().n >> cases.back().sr >> cases.back().step;
        }
        else if (tag == "frame1")
            cases.back().frame1 = floats(s);
        else if (tag == "frame2")
            cases.back().frame2 = floats(s);
        else if (tag == "reassign")
            cases.back().reassign = floats(s);
        else if (tag == "ref")
        {
            FixtureCase::Ref r{};
            s >> r.bin >> r.phaseDiffHz >> r.reassignHz;
            cases.back().refs.push_back(r);
        }
    }
    return cases;
}

TEST(SpectrumConversion, OffCentrePartialsAgainstNumpyReferences)
{
    const auto cases = loadFixture();
    // A file that can't be opened yields no lines and so no cases; without this check the loop
    // below would pass without testing anything.
    ASSERT_EQ(cases.size(), 4u);
    for (const FixtureCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "W " << c.w << " N " << c.n);
        ASSERT_EQ(c.frame1.size(), size_t(c.n));
        ASSERT_EQ(c.frame2.size(), size_t(c.n));
        ASSERT_EQ(c.reassign.size(), size_t(c.n / 2 + 1));
        // A thousandth of the bin spacing sr / N.
        const double tol = 1e-3 * c.sr / c.n;
        for (bool vec : {false, true})
        {
            // Declared outside the frame loop, so that the phases of frame1 are still there when
            // frame2 is converted, but inside the loop over the forms, so that each form begins
            // from zero phases.
            std::vector<float> prev(c.n / 2 + 1, 0.f), freq(c.n / 2 + 1), out(c.n + 2);
            for (const auto* frame : {&c.frame1, &c.frame2})
            {
                std::vector<float> spectrum(*frame);
                // The two spare floats of the packed layout are appended as zeros.
                spectrum.resize(c.n + 2, 0.f);
                if (vec)
                    cartofreqVS(c.w, c.n, c.sr, spectrum.data(), c.step, out.data(), freq.data(), prev.data(), true_tag{});
                else
                    cartofreqVS(c.w, c.n, c.sr, spectrum.data(), c.step, out.data(), freq.data(), prev.data(), false_tag{});
            }
            // Checked after both frames, so freq holds the estimate from the advance between
            // frame1 and frame2.
            for (const auto& r : c.refs) EXPECT_NEAR(freq[r.bin], r.phaseDiffHz, tol) << "bin " << r.bin << (vec ? " vectorised" : "");
        }
        // Reassignment needs no earlier frame, so frame2 alone is converted, together with its
        // stored reassignment values.
        std::vector<float> spectrum(c.frame2), freq(c.n / 2 + 1), out(c.n + 2);
        spectrum.resize(c.n + 2, 0.f);
        cartofreqR(c.w, c.n, c.sr, spectrum.data(), out.data(), freq.data(), c.reassign.data());
        for (const auto& r : c.refs) EXPECT_NEAR(freq[r.bin], r.reassignHz, tol) << "bin " << r.bin;
    }
}

} // namespace
