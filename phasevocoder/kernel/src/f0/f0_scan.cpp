// The candidate scan: every band frequency between the f0 limits is scored by an error function
// (spectral match, prime-harmonic kernel, peak-distance statistic or viterbi harmonic matching),
// the best candidates survive, their multiples are tried, and each is refined by regression over
// its harmonics. The cursor into the candidate peaks only moves forwards during a scan, since
// candidates come in increasing frequency.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "f0/f0_estimator.h"

namespace ZorvoF0 {

namespace {
using LocPics = F0Config::LocPics;

int f0ScanNearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// Tests only the factors 2, 3, 5 and 7. 1 counts as well, while 0 does not. Up to 120 this accepts
// exactly 1 and the primes; from 121 = 11 x 11 on, products of larger primes are accepted too.
bool f0ScanCountsAsPrime(int j) {
    if (j == 1 || j == 2 || j == 3 || j == 5 || j == 7) return true;
    return j > 0 && (j % 2) == 1 && (j % 3) != 0 && (j % 5) != 0 && (j % 7) != 0;
}

// Harmonic weight of the prime-harmonic kernel, with the ERB-rate density when enabled.
float f0ScanWeight(const F0Params& p, float x) {
    float w = std::pow(x, -p.wfexp);
    // 0.4343 is 1 / ln 10, which makes the factor the slope of 21.4 * log10(1 + x / erbfreq) at x.
    if (p.erbfreq > 0) w *= static_cast<float>(21.4 * 0.4342944920063019) / (x + p.erbfreq);
    return w;
}

// Walks the peaks upwards and splits them into zones, each running to half a harmonic above its
// number h, and keeps the best peak of each zone. The result is an error, lower being better, made
// of three parts: amplitude not explained by harmonics, roughness of the harmonic envelope, and
// how high the harmonics in use lie. With no peaks left and weights summing to 1 it comes to 1.
float f0ScanClassic(const F0Config& c, float f, LocPics** cursor, const LocPics* end, float S1, float invS1,
                    float invN, float fw) {
    const float ws = c.param.spec_match_weight, we = c.param.env_dif_weight;
    // The third part gets what the other two weights leave, and never less than zero when they add
    // up to more than 1.
    const float wc = std::max(0.0f, 1.0f - ws - we);
    while (*cursor < end && (*cursor)->freq < 0.5f * f) ++*cursor;
    // The caller's cursor drops only peaks below half the candidate, which no higher candidate can
    // need either. The rest is walked with a copy.
    const LocPics* p = *cursor;
    int h = 1;
    float prev = 1;
    if (p < end) {
        h = f0ScanNearest(p->freq / f);
        // If the first peak already belongs to harmonic 2 or higher, the lower harmonics are
        // missing, and the envelope starts from 0 instead of 1.
        prev = h <= 1.1f ? 1.0f : 0.0f;
    }
    float loceval = 0, sumamp = 0, seqlen = 0, sum2 = 0, jumps = 0, expected = 1, last = 0;
    const LocPics* best = nullptr;
    float bestValue = 0;
    for (; p < end; ++p) {
        const float r = p->freq / f;
        if (r > static_cast<float>(h) + 0.5f) {
            const int h2 = f0ScanNearest(r);
            if (best) {
                const float fh = static_cast<float>(h);
                if (fh > 1.5f) jumps += std::fabs(best->ampl - prev);
                const bool adjacent = static_cast<float>(h2) <= fh + 1.1f;
                // expected must be computed before prev changes: it averages the last two harmonic
                // amplitudes and guides the choice of peak in the next zone. prev falls to 0 when
                // the next zone is not the neighbouring one, and the drop is then charged to
                // jumps.
                expected = (prev + best->ampl) / 2;
                prev = adjacent ? best->ampl : 0.0f;
                // The factor is 1 for a peak right on its harmonic and 0 halfway to the next. A
                // peak at 2.1 times f counts with 0.8 of its amplitude.
                loceval += (1 - 2 * std::fabs(best->freq / f - fh)) * best->ampl;
                sumamp += 2 * best->ampl;
                if (!adjacent) jumps += best->ampl;
                seqlen += fh * fh * best->ampl * best->ampl;
                sum2 += best->ampl * best->ampl;
            }
            h = h2;
            best = nullptr;
        }
        const float value =
            p->ampl * (1 - 2 * std::fabs(r - static_cast<float>(h))) * ws - std::fabs(expected - p->ampl) * we;
        // The value can be negative, so the first peak of a zone is taken whatever its value;
        // comparing with 0 alone could leave a zone without a peak.
        if (!best || value > bestValue) {
            best = p;
            bestValue = value;
        }
    }
    // No later peak closes the final zone, so its sums are added here. Its amplitude is kept in
    // last as the drop at the end of the series.
    if (best) {
        const float fh = static_cast<float>(h);
        if (fh > 1.5f) jumps += std::fabs(best->ampl - prev);
        loceval += (1 - 2 * std::fabs(best->freq / f - fh)) * best->ampl;
        sumamp += 2 * best->ampl;
        seqlen += fh * fh * best->ampl * best->ampl;
        sum2 += best->ampl * best->ampl;
        last = best->ampl;
    } else {
        // best is null here only when there was no peak to walk, and then no sum can have been
        // filled. The exception guards that rule.
        last = 0;
        jumps = 0;
        if (loceval != 0 || seqlen != 0 || sumamp != 0) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "eval_f0_cand::pbest is zero at the end of the evll loop\nbut evaluation indicateors have "
                          "been filled seqlen %f sumamp %f loceval %f\nplease report this fault to the developers "
                          "together with the parameters you used\n",
                          static_cast<double>(seqlen), static_cast<double>(sumamp), static_cast<double>(loceval));
            throw std::logic_error(text);
        }
    }
    const float env = sumamp > 0 ? we * (jumps + last) / sumamp * fw : we;
    // The square root is the harmonic number in quadratic mean, weighted by amplitude: equal peaks
    // at harmonics 1, 2 and 3 give sqrt(14 / 3), about 2.16. Low candidates that explain the
    // spectrum only through high harmonics pay more.
    const float cent = sum2 > 0 ? std::sqrt(seqlen / sum2) * wc * invN : wc;
    return (S1 - loceval) * invS1 * ws + env + cent;
}
}  // namespace

