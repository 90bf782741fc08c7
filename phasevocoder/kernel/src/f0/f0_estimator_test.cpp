/*
 * Checks the F0 estimator stage by stage, then on whole spectra, and finally its command line. The
 * lower-level tests reach the F0Config behind an F0 and call the stages by hand in working order:
 * normalise, pick peaks, vote into the histogram, sum the bands. The higher-level ones pass a
 * spectrum to f0_sur_un_spectre and examine the rows it fills in R and P. Reference peaks, votes
 * and sums come from a text file. Parameters that decide sizes must be set before
 * completeInitialisations, and adjustArrays follows it because it sizes the arrays from the
 * derived values.
 */
#include "f0/f0_estimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tmx/exceptions.h"

using namespace ZorvoF0;

namespace {

// The estimator as the kernel's F0 analysis sets it up by default, at 16 kHz with a 1024-point FFT.
void f0EstKernelSetup(F0& e, bool histogram = true) {
    e.initConfig();
    e.resetParams();
    e.setAmpThreshParam(50);
    e.setUseHistoFlag(histogram);
    e.setHarmThreshParam(0.3);
    e.setDelta_f0Param(0.4f);
    e.setSubDivParam(4);
    e.setFreqParams(3500, 50, 1000, -1);
    // Replaces the default scoring parameters for the candidate scan only; the fourth argument
    // keeps a single candidate, so tests that need more call setScoreParams again.
    if (!histogram) e.setScoreParams(0.26, 0.14, 40, 1, 0.5);
    e.setSRateParam(16000);
    e.setFFTSizeParam(1024, 513);
    e.completeInitialisations();
    e.adjustArrays();
}

// Reference data for one spectrum. Cells and sums are sparse: a key that is absent stands for
// zero, and the peak half of a cell key counts from 1 while the peaks vector counts from 0.
struct F0EstFixture {
    std::vector<float> bins;
    std::vector<std::pair<double, double>> peaks;  // Hz, linear level
    std::map<std::pair<int, int>, int> cells;      // (band, peak) -> harmonic number
    std::map<int, double> sums;
};

// Parses one tagged record per line. A "spectrum" line only sets the current name, and the records
// after it are filed under that name until the next one, so the order of lines in the file
// matters.
std::map<std::string, F0EstFixture> f0EstLoad() {
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/f0_spectra.txt");
    std::map<std::string, F0EstFixture> out;
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        // A new stream takes the global locale, which may expect a decimal comma; the classic one
        // reads the dots of the file the same way everywhere.
        f.imbue(std::locale::classic());
        std::string tag;
        f >> tag;
        if (tag == "spectrum") {
            f >> name;
        } else if (tag == "bins") {
            float v;
            while (f >> v) out[name].bins.push_back(v);
        } else if (tag == "peak") {
            double a, b;
            f >> a >> b;
            out[name].peaks.emplace_back(a, b);
        } else if (tag == "cell") {
            int k, i, h;
            f >> k >> i >> h;
            out[name].cells[{k, i}] = h;
        } else if (tag == "sum") {
            int k;
            double v;
            f >> k >> v;
            out[name].sums[k] = v;
        }
    }
    return out;
}

std::vector<struct_fft> f0EstSpectrum(const std::vector<float>& bins) {
    std::vector<struct_fft> s(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k) s[k] = struct_fft{bins[k], 0.0f};
    return s;
}

// Runs the command line on a configuration; returns the exit code and the text of a stop.
std::pair<int, std::string> f0EstCommandLine(F0Config& c, std::vector<std::string> words) {
    // The words are taken by value so that argv can point at writable characters. The program name
    // goes in first, before pointers are taken, because an insertion moves the strings and would
    // leave earlier pointers dangling.
    words.insert(words.begin(), "f0");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    try {
        c.lecture_ligne_commande(static_cast<int>(argv.size()), argv.data());
    } catch (const tmx_2_99_122::KernelExit& e) {
        return {e.getCode(), e.what()};
    }
    // A parse that returns normally is reported as 1, which keeps it distinct from the stop codes
    // 0 and -1 that the tests expect.
    return {1, ""};
}

