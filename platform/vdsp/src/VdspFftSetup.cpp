// FFT set-ups of the vDSP stand-in: the plans shared by the set-ups and the twiddle tables.
#include "VdspFftSetup.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace vdsp::fft
{
namespace
{

// FFTW's planner is not thread-safe: every plan of the process is made under this lock. Never
// destroyed, so a set-up may still be made or freed while static objects are torn down.
std::mutex& plannerLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Plans are estimated, which takes a millisecond where measuring takes up to seconds per plan
// and gives the same plan on every run. Measured plans are up to twice as fast, though: the
// wisdom that measuring found on the development machine (VdspFftWisdom.cpp) is loaded before
// the first plan, and FFTW's estimating planner follows it for every size it covers. Only the
// wisdom generator measures (PlanByMeasuring), and then without that wisdom.
// FFTW_NO_BUFFERING keeps out the solvers that copy through a scratch buffer taken with malloc
// on every execute: the plans run on audio threads, which must not allocate. Wisdom entries
// are matched by flags, so the stored wisdom is measured with the same ones.
constexpr unsigned kRealTimeFlags = FFTW_NO_BUFFERING;
unsigned planFlags = FFTW_ESTIMATE | kRealTimeFlags;
bool wisdomWanted = true;
bool wisdomLoaded = false;

// Call with the planner lock held.
void loadWisdomOnce()
{
    if (!wisdomWanted || wisdomLoaded)
        return;
    wisdomLoaded = true;
    // A wisdom text that this FFTW does not accept is ignored: plans are then estimated.
    fftw_import_wisdom_from_string(kWisdomDouble);
    fftwf_import_wisdom_from_string(kWisdomFloat);
}

fftw_plan planDft(int n, double* in, double* out, int sign)
{
    return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in),
                            reinterpret_cast<fftw_complex*>(out), sign, planFlags);
}
fftwf_plan planDft(int n, float* in, float* out, int sign)
{
    return fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in),
                             reinterpret_cast<fftwf_complex*>(out), sign, planFlags);
}

fftw_plan planHalfComplex(int n, double* inOut, unsigned extraFlags)
{
    return fftw_plan_r2r_1d(n, inOut, inOut, FFTW_R2HC, planFlags | extraFlags);
}
fftwf_plan planHalfComplex(int n, float* inOut, unsigned extraFlags)
{
    return fftwf_plan_r2r_1d(n, inOut, inOut, FFTW_R2HC, planFlags | extraFlags);
}

void destroy(fftw_plan p)
{
    if (p)
        fftw_destroy_plan(p);
}
void destroy(fftwf_plan p)
{
    if (p)
        fftwf_destroy_plan(p);
}

