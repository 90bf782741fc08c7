#include "tmx/handle.h"

namespace tmx_2_99_122 {

PartPatch::PartPatch(PartPatch&& other) noexcept
    : states(std::move(other.states)),
      globals(other.globals),
      error(std::move(other.error)),
      rangeBegin(std::move(other.rangeBegin)),
      rangeEnd(std::move(other.rangeEnd)),
      threadHandle(other.threadHandle),
      index(other.index),
      head(other.head.load(std::memory_order_relaxed)),
      status(other.status) {}

PartPatch& PartPatch::operator=(PartPatch&& other) noexcept {
    if (this != &other) {
        states = std::move(other.states);
        globals = other.globals;
        error = std::move(other.error);
        rangeBegin = std::move(other.rangeBegin);
        rangeEnd = std::move(other.rangeEnd);
        threadHandle = other.threadHandle;
        index = other.index;
        head.store(other.head.load(std::memory_order_relaxed), std::memory_order_relaxed);
        status = other.status;
    }
    return *this;
}

}  // namespace tmx_2_99_122

P_handle::P_handle(int, const char*) {
    rtParams.reserve(50);
}

P_handle::~P_handle() {
    if (channelMutexReady) {
        pthread_mutex_destroy(&channelMutex);
        channelMutexReady = false;
    }
}