std::string f0EstRead(FILE* f) {
    // A stream that was just written needs a repositioning before it can be read. The loop below
    // runs to end of file, after which the same stream may be written again without another one.
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

}  // namespace

TEST(F0EstimatorConfig, DerivedSizesAndSetters) {
    F0 e;
    e.initConfig();
    F0Config& c = *e.config();
    // Library defaults: 16 kHz, 512 bins.
    c.complete_initialisations();
    // Half of the 16000 Hz rate is 8000 Hz, and 8000 / 512 bins gives the step of 15.625 Hz
    // checked below.
    EXPECT_FLOAT_EQ(c.param.freq_maximum, 8000.0f);
    EXPECT_FLOAT_EQ(c.param.cste_histo, 16000.0f);
    EXPECT_EQ(c.param.nb_max_histo, 320);
    EXPECT_EQ(c.param.k_min, 0);
    EXPECT_EQ(c.param.k_max, 512);
    EXPECT_FLOAT_EQ(c.param.pas_freq, 15.625f);
    c.param.freq_min_ana = 100;
    c.complete_initialisations();
    // 100 Hz / 15.625 Hz is 6.4, so the lower limit falls in bin 6.
    EXPECT_EQ(c.param.k_min, 6);
    // 1024-point FFT at 44.1 kHz, given or derived from 513 bins.
    for (int fftsize : {1024, 0}) {
        e.resetParams();
        e.setSRateParam(44100);
        e.setFFTSizeParam(fftsize, 513);
        e.completeInitialisations();
        EXPECT_NEAR(c.param.pas_freq, 43.066406f, 1e-5f);
        EXPECT_EQ(c.param.nb_max_pics, 256);
    }
    // The candidate count is clamped to 1 ... 3.
    e.setScoreParams(0.3, 0.1, 40, 0, 0.5);
    EXPECT_EQ(e.getBestScoreCount(), 1);
    e.setScoreParams(0.3, 0.1, 40, 7, 0.5);
    EXPECT_EQ(e.getBestScoreCount(), 3);
    // The getter reports 0 here although the stored weight is 1, so the two must not be used
    // interchangeably.
    EXPECT_EQ(e.getIPrimesWeight(), 0.0);
    EXPECT_FLOAT_EQ(c.param.iprimes_weight, 1.0f);
    e.setViterbiparams(0.3, 0.9, 0, 0.5, 9);
    EXPECT_EQ(e.getBestScoreCount(), 3);
    // The amplitude threshold in dB.
    e.setAmpThreshParam(50);
    // 50 dB is a linear ratio of 10^(50/20) = 316.2278. The getter converts back, and for a
    // vanishing level such as 1e-21 it must give 0 instead of about -420 dB.
    EXPECT_NEAR(c.param.seuil_normalisation_inv, 316.2278f, 1e-3f);
    EXPECT_NEAR(e.getAmpThreshParam(), 50.0, 1e-5);
    c.param.seuil_normalisation_inv = 1e-21f;
    EXPECT_EQ(e.getAmpThreshParam(), 0.0);
    // Both weights off: refused, with the six fields already written.
    EXPECT_THROW(e.setDIPParams(0, 0, 0.7, 2, 0.5, 229, 1), std::runtime_error);
    EXPECT_EQ(c.param.use_iprimes, 0);
    EXPECT_EQ(c.param.use_diff_stat, 0);
    EXPECT_FLOAT_EQ(c.param.pre_process_exp, 0.7f);
    EXPECT_FALSE(e.getIsDIP());
    e.setDIPParams(0, 2, 1, 1, 0.5, 229, 2);
    EXPECT_TRUE(e.getIsDIP());
    EXPECT_EQ(e.getDiffStatWeight(), 2.0);
    // Sized without the histogram method: no histogram and no band sums.
    e.setUseHistoFlag(false);
    e.adjustArrays();
    EXPECT_TRUE(c.histo.empty());
    EXPECT_TRUE(c.somme_histo.empty());
    EXPECT_EQ(c.pics_histo.size(), static_cast<std::size_t>(c.param.nb_max_histo));
}

