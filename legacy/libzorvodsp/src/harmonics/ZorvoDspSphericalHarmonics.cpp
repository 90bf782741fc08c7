/*
 * Evaluates spherical harmonics of a direction, either by calculation or from one-degree tables. A
 * point becomes colatitude and phi, a fully normalised Legendre value is rescaled for the
 * requested normalisation, and the complex harmonic built from it is reduced to a real one. FuMa
 * and RONB values are converted from SN3D and unnormalised ones. Calculated lists store degree m
 * of order l at l * l + l + m. SphericalHarmonics chooses between calculation and its evaluator's
 * tables, and its setters keep those tables at the current normalisation. A parallel set of
 * functions works in double throughout.
 */
#include "harmonics/ZorvoDspSphericalHarmonics.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "math/ZorvoDspFactorial.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

constexpr double kHarmonicsPi = std::numbers::pi;

// theta (colatitude) and phi of a point; the origin lies on the horizon.
void directionAngles(const Point3& p, double& theta, double& phi) {
    const double x = p.x, y = p.y, z = p.z;
    // The clamp keeps rounding in z / norm from driving asin to NaN. The origin gets elevation 0
    // and phi 0. phi runs from +x towards +y, so straight ahead (+y) is 90 degrees.
    const double norm = std::sqrt(x * x + y * y + z * z);
    const double elevation = norm > 0.0 ? std::asin(std::max(-1.0, std::min(1.0, z / norm))) : 0.0;
    theta = kHarmonicsPi / 2.0 - elevation;
    phi = std::atan2(y, x);
}

// Fully normalised associated Legendre value of m >= 0, without the Condon-Shortley phase.
double fullyNormalizedLegendre(int l, int m, double x) {
    // Callers make sure that m <= l. Above degree 0 the value starts on the diagonal l = m and
    // then climbs in l at fixed m.
    if (m == 0) return std::sqrt(2.0 * l + 1.0) * LegendrePolynomial(l, x);
    const double s = std::sin(std::acos(std::max(-1.0, std::min(1.0, x))));
    double sectoral = std::sqrt(3.0) * s;
    // Each step raises order and degree together: at x = 0, m = 1 gives 1.732 and m = 2 gives
    // 1.732 * sqrt(5 / 4) = 1.936.
    for (int i = 2; i <= m; ++i) sectoral *= std::sqrt((2.0 * i + 1.0) / (2.0 * i)) * s;
    if (l == m) return sectoral;
    double previous = sectoral;
    // Order m + 1 needs one predecessor, as there is no value at order m - 1; from m + 2 on, each
    // order follows from the two below it.
    double current = std::sqrt(2.0 * m + 3.0) * x * sectoral;
    for (int k = m + 2; k <= l; ++k) {
        const double lm = static_cast<double>(k - m) * static_cast<double>(k + m);
        const double a = std::sqrt((2.0 * k + 1.0) * (2.0 * k - 1.0) / lm);
        const double b = std::sqrt((2.0 * k + 1.0) * (k + m - 1.0) * (k - m - 1.0) / (lm * (2.0 * k - 3.0)));
        const double next = a * x * current - b * previous;
        previous = current;
        current = next;
    }
    return current;
}

// The scale and Legendre mode of a normalisation (FuMa and RONB are derived from 1 and 0).
void scaleAndMode(int l, int m, int normalization, double& scale, int& mode) {
    const int am = std::abs(m);
    // Circular scale applied on top of the SN3D value: |m| = 1 gives sqrt(2) for N2D and 1 for
    // SN2D, and |m| = 2 gives 1.1547 for SN2D.
    const auto twoD = [&](bool halve) {
        if (am == 0) return 1.0;
        const double v = std::pow(2.0, am) * Factorial(am) * std::sqrt(2.0 * am + 1.0) / std::sqrt(Factorial(2 * am + 1));
        return halve ? v / std::sqrt(2.0) : v;
    };
    // Mode 1 with scale 1 is SN3D, which a code without a case gets as well. Callers replace FuMa
    // and RONB by their base code first.
    mode = 1;
    scale = 1.0;
    switch (normalization) {
    case Unnormalized:
        // For m != 0 the factorial ratio cancels against the one in mode 0's factor, leaving
        // (-1)^|m| / sqrt(8 pi) times the fully normalised value.
        scale = std::sqrt((2.0 * l + 1.0) / (4.0 * kHarmonicsPi) / FactorialRatio(l, am));
        mode = 0;
        break;
    case SN2D: scale = twoD(true); break;
    // Undoes the division by sqrt(2l + 1) that mode 1 makes.
    case N3D: scale = std::sqrt(2.0 * l + 1.0); break;
    case N2D: scale = twoD(false); break;
    default: break;
    }
}

