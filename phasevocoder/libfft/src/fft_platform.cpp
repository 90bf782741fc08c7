// Plan entries of power-of-two sizes, over the platform FFT (vDSP stand-in). The set-up is made
// once per entry (under the stand-in's process-wide planning lock) and only read afterwards;
// each work record carries the split-complex scratch of one transform.
#include "fft_global.h"

#include <vdsp.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace libfft_implementation
{
namespace
{

template <typename T>
struct Vdsp;

template <>
struct Vdsp<float>
{
    using Split = DSPSplitComplex;
    static void* create(int log2n) { return vDSP_create_fftsetup(vDSP_Length(log2n), kFFTRadix2); }
    static void destroy(void* s) { vDSP_destroy_fftsetup(static_cast<FFTSetup>(s)); }
    static void ctoz(const float* c, const Split& z, int count)
    {
        vDSP_ctoz(reinterpret_cast<const DSPComplex*>(c), 2, &z, 1, vDSP_Length(count));
    }
    static void ztoc(const Split& z, float* c, int count)
    {
        vDSP_ztoc(&z, 1, reinterpret_cast<DSPComplex*>(c), 2, vDSP_Length(count));
    }
    static void zip(void* s, const Split& z, int log2n, int dir, vDSP_Stride stride = 1)
    {
        vDSP_fft_zip(static_cast<FFTSetup>(s), &z, stride, vDSP_Length(log2n), dir);
    }
    static void zrip(void* s, const Split& z, int log2n, int dir, vDSP_Stride stride = 1)
    {
        vDSP_fft_zrip(static_cast<FFTSetup>(s), &z, stride, vDSP_Length(log2n), dir);
    }
    static void zop(void* s, const Split& a, const Split& c, int log2n, int dir)
    {
        vDSP_fft_zop(static_cast<FFTSetup>(s), &a, 2, &c, 2, vDSP_Length(log2n), dir);
    }
    static void zrop(void* s, const Split& a, const Split& c, int log2n, int dir)
    {
        vDSP_fft_zrop(static_cast<FFTSetup>(s), &a, 2, &c, 2, vDSP_Length(log2n), dir);
    }
    static void scale(float* a, float k, int count) { vDSP_vsmul(a, 1, &k, a, 1, vDSP_Length(count)); }
};

template <>
struct Vdsp<double>
{
    using Split = DSPDoubleSplitComplex;
    static void* create(int log2n) { return vDSP_create_fftsetupD(vDSP_Length(log2n), kFFTRadix2); }
    static void destroy(void* s) { vDSP_destroy_fftsetupD(static_cast<FFTSetupD>(s)); }
    static void ctoz(const double* c, const Split& z, int count)
    {
        vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(c), 2, &z, 1, vDSP_Length(count));
    }
    static void ztoc(const Split& z, double* c, int count)
    {
        vDSP_ztocD(&z, 1, reinterpret_cast<DSPDoubleComplex*>(c), 2, vDSP_Length(count));
    }
    static void zip(void* s, const Split& z, int log2n, int dir, vDSP_Stride stride = 1)
    {
        vDSP_fft_zipD(static_cast<FFTSetupD>(s), &z, stride, vDSP_Length(log2n), dir);
    }
    static void zrip(void* s, const Split& z, int log2n, int dir, vDSP_Stride stride = 1)
    {
        vDSP_fft_zripD(static_cast<FFTSetupD>(s), &z, stride, vDSP_Length(log2n), dir);
    }
    static void zop(void* s, const Split& a, const Split& c, int log2n, int dir)
    {
        vDSP_fft_zopD(static_cast<FFTSetupD>(s), &a, 2, &c, 2, vDSP_Length(log2n), dir);
    }
    static void zrop(void* s, const Split& a, const Split& c, int log2n, int dir)
    {
        vDSP_fft_zropD(static_cast<FFTSetupD>(s), &a, 2, &c, 2, vDSP_Length(log2n), dir);
    }
    static void scale(double* a, double k, int count) { vDSP_vsmulD(a, 1, &k, a, 1, vDSP_Length(count)); }
};

// An interleaved array seen as a split pair of stride 2 (for a real array: even samples as real
// parts, odd samples as imaginary parts, which is the platform's packing).
template <typename T>
typename Vdsp<T>::Split interleaved(T* a)
{
    return {a, a + 1};
}

// The platform transforms interleaved arrays in place with its vectorised path when they are
// 16-byte aligned (heap arrays are); other arrays go through the work record's split scratch.
template <typename T>
bool aligned(const T* a, const T* b)
{
    return (reinterpret_cast<std::uintptr_t>(a) | reinterpret_cast<std::uintptr_t>(b)) % 16 == 0;
}

} // namespace