TEST(F0EstimatorSpectrum, NormalisationPickingAndCubicPeak) {
    F0 e;
    f0EstKernelSetup(e);
    F0Config& c = *e.config();
    // The cubic's maximum: a parabola through four samples peaks at its vertex.
    const F0Extremum x = c.lagrange(10 - 1.69f, 10 - 0.09f, 10 - 0.49f, 10 - 2.89f);
    EXPECT_NEAR(x.x, 1.3f, 1e-5f);
    EXPECT_NEAR(x.y, 10.0f, 1e-5f);
    // After the normalisation the strongest bin is the threshold level and none is below 1.
    std::vector<struct_fft> s(513, struct_fft{1e-3f, 0});
    s[40].ampl = 5;
    s[41].ampl = 5;
    s[42].ampl = 2;
    s[100].ampl = 2.5f;
    const float gain = c.normaliser_le_spectre(s.data());
    EXPECT_FLOAT_EQ(gain, c.param.seuil_normalisation_inv / 5);
    EXPECT_FLOAT_EQ(s[40].ampl, c.param.seuil_normalisation_inv);
    for (const struct_fft& b : s) EXPECT_GE(b.ampl, 1.0f);
    // A two-bin flat top is found once, its window starting at the bin before it.
    const int n = c.trouver_les_pics(s.data(), c.pics.data());
    // Peaks are stored from index 1. Entry 0 is a placeholder with linear level 1, which is why
    // the flat top at bins 40 and 41 is looked up before the peak at bin 100 yet sits at index 1.
    ASSERT_EQ(n, 2);
    EXPECT_GT(c.pics[1].freq, 39 * c.param.pas_freq);
    EXPECT_LT(c.pics[1].freq, 42 * c.param.pas_freq);
    EXPECT_EQ(c.pics[0].ampl_lin, 1.0f);
    // The three-point picker keeps the bin of a flat parabola and clamps its offset.
    double off = 0, val = 0;
    // Three equal samples have no curvature, and the vertex formula would divide by zero without a
    // special case.
    interpol2(2, 2, 2, off, val);
    EXPECT_EQ(off, 0.0);
    EXPECT_EQ(val, 2.0);
    const int n2 = c.findPics2(s.data(), c.pics.data());
    ASSERT_EQ(n2, 2);
    // A parabola through two equal top bins and a lower neighbour has its vertex midway, here at
    // 40.5. That is exactly half a bin from 41, the edge of the allowed range.
    EXPECT_LE(std::fabs(c.pics[1].freq / c.param.pas_freq - 41.0f), 0.5f);
    // One peak: no salience computed.
    EXPECT_EQ(c.get_peak_salience(s.data(), 1, c.pics.data()), 1);
}

TEST(F0EstimatorSpectrum, ZeroSpectrumGivesTheDefaultF0) {
    for (bool histogram : {true, false}) {
        F0 e;
        f0EstKernelSetup(e, histogram);
        e.config()->param.f0_defaut = 123;
        e.config()->flag.scores_p = 1;
        std::vector<struct_fft> s(513, struct_fft{0, 0});
        ResultRow R[3], P[3];
        // Fills P with a huge float pattern so that a row the estimator fails to write cannot pass
        // for the default of 123.
        std::memset(P, 0x7f, sizeof P);
        e.f0_sur_un_spectre(0, s.data(), R, P);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(R[r][0].f0, 123.0f);
            EXPECT_EQ(P[r][0].f0, 123.0f);
            EXPECT_EQ(R[r][1].f0, 0.0f);
        }
        // Normalisation would have raised each bin to at least 1, so zeros here show that an empty
        // spectrum is left untouched.
        for (const struct_fft& b : s) EXPECT_EQ(b.ampl, 0.0f);
        // Negative values (a corrupt spectrum file) give no peak either.
        for (int k = 5; k < 40; ++k) s[static_cast<std::size_t>(k)].ampl = -6.7e-20f * static_cast<float>(1 + k % 3);
        e.f0_sur_un_spectre(0, s.data(), R, P);
        EXPECT_EQ(R[0][0].f0, 123.0f);
        // A maximum so small that the normalisation gain overflows: bins stay finite.
        for (int k = 0; k < 513; ++k) s[static_cast<std::size_t>(k)].ampl = k == 30 ? 1.4e-41f : (k == 60 ? 7e-42f : 0.0f);
        e.f0_sur_un_spectre(0, s.data(), R, P);
        for (const struct_fft& b : s) EXPECT_TRUE(std::isfinite(b.ampl) && b.ampl >= 1.0f);
        for (int r = 0; r < 3; ++r) EXPECT_TRUE(std::isfinite(R[r][0].f0));
    }
}