// Multiplying a FuMa value by this gives SN3D. Orders above 3 have no FuMa factor and give 0,
// which silences those channels.
double fumaToSn3d(int l, int m) {
    const int am = std::abs(m);
    switch (l) {
    case 0: return std::sqrt(2.0);
    case 1: return 1.0;
    case 2: return am == 0 ? 1.0 : std::sqrt(3.0) / 2.0;
    case 3:
        if (am == 0) return 1.0;
        if (am == 1) return std::sqrt(32.0 / 45.0);
        if (am == 2) return std::sqrt(5.0) / 3.0;
        return std::sqrt(5.0 / 8.0);
    default: return 0.0;
    }
}

// Circular harmonics use just the degrees -l and l of each order, so other degrees get 0. For l =
// 2, sqrt(8 * 2 * 2 / 24) = 1.1547 agrees with twoD in scaleAndMode.
double sn3dToSn2d(int l, int m) {
    if (l == 0) return 1.0;
    if (l != std::abs(m)) return 0.0;
    return std::sqrt(std::pow(2.0, 2 * l - 1) * Factorial(l) * Factorial(l) / Factorial(2 * l));
}

// Reverses a factor that may be 0 for a dropped degree without producing infinity.
double inverseOrZero(double v) { return v == 0.0 ? 0.0 : 1.0 / v; }

}  // namespace

// The remainder of an odd negative number is -1, so comparing with 0 works for either sign.
double MinusOnePower(int32_t m) { return (m % 2 == 0) ? 1.0 : -1.0; }

// Orders up to 5 use closed forms; from 6 on a three-term recurrence starts from orders 4 and 5.
// The ends x = 1 and x = -1 are returned exactly. n must not be negative.
double LegendrePolynomial(int n, double x) {
    if (n == 0) return 1.0;
    if (x == 1.0) return 1.0;
    if (x == -1.0) return MinusOnePower(n);
    const double x2 = x * x;
    switch (n) {
    case 1: return x;
    case 2: return (3.0 * x2 - 1.0) / 2.0;
    case 3: return (5.0 * x2 * x - 3.0 * x) / 2.0;
    case 4: return (35.0 * x2 * x2 - 30.0 * x2 + 3.0) / 8.0;
    case 5: return (63.0 * x2 * x2 * x - 70.0 * x2 * x + 15.0 * x) / 8.0;
    default: break;
    }
    double p4 = (35.0 * x2 * x2 - 30.0 * x2 + 3.0) / 8.0;
    double p5 = (63.0 * x2 * x2 * x - 70.0 * x2 * x + 15.0 * x) / 8.0;
    for (int i = 6; i <= n; ++i) {
        // After step i, p5 holds order i and p4 order i - 1.
        const double p = ((2.0 * i - 1.0) * x * p5 - (i - 1.0) * p4) / i;
        p4 = p5;
        p5 = p;
    }
    return p5;
}

// This factor is applied to the fully normalised value. Modes 1 and 3 change the sign just for odd
// negative degrees, while any other mode applies (-1)^|m| to both signs of m. Mode 1 yields SN3D;
// mode 3 keeps the N3D size.
double SphericalHarmonicNormalization(int l, int m, int mode) {
    const int am = std::abs(m);
    if (mode == 1) return (m < 0 ? MinusOnePower(am) : 1.0) / std::sqrt(2.0 * l + 1.0);
    if (mode == 3) return m < 0 ? MinusOnePower(am) : 1.0;
    if (m == 0) return 1.0 / std::sqrt(2.0 * l + 1.0);
    return MinusOnePower(am) * std::sqrt(FactorialRatio(l, am) / (2.0 * (2.0 * l + 1.0)));
}

