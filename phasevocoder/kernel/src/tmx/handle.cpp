/*
 * Implements moving of PartPatch, the handle's real-time parameters and the search for the host's
 * folder. In the parameter vector NaN stands for "not set": mergeRtParams relies on it to tell
 * free places from taken ones, while setRtParams simply overwrites.
 */
#include "tmx/handle.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tmx_2_99_122 {

// Written by hand because the atomic head cannot be moved. Its value is copied with relaxed order,
// which synchronises nothing, so no other thread may be using either object during the move.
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
    // Destroying a mutex that was not initialised is undefined, hence the flag.
    if (channelMutexReady) {
        pthread_mutex_destroy(&channelMutex);
        channelMutexReady = false;
    }
}

// Takes over the set values and refuses to change one already set to something else. {1, NaN}
// merged with {NaN, 2, 3} gives {1, 2, 3}; a 5 in the first place would throw.
void P_handle::mergeRtParams(const zorevi::Container::ZorEVIVectorDC<double>& values) {
    if (rtParams.size() < values.size()) {
        const int old = rtParams.size();
        rtParams.resize(values.size());
        // New places must start as NaN, or the loop below would take their content for an earlier
        // setting.
        for (int i = old; i < values.size(); ++i) rtParams[i] = std::numeric_limits<double>::quiet_NaN();
    }
    for (int i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i])) continue;
        if (!std::isnan(rtParams[i]) && rtParams[i] != values[i])
            throw tmx_2_99_122::InternalError("Conflict between real-time parameters settings\n", -1);
        rtParams[i] = values[i];
    }
}

std::uint32_t P_handle::frameContentMask(int track) const {
    return track == 0 || track == 1 ? preFftRequest[track] : 0u;
}

namespace tmx_2_99_122 {
void setRtParams(P_handle* handle, const zorevi::Container::ZorEVIVectorDC<double>& values) {
    if (!handle) return;
    // The vector does not grow here: three values for two places set the first two. NaN is copied
    // like any other value.
    const int n = std::min(values.size(), handle->rtParams.size());
    for (int i = 0; i < n; ++i) handle->rtParams[i] = values[i];
}

int getRtParamsSize(const P_handle* handle) {
    return handle ? handle->rtParams.size() : 0;
}
}  // namespace tmx_2_99_122

namespace tmx_internal {
// Joins the folder of the running executable with the last part of argv0 and resolves links. For
// /opt/app/bin/host started as ./host the folder is "/opt/app/bin/", with the final slash.
bool getExePath(const char* argv0, std::string& folder) {
    // The host's own location stands for its bundle path.
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    std::string bundle(exe);
    bundle.erase(bundle.rfind('/') + 1);
    const char* name = argv0 ? std::strrchr(argv0, '/') : nullptr;
    bundle += name ? name + 1 : (argv0 ? argv0 : "");
    char resolved[PATH_MAX];
    // realpath fails when the composed path does not exist; folder is then left unchanged.
    if (!realpath(bundle.c_str(), resolved)) return false;
    std::string path(resolved);
    folder = path.substr(0, path.rfind('/') + 1);
    return true;
}
}  // namespace tmx_internal