TEST(F0EstimatorHistogram, VotesOfA400HzPeak) {
    F0 e;
    e.initConfig();
    F0Config& c = *e.config();
    e.setFreqParams(4000, 50, 1000, -1);
    e.setSubDivParam(4);
    e.setFFTSizeParam(1024, 513);
    e.completeInitialisations();
    e.adjustArrays();
    std::vector<struct_pics> p(2);
    // Entry 0 is the placeholder and carries no frequency; the only voting peak is entry 1, with
    // 20 dB written as a linear level of 10.
    p[0] = struct_pics{0, 0, 1, 0};
    p[1] = struct_pics{400, 20, 10, 0};
    c.construire_histo(1, p.data(), c.histo.data());
    // Gives the harmonic number that peak 1 has voted for in the band containing f, or 0 for no
    // vote. At 165 Hz the ratio 400 / 165 is 2.42 and the vote is 2; at 155 Hz it is 2.58 and
    // neither 2 nor 3 claims the band.
    auto cell = [&](float f) { return c.histo[static_cast<std::size_t>(c.freq_to_k(f))][1]; };
    EXPECT_EQ(cell(250), 1);
    EXPECT_EQ(cell(550), 1);
    EXPECT_EQ(cell(200), 2);
    EXPECT_EQ(cell(165), 2);
    EXPECT_EQ(cell(133.3f), 3);
    EXPECT_EQ(cell(118), 3);
    EXPECT_EQ(cell(155), 0);  // between the intervals of 2 and 3
    EXPECT_EQ(cell(57.1f), 7);
    EXPECT_EQ(cell(100), 4);
    EXPECT_EQ(cell(50.2f), 0);  // 8 × 50 Hz is 400: the loop ends before it
    EXPECT_EQ(cell(600), 0);
    // Votes stay in the cells until they are cleared for the number of peaks that cast them, so
    // this comes before the configuration is changed and the histogram built again.
    c.clear_histo(c.histo.data(), 1);
    // With f0 below 200 Hz the peak votes only from its third harmonic number on.
    e.setFreqParams(4000, 50, 200, -1);
    e.completeInitialisations();
    e.adjustArrays();
    c.construire_histo(1, p.data(), c.histo.data());
    for (int k = 0; k < c.param.nb_max_histo; ++k) {
        const int h = c.histo[static_cast<std::size_t>(k)][1];
        EXPECT_TRUE(h == 0 || h >= 3) << "band " << k << " harmonic " << h;
    }
}

