// libFuzzer target: break-point files, read by the break-point functions (text), the plain
// interface (text or raw floats, detected) and the real-time parameter handler. A bad file gets
// the reader's error; nothing may crash, leak or read outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brkpoint/bpf.h"
#include "brkpoint/bpf_plain.h"
#include "params/parameter_handler.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    static const std::string path = "/tmp/pvkernel-fuzz-bpf-" + std::to_string(::getpid()) + ".txt";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static const int removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    try {
        BPF bpf;
        bpf.init(path.c_str());
        for (double t : {-1.0, 0.0, 0.5, 1e3, 1e300}) {
            bpf(t, true);
            bpf(t, false);
        }
        BPF other;
        other.push_back(0.5, 2.0);
        bpf += other;
        bpf *= other;
        bpf.removeUpTo(0.25);
        bpf(0.3, false);
    } catch (const tmx_2_99_122::TMXError&) {
    }
    try {
        MBPF m;
        m.initFromFileOrConst(path.c_str());
        m.interpolate_max_nz(0, 0.0, 1.0);
        m.getVal(0, 0.5);
    } catch (const tmx_2_99_122::TMXError&) {
    }
    BPFFormat format;
    if (BreakPoint* list = bpf_LoadBreakPoint2(path.c_str(), &format, 0)) {
        if (list->count > 0) {
            bpf_EvalBreakPoint(list, 0.5f);
            bpf_EvalBreakPointForceZeros(list, 0.5f);
            bpf_EvalMeanBreakPoint(list, 0.f, 1.f);
            bpf_AddBreakPoint(list, 0.25f, 1.f);
            bpf_ExtractBreakPoint(list, 0.25f);
        }
        bpf_FreeBreakPoint(list);
    }
    try {
        tmx_2_99_122::ParameterHandler<true> h(path);
        tmx_2_99_122::ParameterHandler<true>::RtVector rt;
        h.init_from_local(rt, 1, 0.f);
        h(0.5, rt);
        h(0.1, rt);
    } catch (const tmx_2_99_122::TMXError&) {
    }
    return 0;
}
