/*
 * Factors a matrix into U, the singular values and V, all from the constructor, which decomposes,
 * sorts and then derives the threshold. The decomposition works in place on a copy of the input:
 * Householder vectors stay in m_U while m_w and m_work receive the diagonal and superdiagonal, V
 * and U are built from those vectors, and plane rotations then remove the superdiagonal. V has to
 * be built before U, because building U clears the row vectors that V is read from.
 */
#include "math/ZspSVD.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

namespace
{

// |a| with the sign of b (b = 0 counts as positive).
template <typename T>
T withSignOf(T a, T b)
{
    // A negative zero also counts as positive here, unlike with std::copysign, and a NaN b takes
    // the negative branch.
    return b >= T(0) ? std::abs(a) : -std::abs(a);
}

// √(a² + b²) without overflow or destructive underflow.
template <typename T>
T hypotenuse(T a, T b)
{
    T const p = std::abs(a);
    T const q = std::abs(b);
    // Dividing by the larger magnitude keeps the ratio at or below 1, so its square cannot
    // overflow. For (3, 4), r = 0.75 and the result is 4·√1.5625 = 5.
    if (q > p)
    {
        T const r = p / q;
        return q * std::sqrt(T(1) + r * r);
    }
    // Here p is the larger or equal one; the test keeps two zeros from becoming 0/0.
    if (p != T(0))
    {
        T const r = q / p;
        return p * std::sqrt(T(1) + r * r);
    }
    return T(0);
}

// Plane rotation of columns j and i of M: (a, b) ← (a·c + b·s, b·c − a·s) on every row.
template <typename T>
void rotateColumns(Matrix<T>& M, unsigned long j, unsigned long i, T c, T s)
{
    for (unsigned long r = 0; r < M.GetNumRows(); ++r)
    {
        // Both old values are read first, since the new M(r, i) still needs the a that M(r, j) is
        // about to lose.
        T const a = M(r, j);
        T const b = M(r, i);
        M(r, j) = a * c + b * s;
        M(r, i) = b * c - a * s;
    }
}

// The limit holds for each singular value separately and bounds the work when the values never
// settle, as with NaN input.
constexpr int kMaxSweeps = 30;

} // namespace

// m_V can be sized from m_n because the class declares m_n earlier, so it is initialised first.
// Sorting has to precede the threshold, which takes m_w[0] as the largest singular value.
template <typename T>
SVD<T>::SVD(Matrix<T> const& A) : m_m(A.GetNumRows()), m_n(A.GetNumColumns()), m_U(A), m_V(m_n, m_n)
{
    m_w.Resize(m_n);
    decompose();
    reorder();
    // A matrix without columns has no largest singular value.
    if (m_n > 0)
        m_threshold = T(0.5) * std::sqrt(static_cast<T>(m_m + m_n) + T(1)) * m_w[0] * m_eps;
}

