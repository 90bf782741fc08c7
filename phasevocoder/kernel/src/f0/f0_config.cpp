// The F0 estimator's configuration: defaults, derived sizes, working arrays, the band/frequency
// mapping and the facade the kernel's F0 analysis uses.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "f0/f0_estimator.h"
#include "tmx/exceptions.h"

namespace ZorvoF0 {

// Holds the estimator's settings and turns them into the sizes of its working arrays. The F0
// setters only store values in the param and flag fields of F0Config; sizes derived from them
// change when completeInitialisations() runs, and the arrays when adjustArrays() runs after it.
// initConfig() has to come before the other F0 calls, since they go through mConfig unchecked.
// Three setters each select a scoring mode by switching the others' flags off, so the last one
// called decides. Fatal errors leave by a KernelExit exception with code -1.
void f0Fatal(const char* text) { throw tmx_2_99_122::KernelExit(-1, text); }

namespace {
// Allocation failure of a working array: the library's message, then the end of the run.
[[noreturn]] void f0ConfigAllocFailed(const char* what) {
    std::string text = "\t";
    text += what;
    text += "\n";
    f0Fatal(text.c_str());
}

// Keeps the count between 1 and 3: 0 becomes 1, and 7 becomes 3.
int f0ConfigClampCount(unsigned n) { return n == 0 ? 1 : (n > 3 ? 3 : static_cast<int>(n)); }
}  // namespace

F0Config::~F0Config() { f0_desalloc(); }

// Restores only settings and flags. Arrays from an earlier f0_alloc() keep their size until the
// next one.
void F0Config::initialisation_parametres() {
    param = F0Params();
    flag = F0Flags();
}

void F0Config::complete_initialisations() {
    F0Params& p = param;
    // Without an explicit FFT size it is derived from the number of bins, rounded down to a
    // multiple of 4: 1025 bins give 2050, then 2048.
    const int n = p.fftsize != 0 ? p.fftsize : (2 * p.nb_pts_fft) & ~3;
    p.pas_freq = p.freq_ech / static_cast<float>(n);
    if (p.freq_min_ana > 0)
        p.k_min = static_cast<int>(std::floor(p.freq_min_ana / p.pas_freq));
    else
        p.k_min = static_cast<int>(std::floor(p.f0_minimum * 0.25f / p.pas_freq));
    // Must be settled before k_max and cste_histo are taken from it. The value is stored, so a
    // later call sees the filled-in limit and not 0.
    if (p.freq_maximum == 0) p.freq_maximum = p.freq_ech * 0.5f;
    p.k_max = static_cast<int>(std::floor(p.freq_maximum / p.pas_freq));
    p.cste_histo = p.freq_maximum * p.subdivision;
    // Number of bands, the last one counted being the period of the lowest f0. A maximum of 4000
    // Hz, a subdivision of 10 and a minimum of 50 Hz give 40000 / 50 = 800.
    p.nb_max_histo = static_cast<int>(p.cste_histo / p.f0_minimum + 0.5f);
    // Two neighbouring bins cannot both be strict local maxima, so half the bins is enough.
    p.nb_max_pics = p.nb_pts_fft / 2;
    if (p.debut < 1) p.debut = 1;
    if (flag.debug) std::fprintf(diagnostics, "nb points histo = %d\n", p.nb_max_histo);
}

// Sizes the arrays from nb_max_histo and nb_max_pics, so complete_initialisations() has to run
// first. The old arrays are released before the new ones are requested, which keeps the two sets
// from occupying memory together.
void F0Config::f0_alloc() {
    f0_desalloc();
    const int bands = std::max(param.nb_max_histo, 0);
    // The sentinel needs one record even for a spectrum too short to hold a peak.
    const int width = std::max(param.nb_max_pics, 1);
    try {
        pics.assign(static_cast<std::size_t>(width), struct_pics{});
    } catch (const std::bad_alloc&) {
        f0ConfigAllocFailed("erreur: allocation memoire pour pics");
    }
    // The flag is read here only, so switching the histogram on later leaves these arrays empty
    // until the next f0_alloc().
    if (flag.use_histo) {
        try {
            histoBlock.assign(static_cast<std::size_t>(bands) * static_cast<std::size_t>(width), 0);
        } catch (const std::bad_alloc&) {
            std::string text = "0  \terreur: allocation memoire pour histo\n";
            f0Fatal(text.c_str());
        }
        try {
            histo.resize(static_cast<std::size_t>(bands));
            // The rows lie in one block, and histo holds pointers into it: with a width of 512,
            // row 3 starts at element 1536. The pointers hold only as long as histoBlock is not
            // reallocated, so the block is filled first.
            for (int k = 0; k < bands; ++k) histo[static_cast<std::size_t>(k)] = histoBlock.data() + std::size_t(k) * width;
        } catch (const std::bad_alloc&) {
            f0ConfigAllocFailed("erreur: allocation memoire pour histo");
        }
        try {
            somme_histo.assign(static_cast<std::size_t>(bands), 0.0f);
        } catch (const std::bad_alloc&) {
            f0ConfigAllocFailed("erreur: allocation memoire pour somme_histo");
        }
    }
    try {
        pics_histo.assign(static_cast<std::size_t>(bands), struct_pics_histo{0, 0.0f});
    } catch (const std::bad_alloc&) {
        f0ConfigAllocFailed("erreur: allocation memoire pour pics_histo");
    }
    nb_bandes = 0;
}

void F0Config::f0_desalloc() {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<struct_pics>().swap(pics);
    std::vector<int>().swap(histoBlock);
    std::vector<int*>().swap(histo);
    std::vector<float>().swap(somme_histo);
    std::vector<struct_pics_histo>().swap(pics_histo);
}

// Clears kF0ScoreRows rows whatever the caller uses, so the table must have at least that many.
void F0Config::init_resultats(ResultRow* table) { std::memset(table, 0, sizeof(ResultRow) * kF0ScoreRows); }

// Compares the score in column 0 only. The first of equal scores wins: 0.2, 0.7, 0.7 gives row 1.
// An empty table also gives 0, so the caller has to know whether there are rows.
int F0Config::max_result(const ResultRow* table, int rows) {
    if (rows < 2) return 0;
    int best = 0;
    for (int r = 1; r < rows; ++r)
        if (table[r][0].score > table[best][0].score) best = r;
    return best;
}

// The band of a frequency. Frequencies that are not positive, or so low that their period lies
// beyond the histogram, fall in band 0.
int F0Config::freq_to_k(float f) const {
    const int n = param.nb_max_histo;
    if (f > param.freq_maximum) return n - 1;
    // Bands are even in period, not in frequency. With cste_histo 40000 and 800 bands, 100 Hz
    // gives q = 400.5 and band 800 - 400 = 400. For f = 0 the quotient is infinite, and the
    // negated range test sends it, like NaN, to band 0.
    const double q = static_cast<double>(param.cste_histo) / static_cast<double>(f) + 0.5;
    if (!(q >= 0.0 && q <= static_cast<double>(n))) return 0;
    return n - static_cast<int>(q);
}

// Inverse of freq_to_k() at band centres: band 400 of 800 gives 40000 / 400 = 100 Hz. k must stay
// below nb_max_histo, where the divisor reaches 0.
float F0Config::k_to_freq(int k) const { return param.cste_histo / static_cast<float>(param.nb_max_histo - k); }

// ---------------------------------------------------------------------------------------------
// Facade.

F0::~F0() { delete mConfig; }

void F0::initConfig() {
    delete mConfig;
    // Cleared before the allocation, so that if new throws the destructor does not delete the old
    // object again.
    mConfig = nullptr;
    mConfig = new F0Config();
}

void F0::resetParams() { mConfig->initialisation_parametres(); }
void F0::completeInitialisations() { mConfig->complete_initialisations(); }
void F0::adjustArrays() { mConfig->f0_alloc(); }
void F0::setUseHistoFlag(bool on) { mConfig->flag.use_histo = on ? 1 : 0; }
bool F0::getUseHistoFlag() const { return mConfig->flag.use_histo != 0; }
void F0::setUsePeakSalience(bool on) { mConfig->flag.use_peak_salience = on ? 1 : 0; }
bool F0::getUsePeakSalience() const { return mConfig->flag.use_peak_salience != 0; }
void F0::setDebugFlag(bool on) { mConfig->flag.debug = on ? 1 : 0; }
void F0::setVerboseFlag(bool on) { mConfig->flag.verbose = on ? 1 : 0; }
void F0::setDelta_f0Param(float d) { mConfig->param.delta_f0 = d; }
void F0::setSRateParam(double sr) { mConfig->param.freq_ech = static_cast<float>(sr); }

void F0::setFFTSizeParam(int fftsize, int bins) {
    mConfig->param.fftsize = fftsize;
    mConfig->param.nb_pts_fft = bins;
}

// Zero is meaningful for two of these: complete_initialisations() replaces an anaMax of 0 by half
// the sample rate, and an anaMin of 0 makes it start at a quarter of f0Min.
void F0::setFreqParams(double anaMax, double f0Min, double f0Max, double anaMin) {
    F0Params& p = mConfig->param;
    p.freq_maximum = static_cast<float>(anaMax);
    p.f0_minimum = static_cast<float>(f0Min);
    p.f0_maximum = static_cast<float>(f0Max);
    p.freq_min_ana = static_cast<float>(anaMin);
}

double F0::getF0Min() const { return mConfig->param.f0_minimum; }
double F0::getF0Max() const { return mConfig->param.f0_maximum; }
double F0::getF0AnaMax() const { return mConfig->param.freq_maximum; }
double F0::getF0AnaMin() const { return mConfig->param.freq_min_ana; }

void F0::setAmpThreshParam(double dB) {
    // The constant is ln 10, so this is 10^(dB/20): -40 dB is stored as 0.01.
    mConfig->param.seuil_normalisation_inv = static_cast<float>(std::exp(dB * 2.302585092994 / 20.0));
}

double F0::getAmpThreshParam() const {
    const float level = mConfig->param.seuil_normalisation_inv;
    // Keeps the logarithm away from 0. A returned 0.0 therefore stands for a vanishing level as
    // well as for a level of 1.
    if (level < 1e-20f) return 0.0;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(level)));
}

