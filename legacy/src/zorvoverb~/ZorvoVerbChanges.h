#pragma once
// Changes for the reverberation engine made on the main thread while the audio thread runs it:
// a single-producer single-consumer ring of small fixed records, filled by the setters and
// emptied by the perform routine at the start of each block, so the engine is never changed
// while it processes and nothing is locked or allocated on the audio thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace legacy {

struct ZorvoVerbChange {
    enum Kind : int32_t {
        kSourcePosition,   // index, x, y, z
        kSpeakerPosition,  // index, x, y, z (staged until kSpeakersDone)
        kSpeakersDone,
        kDirectFilter,  // six shelving values
        kRoomFilter,
        kEarlyFilter,
        kClusterFilter,
        kLateGroup,  // tr0, trl, trm, trh, fl, fh, gain, modal density, air, air frequency, infinite
        kStructure,  // the nine time-structure values
        kClear,
    };
    Kind kind = kClear;
    int32_t index = 0;
    std::array<float, 11> values{};
};

class ZorvoVerbChangeRing {
public:
    explicit ZorvoVerbChangeRing(uint32_t capacity) : slots_(capacity) {}

    // Main thread. False when the ring is full (the change is not kept).
    bool Push(const ZorvoVerbChange& change) {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        const uint32_t next = (head + 1) % static_cast<uint32_t>(slots_.size());
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = change;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // The consumer side (audio thread, or main thread while audio is stopped).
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
    std::vector<ZorvoVerbChange> slots_;
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};

}  // namespace legacy
