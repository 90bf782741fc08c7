// libFuzzer target: parameter files read line by line and number by number, and parameter texts
// bound by the real-time parameter handler (slots, constants).
#include <cstdint>
#include <cstdio>
#include <string>

#include "params/parameter_handler.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return 0;
    int kind = 0;
    while (const char* line = next_line(f)) {
        const char* cursor = line;
        try {
            for (int i = 0; i < 64; ++i) {
                double d;
                float x;
                int n;
                void* out = kind == 0 ? static_cast<void*>(&x) : kind == 1 ? static_cast<void*>(&n) : &d;
                if (!next_number(&cursor, out, static_cast<num_type>(kind), false)) break;
                kind = (kind + 1) % 3;
            }
        } catch (const tmx_2_99_122::TMXError&) {
        }
    }
    std::fclose(f);
    // The whole input as a parameter text that is a slot or a number (files are fuzzed elsewhere).
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find_first_not_of("@ 0123456789.eE+-") == std::string::npos) {
        try {
            tmx_2_99_122::ParameterHandler<false> h(text);
            tmx_2_99_122::ParameterHandler<false>::RtVector rt;
            h.init_from_local(rt, 1, 0.5f);
            h(0.0, rt);
        } catch (const tmx_2_99_122::TMXError&) {
        }
    }
    return 0;
}
