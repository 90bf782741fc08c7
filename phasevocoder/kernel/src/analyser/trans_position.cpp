// Time position of a transient within its analysis window: the transient's peaks are
// resynthesised alone, and on the magnitude of that signal the maximum (attack end), the start of
// a straight rise after a flat baseline (onset), the end of a straight decay to a floor (offset)
// and the spread around the maximum are found by least-squares fits of two-segment lines.
#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "fft_interface.h"
#include "tmx/messages.h"

namespace {

// Least-squares coefficients of s ~ c0 p + c1 q from the sums of the normal equations.
void solveTwo(double pp, double pq, double qq, double ps, double qs, double& c0, double& c1) {
    const double det = pp * qq - pq * pq;
    if (det == 0.0) {
        c0 = c1 = 0.0;
        return;
    }
    c0 = (ps * qq - qs * pq) / det;
    c1 = (qs * pp - ps * pq) / det;
}

}  // namespace

double Fft::getTransStartEndPosition(double x, const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& transBins,
                                     const zorevi::Container::VectorSlice<float>& amp,
                                     const zorevi::Container::VectorSlice<float>& phase,
                                     const zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& spectrum,
                                     const zorevi::Container::ZorEVIVectorDC<int>& minima,
                                     const zorevi::Container::ZorEVIVectorDC<int>& maxima, int a, int b,
                                     double& onset, double& offset, double& spread) {
    const int N = fftSize;
    const int half = N / 2;
    const double T = samplePeriod;
    const double c = (b - 1) / 2.0;
    if (b <= 0) ZOREVI_THROW("min/max_elem called for empty vector \n");
    a = std::max(a, 1);

    // 1-2: the transient's bins alone, packed, back to time.
    transSignal.resize(N + 2);
    std::fill(transSignal.begin(), transSignal.end(), 0.0f);
    float* p = transSignal.data();
    const double trend = (b - 1) * 2 * 3.14159265358979323846 / (2.0 * N);
    for (int i = 0; i < maxima.size() && i + 1 < minima.size(); ++i) {
        const int peak = maxima[i];
        if (peak < 0 || peak >= transBins.size() || !transBins[peak]) continue;
        for (int k = std::max(minima[i], 0); k <= minima[i + 1] && k <= half; ++k) {
            zorevi::cplx<float> v;
            if (!spectrum.empty()) {
                if (k >= spectrum.size()) continue;
                v = spectrum[k];
            } else {
                if (k >= amp.size() || k >= phase.size()) continue;
                const double phi = phase[k] - k * trend;
                v = zorevi::cplx<float>(static_cast<float>(amp[k] * std::cos(phi)), static_cast<float>(amp[k] * std::sin(phi)));
            }
            p[2 * k] = v.real();
            p[2 * k + 1] = v.imag();
        }
    }
    p[1] = p[2 * half];  // the Nyquist value in the second slot
    if (!libfft::realfft(p, p, N, -1)) MessageDie("\n*** ERROR: %s\n", LookupMessage("ocanal-data:iffterror"));

    // 3: envelope and its maximum.
    const int len = std::min(b, N);
    for (int n = 0; n < len; ++n) p[n] = std::fabs(p[n]);
    const float* s = p;
    const int i = static_cast<int>(std::max_element(s, s + len) - s);
    const double attackEnd = x + (i - c) * T;

    // 4: spread on both sides of the maximum.
    if (spread >= 0) {
        auto side = [&](int from, int to) {
            double num = 0, den = 0;
            for (int n = from; n <= to; ++n) {
                const double w = s[n] * (n - i) * T;
                num += w * w;
                den += static_cast<double>(s[n]) * s[n];
            }
            return std::sqrt(num / den);
        };
        const double r1 = onset >= 0 ? side(0, i) : -1.0;
        const double r2 = offset >= 0 ? side(i, len - 1) : -1.0;
        spread = r1 + r2;
    }

    // 5: onset, a flat baseline then a straight rise to the maximum.
    if (onset >= 0) {
        if (i == 0) {
            onset = -kNoTime;
        } else {
            double bestErr = 0, g0Best = 0, g1Best = 0;
            int kBest = -1;
            for (int k = 0; k < i; k += a) {
                double uu = 0, uv = 0, vv = 0, us = 0, vs = 0;
                for (int n = 0; n <= i; ++n) {
                    const double u = n <= k ? 1.0 : static_cast<double>(i - n) / (i - k);
                    const double v = n <= k ? 0.0 : static_cast<double>(n - k) / (i - k);
                    uu += u * u;
                    uv += u * v;
                    vv += v * v;
                    us += u * s[n];
                    vs += v * s[n];
                }
                double g0, g1;
                solveTwo(uu, uv, vv, us, vs, g0, g1);
                double err = 0;
                for (int n = 0; n <= i; ++n) {
                    const double u = n <= k ? 1.0 : static_cast<double>(i - n) / (i - k);
                    const double v = n <= k ? 0.0 : static_cast<double>(n - k) / (i - k);
                    const double r = s[n] - g0 * u - g1 * v;
                    err += r * r;
                }
                err = std::sqrt(err / (i + 1));
                if (kBest < 0 || err < bestErr) {
                    bestErr = err;
                    kBest = k;
                    g0Best = g0;
                    g1Best = g1;
                }
            }
            onset = g0Best >= g1Best ? -kNoTime : x + (i - c - g1Best / (g1Best - g0Best) * (i - kBest)) * T;
        }
    }

    // 6: offset, a straight decay from the maximum to a floor.
    if (offset >= 0) {
        double bestErr = 0, fBest = 0, gBest = 0;
        int eBest = -1;
        if (i + a <= len - 1) {
            for (int e = i + a;; e = std::min(e + a, len - 1)) {
                const double d = e - i;
                double uu = 0, uv = 0, vv = 0, us = 0, vs = 0;
                for (int n = i; n < len; ++n) {
                    const double u = n <= e ? (e - n) / d : 0.0;
                    const double v = n < e ? (n - i) / d : 1.0;
                    uu += u * u;
                    uv += u * v;
                    vv += v * v;
                    us += u * s[n];
                    vs += v * s[n];
                }
                double g, f;
                solveTwo(uu, uv, vv, us, vs, g, f);
                double err = 0;
                for (int n = i; n < len; ++n) {
                    const double u = n <= e ? (e - n) / d : 0.0;
                    const double v = n < e ? (n - i) / d : 1.0;
                    const double r = s[n] - f * v - g * u;
                    err += r * r;
                }
                err = std::sqrt(err / (len - i));
                if (eBest < 0 || err < bestErr) {
                    bestErr = err;
                    eBest = e;
                    fBest = f;
                    gBest = g;
                }
                if (e == len - 1) break;
            }
        }
        offset = fBest >= gBest / 3 ? x + (i + c) * T : x + (eBest - c) * T;
    }
    return attackEnd;
}
