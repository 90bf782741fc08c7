// Internals of the FFT set-ups: FFTW plans per transform size, shared by every set-up of the
// process, and the twiddle table of each set-up.
#pragma once

#include "vdsp_fft.h"

#include <fftw3.h>

#include <vector>

namespace vdsp::fft
{

// The FFTW calls of one precision.
template <typename T>
struct Fftw;

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;

    static void execute(Plan p, double* in, double* out)
    {
        fftw_execute_dft(p, reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out));
    }
    static void executeReal(Plan p, double* inOut) { fftw_execute_r2r(p, inOut, inOut); }
    static int alignmentOf(double* p) { return fftw_alignment_of(p); }
};

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;

    static void execute(Plan p, float* in, float* out)
    {
        fftwf_execute_dft(p, reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out));
    }
    static void executeReal(Plan p, float* inOut) { fftwf_execute_r2r(p, inOut, inOut); }
    static int alignmentOf(float* p) { return fftwf_alignment_of(p); }
};

// The plans of one transform size 2^log2n, shared by every set-up of the process that serves
// that size (made with the first; kept, or for large sizes destroyed with the last). Index 0 is
// the forward transform, 1 the inverse.
template <typename T>
struct LevelPlans
{
    typename Fftw<T>::Plan inPlace[2] = {};    // interleaved, aligned arrays
    typename Fftw<T>::Plan outOfPlace[2] = {}; // interleaved, aligned arrays
    // Real to half-complex, in place, for one array of a split pair ([0] aligned, [1] any
    // alignment). FFTW's own split-array plans cannot serve here: they fix the distance between
    // the real and the imaginary array when planned.
    typename Fftw<T>::Plan halfComplex[2] = {};
};

inline constexpr unsigned kMaxLog2n = 30;

// FFTW wisdom for the plans of every size up to kWisdomMaxLog2n, measured on the development
// machine (generated file VdspFftWisdom.cpp).
extern char const* const kWisdomDouble;
extern char const* const kWisdomFloat;
inline constexpr unsigned kWisdomMaxLog2n = 16;

// For the wisdom generator only, before any set-up exists: plans from now on are measured, and
// the stored wisdom is not loaded.
void PlanByMeasuring();

template <typename T>
struct Setup
{
    unsigned maxLog2n = 0;
    // Plans of 2^0 … 2^maxLog2n points (entry 0 is unused: one point transforms to itself).
    std::vector<LevelPlans<T> const*> levels;
    // cos(2πk/N) and sin(2πk/N) for k < N/2, N = 2^maxLog2n; size 2^l reads every 2^(max − l)th.
    std::vector<T> cosine;
    std::vector<T> sine;
};

} // namespace vdsp::fft

// The opaque handles of the C interface are the set-ups themselves.
struct vdspFftSetup : vdsp::fft::Setup<float>
{
};
struct vdspFftSetupD : vdsp::fft::Setup<double>
{
};