double NormalizedAssociatedLegendre(int l, int m, double x, int mode) {
    if (l < std::abs(m) || l < 0) return 0.0;
    return SphericalHarmonicNormalization(l, m, mode) * fullyNormalizedLegendre(l, std::abs(m), x);
}

void AssociatedLegendreTable(std::vector<double>& out, int order, double x, int mode) {
    // Order 2 needs 9 entries, with (2, -1) at 4 + 2 - 1 = 5.
    ResizeOrThrow(out, static_cast<size_t>((order + 1) * (order + 1)));
    for (int l = 0; l <= order; ++l)
        for (int m = -l; m <= l; ++m) out[static_cast<size_t>(l * l + l + m)] = NormalizedAssociatedLegendre(l, m, x, mode);
}

// Multiplying a value in the from normalisation by this gives the to normalisation. Direct pairs
// come first; the rest is chained through SN3D, or through Unnormalized between SN3D and RONB, so
// the recursion ends at direct pairs. N3D to FuMa at l = 1 gives 0.577 * 1.
double NormalizationConversionFactor(int l, int m, int from, int to) {
    if (from == to) return 1.0;
    // Only codes 0 to 6 are conversions; any other would recurse through SN3D for ever.
    if (from < Unnormalized || from > RONB || to < Unnormalized || to > RONB) return 1.0;
    if (from == N3D && to == SN3D) return 1.0 / std::sqrt(2.0 * l + 1.0);
    if (from == SN3D && to == N3D) return std::sqrt(2.0 * l + 1.0);
    if (from == FuMa && to == SN3D) return fumaToSn3d(l, m);
    // The order is tested first because the FuMa factor is 0 above 3 and cannot be inverted.
    if (from == SN3D && to == FuMa) return l > 3 ? 0.0 : 1.0 / fumaToSn3d(l, m);
    if (from == Unnormalized && to == RONB) return m != 0 ? std::sqrt(2.0) : 1.0;
    if (from == RONB && to == Unnormalized) return m != 0 ? 1.0 / std::sqrt(2.0) : 1.0;
    // The sign removes the (-1)^|m| that mode 0 puts into unnormalised values.
    const double unnormalizedToSn3d =
        m != 0 ? MinusOnePower(m) * std::sqrt(8.0 * kHarmonicsPi / (2.0 * l + 1.0)) : std::sqrt(4.0 * kHarmonicsPi / (2.0 * l + 1.0));
    if (from == Unnormalized && to == SN3D) return unnormalizedToSn3d;
    if (from == SN3D && to == Unnormalized) return 1.0 / unnormalizedToSn3d;
    if (from == SN2D && to == N2D) return m != 0 ? std::sqrt(2.0) : 1.0;
    if (from == N2D && to == SN2D) return m != 0 ? 1.0 / std::sqrt(2.0) : 1.0;
    if (from == SN3D && to == SN2D) return sn3dToSn2d(l, m);
    if (from == SN2D && to == SN3D) return inverseOrZero(sn3dToSn2d(l, m));
    if (from == SN3D && to == N2D) return sn3dToSn2d(l, m) * NormalizationConversionFactor(l, m, SN2D, N2D);
    if (from == N2D && to == SN3D) return inverseOrZero(NormalizationConversionFactor(l, m, SN3D, N2D));
    if (from == N2D && to == N3D) return inverseOrZero(NormalizationConversionFactor(l, m, N3D, N2D));
    if ((from == SN3D && to == RONB) || (from == RONB && to == SN3D))
        return NormalizationConversionFactor(l, m, from, Unnormalized) *
               NormalizationConversionFactor(l, m, Unnormalized, to);
    return NormalizationConversionFactor(l, m, from, SN3D) * NormalizationConversionFactor(l, m, SN3D, to);
}

