/*
 * Turns a window name into a type, and a type with a length and parameter into three tables that
 * libfft::window fills in one call. The build also derives the normalisation factors from the sums
 * of the window and of its square. Choosing a name alone changes no table, so the tables and
 * factors belong to the last build, not necessarily to the current type.
 */
#include "window/tmx_window.h"

#include <cstring>

#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {
// Indexed by the numeric value of the type, so the order must follow lf_WindowType; the null keeps
// place 4 without a name. mName points into this array, which lives for the whole run.
const char* const kNames[8] = {"rectangular", "triangular", "hanning", "hamming", nullptr, "kaiser", "blackman",
                               "exactblackman"};
}

SWindow::SWindow(const zorevi::allocator::aligned_allocator<float>&) : mName(kNames[lf_hanning]) {}

int SWindow::getWindowType(const char* s) {
    if (!s) return -1;
    struct Entry {
        const char* name;
        int type;
    } const table[] = {{"hanning", 2},   {"hamming", 3},    {"blackman", 6},      {"rectangle", 0},
                       {"rect", 0},      {"rectangular", 0}, {"triangle", 1},     {"triangular", 1},
                       {"exactblackman", 7}, {"kaiser", 5}};
    // Names match exactly, case included. Several names may share a type: "rect" gives 0, for
    // which getWindowName then returns "rectangular".
    for (const Entry& e : table)
        if (std::strcmp(s, e.name) == 0) return e.type;
    return -1;
}

const char* SWindow::getWindowName(lf_WindowType type) {
    const int t = static_cast<int>(type);
    return t >= 0 && t < 8 ? kNames[t] : nullptr;
}

void SWindow::init(const char* s) {
    mParam = 0.f;
    if (!s) MessageDie("%s", LookupMessage("window:string_zero"));
    const int type = getWindowType(s);
    if (type < 0) MessageDie(LookupMessage("window:unknown"), s);
    mType = static_cast<lf_WindowType>(type);
    mName = getWindowName(mType);
}

void SWindow::init(const char* s, int n, float p) {
    // Must come first: it clears mParam and sets the type that the build reads.
    init(s);
    init(n, p);
}

void SWindow::init(int n, float p) {
    mParam = p;
    // A negative length becomes 0, which leaves the sum at zero and ends in the exception below.
    if (n < 0) n = 0;
    for (Table* t : {&mWindow, &mDerivWindow, &mTimeWindow})
        if (t->size() != n) t->resize(n);
    libfft::window(mType, n, mWindow.data(), p, mTimeWindow.data(), mDerivWindow.data(), nullptr, nullptr);
    // The centre can fall between two samples: 2.0 for n = 5, 1.5 for n = 4.
    mCenter = (n - 1) * 0.5;
    float s1 = 0.f;
    float s2 = 0.f;
    for (float w : mWindow) {
        s1 += w;
        s2 += w * w;
    }
    if (s1 == 0.f) throw tmx_2_99_122::InternalError("SWindow::init::", "sum of window is zero\n", -1);
    mNormFact = 1.f / s1;
    if (s2 == 0.f) throw tmx_2_99_122::InternalError("SWindow::init::", "sum of squared window is zero\n", -1);
    mNormFactEnergy = 1.f / s2;
}

void SWindow::apply(float* x) const {
    for (int i = 0; i < mWindow.size(); ++i) x[i] = mWindow[i] * x[i];
}

void SWindow::applyAndSquare(float* x, float* sq) const {
    for (int i = 0; i < mWindow.size(); ++i) {
        x[i] = mWindow[i] * x[i];
        sq[i] = mWindow[i] * mWindow[i];
    }
}

void SWindow::sqr(float* out) const {
    for (int i = 0; i < mWindow.size(); ++i) out[i] = mWindow[i] * mWindow[i];
}

int SWindow::getSDIFWindowTypeID(float& p) const {
    // Stays -1 for types that have no parameter to report.
    p = -1.f;
    switch (mType) {
    case lf_rectangular: return 0;
    case lf_triangular: return 100;
    case lf_hanning: p = 1.f; return 200;
    case lf_hamming: return 300;
    case lf_kaiser: p = mParam; return 600;
    case lf_blackman: return 400;
    case lf_exactblackman: return 401;
    default: return -1;
    }
}

float SWindow::normfact() const {
    // mNormFactEnergy is the last value a build sets and starts at -1, so a positive value shows
    // that mNormFact is set too.
    if (mNormFactEnergy <= 0)
        throw tmx_2_99_122::InternalError("SWindow::normfact::", "window normalization factor is not initialized\n", -1);
    return 2.f * mNormFact;
}

float SWindow::normfactEnergy() const {
    if (mNormFactEnergy <= 0)
        throw tmx_2_99_122::InternalError("SWindow::normfactEnergy::",
                                          "window normalization factor is not initialized\n", -1);
    return 4.f * mNormFactEnergy;
}
