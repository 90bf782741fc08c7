/*
 * Checks the change ring with a real producer thread against a draining consumer, then checks on
 * one thread that a full ring refuses records and accepts them again once drained.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>

#include "reverb/VortaChangeRing.h"

namespace legacy {
namespace Vorta {
namespace {

// Spans several words, so a record read while half written would show a last value that disagrees
// with its sequence.
struct RingRecord {
    uint32_t sequence = 0;
    std::array<float, 11> values{};
};

TEST(LegacyChangeRing, EveryRecordArrivesOnceInOrder) {
    ChangeRing<RingRecord> ring(64);
    constexpr uint32_t kCount = 20000;
    std::thread producer([&ring] {
        for (uint32_t i = 0; i < kCount;) {
            RingRecord r;
            r.sequence = i;
            r.values.fill(static_cast<float>(i));
            // A refused record is built again with the same number, so a full ring delays the
            // producer but leaves no gap.
            if (ring.Push(r)) ++i;
        }
    });
    uint32_t expected = 0;
    bool intact = true;
    while (expected < kCount) {
        ring.Drain([&](const RingRecord& r) {
            intact = intact && r.sequence == expected && r.values[10] == static_cast<float>(expected);
            ++expected;
        });
    }
    producer.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(expected, kCount);
}

TEST(LegacyChangeRing, AFullRingRefuses) {
    ChangeRing<RingRecord> ring(4);
    EXPECT_TRUE(ring.Push({}));
    EXPECT_TRUE(ring.Push({}));
    EXPECT_TRUE(ring.Push({}));
    EXPECT_FALSE(ring.Push({}));
    int drained = 0;
    ring.Drain([&](const RingRecord&) { ++drained; });
    EXPECT_EQ(drained, 3);
    // The drain freed the slots; this push also wraps the head from slot 3 to slot 0.
    EXPECT_TRUE(ring.Push({}));
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