Complex<float> ComplexSphericalHarmonic(int l, int m, double theta, double phi, int normalization) {
    // FuMa and RONB recurse once, into a base normalisation that scaleAndMode can handle.
    if (normalization == FuMa) {
        const Complex<float> v = ComplexSphericalHarmonic(l, m, theta, phi, SN3D);
        return v * static_cast<float>(NormalizationConversionFactor(l, m, SN3D, FuMa));
    }
    if (normalization == RONB) {
        const Complex<float> v = ComplexSphericalHarmonic(l, m, theta, phi, Unnormalized);
        return v * static_cast<float>(NormalizationConversionFactor(l, m, Unnormalized, RONB));
    }
    if (l < std::abs(m)) return {};
    double scale = 1.0;
    int mode = 1;
    scaleAndMode(l, m, normalization, scale, mode);
    const int am = std::abs(m);
    // |m| is passed instead of m so that the mode adds no sign of its own for a negative degree;
    // that sign is applied once, below.
    const double h = scale * NormalizedAssociatedLegendre(l, am, std::cos(theta), mode);
    if (m >= 0) return {static_cast<float>(h * std::cos(m * phi)), static_cast<float>(h * std::sin(m * phi))};
    // Y(l,-m) is (-1)^m times the conjugate of Y(l,m), which is why the sine term turns negative.
    const double g = MinusOnePower(am) * h;
    return {static_cast<float>(g * std::cos(am * phi)), static_cast<float>(-g * std::sin(am * phi))};
}

float RealSphericalHarmonic(int l, int m, double theta, double phi, int normalization) {
    const Complex<float> v = ComplexSphericalHarmonic(l, m, theta, phi, normalization);
    if (m >= 0) return v.re;
    // The power cancels both the degree's sign and the conjugate's minus, leaving h * sin(|m|
    // phi). In SN3D a point straight ahead gives Y(1,-1) = 1 and Y(1,1) = 0, up to rounding.
    return v.im * static_cast<float>(MinusOnePower(std::abs(m) + 1));
}

float SphericalHarmonicAt(int l, int m, const Point3& point, int normalization) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    return RealSphericalHarmonic(l, m, theta, phi, normalization);
}

void ComplexSphericalHarmonicsAngles(std::vector<Complex<float>>& out, int order, double theta, double phi,
                                     int normalization) {
    ResizeOrThrow(out, static_cast<size_t>((order + 1) * (order + 1)));
    for (int l = 0; l <= order; ++l)
        for (int m = -l; m <= l; ++m)
            out[static_cast<size_t>(l * l + l + m)] = ComplexSphericalHarmonic(l, m, theta, phi, normalization);
}

void RealSphericalHarmonicsAngles(std::vector<float>& out, std::vector<Complex<float>>& work, int order,
                                  double theta, double phi, int normalization) {
    ComplexSphericalHarmonicsAngles(work, order, theta, phi, normalization);
    ResizeOrThrow(out, work.size());
    for (int l = 0; l <= order; ++l)
        for (int m = -l; m <= l; ++m) {
            const Complex<float>& v = work[static_cast<size_t>(l * l + l + m)];
            out[static_cast<size_t>(l * l + l + m)] = m >= 0 ? v.re : v.im * static_cast<float>(MinusOnePower(-m + 1));
        }
}

void SphericalHarmonicsAt(std::vector<float>& out, std::vector<Complex<float>>& work, int order, const Point3& point,
                          int normalization) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    RealSphericalHarmonicsAngles(out, work, order, theta, phi, normalization);
}

void ComplexSphericalHarmonicsAt(std::vector<Complex<float>>& out, int order, const Point3& point, int normalization) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    ComplexSphericalHarmonicsAngles(out, order, theta, phi, normalization);
}

TableIndex DirectionToTableIndex(const Point3& point) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    const double elevation = (kHarmonicsPi / 2.0 - theta) * 180.0 / kHarmonicsPi;
    // phi turns from +x towards +y, while table columns turn from +y towards +x, hence 90 - phi.
    // Straight ahead gives row 90, column 0; the left (-x, phi 180) gives -90, wrapped to 270.
    double azimuth = std::fmod(90.0 - phi * 180.0 / kHarmonicsPi, 360.0);
    if (azimuth < 0.0) azimuth += 360.0;
    // An azimuth of 359.6 rounds to 360, so the tables need a column 360 besides column 0.
    return {static_cast<int>(std::lround(elevation)) + 90, static_cast<int>(std::lround(azimuth))};
}