// Viterbi matching excludes the other scorers; the distance statistic and the prime kernel can be
// combined as a weighted mean; otherwise the classic error is used. All return an error where
// lower is better. The cursor must not have passed peaks that the candidate needs, so candidates
// sharing a cursor must rise.
float eval_f0_cand(F0Config& c, float f, LocPics** cursor, const LocPics* end, float S1, float invS1,
                   float invSqrtS2, float invN, float fw) {
    const F0Params& p = c.param;
    if (p.use_viterbi) return eval_f0_viterbi_match(c, f, cursor, end, invS1);
    if (p.use_diff_stat || p.use_iprimes) {
        LocPics* entry = *cursor;
        float sum = 0, weights = 0;
        int used = 0;
        if (p.use_diff_stat && p.diff_stat_weight > 0) {
            sum += p.diff_stat_weight * eval_f0_diff_stat(c, f, cursor, end, invS1);
            weights += p.diff_stat_weight;
            ++used;
        }
        if (p.use_iprimes && p.iprimes_weight > 0) {
            // The statistic above may already have moved the cursor to 0.7 f, but the kernel also
            // judges peaks below that, so it starts from the position saved on entry.
            LocPics* from = entry;
            sum += p.iprimes_weight * eval_f0_iprimes(c, f, &from, end, invSqrtS2);
            weights += p.iprimes_weight;
            ++used;
        }
        // With both scorers in use the cursor goes back, because the next candidate's kernel needs
        // the low peaks again.
        if (used == 2) *cursor = entry;
        return weights > 0 ? sum / weights : 1.0f;
    }
    return f0ScanClassic(c, f, cursor, end, S1, invS1, invN, fw);
}

