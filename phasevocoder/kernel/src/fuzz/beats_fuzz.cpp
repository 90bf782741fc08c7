// libFuzzer target: beat-position files of the transient detection ("-td_beatpos"). A bad file
// gets its status; nothing may crash, leak or read outside a buffer, and the times read are
// always finite and increasing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analyser/beat_times.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<double> times;
    parseBeatTimes(in, times);
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && !(times[i] > times[i - 1]))) std::abort();
    return 0;
}
