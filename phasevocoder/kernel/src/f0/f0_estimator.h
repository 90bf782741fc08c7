#pragma once
// The F0 estimator: the fundamental frequency of one magnitude spectrum at a time. Two methods:
// the histogram method (peaks vote for f0 bands under a harmonic number, the strongest bands are
// refined by regression and their octave is chosen) and the candidate scan (every band frequency
// between the f0 limits is scored by an error function). An F0Config is used by one thread at a
// time; it allocates when it is sized (f0_alloc) and reuses its arrays from spectrum to spectrum.
//
// Fatal conditions (allocation failure, an impossible cubic in the peak interpolation, an
// unopenable diagnostic file) throw tmx_2_99_122::KernelExit with code -1 and the message text;
// the stand-alone front end turns them into its exit status.

#include <cstdio>
#include <vector>

namespace ZorvoF0 {

// One spectrum bin: linear magnitude (rewritten in place by the normalisation), then a value the
// estimator never reads.
struct struct_fft {
    float ampl;
    float unused;
};

// One spectral peak. Record 0 of a peak array is the sentinel {0, 0, 1, 0}; peak index 0 stands
// for a missing peak everywhere.
struct struct_pics {
    float freq;      // Hz
    float ampl_db;   // 20 log10(ampl_lin), 0 below 1e-20
    float ampl_lin;  // interpolated magnitude of the normalised spectrum
    float salience;  // summed magnitude of the peak's lobe (candidate scan with salience only)
};

// One local maximum of the band sums; f0 is 0 until a candidate consumed it.
struct struct_pics_histo {
    int k;
    float f0;
};

// One result; f0 0 marks an empty slot.
struct struct_resultats {
    float f0;  // Hz
    float score;
    float ampl_reelle;
    float coeff_bon_pitch;
};

constexpr int kF0ScoreRows = 3;
constexpr int kF0RowSlots = 5;
constexpr int kF0HarmonicTableSize = 1024;
// A result table: three score rows of five results (240 bytes).
using ResultRow = struct_resultats[kF0RowSlots];
static_assert(sizeof(struct_resultats) * kF0ScoreRows * kF0RowSlots == 240, "result table layout");

// A candidate of the candidate scan: its error (lower is better) and the order it was found in.
struct Estimate {
    float f0;
    float score;
    int found;
};

struct F0Params {
    float freq_ech = 16000;                  // Hz
    int fftsize = 0;                         // 0: derived from nb_pts_fft
    int nb_pts_fft = 512;                    // bins per spectrum
    int nb_pts_fenetre = 0;                  // stored only
    float pas_freq = 15.625f;                // Hz, derived
    int intervalle_fft = 64;                 // points between spectra
    int nb_max_pics = 256;                   // derived
    float seuil_normalisation_inv = 316.2278f;  // linear level of the spectrum maximum (50 dB)
    float seuil_harmo = 0.3f;
    float seuil_moyenne = -10;               // stored only
    int nb_pts_moyenne = 25;                 // stored only
    int nb_max_histo = 0;                    // derived
    float freq_maximum = 0;                  // Hz; 0: freq_ech / 2
    float freq_min_ana = -1;                 // Hz; 0 or less: f0_minimum / 4
    float f0_minimum = 50;                   // Hz
    float f0_maximum = 200;                  // Hz
    float f0_defaut = 0;                     // Hz, reported for a spectrum without peaks
    float subdivision = 2;
    float delta_f0 = 0.4f;                   // fraction of f0
    int k_min = 0;                           // derived
    int k_max = 0;                           // derived
    float cste_histo = 0;                    // derived: freq_maximum × subdivision
    int debut = 1;
    int fin = 2147483647;
    int somme_uniforme = 0;
    float spec_match_weight = 0.26f;
    float env_dif_weight = 0.14f;
    float centroid_pos_norm = -1;
    int best_score_count = 1;                // 1 to 3
    int use_iprimes = 0;
    float iprimes_weight = 1;
    int use_diff_stat = 0;
    float diff_stat_weight = 1;
    int use_viterbi = 0;
    float df_std = 0.3f;
    float max_abs_freq_dif = 0.9f;           // harmonic units
    float viterbi_extra = 0;                 // stored only
    float pre_process_exp = -1;
    float anti_harmonic_peak_weight = 1;
    float wfexp = 0.5f;
    float erbfreq = 229;                     // Hz; 0 or less: no ERB factor
};

struct F0Flags {
    int debug = 0;
    int verbose = 0;
    int entreestd = 1;
    int sortiestd = 1;
    int scores_p = 0;
    int temps_vocodeur = 0;   // stored only
    int resultats_longs = 0;
    int f0_min_variable = 0;  // stored only
    int f0_max_variable = 0;  // stored only
    int histo_complet = 0;
    int use_histo = 1;
    int use_peak_salience = 0;
    int sortie_sdif = 0;      // stored only
};

struct F0Extremum {
    float x = 0;  // abscissa, or the frequency of the spectrum maximum
    float y = 0;  // value
};

constexpr int kF0NameSize = 512;

class F0Config {
public:
    struct LocPics {
        float freq;  // Hz
        float ampl;  // normalised amplitude
    };
    struct NodeInfo {
        int prec = -1;
        float score = 0;
        float pos = 0;   // harmonic units
        float ampl = 0;
    };

