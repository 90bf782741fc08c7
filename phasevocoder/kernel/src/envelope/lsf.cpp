/*
 * Converts a predictor polynomial to line spectral frequencies by two independent routes that end
 * in the same sorted vector of angles. The eigenvalue route forms a sum and a difference
 * polynomial, divides out their fixed roots with deconv (an impulse run through filter) and passes
 * the quotients to roots, which builds a companion matrix for geev. The Newton route rewrites both
 * polynomials in x = 2 cos ω and refines all their zeros together, without LAPACK. Nothing is kept
 * between calls: filter state, start values and results live in the caller's vectors, and failures
 * leave either as return codes (geev) or as zorevi::error.
 */
#include "envelope/lsf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info);

namespace zorevi_lapack
{

int geev(int jobs, zorevi::Container::ZorEVIMatrix<double>& A,
         zorevi::Container::ZorEVIVector<zorevi::cplx<double>>& w, zorevi::Container::ZorEVIMatrix<double>& VL,
         zorevi::Container::ZorEVIMatrix<double>& VR)
{
    static const char kJobs[4][2] = {{'V', 'N'}, {'N', 'V'}, {'V', 'V'}, {'N', 'N'}};
    // A jobs value outside 0 to 3 counts as 3, eigenvalues only.
    if (jobs < 0 || jobs > 3)
        jobs = 3;
    const char jobvl = kJobs[jobs][0];
    const char jobvr = kJobs[jobs][1];
    const int n = A.rows();
    if (A.cols() != n)
        return -100;
    if (w.size() != n)
        return -104;
    // An eigenvector matrix is checked only when jobs asks for it, so callers may pass an empty
    // one otherwise. The codes from -100 down cannot be mistaken for LAPACK's own negative INFO,
    // which is the position of a bad argument.
    if (jobvl == 'V' && (VL.rows() < n || VL.cols() < n))
        return -105;
    if (jobvr == 'V' && (VR.rows() < n || VR.cols() < n))
        return -106;
    // dgeev demands leading dimensions of at least 1, so an empty matrix has to return before the
    // call.
    if (n == 0)
        return 0;
    // The matrices are row-major: hand LAPACK a column-major copy.
    std::vector<double> a(static_cast<std::size_t>(n) * n), wr(n), wi(n), vl(jobvl == 'V' ? n * n : 1),
        vr(jobvr == 'V' ? n * n : 1), work(4 * n + 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a[static_cast<std::size_t>(c) * n + r] = A(r, c);
    // dgeev needs 4n work values when it computes eigenvectors and 3n when it does not; 4n + 1
    // covers both.
    const int lwork = 4 * n + 1;
    const int ldv = n;
    int info = 0;
    dgeev_(&jobvl, &jobvr, &n, a.data(), &n, wr.data(), wi.data(), vl.data(), &ldv, vr.data(), &ldv, work.data(),
           &lwork, &info);
    // A receives what dgeev left in its copy, whatever INFO says.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            A(r, c) = a[static_cast<std::size_t>(c) * n + r];
    for (int i = 0; i < n; ++i)
        w[i] = zorevi::cplx<double>(wr[i], wi[i]);
    // For a conjugate pair LAPACK stores the real part of the eigenvector in one column and the
    // imaginary part in the next, and this copy keeps that packing.
    for (int r = 0; r < n && jobvl == 'V'; ++r)
        for (int c = 0; c < n; ++c)
            VL(r, c) = vl[static_cast<std::size_t>(c) * n + r];
    for (int r = 0; r < n && jobvr == 'V'; ++r)
        for (int c = 0; c < n; ++c)
            VR(r, c) = vr[static_cast<std::size_t>(c) * n + r];
    return info;
}

} // namespace zorevi_lapack

namespace zorevi::base_algo
{

void roots(const Container::ZorEVIVector<double>& c, Container::ZorEVIVector<cplx<double>>& r)
{
    const int n = c.size();
    if (r.size() != std::max(n - 1, 0))
        r.resize(std::max(n - 1, 0));
    auto nonZero = [&](int i) { return c[i] != 0.0 && !std::isnan(c[i]); };
    int f = 0;
    while (f < n && !nonZero(f))
        ++f;
    if (f == n)
    {
        r.clear();
        return;
    }
    int l = n - 1;
    // No lower bound is needed: the search stops at f at the latest, which is known to be
    // non-zero.
    while (!nonZero(l))
        --l;
    // d is the degree left after trimming and t the number of roots at zero. For {0, 1, -3, 2, 0}:
    // f = 1, l = 3, d = 2, t = 1, so r[0] is 0 and r[1], r[2] take the eigenvalues. Each leading
    // zero leaves one entry at the end of r that is not written here.
    const int d = l - f;
    const int t = (n - 1) - l;
    for (int i = 0; i < t; ++i)
        r[i] = cplx<double>(0.0, 0.0);
    if (d < 1)
        return;
    // The first row holds the negated coefficients over the leading one, with ones below the
    // diagonal; the other entries rely on the matrix starting at zero. {1, -3, 2} gives the rows
    // (3, -2) and (1, 0), with eigenvalues 2 and 1.
    Container::ZorEVIMatrix<double> companion(d, d), none;
    for (int j = 0; j < d; ++j)
        companion(0, j) = -c[f + 1 + j] / c[f];
    for (int i = 1; i < d; ++i)
        companion(i, i - 1) = 1.0;
    Container::ZorEVIVector<cplx<double>> w(d);
    const int info = zorevi_lapack::geev(3, companion, w, none, none);
    if (info != 0)
        throw error("roots:: eigenvalue computation failed");
    for (int i = 0; i < d; ++i)
        r[t + i] = w[i];
}

Container::ZorEVIVector<double> sort(const Container::ZorEVIVector<double>& v)
{
    Container::ZorEVIVector<double> out(v);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace zorevi::base_algo

namespace zorevi::sig_proc
{

void filter_vec(const Container::ZorEVIVector<double>& b, const Container::ZorEVIVector<double>& a,
                const Container::ZorEVIVector<double>& x, Container::ZorEVIVector<double>& z,
                Container::ZorEVIVector<double>& y)
{
    if (y.size() < x.size())
    {
        std::fprintf(stderr, "filter_vec:: input size %d does not fit in output container of size %d \n", x.size(),
                     y.size());
        throw error("ERROR:: output vector size too small \n");
    }
    const int nb = b.size();
    const int na = a.size();
    const double a0 = na > 0 ? a[0] : 1.0;
    const double norm = std::fabs(a0 - 1.0) > 2.220446049250313e-16 ? a0 : 1.0;
    // Coefficients past the end of b or a read as 0, so the two may differ in length.
    auto bk = [&](int k) { return k < nb ? b[k] / norm : 0.0; };
    auto ak = [&](int k) { return k < na ? a[k] / norm : 0.0; };
    const int nz = z.size();
    for (int i = 0; i < x.size(); ++i)
    {
        const double yi = bk(0) * x[i] + (nz > 0 ? z[0] : 0.0);
        // k must ascend: z[k + 1] has to be read with its value from the previous sample before
        // the next pass overwrites it. With b = {1}, a = {2, 1} and input 1, 0 the output is 0.5,
        // then z[0] = -0.25 becomes the second output.
        for (int k = 0; k < nz; ++k)
            z[k] = (k + 1 < nz ? z[k + 1] : 0.0) + bk(k + 1) * x[i] - ak(k + 1) * yi;
        y[i] = yi;
    }
}

Container::ZorEVIVector<double> filter(const Container::ZorEVIVector<double>& b,
                                       const Container::ZorEVIVector<double>& a,
                                       const Container::ZorEVIVector<double>& x)
{
    Container::ZorEVIVector<double> z(std::max(std::max(b.size(), a.size()) - 1, 0), 0.0);
    Container::ZorEVIVector<double> y(x.size(), 0.0);
    y.setColumn(x.isColumn());
    filter_vec(b, a, x, z, y);
    return y;
}

Container::ZorEVIVector<double>& deconv(const Container::ZorEVIVector<double>& b,
                                        const Container::ZorEVIVector<double>& a, Container::ZorEVIVector<double>& q)
{
    if (b.size() < a.size())
    {
        q.fill(0.0);
        return q;
    }
    // The quotient is the start of the impulse response of b/a, cut to the length a quotient can
    // have. {1, 0, 0, -1} by {1, -1} runs 3 samples and gives {1, 1, 1}.
    Container::ZorEVIVector<double> impulse(b.size() - a.size() + 1, 0.0);
    impulse[0] = 1.0;
    q = filter(b, a, impulse);
    return q;
}

namespace
{

// Angle of a root: atan2, with an exact zero real part giving ±π/2 or 0.
double lsfRootAngle(const cplx<double>& r)
{
    // With a real part of -0.0 and a zero imaginary part atan2 would return π; this branch returns
    // 0.
    if (r.real() == 0.0)
        return r.imag() > 0 ? M_PI / 2 : r.imag() < 0 ? -M_PI / 2 : 0.0;
    return std::atan2(r.imag(), r.real());
}

} // namespace

Container::ZorEVIVector<double>& poly2lsf_cm(const Container::ZorEVIVector<double>& aIn,
                                             Container::ZorEVIVector<double>& lsf)
{
    const int p = aIn.size() - 1;
    Container::ZorEVIVector<double> a(aIn);
    if (!(a[0] == 1.0))
    {
        // a0 is copied first because the loop overwrites a[0] in its first step.
        const double a0 = a[0];
        for (double& v : a)
            v /= a0;
    }
    Container::ZorEVIVector<double> diff(p + 2), sum(p + 2);
    for (int i = 0; i < p + 2; ++i)
    {
        // a is extended by one zero and combined with its own reversal: a = {1, 0, 0} gives diff =
        // {1, 0, 0, -1} and sum = {1, 0, 0, 1}.
        const double a1 = i <= p ? a[i] : 0.0;
        const double a2 = (p + 1 - i) <= p ? a[p + 1 - i] : 0.0;
        diff[i] = a1 - a2;
        sum[i] = a1 + a2;
    }
    Container::ZorEVIVector<double> q;
    // For even p, diff has a fixed root at 1 and sum one at -1; for odd p diff has both. Dividing
    // them out leaves p angles in total, since each remaining conjugate pair supplies one.
    if (p % 2 == 0)
    {
        deconv(diff, Container::ZorEVIVector<double>{1.0, -1.0}, q);
        diff = q;
        deconv(sum, Container::ZorEVIVector<double>{1.0, 1.0}, q);
        sum = q;
    }
    else
    {
        deconv(diff, Container::ZorEVIVector<double>{1.0, 0.0, -1.0}, q);
        diff = q;
    }
    Container::ZorEVIVector<cplx<double>> rd, rs;
    base_algo::roots(diff, rd);
    base_algo::roots(sum, rs);
    Container::ZorEVIVector<double> angles;
    // Taking every second root depends on roots returning conjugate pairs side by side with the
    // positive imaginary part first.
    for (int i = 0; i < rd.size(); i += 2)
        angles.push_back(lsfRootAngle(rd[i]));
    for (int i = 0; i < rs.size(); i += 2)
        angles.push_back(lsfRootAngle(rs[i]));
    lsf = base_algo::sort(angles);
    return lsf;
}

Container::ZorEVIVector<double>& poly2lsf_newton(const Container::ZorEVIVector<double>& a,
                                                 Container::ZorEVIVector<double>& lsf,
                                                 Container::ZorEVIVector<double>& xs,
                                                 Container::ZorEVIVector<double>& xd, double tol, int maxIter,
                                                 bool useGiven)
{
    if (a.size() % 2 == 0)
        throw error("poly2lsf_newton::Odd order not yet implemented");
    const int p = a.size() - 1;
    const int m = p / 2;
    // Only half of each symmetric polynomial is stored, lowest power first. The leading 1 is set
    // without reading a[0], so a must already be scaled to a0 = 1.
    std::vector<double> ps(m + 1), pd(m + 1);
    ps[m] = pd[m] = 1.0;
    for (int t = 1; t <= m; ++t)
    {
        ps[m - t] = a[t] + a[p + 1 - t];
        pd[m - t] = a[t] - a[p + 1 - t];
    }
    // Divides out the fixed roots from the top down, since each step needs the higher coefficient
    // already reduced. For a = {1, 0, 0} this leaves x - 1 in ps and x + 1 in pd.
    for (int i = m + 1; i >= 2; --i)
    {
        if (i - 1 > m)
            continue; // the index m + 1 lies beyond the half polynomial
        ps[i - 2] -= ps[i - 1];
        pd[i - 2] += pd[i - 1];
    }
    // Rewrites a cosine series in powers of x in place, from 2 cos 2ω = x² - 2 upwards. For m = 3,
    // c[1] loses c[3] once in the inner loop and twice at j = 3, matching 2 cos 3ω = x³ - 3x.
    auto toCosine = [m](std::vector<double>& c) {
        for (int j = 2; j <= m; ++j)
        {
            for (int l = m; l >= j + 1; --l)
                c[l - 2] -= c[l];
            c[j - 2] -= 2.0 * c[j];
        }
    };
    toCosine(ps);
    toCosine(pd);
    if (!useGiven)
    {
        xs.resize(m);
        xd.resize(m);
        // The starts are the midpoints of m equal parts of (-2, 2), for instance -1 and 1 for m =
        // 2. They must differ, because the solver divides by their differences.
        for (int l = 0; l < m; ++l)
            xs[l] = xd[l] = 2.0 * ((l + 0.5) * 2.0 / m - 1.0);
    }
    // The threshold applies to the sum of squared steps, so 2^-104 corresponds to a step of 2^-52.
    const double threshold = tol == -1.0 ? 4.930380657631324e-32 : tol;
    auto solve = [&](const std::vector<double>& c, Container::ZorEVIVector<double>& x) {
        const int count = std::min(x.size(), m);
        for (int sweep = 0; sweep < std::max(maxIter, 1); ++sweep)
        {
            double sum = 0;
            for (int j = 0; j < count; ++j)
            {
                double value = c[m];
                for (int k = m - 1; k >= 0; --k)
                    value = value * x[j] + c[k];
                // The product of distances to the other estimates stands in for the derivative,
                // which drives each estimate to a different zero. Updated values are used at once
                // within the sweep.
                double prod = c[m];
                for (int k = 0; k < count; ++k)
                    if (k != j)
                        prod *= x[j] - x[k];
                const double delta = value / prod;
                x[j] -= delta;
                sum += delta * delta;
            }
            // Written negated so that a NaN sum ends the sweeps too; the check below then reports
            // it.
            if (!(sum > threshold))
                break;
        }
        for (int j = 0; j < x.size(); ++j)
            if (std::isnan(x[j]) || std::fabs(x[j] / 2) > 1.0)
                throw error("Divergence occured in Newton's method for LSF computation");
    };
    solve(ps, xs);
    solve(pd, xd);
    // lsf is first touched here, after both searches have passed, so a throw leaves it as it was,
    // though xs and xd may have changed.
    lsf.resize(xs.size() + xd.size());
    for (int j = 0; j < xs.size(); ++j)
        lsf[j] = std::acos(xs[j] / 2);
    for (int j = 0; j < xd.size(); ++j)
        lsf[xs.size() + j] = std::acos(xd[j] / 2);
    std::sort(lsf.begin(), lsf.end());
    return lsf;
}

} // namespace zorevi::sig_proc
