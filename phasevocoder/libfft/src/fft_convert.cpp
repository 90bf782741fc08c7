/*
 * Converts spectra between real and imaginary pairs and amplitude and phase pairs, and adds or
 * removes a phase that grows linearly with the bin. The arithmetic sits in templates; the
 * overloads and the extern "C" functions only pass their arguments on for one precision. Ranges
 * run from first to last in numbers, not in pairs. In the packed layout the real values of the
 * first and last bin share the first two places, so n numbers stand for n/2 + 1 bins.
 */
#include "fft_convert.h"

#include <cmath>

namespace
{

template <typename T>
constexpr T kPi = T(3.14159265358979323846264338327950288L);

template <typename T>
void toCartesian(const T* first, const T* last, T* out)
{
    for (; first < last; first += 2, out += 2)
    {
        // Both inputs are read before either output is written, so out may be the same buffer as
        // first.
        const T a = first[0], p = first[1];
        out[0] = a * std::cos(p);
        out[1] = a * std::sin(p);
    }
}

template <typename T>
void polarPair(T x, T y, T* out)
{
    const T a = std::sqrt(y * y + x * x);
    out[0] = a;
    // A zero amplitude gets phase 0 directly; atan2 would give pi for a negative zero in x. The
    // pair (3, 4) becomes 5 and about 0.927.
    out[1] = a == 0 ? T(0) : std::atan2(y, x);
}

template <typename T>
void toPolar(const T* first, const T* last, T* out)
{
    // Stops on equality, so the range must hold whole pairs.
    for (; first != last; first += 2, out += 2)
        polarPair(first[0], first[1], out);
}

template <typename T>
void polarToPacked(const T* first, const T* last, T* out)
{
    // Index of the last bin: 10 numbers are 5 pairs, so m = 4, and the 8 packed numbers follow
    // from it.
    const long m = (last - first) / 2 - 1;
    // The two end bins are read before anything is written, as out[1] may be the phase of bin 0.
    // Only their cosine part is kept, because the packed layout has no place for an imaginary part
    // there.
    const T dc = first[0] * std::cos(first[1]);
    const T nyquist = first[2 * m] * std::cos(first[2 * m + 1]);
    out[0] = dc;
    out[1] = nyquist;
    for (long k = 1; k < m; ++k)
    {
        const T a = first[2 * k], p = first[2 * k + 1];
        out[2 * k] = a * std::cos(p);
        out[2 * k + 1] = a * std::sin(p);
    }
}

template <typename T>
void packedToPolar(const T* first, const T* last, T* out)
{
    // The output is two numbers longer than the input: n = 8 fills out[0] to out[9], so a buffer
    // used in place needs that room.
    const long n = last - first;
    // Saved first, because in place the amplitudes and phases written below replace them.
    const T dc = first[0], nyquist = first[1];
    for (long k = 1; k < n / 2; ++k)
        polarPair(first[2 * k], first[2 * k + 1], out + 2 * k);
    // A real value has its size as amplitude and its sign as phase: -3 becomes 3 and pi.
    out[n] = nyquist < 0 ? -nyquist : nyquist;
    out[n + 1] = nyquist < 0 ? kPi<T> : T(0);
    out[0] = dc < 0 ? -dc : dc;
    out[1] = dc < 0 ? kPi<T> : T(0);
}

} // namespace

