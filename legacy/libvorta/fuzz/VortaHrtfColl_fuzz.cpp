// libFuzzer target of the binaural panners' coll HRTF set loader: the input is read as a Max coll
// text file on the 710-point grid. A load either fills its set or throws the library exception;
// nothing may crash or hang.
#include <cstddef>
#include <cstdint>

#include "VortaHrtfFuzzFile.h"
#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HrtfFuzzFile coll("coll");
    const std::string path = coll.Fill(data, size);
    if (path.empty()) return 0;
    try {
        legacy::Vorta::Hrtf set(path);
        (void)set.GetNearestHrtfPoint(legacy::zorvodsp::Point3::Cartesian(0.0f, 1.0f, 0.0f));
    } catch (const legacy::zorvodsp::Exception&) {
    }
    return 0;
}