TEST(F0EstimatorHistogram, PeaksCellsAndSumsMatchTheNumpyReference) {
    const std::map<std::string, F0EstFixture> refs = f0EstLoad();
    ASSERT_EQ(refs.size(), 2u);
    for (const auto& [name, ref] : refs) {
        SCOPED_TRACE(name);
        F0 e;
        f0EstKernelSetup(e);
        F0Config& c = *e.config();
        std::vector<struct_fft> s = f0EstSpectrum(ref.bins);
        // The setup declares 513 bins, and the stages receive only a bare pointer, so a fixture of
        // another length must stop the test here.
        ASSERT_EQ(s.size(), 513u);
        c.normaliser_le_spectre(s.data());
        const int n = c.trouver_les_pics(s.data(), c.pics.data());
        // An assertion, not an expectation, because the loops below index both peak lists with the
        // same n.
        ASSERT_EQ(static_cast<std::size_t>(n), ref.peaks.size());
        for (int i = 1; i <= n; ++i) {
            EXPECT_NEAR(c.pics[static_cast<std::size_t>(i)].freq, ref.peaks[static_cast<std::size_t>(i - 1)].first, 2e-3);
            EXPECT_NEAR(c.pics[static_cast<std::size_t>(i)].ampl_lin, ref.peaks[static_cast<std::size_t>(i - 1)].second,
                        2e-5 * ref.peaks[static_cast<std::size_t>(i - 1)].second);
        }
        c.construire_histo(n, c.pics.data(), c.histo.data());
        c.sommer_bandes_histo(n, c.pics.data(), c.histo.data(), c.somme_histo.data());
        // Differences are counted and checked once, so that a shifted histogram gives one failure
        // instead of one for each band and peak.
        int mismatches = 0;
        for (int k = 0; k < c.param.nb_max_histo; ++k)
            for (int i = 1; i <= n; ++i) {
                const auto it = ref.cells.find({k, i});
                const int want = it == ref.cells.end() ? 0 : it->second;
                if (c.histo[static_cast<std::size_t>(k)][i] != want) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        for (int k = 0; k < c.param.nb_max_histo; ++k) {
            const auto it = ref.sums.find(k);
            const double want = it == ref.sums.end() ? 0.0 : it->second;
            // The absolute part of the tolerance covers bands whose reference sum is zero or tiny;
            // the relative part covers float rounding in large sums.
            EXPECT_NEAR(c.somme_histo[static_cast<std::size_t>(k)], want, 1e-3 + 1e-5 * std::fabs(want)) << "band " << k;
        }
        c.clear_histo(c.histo.data(), n);
    }
}

TEST(F0EstimatorCandidates, HarmonicToneGivesItsF0WithBothMethods) {
    const std::map<std::string, F0EstFixture> refs = f0EstLoad();
    for (const auto& [name, ref] : refs) {
        for (bool histogram : {true, false}) {
            SCOPED_TRACE(name + (histogram ? " histogram" : " candidate scan"));
            F0 e;
            f0EstKernelSetup(e, histogram);
            std::vector<struct_fft> s = f0EstSpectrum(ref.bins);
            ResultRow R[3], P[3];
            e.f0_sur_un_spectre(0, s.data(), R, P);
            // The histogram method fills several rows and the best candidate need not be in row 0,
            // so the row is searched for before its first slot is read.
            const int best = F0Config::max_result(R, 3);
            EXPECT_NEAR(R[best][0].f0, 220.0f, 2.2f);
            EXPECT_GT(R[best][0].score, 0.0f);
            EXPECT_GT(R[best][0].ampl_reelle, 0.0f);
            if (histogram) {
                for (int r = 0; r < 3; ++r)
                    for (int slot = 1; slot < 5 && R[r][slot].f0 != 0; ++slot)
                        EXPECT_LE(R[r][slot].score, R[r][slot - 1].score);
            }
        }
    }
}

TEST(F0EstimatorCandidates, CandidateScanRanksAndDominantPeak) {
    const std::map<std::string, F0EstFixture> refs = f0EstLoad();
    const F0EstFixture& tone = refs.at("tone");
    {
        // Three kept candidates: rows 0 to 2, best first.
        F0 e;
        f0EstKernelSetup(e, false);
        e.setScoreParams(0.26, 0.14, 40, 3, 0.5);
        std::vector<struct_fft> s = f0EstSpectrum(tone.bins);
        ResultRow R[3], P[3];
        e.f0_sur_un_spectre(0, s.data(), R, P);
        EXPECT_NEAR(R[0][0].f0, 220.0f, 2.2f);
        EXPECT_GE(R[0][0].score, R[1][0].score);
        EXPECT_GE(R[1][0].score, R[2][0].score);
        EXPECT_GT(R[2][0].f0, 0.0f);
    }
    {
        // The peak-distance statistic alone with one peak far stronger than the others.
        F0 e;
        f0EstKernelSetup(e, false);
        e.setDIPParams(0, 1, 1, 1, 0.5, 229, 1);
        // The gain is 316.2278 / 100 = 3.16. Bin 40 becomes 1.58 and stays above the floor of 1 as
        // a small peak at 625 Hz, while the background sinks to the floor.
        std::vector<struct_fft> s(513, struct_fft{0.001f, 0});
        s[20].ampl = 100;  // 312.5 Hz
        s[19].ampl = 40;
        s[21].ampl = 40;
        s[40].ampl = 0.5f;
        ResultRow R[3], P[3];
        e.f0_sur_un_spectre(0, s.data(), R, P);
        // That peak's frequency, refined by the regression over it and its second harmonic.
        const std::vector<struct_pics>& pk = e.config()->pics;
        ASSERT_NEAR(pk[2].freq, 625.0f, 5.0f);
        // The least-squares f0 for two harmonics: level × (frequency - number × f0)² summed over
        // both is smallest at this quotient, where the second harmonic weighs 2 above and 2² = 4
        // below.
        const float want = (pk[1].freq * pk[1].ampl_lin + 2 * pk[2].freq * pk[2].ampl_lin) /
                           (pk[1].ampl_lin + 4 * pk[2].ampl_lin);
        EXPECT_NEAR(R[0][0].f0, want, 1e-3f);
        EXPECT_NEAR(R[0][0].f0, 312.5f, 5.0f);
        EXPECT_FLOAT_EQ(R[0][0].score, 1.0f);
    }
    {
        // Viterbi matching and the prime-harmonic kernel find the tone too.
        for (int mode = 0; mode < 2; ++mode) {
            F0 e;
            f0EstKernelSetup(e, false);
            if (mode == 0)
                e.setViterbiparams(0.3, 0.9, 0, 0.5, 1);
            else
                e.setDIPParams(1, 0, 1, 1, 0.5, 229, 1);
            std::vector<struct_fft> s = f0EstSpectrum(tone.bins);
            ResultRow R[3], P[3];
            e.f0_sur_un_spectre(0, s.data(), R, P);
            EXPECT_NEAR(R[0][0].f0, 220.0f, 2.2f) << "mode " << mode;
        }
    }
}

TEST(F0EstimatorCandidates, ScoreHelpers) {
    F0 e;
    f0EstKernelSetup(e);
    F0Config& c = *e.config();
    EXPECT_EQ(c.coeff_h(0.04f), 1.0f);
    EXPECT_EQ(c.coeff_h(-0.5f), 0.0f);
    // With delta_f0 at 0.4 the value is ((0.4 - 0.225) / (0.4 - 0.05))² = 0.5² = 0.25. The cases
    // above hit the flat part up to 0.05 and the zero part beyond 0.4; the sign is ignored.
    EXPECT_NEAR(c.coeff_h(0.225f), 0.25f, 1e-6f);
    // Irregularity: levels 10, 0, 10 at 100, 200, 300 Hz lie 10 dB below their envelope in all.
    std::vector<struct_pics> p = {{0, 0, 1, 0}, {100, 10, 3, 0}, {200, 0, 1, 0}, {300, 10, 3, 0}};
    // Maps each harmonic number to a peak index; 0 would mean a missing harmonic, so number 0
    // itself is unused.
    int T[4] = {0, 1, 2, 3};
    // The levels add up to 20 dB and the dips to 10 dB, which gives 1 + 2 × 10 / 20 = 2.
    EXPECT_FLOAT_EQ(c.irregularite(100, 3, T, p.data()), 2.0f);
    // A concave sequence, and a single harmonic, are regular.
    std::vector<struct_pics> q = {{0, 0, 1, 0}, {100, 10, 3, 0}, {200, 12, 1, 0}, {300, 13, 3, 0}};
    EXPECT_FLOAT_EQ(c.irregularite(100, 3, T, q.data()), 1.0f);
    EXPECT_FLOAT_EQ(c.irregularite(100, 1, T, p.data()), 1.0f);
    // Insertion keeps five results by descending score; the newer of equal scores goes first.
    ResultRow R[3] = {};
    // Six results go into five slots: 0.1 is held until 0.3 arrives and pushes it out. Each f0 is
    // nonzero because a slot with f0 zero counts as empty.
    for (float s : {0.5f, 0.9f, 0.1f, 0.5f, 0.7f, 0.3f}) c.classe_resultat(struct_resultats{s * 100, s, 0, 0}, R, 1);
    const float want[5] = {0.9f, 0.7f, 0.5f, 0.5f, 0.3f};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(R[1][s].score, want[s]);
    EXPECT_EQ(R[0][0].f0, 0.0f);
    R[1][0].f0 = 1;
    R[1][0].score = 2;
    R[2][0].score = 1;
    EXPECT_EQ(F0Config::max_result(R, 3), 1);
    // The second argument limits the search, so the better row 1 is not seen when only one row is
    // given.
    EXPECT_EQ(F0Config::max_result(R, 1), 0);
}

TEST(F0EstimatorFrontEnd, UsageOptionsAndResultLines) {
    F0Config c;
    FILE* diag = std::tmpfile();
    ASSERT_NE(diag, nullptr);
    c.diagnostics = diag;
    // No argument, -h and a word without a dash: the usage text and status 0.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {"-h"}, {"-d", "spectra"}}) {
        const auto [code, text] = f0EstCommandLine(c, words);
        EXPECT_EQ(code, 0);
    }
    const std::string usage = f0EstRead(diag);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with check.
    EXPECT_EQ(usage.rfind("\ff0\n\a\tusage: f0  -[hdvo[io]f[emMd]tiNbes[pnmh]njlFUpPL]\n\n\t-h  affiche ce menu \n", 0), 0u);
    EXPECT_NE(usage.find("\t-H  output whole histogram instead of max value\n\n"), std::string::npos);
    // Glued values.
    EXPECT_EQ(f0EstCommandLine(c, {"-sn60", "-sm12", "-fe44100", "-fm80", "-fM400", "-t513", "-j3", "-L", "-oiin.raw"}).first, 1);
    // The value is glued to the option letters: -sn60 means 60 dB, or 10^(60/20) = 1000 as a
    // linear level.
    EXPECT_NEAR(c.param.seuil_normalisation_inv, 1000.0f, 1e-2f);
    EXPECT_EQ(c.param.seuil_moyenne, -12.0f);
    EXPECT_EQ(c.param.freq_ech, 44100.0f);
    EXPECT_EQ(c.param.nb_pts_fft, 513);
    EXPECT_EQ(c.flag.resultats_longs, 1);
    EXPECT_STREQ(c.nom_fichier_fft, "in.raw");
    EXPECT_EQ(c.flag.entreestd, 0);
    // Letters outside the table, and over-long names: status -1, nothing copied past the field.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"-x"}, "erreur: mauvais argument -x\n"},   {{"-fz"}, "erreur: mauvais argument -fz\n"},
        {{"-fvq"}, "erreur: mauvais argument -fvq\n"}, {{"-oq"}, "erreur: mauvais argument -oq\n"},
        {{"-sq"}, "erreur: mauvais argument -sq\n"},
    };
    for (const auto& [words, message] : bad) {
        const auto [code, text] = f0EstCommandLine(c, words);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(text, message);
    }
    const auto [code, text] = f0EstCommandLine(c, {"-oo" + std::string(600, 'a')});
    EXPECT_EQ(code, -1);
    EXPECT_NE(text.find("trop long"), std::string::npos);
    EXPECT_EQ(c.flag.sortiestd, 1);
    // With its terminating null a name of 511 characters takes 512 bytes, and it must still be
    // accepted.
    EXPECT_EQ(f0EstCommandLine(c, {"-oo" + std::string(511, 'a')}).first, 1);
    // Result lines: the best row's f0, long or short.
    c.flag.debug = 0;
    FILE* out = std::tmpfile();
    c.fichier_resultat = out;
    ResultRow R[3] = {}, P[3] = {};
    R[0][0] = struct_resultats{100, 0.5f, 1, 2};
    // Row 1 has the higher score, 0.8 against 0.5, so both result lines must show 200 Hz.
    R[1][0] = struct_resultats{200, 0.8f, 3, 4};
    c.flag.resultats_longs = 0;
    c.ecrire_resultats(0.5f, R, P);
    c.flag.resultats_longs = 1;
    c.ecrire_resultats(1.0f, R, P);
    EXPECT_EQ(f0EstRead(out), "0.500000  200.000000\n1.000000  200.000000 0.800000 3.000000 4.000000\n");
    std::fclose(out);
    // Keeps the configuration, which outlives this stream, from holding a pointer to a closed
    // file.
    c.fichier_resultat = nullptr;
    std::fclose(diag);
}
