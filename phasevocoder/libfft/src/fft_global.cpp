/*
 * Runs each FFT or DCT on a plan looked up by size in a process-wide registry, a caller's plan
 * list or a single-plan cache. Powers of two use the MacFFTInfo backend and other FFT sizes
 * NetLibInfo, while the DCT takes powers of two alone. A driver checks the size, gets a referenced
 * entry (with a work record for an FFT) and runs the transform; the reference is then dropped,
 * except that a cache keeps it until clear(). The reference count stops a release pass from
 * deleting an entry in use. Refused sizes and exceptions come back as 0.
 */
#include "fft_global.h"

#include "netlib_fft.h"

#include <algorithm>
#include <new>

namespace libfft_implementation
{

std::atomic<long> gPlansPrepared{0};

// Load order: DCT, platform, mixed-radix; float before double. Unload runs in reverse.
fft_global_info<OUInfo, float> _fft_global_ouinfo_f;
fft_global_info<OUInfo, double> _fft_global_ouinfo_d;
fft_global_info<MacFFTInfo, float> _fft_global_macinfo_f;
fft_global_info<MacFFTInfo, double> _fft_global_macinfo_d;
fft_global_info<NetLibInfo, float> _fft_global_netlibinfo_f;
fft_global_info<NetLibInfo, double> _fft_global_netlibinfo_d;

namespace
{

// Entries still referenced at unload (a cache never cleared): never destroyed, kept reachable.
std::vector<void*>& unloadSurvivors()
{
    // The vector lives on the heap and is not deleted, so registries destroyed at unload can still
    // append to it and its pointers outlast them.
    static auto* survivors = new std::vector<void*>;
    return *survivors;
}

// Both fields change under the entry lock because the count and the pool of work records are
// shared between threads. Once the lock is dropped, neither pointer may be used: with the count at
// 0, a release pass may delete the entry.
template <typename Entry>
void releaseWork(Entry* entry, typename Entry::Info* work)
{
    entry->lock();
    --entry->refcount;
    work->in_use = false;
    entry->unlock();
}

// The registry of a backend and precision.
template <template <typename, typename> class Backend, typename T>
fft_global_info<Backend, T>& registry();
template <>
fft_global_info<OUInfo, float>& registry<OUInfo, float>()
{
    return _fft_global_ouinfo_f;
}
template <>
fft_global_info<OUInfo, double>& registry<OUInfo, double>()
{
    return _fft_global_ouinfo_d;
}
template <>
fft_global_info<MacFFTInfo, float>& registry<MacFFTInfo, float>()
{
    return _fft_global_macinfo_f;
}
template <>
fft_global_info<MacFFTInfo, double>& registry<MacFFTInfo, double>()
{
    return _fft_global_macinfo_d;
}
template <>
fft_global_info<NetLibInfo, float>& registry<NetLibInfo, float>()
{
    return _fft_global_netlibinfo_f;
}
template <>
fft_global_info<NetLibInfo, double>& registry<NetLibInfo, double>()
{
    return _fft_global_netlibinfo_d;
}

// The member list of a plan list for a backend and precision.
template <template <typename, typename> class Backend, typename T>
fft_local_info<Backend, T>& member(ListInfo& l);
template <>
fft_local_info<OUInfo, float>& member<OUInfo, float>(ListInfo& l)
{
    return l.ouinfo_f;
}
template <>
fft_local_info<OUInfo, double>& member<OUInfo, double>(ListInfo& l)
{
    return l.ouinfo_d;
}
template <>
fft_local_info<MacFFTInfo, float>& member<MacFFTInfo, float>(ListInfo& l)
{
    return l.macinfo_f;
}
template <>
fft_local_info<MacFFTInfo, double>& member<MacFFTInfo, double>(ListInfo& l)
{
    return l.macinfo_d;
}
template <>
fft_local_info<NetLibInfo, float>& member<NetLibInfo, float>(ListInfo& l)
{
    return l.netlibinfo_f;
}
template <>
fft_local_info<NetLibInfo, double>& member<NetLibInfo, double>(ListInfo& l)
{
    return l.netlibinfo_d;
}

// Code stored beside a cache's untyped entry pointer; CachedInfo::clear() relies on it to cast
// back to the right backend and precision.
template <template <typename, typename> class Backend, typename T>
constexpr std::int32_t kindOf();
template <>
constexpr std::int32_t kindOf<MacFFTInfo, float>()
{
    return kMacFloat;
}
template <>
constexpr std::int32_t kindOf<MacFFTInfo, double>()
{
    return kMacDouble;
}
template <>
constexpr std::int32_t kindOf<NetLibInfo, float>()
{
    return kNetLibFloat;
}
template <>
constexpr std::int32_t kindOf<NetLibInfo, double>()
{
    return kNetLibDouble;
}
template <>
constexpr std::int32_t kindOf<OUInfo, float>()
{
    return kOUFloat;
}
template <>
constexpr std::int32_t kindOf<OUInfo, double>()
{
    return kOUDouble;
}

// Sizes the backends can plan; anything else fails before a plan or an array is touched.
bool fftSizeOk(int n)
{
    // The test n >= 2 comes first because isPowerOfTwo also accepts 0 and 1: 0 & -1 is 0.
    return n >= 2 && (isPowerOfTwo(n) || netlib::plannable(n));
}
bool dctSizeOk(int n)
{
    return n >= 2 && isPowerOfTwo(n);
}

// ---- the three ways to a plan, for an FFT backend -----------------------------------------------

template <template <typename, typename> class Backend, typename T, typename Run>
int runShared(int n, Run&& run)
{
    using Entry = Backend<T, GlobalBase>;
    // alloc has already raised the count and marked the record in use, so the transform can run
    // without a lock until releaseWork undoes both.
    auto* work = static_cast<typename Entry::Info*>(registry<Backend, T>().alloc(n));
    const bool ok = run(work->owner, work);
    releaseWork(work->owner, work);
    return ok ? 1 : 0;
}

// A hit needs the same size and kind: a cache holding a float plan of 1024 plans again for double
// 1024. The hit path takes no lock and reuses the one pinned record, so calls on the same cache
// must not overlap. A pinned entry keeps serving its cache even after a release pass has marked it
// invalid.
template <template <typename, typename> class Backend, typename T, typename Run>
int runCached(CachedInfo* cache, int n, Run&& run)
{
    using Entry = Backend<T, GlobalBase>;
    constexpr std::int32_t kind = kindOf<Backend, T>();
    if (!(cache->size == n && cache->kind == kind && cache->entry))
    {
        // Clearing first and filling the fields only after alloc returns leaves the cache empty if
        // alloc throws, so the next call simply plans again.
        cache->clear();
        void* pinned = registry<Backend, T>().alloc(n);
        cache->kind = kind;
        cache->size = n;
        cache->entry = pinned;
    }
    auto* work = static_cast<typename Entry::Info*>(cache->entry);
    return run(work->owner, work) ? 1 : 0;
}

template <template <typename, typename> class Backend, typename T, typename Run>
int runListed(ListInfo* list, int n, Run&& run)
{
    // A list does not plan on demand: a size that was not preallocated returns 0 and leaves the
    // arrays untouched.
    auto* entry = member<Backend, T>(*list).find(n);
    if (!entry)
        return 0;
    ++entry->refcount;
    typename Backend<T, LocalBase>::Info* work;
    try
    {
        // acquire may have to create a record and can throw; the count is then put back, or the
        // entry could never be released.
        work = entry->acquire();
    }
    catch (...)
    {
        --entry->refcount;
        throw;
    }
    const bool ok = run(entry, work);
    --entry->refcount;
    work->in_use = false;
    return ok ? 1 : 0;
}

template <template <typename, typename> class Backend, typename T, typename Run, typename L>
int runWay(int n, L list, Run&& run)
{
    // The tag type picks the branch at compile time. The discarded branches are not instantiated,
    // so GlobalList needs neither a cache nor a list member.
    if constexpr (std::is_same_v<L, GlobalList>)
        return runShared<Backend, T>(n, run);
    else if constexpr (std::is_same_v<L, CacheList>)
        return runCached<Backend, T>(list.cache, n, run);
    else
        return runListed<Backend, T>(list.list, n, run);
}

} // namespace

// ---- registries -------------------------------------------------------------------------------

template <template <typename, typename> class Backend, typename T, typename Base>
void fft_info<Backend, T, Base>::freemem()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        Entry* e = *it;
        e->lock();
        // An invalid entry gets no new users from alloc or find. If it is still referenced it
        // stays in the vector, and a later pass deletes it once its count reaches 0.
        e->valid = false;
        e->unlock();
        e->lock();
        const std::int32_t refs = e->refcount;
        e->unlock();
        if (refs == 0)
        {
            delete e;
            it = entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// With duplicates of one size the newest wins, since entries are inserted at the front. No lock is
// taken, which suits plan lists, whose entries have none.
template <template <typename, typename> class Backend, typename T, typename Base>
typename fft_info<Backend, T, Base>::Entry* fft_info<Backend, T, Base>::find(int n) const
{
    for (Entry* e : entries)
        if (e->valid && e->size == n)
            return e;
    return nullptr;
}

template <template <typename, typename> class Backend, typename T>
fft_global_info<Backend, T>::~fft_global_info()
{
    // Release passes until only entries that a cache still pins are left; those stay (a
    // transform may still run on them) and the registry mutex with them.
    std::size_t before;
    // With three entries, one of them pinned, the first pass leaves 1 (1 < 3) and the second again
    // leaves 1, which ends the loop.
    do
    {
        before = this->entries.size();
        this->freemem();
    } while (!this->entries.empty() && this->entries.size() < before);
    if (!this->entries.empty())
    {
        for (Entry* e : this->entries)
            unloadSurvivors().push_back(e);
        return;
    }
    pthread_mutex_destroy(&mutex);
}

template <template <typename, typename> class Backend, typename T>
void fft_global_info<Backend, T>::lockedFreemem()
{
    // Held for the whole pass, so alloc cannot hand out an entry between the reading of its count
    // and its deletion.
    pthread_mutex_lock(&mutex);
    this->freemem();
    pthread_mutex_unlock(&mutex);
}

// Includes invalid entries that are still waiting for their last reference to go.
template <template <typename, typename> class Backend, typename T>
std::size_t fft_global_info<Backend, T>::count()
{
    pthread_mutex_lock(&mutex);
    const std::size_t n = this->entries.size();
    pthread_mutex_unlock(&mutex);
    return n;
}

template <template <typename, typename> class Backend, typename T>
typename fft_global_info<Backend, T>::Entry* fft_global_info<Backend, T>::add(int n)
{
    // Reserving before the entry exists means that the insertion needs no allocation that could
    // fail and leak the entry. The caller must hold the registry mutex; the entry is returned
    // locked with a count of 1, just as alloc leaves one it finds.
    this->entries.reserve(this->entries.size() + 1);
    auto* e = new Entry(n);
    this->entries.insert(this->entries.begin(), e);
    e->lock();
    ++e->refcount;
    return e;
}

template <template <typename, typename> class Backend, typename T>
void* fft_global_info<Backend, T>::alloc(int n)
{
    Entry* found = nullptr;
    pthread_mutex_lock(&mutex);
    try
    {
        for (Entry* e : this->entries)
        {
            if (!e->valid || e->size != n)
                continue;
            e->lock();
            if (e->valid)
            {
                ++e->refcount;
                found = e;
                break;
            }
            e->unlock();
        }
        // A missing plan is built while the registry mutex is held, so two threads asking for the
        // same new size end up sharing one entry.
        if (!found)
            found = add(n);
    }
    catch (...)
    {
        pthread_mutex_unlock(&mutex);
        throw;
    }
    // The entry is still locked and already counted, so a release pass cannot delete it. Letting
    // the registry go here allows other sizes to be looked up while acquire works.
    pthread_mutex_unlock(&mutex);
    if constexpr (std::is_same_v<Entry, OUInfo<T, GlobalBase>>)
    {
        found->unlock();
        // DCT tables are only read by transforms, so there is no work record to give out; the
        // address of self leads the caller back to the entry.
        return &found->self;
    }
    else
    {
        try
        {
            auto* work = found->acquire();
            found->unlock();
            return work;
        }
        catch (...)
        {
            // Only the reference is undone; the entry stays registered, ready for the next
            // request.
            --found->refcount;
            found->unlock();
            throw;
        }
    }
}

// The loop ends only when every count has dropped to 0, so a list must not be destroyed while a
// transform runs on it.
template <template <typename, typename> class Backend, typename T>
fft_local_info<Backend, T>::~fft_local_info()
{
    while (!this->entries.empty())
        this->freemem();
}

// Without check a second entry of the same size may be added, and find then returns that newer
// one.
template <template <typename, typename> class Backend, typename T>
void fft_local_info<Backend, T>::prealloc(int n, bool check)
{
    using Entry = Backend<T, LocalBase>;
    Entry* e = check ? this->find(n) : nullptr;
    if (!e)
    {
        this->entries.reserve(this->entries.size() + 1);
        e = new Entry(n);
        this->entries.insert(this->entries.begin(), e);
    }
    // Taking a record and freeing it at once leaves it in the pool, so the first transform need
    // not create one.
    if constexpr (!std::is_same_v<Entry, OUInfo<T, LocalBase>>)
        e->acquire()->in_use = false;
}

ListInfo::~ListInfo() = default; // members go in reverse order: netlib d, f, mac d, f, ou d, f

namespace
{
template <typename T>
void preallocIn(ListInfo& l, int n, bool check)
{
    // A power of two such as 1024 gets both a DCT and a MacFFTInfo entry, other plannable sizes
    // get a NetLibInfo entry, and 0 or 1 adds nothing.
    if (dctSizeOk(n))
        member<OUInfo, T>(l).prealloc(n, check);
    if (n >= 2 && isPowerOfTwo(n))
        member<MacFFTInfo, T>(l).prealloc(n, check);
    else if (fftSizeOk(n))
        member<NetLibInfo, T>(l).prealloc(n, check);
}
} // namespace

void ListInfo::prealloc_float(int n, bool check)
{
    preallocIn<float>(*this, n, check);
}
void ListInfo::prealloc_double(int n, bool check)
{
    preallocIn<double>(*this, n, check);
}

void CachedInfo::clear()
{
    if (!entry)
        return;
    switch (kind)
    {
    case kMacFloat:
    {
        auto* w = static_cast<MacFFTInfo<float, GlobalBase>::Info*>(entry);
        releaseWork(w->owner, w);
        break;
    }
    case kMacDouble:
    {
        auto* w = static_cast<MacFFTInfo<double, GlobalBase>::Info*>(entry);
        releaseWork(w->owner, w);
        break;
    }
    case kNetLibFloat:
    {
        auto* w = static_cast<NetLibInfo<float, GlobalBase>::Info*>(entry);
        releaseWork(w->owner, w);
        break;
    }
    case kNetLibDouble:
    {
        auto* w = static_cast<NetLibInfo<double, GlobalBase>::Info*>(entry);
        releaseWork(w->owner, w);
        break;
    }
    case kOUFloat:
    case kOUDouble:
    {
        // A DCT entry pointer is the address of self, so it is dereferenced once to reach the
        // plan. No record is involved, and only the count is dropped.
        GlobalBase* e = kind == kOUFloat ? static_cast<GlobalBase*>(*static_cast<OUInfo<float, GlobalBase>**>(entry))
                                         : static_cast<GlobalBase*>(*static_cast<OUInfo<double, GlobalBase>**>(entry));
        e->lock();
        --e->refcount;
        e->unlock();
        break;
    }
    default:
        break;
    }
    // kind may keep its old value, because a null entry alone already makes the next lookup miss
    // and a repeated clear() return early.
    size = 0;
    entry = nullptr;
}

// ---- drivers ----------------------------------------------------------------------------------

template <typename T, typename L>
int do_realdft(T* time, T* freq, int n, int dir, L list)
{
    if (!fftSizeOk(n))
        return 0;
    try
    {
        // The lambda is generic because the entry and record types differ between backends and
        // between shared and listed plans.
        auto run = [&](auto* entry, auto* work) { return entry->realdft(time, freq, dir, work); };
        return isPowerOfTwo(n) ? runWay<MacFFTInfo, T>(n, list, run) : runWay<NetLibInfo, T>(n, list, run);
    }
    catch (...)
    {
        return 0;
    }
}

template <typename T, typename L>
int do_complexdft(T* time, T* freq, int n, int dir, L list)
{
    if (!fftSizeOk(n))
        return 0;
    try
    {
        auto run = [&](auto* entry, auto* work) { return entry->complexdft(time, freq, dir, work); };
        return isPowerOfTwo(n) ? runWay<MacFFTInfo, T>(n, list, run) : runWay<NetLibInfo, T>(n, list, run);
    }
    catch (...)
    {
        return 0;
    }
}

template <typename T>
int dct(T* x, T* X, int n, int dir, fft_list_s* list)
{
    if (!dctSizeOk(n))
        return 0;
    try
    {
        if (!list)
        {
            auto** self = static_cast<OUInfo<T, GlobalBase>**>(registry<OUInfo, T>().alloc(n));
            OUInfo<T, GlobalBase>* e = *self;
            const bool ok = e->dct(x, X, dir);
            e->lock();
            --e->refcount;
            e->unlock();
            return ok ? 1 : 0;
        }
        // is_list tells which derived type stands behind the pointer, so both static_casts below
        // depend on it.
        if (list->is_list)
        {
            auto* e = member<OUInfo, T>(*static_cast<ListInfo*>(list)).find(n);
            if (!e)
                return 0;
            ++e->refcount;
            const bool ok = e->dct(x, X, dir);
            --e->refcount;
            return ok ? 1 : 0;
        }
        auto* cache = static_cast<CachedInfo*>(list);
        constexpr std::int32_t kind = kindOf<OUInfo, T>();
        // Same hit rule and same clear-then-fill order as runCached; the reference likewise stays
        // with the cache after the call.
        if (!(cache->size == n && cache->kind == kind && cache->entry))
        {
            cache->clear();
            void* pinned = registry<OUInfo, T>().alloc(n);
            cache->kind = kind;
            cache->size = n;
            cache->entry = pinned;
        }
        return (*static_cast<OUInfo<T, GlobalBase>**>(cache->entry))->dct(x, X, dir) ? 1 : 0;
    }
    catch (...)
    {
        return 0;
    }
}

// The driver templates are defined in this source file, so each precision and list type that other
// sources use has to be instantiated here.
#define LIBFFT_DRIVERS(T, L)                                                                       \
    template int do_realdft<T, L>(T*, T*, int, int, L);                                            \
    template int do_complexdft<T, L>(T*, T*, int, int, L);
LIBFFT_DRIVERS(float, GlobalList)
LIBFFT_DRIVERS(float, LocalList)
LIBFFT_DRIVERS(float, CacheList)
LIBFFT_DRIVERS(double, GlobalList)
LIBFFT_DRIVERS(double, LocalList)
LIBFFT_DRIVERS(double, CacheList)
#undef LIBFFT_DRIVERS
template int dct<float>(float*, float*, int, int, fft_list_s*);
template int dct<double>(double*, double*, int, int, fft_list_s*);

template struct fft_info<OUInfo, float, GlobalBase>;
template struct fft_info<OUInfo, double, GlobalBase>;
template struct fft_info<MacFFTInfo, float, GlobalBase>;
template struct fft_info<MacFFTInfo, double, GlobalBase>;
template struct fft_info<NetLibInfo, float, GlobalBase>;
template struct fft_info<NetLibInfo, double, GlobalBase>;
template struct fft_global_info<OUInfo, float>;
template struct fft_global_info<OUInfo, double>;
template struct fft_global_info<MacFFTInfo, float>;
template struct fft_global_info<MacFFTInfo, double>;
template struct fft_global_info<NetLibInfo, float>;
template struct fft_global_info<NetLibInfo, double>;
template struct fft_local_info<OUInfo, float>;
template struct fft_local_info<OUInfo, double>;
template struct fft_local_info<MacFFTInfo, float>;
template struct fft_local_info<MacFFTInfo, double>;
template struct fft_local_info<NetLibInfo, float>;
template struct fft_local_info<NetLibInfo, double>;

} // namespace libfft_implementation