void F0::setHarmThreshParam(double t) { mConfig->param.seuil_harmo = static_cast<float>(t); }
double F0::getHarmThreshParam() const { return mConfig->param.seuil_harmo; }
void F0::setSubDivParam(double s) { mConfig->param.subdivision = static_cast<float>(s); }

void F0::setScoreParams(double specMatch, double envDif, double centroidNorm, unsigned count, double ampExp) {
    F0Params& p = mConfig->param;
    p.spec_match_weight = static_cast<float>(specMatch);
    p.env_dif_weight = static_cast<float>(envDif);
    p.centroid_pos_norm = static_cast<float>(centroidNorm);
    // Switches the other two modes off and parks their weights at 1; the getters look at the flags
    // and report 0 for them.
    p.use_iprimes = 0;
    p.iprimes_weight = 1;
    p.use_diff_stat = 0;
    p.diff_stat_weight = 1;
    p.pre_process_exp = static_cast<float>(ampExp);
    p.use_viterbi = 0;
    p.best_score_count = f0ConfigClampCount(count);
}

void F0::setDIPParams(double iprimesWeight, double diffStatWeight, double ampExp, double antiHarmonicWeight,
                      double weightExp, double erbFreq, unsigned count) {
    F0Params& p = mConfig->param;
    // A weight of 0 or less switches its term off. At least one term must remain, or the check
    // below throws.
    p.use_iprimes = iprimesWeight > 0 ? 1 : 0;
    p.iprimes_weight = static_cast<float>(iprimesWeight);
    p.use_diff_stat = diffStatWeight > 0 ? 1 : 0;
    p.diff_stat_weight = static_cast<float>(diffStatWeight);
    p.pre_process_exp = static_cast<float>(ampExp);
    p.anti_harmonic_peak_weight = static_cast<float>(antiHarmonicWeight);
    if (!p.use_iprimes && !p.use_diff_stat)
        throw std::runtime_error(
            "F0::setDIPr at least one of the weights for iprimes and freq_diff_stat has to be > 0");
    p.use_viterbi = 0;
    p.wfexp = static_cast<float>(weightExp);
    p.erbfreq = static_cast<float>(erbFreq);
    p.best_score_count = f0ConfigClampCount(count);
}

