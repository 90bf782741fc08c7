/*
 * Routes the public transform calls to the transform templates and creates, extends and frees plan
 * handles. A handle's is_list flag, or a null handle, decides at run time where a transform finds
 * its plan, and route turns that choice into a compile-time type. The C transform functions pass a
 * null handle, so they run on the shared plans. The list and cache functions test the same flag
 * before they cast a handle to its concrete type.
 */
#include "fft_interface.h"

#include "fft_global.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

using namespace libfft_implementation;

namespace
{

// Op is a function object with a templated call operator because each branch passes a different
// list type, which one function pointer could not accept. An operation must therefore compile for
// GlobalList, LocalList and CacheList alike.
template <typename T, typename Op>
int route(T* a, T* b, int n, int dir, fft_list_s* list, Op op)
{
    if (!list)
        return op(a, b, n, dir, GlobalList{});
    // The flag is the sole record of the handle's real type, so it must match the object that was
    // created. Null has to be ruled out first, as the flag is read through the handle.
    if (list->is_list)
        return op(a, b, n, dir, LocalList{static_cast<ListInfo*>(list)});
    return op(a, b, n, dir, CacheList{static_cast<CachedInfo*>(list)});
}

struct RealOp
{
    template <typename T, typename L>
    int operator()(T* a, T* b, int n, int dir, L l) const
    {
        return do_realdft<T, L>(a, b, n, dir, l);
    }
};
struct ComplexOp
{
    template <typename T, typename L>
    int operator()(T* a, T* b, int n, int dir, L l) const
    {
        return do_complexdft<T, L>(a, b, n, dir, l);
    }
};

} // namespace

namespace libfft
{

int realfft(float* time, float* freq, int n, int dir, fft_list_s* list)
{
    return route(time, freq, n, dir, list, RealOp{});
}
int realfft(double* time, double* freq, int n, int dir, fft_list_s* list)
{
    return route(time, freq, n, dir, list, RealOp{});
}
int complexfft(float* time, float* freq, int n, int dir, fft_list_s* list)
{
    return route(time, freq, n, dir, list, ComplexOp{});
}
int complexfft(double* time, double* freq, int n, int dir, fft_list_s* list)
{
    return route(time, freq, n, dir, list, ComplexOp{});
}
// std::complex<T> is laid out as two T (real first), so these are the interleaved transforms.
int complexfft(std::complex<float>* time, std::complex<float>* freq, int n, int dir, fft_list_s* list)
{
    return complexfft(reinterpret_cast<float*>(time), reinterpret_cast<float*>(freq), n, dir, list);
}
int complexfft(std::complex<double>* time, std::complex<double>* freq, int n, int dir, fft_list_s* list)
{
    return complexfft(reinterpret_cast<double*>(time), reinterpret_cast<double*>(freq), n, dir, list);
}
// The DCT does not go through route: dct receives the handle as it is.
int realdct(float* x, float* X, int n, int dir, fft_list_s* list)
{
    return dct<float>(x, X, n, dir, list);
}
int realdct(double* x, double* X, int n, int dir, fft_list_s* list)
{
    return dct<double>(x, X, n, dir, list);
}

void* malloc_aligned(int bytes)
{
    // Cast to size_t, a negative count would become a huge request: -1 turns into the largest
    // size_t value.
    if (bytes < 0)
        return nullptr;
    // glibc's malloc returns 16-byte aligned blocks on the supported platforms.
    void* p = std::malloc(static_cast<std::size_t>(bytes));
    // Stops the build on a platform whose fundamental alignment is below 16, where malloc need not
    // keep the promise made to callers.
    static_assert(alignof(std::max_align_t) >= 16);
    return p;
}

void free_aligned(void* p)
{
    std::free(p);
}

void freemem()
{
    _fft_global_ouinfo_d.lockedFreemem();
    _fft_global_ouinfo_f.lockedFreemem();
    _fft_global_macinfo_d.lockedFreemem();
    _fft_global_macinfo_f.lockedFreemem();
}

} // namespace libfft

extern "C" {

int lf_realfft_f(float* time, float* freq, int n, int dir)
{
    return libfft::realfft(time, freq, n, dir, nullptr);
}
int lf_realfft_d(double* time, double* freq, int n, int dir)
{
    return libfft::realfft(time, freq, n, dir, nullptr);
}
int lf_complexfft_f(float* time, float* freq, int n, int dir)
{
    return libfft::complexfft(time, freq, n, dir, nullptr);
}
int lf_complexfft_d(double* time, double* freq, int n, int dir)
{
    return libfft::complexfft(time, freq, n, dir, nullptr);
}
int lf_realdct_f(float* x, float* X, int n, int dir)
{
    return libfft::realdct(x, X, n, dir, nullptr);
}
int lf_realdct_d(double* x, double* X, int n, int dir)
{
    return libfft::realdct(x, X, n, dir, nullptr);
}
void* lf_malloc_aligned(int bytes)
{
    return libfft::malloc_aligned(bytes);
}
void lf_free_aligned(void* p)
{
    libfft::free_aligned(p);
}
void lf_freemem()
{
    libfft::freemem();
}

// No exception leaves this function: the inner handler frees a partly filled list, the outer one
// covers a failed allocation of the list itself.
fft_list_s* lf_create_fft_list(int maxFloatSize, int maxDoubleSize)
{
    try
    {
        auto* list = new ListInfo;
        try
        {
            // The counter is long long because doubling an int past 2^30 would overflow when the
            // maximum is near INT_MAX. A maximum of 1000 stops at 512, and one below 2 prepares
            // nothing.
            for (long long c = 2; c <= maxFloatSize; c *= 2)
                list->prealloc_float(static_cast<int>(c), false);
            for (long long c = 2; c <= maxDoubleSize; c *= 2)
                list->prealloc_double(static_cast<int>(c), false);
        }
        catch (...)
        {
            delete list;
            return nullptr;
        }
        return list;
    }
    catch (...)
    {
        return nullptr;
    }
}

void lf_extend_fft_list_f(fft_list_s* list, int n)
{
    if (!list || n <= 0 || !list->is_list)
        return;
    try
    {
        static_cast<ListInfo*>(list)->prealloc_float(n, true);
    }
    catch (...)
    {
        // Memory ran out: the size stays missing and its transforms return 0.
    }
}

void lf_extend_fft_list_d(fft_list_s* list, int n)
{
    if (!list || n <= 0 || !list->is_list)
        return;
    try
    {
        static_cast<ListInfo*>(list)->prealloc_double(n, true);
    }
    catch (...)
    {
    }
}

void lf_free_fft_list(fft_list_s* h)
{
    if (!h)
        return;
    // fft_list_s has no virtual destructor, so the handle must be deleted through its concrete
    // type.
    if (h->is_list)
        delete static_cast<ListInfo*>(h);
    else
        delete static_cast<CachedInfo*>(h);
}

// Returns null when the allocation fails. A transform given that null runs on the shared plans
// instead.
fft_list_s* lf_create_cache()
{
    return new (std::nothrow) CachedInfo;
}

void lf_clear_cache(fft_list_s* h)
{
    if (h && !h->is_list)
        static_cast<CachedInfo*>(h)->clear();
}

void lf_free_cache(fft_list_s* h)
{
    lf_free_fft_list(h);
}

} // extern "C"