// Y(0,0) is the same in every direction and takes one cell; other harmonics take 181 elevations by
// 361 azimuths, one degree apart.
SphericalHarmonicTable::SphericalHarmonicTable(int l, int m, int normalization)
    : l_(l), m_(m), normalization_(normalization), values_(l == 0 && m == 0 ? 1 : 181, l == 0 && m == 0 ? 1 : 361) {
    Fill();
}

void SphericalHarmonicTable::Fill() {
    if (l_ == 0 && m_ == 0) {
        values_(0, 0) = SphericalHarmonicAt(0, 0, Point3(), normalization_);
        return;
    }
    for (int e = -90; e <= 90; ++e)
        for (int a = 0; a <= 360; ++a) {
            // The angle constructor uses the same azimuth and elevation as DirectionToTableIndex,
            // so filling and lookup agree on the cells.
            const Point3 p(static_cast<float>(a), static_cast<float>(e), 1.0f);
            values_(static_cast<uint32_t>(e + 90), static_cast<uint32_t>(a)) = SphericalHarmonicAt(l_, m_, p, normalization_);
        }
}

void SphericalHarmonicTable::SetNormalization(int normalization) {
    normalization_ = normalization;
    Fill();
}

float SphericalHarmonicTable::At(const TableIndex& index) const {
    // The single cell of Y(0,0) serves any direction; the index would lie outside it.
    if (values_.GetNumElements() == 1) return values_[0];
    return values_(static_cast<uint32_t>(index.row), static_cast<uint32_t>(index.column));
}

SphericalHarmonicsEvaluator::SphericalHarmonicsEvaluator(int order, int dimension, int normalization)
    : order_(order), dimension_(dimension) {
    const int channels = HoaNumChannels(order, dimension);
    ResizeOrThrow(tables_, static_cast<size_t>(std::max(channels, 0)));
    // Increasing degrees put spherical channel k at l * l + l + m, the layout of the calculated
    // lists, so both precisions return channels in one order. Order 3 in three dimensions builds
    // 16 tables.
    for (int k = 0; k < channels; ++k) {
        int l = 0, m = 0;
        HoaChannelToOrderDegree(k, dimension, IncreasingDegrees, l, m);
        tables_[static_cast<size_t>(k)] = std::make_unique<SphericalHarmonicTable>(l, m, normalization);
    }
}

void SphericalHarmonicsEvaluator::Compute(std::vector<float>& out, const Point3& point) const {
    ResizeOrThrow(out, tables_.size());
    // One index serves all tables, so the values are those of the nearest whole degree, without
    // interpolation.
    const TableIndex index = DirectionToTableIndex(point);
    for (size_t k = 0; k < tables_.size(); ++k) out[k] = tables_[k]->At(index);
}

void SphericalHarmonicsEvaluator::ComputeDouble(std::vector<double>& out, const Point3& point) const {
    ResizeOrThrow(out, tables_.size());
    const TableIndex index = DirectionToTableIndex(point);
    for (size_t k = 0; k < tables_.size(); ++k) out[k] = static_cast<double>(tables_[k]->At(index));
}

void SphericalHarmonicsEvaluator::SetNormalization(int normalization) {
    // A refill costs 65341 evaluations for each table above order 0, so tables already at this
    // normalisation are left alone.
    for (auto& table : tables_)
        if (table->GetNormalization() != normalization) table->SetNormalization(normalization);
}

SphericalHarmonics::SphericalHarmonics(int order, int dimension, int normalization, int precision)
    : order_(order), dimension_(dimension), normalization_(normalization), precision_(precision) {
    ResizeOrThrow(work_, 0);
    ResizeOrThrow(workDouble_, 0);
    // In precise mode evaluator_ stays empty until SetPrecisionMode first asks for the tables.
    if (precision == FastPrecision)
        evaluator_ = std::make_unique<SphericalHarmonicsEvaluator>(order_, dimension_, normalization_);
}

SphericalHarmonics::~SphericalHarmonics() = default;

void SphericalHarmonics::SetNormalization(int normalization) {
    normalization_ = normalization;
    // This happens in precise mode too, so tables kept from an earlier fast mode do not go stale.
    if (evaluator_) evaluator_->SetNormalization(normalization);
}