// Leaves the weights and the amplitude exponent of the other two setters as they were; only their
// mode flags and the two parked weights change.
void F0::setViterbiparams(double dfStd, double maxAbsFreqDif, double extra, double weightExp, unsigned count) {
    F0Params& p = mConfig->param;
    p.use_iprimes = 0;
    p.iprimes_weight = 1;
    p.use_diff_stat = 0;
    p.diff_stat_weight = 1;
    p.use_viterbi = 1;
    p.df_std = static_cast<float>(dfStd);
    p.max_abs_freq_dif = static_cast<float>(maxAbsFreqDif);
    p.viterbi_extra = static_cast<float>(extra);
    p.wfexp = static_cast<float>(weightExp);
    p.best_score_count = f0ConfigClampCount(count);
}

double F0::getSpecMatchWeight() const { return mConfig->param.spec_match_weight; }
double F0::getEnvDifWeight() const { return mConfig->param.env_dif_weight; }
double F0::getCentroidPosNorm() const { return mConfig->param.centroid_pos_norm; }
bool F0::getIsDIP() const { return mConfig->param.use_iprimes != 0 || mConfig->param.use_diff_stat != 0; }
// Reads the flag first, because the stored weight is 1 or a refused negative value while the term
// is off.
double F0::getIPrimesWeight() const { return mConfig->param.use_iprimes ? mConfig->param.iprimes_weight : 0.0; }
double F0::getDiffStatWeight() const {
    return mConfig->param.use_diff_stat ? mConfig->param.diff_stat_weight : 0.0;
}
double F0::getPrimesWeightExp() const { return mConfig->param.wfexp; }
double F0::getPrimesErbFreqCtrl() const { return mConfig->param.erbfreq; }
int F0::getBestScoreCount() const { return mConfig->param.best_score_count; }

void F0::f0_sur_un_spectre(double time, struct_fft* spectrum, ResultRow* R, ResultRow* P) {
    mConfig->f0_sur_un_spectre(time, spectrum, R, P);
}

void F0::test_init_param() const { mConfig->test_init_param(); }

const char* version_f0subroutine() { return "f0subroutine 2.99.122"; }

}  // namespace ZorvoF0
