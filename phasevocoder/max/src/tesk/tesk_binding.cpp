#include "tesk/tesk_binding.h"

#include <atomic>

namespace {

// One slot per extension method, in the order of tesk_methods.def. Written by teskExt_init on
// the main thread and read by the forwarders on any thread: atomics, without ordering needs
// (a forwarder sees either null, and returns its default, or the method).
enum TeskSlot {
#define TESK_METHOD(R, fwd, name, dflt, params, args) teskSlot_##fwd,
#include "tesk/tesk_methods.def"
#undef TESK_METHOD
  teskSlotCount
};

const char* const teskMethodNames[teskSlotCount] = {
#define TESK_METHOD(R, fwd, name, dflt, params, args) name,
#include "tesk/tesk_methods.def"
#undef TESK_METHOD
};

std::atomic<method> teskSlots[teskSlotCount];
std::atomic<bool> teskBound{false};
const char* teskClassName = "Tesk"; // another name only in tests

} // namespace

namespace pvmax {

void teskBindingResetForTesting(const char* containerClass) {
  for (auto& slot : teskSlots) slot.store(nullptr);
  teskBound.store(false);
  teskClassName = containerClass;
}

} // namespace pvmax

extern "C" {

int teskExt_init(void) {
  if (teskBound.load(std::memory_order_acquire)) return 0;
  // An instance makes the host load the container external; it is not kept. The runtime loads
  // externals up front, so the instance is asked for only when the box class is there (a missing
  // container must not post an error for every object created).
  t_symbol* boxName = gensym("tesk");
  if (class_findbyname(CLASS_BOX, boxName) != nullptr) {
    if (void* probe = object_new_typed(CLASS_BOX, boxName, 0, nullptr)) object_free(probe);
  }
  t_class* c = class_findbyname(CLASS_NOBOX, gensym(teskClassName));
  if (c == nullptr) return kTeskNotInstalled;
  // A host may answer an unknown name with the class's catch-all: that is no method either.
  method anything = class_method(c, gensym("anything"));
  bool complete = true;
  for (int i = 0; i < teskSlotCount; ++i) {
    method m = class_method(c, gensym(teskMethodNames[i]));
    if (m == nullptr || m == anything) {
      complete = false;
      m = nullptr;
    }
    teskSlots[i].store(m, std::memory_order_release);
  }
  if (!complete) return -1;
  teskBound.store(true, std::memory_order_release);
  return 0;
}

#define TESK_METHOD(R, fwd, name, dflt, params, args)                                            \
  R fwd params {                                                                                 \
    method m = teskSlots[teskSlot_##fwd].load(std::memory_order_acquire);                        \
    if (m == nullptr) return dflt;                                                               \
    return reinterpret_cast<R(*) params>(m) args;                                                \
  }
#include "tesk/tesk_methods.def"
#undef TESK_METHOD

} // extern "C"
