// A recursive lock: the owning thread may take it again, and it is free once released as often
// as taken.
#pragma once

#include <mutex>

namespace zsp
{

class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(CriticalSection const&) = delete;
    CriticalSection& operator=(CriticalSection const&) = delete;

    void Enter() { m_mutex.lock(); }
    // Takes the lock only when that needs no waiting; true when taken.
    bool TryEnter() noexcept { return m_mutex.try_lock(); }
    void Exit() noexcept { m_mutex.unlock(); }

    // So that the standard guards (std::lock_guard, std::unique_lock) accept it.
    void lock() { Enter(); }
    bool try_lock() noexcept { return TryEnter(); }
    void unlock() noexcept { Exit(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds the lock for its scope.
class ScopedLock
{
public:
    explicit ScopedLock(CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~ScopedLock() { m_lock.Exit(); }
    ScopedLock(ScopedLock const&) = delete;
    ScopedLock& operator=(ScopedLock const&) = delete;

private:
    CriticalSection& m_lock;
};

} // namespace zsp
