#pragma once
// The two element-wise expressions the envelope code assigns to vectors: a complex constant
// followed by complex numbers built from a real operand and a constant imaginary part (the packed
// half spectrum of a real, even spectrum), and the product of two real operands (a liftered
// cepstrum). Each holds pointers into its operands, which must outlive it, and the shape of the
// whole expression, so that an assignment can refuse one shaped as a matrix.

#include <algorithm>

#include "zorevi/matrix.h"
#include "zorevi/types.h"

namespace zorevi::expr {

// rows × cols of an operand or expression; a vector is n × 1 (column) or 1 × n (row).
struct Shape {
    int rows = 0;
    int cols = 0;
    bool is2d() const { return rows > 1 && cols > 1; }
    int count() const { return rows * cols; }
    bool operator==(const Shape&) const = default;
};

// A real operand read at a stride: any vector or view (oriented by its column byte) or a
// matrix (row-major).
struct RealOperand {
    const float* data = nullptr;
    int stride = 1;
    Shape shape;

    RealOperand() = default;
    template <class V>
    RealOperand(const V& v) : data(v.data()), shape(v.isColumn() ? Shape{v.size(), 1} : Shape{1, v.size()}) {
        if constexpr (requires { v.stride(); }) stride = v.stride();
    }
    RealOperand(const Container::ZorEVIMatrix<float>& m) : data(m.data()), shape{m.rows(), m.cols()} {}

    int size() const { return shape.count(); }
    float operator[](int k) const { return data[static_cast<long>(k) * stride]; }
};

// head, then (re[k], imag) for every element of re. It has the orientation of re, one longer.
class ComplexHeadThenReal {
public:
    ComplexHeadThenReal(cplx<float> head, RealOperand re, float imag) : mHead(head), mRe(re), mImag(imag) {}

    int size() const { return 1 + mRe.size(); }
    Shape shape() const {
        const Shape s = mRe.shape;
        if (s.is2d()) return s;
        return s.rows > 1 ? Shape{s.rows + 1, 1} : Shape{1, s.cols + 1};
    }
    cplx<float> operator[](int k) const { return k == 0 ? mHead : cplx<float>(mRe[k - 1], mImag); }

    // dst[0 .. length) = re, im of every element in turn, then zeros (an odd length ends on a real
    // part).
    void write(float* dst, int length) const {
        const int n = size();
        int v = 0;
        for (int k = 0; k < n && v < length; ++k) {
            const cplx<float> c = (*this)[k];
            dst[v++] = c.real();
            if (v < length) dst[v++] = c.imag();
        }
        std::fill(dst + v, dst + std::max(v, length), 0.0f);
    }

private:
    cplx<float> mHead;
    RealOperand mRe;
    float mImag;
};

// a[k]·b[k] over the shorter of the two operands (single precision); the shape is that of a,
// cut to the common length when a is a vector.
class RealProduct {
public:
    RealProduct(RealOperand a, RealOperand b) : mA(a), mB(b) {}

    int size() const { return std::min(mA.size(), mB.size()); }
    Shape shape() const {
        if (mA.shape.is2d() || mB.shape.is2d()) return mA.shape.is2d() ? mA.shape : mB.shape;
        return mA.shape.rows > 1 ? Shape{size(), 1} : Shape{1, size()};
    }
    float operator[](int k) const { return mA[k] * mB[k]; }

    // dst[0 .. length) = the products in turn, then zeros.
    void write(float* dst, int length) const {
        const int n = std::min(size(), length);
        for (int k = 0; k < n; ++k) dst[k] = (*this)[k];
        std::fill(dst + std::max(n, 0), dst + std::max(n, length), 0.0f);
    }

private:
    RealOperand mA;
    RealOperand mB;
};

}  // namespace zorevi::expr
