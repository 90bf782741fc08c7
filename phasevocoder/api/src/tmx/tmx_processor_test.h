#pragma once
// Helpers of the processor tests: a processor owned by a pointer that deinitialises it, the
// configuration behind its handle, the last-error text, and the kernel started from a written
// argument vector.

#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/tmx_interface.h"
#include "tmx/tmxmain.h"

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

// Starts the kernel in library mode from the words (the program name first) and stops it; the
// kernel's error text, or "(none)", and the length of its real-time parameter vector.
inline std::string kernelAccepts(const std::vector<std::string>& words, int* rtSize = nullptr) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    try {
        Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
        if (!g) return "no instance";
        if (rtSize) *rtSize = static_cast<int>(g->rtParams.size());
        tmx_2_99_122::shutdownInstance(g);
    } catch (const tmx_2_99_122::TMXError& e) {
        return e.what();
    }
    return "(none)";
}

}  // namespace pvapitest
