#pragma once
// Small value types of the container library: complex values, byte-sized booleans and index
// ranges.

#include <complex>
#include <cstdint>

namespace zorevi {

template <class T>
using cplx = std::complex<T>;

// A boolean stored in one byte, so that a vector of flags is a plain byte array (unlike
// std::vector<bool>) and can be viewed, copied and swapped like any other vector.
struct BoolEl {
    std::uint8_t value = 0;
    BoolEl() = default;
    BoolEl(bool b) : value(b ? 1 : 0) {}
    operator bool() const { return value != 0; }
    BoolEl& operator=(bool b) {
        value = b ? 1 : 0;
        return *this;
    }
};
static_assert(sizeof(BoolEl) == 1);

// The half-open index range [start, end) of a container.
struct Range {
    int start = 0;
    int end = 0;
    Range() = default;
    Range(int s, int e) : start(s), end(e) {}
    int size() const { return end > start ? end - start : 0; }
    bool operator==(const Range&) const = default;
};

// Empty tags that choose between the scalar (false_tag) and the vectorised (true_tag) form of a
// per-bin routine at compile time.
struct false_tag {};
struct true_tag {};

}  // namespace zorevi
