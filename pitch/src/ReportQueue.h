// Carries results from perform to the clock that sends them out, every one in order: a block may
// hold several analyses (a long block, or short hops), and each leaves its outlets as it would in
// blocks of another size. A fixed ring made at creation: perform pushes without allocating or
// locking, the clock pops on the main thread; a result that finds the ring full (the clock has
// not run for that many results) is counted instead, for the clock to say so.
#pragma once

#include <atomic>
#include <cstddef>

template <class T, std::size_t Capacity>
class ReportQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");

public:
  // Audio thread. False when the ring was full (the result is counted as dropped).
  bool push(const T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    ring_[tail & (Capacity - 1)] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Main thread: the oldest result not yet popped, or false.
  bool pop(T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    value = ring_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Main thread: the results dropped since the last call.
  unsigned long takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

private:
  T ring_[Capacity];
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::atomic<unsigned long> dropped_{0};
};
