#pragma once
// One signed 16-bit flag per record of a list: the panners mark with 1 the records to drop, then
// keep those whose flag is not 1. Main thread; no locking.

#include <cstdint>
#include <vector>

namespace legacy {
namespace zorvodsp {

class ShortVector : public std::vector<std::int16_t> {
public:
    using std::vector<std::int16_t>::vector;

    // The entries that are not exactly 1.
    std::int32_t CountNotOne() const;
    // Every entry becomes the value widened without sign (0 to 255).
    void Fill(std::uint8_t value);
    // Entries that fit stay, new ones are 0; a failure throws the library exception and leaves
    // the vector as it was.
    void Resize(std::uint32_t count);
};

}  // namespace zorvodsp
}  // namespace legacy
