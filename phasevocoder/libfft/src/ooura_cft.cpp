// The complex FFT core of the split-radix DCT: Ooura's recursive radix-4 scheme (fftsg form).
//
// The transform is a decimation in frequency whose result ends in bit-reversed order and is put
// back in natural order by bitrv2. A radix-4 stage on a block of P points leaves four blocks of
// P/4 points in the order of the bit-reversed frequencies (k ≡ 0, 2, 1, 3 mod 4). Each block is of
// one of two kinds:
//   first kind:  a plain DFT of its points is still owed;
//   second kind: the DFT of its points times e^(iπ·p/P') (P' points in the block, p the point) is
//                owed, i.e. the odd frequencies of a transform twice as long.
// A first-kind stage leaves kinds (1, 2, 1, 1), a second-kind stage (1, 2, 1, 2): the last block
// always inherits its parent's kind, which is what cfttree uses to find a block's kind from its
// number counted from the end.
//
// Blocks are finished depth first, at most 512 values at a time, so that each stays in cache.
// Twiddles come from the levels of makewt: a level of L entries has angle step δ = π/(4L); its
// entries 4p .. 4p+3 hold cos 4pδ, sin 4pδ, cos 12pδ, -sin 12pδ; entry 1 is cos(π/4), entries 2 and 3
// the half-angle factors 0.5/cos 2δ and 0.5/cos 6δ (in a level of 4 entries: cos 2δ and sin 2δ).
#include "ooura_dct.h"

