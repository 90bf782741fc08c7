/*
 * Pins the exact text form of vectors, integer powers with the detaching reset, and weighted
 * complex products, each on a few elements.
 */
#include "zorevi/helpers.h"

#include <gtest/gtest.h>

#include <complex>
#include <sstream>

using zorevi::Container::ZorEVIVector;
using zorevi::Container::ZorEVIVectorAR;

TEST(ZoreviHelpers, TextFormOfVectors) {
    auto text = [](const auto& v) {
        std::ostringstream out;
        zorevi::Container::print_all_elements(out, v);
        return out.str();
    };
    ZorEVIVector<double> row{1, 2, 3};
    row.setColumn(false);
    EXPECT_EQ(text(row), "1x3\n[1, 2, 3]\n");
    ZorEVIVector<double> column{1, 2};
    EXPECT_EQ(text(column), "2x1\n[1;\n2]\n");
    ZorEVIVector<double> empty;
    // As a row the empty vector prints 1x0; left a column it would print 0x1.
    empty.setColumn(false);
    EXPECT_EQ(text(empty), "1x0\n[]\n");
    ZorEVIVectorAR<int, 3> fixed;
    fixed.push_back(4);
    fixed.push_back(-5);
    EXPECT_EQ(text(fixed), "2x1\n[4;\n-5]\n");
    // The zero element comes out as the blank in "a b", and row orientation keeps line ends out.
    ZorEVIVector<double> chars{'a', 0, 'b'};
    chars.setCharFlag(1);
    chars.setColumn(false);
    EXPECT_EQ(text(chars), "a b");
}

TEST(ZoreviHelpers, IntegerPowerAndReset) {
    ZorEVIVector<float> x{2.0f, -3.0f};
    x.setColumn(false);
    ZorEVIVector<float> y;
    // For n = 5 (binary 101) the base runs 2, 4, 16 and the result takes 2 · 16 = 32; n = -2
    // starts from 1/2 and squares it to 0.25.
    struct Case {
        int n;
        float a, b;
    } cases[] = {{-2, 0.25f, 1.0f / 9.0f}, {0, 1, 1}, {1, 2, -3}, {3, 8, -27}, {5, 32, -243}};
    for (const Case& c : cases) {
        zorevi::Container::op_element_with_size_adjust(y, x, c.n);
        ASSERT_EQ(y.size(), 2);
        EXPECT_FLOAT_EQ(y[0], c.a) << c.n;
        EXPECT_FLOAT_EQ(y[1], c.b) << c.n;
        EXPECT_FALSE(y.isColumn());
    }
    zorevi::Container::reinit(y);
    EXPECT_EQ(y.size(), 0);
    EXPECT_EQ(y.capacity(), 0);
}

TEST(ZoreviHelpers, WeightedComplexProducts) {
    ZorEVIVector<float> w{1.0f, 2.0f};
    ZorEVIVector<std::complex<double>> s{{1.0, 1.0}, {0.5, -1.0}, {3.0, 0.0}};
    // Filled with 9s so that the zeros expected at the end prove those entries were overwritten.
    ZorEVIVector<std::complex<double>> out(4, {9.0, 9.0});
    zorevi::sig_proc::hh::assign_to_complex(4, w, s, 2.0, out);
    EXPECT_EQ(out[0], std::complex<double>(2.0, 2.0));
    EXPECT_EQ(out[1], std::complex<double>(2.0, -4.0));
    // The spectrum has a third value but the weights do not, so this entry is 0.
    EXPECT_EQ(out[2], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(out[3], std::complex<double>(0.0, 0.0));
}
