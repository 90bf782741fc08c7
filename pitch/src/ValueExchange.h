// Hands a set of values from one thread to another whole: the messages' settings from the main
// thread to perform, and perform's state to the main thread (what "print" shows). The writer edits
// a copy of its own and publishes it; the reader takes the latest published set at a point of its
// choosing (perform: the start of a block) and reads it unchanged until it takes again, so it
// never sees half of one change and half of the next.
//
// Three copies made at creation take turns (a triple buffer): the writer fills the spare one, an
// atomic exchange makes it the latest, the reader swaps the latest for the one it held. Neither
// side locks or waits, and copying is the writer's: a reader on the audio thread never allocates.
// A writer on the audio thread needs a T whose copy does not allocate either.
//
// One writer thread and one reader thread at a time; the roles may move to another thread across
// a synchronisation (a DSP start, which the host makes while no perform runs).
#pragma once

#include <atomic>

template <class T>
class ValueExchange {
public:
  explicit ValueExchange(const T& initial = T{}) : slots_{initial, initial, initial}, edit_(initial) {}
  ValueExchange(const ValueExchange&) = delete;
  ValueExchange& operator=(const ValueExchange&) = delete;

  // Writer: the values being prepared (the latest published ones plus the edits since).
  T& edit() { return edit_; }
  // Writer: the values last published.
  const T& latest() const { return slots_[latest_]; }
  // Writer: publishes the edited values unless they equal the latest published ones (a setting
  // at its current value changes nothing on the reader's side). True when it published.
  bool publish() {
    if (edit_ == slots_[latest_]) return false;
    slots_[spare_] = edit_;
    latest_ = spare_;
    spare_ = middle_.exchange(spare_ | kFresh, std::memory_order_acq_rel) & kIndex;
    return true;
  }
  // Writer: forgets the edits since the last publish.
  void revert() { edit_ = slots_[latest_]; }

  // Reader: takes the latest published values if they are newer than the ones held; true when it
  // did.
  bool take() {
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return false;
    held_ = middle_.exchange(held_, std::memory_order_acq_rel) & kIndex;
    return true;
  }
  // Reader: the values taken last.
  const T& current() const { return slots_[held_]; }

private:
  static constexpr unsigned kIndex = 3;
  static constexpr unsigned kFresh = 4;
  T slots_[3];
  T edit_;
  unsigned held_ = 0;            // the reader's
  unsigned latest_ = 0;          // the writer's: the slot last published (the reader only reads it)
  unsigned spare_ = 2;           // the writer's: the slot it fills next
  std::atomic<unsigned> middle_{1};
};
