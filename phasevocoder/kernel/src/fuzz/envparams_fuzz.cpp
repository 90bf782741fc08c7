// libFuzzer target: envelope manipulation parameter files (warping pairs and scaling triples),
// read forward and backward in time, and real-time slot references.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "envelope/env_params.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {

template <class Set>
void readAtTimes(const char* path) {
    try {
        tmx_internal::EnvManipParamsBase<Set> params(nullptr, 0);
        params.fct_init(path, true);
        const FrameHeader header(true);
        for (double t : {0.0, 0.5, 1.0, 3.0, 1e6, -1.0, 2.0, 2.0}) params.fct_interpol(header, t);
    } catch (const tmx_2_99_122::TMXError&) {
    } catch (const zorevi::error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    static const std::string path = "/tmp/pvkernel-envparams-fuzz-" + std::to_string(::getpid()) + ".txt";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static const int removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    readAtTimes<tmx_internal::FBpf_Distortion>(path.c_str());
    readAtTimes<tmx_internal::FBpf_DynScale>(path.c_str());
    // The input as a parameter text: a slot reference enlarges the real-time values.
    std::string text(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    if (!text.empty() && text.front() == '@' && text.find('\0') == std::string::npos) {
        try {
            zorevi::Container::ZorEVIVector<double> rt;
            tmx_internal::EnvManipParamsBase<tmx_internal::FBpf_Distortion> slot(&rt, 0);
            slot.fct_init(text.c_str(), false);
        } catch (const tmx_2_99_122::TMXError&) {
        }
    }
    return 0;
}
