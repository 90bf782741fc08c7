// The meeting point of the threads that send OSC messages to an object and the audio thread
// that runs them: a bundle of pending elements guarded by a recursive lock. Senders append under
// the lock; the owner takes the whole content out under the same lock (blocking, or by a try-lock
// that leaves the content for the next block when the lock is busy).
#pragma once

#include "common/ZspCriticalSection.h"
#include "osc/ZspOscBundle.h"

#include <mutex>
#include <type_traits>

namespace zsp
{

class ThreadSafeOscBundle
{
public:
    ThreadSafeOscBundle() = default;
    ThreadSafeOscBundle(ThreadSafeOscBundle const&) = delete;
    ThreadSafeOscBundle& operator=(ThreadSafeOscBundle const&) = delete;

    // Appends a copy of the message.
    void Add(OscMessage const& message)
    {
        ScopedLock const lock(m_lock);
        m_bundle.Add(message);
    }

    // Appends a deep copy of the bundle as one nested element (not flattened).
    template <typename Bundle>
        requires std::is_same_v<std::remove_const_t<Bundle>, OscBundle>
    void add(Bundle& bundle)
    {
        ScopedLock const lock(m_lock);
        m_bundle.AddBundle(bundle);
    }

    bool IsEmpty()
    {
        ScopedLock const lock(m_lock);
        return m_bundle.IsEmpty();
    }

    // Moves the pending elements into `destination` (emptied first) and leaves an empty bundle
    // with time tag 1. Swapping storage allocates nothing.
    void TakeContent(OscBundle& destination)
    {
        destination.Clear();
        ScopedLock const lock(m_lock);
        swapInto(destination);
    }

    // The same when the lock is free at once; false, and nothing taken, when it is busy.
    bool TryTakeContent(OscBundle& destination)
    {
        destination.Clear();
        std::unique_lock<CriticalSection> const lock(m_lock, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        swapInto(destination);
        return true;
    }

    // For owners that hold the lock around more than one step.
    CriticalSection& GetLock() noexcept { return m_lock; }

private:
    void swapInto(OscBundle& destination) noexcept
    {
        m_bundle.GetStorage().swap(destination.GetStorage());
        destination.SetTimeTag(OscBundle::kImmediately);
    }

    CriticalSection m_lock;
    OscBundle m_bundle;
};

} // namespace zsp
