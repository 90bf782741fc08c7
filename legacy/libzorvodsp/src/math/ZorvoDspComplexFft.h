#pragma once
// Inverse DFT of one fixed power-of-two size on interleaved complex floats:
// out[n] = (1/N) sum_k in[k] exp(+2 pi i k n / N). Tables and the work buffer are made at
// construction; Inverse allocates nothing. One transform at a time per object.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"

namespace legacy {
namespace zorvodsp {

class ComplexFft {
public:
    // size: N, a power of two (other sizes are not detected and give wrong output).
    explicit ComplexFft(uint32_t size);

    uint32_t GetSize() const { return size_; }
    // out and in hold N values and may be the same array; returns 2N (the floats written).
    uint32_t Inverse(Complex<float>* out, const Complex<float>* in);
    uint32_t Inverse(Complex<float>* data) { return Inverse(data, data); }  // in place

private:
    uint32_t size_;
    std::vector<uint32_t> bitReversal_;
    std::vector<Complex<float>> twiddles_;  // exp(+2 pi i k / N), k < N/2
    std::vector<Complex<float>> data_;
};

}  // namespace zorvodsp
}  // namespace legacy
