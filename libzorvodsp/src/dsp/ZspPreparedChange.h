// Work that a message asks for but that does not belong on the audio thread (building objects,
// reading files): done on the thread that received the message, then installed by the thread
// that runs the processor's messages, between two blocks, at the message's place in the queue.
//
// Threads: any number of threads add changes; installing and releasing take no lock. What a
// change replaces stays in the change, which is deleted later, off the audio thread
// (ReleaseInstalled), so installing neither allocates nor frees.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zsp
{

class PreparedChange
{
public:
    PreparedChange() = default;
    PreparedChange(PreparedChange const&) = delete;
    PreparedChange& operator=(PreparedChange const&) = delete;
    virtual ~PreparedChange() = default;

    // Between blocks, on the thread that runs the processor's messages. Swaps the prepared state
    // in and keeps what it replaced; must not allocate, free or block.
    virtual void Install() = 0;

private:
    friend class PreparedChangeQueue;
    PreparedChange* next = nullptr;
    std::uint64_t id = 0;
};

class PreparedChangeQueue
{
public:
    PreparedChangeQueue() = default;
    PreparedChangeQueue(PreparedChangeQueue const&) = delete;
    PreparedChangeQueue& operator=(PreparedChangeQueue const&) = delete;
    // Deletes every change, installed or not.
    ~PreparedChangeQueue();

    // Any thread: keeps the change until it is installed; returns its id (from 1).
    std::uint64_t Add(std::unique_ptr<PreparedChange> change);
    // The thread running the messages: installs the change of that id, which then waits to be
    // released. False when no waiting change has that id.
    bool Install(std::uint64_t id) noexcept;
    // Not on the audio thread: deletes the installed changes.
    void ReleaseInstalled() noexcept;

    // Changes added and not yet installed, and installed ones not yet released (for tests; any
    // thread, a snapshot that may be stale at once). Counted apart from the lists, which another
    // thread may hold or relink at any moment.
    unsigned int GetNumWaiting() const noexcept { return numWaiting.load(std::memory_order_acquire); }
    unsigned int GetNumInstalled() const noexcept { return numInstalled.load(std::memory_order_acquire); }

private:
    static void push(std::atomic<PreparedChange*>& stack, PreparedChange* first, PreparedChange* last) noexcept;
    // Returns how many it deleted.
    static unsigned int deleteAll(PreparedChange* list) noexcept;

    std::atomic<std::uint64_t> nextId{1};
    std::atomic<PreparedChange*> waiting{nullptr};
    std::atomic<PreparedChange*> installed{nullptr};
    std::atomic<unsigned int> numWaiting{0};
    std::atomic<unsigned int> numInstalled{0};
};

} // namespace zsp
