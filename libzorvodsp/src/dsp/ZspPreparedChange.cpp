#include "dsp/ZspPreparedChange.h"

namespace zsp
{

PreparedChangeQueue::~PreparedChangeQueue()
{
    deleteAll(waiting.exchange(nullptr));
    deleteAll(installed.exchange(nullptr));
}

unsigned int PreparedChangeQueue::deleteAll(PreparedChange* list) noexcept
{
    unsigned int n = 0;
    for (; list != nullptr; ++n)
    {
        PreparedChange* const next = list->next;
        delete list;
        list = next;
    }
    return n;
}

// Links first..last in front of the stack (a Treiber stack: every reader takes the whole list,
// so nodes are never popped one by one and no ABA can arise).
void PreparedChangeQueue::push(std::atomic<PreparedChange*>& stack, PreparedChange* first,
                               PreparedChange* last) noexcept
{
    PreparedChange* head = stack.load(std::memory_order_relaxed);
    do
        last->next = head;
    while (!stack.compare_exchange_weak(head, first, std::memory_order_release, std::memory_order_relaxed));
}

std::uint64_t PreparedChangeQueue::Add(std::unique_ptr<PreparedChange> change)
{
    PreparedChange* const c = change.release();
    c->id = nextId.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t const id = c->id;
    numWaiting.fetch_add(1, std::memory_order_release);
    push(waiting, c, c);
    return id;
}

bool PreparedChangeQueue::Install(std::uint64_t id) noexcept
{
    // Two threads may run queued messages at once (audio stopping while the main thread runs a
    // message): each takes the whole list for a moment, so an id not found may be in the other
    // thread's hands; a few more looks find it once it is put back.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        PreparedChange* list = waiting.exchange(nullptr, std::memory_order_acquire);
        PreparedChange* found = nullptr;
        PreparedChange* previous = nullptr;
        for (PreparedChange* c = list; c != nullptr; previous = c, c = c->next)
            if (c->id == id)
            {
                found = c;
                if (previous == nullptr)
                    list = c->next;
                else
                    previous->next = c->next;
                break;
            }
        if (list != nullptr)
        {
            PreparedChange* last = list;
            while (last->next != nullptr)
                last = last->next;
            push(waiting, list, last);
        }
        if (found != nullptr)
        {
            found->next = nullptr;
            found->Install();
            numInstalled.fetch_add(1, std::memory_order_release);
            push(installed, found, found);
            numWaiting.fetch_sub(1, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void PreparedChangeQueue::ReleaseInstalled() noexcept
{
    numInstalled.fetch_sub(deleteAll(installed.exchange(nullptr, std::memory_order_acquire)),
                           std::memory_order_release);
}

} // namespace zsp
