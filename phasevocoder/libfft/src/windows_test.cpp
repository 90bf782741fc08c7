/*
 * Checks the window tables against a fixture read from disk and against small values, refusals and
 * symmetries that follow from the window definitions. The loader gathers the fixture's text lines
 * into one record per type, length and parameter, and the comparison template runs each record
 * through the double and the float version with all the companion tables requested. The other
 * tests call the C entry points directly with fixed-size or vector buffers. No state passes
 * between tests, so they may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "windows.h"

namespace {

struct Reference {
    int type;
    int n;
    double p;
    // Keyed by table name: w, tw, dw, tdw or ddw. Any other name makes the at() lookup in
    // checkAgainst throw.
    std::map<std::string, std::vector<double>> tables;
};

// The fixture computed with scipy by scripts/generate/pv_window_fixture.py.
std::vector<Reference> loadReferences() {
    // A file that cannot be opened yields an empty list rather than an error here; the count check
    // in the scipy test is what turns that into a failure.
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/windows.txt");
    std::vector<Reference> refs;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        // The classic locale keeps the decimal point a point, whatever locale the process runs
        // under.
        s.imbue(std::locale::classic());
        int type, n;
        double p;
        std::string table;
        s >> type >> n >> p >> table;
        // Only the last record is compared, so the lines of one window must be adjacent: "5 8 3 w
        // ..." followed by "5 8 3 tw ..." fill one record. Comparing p exactly works because equal
        // text parses to equal doubles.
        if (refs.empty() || refs.back().type != type || refs.back().n != n || refs.back().p != p)
            refs.push_back(Reference{type, n, p, {}});
        std::vector<double>& values = refs.back().tables[table];
        double v;
        while (s >> v) values.push_back(v);
    }
    return refs;
}

// A failed ASSERT leaves only this function, so the calling test goes on with its next precision
// or record.
template <class T>
void checkAgainst(const Reference& r, double tolerance) {
    const int n = r.n;
    std::vector<T> w(n), tw(n), dw(n), tdw(n), ddw(n);
    ASSERT_EQ(libfft::window(static_cast<lf_WindowType>(r.type), n, w.data(), static_cast<T>(r.p), tw.data(),
                             dw.data(), tdw.data(), ddw.data()),
              1);
    const std::map<std::string, const std::vector<T>*> ours = {
        {"w", &w}, {"tw", &tw}, {"dw", &dw}, {"tdw", &tdw}, {"ddw", &ddw}};
    for (const auto& [name, expected] : r.tables) {
        ASSERT_EQ(static_cast<int>(expected.size()), n) << name;
        // With a floor of 1 the tolerance is absolute for small tables and relative to the peak
        // for large ones: a peak of 50 at 2e-5 allows an error of 1e-3.
        double scale = 1.0;
        for (double e : expected) scale = std::max(scale, std::fabs(e));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(static_cast<double>((*ours.at(name))[static_cast<std::size_t>(i)]), expected[static_cast<std::size_t>(i)],
                        tolerance * scale)
                << "type " << r.type << " N " << n << " p " << r.p << " " << name << "[" << i << "]";
    }
}

}  // namespace

TEST(WindowTables, EveryTypeOddAndEvenLengthsAgainstScipy) {
    const std::vector<Reference> refs = loadReferences();
    // Without this count an empty fixture would pass, since the loop below would check nothing.
    ASSERT_GE(refs.size(), 140u);
    for (const Reference& r : refs) {
        checkAgainst<double>(r, 1e-11);
        checkAgainst<float>(r, 2e-5);
    }
}

TEST(WindowTables, ExactSmallCases) {
    double w[5];
    ASSERT_EQ(lf_window_d(lf_hanning, 5, w, 0, nullptr, nullptr, nullptr, nullptr), 1);
    const double hann[5] = {0, 0.5, 1, 0.5, 0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], hann[i], 1e-15);

    // Four samples have their centre at 1.5, so the slope is 1/1.5 = 2/3 and sample 1 is 1 -
    // 0.5/1.5 = 2/3.
    float t[4], dt[4];
    ASSERT_EQ(lf_window_f(lf_triangular, 4, t, 0, nullptr, dt, nullptr, nullptr), 1);
    EXPECT_FLOAT_EQ(t[0], 0);
    EXPECT_FLOAT_EQ(t[1], 2.f / 3);
    EXPECT_FLOAT_EQ(t[2], 2.f / 3);
    EXPECT_FLOAT_EQ(t[3], 0);
    EXPECT_FLOAT_EQ(dt[0], 2.f / 3);
    EXPECT_EQ(dt[1], 0.f);
    EXPECT_EQ(dt[2], 0.f);
    // Negative zero compares equal to zero, so only the sign bit can pin the odd symmetry of the
    // derivative here.
    EXPECT_TRUE(std::signbit(dt[2]));
    EXPECT_FLOAT_EQ(dt[3], -2.f / 3);

    double a[9], b[9];
    lf_window_d(lf_nuttall3_30, 9, a, 0, nullptr, nullptr, nullptr, nullptr);
    lf_window_d(lf_nuttall3_30b, 9, b, 0, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]);

    // Kaiser: beta 0 is rectangular; length 2 gives 1/I0(beta) twice.
    double k[6];
    lf_window_d(lf_kaiser, 6, k, 0.0, nullptr, nullptr, nullptr, nullptr);
    for (double v : k) EXPECT_DOUBLE_EQ(v, 1.0);
    lf_window_d(lf_kaiser, 2, k, 4.0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(k[0], 1.0 / std::cyl_bessel_i(0.0, 4.0), 1e-15);
    EXPECT_EQ(k[0], k[1]);
}

TEST(WindowTables, RefusalsLengthsAndOptionalTables) {
    // The sevens are markers: they must survive both the refusals, which return 0, and the empty
    // lengths, which return 1.
    double w[3] = {7, 7, 7};
    EXPECT_EQ(lf_window_d(lf_gauss, 3, w, 0.0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(lf_window_d(18, 3, w, 1.0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(lf_window_d(-1, 3, w, 1.0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(w[0], 7);
    EXPECT_EQ(lf_window_d(lf_hamming, 0, w, 0.0, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(lf_window_d(lf_hamming, -4, w, 0.0, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(w[0], 7);

    // Length 1: the single sample 1 and companion tables 0, for every type.
    for (int type = 0; type < 18; ++type) {
        // The companions start at 9 so that their zeros prove a write. The parameter 2.0 is
        // non-zero because the Gaussian refuses 0.
        double one = 0, tw = 9, dw = 9, tdw = 9, ddw = 9;
        ASSERT_EQ(lf_window_d(type, 1, &one, 2.0, &tw, &dw, &tdw, &ddw), 1) << type;
        EXPECT_EQ(one, 1.0) << type;
        EXPECT_EQ(tw, 0.0);
        EXPECT_EQ(dw, 0.0);
        EXPECT_EQ(tdw, 0.0);
        EXPECT_EQ(ddw, 0.0);
    }

    // Each optional table is written exactly when it is given.
    for (int type : {0, 1, 3, 4, 5, 11}) {
        // Bits 0 to 3 of the mask select tw, dw, tdw and ddw; mask 5 (binary 0101) requests tw and
        // tdw and passes null for the others.
        for (int mask = 0; mask < 16; ++mask) {
            std::vector<double> t[4];
            double* ptr[4];
            for (int j = 0; j < 4; ++j) {
                t[j].assign(8, 42.0);
                ptr[j] = (mask >> j) & 1 ? t[j].data() : nullptr;
            }
            double win[8];
            ASSERT_EQ(lf_window_d(type, 8, win, 3.0, ptr[0], ptr[1], ptr[2], ptr[3]), 1);
            for (int j = 0; j < 4; ++j) {
                bool untouched = true;
                for (double v : t[j]) untouched = untouched && v == 42.0;
                EXPECT_EQ(untouched, !((mask >> j) & 1)) << type << " " << mask << " " << j;
            }
        }
    }
}

TEST(WindowTables, SymmetryOfTheCompanionTables) {
    for (int type = 0; type < 18; ++type) {
        for (int n : {7, 10}) {
            std::vector<double> w(n), tw(n), dw(n), tdw(n), ddw(n);
            lf_window_d(type, n, w.data(), 2.5, tw.data(), dw.data(), tdw.data(), ddw.data());
            for (int i = 0; i < n; ++i) {
                // For 7 samples the middle index 3 mirrors onto itself, which forces tw and dw to
                // vanish there; for 10 samples the centre falls between indices 4 and 5.
                const int j = n - 1 - i;
                EXPECT_NEAR(w[i], w[j], 1e-12) << type;
                EXPECT_NEAR(tw[i], -tw[j], 1e-12) << type;
                EXPECT_NEAR(dw[i], -dw[j], 1e-12) << type;
                EXPECT_NEAR(tdw[i], tdw[j], 1e-12) << type;
                EXPECT_NEAR(ddw[i], ddw[j], 1e-12) << type;
            }
        }
    }
}

TEST(WindowTables, ApplyMultipliesInPlace) {
    float x[3] = {1, 2, 3};
    const float w[3] = {0.5f, 0, 2};
    lf_applyWindow_f(x, w, 3);
    EXPECT_EQ(x[0], 0.5f);
    EXPECT_EQ(x[1], 0.f);
    EXPECT_EQ(x[2], 6.f);
    double y[2] = {1, 1};
    const double v[2] = {3, 4};
    // A length of 0 must leave the ones in place, so that the next call yields 1 x 4 = 4.
    lf_applyWindow_d(y, v, 0);
    EXPECT_EQ(y[0], 1.0);
    lf_applyWindow_d(y, v, 2);
    EXPECT_EQ(y[1], 4.0);
}
