/*
 * Checks f_erf and f_erfinv against tabulated reference values and at their limits. The first test
 * reads the table through loadReferences, bounds the relative errors and records the worst; the
 * second needs no file and pins symmetry, saturation, NaN and the fatal path.
 */
#include "analysis/erf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tmx/exceptions.h"

namespace {

struct Reference {
    std::string function;
    double argument;
    double value;
};

std::vector<Reference> loadReferences() {
    // A file that cannot be opened yields an empty list, which the size assertion in the test
    // turns into a failure.
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/erf.txt");
    std::vector<Reference> refs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // The classic locale keeps the decimal point independent of the global locale.
        fields.imbue(std::locale::classic());
        Reference r;
        fields >> r.function >> r.argument >> r.value;
        refs.push_back(r);
    }
    return refs;
}

}  // namespace

TEST(ErrorFunctions, MatchScipyOverTheirRanges) {
    const std::vector<Reference> refs = loadReferences();
    ASSERT_GT(refs.size(), 300u);
    double worstErf = 0, worstInv = 0;
    for (const Reference& r : refs) {
        const float x = static_cast<float>(r.argument);
        if (r.function == "erf") {
            // The floor of 1e-30 avoids a division by zero for a reference of 0, where practically
            // only an exact result passes.
            const double error = std::fabs(f_erf(x) - r.value) / std::max(std::fabs(r.value), 1e-30);
            worstErf = std::max(worstErf, error);
            EXPECT_LE(error, 4 * FLT_EPSILON) << "erf(" << x << ")";
        } else {
            const double error = std::fabs(f_erfinv(x) - r.value) / std::max(std::fabs(r.value), 1e-30);
            worstInv = std::max(worstInv, error);
            // The rational approximations of the inverse carry about 1e-7 of their own.
            EXPECT_LE(error, 2e-6) << "erfinv(" << x << ")";
        }
    }
    RecordProperty("worstErfRelative", std::to_string(worstErf));
    RecordProperty("worstErfinvRelative", std::to_string(worstInv));
}

TEST(ErrorFunctions, LimitsAndSymmetry) {
    EXPECT_EQ(f_erf(0.0f), 0.0f);
    // The values reach each branch of f_erf: 0.1 and the threshold 0.46875 itself, then 1 and 3.5,
    // then 4.5, and 20 beyond kBig.
    for (float x : {0.1f, 0.46875f, 1.0f, 3.5f, 4.5f, 20.0f})
        EXPECT_EQ(f_erf(-x), -f_erf(x)) << x;
    EXPECT_EQ(f_erf(20.0f), 1.0f);
    EXPECT_EQ(f_erf(INFINITY), 1.0f);
    EXPECT_TRUE(std::isnan(f_erf(NAN)));
    EXPECT_EQ(f_erfinv(0.0f), 0.0f);
    EXPECT_EQ(f_erfinv(1.0f), FLT_MAX);
    EXPECT_EQ(f_erfinv(2.0f), FLT_MAX);
    EXPECT_EQ(f_erfinv(NAN), FLT_MAX);
    EXPECT_LT(f_erfinv(-0.5f), 0.0f);
    // The central formula still accepts -0.7f, its lower end; -0.8f below must throw.
    EXPECT_LT(f_erfinv(-0.7f), 0.0f);
    try {
        f_erfinv(-0.8f);
        FAIL();
    } catch (const tmx_2_99_122::KernelExit& e) {
        EXPECT_EQ(e.getCode(), -42);
        EXPECT_STREQ(e.what(), "erfinv not defined for negative confidence");
    }
}