namespace libfft
{

void poltocar(const float* first, const float* last, float* out)
{
    toCartesian(first, last, out);
}
void poltocar(const double* first, const double* last, double* out)
{
    toCartesian(first, last, out);
}
void cartopol(const float* first, const float* last, float* out)
{
    toPolar(first, last, out);
}
void cartopol(const double* first, const double* last, double* out)
{
    toPolar(first, last, out);
}
void poltocarpac(const float* first, const float* last, float* out)
{
    polarToPacked(first, last, out);
}
void poltocarpac(const double* first, const double* last, double* out)
{
    polarToPacked(first, last, out);
}
void carpactopol(const float* first, const float* last, float* out)
{
    packedToPolar(first, last, out);
}
void carpactopol(const double* first, const double* last, double* out)
{
    packedToPolar(first, last, out);
}

template <typename T>
void phdetrendc(const T* first, const T* last, T* out, int winSize, int fftSize, int sign)
{
    // Phase step per bin for a shift of (winSize - 1) / 2 samples. winSize = 5 and fftSize = 8
    // give 4 * 2 pi / 16 = pi / 2.
    const double d = (winSize - 1) * 2 * M_PI / (2.0 * fftSize);
    const double c = std::cos(d);
    const double s = sign >= 0 ? std::sin(d) : std::sin(-d);
    if (first >= last)
        return;
    // Bin 0 is turned by an angle of 0, so it is copied.
    out[0] = first[0];
    out[1] = first[1];
    double c0 = 1, s0 = 0, c1 = c, s1 = s;
    const T* in = first + 2;
    T* o = out + 2;
    for (long k = 1; in < last; ++k, in += 2, o += 2)
    {
        double ck, sk;
        if (k == 1)
        {
            ck = c1;
            sk = s1;
        }
        else
        {
            // Gets cos(k d) and sin(k d) from the two values before, without a trigonometric call
            // for each bin. With d = pi / 2, bin 2 gives 2 * 0 * 0 - 1 = -1 for the cosine and 2 *
            // 0 * 1 - 0 = 0 for the sine. The state is kept in double for float data too, since
            // rounding errors carry on from bin to bin.
            ck = 2 * c * c1 - c0;
            sk = 2 * c * s1 - s0;
            c0 = c1;
            s0 = s1;
            c1 = ck;
            s1 = sk;
        }
        // Copied before the writes, so the rotation also works in place.
        const double re = in[0], im = in[1];
        o[0] = static_cast<T>(re * ck - im * sk);
        o[1] = static_cast<T>(im * ck + re * sk);
    }
}

template <typename T>
void phdetrendph(const T* first, const T* last, int inStride, T* out, int outStride, int winSize,
                 int fftSize, int sign)
{
    const double f = (winSize - 1) * 2 * M_PI / (2.0 * fftSize);
    if (first >= last)
        return;
    out[0] = first[0];
    // Strides count numbers, so 2 steps through the phases of interleaved pairs. inStride must be
    // positive, or the end is never reached.
    for (long k = 1; first + k * inStride < last; ++k)
    {
        const double y = first[k * inStride] + (sign >= 0 ? k * f : -(k * f));
        // Takes off the nearest whole number of turns, which brings the phase into -pi to pi: 7 /
        // (2 pi) is 1.11, so one turn goes and 0.717 remains. The first phase is copied as it is,
        // without this step.
        const double r = std::nearbyint(y / (2 * M_PI));
        out[k * outStride] = static_cast<T>(y - 2 * M_PI * r);
    }
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here.
template void phdetrendc<float>(const float*, const float*, float*, int, int, int);
template void phdetrendc<double>(const double*, const double*, double*, int, int, int);
template void phdetrendph<float>(const float*, const float*, int, float*, int, int, int, int);
template void phdetrendph<double>(const double*, const double*, int, double*, int, int, int, int);

} // namespace libfft

extern "C" {

// C names cannot be overloaded, hence one function for each precision, with the suffix _f or _d.
void lf_poltocar_f(const float* first, const float* last, float* out)
{
    libfft::poltocar(first, last, out);
}
void lf_poltocar_d(const double* first, const double* last, double* out)
{
    libfft::poltocar(first, last, out);
}
void lf_cartopol_f(const float* first, const float* last, float* out)
{
    libfft::cartopol(first, last, out);
}
void lf_cartopol_d(const double* first, const double* last, double* out)
{
    libfft::cartopol(first, last, out);
}
void lf_poltocarpac_f(const float* first, const float* last, float* out)
{
    libfft::poltocarpac(first, last, out);
}
void lf_poltocarpac_d(const double* first, const double* last, double* out)
{
    libfft::poltocarpac(first, last, out);
}
void lf_carpactopol_f(const float* first, const float* last, float* out)
{
    libfft::carpactopol(first, last, out);
}
void lf_carpactopol_d(const double* first, const double* last, double* out)
{
    libfft::carpactopol(first, last, out);
}
void lf_unpackrealfft_f(float* spectrum, int n)
{
    // Moves the value of the last bin out of place 1 before that place is cleared. The buffer must
    // hold n + 2 numbers, and both end bins get an imaginary part of 0.
    spectrum[n] = spectrum[1];
    spectrum[n + 1] = 0;
    spectrum[1] = 0;
}
void lf_unpackrealfft_d(double* spectrum, int n)
{
    spectrum[n] = spectrum[1];
    spectrum[n + 1] = 0;
    spectrum[1] = 0;
}
void lf_packrealfft_f(float* spectrum, int n)
{
    // Overwrites the imaginary part of bin 0. Places n and n + 1 keep their contents but are no
    // longer part of the packed spectrum.
    spectrum[1] = spectrum[n];
}
void lf_packrealfft_d(double* spectrum, int n)
{
    spectrum[1] = spectrum[n];
}
void lf_phdetrendc_f(const float* first, const float* last, float* out, int winSize, int fftSize, int sign)
{
    libfft::phdetrendc(first, last, out, winSize, fftSize, sign);
}
void lf_phdetrendc_d(const double* first, const double* last, double* out, int winSize, int fftSize,
                     int sign)
{
    libfft::phdetrendc(first, last, out, winSize, fftSize, sign);
}
void lf_phdetrendph_f(const float* first, const float* last, int inStride, float* out, int outStride,
                      int winSize, int fftSize, int sign)
{
    libfft::phdetrendph(first, last, inStride, out, outStride, winSize, fftSize, sign);
}
void lf_phdetrendph_d(const double* first, const double* last, int inStride, double* out, int outStride,
                      int winSize, int fftSize, int sign)
{
    libfft::phdetrendph(first, last, inStride, out, outStride, winSize, fftSize, sign);
}

} // extern "C"
