/*
 * Checks size, shape, elements and writes of both expressions on small operands with hand-worked
 * results. Output buffers start at 99, so the zeros after the last element must come from write
 * itself.
 */
#include "zorevi/expressions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using zorevi::cplx;
using zorevi::Container::VectorSlice;
using zorevi::Container::ZorEVIMatrix;
using zorevi::Container::ZorEVIVector;
using zorevi::expr::ComplexHeadThenReal;
using zorevi::expr::RealProduct;
using zorevi::expr::Shape;

// Elements, shape and the interleaved write: zeros once exhausted, an odd length ending on a real
// part, a strided operand read at its stride.
TEST(ZoreviExpressions, ComplexHeadThenReal)
{
    ZorEVIVector<float> re = {1, 2, 3};
    const ComplexHeadThenReal e({7, 8}, re, -1);
    EXPECT_EQ(e.size(), 4);
    EXPECT_EQ(e.shape(), (Shape{4, 1}));
    EXPECT_EQ(e[0], cplx<float>(7, 8));
    EXPECT_EQ(e[2], cplx<float>(2, -1));
    std::vector<float> out(11, 99);
    e.write(out.data(), 11);
    EXPECT_EQ(out, (std::vector<float>{7, 8, 1, -1, 2, -1, 3, -1, 0, 0, 0}));
    // Five floats hold 7, 8, 1, -1 and the real part 2; index 5 still has the -1 of the longer
    // write before.
    e.write(out.data(), 5);
    EXPECT_EQ(out[4], 2.0f);
    EXPECT_EQ(out[5], -1.0f); // untouched past the length

    std::vector<float> storage = {1, 10, 2, 20, 3, 30};
    // Stride 2 picks 1, 2, 3 and skips the tens; the false makes it a row, hence the 1 × 4 shape
    // below.
    VectorSlice<float> odd(storage.data(), 3, 2, false);
    const ComplexHeadThenReal row({0, 0}, odd, 5);
    EXPECT_EQ(row.shape(), (Shape{1, 4}));
    std::vector<float> got(8);
    row.write(got.data(), 8);
    EXPECT_EQ(got, (std::vector<float>{0, 0, 1, 5, 2, 5, 3, 5}));

    ZorEVIMatrix<float> m(2, 3);
    EXPECT_TRUE(ComplexHeadThenReal({0, 0}, m, 0).shape().is2d());
}

TEST(ZoreviExpressions, RealProduct)
{
    ZorEVIVector<float> a = {1, 2, 3, 4};
    ZorEVIVector<float> b = {0.5f, -1, 2};
    const RealProduct p(a, b);
    // The shorter operand decides: the 4 in a has no partner and is dropped.
    EXPECT_EQ(p.size(), 3);
    EXPECT_EQ(p.shape(), (Shape{3, 1}));
    std::vector<float> out(6, 99);
    p.write(out.data(), 6);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -2, 6, 0, 0, 0}));
    // Only two products are written, so the 6 is left from the first write.
    p.write(out.data(), 2);
    EXPECT_EQ(out[2], 6.0f);
    ZorEVIMatrix<float> m(2, 2);
    EXPECT_TRUE(RealProduct(m, a).shape().is2d());
}

} // namespace