void SphericalHarmonics::SetPrecisionMode(int precision) {
    precision_ = precision;
    // Leaving fast mode keeps the tables, which makes a later return cheap.
    if (precision != FastPrecision) return;
    if (!evaluator_)
        evaluator_ = std::make_unique<SphericalHarmonicsEvaluator>(order_, dimension_, normalization_);
    else
        evaluator_->SetNormalization(normalization_);
}

void SphericalHarmonics::SetPrecisionModeByName(const String& name) { SetPrecisionMode(PrecisionFromString(name)); }

// Double-precision forms: the same functions as above without the final rounding to float,
// for the orders where float harmonics lose their accuracy (ambisonic encoding above order 20).

double SqrtTwoLPlusOne(unsigned l) {
    static const std::vector<double> table = [] {
        std::vector<double> t(61);
        for (unsigned i = 0; i <= 60; ++i) t[i] = std::sqrt(2.0 * i + 1.0);
        return t;
    }();
    return l <= 60 ? table[l] : std::sqrt(2.0 * l + 1.0);
}

double AssociatedLegendreDouble(int l, int m, double x, const int& mode) {
    if (l < std::abs(m)) return 0.0;
    return NormalizedAssociatedLegendre(l, m, x, mode);
}

void AssociatedLegendreAllDouble(std::vector<double>& out, unsigned order, double x, const int& mode) {
    const int n = static_cast<int>(order);
    ResizeOrThrow(out, static_cast<size_t>((n + 1) * (n + 1)));
    for (int l = 0; l <= n; ++l)
        for (int am = 0; am <= l; ++am) {
            // Each Legendre value is computed once per |m| and stored for both signs, which differ
            // at most in the sign of the factor.
            const double value = l == 0 ? 1.0 : fullyNormalizedLegendre(l, am, x);
            out[static_cast<size_t>(l * l + l + am)] = value * SphericalHarmonicNormalization(l, am, mode);
            if (am > 0) out[static_cast<size_t>(l * l + l - am)] = value * SphericalHarmonicNormalization(l, -am, mode);
        }
}

Complex<double> ComplexSphericalHarmonicDouble(int l, int m, double theta, double phi, const int& code) {
    if (code == FuMa || code == RONB) {
        const int base = code == FuMa ? static_cast<int>(SN3D) : static_cast<int>(Unnormalized);
        const Complex<double> v = ComplexSphericalHarmonicDouble(l, m, theta, phi, base);
        return v * NormalizationConversionFactor(l, m, base, code);
    }
    if (l < std::abs(m)) return {};
    double scale = 1.0;
    int mode = 1;
    scaleAndMode(l, m, code, scale, mode);
    const int am = std::abs(m);
    const double h = scale * AssociatedLegendreDouble(l, am, std::cos(theta), mode);
    if (m >= 0) return {h * std::cos(m * phi), h * std::sin(m * phi)};
    const double g = MinusOnePower(am) * h;
    return {g * std::cos(am * phi), -g * std::sin(am * phi)};
}

void ComplexSphericalHarmonicsDouble(std::vector<Complex<double>>& out, std::vector<double>& work, unsigned order,
                                     double theta, double phi, const int& code) {
    const int n = static_cast<int>(order);
    ResizeOrThrow(out, static_cast<size_t>((n + 1) * (n + 1)));
    if (code == FuMa || code == RONB) {
        const int base = code == FuMa ? static_cast<int>(SN3D) : static_cast<int>(Unnormalized);
        // Fills out in the base normalisation; the loop then rescales it in place.
        ComplexSphericalHarmonicsDouble(out, work, order, theta, phi, base);
        for (int l = 0; l <= n; ++l)
            for (int m = -l; m <= l; ++m) {
                Complex<double>& v = out[static_cast<size_t>(l * l + l + m)];
                v = v * NormalizationConversionFactor(l, m, base, code);
            }
        return;
    }
    double scale = 1.0;
    int mode = 1;
    // The mode depends on the code alone, so one call at (0, 0) settles it for the whole Legendre
    // table. The scale varies with l and m and is fetched again for each entry.
    scaleAndMode(0, 0, code, scale, mode);
    AssociatedLegendreAllDouble(work, order, std::cos(theta), mode);
    for (int l = 0; l <= n; ++l)
        for (int m = -l; m <= l; ++m) {
            scaleAndMode(l, m, code, scale, mode);
            const int am = std::abs(m);
            // The table holds the value of the signed degree; a negative degree takes |m|'s.
            const double h = scale * work[static_cast<size_t>(l * l + l + am)];
            Complex<double>& v = out[static_cast<size_t>(l * l + l + m)];
            if (m >= 0)
                v = {h * std::cos(m * phi), h * std::sin(m * phi)};
            else
                v = {MinusOnePower(am) * h * std::cos(am * phi), -MinusOnePower(am) * h * std::sin(am * phi)};
        }
}

