// Hands objects built on the main thread to the audio thread without locks or allocation on
// the audio side. The main thread publishes; the audio thread takes the latest published object
// and retires the one it stops using; the main thread frees retired objects later.
// T needs a `T* next` member and is released with delete.
#pragma once

#include <atomic>

template <class T>
class Handoff {
public:
  Handoff() = default;
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
  ~Handoff() {
    collect();
    delete pending_.load();
  }

  // Main thread. Replaces an object not yet taken (the audio thread never saw it).
  void publish(T* item) {
    T* old = pending_.exchange(item, std::memory_order_acq_rel);
    delete old;
  }
  // Main thread: frees what the audio thread retired.
  void collect() {
    T* list = retired_.exchange(nullptr, std::memory_order_acquire);
    while (list != nullptr) {
      T* next = list->next;
      delete list;
      list = next;
    }
  }
  bool hasPending() const { return pending_.load(std::memory_order_acquire) != nullptr; }

  // Audio thread: the latest published object, or null.
  T* take() { return pending_.exchange(nullptr, std::memory_order_acq_rel); }
  // Audio thread: puts back an object it could not use yet, unless a newer one was published.
  void giveBack(T* item) {
    T* expected = nullptr;
    if (!pending_.compare_exchange_strong(expected, item, std::memory_order_acq_rel)) retire(item);
  }
  // Audio thread: an object no longer in use (a lock-free push; null is ignored).
  void retire(T* item) {
    if (item == nullptr) return;
    T* head = retired_.load(std::memory_order_relaxed);
    do {
      item->next = head;
    } while (!retired_.compare_exchange_weak(head, item, std::memory_order_release,
                                             std::memory_order_relaxed));
  }

private:
  std::atomic<T*> pending_{nullptr};
  std::atomic<T*> retired_{nullptr};
};
