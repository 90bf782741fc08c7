// libFuzzer target of the binaural panners' SDIF HRTF set loader over the older SDIF build: the
// input is read as an ".hrtf" set and as a ".near" compensation set, then the direct panner takes
// it. A load either fills its set or throws the library exception; nothing may crash, hang or
// allocate more than the file's own size allows.
#include <cstddef>
#include <cstdint>

#include "VortaHrtfFuzzFile.h"
#include "hrtf/VortaHrtf.h"
#include "math/ZorvoDspExceptions.h"
#include "pan/VortaBinauralPanners.h"
#include "sdif/libsdif/ZorvoDspSdifLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HrtfFuzzFile hrtf("hrtf");
    static HrtfFuzzFile near("near");
    static legacy::Vorta::BinauralPanningDirect* const panner = new legacy::Vorta::BinauralPanningDirect(1, 2);
    legacy::SdifGenInitCond("");
    legacy::gSdifErrorOutputEnabled.store(0);
    const std::string path = hrtf.Fill(data, size);
    if (!path.empty()) {
        try {
            legacy::Vorta::Hrtf set(path);
            for (const legacy::Vorta::HrtfPoint& p : set.GetPoints()) (void)set.GetNearestHrtfPoint(p.GetPosition());
            if (panner->LoadHrtfFromFile(path)) panner->LoadHrtfFromFile("");
        } catch (const legacy::zorvodsp::Exception&) {
        }
    }
    const std::string compensation = near.Fill(data, size);
    if (!compensation.empty()) {
        try {
            legacy::Vorta::NearfieldCompensationFilters set(compensation);
        } catch (const legacy::zorvodsp::Exception&) {
        }
    }
    legacy::gSdifErrorOutputEnabled.store(1);
    return 0;
}
