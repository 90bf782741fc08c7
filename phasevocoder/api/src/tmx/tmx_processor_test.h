#pragma once
// Helpers of the processor tests: a processor owned by a pointer that deinitialises it, the
// configuration behind its handle, and the last-error text.

#include <memory>
#include <string>

#include "tmx/tmx_interface.h"

namespace pvapitest {

struct ProcessorDeinit {
    void operator()(TMX_handleS* h) const { tmx_deinit(h); }
};
using Processor = std::unique_ptr<TMX_handleS, ProcessorDeinit>;

inline tmx_2_99_122::TMXConfigInfo& processorInfo(const Processor& p) {
    return *static_cast<tmx_2_99_122::TMXConfigInfo*>(p.get());
}

// The last-error text, or "" when there is none.
inline std::string lastError() {
    char text[512];
    return tmx_2_99_122::getErrorMessage(text, sizeof text) ? text : "";
}

}  // namespace pvapitest