template <typename T>
void SVD<T>::decompose()
{
    Matrix<T>& u = m_U;
    Matrix<T>& v = m_V;
    Vector<T>& w = m_w;
    // Signed copies, because the loops below count down past zero: with n = 0 they start at −1 and
    // do not run.
    long const m = static_cast<long>(m_m);
    long const n = static_cast<long>(m_n);
    m_work.Resize(m_n);
    T* work = m_work.Data();
    T const eps = m_eps;

    // 1. Householder reduction to bidiagonal form: w holds the diagonal, work the superdiagonal.
    T g = 0;
    T scale = 0;
    T anorm = 0;
    long l = 0;
    for (long i = 0; i < n; ++i)
    {
        l = i + 1;
        // scale and g still belong to the row reflection of the previous pass, so this is the
        // element that couples columns i − 1 and i. On the first pass both are 0, which makes
        // work[0] zero.
        work[i] = scale * g;
        g = 0;
        T s = 0;
        scale = 0;
        // In a wide matrix the columns past the last row get no reflection; scale and g stay 0 and
        // so w[i] becomes 0.
        if (i < m)
        {
            for (long k = i; k < m; ++k)
                scale += std::abs(u(k, i));
            // A column that is already zero needs no reflection and would only lead to a division
            // by zero.
            if (scale != T(0))
            {
                for (long k = i; k < m; ++k)
                {
                    u(k, i) /= scale;
                    s += u(k, i) * u(k, i);
                }
                T const f = u(i, i);
                // g takes the sign opposite to f so that f − g adds magnitudes and loses no
                // digits. For the column (3, 4), scale = 7, f = 3/7, s = 25/49, g = −5/7 and h =
                // −40/49, and w[i] becomes 7·(−5/7) = −5.
                g = -withSignOf(std::sqrt(s), f);
                T const h = f * g - s;
                u(i, i) = f - g;
                for (long j = l; j < n; ++j)
                {
                    T t = 0;
                    for (long k = i; k < m; ++k)
                        t += u(k, i) * u(k, j);
                    // h is minus half the squared length of the stored vector, so adding (t/h)
                    // times that vector is the reflection.
                    T const factor = t / h;
                    for (long k = i; k < m; ++k)
                        u(k, j) += factor * u(k, i);
                }
                // Undoing the scaling puts the vector in the same units as w[i], which step 3
                // counts on when it divides by both.
                for (long k = i; k < m; ++k)
                    u(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = 0;
        s = 0;
        scale = 0;
        // The last column has nothing to its right, and rows exist only up to m, so no row
        // reflection is made in either case.
        if (i + 1 <= m && i + 1 != n)
        {
            for (long k = l; k < n; ++k)
                scale += std::abs(u(i, k));
            if (scale != T(0))
            {
                for (long k = l; k < n; ++k)
                {
                    u(i, k) /= scale;
                    s += u(i, k) * u(i, k);
                }
                T const f = u(i, l);
                g = -withSignOf(std::sqrt(s), f);
                T const h = f * g - s;
                u(i, l) = f - g;
                // The tail of work serves as scratch space here; each entry is overwritten with
                // its superdiagonal value when i reaches it.
                for (long k = l; k < n; ++k)
                    work[k] = u(i, k) / h;
                for (long j = l; j < m; ++j)
                {
                    T t = 0;
                    for (long k = l; k < n; ++k)
                        t += u(j, k) * u(i, k);
                    for (long k = l; k < n; ++k)
                        u(j, k) += t * work[k];
                }
                for (long k = l; k < n; ++k)
                    u(i, k) *= scale;
            }
        }
        // The largest sum of a diagonal element and its superdiagonal neighbour sets the scale
        // against which step 4 judges an element negligible.
        anorm = std::max(anorm, std::abs(w[i]) + std::abs(work[i]));
    }

    // 2. Right-hand transformations into V.
    for (long i = n - 1; i >= 0; --i)
    {
        if (i < n - 1)
        {
            // g is work[i + 1]. It is 0 when row i had no reflection, which includes the rows past
            // m in a wide matrix, so u(i, j) is not read there.
            if (g != T(0))
            {
                // Two divisions, to avoid a possible underflow of u(i, j)·u(i, l).
                for (long j = l; j < n; ++j)
                    v(j, i) = (u(i, j) / u(i, l)) / g;
                for (long j = l; j < n; ++j)
                {
                    // The division by u(i, l) and g above amounts to a division by the
                    // reflection's h in unscaled form, so this applies the same reflection to the
                    // columns of V built so far.
                    T t = 0;
                    for (long k = l; k < n; ++k)
                        t += u(i, k) * v(k, j);
                    for (long k = l; k < n; ++k)
                        v(k, j) += t * v(k, i);
                }
            }
            for (long j = l; j < n; ++j)
                v(i, j) = v(j, i) = 0;
        }
        v(i, i) = 1;
        // The next pass handles row i − 1, whose reflection produced work[i] and starts at column
        // i.
        g = work[i];
        l = i;
    }

    // 3. Left-hand transformations into U.
    for (long i = std::min(m, n) - 1; i >= 0; --i)
    {
        l = i + 1;
        g = w[i];
        for (long j = l; j < n; ++j)
            u(i, j) = 0;
        // Without a reflection the column is cleared, and the addition of 1 below turns it into a
        // unit vector.
        if (g != T(0))
        {
            g = T(1) / g;
            for (long j = l; j < n; ++j)
            {
                T t = 0;
                for (long k = l; k < m; ++k)
                    t += u(k, i) * u(k, j);
                // u(i, i)·w[i] equals the reflection's h in unscaled form, so h did not have to be
                // kept from step 1.
                T const f = (t / u(i, i)) * g;
                for (long k = i; k < m; ++k)
                    u(k, j) += f * u(k, i);
            }
            for (long j = i; j < m; ++j)
                u(j, i) *= g;
        }
        else
        {
            for (long j = i; j < m; ++j)
                u(j, i) = 0;
        }
        u(i, i) += T(1);
    }

    // 4. Diagonalisation of the bidiagonal form by implicit-shift QR sweeps.
    for (long k = n - 1; k >= 0; --k)
    {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep)
        {
            // Splitting test. work[0] is always zero, so the search stops at l = 0.
            bool cancel = true;
            for (l = k; l >= 0; --l)
            {
                // The l == 0 test comes first and ends the search before w[l − 1] could be read at
                // index −1, even when NaNs make the comparisons false.
                if (l == 0 || std::abs(work[l]) <= eps * anorm)
                {
                    cancel = false;
                    break;
                }
                // A negligible diagonal element also splits the matrix, but work[l] is still
                // significant, so cancel stays true and the rotations below remove it first.
                if (std::abs(w[l - 1]) <= eps * anorm)
                    break;
            }
            if (cancel)
            {
                // w[l − 1] is negligible: chase work[l] out of the matrix.
                T c = 0;
                T s = 1;
                for (long i = l; i <= k; ++i)
                {
                    // With c = 0 and s = 1 the first pass moves work[l] into f and leaves 0
                    // behind. If work[l] = 3 and w[l] = 4, w[l] becomes 5, c = 0.8 and s = −0.6,
                    // and the remainder s·work[l + 1] is chased in the next pass.
                    T const f = s * work[i];
                    work[i] = c * work[i];
                    if (std::abs(f) <= eps * anorm)
                        break;
                    g = w[i];
                    T h = hypotenuse(f, g);
                    w[i] = h;
                    h = T(1) / h;
                    c = g * h;
                    s = -f * h;
                    rotateColumns(u, static_cast<unsigned long>(l - 1), static_cast<unsigned long>(i), c, s);
                }
            }
            T z = w[k];
            if (l == k)
            {
                // Converged: make the singular value non-negative.
                if (z < T(0))
                {
                    // Negating w[k] together with column k of V leaves the product U·diag(w)·Vᵀ
                    // unchanged.
                    w[k] = -z;
                    for (long j = 0; j < n; ++j)
                        v(j, k) = -v(j, k);
                }
                break;
            }
            // The last permitted pass still runs its sweep, after which the outer loop goes on to
            // the next value.
            if (sweep == kMaxSweeps - 1)
                m_converged = false;

            // Shift from the bottom 2 × 2 minor.
            T x = w[l];
            T y = w[k - 1];
            g = work[k - 1];
            T h = work[k];
            // When l < k was reached without a cancellation, work[k], w[k − 1] and w[l] have each
            // failed the negligible test, so none of these divisors is zero.
            T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
            g = hypotenuse(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;

            // Next QR transformation.
            T c = 1;
            T s = 1;
            // Each step chases one stray element down the block: the rotation applied to V removes
            // h = s·g above the superdiagonal but creates h = y·s below the diagonal, and the
            // rotation applied to U removes that one and creates the next.
            for (long j = l; j < k; ++j)
            {
                long const i = j + 1;
                g = work[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                work[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, static_cast<unsigned long>(j), static_cast<unsigned long>(i), c, s);
                z = hypotenuse(f, h);
                w[j] = z;
                // A zero z leaves the rotation as it was.
                if (z != T(0))
                {
                    z = T(1) / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(u, static_cast<unsigned long>(j), static_cast<unsigned long>(i), c, s);
            }
            // The first step stored its z in work[l], which lies outside the block and must be
            // zero again; the last f and x belong to row k.
            work[l] = 0;
            work[k] = f;
            w[k] = x;
        }
    }
}

// Permutes whole triples of singular value, U column and V column, so the product stays the same.
// su and sv hold the columns of the value being inserted while larger gaps are shifted.
template <typename T>
void SVD<T>::reorder()
{
    unsigned long const m = m_m;
    unsigned long const n = m_n;
    Vector<T> su(m);
    Vector<T> sv(n);

    // Shell sort of the singular values into decreasing order, columns of U and V following.
    unsigned long inc = 1;
    // Builds the gaps 1, 4, 13, 40 and so on until one exceeds n; the loop below divides before
    // use. For n = 5 it stops at 13 and sorts with gaps 4 and 1.
    do
    {
        inc = 3 * inc + 1;
    } while (inc <= n);
    do
    {
        inc /= 3;
        for (unsigned long i = inc; i < n; ++i)
        {
            T const sw = m_w[i];
            for (unsigned long k = 0; k < m; ++k)
                su[k] = m_U(k, i);
            for (unsigned long k = 0; k < n; ++k)
                sv[k] = m_V(k, i);
            unsigned long j = i;
            while (m_w[j - inc] < sw)
            {
                m_w[j] = m_w[j - inc];
                for (unsigned long k = 0; k < m; ++k)
                    m_U(k, j) = m_U(k, j - inc);
                for (unsigned long k = 0; k < n; ++k)
                    m_V(k, j) = m_V(k, j - inc);
                // The check after the step keeps j − inc from wrapping around, as the indices are
                // unsigned.
                j -= inc;
                if (j < inc)
                    break;
            }
            m_w[j] = sw;
            for (unsigned long k = 0; k < m; ++k)
                m_U(k, j) = su[k];
            for (unsigned long k = 0; k < n; ++k)
                m_V(k, j) = sv[k];
        }
    } while (inc > 1);

    // Sign convention: a column pair of U and V is negated when most of its elements are
    // negative.
    for (unsigned long k = 0; k < n; ++k)
    {
        unsigned long negatives = 0;
        for (unsigned long i = 0; i < m; ++i)
            if (m_U(i, k) < T(0))
                ++negatives;
        for (unsigned long j = 0; j < n; ++j)
            if (m_V(j, k) < T(0))
                ++negatives;
        // Negating both columns cancels out in the product. The half is an integer division: with
        // m = 3 and n = 2, three negative elements flip the pair and two do not.
        if (negatives > (m + n) / 2)
        {
            for (unsigned long i = 0; i < m; ++i)
                m_U(i, k) = -m_U(i, k);
            for (unsigned long j = 0; j < n; ++j)
                m_V(j, k) = -m_V(j, k);
        }
    }
}

// Covers the members defined above; the pseudo-inverse functions are instantiated next to their
// own definitions.
template class SVD<double>;

} // namespace zsp
