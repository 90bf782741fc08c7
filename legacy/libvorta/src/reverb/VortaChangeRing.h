#pragma once
// A single-producer single-consumer ring of fixed records: the main thread pushes parameter
// changes, the audio thread drains them at the start of a block. No lock, no allocation after
// construction; a full ring refuses the record.

#include <atomic>
#include <cstdint>
#include <vector>

namespace legacy {
namespace Vorta {

template <typename T>
class ChangeRing {
public:
    // Holds capacity - 1 records.
    explicit ChangeRing(uint32_t capacity) : slots_(capacity < 2 ? 2 : capacity) {}

    // Producer thread. False when the ring is full (the record is not kept).
    bool Push(const T& record) {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        const uint32_t next = (head + 1) % static_cast<uint32_t>(slots_.size());
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = record;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer thread: applies every record pushed so far, in order.
    template <typename Apply>
    void Drain(Apply&& apply) {
        uint32_t tail = tail_.load(std::memory_order_relaxed);
        const uint32_t head = head_.load(std::memory_order_acquire);
        while (tail != head) {
            apply(slots_[tail]);
            tail = (tail + 1) % static_cast<uint32_t>(slots_.size());
        }
        tail_.store(tail, std::memory_order_release);
    }

private:
    std::vector<T> slots_;
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};

}  // namespace Vorta
}  // namespace legacy
