/*
 * Checks SWindow from names to finished tables, with short windows whose values can be worked out
 * by hand. Fatal errors and thrown ones are both caught by errorText and compared as text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "window/tmx_window.h"

namespace {
template <class F>
std::string errorText(F f) {
    try {
        f();
    } catch (const tmx_2_99_122::TMXError& e) {
        return e.what();
    }
    return "(none)";
}
}  // namespace

TEST(KernelWindows, NamesAndTypes) {
    const std::pair<const char*, int> names[] = {{"hanning", 2}, {"hamming", 3}, {"blackman", 6}, {"rectangle", 0},
                                                 {"rect", 0}, {"rectangular", 0}, {"triangle", 1}, {"triangular", 1},
                                                 {"exactblackman", 7}, {"kaiser", 5}, {"Hanning", -1},
                                                 {"gauss", -1}, {"", -1}};
    for (const auto& [name, type] : names) EXPECT_EQ(SWindow::getWindowType(name), type) << name;
    // The first type has a null place in the name table; the second lies outside the range 0 to 7.
    EXPECT_EQ(SWindow::getWindowName(lf_gauss), nullptr);
    EXPECT_EQ(SWindow::getWindowName(lf_nuttall3_30), nullptr);
    EXPECT_STREQ(SWindow::getWindowName(lf_exactblackman), "exactblackman");

    SWindow w;
    EXPECT_STREQ(w.mName, "hanning");
    float p = 0;
    EXPECT_EQ(w.getSDIFWindowTypeID(p), 200);
    EXPECT_EQ(p, 1.f);
    // An alias selects the type, but the canonical name is stored. The 1 left in p by the hanning
    // case must be replaced by -1.
    w.init("rect");
    EXPECT_STREQ(w.mName, "rectangular");
    EXPECT_EQ(w.getSDIFWindowTypeID(p), 0);
    EXPECT_EQ(p, -1.f);
    w.init("kaiser", 8, 5.f);
    EXPECT_EQ(w.getSDIFWindowTypeID(p), 600);
    EXPECT_EQ(p, 5.f);

    tmx_internal::l_quiet = 1;
    EXPECT_EQ(errorText([&] { w.init(static_cast<const char*>(nullptr)); }), "window:string_zero");
    EXPECT_EQ(errorText([&] { w.init("gauss"); }), "window:unknown");
    // Put back because the setting outlives this test.
    tmx_internal::l_quiet = 0;
}

TEST(KernelWindows, BuildsTablesAndFactors) {
    SWindow w;
    EXPECT_THROW(w.normfact(), tmx_2_99_122::InternalError);
    EXPECT_EQ(errorText([&] { w.normfactEnergy(); }),
              "Tramel::InternalError::SWindow::normfactEnergy::window normalization factor is not initialized\n");
    w.init("hanning", 5, 0.f);
    const float hann[5] = {0, 0.5f, 1, 0.5f, 0};
    ASSERT_EQ(w.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w.mWindow[i], hann[i], 1e-7f);
    EXPECT_EQ(w.mCenter, 2.0);
    // The window sums to 0.5 + 1 + 0.5 = 2, giving 1/2; its squares sum to 0.25 + 1 + 0.25 = 1.5.
    EXPECT_FLOAT_EQ(w.mNormFact, 0.5f);
    EXPECT_FLOAT_EQ(w.mNormFactEnergy, 1.f / 1.5f);
    EXPECT_FLOAT_EQ(w.normfact(), 1.f);
    EXPECT_FLOAT_EQ(w.normfactEnergy(), 4.f / 1.5f);
    // Sample 1 lies one step before the centre 2, so its time weight is -1 and the product is -1 *
    // 0.5.
    EXPECT_NEAR(w.mTimeWindow[1], -0.5f, 1e-7f);
    // The slope of 0.5 - 0.5 cos(2 pi i / 4) at i = 1, where the sine is 1.
    EXPECT_NEAR(w.mDerivWindow[1], 0.5f * 2 * static_cast<float>(M_PI) / 4, 1e-6f);

    float x[5] = {1, 1, 1, 1, 1}, sq[5], s[5];
    w.applyAndSquare(x, sq);
    w.sqr(s);
    for (int i = 0; i < 5; ++i) {
        // The input is all ones, so the product is the window itself.
        EXPECT_EQ(x[i], w.mWindow[i]);
        EXPECT_EQ(sq[i], s[i]);
    }

    // A copy owns its tables.
    SWindow copy(w);
    copy.mWindow[2] = 7.f;
    EXPECT_NEAR(w.mWindow[2], 1.f, 1e-7f);

    // Selecting a type keeps the tables until the next build.
    w.init("hamming");
    EXPECT_EQ(w.mType, lf_hamming);
    // The first sample tells the two types apart: 0 for hanning, 0.08 for hamming.
    EXPECT_NEAR(w.mWindow[0], 0.f, 1e-7f);
    w.init(3, 0.f);
    EXPECT_NEAR(w.mWindow[0], 0.08f, 1e-6f);

    SWindow k;
    k.init("kaiser", 6, 0.f);
    // With parameter 0 the Kaiser window is flat.
    for (float v : k.mWindow) EXPECT_EQ(v, 1.f);

    SWindow r;
    EXPECT_EQ(errorText([&] { r.init("rectangular", 0, 0.f); }), "Tramel::InternalError::SWindow::init::sum of window is zero\n");
    SWindow one;
    one.init("hanning", 1, 0.f);
    // A single point is 1 and not 0, so the sum does not vanish and the factor is 2 / 1.
    EXPECT_EQ(one.mWindow[0], 1.f);
    EXPECT_FLOAT_EQ(one.normfact(), 2.f);
}