template <typename T, typename Base>
MacFFTInfo<T, Base>::MacFFTInfo(int n) : Base(n)
{
    for (int m = n; m >= 2; m /= 2)
        ++log2n;
    setup = Vdsp<T>::create(log2n < 2 ? 2 : log2n);
    if (!setup)
        throw std::bad_alloc();
    ++gPlansPrepared;
    try
    {
        newInfo()->in_use = false;
    }
    catch (...)
    {
        Vdsp<T>::destroy(setup);
        throw;
    }
}

template <typename T, typename Base>
MacFFTInfo<T, Base>::~MacFFTInfo()
{
    for (Info* info : infos)
    {
        std::free(info->real_buf);
        std::free(info->imag_buf);
        delete info;
    }
    Vdsp<T>::destroy(setup);
}

template <typename T, typename Base>
typename MacFFTInfo<T, Base>::Info* MacFFTInfo<T, Base>::newInfo()
{
    infos.reserve(infos.size() + 1);
    auto* info = new Info{this};
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(this->size);
    info->real_buf = static_cast<T*>(std::malloc(bytes));
    info->imag_buf = static_cast<T*>(std::malloc(bytes));
    if (!info->real_buf || !info->imag_buf)
    {
        std::free(info->real_buf);
        std::free(info->imag_buf);
        delete info;
        throw std::bad_alloc();
    }
    info->in_use = true;
    infos.push_back(info);
    return info;
}

template <typename T, typename Base>
typename MacFFTInfo<T, Base>::Info* MacFFTInfo<T, Base>::acquire()
{
    for (Info* info : infos)
        if (!info->in_use)
        {
            info->in_use = true;
            return info;
        }
    return newInfo();
}

template <typename T, typename Base>
bool MacFFTInfo<T, Base>::complexdft(T* time, T* freq, int dir, Info* work)
{
    const int n = this->size;
    if ((dir == 1 || dir == -1) && aligned(time, freq))
    {
        T* from = dir == 1 ? time : freq;
        T* to = dir == 1 ? freq : time;
        if (from == to)
            Vdsp<T>::zip(setup, interleaved(to), log2n, dir, 2);
        else
            Vdsp<T>::zop(setup, interleaved(from), interleaved(to), log2n, dir);
        if (dir == -1)
            Vdsp<T>::scale(time, static_cast<T>(1.0 / n), 2 * n);
        return true;
    }
    const typename Vdsp<T>::Split split{work->real_buf, work->imag_buf};
    if (dir == 1)
    {
        Vdsp<T>::ctoz(time, split, n);
        Vdsp<T>::zip(setup, split, log2n, 1);
        Vdsp<T>::ztoc(split, freq, n);
        return true;
    }
    if (dir == -1)
    {
        Vdsp<T>::ctoz(freq, split, n);
        Vdsp<T>::zip(setup, split, log2n, -1);
        const T k = static_cast<T>(1.0 / n);
        Vdsp<T>::scale(work->real_buf, k, n);
        Vdsp<T>::scale(work->imag_buf, k, n);
        Vdsp<T>::ztoc(split, time, n);
        return true;
    }
    return false;
}

template <typename T, typename Base>
bool MacFFTInfo<T, Base>::realdft(T* time, T* freq, int dir, Info* work)
{
    const int h = this->size / 2;
    if ((dir == 1 || dir == -1) && aligned(time, freq))
    {
        T* from = dir == 1 ? time : freq;
        T* to = dir == 1 ? freq : time;
        if (from == to)
            Vdsp<T>::zrip(setup, interleaved(to), log2n, dir, 2);
        else
            Vdsp<T>::zrop(setup, interleaved(from), interleaved(to), log2n, dir);
        Vdsp<T>::scale(to, dir == 1 ? T(0.5) : static_cast<T>(0.5 / h), 2 * h);
        return true;
    }
    const typename Vdsp<T>::Split split{work->real_buf, work->imag_buf};
    if (dir == 1)
    {
        Vdsp<T>::ctoz(time, split, h);
        Vdsp<T>::zrip(setup, split, log2n, 1);
        Vdsp<T>::scale(work->real_buf, T(0.5), h);
        Vdsp<T>::scale(work->imag_buf, T(0.5), h);
        Vdsp<T>::ztoc(split, freq, h);
        return true;
    }
    if (dir == -1)
    {
        Vdsp<T>::ctoz(freq, split, h);
        Vdsp<T>::zrip(setup, split, log2n, -1);
        const T k = static_cast<T>(0.5 / h);
        Vdsp<T>::scale(work->real_buf, k, h);
        Vdsp<T>::scale(work->imag_buf, k, h);
        Vdsp<T>::ztoc(split, time, h);
        return true;
    }
    return false;
}

template struct MacFFTInfo<float, GlobalBase>;
template struct MacFFTInfo<double, GlobalBase>;
template struct MacFFTInfo<float, LocalBase>;
template struct MacFFTInfo<double, LocalBase>;

} // namespace libfft_implementation