namespace {
// Follows the sign rule of RealSphericalHarmonic without rounding to float.
double realPart(int m, const Complex<double>& v) { return m >= 0 ? v.re : v.im * MinusOnePower(std::abs(m) + 1); }
}  // namespace

double SphericalHarmonicAtDouble(int l, int m, const Point3& point, const int& code) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    return realPart(m, ComplexSphericalHarmonicDouble(l, m, theta, phi, code));
}

void SphericalHarmonicsDouble(std::vector<double>& out, std::vector<Complex<double>>& work, unsigned order,
                              double theta, double phi, const int& code) {
    std::vector<double> legendre;
    ComplexSphericalHarmonicsDouble(work, legendre, order, theta, phi, code);
    ResizeOrThrow(out, work.size());
    const int n = static_cast<int>(order);
    for (int l = 0; l <= n; ++l)
        for (int m = -l; m <= l; ++m) {
            const size_t k = static_cast<size_t>(l * l + l + m);
            out[k] = realPart(m, work[k]);
        }
}

void SphericalHarmonicsAtDouble(std::vector<double>& out, std::vector<Complex<double>>& work, unsigned order,
                                const Point3& point, const int& code) {
    double theta = 0.0, phi = 0.0;
    directionAngles(point, theta, phi);
    SphericalHarmonicsDouble(out, work, order, theta, phi, code);
}

void SphericalHarmonics::Evaluate(std::vector<float>& out, const Point3& p) {
    // Tables take precedence whatever the dimension. Otherwise dimension 3 uses work_ as scratch
    // space, so one object serves one caller at a time, and a dimension other than 2 or 3 leaves
    // out as it was.
    if (precision_ == FastPrecision && evaluator_) {
        evaluator_->Compute(out, p);
    } else if (dimension_ == 3) {
        SphericalHarmonicsAt(out, work_, order_, p, normalization_);
    } else if (dimension_ == 2) {
        ResizeOrThrow(out, static_cast<size_t>(2 * order_ + 1));
        // The channels are (0,0), (1,-1), (1,1), (2,-2), (2,2) and so on, evaluated singly because
        // the full spherical list would hold other degrees too. Their values still depend on the
        // elevation of p.
        for (int i = 0; i <= 2 * order_; ++i) {
            int l = 0, m = 0;
            HoaChannelToOrderDegree(i, 2, IncreasingDegrees, l, m);
            out[static_cast<size_t>(i)] = SphericalHarmonicAt(l, m, p, normalization_);
        }
    }
}

void SphericalHarmonics::EvaluateDouble(std::vector<double>& out, const Point3& p) {
    // In fast mode the doubles are widened table floats, so they are no finer than the results of
    // Evaluate.
    if (precision_ == FastPrecision && evaluator_) {
        evaluator_->ComputeDouble(out, p);
    } else if (dimension_ == 3) {
        SphericalHarmonicsAtDouble(out, workDouble_, static_cast<unsigned>(order_), p, normalization_);
    } else if (dimension_ == 2) {
        ResizeOrThrow(out, static_cast<size_t>(2 * order_ + 1));
        for (int i = 0; i <= 2 * order_; ++i) {
            int l = 0, m = 0;
            HoaChannelToOrderDegree(i, 2, IncreasingDegrees, l, m);
            out[static_cast<size_t>(i)] = SphericalHarmonicAtDouble(l, m, p, normalization_);
        }
    }
}

}  // namespace zorvodsp
}  // namespace legacy
