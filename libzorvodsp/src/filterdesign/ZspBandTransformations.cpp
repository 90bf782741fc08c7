// Band transformations of the unit low-pass prototype and the bilinear transform, on
// state-space models in place.
#include "filterdesign/ZspDigitalFilterDesign.h"

#include <cmath>

namespace zsp
{

namespace
{

// rows × columns zeros with `block` at (row0, col0).
void Place(Matrix<double>& target, Matrix<double> const& block, unsigned long row0, unsigned long col0)
{
    // Only the cells under the block are written, and the block must fit. Callers pass a newly
    // sized matrix and count on the rest of it being zero.
    for (unsigned long i = 0; i < block.GetNumRows(); ++i)
        for (unsigned long j = 0; j < block.GetNumColumns(); ++j)
            target(row0 + i, col0 + j) = block(i, j);
}

Matrix<double> Identity(unsigned long n)
{
    Matrix<double> I(n, n);
    for (unsigned long i = 0; i < n; ++i)
        I(i, i) = 1.0;
    return I;
}

// [top-left block, wo·I; −wo·I, 0], all of it then multiplied by wo.
Matrix<double> BandMatrix(Matrix<double> const& topLeft, unsigned long n, double wo)
{
    Matrix<double> At(n + topLeft.GetNumRows(), n + topLeft.GetNumColumns());
    Place(At, topLeft, 0, 0);
    // The two identity blocks couple the n original states to n added ones. With wo = 3, bw = 0.5
    // and a first-order pole at −1, the top-left entry is −1/6 and the scaled result is [−0.5 3;
    // −3 0].
    for (unsigned long i = 0; i < n; ++i)
    {
        At(i, topLeft.GetNumColumns() + i) = 1.0;
        At(topLeft.GetNumRows() + i, i) = -1.0;
    }
    return At * wo;
}

} // namespace

// Substituting wo/s turns the model into A⁻¹·wo, −A⁻¹B·wo, C·A⁻¹ and D − C·A⁻¹·B, so A must be
// invertible. The results are written even when a solve fails, so the caller must look at the
// return value.
template <typename T>
bool DigitalFilterDesign<T>::lp2Hp(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& D, T wo)
{
    Matrix<T> Ai;
    Matrix<T> Ab;
    Matrix<T> Ca;
    bool ok = Matrix<T>::MatrixInverse(Ai, A);
    // The solve stands before && so that it still runs after an earlier failure.
    ok = Matrix<T>::MatrixLeftDivision(Ab, A, B) && ok;
    ok = Matrix<T>::MatrixRightDivision(Ca, C, A) && ok;
    // The new D needs the original B, so it is computed before B is overwritten.
    D = D - (Ca * B)(0, 0);
    A = Ai * wo;
    B = Ab * (-wo);
    C = Ca;
    return ok;
}

// Scaling by 1/q and then by wo leaves bw·A in the top-left corner, and wo/q is again bw for B. D
// stays as it is because (s² + wo²)/(bw·s) still goes to infinity with s.
template <typename T>
void DigitalFilterDesign<T>::lp2Bp(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& /*D*/, T wo, T bw)
{
    T const q = wo / bw;
    unsigned long const n = C.GetNumColumns();
    Matrix<T> const At = BandMatrix(A * (T(1) / q), n, wo);

    Matrix<T> Bt(n + B.GetNumRows(), B.GetNumColumns());
    Place(Bt, B, 0, 0);
    Bt = Bt * (wo / q);

    Matrix<T> Ct(C.GetNumRows(), 2 * n);
    Place(Ct, C, 0, 0);

    A = At;
    B = Bt;
    C = Ct;
}

// Works like lp2Bp on the inverted model. As s grows, bw·s/(s² + wo²) goes to 0, so the new D is
// the prototype's DC gain, D − C·A⁻¹·B.
template <typename T>
bool DigitalFilterDesign<T>::lp2Bs(Matrix<T>& A, Matrix<T>& B, Matrix<T>& C, T& D, T wo, T bw)
{
    unsigned long const n = C.GetNumColumns();
    Matrix<T> Ai;
    bool ok = Matrix<T>::MatrixInverse(Ai, A);
    Matrix<T> const At = BandMatrix(Ai * (bw / wo), n, wo);

    Matrix<T> Ab;
    Matrix<T> Ca;
    ok = Matrix<T>::MatrixLeftDivision(Ab, A, B) && ok;
    ok = Matrix<T>::MatrixRightDivision(Ca, C, A) && ok;
    D = D - (Ca * B)(0, 0);

    // A is replaced only now because the solves above read the original.
    A = At;
    Matrix<T> Bt(n + Ab.GetNumRows(), Ab.GetNumColumns());
    Place(Bt, Ab * (-bw), 0, 0);
    B = Bt;
    Matrix<T> Ct(Ca.GetNumRows(), n + Ca.GetNumColumns());
    Place(Ct, Ca, 0, 0);
    C = Ct;
    return ok;
}

// The members are instantiated one by one, since this file holds no bodies for the rest of the
// class.
template bool DigitalFilterDesign<double>::lp2Hp(Matrix<double>&, Matrix<double>&, Matrix<double>&, double&,
                                                double);
template void DigitalFilterDesign<double>::lp2Bp(Matrix<double>&, Matrix<double>&, Matrix<double>&, double&,
                                                double, double);
template bool DigitalFilterDesign<double>::lp2Bs(Matrix<double>&, Matrix<double>&, Matrix<double>&, double&,
                                                double, double);

// Computes (I − A·t/2)⁻¹(I + A·t/2) and splits the factor t evenly, √t each, between B and C. For
// A = −4 and fs = 2 the factors are 2 and 0, so the pole at −2·fs moves to z = 0. A pole at +2·fs
// makes T2 singular.
bool Bilinear::transform(Matrix<double>& A, Matrix<double>& B, Matrix<double>& C, double& D, double fs)
{
    double const t = 1.0 / fs;
    double const r = std::sqrt(t);
    unsigned long const n = A.GetNumRows();
    Matrix<double> const I = Identity(n);
    Matrix<double> const half = A * t * 0.5;
    Matrix<double> T1 = I;
    Matrix<double> T2 = I;
    for (unsigned long k = 0; k < half.GetNumElements(); ++k)
    {
        T1.Data()[k] += half.Data()[k];
        T2.Data()[k] -= half.Data()[k];
    }
    Matrix<double> Ad;
    Matrix<double> T2B;
    Matrix<double> CT2;
    bool ok = Matrix<double>::MatrixLeftDivision(Ad, T2, T1);
    ok = Matrix<double>::MatrixLeftDivision(T2B, T2, B) && ok;
    ok = Matrix<double>::MatrixRightDivision(CT2, C, T2) && ok;
    // Uses the original B and D, so it comes before the assignments below.
    double const Dd = (CT2 * (B * t * 0.5))(0, 0) + D;
    A = Ad;
    B = T2B * (t / r);
    C = CT2 * r;
    D = Dd;
    return ok;
}

} // namespace zsp
