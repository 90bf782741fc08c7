// The front half of the F0 estimator: one spectrum's entry point, its normalisation, the two peak
// pickers with their interpolation, the peak salience, and the harmonic-number histogram with its
// band sums and local maxima. Everything works in place on the spectrum and the arrays sized by
// f0_alloc.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "f0/f0_estimator.h"

namespace ZorvoF0 {

namespace {
// 1 - 20 * 2^-24: the margin of the four-point picker's comparisons.
constexpr float kF0SpecRise = 0.99999880790710449f;

// Values below 1e-20, zero and negatives included, give 0 dB instead of minus infinity. On a
// normalised spectrum each bin is at least 1, so levels there start at 0 dB; 10 gives 20 dB.
float f0SpecDb(float v) { return v < 1e-20f ? 0.0f : 20.0f * std::log10(v); }
}  // namespace

void F0Config::f0_sur_un_spectre(double time, struct_fft* spectrum, ResultRow* R, ResultRow* P) {
    init_resultats(R);
    if (flag.scores_p == 1) init_resultats(P);
    if (pics.empty()) throw std::logic_error("f0_sur_un_spectre: the estimator's arrays are not sized\n");
    // Rescales the spectrum in place and leaves its raw maximum in extremum, which the next test
    // reads. The gain is kept because later results are in normalised units.
    const float gain = normaliser_le_spectre(spectrum);
    // A spectrum without a positive magnitude from k_min on has no peak (magnitudes are never
    // negative; a file may hold such values all the same).
    int n = 0;
    // extremum still holds the raw maximum here. The test has to come before the peak search,
    // since trouver_les_pics calls lagrange, which overwrites extremum.
    if (extremum.y > 0)
        n = flag.use_peak_salience ? findPics2(spectrum, pics.data()) : trouver_les_pics(spectrum, pics.data());
    else
        pics[0] = struct_pics{0.0f, 0.0f, 1.0f, 0.0f};
    float energie = 0;
    if (flag.use_histo) {
        energie = somme_ampl_pics(n, pics.data());
        if (flag.debug) {
            ecrire_spectre_pics(spectrum, n, pics.data());
            std::fprintf(diagnostics, "fft: gain %f, nb pics %d energie %f\n", gain, n, energie);
        }
    }
    // With no peak the first entry of each score row gets the default F0, and the histogram is
    // never touched, so there is nothing to clear on this way out.
    if (n == 0) {
        for (int r = 0; r < kF0ScoreRows; ++r) {
            R[r][0].f0 = param.f0_defaut;
            P[r][0].f0 = param.f0_defaut;
        }
        return;
    }
    if (flag.use_histo) {
        if (histo.empty() || somme_histo.empty())
            throw std::logic_error("f0_sur_un_spectre: the histogram is not sized\n");
        // The order matters. construire_histo needs an all-zero histogram and sets nb_bandes,
        // which the summing and the clearing read; clear_histo then wipes the cells for the next
        // spectrum and resets nb_bandes, so whatever reads the histogram comes before it.
        construire_histo(n, pics.data(), histo.data());
        sommer_bandes_histo(n, pics.data(), histo.data(), somme_histo.data());
        if (flag.debug) ecrire_histogramme(somme_histo.data());
        if (flag.histo_complet)
            ecrire_histogramme_bis(static_cast<float>(time), somme_histo.data(), n, pics.data(), histo.data());
        else
            calcul_scores_harmoniques_max_histo(n, pics.data(), histo.data(), somme_histo.data(), pics_histo.data(),
                                                R, P, gain, energie);
        clear_histo(histo.data(), n);
        return;
    }
    if (flag.use_peak_salience) get_peak_salience(spectrum, n, pics.data());
    estimate_f0(n, pics.data(), R);
    // estimate_f0 saw amplitudes multiplied by gain, and ampl_reelle is taken back by the square:
    // a gain of 10 divides it by 100. The test on g2 avoids a division by zero when the square of
    // a tiny gain underflows to 0.
    const float g2 = gain * gain;
    if (g2 > 0)
        for (int r = 0; r < kF0ScoreRows; ++r) R[r][0].ampl_reelle /= g2;
}

// Searches from k_min up, so a strong offset or rumble below it does not set the scale. The
// comparison is strict, so the lowest of several equal bins wins, and a spectrum with nothing
// positive gives y = 0. The result is also stored in extremum for f0_sur_un_spectre.
F0Extremum F0Config::maximum_du_spectre(const struct_fft* spectrum) {
    float best = 0;
    int bin = 0;
    for (int k = std::max(param.k_min, 0); k < param.nb_pts_fft; ++k) {
        if (spectrum[k].ampl > best) {
            best = spectrum[k].ampl;
            bin = k;
        }
    }
    extremum.x = static_cast<float>(bin) * param.pas_freq;
    extremum.y = best;
    return extremum;
}

// Scales the bins and raises each to at least 1, that is 0 dB. With a gain of 2000, a bin of
// 0.0004 becomes 0.8 and then 1. get_peak_salience relies on this exact floor value to see where a
// lobe ends.
void F0Config::seuillage_du_spectre(struct_fft* spectrum, float gain) const {
    const float level = param.seuil_normalisation_inv;
    for (int k = 0; k < param.nb_pts_fft; ++k) spectrum[k].ampl = std::max(spectrum[k].ampl * gain, 1.0f);
    // Bins under k_min were left out of the maximum and may exceed it after scaling, so they are
    // capped at the level the maximum was brought to.
    for (int k = 0; k < std::min(param.k_min, param.nb_pts_fft); ++k)
        spectrum[k].ampl = std::min(spectrum[k].ampl, level);
}

// Brings the largest bin from k_min on to seuil_normalisation_inv and returns the factor used.
// Without a positive maximum the spectrum is left as it is and the gain is 1.
float F0Config::normaliser_le_spectre(struct_fft* spectrum) {
    const F0Extremum m = maximum_du_spectre(spectrum);
    if (!(m.y > 0)) return 1.0f;
    const float gain = param.seuil_normalisation_inv / m.y;
    if (std::isfinite(gain)) {
        seuillage_du_spectre(spectrum, gain);
        return gain;
    }
    // A maximum so small that the gain overflows the float range: scaled in double, so that the
    // bins stay finite (the gain returned is then infinite and the amplitudes it divides read 0).
    const double g = static_cast<double>(param.seuil_normalisation_inv) / m.y;
    const float level = param.seuil_normalisation_inv;
    for (int k = 0; k < param.nb_pts_fft; ++k)
        spectrum[k].ampl = std::max(static_cast<float>(std::min(spectrum[k].ampl * g, double(level))), 1.0f);
    return gain;
}

// Slides a four-bin window and reports a peak when its second bin rises clearly above the first
// and then falls. Peaks are stored from index 1 in rising frequency, with p[0] as a placeholder,
// and the return value is the index of the last one. construire_histo depends on that order.
int F0Config::trouver_les_pics(const struct_fft* s, struct_pics* p) {
    p[0] = struct_pics{0.0f, 0.0f, 1.0f, 0.0f};
    int n = 0;
    // The window reads up to s[j + 3], hence the last three bins cannot start one.
    const int end = std::min(param.nb_pts_fft - 3, param.k_max);
    // Peaks lie at least two bins apart on a normalised spectrum; the bound keeps any input
    // inside the peak array.
    const int capacity = static_cast<int>(pics.size()) - 1;
    for (int j = std::max(param.k_min, 0); j < end && n < capacity; ++j) {
        const float y0 = s[j].ampl, y1 = s[j + 1].ampl, y2 = s[j + 2].ampl, y3 = s[j + 3].ampl;
        if (!(y0 < kF0SpecRise * y1)) continue;
        const bool peak = kF0SpecRise * y1 > y2;
        // Two nearly equal top bins followed by a fall also count. The window j to j + 3 already
        // has the pair in its middle, so it is not shifted.
        const bool flat = !peak && y1 >= y2 && kF0SpecRise * y2 > y3;
        if (!peak && !flat) continue;
        int first = j;
        // A peak takes one more sample on the side that stays monotonic; at bin 0 there is no
        // left sample, so the right window is used.
        if (peak && j > 0) {
            const float e = s[j - 1].ampl, f = y3;
            // If both sides fall away, the side with the larger outer sample is taken; if both
            // turn up again, the one with the smaller. For 2, 5, 9, 6, 1 around the peak 9, the
            // left 2 beats the right 1 and the window becomes 2, 5, 9, 6.
            const bool left = (y0 > e && (f > y2 || e > f)) || (y0 <= e && f > e && f > y2);
            if (left) first = j - 1;
        }
        const F0Extremum x = lagrange(s[first].ampl, s[first + 1].ampl, s[first + 2].ampl, s[first + 3].ampl);
        ++n;
        p[n].ampl_lin = x.y;
        p[n].ampl_db = f0SpecDb(x.y);
        p[n].freq = (static_cast<float>(first) + x.x) * param.pas_freq;
        p[n].salience = 0;
    }
    return n;
}

// Fits a cubic through four samples at x = 0, 1, 2, 3 and returns its maximum, x being counted
// from the first sample. The samples 1, 3, 3, 1 give c3 = 0, c2 = -1, c1 = 3, so x = 1.5 and y =
// 3.25. The result also replaces extremum.
F0Extremum F0Config::lagrange(float fy0, float fy1, float fy2, float fy3) {
    const double y0 = fy0, y1 = fy1, y2 = fy2, y3 = fy3;
    const double c3 = (3.0 * (y1 - y2) + y3 - y0) / 6.0;
    const double c2 = 2.0 * y2 - 2.5 * y1 + y0 - 0.5 * y3;
    const double c1 = (y3 - 4.5 * y2 + 9.0 * y1 - 5.5 * y0) / 3.0;
    auto value = [&](double x) { return y0 + x * (c1 + x * (c2 + x * c3)); };
    double x;
    // Without a cubic term the derivative is linear and has one root; the general formula would
    // divide by a c3 close to zero.
    if (std::fabs(c3) < 1e-12) {
        x = -c1 / (2.0 * c2);
    } else {
        const double d = c2 * c2 - 3.0 * c1 * c3;
        if (d < 0) {
            char text[512];
            std::snprintf(text, sizeof text, "error:lagrange->descriminant negatif %e %e %e %e, %e %e %e %e\n", y0, y1,
                          y2, y3, c1, c2, c3, 3.0 * c1);
            f0Fatal(text);
        }
        const double r = std::sqrt(d);
        const double x1 = (-c2 + r) / (3.0 * c3);
        const double x2 = (-c2 - r) / (3.0 * c3);
        // The derivative has two roots, a maximum and a minimum of the cubic; the higher value is
        // the maximum.
        x = value(x1) > value(x2) ? x1 : x2;
    }
    if (!(x >= 0 && x <= 3)) std::fprintf(diagnostics, "error:lagrange->abscisse en dehors des limites \n");
    // A straight window has no extremum: its middle stands for it.
    if (!std::isfinite(x)) x = 1.5;
    extremum.x = static_cast<float>(x);
    extremum.y = static_cast<float>(value(x));
    return extremum;
}

// Puts a parabola through three neighbouring values and returns the position of its top relative
// to the middle one, in bins. It works on logarithms when all three allow it: logs 0, 2, 1 give h
// = -1.5, m = 0.5, an offset of about 0.167 and a log value of about 2.042, which is turned back
// by exp.
void interpol2(double a, double b, double c, double& offset, double& value) {
    const bool logs = a > DBL_MIN && b > DBL_MIN && c > DBL_MIN;
    if (logs) {
        a = std::log(a);
        b = std::log(b);
        c = std::log(c);
    }
    const double h = (a + c - 2.0 * b) / 2.0;
    if (h != 0) {
        const double m = (c - a) / 2.0;
        offset = m / (-2.0 * h);
        value = b + (h * offset + m) * offset;
    } else {
        offset = 0;
        value = b;
    }
    if (logs) value = std::exp(value);
}

// The three-point alternative to trouver_les_pics, with the same layout: p[0] is a placeholder and
// peaks follow from index 1 in rising frequency.
int F0Config::findPics2(const struct_fft* s, struct_pics* p) const {
    p[0] = struct_pics{0.0f, 0.0f, 1.0f, 0.0f};
    int n = 0;
    const int first = std::max(param.k_min, 0) + 2;
    const int end = std::min(param.nb_pts_fft - 1, param.k_max);
    const int capacity = static_cast<int>(pics.size()) - 1;
    for (int i = first; i < end && n < capacity; ++i) {
        const float a = s[i - 1].ampl, b = s[i].ampl, c = s[i + 1].ampl;
        bool peak = a < b && b > c;
        // A two-bin plateau is reported at its second bin. For 2, 5, 5, 3 the parabola puts the
        // top half a bin back, between the two equal bins.
        if (!peak && i != first) peak = a == b && b > c && b > s[i - 2].ampl;
        if (!peak && i == first && i + 2 < param.nb_pts_fft) peak = c == b && b > a && b > s[i + 2].ampl;
        if (!peak) continue;
        double x = 0, v = 0;
        interpol2(a, b, c, x, v);
        // Keeps the position strictly within half a bin of i, also in the plateau case, where the
        // offset reaches -0.5.
        x = std::clamp(x, -0.49999994, 0.49999994);
        ++n;
        p[n].freq = static_cast<float>((i + x) * param.pas_freq);
        p[n].ampl_lin = static_cast<float>(v);
        p[n].ampl_db = f0SpecDb(p[n].ampl_lin);
        p[n].salience = 0;
    }
    return n;
}

// Adds up the bins of the lobe around each peak, walking outwards on both sides to the floor, a
// valley or a flat stretch. For 1, 4, 9, 3, 6 with the peak at 9 the left side adds 4 and stops at
// the floor, the right adds half of the valley 3, giving 14.5. With fewer than two peaks the
// saliences stay 0.
int F0Config::get_peak_salience(const struct_fft* s, int n, struct_pics* p) const {
    if (n < 2) return n;
    const int rightEnd = std::min(param.nb_pts_fft - 3, param.k_max);
    for (int i = 1; i <= n; ++i) {
        const int b = static_cast<int>(p[i].freq / param.pas_freq);
        if (b < 0 || b >= param.nb_pts_fft) continue;
        float sal = s[b].ampl;
        int step = 0;
        for (int j = b - 1; j > param.k_min; --j, ++step) {
            if (s[j].ampl == 1.0f) break;
            if (s[j - 1].ampl > s[j].ampl) {
                // The valley bin lies between two lobes, so each side takes half of it.
                sal += 0.5f * s[j].ampl;
                break;
            }
            sal += s[j].ampl;
            // Equal bins end the walk, except right beside the starting bin, where step is still
            // 0.
            if (step > 0 && s[j].ampl == s[j - 1].ampl) break;
        }
        step = 0;
        for (int j = b + 1; j < rightEnd; ++j, ++step) {
            if (s[j].ampl == 1.0f) break;
            if (s[j + 1].ampl > s[j].ampl) {
                sal += 0.5f * s[j].ampl;
                break;
            }
            sal += s[j].ampl;
            if (step > 0 && s[j].ampl == s[j + 1].ampl) break;
        }
        p[i].salience = sal;
    }
    return n;
}

float F0Config::somme_ampl_pics(int n, const struct_pics* p) {
    float sum = 0;
    for (int i = 1; i <= n; ++i) sum += p[i].ampl_db;
    return sum;
}

// For each peak, enters the harmonic number hn in the bands of the F0 candidates u / hn. A cell
// h[k][i] reads: peak i would be harmonic h[k][i] of band k, with 0 for none. Bands follow the
// inverse of frequency: with cste_histo 100000 and 1000 bands, 200 Hz falls in band 500 and 400 Hz
// in band 750.
void F0Config::construire_histo(int n, const struct_pics* p, int** h) {
    const F0Params& q = param;
    const int bands = q.nb_max_histo;
    // The highest frequency a candidate's interval can reach; it fixes nb_bandes, the last row the
    // loops below can fill.
    const float top = std::min(q.freq_maximum, (1.0f + q.delta_f0) * q.f0_maximum);
    const int m = static_cast<int>(q.cste_histo / top + 0.5f);
    nb_bandes = m > bands ? 0 : std::min(bands - m, bands - 1);
    for (int i = 1; i <= n; ++i) {
        const float u = p[i].freq;
        // Peaks come in rising frequency, so the first one too high ends the loop.
        if (!(u < q.freq_maximum)) break;
        // For a peak at 600 with F0 limits 100 and 400, hn = 1 is skipped as too high, hn = 2 to 5
        // give 300, 200, 150 and 120, and hn = 6 ends the loop. f0_minimum has to be positive for
        // it to end this way.
        for (int hn = 1; u / static_cast<float>(hn) > q.f0_minimum; ++hn) {
            const float F = u / static_cast<float>(hn);
            if (!(F < q.f0_maximum)) continue;
            // The tolerance shrinks with hn because an error on the peak is divided by hn in the
            // candidate. With delta_f0 0.06, candidate 300 at hn = 2 gets 9 either side.
            const float w = q.delta_f0 * F / static_cast<float>(hn);
            const float lo = std::max(q.f0_minimum, F - w);
            const float hi = std::min(q.freq_maximum, F + w);
            const int klo = lo > q.freq_maximum ? bands - 1 : freq_to_k(lo);
            const int khi = std::min(bands - 1, std::max(0, bands - static_cast<int>(q.cste_histo / hi + 0.5f)));
            if (flag.verbose)
                std::fprintf(diagnostics, "HHHH km %d k %d kp %d i %d n %d f %f\n", klo, freq_to_k(F), khi, i, hn, F);
            for (int k = std::max(klo, 0); k <= khi; ++k) {
                int& cell = h[k][i];
                if (cell == 0) {
                    cell = hn;
                    continue;
                }
                // The cell was filled by the previous harmonic number of the same peak, so hn is
                // at least 2 here. The band goes to hn if its frequency lies below the midpoint
                // between the top of this interval and the bottom of the previous one, and
                // otherwise stays as it was.
                const float topH = u / static_cast<float>(hn) * (1.0f + q.delta_f0 / static_cast<float>(hn));
                const float bottomPrev =
                    u / static_cast<float>(hn - 1) * (1.0f - q.delta_f0 / static_cast<float>(hn - 1));
                const float mid = (topH + bottomPrev) * 0.5f;
                const float fk = k_to_freq(k);
                const bool below = fk < mid;
                if (flag.verbose) {
                    std::fprintf(diagnostics, "ATTENTION: recouvrement de la bande %d de l'histogramme\n", k);
                    std::fprintf(diagnostics, "           pour le pic %d du spectre\n", i);
                    std::fprintf(diagnostics, "           on choisit n =  %d \n", below ? hn : hn - 1);
                    std::fprintf(diagnostics, "\tfmax n = %f   fmin n-1 = %f   milieu = %f\n\t   f kc = %f\n", topH,
                                 bottomPrev, mid, fk);
                }
                if (below) cell = hn;
            }
        }
    }
}

void F0Config::sommer_bandes_histo(int n, const struct_pics* p, int* const* h, float* sums) const {
    const F0Params& q = param;
    const int bands = q.nb_max_histo;
    for (int k = std::max(nb_bandes, 0); k < bands; ++k) sums[k] = 0;
    for (int k = 0; k < std::min(nb_bandes, bands); ++k) {
        float s = 0;
        for (int i = 1; i <= n; ++i) {
            const int hn = h[k][i];
            if (hn == 0) continue;
            if (q.somme_uniforme) {
                s += p[i].ampl_db;
                continue;
            }
            const float u = p[i].freq;
            // A peak whose candidate falls in band k itself counts in full; the others are
            // weighted by their distance below.
            const int g = freq_to_k(u / static_cast<float>(hn));
            if (g == k) {
                s += p[i].ampl_db;
                continue;
            }
            // Distance is measured at the peak's own frequency from the nearer edge of the band,
            // relative to delta_f0 times the band's frequency. With 1000 bands, cste_histo 100000,
            // delta_f0 0.06 and hn = 1, a peak at 195 lies 4.8 below the lower edge 199.8 of band
            // 500; over a width of 12 that is 0.4, so the weight is 0.6.
            const float edge = g < k ? 0.5f : -0.5f;
            const float d = std::fabs(static_cast<float>(hn) * q.cste_histo / (static_cast<float>(bands - k) + edge) - u) /
                            (q.delta_f0 * k_to_freq(k));
            if (d < 1) s += (1 - d) * p[i].ampl_db;
        }
        sums[k] = s;
    }
}

// Clears only what construire_histo can have filled: columns up to n, and rows up to and including
// nb_bandes. It needs the n of that call.
void F0Config::clear_histo(int** h, int n) {
    const int cols = std::min(param.nb_max_pics, n + 1);
    const int lastRow = std::min(nb_bandes, param.nb_max_histo - 1);
    for (int k = 0; k <= lastRow; ++k)
        if (cols > 0) std::memset(h[k], 0, sizeof(int) * static_cast<std::size_t>(cols));
    nb_bandes = 0;
}

void F0Config::init_histo(int** h) {
    const int cols = std::max(param.nb_max_pics, 1);
    for (int k = 0; k < param.nb_max_histo; ++k) std::memset(h[k], 0, sizeof(int) * static_cast<std::size_t>(cols));
    nb_bandes = 0;
}

// Lists the local maxima of the band sums from index 0, unlike the spectrum peaks. Both end bands
// can qualify, and a plateau can give two entries: 2, 5, 5, 3 lists both middle bands. Room for
// nb_max_histo entries is enough.
int F0Config::trouver_les_pics_histo(const float* s, struct_pics_histo* list) const {
    const int n = param.nb_max_histo;
    if (n < 3) return 0;
    int count = 0;
    auto add = [&](int b) { list[count++] = struct_pics_histo{b, 0.0f}; };
    if (s[0] > s[1]) add(0);
    for (int b = 1; b <= n - 2; ++b)
        if ((s[b - 1] < s[b] && s[b] >= s[b + 1]) || (s[b - 1] == s[b] && s[b] > s[b + 1])) add(b);
    if (s[n - 1] > s[n - 2]) add(n - 1);
    return count;
}

// Returns the index in list, not the band, of the strongest entry whose f0 is still 0, or -1 if
// none has a positive sum. Setting f0 on the entry returned makes the next call give the next
// strongest.
int F0Config::pic_max_histo(const float* s, const struct_pics_histo* list, int count) const {
    if (flag.debug) std::fprintf(diagnostics, "------------------------------------------------\n");
    int best = -1;
    float level = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].f0 != 0) continue;
        if (s[list[i].k] > level) {
            level = s[list[i].k];
            best = i;
        }
    }
    return best;
}

const char* version_f0histo() { return "f0histo 2.99.122"; }

}  // namespace ZorvoF0
