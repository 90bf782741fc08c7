// The meeting point of the threads that send OSC messages to an object and the audio thread
// that runs them: a bundle of pending elements guarded by a recursive lock. Senders append under
// the lock; the owner takes the whole content out under the same lock (blocking, or by a try-lock
// that leaves the content for the next block when the lock is busy).
//
// The owner never destroys an element: it hands the elements that ran back at its next take,
// and the next sender destroys them or reuses their messages (an assignment into a message of
// the same size allocates nothing). So, once warm, running the queue neither allocates nor frees
// on the owner's side, and queueing a short message allocates nothing on the sender's side.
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

    // Appends a copy of the message (into a handed-back message when there is one).
    void Add(OscMessage const& message)
    {
        ScopedLock const lock(m_lock);
        recycleSpent();
        if (m_free.IsEmpty())
        {
            m_bundle.Add(message);
            return;
        }
        OscBundle::Element element(std::move(m_free.Last()));
        m_free.GetStorage().pop_back();
        *element.GetMessage() = message;
        m_bundle.AddElement(std::move(element));
    }

    // Appends a deep copy of the bundle as one nested element (not flattened), into a
    // handed-back bundle when there is one.
    template <typename Bundle>
        requires std::is_same_v<std::remove_const_t<Bundle>, OscBundle>
    void add(Bundle& bundle)
    {
        ScopedLock const lock(m_lock);
        recycleSpent();
        if (m_freeBundles.IsEmpty())
        {
            m_bundle.AddBundle(bundle);
            return;
        }
        OscBundle::Element element(std::move(m_freeBundles.Last()));
        m_freeBundles.GetStorage().pop_back();
        CopyReusing(*element.GetBundle(), bundle);
        m_bundle.AddElement(std::move(element));
    }

    // Makes `to` a deep copy of `from` (time tag included), assigning messages into its messages
    // and refilling its nested bundles where the shapes agree.
    static void CopyReusing(OscBundle& to, OscBundle const& from)
    {
        to.SetTimeTag(from.GetTimeTag());
        unsigned long const count = from.Size();
        for (unsigned long i = 0; i < count; ++i)
        {
            OscBundle::Element const& source = from[i];
            if (i >= to.Size())
            {
                to.AddElement(OscBundle::Element(source));
                continue;
            }
            OscBundle::Element& target = to[i];
            if (source.GetMessage() != nullptr && target.GetMessage() != nullptr)
                *target.GetMessage() = *source.GetMessage();
            else if (source.GetBundle() != nullptr && target.GetBundle() != nullptr)
                CopyReusing(*target.GetBundle(), *source.GetBundle());
            else
                target = source;
        }
        while (to.Size() > count)
            to.GetStorage().pop_back();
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

    // The owner's exchange, which destroys nothing: the elements of `ran` (those that ran since
    // the previous exchange) go back to the senders' side, then the pending elements move into
    // `destination`, which must be empty. With `wait` false a busy lock gives false and nothing
    // moves. `ran` is left empty unless the previous hand-back is still there (then no sender
    // came since, so nothing is pending either).
    bool ExchangeContent(OscBundle& ran, OscBundle& destination, bool wait)
    {
        std::unique_lock<CriticalSection> lock(m_lock, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return false;
        if (!ran.IsEmpty())
        {
            if (!m_spent.IsEmpty())
                return true;
            m_spent.GetStorage().swap(ran.GetStorage());
        }
        swapInto(destination);
        return true;
    }

    // For owners that hold the lock around more than one step.
    CriticalSection& GetLock() noexcept { return m_lock; }

private:
    // Handed-back messages and bundles kept for reuse; beyond this many they are destroyed.
    static constexpr unsigned long kMaximumFreeMessages = 1024;
    static constexpr unsigned long kMaximumFreeBundles = 64;

    void swapInto(OscBundle& destination) noexcept
    {
        m_bundle.GetStorage().swap(destination.GetStorage());
        destination.SetTimeTag(OscBundle::kImmediately);
    }

    // Under the lock, on a sender's thread: the handed-back messages become reusable, the rest
    // of what was handed back is destroyed here.
    void recycleSpent()
    {
        if (m_spent.IsEmpty())
            return;
        for (OscBundle::Element& element : m_spent)
        {
            if (element.GetMessage() != nullptr && m_free.Size() < kMaximumFreeMessages)
                m_free.EmplaceBack(std::move(element));
            else if (element.GetBundle() != nullptr && m_freeBundles.Size() < kMaximumFreeBundles)
                m_freeBundles.EmplaceBack(std::move(element));
        }
        m_spent.Clear();
    }

    CriticalSection m_lock;
    OscBundle m_bundle;
    OscBundle m_spent; // handed back by the owner, not yet seen by a sender
    OscBundle m_free;  // message elements to assign new messages into
    OscBundle m_freeBundles; // bundle elements to copy new bundles into
};

} // namespace zsp
