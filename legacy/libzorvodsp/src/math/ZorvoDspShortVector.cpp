/*
 * Implements the flag operations with standard algorithms and the guarded resize.
 */
#include "math/ZorvoDspShortVector.h"

#include <algorithm>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

std::int32_t ShortVector::CountNotOne() const {
    return static_cast<std::int32_t>(std::count_if(begin(), end(), [](std::int16_t v) { return v != 1; }));
}

void ShortVector::Fill(std::uint8_t value) { std::fill(begin(), end(), static_cast<std::int16_t>(value)); }

void ShortVector::Resize(std::uint32_t count) {
    // Binds to the base class, so ResizeOrThrow is given a plain std::vector and not a
    // ShortVector.
    std::vector<std::int16_t>& self = *this;
    ResizeOrThrow(self, count);
}

}  // namespace zorvodsp
}  // namespace legacy