// Rewards peaks that lie one f apart, wherever they are. Each peak takes its best partner at a
// distance of 0.5 to 1.5 f: for f = 100, peaks at 200 and 310 are 1.1 apart and count with 0.9.
// The sum holds products of two amplitudes, so its root is taken before scaling.
float eval_f0_diff_stat(const F0Config&, float f, LocPics** cursor, const LocPics* end, float scale) {
    while (*cursor < end && (*cursor)->freq < 0.7f * f) ++*cursor;
    if (*cursor >= end) return 1.0f;
    float S = 0;
    for (const LocPics* q = *cursor; q + 1 < end; ++q) {
        float m = 0;
        for (const LocPics* p = q + 1; p < end; ++p) {
            const float d = (p->freq - q->freq) / f;
            // Peaks come in rising order, so every later partner is further away still.
            if (d > 1.5f) break;
            if (d >= 0.5f) m = std::max(m, p->ampl * (1 - std::fabs(1 - d)));
        }
        S += q->ampl * m;
    }
    return 1 - std::sqrt(S) * scale;
}

float eval_f0_iprimes(const F0Config& c, float f, LocPics** cursor, const LocPics* end, float scale) {
    const F0Params& p = c.param;
    // Amplitudes were raised to pre_process_exp beforehand, and this exponent makes up for it: an
    // exponent of 1 gives a square root here, and 0.5 gives 1.
    const float P = 0.5f / p.pre_process_exp;
    float sum = 0, sum2 = 0, pos = 0, neg = 0;
    int next = 1;
    for (const LocPics* q = *cursor; q < end; ++q) {
        const float r = q->freq / f;
        const int h = f0ScanNearest(r);
        if (h >= next) {
            // Reaching a new harmonic settles the prime ones up to it. What was gathered at
            // harmonic 3 is added when the walk reaches 5, since 4 is passed over. A prime
            // harmonic without a peak adds nothing to sum but still adds its weight to sum2, so
            // gaps lower the score.
            for (int j = next; j <= h; ++j) {
                if (!f0ScanCountsAsPrime(j)) continue;
                sum += std::pow(pos, P);
                const float w = f0ScanWeight(p, static_cast<float>(j) * f);
                sum2 += w * w;
                pos = 0;
            }
            next = h + 1;
        }
        // Ratios from 0 to 0.5 are stretched onto 0.25 to 0.5, which makes the kernel fall slowly
        // from 0 at r = 0 to its low point at r = 0.5.
        const float rr = r < 0.5f ? (r + 0.5f) / 2 : r;
        const float g = std::fabs(rr - static_cast<float>(f0ScanNearest(rr)));
        float v;
        if (g <= 0.25f) {
            v = 1 - 16 * g * g;
        } else {
            const float g2 = g - 0.5f;
            // All pieces meet at 0 a quarter away from a harmonic. Halfway between harmonics the
            // kernel is -1, but below the first one only -0.5; on a harmonic it is 1.
            v = rr < 0.75f ? 8 * g2 * g2 - 0.5f : 16 * g2 * g2 - 1;
        }
        if (v < 0) {
            neg += v * q->ampl * f0ScanWeight(p, std::max(q->freq, 0.7f * f)) * p.anti_harmonic_peak_weight;
        } else if (f0ScanCountsAsPrime(h)) {
            if (neg < 0) {
                // The sign is turned before the power, since a negative base with a fractional
                // exponent gives NaN.
                sum -= std::pow(-neg, P);
                neg = 0;
            }
            pos += v * q->ampl * f0ScanWeight(p, static_cast<float>(h) * f);
        }
    }
    if (neg < 0) sum -= std::pow(-neg, P);
    if (pos > 0) sum += std::pow(pos, P);
    // Dividing by the norm of the weights keeps a low candidate from winning just because more of
    // its harmonics fit in the band.
    if (sum2 > 0) sum /= std::sqrt(sum2);
    return 1 - sum * scale;
}