// Aligned scratch arrays for the planner (estimating reads no data, measuring overwrites it).
struct FftwFree
{
    void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
std::unique_ptr<T[], FftwFree> allocate(std::size_t count)
{
    return std::unique_ptr<T[], FftwFree>(static_cast<T*>(fftw_malloc(count * sizeof(T))));
}

template <typename T>
void destroyLevel(LevelPlans<T>* level)
{
    for (int d = 0; d < 2; ++d)
    {
        destroy(level->inPlace[d]);
        destroy(level->outOfPlace[d]);
        destroy(level->halfComplex[d]);
    }
    delete level;
}

template <typename T>
LevelPlans<T>* makeLevel(unsigned log2n)
{
    int const n = 1 << log2n;
    auto a = allocate<T>(2 * std::size_t(n));
    auto b = allocate<T>(2 * std::size_t(n));
    std::unique_ptr<LevelPlans<T>> level(new (std::nothrow) LevelPlans<T>);
    if (!a || !b || !level)
        return nullptr;
    for (int d = 0; d < 2; ++d)
    {
        int const sign = d == 0 ? FFTW_FORWARD : FFTW_BACKWARD;
        level->inPlace[d] = planDft(n, a.get(), a.get(), sign);
        level->outOfPlace[d] = planDft(n, a.get(), b.get(), sign);
    }
    level->halfComplex[0] = planHalfComplex(n, a.get(), 0);
    level->halfComplex[1] = planHalfComplex(n, a.get(), FFTW_UNALIGNED);
    bool ok = true;
    for (int d = 0; d < 2; ++d)
        ok = ok && level->inPlace[d] && level->outOfPlace[d] && level->halfComplex[d];
    if (!ok)
    {
        destroyLevel(level.release());
        return nullptr;
    }
    return level.release();
}

// The plans of each size, shared by the set-ups that use them. Sizes up to 2^kWisdomMaxLog2n
// stay for the life of the process, so that objects made and dropped again and again (a filter
// norm, a frequency response) find them ready; larger ones hold much memory and go with the
// last set-up that uses them. Call with the planner lock held.
template <typename T>
struct SharedLevel
{
    LevelPlans<T>* plans = nullptr;
    unsigned users = 0;
};

template <typename T>
SharedLevel<T>* sharedLevels()
{
    static SharedLevel<T> levels[kMaxLog2n + 1] = {};
    return levels;
}

template <typename T>
LevelPlans<T> const* acquireLevel(unsigned log2n)
{
    SharedLevel<T>& level = sharedLevels<T>()[log2n];
    if (!level.plans)
        level.plans = makeLevel<T>(log2n);
    if (!level.plans)
        return nullptr;
    ++level.users;
    return level.plans;
}

template <typename T>
void releaseLevel(unsigned log2n)
{
    SharedLevel<T>& level = sharedLevels<T>()[log2n];
    if (--level.users == 0 && log2n > kWisdomMaxLog2n)
    {
        destroyLevel(level.plans);
        level.plans = nullptr;
    }
}

// cos and sin of 2πk/N for k < N/2, from the first octant by symmetry: the values that must be
// exact (0, ±1, the two halves of a quadrant) are, and the rest are the long double results
// rounded once.
template <typename T>
void fillTwiddles(std::vector<T>& cosine, std::vector<T>& sine, std::size_t N)
{
    std::size_t const half = N / 2;
    cosine.assign(half, T(0));
    sine.assign(half, T(0));
    if (half == 0)
        return;
    if (N < 4)
    {
        cosine[0] = T(1);
        return;
    }
    std::size_t const quarter = N / 4;
    std::size_t const eighth = N / 8;
    long double const twoPi = 2.0L * std::acos(-1.0L);
    for (std::size_t k = 0; k <= eighth; ++k)
    {
        long double const angle = twoPi * static_cast<long double>(k) / static_cast<long double>(N);
        cosine[k] = static_cast<T>(std::cos(angle));
        sine[k] = static_cast<T>(std::sin(angle));
    }
    for (std::size_t k = eighth + 1; k <= quarter && k < half; ++k)
    {
        cosine[k] = sine[quarter - k];
        sine[k] = cosine[quarter - k];
    }
    for (std::size_t k = quarter + 1; k < half; ++k)
    {
        cosine[k] = -cosine[half - k];
        sine[k] = sine[half - k];
    }
}

template <typename Handle, typename T>
Handle* create(vDSP_Length log2n, FFTRadix radix) noexcept
{
    if (radix != kFFTRadix2 || log2n > kMaxLog2n)
        return nullptr;
    try
    {
        auto setup = std::make_unique<Handle>();
        setup->maxLog2n = static_cast<unsigned>(log2n);
        setup->levels.assign(log2n + 1, nullptr);
        fillTwiddles(setup->cosine, setup->sine, std::size_t(1) << log2n);
        std::lock_guard<std::mutex> guard(plannerLock());
        loadWisdomOnce();
        for (unsigned l = 1; l <= log2n; ++l)
        {
            setup->levels[l] = acquireLevel<T>(l);
            if (!setup->levels[l])
            {
                while (--l > 0)
                    releaseLevel<T>(l);
                return nullptr;
            }
        }
        return setup.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

template <typename Handle, typename T>
void destroySetup(Handle* setup)
{
    if (!setup)
        return;
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        for (unsigned l = 1; l <= setup->maxLog2n; ++l)
            releaseLevel<T>(l);
    }
    delete setup;
}

} // namespace

void PlanByMeasuring()
{
    std::lock_guard<std::mutex> guard(plannerLock());
    planFlags = FFTW_MEASURE | kRealTimeFlags;
    wisdomWanted = false;
}

} // namespace vdsp::fft

extern "C" {

FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix)
{
    return vdsp::fft::create<vdspFftSetup, float>(log2n, radix);
}

FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix)
{
    return vdsp::fft::create<vdspFftSetupD, double>(log2n, radix);
}

void vDSP_destroy_fftsetup(FFTSetup setup)
{
    vdsp::fft::destroySetup<vdspFftSetup, float>(setup);
}

void vDSP_destroy_fftsetupD(FFTSetupD setup)
{
    vdsp::fft::destroySetup<vdspFftSetupD, double>(setup);
}

} // extern "C"