namespace libfft_implementation
{
namespace
{

template <typename T>
struct OoCx
{
    T r, i;
};

template <typename T>
inline OoCx<T> ooAdd(OoCx<T> x, OoCx<T> y)
{
    return {x.r + y.r, x.i + y.i};
}
template <typename T>
inline OoCx<T> ooSub(OoCx<T> x, OoCx<T> y)
{
    return {x.r - y.r, x.i - y.i};
}
// x + i·y and x - i·y.
template <typename T>
inline OoCx<T> ooAddI(OoCx<T> x, OoCx<T> y)
{
    return {x.r - y.i, x.i + y.r};
}
template <typename T>
inline OoCx<T> ooSubI(OoCx<T> x, OoCx<T> y)
{
    return {x.r + y.i, x.i - y.r};
}
template <typename T>
inline OoCx<T> ooMul(OoCx<T> x, OoCx<T> w)
{
    return {w.r * x.r - w.i * x.i, w.r * x.i + w.i * x.r};
}

// A point of a, its imaginary part negated when Conj (the backward transform's entry).
template <typename T, bool Conj = false>
inline OoCx<T> ooLoad(const T* a, int j)
{
    return {a[j], Conj ? -a[j + 1] : a[j + 1]};
}
template <typename T>
inline void ooStore(T* a, int j, OoCx<T> v)
{
    a[j] = v.r;
    a[j + 1] = v.i;
}

// One first-kind butterfly on the points at values j, j+m, j+2m, j+3m: w1 = e^(iθ), w3 = e^(3iθ)
// turn the odd outputs (no turn when Twiddle is false).
template <typename T, bool Twiddle, bool Conj = false>
inline void ooFirst(T* a, int j, int m, OoCx<T> w1, OoCx<T> w3)
{
    const OoCx<T> q0 = ooLoad<T, Conj>(a, j), q1 = ooLoad<T, Conj>(a, j + m);
    const OoCx<T> q2 = ooLoad<T, Conj>(a, j + 2 * m), q3 = ooLoad<T, Conj>(a, j + 3 * m);
    const OoCx<T> x0 = ooAdd(q0, q2), x1 = ooSub(q0, q2), x2 = ooAdd(q1, q3), x3 = ooSub(q1, q3);
    ooStore(a, j, ooAdd(x0, x2));
    ooStore(a, j + m, ooSub(x0, x2));
    if constexpr (Twiddle)
    {
        ooStore(a, j + 2 * m, ooMul(ooAddI(x1, x3), w1));
        ooStore(a, j + 3 * m, ooMul(ooSubI(x1, x3), w3));
    }
    else
    {
        ooStore(a, j + 2 * m, ooAddI(x1, x3));
        ooStore(a, j + 3 * m, ooSubI(x1, x3));
    }
}

// One second-kind butterfly: the quarters are first turned by e^(iπr/4) (folded into the
// factors), wk1 = e^(iπp/P), wd1 = wk1·e^(iπ/4), wk3 = e^(3iπp/P), wd3 = wk3·e^(3iπ/4).
template <typename T>
inline void ooSecond(T* a, int j, int m, OoCx<T> wk1, OoCx<T> wd1, OoCx<T> wk3, OoCx<T> wd3)
{
    const OoCx<T> q0 = ooLoad(a, j), q1 = ooLoad(a, j + m), q2 = ooLoad(a, j + 2 * m), q3 = ooLoad(a, j + 3 * m);
    const OoCx<T> x0 = ooAddI(q0, q2), x1 = ooSubI(q0, q2), x2 = ooAddI(q1, q3), x3 = ooSubI(q1, q3);
    OoCx<T> y0 = ooMul(x0, wk1), y2 = ooMul(x2, wd1);
    ooStore(a, j, ooAdd(y0, y2));
    ooStore(a, j + m, ooSub(y0, y2));
    y0 = ooMul(x1, wk3);
    y2 = ooMul(x3, wd3);
    ooStore(a, j + 2 * m, ooAdd(y0, y2));
    ooStore(a, j + 3 * m, ooSub(y0, y2));
}

// The first point of a second-kind stage: wk1 = wk3 = 1.
template <typename T>
inline void ooSecondHead(T* a, int m, T wn4r)
{
    ooSecond<T>(a, 0, m, {1, 0}, {wn4r, wn4r}, {1, 0}, {-wn4r, wn4r});
}

// Blocks of two points: first kind (a DFT) and second kind (the DFT of u0, i·u1).
template <typename T>
inline void ooPairFirst(T* a)
{
    const OoCx<T> x0 = ooLoad(a, 0), x1 = ooLoad(a, 2);
    ooStore(a, 0, ooAdd(x0, x1));
    ooStore(a, 2, ooSub(x0, x1));
}
template <typename T>
inline void ooPairSecond(T* a)
{
    const OoCx<T> x0 = ooLoad(a, 0), x1 = ooLoad(a, 2);
    ooStore(a, 0, ooAddI(x0, x1));
    ooStore(a, 2, ooSubI(x0, x1));
}

// Blocks of four points, finished.
template <typename T>
inline void ooQuadFirst(T* a)
{
    ooFirst<T, false>(a, 0, 2, {}, {});
}
template <typename T>
inline void ooQuadSecond(T* a, T wn4r)
{
    ooSecondHead(a, 2, wn4r);
}

// Positions of the 16 and 8 points in bit-reversed order.
constexpr int kOoRev16[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
constexpr int kOoRev8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit-reversed (count points) to natural order; Negated puts frequency (count - k) mod count at k.
template <typename T, int Count, bool Negated>
inline void ooFixedReorder(T* a, const int (&rev)[Count])
{
    T tmp[2 * Count];
    for (int k = 0; k < 2 * Count; ++k)
        tmp[k] = a[k];
    for (int k = 0; k < Count; ++k)
    {
        const int f = Negated ? (Count - k) & (Count - 1) : k;
        a[2 * k] = tmp[2 * rev[f]];
        a[2 * k + 1] = tmp[2 * rev[f] + 1];
    }
}

// The bit reversal of n/2 points; Conj also negates every imaginary part. With m = 2^s (m doubles
// while l = n/4 is divided by 4 down to 8 or 4), a point index splits into s low bits, c middle
// bits and s high bits (c = 4 when l ends at 8, 3 when it ends at 4); ip[m + i] = 8m·rev_s(i)
// supplies the reversal of the outer bits and a small fixed table that of the middle ones.
template <typename T, bool Conj>
void ooBitReverse(int n, const int* ip, T* a)
{
    int m = 1, l = n >> 2;
    while (l > 8)
    {
        m <<= 1;
        l >>= 2;
    }
    const int s = __builtin_ctz(static_cast<unsigned>(m));
    const int c = l == 8 ? 4 : 3;
    const int mids = 1 << c;
    const int* midRev = c == 4 ? kOoRev16 : kOoRev8;
    const int unit = 8 * m;
    for (int hi = 0; hi < m; ++hi)
    {
        const int hiRev = ip[m + hi] / unit;
        for (int mid = 0; mid < mids; ++mid)
        {
            const int midPart = mid << s, midRevPart = midRev[mid] << s;
            for (int lo = 0; lo < m; ++lo)
            {
                const int q = lo | midPart | (hi << (s + c));
                const int r = hiRev | midRevPart | ((ip[m + lo] / unit) << (s + c));
                if (q < r)
                {
                    T* x = a + 2 * q;
                    T* y = a + 2 * r;
                    const T xr = x[0], xi = x[1];
                    x[0] = y[0];
                    x[1] = Conj ? -y[1] : y[1];
                    y[0] = xr;
                    y[1] = Conj ? -xi : xi;
                }
                else if (Conj && q == r)
                    a[2 * q + 1] = -a[2 * q + 1];
            }
        }
    }
}

// The first stage over the whole array (n values, P = n/2 points) with the level of n/8 entries:
// even points read their factors from the level, odd ones interpolate their two neighbours with
// the half-angle factors.
template <typename T, bool Conj>
void ooFirstStage(int n, T* a, const T* w)
{
    const int m = n >> 2;    // values per quarter
    const int eighth = n >> 4; // P/8 points
    const T wn4r = w[1], csc1 = w[2], csc3 = w[3];
    // e^(iθ) and e^(3iθ) of an even point p (θ = 2πp/P, read at entry 2p); p = P/8 is θ = π/4.
    auto even = [&](int p, OoCx<T>& w1, OoCx<T>& w3) {
        if (p == 0)
        {
            w1 = {1, 0};
            w3 = {1, 0};
        }
        else if (p == eighth)
        {
            w1 = {wn4r, wn4r};
            w3 = {-wn4r, wn4r};
        }
        else
        {
            const int k = 2 * p;
            w1 = {w[k], w[k + 1]};
            w3 = {w[k + 2], -w[k + 3]};
        }
    };
    ooFirst<T, false, Conj>(a, 0, m, {}, {});
    for (int p = 1; p < eighth; ++p)
    {
        OoCx<T> w1, w3;
        if (p & 1)
        {
            OoCx<T> a1, a3, b1, b3;
            even(p - 1, a1, a3);
            even(p + 1, b1, b3);
            w1 = {csc1 * (a1.r + b1.r), csc1 * (a1.i + b1.i)};
            w3 = {csc3 * (a3.r + b3.r), csc3 * (a3.i + b3.i)};
        }
        else
            even(p, w1, w3);
        ooFirst<T, true, Conj>(a, 2 * p, m, w1, w3);
        // The point P/4 - p: angle π/2 - θ.
        ooFirst<T, true, Conj>(a, m - 2 * p, m, {w1.i, w1.r}, {-w3.i, -w3.r});
    }
    ooFirst<T, true, Conj>(a, m >> 1, m, {wn4r, wn4r}, {-wn4r, wn4r});
}

} // namespace

template <typename T>
void cftf1st(int n, T* a, const T* w)
{
    ooFirstStage<T, false>(n, a, w);
}

template <typename T>
void cftb1st(int n, T* a, const T* w)
{
    ooFirstStage<T, true>(n, a, w);
}

template <typename T>
void cftmdl1(int n, T* a, const T* w)
{
    const int m = n >> 2;
    const int eighth = n >> 4;
    const T wn4r = w[1];
    ooFirst<T, false>(a, 0, m, {}, {});
    for (int p = 1; p < eighth; ++p)
    {
        const int k = 4 * p;
        ooFirst<T, true>(a, 2 * p, m, {w[k], w[k + 1]}, {w[k + 2], -w[k + 3]});
        ooFirst<T, true>(a, m - 2 * p, m, {w[k + 1], w[k]}, {w[k + 3], -w[k + 2]});
    }
    ooFirst<T, true>(a, m >> 1, m, {wn4r, wn4r}, {-wn4r, wn4r});
}

template <typename T>
void cftmdl2(int n, T* a, const T* w)
{
    const int m = n >> 2;
    const int points = n >> 1;
    const int eighth = n >> 4;
    ooSecondHead(a, m, w[1]);
    for (int p = 1; p < eighth; ++p)
    {
        const int k = 4 * p, kr = points - 4 * p;
        ooSecond<T>(a, 2 * p, m, {w[k], w[k + 1]}, {w[kr + 1], w[kr]}, {w[k + 2], -w[k + 3]},
                    {w[kr + 3], -w[kr + 2]});
        ooSecond<T>(a, m - 2 * p, m, {w[kr], w[kr + 1]}, {w[k + 1], w[k]}, {w[kr + 2], -w[kr + 3]},
                    {w[k + 3], -w[k + 2]});
    }
    const int k = points >> 1;
    ooSecond<T>(a, m >> 1, m, {w[k], w[k + 1]}, {w[k + 1], w[k]}, {w[k + 2], -w[k + 3]}, {w[k + 3], -w[k + 2]});
}

// 16 points, first kind; w is the level of 4 entries (cos π/4, cos π/8, sin π/8).
template <typename T>
void cftf161(T* a, const T* w)
{
    const T wn4r = w[1], c = w[2], s = w[3];
    ooFirst<T, false>(a, 0, 8, {}, {});
    ooFirst<T, true>(a, 2, 8, {c, s}, {s, c});
    ooFirst<T, true>(a, 4, 8, {wn4r, wn4r}, {-wn4r, wn4r});
    ooFirst<T, true>(a, 6, 8, {s, c}, {-c, -s});
    ooQuadFirst(a);
    ooQuadSecond(a + 8, wn4r);
    ooQuadFirst(a + 16);
    ooQuadFirst(a + 24);
}

// 16 points, second kind; w is the level of 16 entries.
template <typename T>
void cftf162(T* a, const T* w)
{
    const T wn4r = w[1];
    ooSecondHead(a, 8, wn4r);
    ooSecond<T>(a, 2, 8, {w[4], w[5]}, {w[13], w[12]}, {w[6], -w[7]}, {w[15], -w[14]});
    ooSecond<T>(a, 4, 8, {w[8], w[9]}, {w[9], w[8]}, {w[10], -w[11]}, {w[11], -w[10]});
    ooSecond<T>(a, 6, 8, {w[12], w[13]}, {w[5], w[4]}, {w[14], -w[15]}, {w[7], -w[6]});
    ooQuadFirst(a);
    ooQuadSecond(a + 8, wn4r);
    ooQuadFirst(a + 16);
    ooQuadSecond(a + 24, wn4r);
}

// 8 points, first kind; w[1] = cos π/4.
template <typename T>
void cftf081(T* a, const T* w)
{
    const T wn4r = w[1];
    ooFirst<T, false>(a, 0, 4, {}, {});
    ooFirst<T, true>(a, 2, 4, {wn4r, wn4r}, {-wn4r, wn4r});
    ooPairFirst(a);
    ooPairSecond(a + 4);
    ooPairFirst(a + 8);
    ooPairFirst(a + 12);
}

// 8 points, second kind; w is the level of 4 entries.
template <typename T>
void cftf082(T* a, const T* w)
{
    const T wn4r = w[1], c = w[2], s = w[3];
    ooSecondHead(a, 4, wn4r);
    ooSecond<T>(a, 2, 4, {c, s}, {s, c}, {s, c}, {-c, -s});
    ooPairFirst(a);
    ooPairSecond(a + 4);
    ooPairFirst(a + 8);
    ooPairSecond(a + 12);
}

// Four points, natural order: e^(+2πi·jk/4) (cftf040) or e^(-2πi·jk/4) (cftb040).
template <typename T>
void cftf040(T* a)
{
    const OoCx<T> q0 = ooLoad(a, 0), q1 = ooLoad(a, 2), q2 = ooLoad(a, 4), q3 = ooLoad(a, 6);
    const OoCx<T> x0 = ooAdd(q0, q2), x1 = ooSub(q0, q2), x2 = ooAdd(q1, q3), x3 = ooSub(q1, q3);
    ooStore(a, 0, ooAdd(x0, x2));
    ooStore(a, 2, ooAddI(x1, x3));
    ooStore(a, 4, ooSub(x0, x2));
    ooStore(a, 6, ooSubI(x1, x3));
}
template <typename T>
void cftb040(T* a)
{
    const OoCx<T> q0 = ooLoad(a, 0), q1 = ooLoad(a, 2), q2 = ooLoad(a, 4), q3 = ooLoad(a, 6);
    const OoCx<T> x0 = ooAdd(q0, q2), x1 = ooSub(q0, q2), x2 = ooAdd(q1, q3), x3 = ooSub(q1, q3);
    ooStore(a, 0, ooAdd(x0, x2));
    ooStore(a, 2, ooSubI(x1, x3));
    ooStore(a, 4, ooSub(x0, x2));
    ooStore(a, 6, ooAddI(x1, x3));
}

template <typename T>
void cftx020(T* a)
{
    ooPairFirst(a);
}

template <typename T>
void cftfx41(int n, T* a, int nw, const T* w)
{
    if (n == 128)
    {
        cftf161(a, w + nw - 8);
        cftf162(a + 32, w + nw - 32);
        cftf161(a + 64, w + nw - 8);
        cftf161(a + 96, w + nw - 8);
    }
    else
    {
        cftf081(a, w + nw - 8);
        cftf082(a + 16, w + nw - 8);
        cftf081(a + 32, w + nw - 8);
        cftf081(a + 48, w + nw - 8);
    }
}

template <typename T>
void cftleaf(int n, int isplt, T* a, int nw, const T* w)
{
    if (n == 512)
    {
        cftmdl1(128, a, w + nw - 64);
        cftf161(a, w + nw - 8);
        cftf162(a + 32, w + nw - 32);
        cftf161(a + 64, w + nw - 8);
        cftf161(a + 96, w + nw - 8);
        cftmdl2(128, a + 128, w + nw - 128);
        cftf161(a + 128, w + nw - 8);
        cftf162(a + 160, w + nw - 32);
        cftf161(a + 192, w + nw - 8);
        cftf162(a + 224, w + nw - 32);
        cftmdl1(128, a + 256, w + nw - 64);
        cftf161(a + 256, w + nw - 8);
        cftf162(a + 288, w + nw - 32);
        cftf161(a + 320, w + nw - 8);
        cftf161(a + 352, w + nw - 8);
        if (isplt != 0)
        {
            cftmdl1(128, a + 384, w + nw - 64);
            cftf161(a + 480, w + nw - 8);
        }
        else
        {
            cftmdl2(128, a + 384, w + nw - 128);
            cftf162(a + 480, w + nw - 32);
        }
        cftf161(a + 384, w + nw - 8);
        cftf162(a + 416, w + nw - 32);
        cftf161(a + 448, w + nw - 8);
    }
    else
    {
        cftmdl1(64, a, w + nw - 32);
        cftf081(a, w + nw - 8);
        cftf082(a + 16, w + nw - 8);
        cftf081(a + 32, w + nw - 8);
        cftf081(a + 48, w + nw - 8);
        cftmdl2(64, a + 64, w + nw - 64);
        cftf081(a + 64, w + nw - 8);
        cftf082(a + 80, w + nw - 8);
        cftf081(a + 96, w + nw - 8);
        cftf082(a + 112, w + nw - 8);
        cftmdl1(64, a + 128, w + nw - 32);
        cftf081(a + 128, w + nw - 8);
        cftf082(a + 144, w + nw - 8);
        cftf081(a + 160, w + nw - 8);
        cftf081(a + 176, w + nw - 8);
        if (isplt != 0)
        {
            cftmdl1(64, a + 192, w + nw - 32);
            cftf081(a + 240, w + nw - 8);
        }
        else
        {
            cftmdl2(64, a + 192, w + nw - 64);
            cftf082(a + 240, w + nw - 8);
        }
        cftf081(a + 192, w + nw - 8);
        cftf082(a + 208, w + nw - 8);
        cftf081(a + 224, w + nw - 8);
    }
}

template <typename T>
int cfttree(int n, int j, int k, T* a, int nw, const T* w)
{
    int isplt;
    if ((k & 3) != 0)
    {
        isplt = k & 1;
        if (isplt != 0)
            cftmdl1(n, a + j - n, w + nw - (n >> 1));
        else
            cftmdl2(n, a + j - n, w + nw - n);
    }
    else
    {
        int m = n;
        int i = k;
        for (; (i & 3) == 0; i >>= 2)
            m <<= 2;
        isplt = i & 1;
        if (isplt != 0)
            for (; m > 128; m >>= 2)
                cftmdl1(m, a + j - m, w + nw - (m >> 1));
        else
            for (; m > 128; m >>= 2)
                cftmdl2(m, a + j - m, w + nw - m);
    }
    return isplt;
}

template <typename T>
void cftrec4(int n, T* a, int nw, const T* w)
{
    int m = n;
    while (m > 512)
    {
        m >>= 2;
        cftmdl1(m, a + n - m, w + nw - (m >> 1));
    }
    cftleaf(m, 1, a + n - m, nw, w);
    int k = 0;
    for (int j = n - m; j > 0; j -= m)
    {
        ++k;
        const int isplt = cfttree(m, j, k, a, nw, w);
        cftleaf(m, isplt, a + j - m, nw, w);
    }
}

template <typename T>
void bitrv2(int n, const int* ip, T* a)
{
    ooBitReverse<T, false>(n, ip, a);
}

template <typename T>
void bitrv2conj(int n, const int* ip, T* a)
{
    ooBitReverse<T, true>(n, ip, a);
}

template <typename T>
void cftfsub(int n, T* a, const int* ip, int nw, const T* w)
{
    if (n > 8)
    {
        if (n > 32)
        {
            cftf1st(n, a, w + nw - (n >> 2));
            if (n > 512)
                cftrec4(n, a, nw, w);
            else if (n > 128)
                cftleaf(n, 1, a, nw, w);
            else
                cftfx41(n, a, nw, w);
            bitrv2(n, ip, a);
        }
        else if (n == 32)
        {
            cftf161(a, w + nw - 8);
            ooFixedReorder<T, 16, false>(a, kOoRev16);
        }
        else
        {
            cftf081(a, w);
            ooFixedReorder<T, 8, false>(a, kOoRev8);
        }
    }
    else if (n == 8)
        cftf040(a);
    else if (n == 4)
        cftx020(a);
}

template <typename T>
void cftbsub(int n, T* a, const int* ip, int nw, const T* w)
{
    if (n > 8)
    {
        if (n > 32)
        {
            cftb1st(n, a, w + nw - (n >> 2));
            if (n > 512)
                cftrec4(n, a, nw, w);
            else if (n > 128)
                cftleaf(n, 1, a, nw, w);
            else
                cftfx41(n, a, nw, w);
            bitrv2conj(n, ip, a);
        }
        else if (n == 32)
        {
            cftf161(a, w + nw - 8);
            ooFixedReorder<T, 16, true>(a, kOoRev16);
        }
        else
        {
            cftf081(a, w);
            ooFixedReorder<T, 8, true>(a, kOoRev8);
        }
    }
    else if (n == 8)
        cftb040(a);
    else if (n == 4)
        cftx020(a);
}

#define LIBFFT_OOURA_CFT_INSTANTIATE(T)                                                            \
    template void cftfsub<T>(int, T*, const int*, int, const T*);                                  \
    template void cftbsub<T>(int, T*, const int*, int, const T*);                                  \
    template void cftf1st<T>(int, T*, const T*);                                                   \
    template void cftb1st<T>(int, T*, const T*);                                                   \
    template void cftrec4<T>(int, T*, int, const T*);                                              \
    template int cfttree<T>(int, int, int, T*, int, const T*);                                     \
    template void cftleaf<T>(int, int, T*, int, const T*);                                         \
    template void cftfx41<T>(int, T*, int, const T*);                                              \
    template void cftmdl1<T>(int, T*, const T*);                                                   \
    template void cftmdl2<T>(int, T*, const T*);                                                   \
    template void cftf161<T>(T*, const T*);                                                        \
    template void cftf162<T>(T*, const T*);                                                        \
    template void cftf081<T>(T*, const T*);                                                        \
    template void cftf082<T>(T*, const T*);                                                        \
    template void cftf040<T>(T*);                                                                  \
    template void cftb040<T>(T*);                                                                  \
    template void cftx020<T>(T*);                                                                  \
    template void bitrv2<T>(int, const int*, T*);                                                  \
    template void bitrv2conj<T>(int, const int*, T*);
LIBFFT_OOURA_CFT_INSTANTIATE(float)
LIBFFT_OOURA_CFT_INSTANTIATE(double)
#undef LIBFFT_OOURA_CFT_INSTANTIATE

} // namespace libfft_implementation