// Builds one layer of nodes for each harmonic: one node for "no peak here", then one for each peak
// within d of it. Each node keeps the best way to reach it from the layer before, and the highest
// path score becomes the error returned.
float eval_f0_viterbi_match(F0Config& c, float f, LocPics** cursor, const LocPics* end, float scale) {
    const float d = c.param.max_abs_freq_dif;
    const float sigma = c.param.df_std;
    if (*cursor >= end) return 1.0f;
    while (*cursor < end && f - d > (*cursor)->freq) ++*cursor;
    if (*cursor >= end) return 1.0f;
    const float cd = std::ceil(d);
    const int layers = static_cast<int>(std::ceil((end - 1)->freq / f) + cd);
    // The node list is a member reused by every call, so two scans cannot run on the same F0Config
    // at once. Predecessors are stored as indices, which stay valid if the vector grows.
    std::vector<F0Config::NodeInfo>& nodes = c.nodes;
    nodes.clear();
    nodes.reserve(static_cast<std::size_t>(cd) * static_cast<std::size_t>(end - *cursor) +
                  2 * static_cast<std::size_t>(std::max(layers, 0)));
    const LocPics* q = *cursor;
    int prevStart = -1, prevEnd = -1;
    float m = 0;
    for (int i = 1; i <= layers; ++i) {
        const float fi = static_cast<float>(i);
        while (q < end && q->freq < (fi - d) * f) ++q;
        const int start = static_cast<int>(nodes.size());
        F0Config::NodeInfo first;
        first.pos = fi;
        // Amplitude 0 means that a step away from this node earns nothing for continuity. The node
        // passes on the best score of the layer before, so a missing harmonic does not end a path.
        first.ampl = 0;
        if (i == 1) {
            first.prec = -1;
            first.score = 0;
        } else {
            int best = prevStart;
            float bestScore = 0;
            for (int k = prevStart; k < prevEnd; ++k) {
                if (nodes[static_cast<std::size_t>(k)].score > bestScore) {
                    bestScore = nodes[static_cast<std::size_t>(k)].score;
                    best = k;
                }
            }
            first.prec = best;
            first.score = nodes[static_cast<std::size_t>(best)].score;
        }
        // m starts from the inherited score and is only ever raised, so after the last layer it
        // holds the best score of all paths.
        m = first.score;
        nodes.push_back(first);
        for (const LocPics* p = q; p < end && p->freq <= (fi + d) * f; ++p) {
            F0Config::NodeInfo node;
            node.pos = p->freq / f;
            node.ampl = p->ampl;
            const float local = std::max(0.0f, 1 - std::fabs(node.pos - fi)) * p->ampl;
            if (i == 1) {
                node.prec = -1;
                node.score = local;
                m = std::max(m, local);
            } else {
                int prec = prevStart;
                // A step earns most when the two peaks lie exactly one harmonic apart: a distance
                // of 1.1 keeps 0.9 of the product of their strengths. The peak's own share shrinks
                // with the square of the harmonic number.
                for (int k = prevStart; k < prevEnd; ++k) {
                    const F0Config::NodeInfo& o = nodes[static_cast<std::size_t>(k)];
                    const float t = o.ampl * local * std::max(0.0f, 1 - std::fabs(1 - std::fabs(node.pos - o.pos))) / sigma +
                                    local * local / (fi * fi) + o.score;
                    if (t > m) {
                        m = t;
                        prec = k;
                    }
                }
                node.prec = prec;
                node.score = m;
            }
            nodes.push_back(node);
        }
        prevStart = start;
        prevEnd = static_cast<int>(nodes.size());
    }
    return 1 - std::sqrt(0.5f * m) * scale;
}

