// Plan machinery of the FFT library (internal): the plan entries of the three backends, the six
// process-wide registries, plan lists, single-plan caches and the per-call drivers.
//
// Locking: a registry's mutex guards its list of entries; an entry's mutex guards its valid
// flag, its reference count and its pool of work records. Order: registry, then entry; a release
// after a transform takes the entry lock alone. Transforms run with no lock held, each on a work
// record that belongs to its caller for the call. Entries of plan lists have no mutex.
#pragma once

#include "fft_interface.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace libfft_implementation
{

// ---- entry bases ------------------------------------------------------------------------------

struct GlobalBase
{
    pthread_mutex_t mutex;
    bool valid = true;
    std::int32_t refcount = 0;
    std::int32_t size;

    explicit GlobalBase(int n) : size(n) { pthread_mutex_init(&mutex, nullptr); }
    ~GlobalBase() { pthread_mutex_destroy(&mutex); }
    GlobalBase(const GlobalBase&) = delete;
    GlobalBase& operator=(const GlobalBase&) = delete;
    void lock() { pthread_mutex_lock(&mutex); }
    void unlock() { pthread_mutex_unlock(&mutex); }
};

struct LocalBase
{
    bool valid = true;
    std::int32_t refcount = 0;
    std::int32_t size;

    explicit LocalBase(int n) : size(n) {}
    LocalBase(const LocalBase&) = delete;
    LocalBase& operator=(const LocalBase&) = delete;
    void lock() {}
    void unlock() {}
};

// Counts every plan preparation of the process (platform set-ups, mixed-radix work records, DCT
// tables): tests check that transforms of prepared sizes prepare nothing.
extern std::atomic<long> gPlansPrepared;

// ---- platform FFT (powers of two) ---------------------------------------------------------------

template <typename T, typename Base>
struct MacFFTInfo : Base
{
    struct Info
    {
        MacFFTInfo* owner;
        bool in_use = false;
        T* real_buf = nullptr; // n values
        T* imag_buf = nullptr; // n values
    };

    void* setup = nullptr; // FFTSetup or FFTSetupD
    int log2n = 0;
    std::vector<Info*> infos;

    explicit MacFFTInfo(int n);
    ~MacFFTInfo();

    // A free work record, marked in use; a new one when all are busy. Throws std::bad_alloc.
    Info* acquire();
    bool complexdft(T* time, T* freq, int dir, Info* work);
    bool realdft(T* time, T* freq, int dir, Info* work);

private:
    Info* newInfo();
};

// ---- mixed-radix FFT (other sizes) ------------------------------------------------------------

template <typename T, typename Base>
struct NetLibInfo : Base
{
    struct Info
    {
        NetLibInfo* owner;
        bool in_use = false;
        T* real_wsave = nullptr;    // 2n: scratch, then twiddles
        int* real_ifac = nullptr;   // 15
        T* complex_wsave = nullptr; // 4n: scratch, then twiddles
        int* complex_ifac = nullptr;
    };

    std::vector<Info*> infos;

    explicit NetLibInfo(int n) : Base(n) {}
    ~NetLibInfo();

    Info* acquire();
    bool complexdft(T* time, T* freq, int dir, Info* work);
    bool realdft(T* time, T* freq, int dir, Info* work);
};

// ---- split-radix DCT (powers of two) ----------------------------------------------------------

template <typename T, typename Base>
struct OUInfo : Base
{
    int* ip = nullptr; // floor(sqrt(n)) + 12
    T* w = nullptr;    // 2n + 10
    OUInfo* self;

    explicit OUInfo(int n);
    ~OUInfo();

    bool dct(T* x, T* X, int dir);
};

// ---- registries and lists -------------------------------------------------------------------

template <template <typename, typename> class Backend, typename T, typename Base>
struct fft_info
{
    using Entry = Backend<T, Base>;
    std::vector<Entry*> entries; // newest first

    // One release pass: unreferenced entries are destroyed, referenced ones marked invalid.
    void freemem();
    // A valid entry of size n, or null.
    Entry* find(int n) const;
};

template <template <typename, typename> class Backend, typename T>
struct fft_global_info : fft_info<Backend, T, GlobalBase>
{
    using Entry = Backend<T, GlobalBase>;
    pthread_mutex_t mutex;

    fft_global_info() { pthread_mutex_init(&mutex, nullptr); }
    ~fft_global_info();
    fft_global_info(const fft_global_info&) = delete;
    fft_global_info& operator=(const fft_global_info&) = delete;

    void lockedFreemem();
    // A referenced plan of size n: a work record in use (FFT backends) or the address of the DCT
    // entry's self. Throws std::bad_alloc; then nothing stays locked or referenced.
    void* alloc(int n);
    std::size_t count();

private:
    Entry* add(int n);
};

template <template <typename, typename> class Backend, typename T>
struct fft_local_info : fft_info<Backend, T, LocalBase>
{
    ~fft_local_info();
    // Finds (check set) or creates an entry of size n at the front, with one work record ready.
    void prealloc(int n, bool check);
};

struct ListInfo : fft_list_s
{
    fft_local_info<OUInfo, float> ouinfo_f;
    fft_local_info<OUInfo, double> ouinfo_d;
    fft_local_info<MacFFTInfo, float> macinfo_f;
    fft_local_info<MacFFTInfo, double> macinfo_d;
    fft_local_info<NetLibInfo, float> netlibinfo_f;
    fft_local_info<NetLibInfo, double> netlibinfo_d;

    ListInfo() : fft_list_s{true} {}
    ~ListInfo();
    void prealloc_float(int n, bool check);
    void prealloc_double(int n, bool check);
};

// Kind codes of a cache: 2 × backend + 1 for double (platform 0, mixed-radix 1, DCT 2).
enum CacheKind : std::int32_t
{
    kMacFloat = 0,
    kMacDouble = 1,
    kNetLibFloat = 2,
    kNetLibDouble = 3,
    kOUFloat = 4,
    kOUDouble = 5
};

struct CachedInfo : fft_list_s
{
    std::int32_t kind = 0;
    std::int32_t size = 0;
    void* entry = nullptr;

    CachedInfo() : fft_list_s{false} {}
    ~CachedInfo() { clear(); }
    void clear();
};

// The six shared registries, created at load in this order and released at unload in reverse.
extern fft_global_info<OUInfo, float> _fft_global_ouinfo_f;
extern fft_global_info<OUInfo, double> _fft_global_ouinfo_d;
extern fft_global_info<MacFFTInfo, float> _fft_global_macinfo_f;
extern fft_global_info<MacFFTInfo, double> _fft_global_macinfo_d;
extern fft_global_info<NetLibInfo, float> _fft_global_netlibinfo_f;
extern fft_global_info<NetLibInfo, double> _fft_global_netlibinfo_d;

// ---- drivers ----------------------------------------------------------------------------------

struct GlobalList
{
};
struct LocalList
{
    ListInfo* list;
};
struct CacheList
{
    CachedInfo* cache;
};

template <typename T, typename L>
int do_realdft(T* time, T* freq, int n, int dir, L list);
template <typename T, typename L>
int do_complexdft(T* time, T* freq, int n, int dir, L list);
template <typename T>
int dct(T* x, T* X, int n, int dir, fft_list_s* list);

inline bool isPowerOfTwo(int n)
{
    return (n & (n - 1)) == 0;
}

} // namespace libfft_implementation