    F0Config() = default;
    F0Config(const F0Config&) = delete;
    F0Config& operator=(const F0Config&) = delete;
    ~F0Config();

    // Configuration.
    void initialisation_parametres();  // every field of param and flag back to its default
    void complete_initialisations();
    void f0_alloc();
    void f0_desalloc();
    F0Params* get_param_p() { return &param; }
    F0Flags* get_flag_p() { return &flag; }
    static void init_resultats(ResultRow* table);
    static int max_result(const ResultRow* table, int rows);
    int freq_to_k(float f) const;
    float k_to_freq(int k) const;

    // One spectrum (nb_pts_fft bins, normalised in place): fills R, and P with scores_p.
    void f0_sur_un_spectre(double time, struct_fft* spectrum, ResultRow* R, ResultRow* P);

    // Spectrum and peaks.
    float normaliser_le_spectre(struct_fft* spectrum);
    F0Extremum maximum_du_spectre(const struct_fft* spectrum);
    void seuillage_du_spectre(struct_fft* spectrum, float gain) const;
    int trouver_les_pics(const struct_fft* spectrum, struct_pics* pics);
    F0Extremum lagrange(float y0, float y1, float y2, float y3);
    int findPics2(const struct_fft* spectrum, struct_pics* pics) const;
    int get_peak_salience(const struct_fft* spectrum, int n, struct_pics* pics) const;
    static float somme_ampl_pics(int n, const struct_pics* pics);

    // Histogram method.
    void construire_histo(int n, const struct_pics* pics, int** histo);
    void sommer_bandes_histo(int n, const struct_pics* pics, int* const* histo, float* sums) const;
    void clear_histo(int** histo, int n);
    void init_histo(int** histo);
    int trouver_les_pics_histo(const float* sums, struct_pics_histo* list) const;
    int pic_max_histo(const float* sums, const struct_pics_histo* list, int count) const;
    void calcul_scores_harmoniques_max_histo(int n, const struct_pics* pics, int* const* histo, const float* sums,
                                             struct_pics_histo* list, ResultRow* R, ResultRow* P, float gain,
                                             float energie);
    void choix_octave(int row, int n, const struct_pics* pics, int* const* histo, const float* sums, int count,
                      struct_pics_histo* list, ResultRow* R, ResultRow* P, float gain, float energie);
    float f0_regression(int k, int n, const struct_pics* pics, int* const* histo) const;
    int filtrer_les_harmoniques(float f0, int n, const struct_pics* pics, int* const* histo, int* table) const;
    float f0_regression_n(float f0, int count, const int* table, const struct_pics* pics) const;
    float coeff_h(float deviation) const;
    float amplitude_ponderee(float f0, int count, const int* table, const struct_pics* pics) const;
    static float amplitude_lineaire_non_ponderee(int count, const int* table, const struct_pics* pics);
    float irregularite(float f0, int count, const int* table, const struct_pics* pics);
    void accumule(int first, int last, float* deviationSum, float (*points)[2]) const;
    int max_et_sommer(int first, int last, float* deviationSum, float (*points)[2]) const;
    float pourcent_harmoniques(int count, const int* table, const struct_pics* pics) const;
    float freq_max_fft_f(const struct_pics* pics, int n, float lower) const;
    int chercher_pic(const float* sums, int count, const struct_pics_histo* list, float f) const;
    static void classe_resultat(struct_resultats x, ResultRow* table, int row);

    // Candidate scan.
    void estimate_f0(int n, const struct_pics* pics, ResultRow* R);

    // Stand-alone front end (command line, files, result lines, diagnostics).
    void lecture_ligne_commande(int argc, char** argv);
    void allocation_memoire_fft(struct_fft** spectrum) const;
    void ouverture_fichiers_resultats();
    static FILE* ouverture_fichier_binaire(const char* name, const char* mode);
    void fermeture_fichiers_resultats();
    int lire_un_spectre(struct_fft* spectrum);
    void sauter_n_spectres(int count);
    int ecrire_resultats(float time, const ResultRow* R, const ResultRow* P);
    static void affiche_resultats(const ResultRow* R);
    void ecrire_histogramme_bis(float time, const float* sums, int n, const struct_pics* pics, int* const* histo);
    void ecrire_histogramme(const float* sums) const;
    void ecrire_spectre_pics(const struct_fft* spectrum, int n, const struct_pics* pics) const;
    void test_init_param() const;
    void test_lect_param() const;
    static void test_taille_int_float();
    void test_lecture_fft(const struct_fft* spectrum) const;
    static void test_trouver_pics(int n, const struct_pics* pics);
    void test_construire_histo(int n, int* const* histo) const;
    void test_sommer_bandes_histo(const float* sums) const;
    static void print_harmo(const struct_pics* pics, int count, const int* table);

