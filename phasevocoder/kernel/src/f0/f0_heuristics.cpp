// The histogram method's candidates: the strongest histogram peaks each start one result row,
// their f0 is refined by amplitude-weighted regression over their harmonics, the multiples of
// that f0 are tried as octave alternatives, and every candidate is scored by its weighted
// harmonic level, the irregularity of its harmonic envelope and its energy.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "f0/f0_estimator.h"

namespace ZorvoF0 {

// Runs one pass of choix_octave for each result row over a single shared peak list. Each pass
// marks the peaks it uses by setting their f0, and later passes skip marked peaks as multiples, so
// the rows depend on being handled in order.
void F0Config::calcul_scores_harmoniques_max_histo(int n, const struct_pics* p, int* const* h, const float* sums,
                                                   struct_pics_histo* list, ResultRow* R, ResultRow* P, float gain,
                                                   float energie) {
    FILE* scoreI = nullptr;
    FILE* scoreP = nullptr;
    if (flag.debug) {
        scoreI = std::fopen("SCOREi.g", "w");
        if (!scoreI) f0Fatal("erreur d'ouverture du fichier score_i");
        scoreP = std::fopen("SCOREp.g", "w");
        if (!scoreP) {
            // Closed first so that the failure does not leave the other file open.
            std::fclose(scoreI);
            f0Fatal("erreur d'ouverture du fichier score_p");
        }
    }
    const int count = trouver_les_pics_histo(sums, list);
    if (flag.debug) std::fprintf(diagnostics, "nb_pics_histo:  %d \n", count);
    for (int row = 0; row < kF0ScoreRows; ++row) {
        choix_octave(row, n, p, h, sums, count, list, R, P, gain, energie);
        if (flag.debug)
            std::fprintf(diagnostics, "   RESULT: NUM_SCORE %d :  %f ->  %f\n", row, R[row][0].f0, R[row][0].score);
    }
    if (scoreI) std::fclose(scoreI);
    if (scoreP) std::fclose(scoreP);
}

// Relies on harmonicTable having just been filled for this candidate. The table holds peak indices
// that are looked up in pics, so the caller's peak array must hold the same peaks.
float F0Config::scoreCandidate(float f, int count, struct_resultats& main, struct_resultats& percent, float gain,
                               float energie, bool base) {
    const float ap = amplitude_ponderee(f, count, harmonicTable, pics.data());
    const float e = amplitude_lineaire_non_ponderee(count, harmonicTable, pics.data());
    const float irr = irregularite(f, count, harmonicTable, pics.data());
    // The levels carry the normalisation gain, so their squares carry its square; dividing by it
    // brings the harmonic energy back to the scale of the input.
    const float g2 = gain * gain;
    main = struct_resultats{f, ap / (irr * energie), e / g2, ap / energie};
    percent = main;
    // Only the score differs between the two results: here it is the share of strong harmonics
    // times the weighted level, without division by irregularity or energy.
    if (flag.scores_p) percent.score = pourcent_harmoniques(count, harmonicTable, pics.data()) * ap;
    if (flag.debug) {
        if (!flag.scores_p)
            std::fprintf(diagnostics, "\t  a_p %f irrg %f scorei %f \n", ap, irr, main.score);
        else if (base)
            std::fprintf(diagnostics, "\t  a_p %f irrg %f scorei %f scorep %f \n", ap, irr, main.score, percent.score);
        else
            std::fprintf(diagnostics, "         a_p %f irrg %f scorei %f scorep %f \n", ap, irr, main.score,
                         percent.score);
    }
    return main.score;
}

void F0Config::choix_octave(int row, int n, const struct_pics* p, int* const* h, const float* sums, int count,
                            struct_pics_histo* list, ResultRow* R, ResultRow* P, float gain, float energie) {
    const int b = pic_max_histo(sums, list, count);
    // No peak is left to start from, so the row keeps whatever the caller put there.
    if (b < 0) return;
    const int k = list[b].k;
    const float F = f0_regression(k, n, p, h);
    list[b].f0 = F;
    int cnt = filtrer_les_harmoniques(F, n, p, h, harmonicTable);
    // The first regression uses all peaks that voted in the band; this one uses only the closest
    // peak for each harmonic number.
    const float f0 = f0_regression_n(F, cnt, harmonicTable, p);
    const float M = freq_max_fft_f(p, n, 0.9f * k_to_freq(k));
    // Limits how far multiples are tried. With F = 110 Hz and the strongest peak at 220 Hz the
    // limit is the band of 264 Hz, so 220 Hz is tried and 330 Hz ends the loop.
    const int kM = freq_to_k(1.2f * M);
    if (flag.debug) {
        std::fprintf(diagnostics, "max_fft: k = %d, f = %f \n", kM, M);
        std::fprintf(diagnostics, "UN CANDIDAT n=1 %f \n", f0);
    }
    struct_resultats main{}, percent{};
    scoreCandidate(f0, cnt, main, percent, gain, energie, true);
    R[row][0] = main;
    if (flag.scores_p) P[row][0] = percent;
    // Ends only because g grows with m, so F must be positive.
    for (int m = 2;; ++m) {
        const float g = static_cast<float>(m) * F;
        if (freq_to_k(g) > kM || g > param.freq_maximum) break;
        const int j = chercher_pic(sums, count, list, g);
        // A nonzero f0 means the peak was already used, by this row's base or by an earlier
        // candidate; without the check neighbouring multiples could enter the same candidate
        // twice.
        if (list[j].f0 != 0) continue;
        const float Fj = f0_regression(list[j].k, n, p, h);
        list[j].f0 = Fj;
        cnt = filtrer_les_harmoniques(Fj, n, p, h, harmonicTable);
        const float fj = f0_regression_n(Fj, cnt, harmonicTable, p);
        if (flag.debug) {
            std::fprintf(diagnostics, "UN CANDIDAT n=%d %f\n", m, g);
            std::fprintf(diagnostics, "UN CANDIDAT n=%d %f\n", m, Fj);
            std::fprintf(diagnostics, "UN CANDIDAT n=%d %f %d %d %d\n", m, fj, j, list[j].k, k);
        }
        // Without harmonics there is nothing to score, but the peak stays marked and is not tried
        // again.
        if (cnt == 0) continue;
        scoreCandidate(fj, cnt, main, percent, gain, energie, false);
        classe_resultat(main, R, row);
        if (flag.scores_p) classe_resultat(percent, P, row);
    }
}

// Finds the f that minimises level × (frequency - number × f)² over the peaks voting in band k.
// Peaks at 202 Hz (number 1) and 398 Hz (number 2) with equal levels give (202 + 796) / (1 + 4) =
// 199.6 Hz. Without votes the frequency of the band is returned, and that value is not clamped.
float F0Config::f0_regression(int k, int n, const struct_pics* p, int* const* h) const {
    if (k <= nb_bandes && n > 0 && k < param.nb_max_histo) {
        float num = 0, den = 0;
        for (int i = 1; i <= n; ++i) {
            const int hn = h[k][i];
            if (hn == 0) continue;
            num += static_cast<float>(hn) * p[i].freq * p[i].ampl_lin;
            den += static_cast<float>(hn * hn) * p[i].ampl_lin;
        }
        if (den > 0) return std::clamp(num / den, param.f0_minimum, param.f0_maximum);
    }
    return k_to_freq(k);
}

// Fills T with one peak index per harmonic number and returns the highest number to read from it.
// The peaks must be in ascending frequency, because p[n] sets the table size and the last voting
// peak sets the count.
int F0Config::filtrer_les_harmoniques(float f, int n, const struct_pics* p, int* const* h, int* T) const {
    if (n <= 0) return 0;
    // Twice the rounded number of the highest peak: 3300 Hz over 220 Hz gives 31 entries. The
    // value is compared as a double because a tiny f could exceed the range of int.
    const double b = 2.0 * (static_cast<double>(p[n].freq) / f + 0.5);
    const int S = b >= kF0HarmonicTableSize ? kF0HarmonicTableSize : std::max(static_cast<int>(b), 0);
    for (int i = 0; i < S; ++i) T[i] = 0;
    const int kf = freq_to_k(f);
    if (kf < 0 || kf >= param.nb_max_histo) return 0;
    int last = 0;
    for (int i = 1; i <= n; ++i) {
        const int hn = h[kf][i];
        if (hn == 0) continue;
        last = hn;
        if (hn >= S) continue;
        const float target = static_cast<float>(hn) * f;
        // The closest peak wins, and at equal distance the earlier one stays. For f = 200 Hz and
        // number 2, a peak at 390 Hz is replaced by one at 405 Hz.
        if (T[hn] == 0 || std::fabs(p[T[hn]].freq - target) > std::fabs(p[i].freq - target)) T[hn] = i;
    }
    // Staying below S keeps readers within the entries cleared above.
    return std::min(S - 1, last);
}

float F0Config::f0_regression_n(float f, int count, const int* T, const struct_pics* p) const {
    float num = 0, den = 0;
    for (int hn = 1; hn <= count; ++hn) {
        if (T[hn] == 0) continue;
        num += static_cast<float>(hn) * p[T[hn]].freq * p[T[hn]].ampl_lin;
        den += static_cast<float>(hn * hn) * p[T[hn]].ampl_lin;
    }
    if (den > 0) return std::clamp(num / den, param.f0_minimum, param.f0_maximum);
    return f;
}

float F0Config::coeff_h(float d) const {
    d = std::fabs(d);
    if (d < 0.05f) return 1.0f;
    if (d > param.delta_f0) return 0.0f;
    const float r = (param.delta_f0 - d) / (param.delta_f0 - 0.05f);
    return r * r;
}

float F0Config::amplitude_ponderee(float f, int count, const int* T, const struct_pics* p) const {
    float sum = 0;
    for (int hn = 1; hn <= count; ++hn) {
        if (T[hn] == 0) continue;
        // The deviation is relative to f and not to the harmonic's own frequency, so the tolerance
        // in Hz is the same for all numbers. For f = 200 Hz a fifth harmonic at 1050 Hz is off by
        // 50 / 200 = 0.25.
        sum += coeff_h(std::fabs((p[T[hn]].freq - static_cast<float>(hn) * f) / f)) * p[T[hn]].ampl_db;
    }
    return sum;
}

float F0Config::amplitude_lineaire_non_ponderee(int count, const int* T, const struct_pics* p) {
    float sum = 0;
    for (int hn = 1; hn <= count; ++hn)
        if (T[hn] != 0) sum += p[T[hn]].ampl_lin * p[T[hn]].ampl_lin;
    return sum;
}

float F0Config::irregularite(float f, int count, const int* T, const struct_pics* p) {
    float(*pts)[2] = envelopePoints;
    pts[0][0] = 0;
    pts[0][1] = 0;
    float st = 0;
    for (int hn = 1; hn <= count; ++hn) {
        // A missing harmonic has index 0 and so reads p[0], which must have zero frequency and
        // level; it then counts as a 0 dB point at its nominal place.
        const float fr = p[T[hn]].freq;
        pts[hn][0] = fr != 0 ? fr : static_cast<float>(hn) * f;
        pts[hn][1] = p[T[hn]].ampl_db;
        st += pts[hn][1];
    }
    if (count < 2) return 1.0f;
    float sd = 0;
    int a = 0;
    // Splits the envelope into stretches of ten harmonics: a count of 23 gives 0-10, 10-20 and
    // 20-23. If the count is a multiple of ten, the last call gets an empty stretch and returns at
    // once.
    for (; a + 10 <= count; a += 10) accumule(a, a + 10, &sd, pts);
    accumule(10 * (count / 10), count, &sd, pts);
    if (flag.debug) std::fprintf(diagnostics, "\t sd: %f st: %f\n", sd, st);
    return static_cast<float>(1.0 + 2.0 * static_cast<double>(sd) / static_cast<double>(st));
}

// Adds up how far points lie below the chord from a to b and lifts them onto it, so a later,
// higher chord adds only the remainder. For levels 10, 0, 10 at 100, 200, 300 Hz the middle point
// adds 6.67 and then 3.33. Returns the point highest above the chord, or -1.
int F0Config::max_et_sommer(int a, int b, float* sd, float (*pts)[2]) const {
    const float xa = pts[a][0], ya = pts[a][1];
    const float slope = (pts[b][1] - ya) / (pts[b][0] - xa);
    int split = -1;
    float highest = 0;
    for (int i = a + 1; i < b; ++i) {
        const float chord = ya + slope * (pts[i][0] - xa);
        const float above = pts[i][1] - chord;
        if (above <= 0) {
            *sd += -above;
            pts[i][1] = chord;
        } else if (above > highest) {
            highest = above;
            split = i;
        }
    }
    return split;
}

void F0Config::accumule(int a, int b, float* sd, float (*pts)[2]) const {
    if (b - a < 2) return;
    if (flag.verbose) std::fprintf(diagnostics, "rentre dans accumule: kg= %d, kd= %d\n", a, b);
    const int s = max_et_sommer(a, b, sd, pts);
    // The split lies strictly between a and b, so both halves are shorter and the recursion ends.
    if (s >= 0) {
        accumule(a, s, sd, pts);
        accumule(s, b, sd, pts);
    }
    if (flag.verbose) std::fprintf(diagnostics, "sort de accumule: kg= %d, kd= %d, max= %f\n", a, b, *sd);
}

float F0Config::pourcent_harmoniques(int count, const int* T, const struct_pics* p) const {
    if (count <= 0) return 0.0f;
    float top = 0;
    for (int hn = 1; hn <= count; ++hn) top = std::max(top, p[T[hn]].ampl_db);
    const float threshold = top * param.seuil_harmo;
    int counted = 0;
    for (int hn = 1; hn <= count; ++hn)
        if (p[T[hn]].ampl_db >= threshold) ++counted;
    if (flag.debug) {
        std::fprintf(diagnostics, "ampl +haute harmo : %f \n", top);
        std::fprintf(diagnostics, "ampl seuil harmo : %f \n", threshold);
        std::fprintf(diagnostics, "compteur : %d , nb_max_harmo %d \n", counted, count);
    }
    // Missing harmonics stay in the divisor. Levels 40, 10, 30 and 0 dB with seuil_harmo at 0.3
    // give a threshold of 12 and a result of 2 / 4 = 0.5.
    return static_cast<float>(counted) / static_cast<float>(count);
}

float F0Config::freq_max_fft_f(const struct_pics* p, int n, float lower) const {
    float best = 0;
    float f = param.f0_maximum;
    for (int i = 1; i <= n; ++i) {
        if (p[i].freq > lower && p[i].freq < param.f0_maximum && p[i].ampl_lin > best) {
            best = p[i].ampl_lin;
            f = p[i].freq;
        }
    }
    return f;
}

// Needs at least one entry and a list ascending in k: the search stops as soon as the distance
// grows.
int F0Config::chercher_pic(const float* sums, int count, const struct_pics_histo* list, float f) const {
    const int kc = freq_to_k(f);
    int best = 0;
    int dist = std::abs(list[0].k - kc);
    for (int j = 1; j < count; ++j) {
        const int d = std::abs(list[j].k - kc);
        if (d < dist) {
            best = j;
            dist = d;
        } else if (d == dist) {
            return sums[list[j].k] > sums[list[best].k] ? best : j;
        } else {
            return best;
        }
    }
    return best;
}

void F0Config::classe_resultat(struct_resultats x, ResultRow* table, int row) {
    ResultRow& r = table[row];
    for (int s = 0; s < kF0RowSlots; ++s) {
        // A slot with f0 zero is empty, and an equal score lets the newcomer in front. In a full
        // row the last result drops out, and a newcomer below all five is discarded.
        if (r[s].f0 == 0 || !(r[s].score > x.score)) {
            for (int t = kF0RowSlots - 1; t > s; --t) r[t] = r[t - 1];
            r[s] = x;
            return;
        }
    }
}

const char* version_f0heuris() { return "f0heuris 2.99.122"; }

}  // namespace ZorvoF0
