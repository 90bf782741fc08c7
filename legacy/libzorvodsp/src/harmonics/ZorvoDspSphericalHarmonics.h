#pragma once
// Real and complex spherical harmonics of the older ambisonic code, in the seven normalisations
// of harmonics/ZorvoDspHoaConventions.h: a precise route through fully normalised associated
// Legendre functions, and a fast route through one-degree tables (181 elevations x 361
// azimuths per harmonic) built when the fast mode is set, never while processing. Angles are
// radians: theta the colatitude, phi = atan2(y, x). Values are floats; the Legendre recurrences
// run in double precision and are rounded once.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"
#include "harmonics/ZorvoDspHoaConventions.h"
#include "math/ZorvoDspComplex.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

double MinusOnePower(int32_t m);
double LegendrePolynomial(int n, double x);
// N(l, m, mode) times the fully normalised associated Legendre value (no Condon-Shortley
// phase) of |m|; 0 when l < |m|. Mode 1: SN3D; 3: N3D; others: P_l^|m| with the phase.
double NormalizedAssociatedLegendre(int l, int m, double x, int mode);
// Every (l, m) up to order, index l^2 + l + m.
void AssociatedLegendreTable(std::vector<double>& out, int order, double x, int mode);
double SphericalHarmonicNormalization(int l, int m, int mode);
double NormalizationConversionFactor(int l, int m, int from, int to);

Complex<float> ComplexSphericalHarmonic(int l, int m, double theta, double phi, int normalization);
// h cos(m phi) for m >= 0, h sin(|m| phi) for m < 0.
float RealSphericalHarmonic(int l, int m, double theta, double phi, int normalization);
float SphericalHarmonicAt(int l, int m, const Point3& point, int normalization);
// All harmonics up to the order, index l^2 + l + m.
void ComplexSphericalHarmonicsAngles(std::vector<Complex<float>>& out, int order, double theta, double phi,
                                     int normalization);
void RealSphericalHarmonicsAngles(std::vector<float>& out, std::vector<Complex<float>>& work, int order,
                                  double theta, double phi, int normalization);
void SphericalHarmonicsAt(std::vector<float>& out, std::vector<Complex<float>>& work, int order, const Point3& point,
                          int normalization);
void ComplexSphericalHarmonicsAt(std::vector<Complex<float>>& out, int order, const Point3& point, int normalization);

// The same functions in double precision (no rounding to float), index l^2 + l + m.
double SqrtTwoLPlusOne(unsigned l);
double AssociatedLegendreDouble(int l, int m, double x, const int& mode);
void AssociatedLegendreAllDouble(std::vector<double>& out, unsigned order, double x, const int& mode);
Complex<double> ComplexSphericalHarmonicDouble(int l, int m, double theta, double phi, const int& code);
void ComplexSphericalHarmonicsDouble(std::vector<Complex<double>>& out, std::vector<double>& work, unsigned order,
                                     double theta, double phi, const int& code);
double SphericalHarmonicAtDouble(int l, int m, const Point3& point, const int& code);
void SphericalHarmonicsDouble(std::vector<double>& out, std::vector<Complex<double>>& work, unsigned order,
                              double theta, double phi, const int& code);
void SphericalHarmonicsAtDouble(std::vector<double>& out, std::vector<Complex<double>>& work, unsigned order,
                                const Point3& point, const int& code);

struct TableIndex {
    int row;     // elevation in whole degrees + 90
    int column;  // azimuth (0 towards +y, 90 towards +x) in whole degrees, 0 to 360
};
TableIndex DirectionToTableIndex(const Point3& point);

// One harmonic on the one-degree grid.
class SphericalHarmonicTable {
public:
    SphericalHarmonicTable(int l, int m, int normalization);
    void Fill();
    void SetNormalization(int normalization);
    int GetNormalization() const { return normalization_; }
    float At(const TableIndex& index) const;

private:
    int l_;
    int m_;
    int normalization_;
    Matrix<float> values_;
};

// The tables of every channel of an order and dimension (IncreasingDegrees numbering).
class SphericalHarmonicsEvaluator {
public:
    SphericalHarmonicsEvaluator(int order, int dimension, int normalization);
    // Allocate out to the channel count; then a lookup per channel.
    void Compute(std::vector<float>& out, const Point3& point) const;
    void ComputeDouble(std::vector<double>& out, const Point3& point) const;
    // Refills the tables of another normalisation.
    void SetNormalization(int normalization);
    int GetNumChannels() const { return static_cast<int>(tables_.size()); }

private:
    int order_;
    int dimension_;
    std::vector<std::unique_ptr<SphericalHarmonicTable>> tables_;
};

class SphericalHarmonics {
public:
    SphericalHarmonics(int order, int dimension, int normalization, int precision);
    ~SphericalHarmonics();

    int GetPrecisionMode() const { return precision_; }
    int GetNormalization() const { return normalization_; }
    void SetNormalization(int normalization);
    // Fast: builds the tables (once; later only refreshed); any other value keeps them unused.
    void SetPrecisionMode(int precision);
    void SetPrecisionModeByName(const String& name);
    // The real harmonics of the direction of p in the evaluator's normalisation: every (l, m) in
    // ACN order in 3-D, the 2N + 1 horizontal channels in 2-D, the cached tables in fast mode.
    // Another dimension leaves out as it was. Not for the audio thread (resizes out).
    void Evaluate(std::vector<float>& out, const Point3& p);
    void EvaluateDouble(std::vector<double>& out, const Point3& p);
    // Null until the fast mode has been set.
    const SphericalHarmonicsEvaluator* GetEvaluator() const { return evaluator_.get(); }

private:
    int order_;
    int dimension_;
    int normalization_;
    int precision_;
    std::unique_ptr<SphericalHarmonicsEvaluator> evaluator_;
    std::vector<Complex<float>> work_;
    std::vector<Complex<double>> workDouble_;
};

}  // namespace zorvodsp
}  // namespace legacy
