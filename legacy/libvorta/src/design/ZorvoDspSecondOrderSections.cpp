/*
 * Turns zeros, poles and a gain into a matrix of second-order filter sections, six coefficients to
 * a row. Process pairs the conjugates, splits complex from real values, orders the poles by
 * distance from the unit circle, matches zeros to poles and writes the rows. The steps hand data
 * on through member lists, and matching uses up the zero lists, so they must run in that order
 * after the lists are refilled. Polynomial expansion from roots serves both the sections and the
 * plain transfer function.
 */
#include "design/ZorvoDspSecondOrderSections.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

// std::hypot avoids overflow or underflow in the squares.
float SectionModulus(const Complex<float>& z) { return std::hypot(z.re, z.im); }

// Index of the value of `list` nearest to `target`, the first on a tie.
size_t NearestIndex(const std::vector<Complex<float>>& list, const Complex<float>& target) {
    // An empty list also gives 0, so callers make sure there is an element before they use the
    // index.
    size_t best = 0;
    float distance = INFINITY;
    for (size_t i = 0; i < list.size(); ++i) {
        const float d = SectionModulus(list[i] - target);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

// The target may be complex. Its imaginary part enters each distance alike, so the value nearest
// to its real part wins.
size_t NearestRealIndex(const std::vector<float>& list, const Complex<float>& target) {
    size_t best = 0;
    float distance = INFINITY;
    for (size_t i = 0; i < list.size(); ++i) {
        const float d = SectionModulus(Complex<float>(list[i], 0.0f) - target);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Multiplies in one factor (x - root) at a time, highest power first. Roots 1, 2, 3 give {1, -1},
// {1, -3, 2}, {1, -6, 11, -6}; no roots give {1}. roots must not point into coefficients, which is
// overwritten first.
void Polynomial::PolynomialFromRoots(std::vector<Complex<float>>& coefficients, const Complex<float>* roots,
                                     uint32_t n) {
    ResizeOrThrow(coefficients, static_cast<size_t>(n) + 1);
    coefficients[0] = Complex<float>(1.0f, 0.0f);
    for (uint32_t i = 1; i <= n; ++i) coefficients[i] = Complex<float>();
    // i runs downwards so that coefficients[i - 1] still belongs to the previous product.
    for (uint32_t j = 1; j <= n; ++j)
        for (uint32_t i = j; i >= 1; --i) coefficients[i] = coefficients[i] - roots[j - 1] * coefficients[i - 1];
}

// Both outputs have np + 1 entries, so equal indices mean equal powers. Only real parts are kept,
// which loses nothing when complex roots come in conjugate couples.
void ZeroPoleGainToTransferFunction::Process(std::vector<float>& numerator, std::vector<float>& denominator,
                                             const Complex<float>* zeros, uint32_t nz,
                                             const Complex<float>* poles, uint32_t np, float gain) {
    std::vector<Complex<float>> coefficients;
    Polynomial::PolynomialFromRoots(coefficients, poles, np);
    ResizeOrThrow(denominator, static_cast<size_t>(np) + 1);
    for (uint32_t i = 0; i <= np; ++i) denominator[i] = coefficients[i].re;
    ResizeOrThrow(numerator, static_cast<size_t>(np) + 1);
    std::fill(numerator.begin(), numerator.end(), 0.0f);
    if (nz == 0) {
        numerator[np] = gain;
        return;
    }
    Polynomial::PolynomialFromRoots(coefficients, zeros, nz);
    // Leading zeros make up the difference in degree: one zero at 0.3, two poles and gain 3 give
    // {0, 3, -0.9}.
    const uint32_t lead = np >= nz ? np - nz : 0;
    for (uint32_t i = 0; i <= nz && lead + i <= np; ++i) numerator[lead + i] = coefficients[i].re * gain;
}

// output must be a different object from input, since it is cleared before input is read. An empty
// input succeeds without touching output. After a refused pairing output is empty, because it is
// filled only at the end.
bool ComplexConjugatePairs::SortInto(std::vector<Complex<float>>& output, const std::vector<Complex<float>>& input,
                                     float tol) {
    if (input.empty()) return true;
    output.clear();
    std::vector<Complex<float>> reals, complexes;
    for (const Complex<float>& z : input) {
        // The test is relative to the modulus, so scaling all values does not change the split.
        // Zero itself counts as real.
        if (std::fabs(z.im) <= tol * SectionModulus(z))
            PushBackOrThrow(reals, z);
        else
            PushBackOrThrow(complexes, z);
    }
    const auto byReal = [](const Complex<float>& a, const Complex<float>& b) { return a.re < b.re; };
    std::sort(reals.begin(), reals.end(), byReal);
    if (complexes.size() % 2 != 0) return false;
    std::sort(complexes.begin(), complexes.end(), byReal);
    // After sorting, the members of a couple are neighbours, so differing real parts show up here
    // before any pairing.
    for (size_t i = 0; i + 1 < complexes.size(); i += 2)
        if (std::fabs(complexes[i].re - complexes[i + 1].re) > tol * SectionModulus(complexes[i])) return false;
    const size_t complexCount = complexes.size();
    std::vector<Complex<float>> pairs;  // couples (negative member first), most recent in front
    std::vector<Complex<float>> list(complexes);
    while (!list.empty()) {
        // Counts the values that share the first real part. Sorting has put them at the front, and
        // the first one matches itself, so m is at least 1 and the loop ends.
        size_t m = 0;
        for (const Complex<float>& z : list)
            if (std::fabs(z.re - list[0].re) <= tol * SectionModulus(z)) ++m;
        std::sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(m),
                  [](const Complex<float>& a, const Complex<float>& b) { return a.im > b.im; });
        // With imaginary parts falling, the largest meets the smallest: 3, 1, -1, -3 pairs 3 with
        // -3 and 1 with -1.
        for (size_t i = 0; i < m / 2; ++i) {
            const Complex<float> a = list[i];
            const Complex<float> b = list[m - 1 - i];
            if (std::fabs(a.im + b.im) > tol * SectionModulus(a)) return false;
            // Each couple goes in front: the pair list ends up in decreasing real part, and
            // within one real part with the largest imaginary parts last; it is read backwards.
            pairs.insert(pairs.begin(), {b, a});
        }
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(m));
    }
    // An odd group leaves its middle value without a partner, and the missing entry is noticed
    // here.
    if (pairs.size() < complexCount) return false;
    // Steps back two at a time while keeping the order inside a couple: {-1, 1, -3, 3} is written
    // as -3, 3, -1, 1.
    for (size_t i = pairs.size(); i >= 2; i -= 2) {
        PushBackOrThrow(output, pairs[i - 2]);
        PushBackOrThrow(output, pairs[i - 1]);
    }
    for (const Complex<float>& z : reals) PushBackOrThrow(output, z);
    return output.size() == input.size();
}

// Works on a separate list and swaps on success, so a refused list is unchanged and can be tried
// again with a wider tolerance.
bool ComplexConjugatePairs::SortInto(std::vector<Complex<float>>& values, float tolerance) {
    std::vector<Complex<float>> sorted;
    if (values.empty()) return true;
    if (!SortInto(sorted, values, tolerance)) return false;
    values.swap(sorted);
    return true;
}

// Clearing first lets one converter be used repeatedly. Order is kept, so couples stay adjacent
// with the negative member first.
void ZeroPoleGainToSecondOrderSection::breakconjrealzp() {
    complexZeros_.clear();
    realZeros_.clear();
    complexPoles_.clear();
    realPoles_.clear();
    for (const Complex<float>& z : zeros_) {
        if (z.im != 0.0f)
            PushBackOrThrow(complexZeros_, z);
        else
            PushBackOrThrow(realZeros_, z.re);
    }
    for (const Complex<float>& p : poles_) {
        if (p.im != 0.0f)
            PushBackOrThrow(complexPoles_, p);
        else
            PushBackOrThrow(realPoles_, p.re);
    }
}

// Puts the poles nearest the unit circle first, complex ones ahead of real ones. formsos takes
// poles two by two from the front, so complex couples have to start at even positions.
void ZeroPoleGainToSecondOrderSection::orderp() {
    // Measures to the point of the circle in the same direction: 0.9 + 0.1i has modulus 0.906 and
    // distance 0.094. The modulus is not zero, as only values with an imaginary part get here.
    const auto fromCircle = [](const Complex<float>& p) {
        const float modulus = SectionModulus(p);
        return SectionModulus(p - Complex<float>(p.re / modulus, p.im / modulus));
    };
    std::sort(complexPoles_.begin(), complexPoles_.end(),
              [&](const Complex<float>& a, const Complex<float>& b) { return fromCircle(a) < fromCircle(b); });
    // Both members of a couple are equally far from the circle and std::sort does not keep the
    // order of equals, so the negative member is put first again.
    for (size_t i = 0; i + 1 < complexPoles_.size(); i += 2)
        if (complexPoles_[i + 1].im < complexPoles_[i].im) std::swap(complexPoles_[i], complexPoles_[i + 1]);
    const auto fromUnit = [](float x) {
        const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
        return std::fabs(x - sign);
    };
    std::sort(realPoles_.begin(), realPoles_.end(), [&](float a, float b) { return fromUnit(a) < fromUnit(b); });
    orderedPoles_.clear();
    for (const Complex<float>& p : complexPoles_) PushBackOrThrow(orderedPoles_, p);
    for (float p : realPoles_) PushBackOrThrow(orderedPoles_, Complex<float>(p, 0.0f));
}

// Gives poles, in their sorted order, the nearest zero still free. The poles are consumed from
// copies, because orderedPoles_ is already fixed, while the member zero lists are emptied as they
// are used. Complex zeros are placed before real ones.
void ZeroPoleGainToSecondOrderSection::orderz() {
    orderedZeros_.clear();
    std::vector<Complex<float>> complexPoles(complexPoles_);
    std::vector<float> realPoles(realPoles_);
    const size_t zeroPairs = complexZeros_.size() / 2;
    for (size_t pair = 0; pair < zeroPairs; ++pair) {
        if (!complexPoles.empty()) {
            for (int member = 0; member < 2 && !complexPoles.empty() && !complexZeros_.empty(); ++member) {
                const size_t k = NearestIndex(complexZeros_, complexPoles.front());
                PushBackOrThrow(orderedZeros_, complexZeros_[k]);
                complexZeros_.erase(complexZeros_.begin() + static_cast<std::ptrdiff_t>(k));
                complexPoles.erase(complexPoles.begin());
            }
        } else if (!realPoles.empty()) {
            size_t k = NearestIndex(complexZeros_, Complex<float>(realPoles.front(), 0.0f));
            // Both members of an exact couple are equally far from a real pole and a tie yields
            // the first, so k is normally the start of a couple. The clamp keeps k + 1 inside the
            // list.
            if (k + 1 >= complexZeros_.size()) k = complexZeros_.size() - 2;
            PushBackOrThrow(orderedZeros_, complexZeros_[k]);
            PushBackOrThrow(orderedZeros_, complexZeros_[k + 1]);
            complexZeros_.erase(complexZeros_.begin() + static_cast<std::ptrdiff_t>(k),
                                complexZeros_.begin() + static_cast<std::ptrdiff_t>(k) + 2);
            realPoles.erase(realPoles.begin());
        }
    }
    // The count is taken beforehand because realZeros_ shrinks in the loop. At most one pole is
    // used up per zero, so np >= nz leaves a pole for each real zero.
    const size_t realCount = realZeros_.size();
    for (size_t i = 0; i < realCount; ++i) {
        if (!complexPoles.empty()) {
            const size_t k = NearestRealIndex(realZeros_, complexPoles.front());
            PushBackOrThrow(orderedZeros_, Complex<float>(realZeros_[k], 0.0f));
            realZeros_.erase(realZeros_.begin() + static_cast<std::ptrdiff_t>(k));
            complexPoles.erase(complexPoles.begin());
        } else if (!realPoles.empty()) {
            const size_t k = NearestRealIndex(realZeros_, Complex<float>(realPoles.front(), 0.0f));
            PushBackOrThrow(orderedZeros_, Complex<float>(realZeros_[k], 0.0f));
            realZeros_.erase(realZeros_.begin() + static_cast<std::ptrdiff_t>(k));
            realPoles.erase(realPoles.begin());
        }
    }
}

// Row for two poles and no zeros: the numerator is the constant 1, stored as 0, 0, 1 because
// powers fall from left to right.
void ZeroPoleGainToSecondOrderSection::sosfun(float* row, const Complex<float>* poles) {
    std::vector<Complex<float>> den;
    Polynomial::PolynomialFromRoots(den, poles, 2);
    row[0] = 0.0f;
    row[1] = 0.0f;
    row[2] = 1.0f;
    row[3] = 1.0f;
    row[4] = den[1].re;
    row[5] = den[2].re;
}

// Row for two zeros and two poles. Poles 0.9 +/- 0.1i give 1, -1.8, 0.82: minus their sum, then
// their product.
void ZeroPoleGainToSecondOrderSection::sosfun2(float* row, const Complex<float>* zeros, const Complex<float>* poles) {
    std::vector<Complex<float>> num, den;
    Polynomial::PolynomialFromRoots(num, zeros, 2);
    Polynomial::PolynomialFromRoots(den, poles, 2);
    row[0] = 1.0f;
    row[1] = num[1].re;
    row[2] = num[2].re;
    row[3] = 1.0f;
    row[4] = den[1].re;
    row[5] = den[2].re;
}

// First-order row with a trailing 0 in both halves. Zero -1 and pole 0.2 give 1, 1, 0, 1, -0.2, 0;
// without a zero the numerator is 0, 1, 0.
void ZeroPoleGainToSecondOrderSection::last_pole(float* row, const Complex<float>* zero, const Complex<float>& pole) {
    if (zero != nullptr) {
        row[0] = 1.0f;
        row[1] = -zero->re;
    } else {
        row[0] = 0.0f;
        row[1] = 1.0f;
    }
    row[2] = 0.0f;
    row[3] = 1.0f;
    row[4] = -pole.re;
    row[5] = 0.0f;
}

// Writes one row for each two poles, rounded up and at least one: three poles take two rows. Zeros
// and poles at the same positions share a row, and nextPole marks the first pole not yet placed.
// The row pointers rely on the six values of a row lying next to each other.
void ZeroPoleGainToSecondOrderSection::formsos(Matrix<float>& sections, float gain) const {
    const uint32_t nz = static_cast<uint32_t>(orderedZeros_.size());
    const uint32_t np = static_cast<uint32_t>(orderedPoles_.size());
    const uint32_t count = std::max<uint32_t>(1, (np + 1) / 2);
    Matrix<float> m(count, 6);
    const Complex<float>* z = orderedZeros_.data();
    const Complex<float>* p = orderedPoles_.data();
    uint32_t row = 0;
    uint32_t nextPole = 0;
    for (uint32_t i = 0; 2 * i + 1 < nz; ++i) {
        sosfun2(&m(row++, 0), z + 2 * i, p + 2 * i);
        nextPole = 2 * i + 2;
    }
    // One zero is left over. With as many poles as zeros it shares a first-order row with the last
    // pole; otherwise a second pole exists at k + 1 and the row has two poles and the numerator 0,
    // 1, -z.
    if (nz % 2 == 1) {
        const uint32_t k = nz - 1;
        if (np == nz) {
            last_pole(&m(row++, 0), z + k, p[k]);
            nextPole = np;
        } else {
            std::vector<Complex<float>> den;
            Polynomial::PolynomialFromRoots(den, p + k, 2);
            float* r = &m(row++, 0);
            r[0] = 0.0f;
            r[1] = 1.0f;
            r[2] = -z[k].re;
            r[3] = 1.0f;
            r[4] = den[1].re;
            r[5] = den[2].re;
            nextPole = k + 2;
        }
    }
    // Poles beyond the zeros fill rows in twos, and an odd last one gets a first-order row.
    for (; nextPole + 1 < np; nextPole += 2) sosfun(&m(row++, 0), p + nextPole);
    if (nextPole < np) last_pole(&m(row++, 0), nullptr, p[nextPole]);
    // With nothing to place, the single row passes its input through; the entries not set here
    // must already be 0.
    if (np == 0 && nz == 0) {
        float* r = &m(0, 0);
        r[0] = 1.0f;
        r[3] = 1.0f;
    }
    // The gain goes into the last numerator alone, so the cascade is scaled once.
    float* last = &m(count - 1, 0);
    for (int k = 0; k < 3; ++k) last[k] *= gain;
    sections = m;
}

bool ZeroPoleGainToSecondOrderSection::Process(Matrix<float>& sections, const Complex<float>* zeros, uint32_t nz,
                                               const Complex<float>* poles, uint32_t np, float gain) {
    zeros_.assign(zeros, zeros + nz);
    poles_.assign(poles, poles + np);
    // A refused sort leaves the list as it was, so the second attempt with the wider tolerance
    // starts from the same values.
    if (!ComplexConjugatePairs::SortInto(zeros_, 1e-6f) && !ComplexConjugatePairs::SortInto(zeros_, 0.001f))
        return false;
    if (!ComplexConjugatePairs::SortInto(poles_, 1e-6f) && !ComplexConjugatePairs::SortInto(poles_, 0.001f))
        return false;
    // More zeros than poles cannot be laid out, since each zero takes the place of a pole in a
    // row. sections has not been written at this point and keeps its contents.
    if (np < nz) return false;
    breakconjrealzp();
    orderp();
    orderz();
    formsos(sections, gain);
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