    F0Params param;
    F0Flags flag;
    F0Extremum extremum;
    std::vector<LocPics> loc_pics;   // candidate peaks from 1000 peaks on
    std::vector<NodeInfo> nodes;     // viterbi matching
    std::vector<struct_pics> pics;
    std::vector<int> histoBlock;     // nb_max_histo rows of nb_max_pics cells
    std::vector<int*> histo;         // row starts
    std::vector<float> somme_histo;
    std::vector<struct_pics_histo> pics_histo;
    int nb_bandes = 0;
    char nom_fichier_fft[kF0NameSize] = {};
    char nom_fichier_resultat[kF0NameSize] = {};
    char nom_fichier_f0min[kF0NameSize] = {};
    char nom_fichier_f0max[kF0NameSize] = {};
    FILE* fichier_fft = nullptr;
    FILE* fichier_resultat = nullptr;
    FILE* fichier_resultat_p = nullptr;
    // Where the diagnostics of debug and verbose go (the error stream).
    FILE* diagnostics = stderr;

private:
    float scoreCandidate(float f, int count, struct_resultats& main, struct_resultats& percent, float gain,
                         float energie, bool base);
    float refineEstimate(float f, const LocPics* peaks, int n, const struct_pics* pics, float& energy) const;
    int harmonicTable[kF0HarmonicTableSize] = {};
    float envelopePoints[kF0HarmonicTableSize][2] = {};
};

// Error functions of the candidate scan; the cursor advances past peaks too low for the candidate.
float eval_f0_cand(F0Config& c, float f, F0Config::LocPics** cursor, const F0Config::LocPics* end, float S1,
                   float invS1, float invSqrtS2, float invN, float freqWeight);
float eval_f0_diff_stat(const F0Config& c, float f, F0Config::LocPics** cursor, const F0Config::LocPics* end,
                        float scale);
float eval_f0_iprimes(const F0Config& c, float f, F0Config::LocPics** cursor, const F0Config::LocPics* end,
                      float scale);
float eval_f0_viterbi_match(F0Config& c, float f, F0Config::LocPics** cursor, const F0Config::LocPics* end,
                            float scale);

// Three-point parabolic interpolation (in the log domain when all three are positive): the offset
// of the vertex from the middle sample and its value.
void interpol2(double a, double b, double c, double& offset, double& value);

// The estimator as the kernel's F0 analysis uses it: owns one configuration.
class F0 {
public:
    F0() = default;
    F0(const F0&) = delete;
    F0& operator=(const F0&) = delete;
    ~F0();

    void initConfig();
    void resetParams();
    void completeInitialisations();
    void adjustArrays();
    void setUseHistoFlag(bool on);
    bool getUseHistoFlag() const;
    void setUsePeakSalience(bool on);
    bool getUsePeakSalience() const;
    void setDebugFlag(bool on);
    void setVerboseFlag(bool on);
    void setDelta_f0Param(float d);
    void setSRateParam(double sr);
    void setFFTSizeParam(int fftsize, int bins);
    void setFreqParams(double anaMax, double f0Min, double f0Max, double anaMin);
    double getF0Min() const;
    double getF0Max() const;
    double getF0AnaMax() const;
    double getF0AnaMin() const;
    void setAmpThreshParam(double dB);
    double getAmpThreshParam() const;
    void setHarmThreshParam(double t);
    double getHarmThreshParam() const;
    void setSubDivParam(double s);
    void setScoreParams(double specMatch, double envDif, double centroidNorm, unsigned count, double ampExp);
    void setDIPParams(double iprimesWeight, double diffStatWeight, double ampExp, double antiHarmonicWeight,
                      double weightExp, double erbFreq, unsigned count);
    void setViterbiparams(double dfStd, double maxAbsFreqDif, double extra, double weightExp, unsigned count);
    double getSpecMatchWeight() const;
    double getEnvDifWeight() const;
    double getCentroidPosNorm() const;
    bool getIsDIP() const;
    double getIPrimesWeight() const;
    double getDiffStatWeight() const;
    double getPrimesWeightExp() const;
    double getPrimesErbFreqCtrl() const;
    int getBestScoreCount() const;
    void f0_sur_un_spectre(double time, struct_fft* spectrum, ResultRow* R, ResultRow* P);
    void test_init_param() const;

    F0Config* config() const { return mConfig; }

private:
    F0Config* mConfig = nullptr;  // owned
};

// Ends the estimation with the library's message (KernelExit, code -1).
[[noreturn]] void f0Fatal(const char* text);

void f0usage();
void f0usage(FILE* out);
// Why the front end cannot size the estimator with these parameters (null when it can): every
// size and limit must be finite and positive, and the histogram must stay below 2^26 cells.
const char* f0_front_end_check(const F0Config& c);
// The front end's spectrum loop: spectra debut to fin from fichier_fft (spectrum i at time
// (i - 1) × intervalle_fft / freq_ech), one result line each. Returns 0, or -1 for a spectrum
// holding a non-finite value (reported on the diagnostics stream); estimator failures throw.
int f0_spectrum_loop(F0Config& c);
const char* version_f0subroutine();
const char* version_f0heuris();
const char* version_f0histo();
const char* version_f0io();

}  // namespace ZorvoF0
