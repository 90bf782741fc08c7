// libFuzzer target of the colour-text parser: any text gives a colour, never a read past its end.
#include <cstddef>
#include <cstdint>

#include "colours/ZorvoDspColorRGB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    const ColorRGB colour{String(reinterpret_cast<const char*>(data), static_cast<int>(size))};
    return colour.red > 2.0f ? 1 : 0;
}