// The regression f0 of a kept estimate over the best peak of each harmonic zone.
float F0Config::refineEstimate(float f, const LocPics* lp, int n, const struct_pics* pk, float& energy) const {
    float ws = param.spec_match_weight, we = param.env_dif_weight;
    // The kernel scorers do not use the envelope, so peaks are then chosen by amplitude and
    // closeness alone.
    if (param.use_diff_stat || param.use_iprimes) {
        ws = 1;
        we = 0;
    }
    int h = 1;
    float prev = 1, expected = 1, Sxy = 0, Sxx = 0;
    energy = 0;
    int best = -1;
    float bestValue = 0;
    // Adds a zone's best peak to a least-squares line through the origin, frequency = f0 * h,
    // weighted by linear amplitude. Harmonics 1 at 101 Hz and 2 at 204 Hz with equal weight give
    // (101 + 408) / 5 = 101.8 Hz. lp counts from 0 and pk from 1, hence best + 1.
    auto close = [&]() {
        const LocPics& b = lp[best];
        expected = (prev + b.ampl) / 2;
        prev = b.ampl;
        const float A = pk[best + 1].ampl_lin;
        const float fh = static_cast<float>(h);
        Sxy += fh * b.freq * A;
        Sxx += fh * fh * A;
        energy += A * A;
    };
    for (int i = 0; i < n; ++i) {
        const float r = lp[i].freq / f;
        if (r < 0.5f) continue;
        if (r > static_cast<float>(h) + 0.5f) {
            if (best >= 0) close();
            h = f0ScanNearest(r);
            best = -1;
        }
        const float value =
            lp[i].ampl * (1 - 2 * std::fabs(r - static_cast<float>(h))) * ws - std::fabs(expected - lp[i].ampl) * we;
        if (best < 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    // The last zone counts only if it ends below the analysed maximum, since a zone cut off there
    // may lack its true peak: for f = 200 and a maximum of 5000, harmonic 24 counts and 25 does
    // not. Harmonic 1 is exempt, so that there is something to fit.
    if (best >= 0 && (h == 1 || (static_cast<float>(h) + 0.5f) * f < param.freq_maximum)) {
        const LocPics& b = lp[best];
        const float A = pk[best + 1].ampl_lin;
        const float fh = static_cast<float>(h);
        Sxy += fh * b.freq * A;
        Sxx += fh * fh * A;
        energy += A * A;
    }
    return Sxx > 0 ? std::clamp(Sxy / Sxx, param.f0_minimum, param.f0_maximum) : f;
}

void F0Config::estimate_f0(int n, const struct_pics* pk, ResultRow* R) {
    const F0Params& p = param;
    // est has room for three, so the requested count is forced into 1 to 3.
    const int kept = std::clamp(p.best_score_count, 1, 3);
    for (int j = 0; j < kept; ++j) R[j][0].f0 = 0;
    const int kF = freq_to_k(p.f0_maximum);
    nb_bandes = std::min(kF + 1, p.nb_max_histo - 1);

    // Fewer than 1000 peaks stay on the stack. A longer list uses the member vector, which grows
    // to twice the need so that later spectra seldom resize it.
    LocPics stackPeaks[1000];
    LocPics* lp = stackPeaks;
    if (n >= 1000) {
        if (loc_pics.size() < static_cast<std::size_t>(n)) loc_pics.resize(2 * static_cast<std::size_t>(n));
        lp = loc_pics.data();
    }
    float S1 = 0, S2 = 0, SF = 0, fA = 0, largestA = -std::numeric_limits<float>::infinity();
    float vMax = 0, vSecond = 0;
    int vMaxPeak = 0;
    for (int i = 1; i <= n; ++i) {
        const float v = flag.use_peak_salience ? pk[i].salience : pk[i].ampl_lin;
        const float a = std::pow(v / p.seuil_normalisation_inv, p.pre_process_exp);
        lp[i - 1] = LocPics{pk[i].freq, a};
        S1 += a;
        S2 += a * a;
        SF += a * pk[i].freq;
        if (a > largestA) {
            largestA = a;
            fA = pk[i].freq;
        }
        if (p.use_diff_stat) {
            if (v > vMax) {
                vSecond = vMax;
                vMax = v;
                vMaxPeak = i;
            } else if (v > vSecond) {
                vSecond = v;
            }
        }
    }
    // N scales the harmonic-position part of the classic error. A positive setting is used
    // directly, one from -1.1 to 0 gives the harmonic count of the lowest f0 (5000 / 50 = 100),
    // and a lower one follows the spectrum: -3 with a centroid of 600 Hz and the strongest peak at
    // 200 Hz gives 9.
    float N;
    if (p.centroid_pos_norm > 0)
        N = p.centroid_pos_norm;
    else if (p.centroid_pos_norm >= -1.1f)
        N = p.freq_maximum / p.f0_minimum;
    else
        N = -p.centroid_pos_norm * std::max(1.0f, (SF / S1) / fA);

    Estimate est[3];
    // The empty places start at error 1, so a candidate must do better than that to enter. Their
    // negative numbers rank them as found before any real candidate.
    for (int j = 0; j < kept; ++j) est[j] = Estimate{0.0f, 1.0f, -1 - j};
    int found = 0;
    // The worst kept estimate (among equal errors the one found last), which a better one replaces.
    auto worst = [&]() {
        int w = 0;
        for (int j = 1; j < kept; ++j)
            if (est[j].score > est[w].score || (est[j].score == est[w].score && est[j].found > est[w].found)) w = j;
        return w;
    };
    // Without peaks S1 is 0 and these factors are infinite. The errors are then 1 or NaN, neither
    // of which passes the "less than" tests below, so the f0 stays 0.
    const float invS1 = 1 / S1, invSqrtS2 = 1 / std::sqrt(S2), invN = 1 / N;
    LocPics* const end = lp + n;
    auto freqWeight = [&](float f) { return (p.freq_maximum + f) / p.freq_maximum; };
    // A peak at least 100 times stronger than the next has no partner worth measuring a distance
    // to, so the distance statistic is bypassed and the peak itself becomes the estimate with
    // error 0.
    if (p.use_diff_stat && !p.use_iprimes && vMaxPeak > 0 && vMax >= 100 * vSecond) {
        est[worst()] = Estimate{pk[vMaxPeak].freq, 0.0f, found++};
    } else {
        LocPics* cursor = lp;
        for (int k = 0; k <= nb_bandes; ++k) {
            // The scan can run one band past the one for f0_maximum, and the clamp turns what lies
            // outside the limits into the limits themselves.
            const float f = std::clamp(k_to_freq(k), p.f0_minimum, p.f0_maximum);
            const float e = eval_f0_cand(*this, f, &cursor, end, S1, invS1, invSqrtS2, invN, freqWeight(f));
            const int w = worst();
            if (e < est[w].score) est[w] = Estimate{f, e, found++};
        }
        for (int j = 0; j < kept; ++j) {
            const float f = est[j].f0;
            const float b = std::max(f, p.f0_minimum);
            // The scan left the cursor near the highest candidate, and multiples may lie below
            // that, so it starts again for each estimate.
            cursor = lp;
            for (int m = 2;; ++m) {
                const float c = static_cast<float>(m) * b;
                // Multiples up to 4 of the original f are tried: for 90 Hz and a maximum of 300 Hz
                // these are 180 and 270. An empty place has f = 0 and stops here at once.
                if (!(c < p.f0_maximum && c <= 4 * f)) break;
                const float e = eval_f0_cand(*this, c, &cursor, end, S1, invS1, invSqrtS2, invN, freqWeight(c));
                if (e < est[j].score) {
                    est[j].f0 = c;
                    est[j].score = e;
                }
            }
        }
    }
    if (kept > 1)
        std::sort(est, est + kept, [](const Estimate& a, const Estimate& b) {
            return a.score < b.score || (a.score == b.score && a.found < b.found);
        });
    for (int j = 0; j < kept; ++j) {
        const float f = est[j].f0;
        // Errors become scores, higher being better. An empty place gets score 0 and f0 0.
        R[j][0].score = 1 - est[j].score;
        R[j][0].ampl_reelle = 0;
        if (f > 0 && n > 0) {
            float energy = 0;
            R[j][0].f0 = refineEstimate(f, lp, n, pk, energy);
            R[j][0].ampl_reelle = energy;
        } else {
            R[j][0].f0 = f;
        }
    }
}

}  // namespace ZorvoF0
