#pragma once
// SWindow: the kernel's window object: a type chosen by name, the window table and the two
// companion tables used for reassignment (derivative and time-weighted window), and the
// normalisation factors derived from the table. Settings windows are built once and then only
// read, from several threads; a module's own window belongs to that module.

#include "windows.h"
#include "zorevi.h"

class SWindow {
public:
    using Table = zorevi::Container::ZorEVIVectorDC<float>;

    explicit SWindow(const zorevi::allocator::aligned_allocator<float>& = {});
    SWindow(const SWindow& other) = default;
    SWindow& operator=(const SWindow& other) = default;
    ~SWindow() = default;

    // The type of a window name, or -1.
    static int getWindowType(const char* name);
    // The canonical name of a type 0..7, null otherwise (and for the Gaussian, 4).
    static const char* getWindowName(lf_WindowType type);

    // Selects the type by name (tables untouched); a null or unknown name ends the run.
    void init(const char* name);
    void init(const char* name, int n, float p);
    // Builds the tables for the current type; throws InternalError for a zero sum.
    void init(int n, float p);

    void apply(float* x) const;
    void applyAndSquare(float* x, float* sq) const;
    void sqr(float* out) const;
    int getSDIFWindowTypeID(float& p) const;
    // 2/sum(w) and 4/sum(w^2); InternalError before the first build.
    float normfact() const;
    float normfactEnergy() const;

    int size() const { return mWindow.size(); }

    double mCenter = 0;
    const char* mName;
    Table mWindow;
    Table mDerivWindow;
    Table mTimeWindow;
    float mNormFact = -1.f;
    float mNormFactEnergy = -1.f;
    lf_WindowType mType = lf_hanning;
    float mParam = 0.f;
};
