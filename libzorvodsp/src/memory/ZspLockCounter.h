// Test aid: counts the waiting lock calls (pthread_mutex_lock, pthread_rwlock_rdlock and
// pthread_rwlock_wrlock, under std::mutex, std::recursive_mutex, std::shared_mutex and C code
// alike) made by the current thread while a counter is alive, to show that a code path takes no
// lock it could wait on (the audio-thread rule; a try-lock is not counted).
//
// The counting hook replaces those functions for the whole process (shared objects loaded later
// included), so it exists only in a test program that defines ZSP_LOCK_COUNTER_DEFINE_HOOK before
// including this header in exactly one of its files; each replacement calls the C library's
// own. Not for ThreadSanitizer programs: the replacement would hide the locks from it.
#pragma once

#include <cstddef>

namespace zsp::testing
{

namespace detail
{
inline thread_local std::size_t lockCount = 0;
inline thread_local int activeLockCounters = 0;
} // namespace detail

class LockCounter
{
public:
    LockCounter() noexcept : m_start(detail::lockCount) { ++detail::activeLockCounters; }
    ~LockCounter() { --detail::activeLockCounters; }
    LockCounter(LockCounter const&) = delete;
    LockCounter& operator=(LockCounter const&) = delete;

    // Waiting lock calls made by this thread since construction.
    std::size_t GetCount() const noexcept { return detail::lockCount - m_start; }

private:
    std::size_t m_start;
};

} // namespace zsp::testing

#if defined(ZSP_LOCK_COUNTER_DEFINE_HOOK)

#if defined(__SANITIZE_THREAD__)
#error "ZspLockCounter.h would hide the locks from ThreadSanitizer"
#endif

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>

namespace zsp::testing::detail
{
inline void CountLock() noexcept
{
    if (activeLockCounters > 0)
        ++lockCount;
}

// The C library's own function of that name (not a sanitizer's, which may hold no way to it).
template <typename Function>
Function LibcFunction(char const* name) noexcept
{
    void* const libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    void* const symbol = libc != nullptr ? dlsym(libc, name) : nullptr;
    if (symbol == nullptr)
        std::abort();
    return reinterpret_cast<Function>(symbol);
}
} // namespace zsp::testing::detail

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    static auto const libc = ::zsp::testing::detail::LibcFunction<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    ::zsp::testing::detail::CountLock();
    return libc(mutex);
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    static auto const libc = ::zsp::testing::detail::LibcFunction<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    ::zsp::testing::detail::CountLock();
    return libc(lock);
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    static auto const libc = ::zsp::testing::detail::LibcFunction<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    ::zsp::testing::detail::CountLock();
    return libc(lock);
}

#endif
