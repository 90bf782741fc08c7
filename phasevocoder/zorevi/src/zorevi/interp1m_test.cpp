/*
 * Checks interp1m, piecewise linear interpolation of the points (xin, yin) at the queries xout,
 * against small tables worked out by hand. The cases go from plain values through very narrow
 * intervals to strided views and rejected input. An output vector is reused from call to call and
 * must take the number of queries as its size, whereas a view keeps the size it has.
 */
#include "zorevi/interp1m.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zorevi/vector.h"
#include "zorevi/views.h"

namespace {

using zorevi::base_algo::interp1m;
using zorevi::Container::VectorSlice;
using zorevi::Container::ZorEVIVector;

template <class T>
ZorEVIVector<T> vec(std::initializer_list<T> v) {
    return ZorEVIVector<T>(v);
}

// An index range times a bin width, evaluated element by element.
struct ScaledRange {
    int count;
    float step;
    int size() const { return count; }
    float operator[](int i) const { return static_cast<float>(i) * step; }
};

TEST(Interp1m, HoldsTheEndsAndInterpolates) {
    auto xin = vec<float>({0, 1, 2});
    auto yin = vec<float>({0, 10, 20});
    auto xout = vec<float>({-1, 0, 0.5f, 2, 3});
    ZorEVIVector<float> y;
    interp1m(xin, yin, xout, y);
    EXPECT_EQ(std::vector<float>(y.begin(), y.end()), (std::vector<float>{0, 0, 5, 20, 20}));

    // Integer abscissae, an expression for the queries, repeated queries in one interval.
    auto xi = vec<int>({0, 4, 8});
    auto yi = vec<float>({1, 5, -3});
    interp1m(xi, yi, ScaledRange{6, 1.5f}, y);
    // The queries are 0, 1.5, 3, 4.5, 6 and 7.5. For example 4.5 lies in [4, 8], which gives 5 - 8
    // * 0.5 / 4 = 4.
    const float want[] = {1, 2.5f, 4, 4, 1, -2};
    ASSERT_EQ(y.size(), 6);
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(y[j], want[j]) << j;

    // At every input abscissa the input ordinate.
    interp1m(xi, yi, xi, y);
    EXPECT_EQ(y, yi);
}

TEST(Interp1m, NarrowIntervalsTakeTheLeftPoint) {
    const float next = std::nextafter(1.0f, 2.0f);
    auto xin = vec<float>({0, 1, next, 3});
    auto yin = vec<float>({0, 5, 9, 9});
    auto xout = vec<float>({next});
    ZorEVIVector<float> y;
    // The query equals the third abscissa, but the interval before it is one float step wide, so
    // the result is its left ordinate 5 and not 9.
    interp1m(xin, yin, xout, y);
    EXPECT_EQ(y[0], 5.0f);
    auto xi = vec<int>({0, 2, 2, 4});
    auto xq = vec<int>({2, 3});
    interp1m(xi, yin, xq, y);
    EXPECT_EQ(y[0], 5.0f);
    EXPECT_EQ(y[1], 9.0f);
}

TEST(Interp1m, ViewsAndChecks) {
    auto yin = vec<float>({7});
    auto xin = vec<float>({3});
    auto xout = vec<float>({1, 2});
    std::vector<float> storage(10, -1);
    // Five elements at stride 2 cover storage indices 0, 2, 4, 6 and 8.
    VectorSlice<float> view(storage.data(), 5, 2);
    interp1m(xin, yin, xout, view); // one point: the whole view
    for (int i = 0; i < 5; ++i) EXPECT_EQ(view[i], 7.0f);

    auto xin2 = vec<float>({0, 1});
    auto yin2 = vec<float>({0, 1});
    std::fill(storage.begin(), storage.end(), -1.0f);
    interp1m(xin2, yin2, xout, view); // two points: the first m values only
    EXPECT_EQ(view[0], 1.0f);
    EXPECT_EQ(view[1], 1.0f);
    EXPECT_EQ(view[2], -1.0f);

    ZorEVIVector<float> empty, untouched = vec<float>({4, 4});
    // No points are accepted as long as there are no queries either; the output then keeps its
    // size.
    interp1m(empty, empty, empty, untouched);
    EXPECT_EQ(untouched.size(), 2);

    // A view cannot grow, so room for one value is too little for two queries.
    VectorSlice<float> small(storage.data(), 1, 1);
    EXPECT_THROW(interp1m(xin2, yin2, xout, small), zorevi::error);
    try {
        interp1m(xin2, yin, xout, untouched);
        ADD_FAILURE();
    } catch (const zorevi::error& e) {
        EXPECT_STREQ(e.what(), "interp1m: sizes of input containers xin and yin do not match!\n");
    }
    try {
        interp1m(empty, empty, xout, untouched);
        ADD_FAILURE();
    } catch (const zorevi::error& e) {
        EXPECT_STREQ(e.what(), "interp1m: nothing to interpolate, input containers xin is empty!\n");
    }
}

}  // namespace
