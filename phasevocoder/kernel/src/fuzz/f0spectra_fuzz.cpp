// libFuzzer target: the f0 command's spectrum reader and the estimator behind it. The first byte
// picks the set-up (bins per spectrum, histogram or candidate scan, peak salience); the rest is
// the raw spectrum stream. Only the estimator's own stops (KernelExit) may leave; results go to
// /dev/null.
#include <cstdint>
#include <cstdio>

#include "f0/f0_estimator.h"
#include "tmx/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static FILE* sink = std::fopen("/dev/null", "w");
    ZorvoF0::F0Config c;
    c.diagnostics = sink;
    const int variant = data[0];
    static const int kBins[4] = {16, 64, 257, 513};
    c.param.nb_pts_fft = kBins[variant & 3];
    c.param.freq_ech = (variant & 4) ? 44100.0f : 16000.0f;
    c.param.f0_maximum = (variant & 8) ? 1000.0f : 200.0f;
    c.flag.use_histo = (variant & 16) ? 0 : 1;
    c.flag.use_peak_salience = (variant & 32) ? 1 : 0;
    c.flag.resultats_longs = (variant & 64) ? 1 : 0;
    if (!c.flag.use_histo) {
        c.param.best_score_count = 3;
        c.param.pre_process_exp = 0.5f;
        c.param.centroid_pos_norm = 40;
        if (variant & 128) {
            c.param.use_diff_stat = 1;
            c.param.use_iprimes = 1;
        }
    }
    if (ZorvoF0::f0_front_end_check(c)) return 0;
    c.complete_initialisations();
    c.f0_alloc();
    c.fichier_fft = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!c.fichier_fft) return 0;
    c.fichier_resultat = sink;
    try {
        ZorvoF0::f0_spectrum_loop(c);
    } catch (const tmx_2_99_122::KernelExit&) {
    }
    std::fclose(c.fichier_fft);
    c.fichier_fft = nullptr;
    c.fichier_resultat = nullptr;
    return 0;
}
