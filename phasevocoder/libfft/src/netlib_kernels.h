// Butterfly passes of the mixed-radix FFT (FFTPACK's radf/radb/passf/passb routines), templates
// on the element type. Included only by the mixed-radix drivers (netlib_fft.cpp): everything
// here has internal linkage.
//
// Arrays are addressed as the Fortran originals address them: X(i, k, j) of an array
// dimensioned (d1, d2, d3) is element (i-1) + d1*((k-1) + d2*(j-1)), indices from 1. The passes
// trust their arguments; the drivers set the shapes, the twiddle slices and the factor ranges.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

namespace libfft_implementation::netlib
{
namespace
{

// The literals are long double and become T once, so each precision gets constants rounded for
// itself, and products with T values stay in T instead of being widened.
template <typename T>
struct Consts
{
    // taur and taui are the cosine and sine of 120°, the two coefficients of a radix-3 butterfly.
    static constexpr T taur = T(-0.5);
    static constexpr T taui = T(0.86602540378443864676372317075293618L);
    // hsqt2 is the 45° factor in radf4_. radb4_ uses sqrt2, twice that value, because the backward
    // passes double a value that stands for a conjugate pair.
    static constexpr T hsqt2 = T(0.70710678118654752440084436210484904L);
    static constexpr T sqrt2 = T(1.41421356237309504880168872420969808L);
    static constexpr T tr11 = T(0.30901699437494742410229341718281906L);  // cos 72°
    static constexpr T ti11 = T(0.95105651629515357211643933337938214L);  // sin 72°
    static constexpr T tr12 = T(-0.80901699437494742410229341718281906L); // cos 144°
    static constexpr T ti12 = T(0.58778525229247312916870595463907277L);  // sin 144°
    static constexpr T tpi = T(6.28318530717958647692528676655900577L);
};

// 3-D view with Fortran indexing.
template <typename T>
struct A3
{
    // The view neither owns its memory nor checks an index. The last extent is not stored because
    // no address depends on it. With d1 = 4 and d2 = 3, (2, 3, 1) is element 1 + 4 * 2 = 9.
    T* p;
    int d1, d2;
    T& operator()(int i, int k, int j) const { return p[(i - 1) + d1 * ((k - 1) + d2 * (j - 1))]; }
};
template <typename T>
struct A2
{
    // radfg_ and radbg_ lay this over the same block as an A3, to run through i and k with one
    // index: with d1 = ido * l1, element (ik, j) is (i, k, j) for ik = i + ido * (k - 1).
    T* p;
    int d1;
    T& operator()(int i, int j) const { return p[(i - 1) + d1 * (j - 1)]; }
};

// ---- real forward ---------------------------------------------------------------------------

template <typename T>
int radf2_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1)
{
    // A column of ido reals holds half a spectrum: entry 1 is real, entries (i - 1, i) for i = 3,
    // 5, ... are re, im pairs, and an even ido leaves one more real value at the end. The other
    // half is the conjugate and is not stored. The forward passes take cc as (ido, l1, radix) and
    // write ch as (ido, radix, l1), so the two blocks must not overlap.
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, l1}, ch{ch_, ido, 2};
    for (int k = 1; k <= l1; ++k)
    {
        // Entry 1 needs no twiddle. The sum opens output column 1 and the difference closes column
        // 2, which is filled from its far end.
        ch(1, 1, k) = cc(1, k, 1) + cc(1, k, 2);
        ch(ido, 2, k) = cc(1, k, 1) - cc(1, k, 2);
    }
    if (ido < 2)
        return 0;
    if (ido > 2)
    {
        const int idp2 = ido + 2;
        for (int k = 1; k <= l1; ++k)
            for (int i = 3; i <= ido; i += 2)
            {
                // ic is the mirrored position in the column. With ido = 5, i = 3 gives the pair
                // (3, 4) and i = 5 the pair (1, 2), which together with entry 5 from the first
                // loop fill column 2 exactly.
                const int ic = idp2 - i;
                // (tr2, ti2) is the input pair times the conjugate of the twiddle (wa1[i - 3],
                // wa1[i - 2]). The other forward passes turn their inputs the same way before the
                // butterfly.
                T tr2 = wa1[i - 3] * cc(i - 1, k, 2) + wa1[i - 2] * cc(i, k, 2);
                T ti2 = wa1[i - 3] * cc(i, k, 2) - wa1[i - 2] * cc(i - 1, k, 2);
                ch(i, 1, k) = cc(i, k, 1) + ti2;
                // The mirrored pair is the conjugate of the difference, hence the reversed order
                // of the subtraction in the imaginary part. radb2_ undoes this sign, so the two
                // must change together.
                ch(ic, 2, k) = ti2 - cc(i, k, 1);
                ch(i - 1, 1, k) = cc(i - 1, k, 1) + tr2;
                ch(ic - 1, 2, k) = cc(i - 1, k, 1) - tr2;
            }
        // An odd ido has no value left over. ido = 2 skips the loop above and goes straight to the
        // step below.
        if (ido % 2 == 1)
            return 0;
    }
    for (int k = 1; k <= l1; ++k)
    {
        // The last value of an even ido sits halfway, where the twiddle is -i. A real value times
        // -i is purely imaginary, so it goes negated into the imaginary slot and the first input
        // passes through unchanged.
        ch(1, 2, k) = -cc(ido, k, 2);
        ch(ido, 1, k) = cc(ido, k, 1);
    }
    return 0;
}

// Radix-3 forward pass. There is no step for the halfway value of an even ido, so ido must be odd:
// with ido = 2 the loop over i would not run and half of ch would stay unset. The planner's order
// helps here, since length 12 is split as 4, 3 for real data and the even factor comes first.
template <typename T>
int radf3_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, l1}, ch{ch_, ido, 3};
    for (int k = 1; k <= l1; ++k)
    {
        // Bin 2 is the conjugate of bin 1 for real input, so one complex bin is stored: its real
        // part at the end of column 2, its imaginary part at the start of column 3. Inputs 1, 2, 3
        // give cr2 = 5, then 6, real part 1 - 2.5 = -1.5 and imaginary part 0.866 * (3 - 2) =
        // 0.866.
        T cr2 = cc(1, k, 2) + cc(1, k, 3);
        ch(1, 1, k) = cc(1, k, 1) + cr2;
        ch(1, 3, k) = C::taui * (cc(1, k, 3) - cc(1, k, 2));
        ch(ido, 2, k) = cc(1, k, 1) + C::taur * cr2;
    }
    if (ido == 1)
        return 0;
    const int idp2 = ido + 2;
    for (int k = 1; k <= l1; ++k)
        for (int i = 3; i <= ido; i += 2)
        {
            const int ic = idp2 - i;
            T dr2 = wa1[i - 3] * cc(i - 1, k, 2) + wa1[i - 2] * cc(i, k, 2);
            T di2 = wa1[i - 3] * cc(i, k, 2) - wa1[i - 2] * cc(i - 1, k, 2);
            T dr3 = wa2[i - 3] * cc(i - 1, k, 3) + wa2[i - 2] * cc(i, k, 3);
            T di3 = wa2[i - 3] * cc(i, k, 3) - wa2[i - 2] * cc(i - 1, k, 3);
            T cr2 = dr2 + dr3;
            T ci2 = di2 + di3;
            ch(i - 1, 1, k) = cc(i - 1, k, 1) + cr2;
            ch(i, 1, k) = cc(i, k, 1) + ci2;
            T tr2 = cc(i - 1, k, 1) + C::taur * cr2;
            T ti2 = cc(i, k, 1) + C::taur * ci2;
            // (tr3, ti3) is -i * taui * (d2 - d3), so its real part comes from the imaginary
            // differences and the other way round. Adding it gives bin 1 and subtracting it gives
            // bin 2.
            T tr3 = C::taui * (di2 - di3);
            T ti3 = C::taui * (dr3 - dr2);
            ch(i - 1, 3, k) = tr2 + tr3;
            // Bin 2 goes into the mirrored column as its conjugate, which is why ic takes ti3 -
            // ti2 while the real part keeps its sign.
            ch(ic - 1, 2, k) = tr2 - tr3;
            ch(i, 3, k) = ti2 + ti3;
            ch(ic, 2, k) = ti3 - ti2;
        }
    return 0;
}

// Radix-4 forward pass. Like radf2_ and unlike the odd radices it accepts an even ido, with a
// closing step for the halfway value.
template <typename T>
int radf4_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2, const T* wa3)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, l1}, ch{ch_, ido, 4};
    for (int k = 1; k <= l1; ++k)
    {
        // Bins 0 and 2 are real, and bin 1 stands for bin 3 as well. Inputs 1, 2, 3, 4 give tr1 =
        // 6 and tr2 = 4, so bin 0 is 10, bin 2 is -2, and bin 1 is -2 + 2i, split over the end of
        // column 2 and the start of column 3.
        T tr1 = cc(1, k, 2) + cc(1, k, 4);
        T tr2 = cc(1, k, 1) + cc(1, k, 3);
        ch(1, 1, k) = tr1 + tr2;
        ch(ido, 4, k) = tr2 - tr1;
        ch(ido, 2, k) = cc(1, k, 1) - cc(1, k, 3);
        ch(1, 3, k) = cc(1, k, 4) - cc(1, k, 2);
    }
    if (ido < 2)
        return 0;
    if (ido > 2)
    {
        const int idp2 = ido + 2;
        for (int k = 1; k <= l1; ++k)
            for (int i = 3; i <= ido; i += 2)
            {
                const int ic = idp2 - i;
                T cr2 = wa1[i - 3] * cc(i - 1, k, 2) + wa1[i - 2] * cc(i, k, 2);
                T ci2 = wa1[i - 3] * cc(i, k, 2) - wa1[i - 2] * cc(i - 1, k, 2);
                T cr3 = wa2[i - 3] * cc(i - 1, k, 3) + wa2[i - 2] * cc(i, k, 3);
                T ci3 = wa2[i - 3] * cc(i, k, 3) - wa2[i - 2] * cc(i - 1, k, 3);
                T cr4 = wa3[i - 3] * cc(i - 1, k, 4) + wa3[i - 2] * cc(i, k, 4);
                T ci4 = wa3[i - 3] * cc(i, k, 4) - wa3[i - 2] * cc(i - 1, k, 4);
                T tr1 = cr2 + cr4;
                // tr4 and ti4 trade roles against their names: (ti4, tr4) is -i * (c2 - c4), so
                // ti4 is added to real parts below and tr4 to imaginary parts.
                T tr4 = cr4 - cr2;
                T ti1 = ci2 + ci4;
                T ti4 = ci2 - ci4;
                T ti2 = cc(i, k, 1) + ci3;
                T ti3 = cc(i, k, 1) - ci3;
                T tr2 = cc(i - 1, k, 1) + cr3;
                T tr3 = cc(i - 1, k, 1) - cr3;
                ch(i - 1, 1, k) = tr1 + tr2;
                // Columns 1 and 3 hold bins 0 and 1 in normal order. Columns 4 and 2 hold bins 2
                // and 3 mirrored and conjugated.
                ch(ic - 1, 4, k) = tr2 - tr1;
                ch(i, 1, k) = ti1 + ti2;
                ch(ic, 4, k) = ti1 - ti2;
                ch(i - 1, 3, k) = ti4 + tr3;
                ch(ic - 1, 2, k) = tr3 - ti4;
                ch(i, 3, k) = tr4 + ti3;
                ch(ic, 2, k) = tr4 - ti3;
            }
        if (ido % 2 == 1)
            return 0;
    }
    for (int k = 1; k <= l1; ++k)
    {
        // At the halfway value the twiddles are the fixed angles 45°, 90° and 135°, so hsqt2
        // replaces the table. The third input is turned by -i and therefore appears in the
        // imaginary outputs alone, as minus for bin 0 and plus for the other.
        T ti1 = -C::hsqt2 * (cc(ido, k, 2) + cc(ido, k, 4));
        T tr1 = C::hsqt2 * (cc(ido, k, 2) - cc(ido, k, 4));
        ch(ido, 1, k) = tr1 + cc(ido, k, 1);
        ch(ido, 3, k) = cc(ido, k, 1) - tr1;
        ch(1, 2, k) = ti1 - cc(ido, k, 3);
        ch(1, 4, k) = ti1 + cc(ido, k, 3);
    }
    return 0;
}

// Radix-5 forward pass; as in radf3_, ido must be odd because no step handles a halfway value.
template <typename T>
int radf5_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2, const T* wa3,
           const T* wa4)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, l1}, ch{ch_, ido, 5};
    for (int k = 1; k <= l1; ++k)
    {
        // Inputs 2 and 5, and 3 and 4, meet at opposite angles: their sums take the cosines and
        // their differences the sines. The differences are taken as later minus earlier, which
        // already contains the minus sign of the forward transform.
        T cr2 = cc(1, k, 5) + cc(1, k, 2);
        T ci5 = cc(1, k, 5) - cc(1, k, 2);
        T cr3 = cc(1, k, 4) + cc(1, k, 3);
        T ci4 = cc(1, k, 4) - cc(1, k, 3);
        ch(1, 1, k) = cc(1, k, 1) + cr2 + cr3;
        ch(ido, 2, k) = cc(1, k, 1) + C::tr11 * cr2 + C::tr12 * cr3;
        ch(1, 3, k) = C::ti11 * ci5 + C::ti12 * ci4;
        // Bin 2 doubles the angles: 72° becomes 144°, and 144° becomes 288°, whose cosine equals
        // that of 72° and whose sine is its negative. So tr11 and tr12 change places, and the ti11
        // term of the imaginary part two lines from here has a minus.
        ch(ido, 4, k) = cc(1, k, 1) + C::tr12 * cr2 + C::tr11 * cr3;
        ch(1, 5, k) = C::ti12 * ci5 - C::ti11 * ci4;
    }
    if (ido == 1)
        return 0;
    const int idp2 = ido + 2;
    for (int k = 1; k <= l1; ++k)
        for (int i = 3; i <= ido; i += 2)
        {
            const int ic = idp2 - i;
            T dr2 = wa1[i - 3] * cc(i - 1, k, 2) + wa1[i - 2] * cc(i, k, 2);
            T di2 = wa1[i - 3] * cc(i, k, 2) - wa1[i - 2] * cc(i - 1, k, 2);
            T dr3 = wa2[i - 3] * cc(i - 1, k, 3) + wa2[i - 2] * cc(i, k, 3);
            T di3 = wa2[i - 3] * cc(i, k, 3) - wa2[i - 2] * cc(i - 1, k, 3);
            T dr4 = wa3[i - 3] * cc(i - 1, k, 4) + wa3[i - 2] * cc(i, k, 4);
            T di4 = wa3[i - 3] * cc(i, k, 4) - wa3[i - 2] * cc(i - 1, k, 4);
            T dr5 = wa4[i - 3] * cc(i - 1, k, 5) + wa4[i - 2] * cc(i, k, 5);
            T di5 = wa4[i - 3] * cc(i, k, 5) - wa4[i - 2] * cc(i - 1, k, 5);
            T cr2 = dr2 + dr5;
            T ci5 = dr5 - dr2;
            // (cr5, ci5) is -i * (d2 - d5) and (cr4, ci4) is -i * (d3 - d4), so the real
            // multiplications by sines below need no further swap of real and imaginary parts.
            T cr5 = di2 - di5;
            T ci2 = di2 + di5;
            T cr3 = dr3 + dr4;
            T ci4 = dr4 - dr3;
            T cr4 = di3 - di4;
            T ci3 = di3 + di4;
            ch(i - 1, 1, k) = cc(i - 1, k, 1) + cr2 + cr3;
            ch(i, 1, k) = cc(i, k, 1) + ci2 + ci3;
            T tr2 = cc(i - 1, k, 1) + C::tr11 * cr2 + C::tr12 * cr3;
            T ti2 = cc(i, k, 1) + C::tr11 * ci2 + C::tr12 * ci3;
            T tr3 = cc(i - 1, k, 1) + C::tr12 * cr2 + C::tr11 * cr3;
            T ti3 = cc(i, k, 1) + C::tr12 * ci2 + C::tr11 * ci3;
            T tr5 = C::ti11 * cr5 + C::ti12 * cr4;
            T ti5 = C::ti11 * ci5 + C::ti12 * ci4;
            T tr4 = C::ti12 * cr5 - C::ti11 * cr4;
            T ti4 = C::ti12 * ci5 - C::ti11 * ci4;
            // Bins 1 and 2 go to columns 3 and 5. Their counterparts 4 and 3 share the same
            // intermediate sums with the rotated part subtracted, and go conjugated into the
            // mirrored columns 2 and 4.
            ch(i - 1, 3, k) = tr2 + tr5;
            ch(ic - 1, 2, k) = tr2 - tr5;
            ch(i, 3, k) = ti2 + ti5;
            ch(ic, 2, k) = ti5 - ti2;
            ch(i - 1, 5, k) = tr3 + tr4;
            ch(ic - 1, 4, k) = tr3 - tr4;
            ch(i, 5, k) = ti3 + ti4;
            ch(ic, 4, k) = ti4 - ti3;
        }
    return 0;
}

// General odd radix. For ido > 1 the input and the result are in cc (ch is work space); for
// ido = 1 the input is in ch and the result in cc.
template <typename T>
int radfg_(const int* ido_, const int* ip_, const int* l1_, const int* idl1_, T* cc_, T* c1_, T* c2_,
           T* ch_, T* ch2_, const T* wa)
{
    using C = Consts<T>;
    // cc, c1 and c2 must point to one block, and ch and ch2 to another, because the stages write
    // through one view and read through the next. idl1 must equal ido * l1 for the flat views to
    // match the 3-D ones.
    const int ido = *ido_, ip = *ip_, l1 = *l1_, idl1 = *idl1_;
    A3<T> cc{cc_, ido, ip}, c1{c1_, ido, l1}, ch{ch_, ido, l1};
    A2<T> c2{c2_, idl1}, ch2{ch2_, idl1};
    const T arg = C::tpi / T(ip);
    const T dcp = std::cos(arg);
    const T dsp = std::sin(arg);
    // j and jc = ipp2 - j are inputs at opposite angles: for ip = 7 the pairs are 2 and 7, 3 and
    // 6, 4 and 5, so j stops at ipph = 4. An even ip would leave a middle input without a partner.
    // nbd is the number of complex pairs in a column.
    const int ipph = (ip + 1) / 2, ipp2 = ip + 2, idp2 = ido + 2, nbd = (ido - 1) / 2;
    if (ido != 1)
    {
        // The first block has no twiddle, and its copy in ch is what the summation into bin 0
        // starts from.
        for (int ik = 1; ik <= idl1; ++ik)
            ch2(ik, 1) = c2(ik, 1);
        for (int j = 2; j <= ip; ++j)
            for (int k = 1; k <= l1; ++k)
                ch(1, k, j) = c1(1, k, j);
        // The two branches give the same values and differ in loop order, so that the longer of
        // the k and i loops runs innermost. The same choice returns in the later stages.
        if (nbd <= l1)
        {
            int is = -ido;
            for (int j = 2; j <= ip; ++j)
            {
                is += ido;
                // Each j has a slice of ido values in wa, and idij counts from 1. With ido = 5, j
                // = 2 reads wa[0] to wa[3], j = 3 starts at wa[5], and the fifth value of a slice
                // is not read.
                int idij = is;
                for (int i = 3; i <= ido; i += 2)
                {
                    idij += 2;
                    for (int k = 1; k <= l1; ++k)
                    {
                        ch(i - 1, k, j) = wa[idij - 2] * c1(i - 1, k, j) + wa[idij - 1] * c1(i, k, j);
                        ch(i, k, j) = wa[idij - 2] * c1(i, k, j) - wa[idij - 1] * c1(i - 1, k, j);
                    }
                }
            }
        }
        else
        {
            int is = -ido;
            for (int j = 2; j <= ip; ++j)
            {
                is += ido;
                for (int k = 1; k <= l1; ++k)
                {
                    int idij = is;
                    for (int i = 3; i <= ido; i += 2)
                    {
                        idij += 2;
                        ch(i - 1, k, j) = wa[idij - 2] * c1(i - 1, k, j) + wa[idij - 1] * c1(i, k, j);
                        ch(i, k, j) = wa[idij - 2] * c1(i, k, j) - wa[idij - 1] * c1(i - 1, k, j);
                    }
                }
            }
        }
        // Replaces a pair of inputs by their sum in j and by -i times their difference in jc.
        // After that the remaining work is real multiplication, equal for real and imaginary
        // parts, and can use the flat views.
        auto combine = [&](int i, int k, int j, int jc) {
            c1(i - 1, k, j) = ch(i - 1, k, j) + ch(i - 1, k, jc);
            c1(i - 1, k, jc) = ch(i, k, j) - ch(i, k, jc);
            c1(i, k, j) = ch(i, k, j) + ch(i, k, jc);
            c1(i, k, jc) = ch(i - 1, k, jc) - ch(i - 1, k, j);
        };
        if (nbd >= l1)
        {
            for (int j = 2; j <= ipph; ++j)
                for (int k = 1; k <= l1; ++k)
                    for (int i = 3; i <= ido; i += 2)
                        combine(i, k, j, ipp2 - j);
        }
        else
        {
            for (int j = 2; j <= ipph; ++j)
                for (int i = 3; i <= ido; i += 2)
                    for (int k = 1; k <= l1; ++k)
                        combine(i, k, j, ipp2 - j);
        }
    }
    else
    {
        // With ido = 1 there is nothing to twiddle, so the input is taken from ch. Block 1 is
        // copied here and the other blocks reach c1 through the loop below, which reads ch in both
        // cases.
        for (int ik = 1; ik <= idl1; ++ik)
            c2(ik, 1) = ch2(ik, 1);
    }
    for (int j = 2; j <= ipph; ++j)
    {
        const int jc = ipp2 - j;
        for (int k = 1; k <= l1; ++k)
        {
            // The same folding for the real first entries: jc receives the later minus the earlier
            // value, which gives the imaginary part of a forward bin its sign.
            c1(1, k, j) = ch(1, k, j) + ch(1, k, jc);
            c1(1, k, jc) = ch(1, k, jc) - ch(1, k, j);
        }
    }
    // (ar1, ai1) steps through the cosine and sine of 2π(l - 1)/ip by repeated rotation with (dcp,
    // dsp). Rounding errors carry over from step to step, so they grow with ip, and a float T
    // feels this most.
    T ar1 = 1, ai1 = 0;
    for (int l = 2; l <= ipph; ++l)
    {
        const int lc = ipp2 - l;
        // ar1h holds the new cosine back until the sine has been computed from the old one.
        T ar1h = dcp * ar1 - dsp * ai1;
        ai1 = dcp * ai1 + dsp * ar1;
        ar1 = ar1h;
        for (int ik = 1; ik <= idl1; ++ik)
        {
            // Block l collects the cosine sums and block lc the sine sums of bin l - 1. c2(ik, ip)
            // is the difference that belongs to input 2, the first pair.
            ch2(ik, l) = c2(ik, 1) + ar1 * c2(ik, 2);
            ch2(ik, lc) = ai1 * c2(ik, ip);
        }
        const T dc2 = ar1, ds2 = ai1;
        // (ar2, ai2) starts at the angle of bin l and advances by that angle for each further j,
        // reaching (l - 1)(j - 1) times 2π/ip.
        T ar2 = ar1, ai2 = ai1;
        for (int j = 3; j <= ipph; ++j)
        {
            const int jc = ipp2 - j;
            T ar2h = dc2 * ar2 - ds2 * ai2;
            ai2 = dc2 * ai2 + ds2 * ar2;
            ar2 = ar2h;
            for (int ik = 1; ik <= idl1; ++ik)
            {
                ch2(ik, l) = ch2(ik, l) + ar2 * c2(ik, j);
                ch2(ik, lc) = ch2(ik, lc) + ai2 * c2(ik, jc);
            }
        }
    }
    // Bin 0 is the plain sum of the inputs; the folded sums in blocks 2 to ipph already contain
    // both members of each pair.
    for (int j = 2; j <= ipph; ++j)
        for (int ik = 1; ik <= idl1; ++ik)
            ch2(ik, 1) = ch2(ik, 1) + c2(ik, j);
    // From here cc is rewritten in the output shape (ido, ip, l1), which destroys c1 and c2. The
    // steps that follow may read ch alone.
    if (ido >= l1)
    {
        for (int k = 1; k <= l1; ++k)
            for (int i = 1; i <= ido; ++i)
                cc(i, 1, k) = ch(i, k, 1);
    }
    else
    {
        for (int i = 1; i <= ido; ++i)
            for (int k = 1; k <= l1; ++k)
                cc(i, 1, k) = ch(i, k, 1);
    }
    // Bin j - 1 puts its real part at the end of column 2j - 2 and its imaginary part at the start
    // of column 2j - 1, the pattern of the fixed radices. For ip = 7, j = 4 fills columns 6 and 7.
    for (int j = 2; j <= ipph; ++j)
    {
        const int jc = ipp2 - j, j2 = j + j;
        for (int k = 1; k <= l1; ++k)
        {
            cc(ido, j2 - 2, k) = ch(1, k, j);
            cc(1, j2 - 1, k) = ch(1, k, jc);
        }
    }
    if (ido == 1)
        return 0;
    // Cosine part plus sine part is bin j - 1 in normal order. Cosine part minus sine part is its
    // counterpart, stored mirrored and conjugated in column 2j - 2.
    auto spread = [&](int i, int k, int j) {
        const int jc = ipp2 - j, j2 = j + j, ic = idp2 - i;
        cc(i - 1, j2 - 1, k) = ch(i - 1, k, j) + ch(i - 1, k, jc);
        cc(ic - 1, j2 - 2, k) = ch(i - 1, k, j) - ch(i - 1, k, jc);
        cc(i, j2 - 1, k) = ch(i, k, j) + ch(i, k, jc);
        cc(ic, j2 - 2, k) = ch(i, k, jc) - ch(i, k, j);
    };
    if (nbd >= l1)
    {
        for (int j = 2; j <= ipph; ++j)
            for (int k = 1; k <= l1; ++k)
                for (int i = 3; i <= ido; i += 2)
                    spread(i, k, j);
    }
    else
    {
        for (int j = 2; j <= ipph; ++j)
            for (int i = 3; i <= ido; i += 2)
                for (int k = 1; k <= l1; ++k)
                    spread(i, k, j);
    }
    return 0;
}

// ---- real backward --------------------------------------------------------------------------

template <typename T>
int radb2_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1)
{
    // The backward passes read cc as (ido, radix, l1) and write ch as (ido, l1, radix), the
    // reverse of the forward shapes. They do not scale: radf2_ followed by radb2_ returns twice
    // the input, and a chain of passes returns n times the input.
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, 2}, ch{ch_, ido, l1};
    for (int k = 1; k <= l1; ++k)
    {
        ch(1, k, 1) = cc(1, 1, k) + cc(ido, 2, k);
        ch(1, k, 2) = cc(1, 1, k) - cc(ido, 2, k);
    }
    if (ido < 2)
        return 0;
    if (ido > 2)
    {
        const int idp2 = ido + 2;
        for (int k = 1; k <= l1; ++k)
            for (int i = 3; i <= ido; i += 2)
            {
                const int ic = idp2 - i;
                // Column 2 is stored mirrored and conjugated, so real parts add where imaginary
                // parts subtract, and the reverse for the differences. The twiddle comes after the
                // butterfly, unconjugated, where radf2_ applied its conjugate before.
                ch(i - 1, k, 1) = cc(i - 1, 1, k) + cc(ic - 1, 2, k);
                T tr2 = cc(i - 1, 1, k) - cc(ic - 1, 2, k);
                ch(i, k, 1) = cc(i, 1, k) - cc(ic, 2, k);
                T ti2 = cc(i, 1, k) + cc(ic, 2, k);
                ch(i - 1, k, 2) = wa1[i - 3] * tr2 - wa1[i - 2] * ti2;
                ch(i, k, 2) = wa1[i - 3] * ti2 + wa1[i - 2] * tr2;
            }
        if (ido % 2 == 1)
            return 0;
    }
    for (int k = 1; k <= l1; ++k)
    {
        // The halfway value stands for a conjugate pair, so it counts twice. The minus cancels the
        // one radf2_ stored.
        ch(ido, k, 1) = cc(ido, 1, k) + cc(ido, 1, k);
        ch(ido, k, 2) = -(cc(1, 2, k) + cc(1, 2, k));
    }
    return 0;
}

// Radix-3 backward pass, the counterpart of radf3_ with the same need for an odd ido.
template <typename T>
int radb3_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, 3}, ch{ch_, ido, l1};
    for (int k = 1; k <= l1; ++k)
    {
        // The unstored bin 2 is the conjugate of bin 1, so real parts are doubled here and
        // imaginary parts below. The packed values 6, -1.5, 0.866 give tr2 = -3, cr2 = 7.5 and ci3
        // = 1.5, hence 3, 6, 9: three times the input 1, 2, 3.
        T tr2 = cc(ido, 2, k) + cc(ido, 2, k);
        T cr2 = cc(1, 1, k) + C::taur * tr2;
        ch(1, k, 1) = cc(1, 1, k) + tr2;
        T ci3 = C::taui * (cc(1, 3, k) + cc(1, 3, k));
        ch(1, k, 2) = cr2 - ci3;
        ch(1, k, 3) = cr2 + ci3;
    }
    if (ido == 1)
        return 0;
    const int idp2 = ido + 2;
    for (int k = 1; k <= l1; ++k)
        for (int i = 3; i <= ido; i += 2)
        {
            const int ic = idp2 - i;
            T tr2 = cc(i - 1, 3, k) + cc(ic - 1, 2, k);
            T cr2 = cc(i - 1, 1, k) + C::taur * tr2;
            ch(i - 1, k, 1) = cc(i - 1, 1, k) + tr2;
            // The mirrored column holds a conjugate, so its imaginary part is subtracted to form a
            // sum and added, in ci3, to form a difference.
            T ti2 = cc(i, 3, k) - cc(ic, 2, k);
            T ci2 = cc(i, 1, k) + C::taur * ti2;
            ch(i, k, 1) = cc(i, 1, k) + ti2;
            T cr3 = C::taui * (cc(i - 1, 3, k) - cc(ic - 1, 2, k));
            T ci3 = C::taui * (cc(i, 3, k) + cc(ic, 2, k));
            // The rotation is now +i: the real output loses ci3 and the imaginary output gains
            // cr3, with both signs reversed for the third point.
            T dr2 = cr2 - ci3;
            T dr3 = cr2 + ci3;
            T di2 = ci2 + cr3;
            T di3 = ci2 - cr3;
            ch(i - 1, k, 2) = wa1[i - 3] * dr2 - wa1[i - 2] * di2;
            ch(i, k, 2) = wa1[i - 3] * di2 + wa1[i - 2] * dr2;
            ch(i - 1, k, 3) = wa2[i - 3] * dr3 - wa2[i - 2] * di3;
            ch(i, k, 3) = wa2[i - 3] * di3 + wa2[i - 2] * dr3;
        }
    return 0;
}

// Radix-4 backward pass, reversing radf4_ and returning four times its input.
template <typename T>
int radb4_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2, const T* wa3)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, 4}, ch{ch_, ido, l1};
    for (int k = 1; k <= l1; ++k)
    {
        // The packed values 10, -2, 2, -2 give tr1 = 12, tr2 = 8, tr3 = -4 and tr4 = 4, and so 4,
        // 8, 12, 16 from the original 1, 2, 3, 4.
        T tr1 = cc(1, 1, k) - cc(ido, 4, k);
        T tr2 = cc(1, 1, k) + cc(ido, 4, k);
        T tr3 = cc(ido, 2, k) + cc(ido, 2, k);
        T tr4 = cc(1, 3, k) + cc(1, 3, k);
        ch(1, k, 1) = tr2 + tr3;
        ch(1, k, 2) = tr1 - tr4;
        ch(1, k, 3) = tr2 - tr3;
        ch(1, k, 4) = tr1 + tr4;
    }
    if (ido < 2)
        return 0;
    if (ido > 2)
    {
        const int idp2 = ido + 2;
        for (int k = 1; k <= l1; ++k)
            for (int i = 3; i <= ido; i += 2)
            {
                const int ic = idp2 - i;
                T ti1 = cc(i, 1, k) + cc(ic, 4, k);
                T ti2 = cc(i, 1, k) - cc(ic, 4, k);
                T ti3 = cc(i, 3, k) - cc(ic, 2, k);
                // (ti4, tr4) is bin 1 minus bin 3, with ti4 as its real part. Multiplying it by i
                // gives (-tr4, ti4), which explains the signs of cr2 and ci2 below.
                T tr4 = cc(i, 3, k) + cc(ic, 2, k);
                T tr1 = cc(i - 1, 1, k) - cc(ic - 1, 4, k);
                T tr2 = cc(i - 1, 1, k) + cc(ic - 1, 4, k);
                T ti4 = cc(i - 1, 3, k) - cc(ic - 1, 2, k);
                T tr3 = cc(i - 1, 3, k) + cc(ic - 1, 2, k);
                ch(i - 1, k, 1) = tr2 + tr3;
                T cr3 = tr2 - tr3;
                ch(i, k, 1) = ti2 + ti3;
                T ci3 = ti2 - ti3;
                T cr2 = tr1 - tr4;
                T cr4 = tr1 + tr4;
                T ci2 = ti1 + ti4;
                T ci4 = ti1 - ti4;
                ch(i - 1, k, 2) = wa1[i - 3] * cr2 - wa1[i - 2] * ci2;
                ch(i, k, 2) = wa1[i - 3] * ci2 + wa1[i - 2] * cr2;
                ch(i - 1, k, 3) = wa2[i - 3] * cr3 - wa2[i - 2] * ci3;
                ch(i, k, 3) = wa2[i - 3] * ci3 + wa2[i - 2] * cr3;
                ch(i - 1, k, 4) = wa3[i - 3] * cr4 - wa3[i - 2] * ci4;
                ch(i, k, 4) = wa3[i - 3] * ci4 + wa3[i - 2] * cr4;
            }
        if (ido % 2 == 1)
            return 0;
    }
    for (int k = 1; k <= l1; ++k)
    {
        // Reverses the 45° step of radf4_ for the halfway value. Doubling the conjugate pair turns
        // hsqt2 into sqrt2 and gives the two sums without a factor their 2.
        T ti1 = cc(1, 2, k) + cc(1, 4, k);
        T ti2 = cc(1, 4, k) - cc(1, 2, k);
        T tr1 = cc(ido, 1, k) - cc(ido, 3, k);
        T tr2 = cc(ido, 1, k) + cc(ido, 3, k);
        ch(ido, k, 1) = tr2 + tr2;
        ch(ido, k, 2) = C::sqrt2 * (tr1 - ti1);
        ch(ido, k, 3) = ti2 + ti2;
        ch(ido, k, 4) = -C::sqrt2 * (tr1 + ti1);
    }
    return 0;
}

// Radix-5 backward pass; ido must be odd, as in radf5_.
template <typename T>
int radb5_(const int* ido_, const int* l1_, T* cc_, T* ch_, const T* wa1, const T* wa2, const T* wa3,
           const T* wa4)
{
    using C = Consts<T>;
    const int ido = *ido_, l1 = *l1_;
    A3<T> cc{cc_, ido, 5}, ch{ch_, ido, l1};
    for (int k = 1; k <= l1; ++k)
    {
        // Columns 2 and 3 hold bin 1 and columns 4 and 5 bin 2; the conjugate bins 4 and 3 are
        // covered by the doubling.
        T ti5 = cc(1, 3, k) + cc(1, 3, k);
        T ti4 = cc(1, 5, k) + cc(1, 5, k);
        T tr2 = cc(ido, 2, k) + cc(ido, 2, k);
        T tr3 = cc(ido, 4, k) + cc(ido, 4, k);
        ch(1, k, 1) = cc(1, 1, k) + tr2 + tr3;
        T cr2 = cc(1, 1, k) + C::tr11 * tr2 + C::tr12 * tr3;
        T cr3 = cc(1, 1, k) + C::tr12 * tr2 + C::tr11 * tr3;
        T ci5 = C::ti11 * ti5 + C::ti12 * ti4;
        // The minus is the sine of 288° again, as in the forward pass: for the third point the
        // angle of bin 2 wraps round to -72°.
        T ci4 = C::ti12 * ti5 - C::ti11 * ti4;
        ch(1, k, 2) = cr2 - ci5;
        ch(1, k, 3) = cr3 - ci4;
        ch(1, k, 4) = cr3 + ci4;
        ch(1, k, 5) = cr2 + ci5;
    }
    if (ido == 1)
        return 0;
    const int idp2 = ido + 2;
    for (int k = 1; k <= l1; ++k)
        for (int i = 3; i <= ido; i += 2)
        {
            const int ic = idp2 - i;
            T ti5 = cc(i, 3, k) + cc(ic, 2, k);
            T ti2 = cc(i, 3, k) - cc(ic, 2, k);
            T ti4 = cc(i, 5, k) + cc(ic, 4, k);
            T ti3 = cc(i, 5, k) - cc(ic, 4, k);
            T tr5 = cc(i - 1, 3, k) - cc(ic - 1, 2, k);
            T tr2 = cc(i - 1, 3, k) + cc(ic - 1, 2, k);
            T tr4 = cc(i - 1, 5, k) - cc(ic - 1, 4, k);
            T tr3 = cc(i - 1, 5, k) + cc(ic - 1, 4, k);
            ch(i - 1, k, 1) = cc(i - 1, 1, k) + tr2 + tr3;
            ch(i, k, 1) = cc(i, 1, k) + ti2 + ti3;
            T cr2 = cc(i - 1, 1, k) + C::tr11 * tr2 + C::tr12 * tr3;
            T ci2 = cc(i, 1, k) + C::tr11 * ti2 + C::tr12 * ti3;
            T cr3 = cc(i - 1, 1, k) + C::tr12 * tr2 + C::tr11 * tr3;
            T ci3 = cc(i, 1, k) + C::tr12 * ti2 + C::tr11 * ti3;
            T cr5 = C::ti11 * tr5 + C::ti12 * tr4;
            T ci5 = C::ti11 * ti5 + C::ti12 * ti4;
            T cr4 = C::ti12 * tr5 - C::ti11 * tr4;
            T ci4 = C::ti12 * ti5 - C::ti11 * ti4;
            // Points 2 and 5 share cr2 and ci2, points 3 and 4 share cr3 and ci3. Within a pair
            // the rotated sine part is added once and subtracted once.
            T dr3 = cr3 - ci4;
            T dr4 = cr3 + ci4;
            T di3 = ci3 + cr4;
            T di4 = ci3 - cr4;
            T dr5 = cr2 + ci5;
            T dr2 = cr2 - ci5;
            T di5 = ci2 - cr5;
            T di2 = ci2 + cr5;
            ch(i - 1, k, 2) = wa1[i - 3] * dr2 - wa1[i - 2] * di2;
            ch(i, k, 2) = wa1[i - 3] * di2 + wa1[i - 2] * dr2;
            ch(i - 1, k, 3) = wa2[i - 3] * dr3 - wa2[i - 2] * di3;
            ch(i, k, 3) = wa2[i - 3] * di3 + wa2[i - 2] * dr3;
            ch(i - 1, k, 4) = wa3[i - 3] * dr4 - wa3[i - 2] * di4;
            ch(i, k, 4) = wa3[i - 3] * di4 + wa3[i - 2] * dr4;
            ch(i - 1, k, 5) = wa4[i - 3] * dr5 - wa4[i - 2] * di5;
            ch(i, k, 5) = wa4[i - 3] * di5 + wa4[i - 2] * dr5;
        }
    return 0;
}

// General odd radix. Input in cc; for ido > 1 the result is back in cc, for ido = 1 it is in ch.
template <typename T>
int radbg_(const int* ido_, const int* ip_, const int* l1_, const int* idl1_, T* cc_, T* c1_, T* c2_,
           T* ch_, T* ch2_, const T* wa)
{
    using C = Consts<T>;
    // Runs the stages of radfg_ in reverse: unpack into ch, form the cosine and sine sums in c2,
    // join them in ch, then twiddle back into c1. The pointers must alias as they do there, with
    // ch and ch2 on a separate block.
    const int ido = *ido_, ip = *ip_, l1 = *l1_, idl1 = *idl1_;
    A3<T> cc{cc_, ido, ip}, c1{c1_, ido, l1}, ch{ch_, ido, l1};
    A2<T> c2{c2_, idl1}, ch2{ch2_, idl1};
    const T arg = C::tpi / T(ip);
    const T dcp = std::cos(arg);
    const T dsp = std::sin(arg);
    const int idp2 = ido + 2, nbd = (ido - 1) / 2, ipp2 = ip + 2, ipph = (ip + 1) / 2;
    // As in radfg_, the branches differ in loop order and not in result.
    if (ido >= l1)
    {
        for (int k = 1; k <= l1; ++k)
            for (int i = 1; i <= ido; ++i)
                ch(i, k, 1) = cc(i, 1, k);
    }
    else
    {
        for (int i = 1; i <= ido; ++i)
            for (int k = 1; k <= l1; ++k)
                ch(i, k, 1) = cc(i, 1, k);
    }
    for (int j = 2; j <= ipph; ++j)
    {
        const int jc = ipp2 - j, j2 = j + j;
        for (int k = 1; k <= l1; ++k)
        {
            // Real first entries stand for a bin and its conjugate, so both parts are doubled: the
            // real part goes to block j, the imaginary part to block jc.
            ch(1, k, j) = cc(ido, j2 - 2, k) + cc(ido, j2 - 2, k);
            ch(1, k, jc) = cc(1, j2 - 1, k) + cc(1, j2 - 1, k);
        }
    }
    if (ido != 1)
    {
        // Rebuilds the sum and the difference of a bin and its counterpart from the normal and the
        // mirrored column, allowing for the conjugate stored in the mirrored one.
        auto gather = [&](int i, int k, int j) {
            const int jc = ipp2 - j, ic = idp2 - i;
            ch(i - 1, k, j) = cc(i - 1, 2 * j - 1, k) + cc(ic - 1, 2 * j - 2, k);
            ch(i - 1, k, jc) = cc(i - 1, 2 * j - 1, k) - cc(ic - 1, 2 * j - 2, k);
            ch(i, k, j) = cc(i, 2 * j - 1, k) - cc(ic, 2 * j - 2, k);
            ch(i, k, jc) = cc(i, 2 * j - 1, k) + cc(ic, 2 * j - 2, k);
        };
        if (nbd >= l1)
        {
            for (int j = 2; j <= ipph; ++j)
                for (int k = 1; k <= l1; ++k)
                    for (int i = 3; i <= ido; i += 2)
                        gather(i, k, j);
        }
        else
        {
            for (int j = 2; j <= ipph; ++j)
                for (int i = 3; i <= ido; i += 2)
                    for (int k = 1; k <= l1; ++k)
                        gather(i, k, j);
        }
    }
    // The same rotation recurrence as in radfg_, with the same growth of rounding error.
    T ar1 = 1, ai1 = 0;
    for (int l = 2; l <= ipph; ++l)
    {
        const int lc = ipp2 - l;
        T ar1h = dcp * ar1 - dsp * ai1;
        ai1 = dcp * ai1 + dsp * ar1;
        ar1 = ar1h;
        for (int ik = 1; ik <= idl1; ++ik)
        {
            // ch2(ik, 1) must still be the untouched bin 0 at this point, since it is the start of
            // each cosine sum.
            c2(ik, l) = ch2(ik, 1) + ar1 * ch2(ik, 2);
            c2(ik, lc) = ai1 * ch2(ik, ip);
        }
        const T dc2 = ar1, ds2 = ai1;
        T ar2 = ar1, ai2 = ai1;
        for (int j = 3; j <= ipph; ++j)
        {
            const int jc = ipp2 - j;
            T ar2h = dc2 * ar2 - ds2 * ai2;
            ai2 = dc2 * ai2 + ds2 * ar2;
            ar2 = ar2h;
            for (int ik = 1; ik <= idl1; ++ik)
            {
                c2(ik, l) = c2(ik, l) + ar2 * ch2(ik, j);
                c2(ik, lc) = c2(ik, lc) + ai2 * ch2(ik, jc);
            }
        }
    }
    // The sum into the first output point sits between two stages: after the loop above, which
    // needs the old ch2(ik, 1), and before the loop below, which overwrites the blocks being
    // added.
    for (int j = 2; j <= ipph; ++j)
        for (int ik = 1; ik <= idl1; ++ik)
            ch2(ik, 1) = ch2(ik, 1) + ch2(ik, j);
    for (int j = 2; j <= ipph; ++j)
    {
        const int jc = ipp2 - j;
        for (int k = 1; k <= l1; ++k)
        {
            // The sine sums are subtracted for point j and added for point jc, because the two lie
            // at opposite angles.
            ch(1, k, j) = c1(1, k, j) - c1(1, k, jc);
            ch(1, k, jc) = c1(1, k, j) + c1(1, k, jc);
        }
    }
    // With ido = 1 no twiddles follow, so the routine stops while the result is in ch. The caller
    // has to pick it up there.
    if (ido == 1)
        return 0;
    // Adds i times the sine part for point j and subtracts it for jc, so real parts combine with
    // imaginary ones. It reads c1 and writes ch, so no value is overwritten before it is used.
    auto rotate = [&](int i, int k, int j) {
        const int jc = ipp2 - j;
        ch(i - 1, k, j) = c1(i - 1, k, j) - c1(i, k, jc);
        ch(i - 1, k, jc) = c1(i - 1, k, j) + c1(i, k, jc);
        ch(i, k, j) = c1(i, k, j) + c1(i - 1, k, jc);
        ch(i, k, jc) = c1(i, k, j) - c1(i - 1, k, jc);
    };
    if (nbd >= l1)
    {
        for (int j = 2; j <= ipph; ++j)
            for (int k = 1; k <= l1; ++k)
                for (int i = 3; i <= ido; i += 2)
                    rotate(i, k, j);
    }
    else
    {
        for (int j = 2; j <= ipph; ++j)
            for (int i = 3; i <= ido; i += 2)
                for (int k = 1; k <= l1; ++k)
                    rotate(i, k, j);
    }
    // Block 1 and the first entry of each column take no twiddle but must still be copied, so that
    // the complete result ends in cc.
    for (int ik = 1; ik <= idl1; ++ik)
        c2(ik, 1) = ch2(ik, 1);
    for (int j = 2; j <= ip; ++j)
        for (int k = 1; k <= l1; ++k)
            c1(1, k, j) = ch(1, k, j);
    if (nbd <= l1)
    {
        int is = -ido;
        for (int j = 2; j <= ip; ++j)
        {
            is += ido;
            int idij = is;
            for (int i = 3; i <= ido; i += 2)
            {
                idij += 2;
                for (int k = 1; k <= l1; ++k)
                {
                    // The unconjugated twiddle, undoing the turn radfg_ applied, with the same
                    // slice positions in wa.
                    c1(i - 1, k, j) = wa[idij - 2] * ch(i - 1, k, j) - wa[idij - 1] * ch(i, k, j);
                    c1(i, k, j) = wa[idij - 2] * ch(i, k, j) + wa[idij - 1] * ch(i - 1, k, j);
                }
            }
        }
    }
    else
    {
        int is = -ido;
        for (int j = 2; j <= ip; ++j)
        {
            is += ido;
            for (int k = 1; k <= l1; ++k)
            {
                int idij = is;
                for (int i = 3; i <= ido; i += 2)
                {
                    idij += 2;
                    c1(i - 1, k, j) = wa[idij - 2] * ch(i - 1, k, j) - wa[idij - 1] * ch(i, k, j);
                    c1(i, k, j) = wa[idij - 2] * ch(i, k, j) + wa[idij - 1] * ch(i - 1, k, j);
                }
            }
        }
    }
    return 0;
}

// ---- complex passes -------------------------------------------------------------------------
// cc(ido, p, l1) -> ch(ido, l1, p); ido counts values, two per point. Sign -1 is the forward
// transform (each output multiplied by the conjugate twiddle), +1 the backward one.


// The radix passes follow FFTPACK's passf/passb loops: ido = 2 (one point per column) needs no
// twiddles; otherwise each point is combined and turned by the conjugate twiddle (Sign -1) or the
// twiddle (Sign +1) of its slice.
//
// The butterflies work on small vectors of interleaved (re, im) values: one point (CxOne) or, in
// single precision, two neighbouring points (CxTwo: two points of a column, or one point of two
// neighbouring groups when a column holds one point). Every lane does the scalar routine's
// operations in the scalar routine's order, so the results do not depend on the vector width.
typedef float CxFloat1 __attribute__((vector_size(8)));
// The digit in these names counts complex points, not values: CxFloat2 has four floats, while
// CxDouble1 fills its 16 bytes with the two doubles of one point.
typedef float CxFloat2 __attribute__((vector_size(16)));
typedef double CxDouble1 __attribute__((vector_size(16)));

// Picks the vector types for an element type. Two is void for double, and cxPass tests for that to
// leave out its two-point loops.
template <typename T>
struct CxVectors;
template <>
struct CxVectors<float>
{
    using One = CxFloat1;
    using Two = CxFloat2;
};
template <>
struct CxVectors<double>
{
    using One = CxDouble1;
    using Two = void;
};

// Maps a vector type back to its element type. The general template has no body, so an unlisted
// vector type fails to compile.
template <class V>
struct CxScalarOf;
template <>
struct CxScalarOf<CxFloat1>
{
    using type = float;
};
template <>
struct CxScalarOf<CxFloat2>
{
    using type = float;
};
template <>
struct CxScalarOf<CxDouble1>
{
    using type = double;
};
template <class V>
using CxScalar = typename CxScalarOf<V>::type;

// Number of scalar values in a vector: 2 for one point, 4 for two. The helpers below choose their
// shuffle pattern by it.
template <class V>
inline constexpr int cxLanes = sizeof(V) / sizeof(CxScalar<V>);

// Copying through memcpy puts no alignment demand on p. It reads sizeof(V) bytes, so a two-point
// load needs four values from p onwards.
template <class V, class T>
inline V cxLoad(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}
template <class V, class T>
inline void cxStore(T* p, V v)
{
    std::memcpy(p, &v, sizeof(V));
}
// One point from each of two places (two single-precision points).
inline CxFloat2 cxLoadPair(const float* p, const float* q)
{
    const CxFloat1 a = cxLoad<CxFloat1>(p), b = cxLoad<CxFloat1>(q);
    // Indices 0 and 1 take the point from a, 2 and 3 the point from b.
    return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}

// (im, re) of every point; (a, b) repeated over the points.
template <class V>
inline V cxSwap(V x)
{
    // The four-lane pattern swaps inside each point; lanes do not cross from one point to the
    // other.
    if constexpr (cxLanes<V> == 2)
        return __builtin_shufflevector(x, x, 1, 0);
    else
        return __builtin_shufflevector(x, x, 1, 0, 3, 2);
}
template <class V>
inline V cxRepeat(CxScalar<V> a, CxScalar<V> b)
{
    if constexpr (cxLanes<V> == 2)
        return V{a, b};
    else
        return V{a, b, a, b};
}
// Spreads the real part over both lanes of its point, as cxDupIm does for the imaginary part, so
// that a complex product becomes two lane-wise multiplications.
template <class V>
inline V cxDupRe(V x)
{
    if constexpr (cxLanes<V> == 2)
        return __builtin_shufflevector(x, x, 0, 0);
    else
        return __builtin_shufflevector(x, x, 0, 0, 2, 2);
}
template <class V>
inline V cxDupIm(V x)
{
    if constexpr (cxLanes<V> == 2)
        return __builtin_shufflevector(x, x, 1, 1);
    else
        return __builtin_shufflevector(x, x, 1, 1, 3, 3);
}
// x + i·y·s per point, s = ±1: (xr - s·yi, xi + s·yr), as c ∓ d of the scalar routines.
template <class V>
inline V cxAddRot(V x, V y, int s)
{
    using S = CxScalar<V>;
    // For x = 0, y = (1, 2) and s = 1 the swap gives (2, 1) and the signs (-2, 1), which is i * (1
    // + 2i).
    return x + cxSwap(y) * (s > 0 ? cxRepeat<V>(S(-1), S(1)) : cxRepeat<V>(S(1), S(-1)));
}
// Runs the butterfly Bf over every point of a pass of radix P. Bf(ld, st, tw) reads input j of
// the butterfly with ld(j), writes output j with st(j, v) and turns it with tw(j, v).
template <typename T, int P, int Sign, template <class, int> class Bf>
void cxPass(int ido, int l1, const T* cc, T* ch, const T* const* wa)
{
    using One = typename CxVectors<T>::One;
    using Two = typename CxVectors<T>::Two;
    // Distance in ch between output j and output j + 1 of one butterfly. Inputs lie ido apart
    // within a group instead.
    const int ldo = l1 * ido;
    auto noTurn = [](int, auto v) { return v; };
    // With one point per column the butterfly results are stored as they are, and wa is not read.
    if (ido <= 2)
    {
        int k = 0;
        if constexpr (!std::is_void_v<Two>)
            for (; k + 1 < l1; k += 2)
            {
                // ido is 2 here, so a group takes 2 * P values of cc and advances ch by one point.
                const T* in = cc + 2 * P * k;
                T* out = ch + 2 * k;
                // Lane pairs hold point j of group k and of group k + 1, which lie P points apart
                // in cc. Their results are neighbours in ch, so a single store places both.
                Bf<Two, Sign>::run([&](int j) { return cxLoadPair(in + 2 * j, in + 2 * (j + P)); },
                                   [&](int j, Two v) { cxStore(out + j * ldo, v); }, noTurn);
            }
        // Takes what the paired loop left: with l1 = 5 that loop handles groups 0 to 3 and this
        // one group 4. In double precision it handles the whole range.
        for (; k < l1; ++k)
        {
            const T* in = cc + 2 * P * k;
            T* out = ch + 2 * k;
            Bf<One, Sign>::run([&](int j) { return cxLoad<One>(in + 2 * j); },
                               [&](int j, One v) { cxStore(out + j * ldo, v); }, noTurn);
        }
        return;
    }
    // Columns outside, groups inside: the twiddles of a column are prepared once for all groups.
    // x·w' with w' = (wr, Sign·wi) is wr·x + (Sign·wi)·(-xi, xr); the sign rides on the factor.
    int i = 0;
    // Handles the one or two points at offset i of the columns. The argument carries the vector
    // type alone; i is captured by reference, so the loops below advance it for this lambda.
    auto columns = [&](auto tag) {
        using V = decltype(tag);
        const V sg = Sign > 0 ? cxRepeat<V>(T(-1), T(1)) : cxRepeat<V>(T(1), T(-1));
        V wre[P - 1], wim[P - 1];
        for (int j = 0; j < P - 1; ++j)
        {
            // wa[j] is the slice for output j + 1. Offset 0 is multiplied too, so the first pair
            // of each slice must be (1, 0); passGeneral uses that pair differently.
            const V w = cxLoad<V>(wa[j] + i);
            wre[j] = cxDupRe(w);
            wim[j] = cxDupIm(w) * sg;
        }
        for (int k = 0; k < l1; ++k)
        {
            // A group is P columns of ido values in cc but one column in each output block of ch.
            const T* in = cc + P * k * ido + i;
            T* out = ch + k * ido + i;
            Bf<V, Sign>::run([&](int j) { return cxLoad<V>(in + j * ido); },
                             [&](int j, V v) { cxStore(out + j * ldo, v); },
                             [&](int j, V v) { return wre[j - 1] * v + wim[j - 1] * cxSwap(v); });
        }
    };
    // Two points take four values. With ido = 10 this loop runs at i = 0 and 4, and the one-point
    // loop below finishes i = 8.
    if constexpr (!std::is_void_v<Two>)
        for (; i + 3 < ido; i += 4)
            columns(Two{});
    for (; i < ido - 1; i += 2)
        columns(One{});
}

// Sign does not appear in the body because a half turn is -1 in both directions; the direction
// enters through tw alone.
template <class V, int Sign>
struct CxBf2
{
    template <class Ld, class St, class Tw>
    static void run(Ld ld, St st, Tw tw)
    {
        const V x0 = ld(0), x1 = ld(1);
        st(0, x0 + x1);
        st(1, tw(1, x0 - x1));
    }
};

// Radix-3 butterfly. Output 0 is stored without tw, since no twiddle slice belongs to it; the
// other butterflies do the same.
template <class V, int Sign>
struct CxBf3
{
    template <class Ld, class St, class Tw>
    static void run(Ld ld, St st, Tw tw)
    {
        using T = CxScalar<V>;
        using C = Consts<T>;
        const V x0 = ld(0), x1 = ld(1), x2 = ld(2);
        const V t2 = x1 + x2;
        const V c2 = x0 + C::taur * t2;
        st(0, x0 + t2);
        // Sign enters here once and turns the i * c3 added below into the right direction. Real
        // inputs 1, 2, 3 with Sign -1 give c2 = -1.5 and c3 = 0.866, so output 1 is -1.5 + 0.866i,
        // as in radf3_.
        const V c3 = (T(Sign) * C::taui) * (x1 - x2);
        st(1, tw(1, cxAddRot(c2, c3, 1)));
        st(2, tw(2, cxAddRot(c2, c3, -1)));
    }
};

template <class V, int Sign>
struct CxBf4
{
    template <class Ld, class St, class Tw>
    static void run(Ld ld, St st, Tw tw)
    {
        using T = CxScalar<V>;
        const V x0 = ld(0), x1 = ld(1), x2 = ld(2), x3 = ld(3);
        // Sums and differences of opposite inputs; outputs 0 and 2 need the sums alone, outputs 1
        // and 3 the differences.
        const V t1 = x0 - x2, t2 = x0 + x2, t3 = x1 + x3;
        // (tr4, ti4) = (im x3 - im x1, re x1 - re x3) = i·(x1 - x3).
        const V t4 = cxSwap(x1 - x3) * cxRepeat<V>(T(-1), T(1));
        st(0, t2 + t3);
        // A quarter turn is i or -i according to Sign. Output 3 turns the other way, hence the
        // opposite sign two lines further on.
        st(1, tw(1, t1 + T(Sign) * t4));
        st(2, tw(2, t2 - t3));
        st(3, tw(3, t1 - T(Sign) * t4));
    }
};

template <class V, int Sign>
struct CxBf5
{
    template <class Ld, class St, class Tw>
    static void run(Ld ld, St st, Tw tw)
    {
        using T = CxScalar<V>;
        using C = Consts<T>;
        // The direction is folded into the sines, so the rest of the butterfly is the same for
        // both signs.
        const T ti11 = T(Sign) * C::ti11, ti12 = T(Sign) * C::ti12;
        const V x0 = ld(0), x1 = ld(1), x2 = ld(2), x3 = ld(3), x4 = ld(4);
        const V m14 = x1 - x4, s14 = x1 + x4, m23 = x2 - x3, s23 = x2 + x3;
        st(0, x0 + s14 + s23);
        const V c2 = x0 + C::tr11 * s14 + C::tr12 * s23;
        const V c3 = x0 + C::tr12 * s14 + C::tr11 * s23;
        const V c5 = ti11 * m14 + ti12 * m23;
        // For outputs 2 and 3 the angles double and the 144° term wraps to -72°, giving the minus
        // and the exchanged sines.
        const V c4 = ti12 * m14 - ti11 * m23;
        // Outputs 1 and 4 share c2 and c5, outputs 2 and 3 share c3 and c4; within a pair the
        // rotation differs in sign.
        st(1, tw(1, cxAddRot(c2, c5, 1)));
        st(2, tw(2, cxAddRot(c3, c4, 1)));
        st(3, tw(3, cxAddRot(c3, c4, -1)));
        st(4, tw(4, cxAddRot(c2, c5, -1)));
    }
};

template <typename T, int Sign>
void pass2(int ido, int l1, const T* cc, T* ch, const T* wa1)
{
    // The order of the slices matters: entry j - 1 turns output j. The same holds for the three
    // wrappers that follow.
    const T* wa[] = {wa1};
    cxPass<T, 2, Sign, CxBf2>(ido, l1, cc, ch, wa);
}

template <typename T, int Sign>
void pass3(int ido, int l1, const T* cc, T* ch, const T* wa1, const T* wa2)
{
    const T* wa[] = {wa1, wa2};
    cxPass<T, 3, Sign, CxBf3>(ido, l1, cc, ch, wa);
}

template <typename T, int Sign>
void pass4(int ido, int l1, const T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3)
{
    const T* wa[] = {wa1, wa2, wa3};
    cxPass<T, 4, Sign, CxBf4>(ido, l1, cc, ch, wa);
}

template <typename T, int Sign>
void pass5(int ido, int l1, const T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3, const T* wa4)
{
    const T* wa[] = {wa1, wa2, wa3, wa4};
    cxPass<T, 5, Sign, CxBf5>(ido, l1, cc, ch, wa);
}

// The routines from here to passb5_ give the vector passes the pointer-style signature of the real
// ones: f fixes Sign to -1, b to +1. cc is not modified, and the returned 0 carries no
// information.
template <typename T>
int passf2_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1)
{
    pass2<T, -1>(*ido, *l1, cc, ch, wa1);
    return 0;
}
template <typename T>
int passb2_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1)
{
    pass2<T, 1>(*ido, *l1, cc, ch, wa1);
    return 0;
}
template <typename T>
int passf3_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2)
{
    pass3<T, -1>(*ido, *l1, cc, ch, wa1, wa2);
    return 0;
}
template <typename T>
int passb3_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2)
{
    pass3<T, 1>(*ido, *l1, cc, ch, wa1, wa2);
    return 0;
}
template <typename T>
int passf4_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3)
{
    pass4<T, -1>(*ido, *l1, cc, ch, wa1, wa2, wa3);
    return 0;
}
template <typename T>
int passb4_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3)
{
    pass4<T, 1>(*ido, *l1, cc, ch, wa1, wa2, wa3);
    return 0;
}
template <typename T>
int passf5_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3,
            const T* wa4)
{
    pass5<T, -1>(*ido, *l1, cc, ch, wa1, wa2, wa3, wa4);
    return 0;
}
template <typename T>
int passb5_(const int* ido, const int* l1, T* cc, T* ch, const T* wa1, const T* wa2, const T* wa3,
            const T* wa4)
{
    pass5<T, 1>(*ido, *l1, cc, ch, wa1, wa2, wa3, wa4);
    return 0;
}

// General odd radix ip: input in cc; the result is in ch (nac = 1) when ido = 2, else back in cc
// (nac = 0). The rotation factors come from the first pair of each twiddle slice.
template <typename T, int Sign>
void passGeneral(int* nac, int ido, int ip, int l1, int idl1, T* cc, T* ch, const T* wa)
{
    // cc and ch must be separate blocks, since the stages pass the data back and forth between
    // them. Both are overwritten, so the input does not survive even when the result is in ch.
    const T isign = T(Sign);
    // idot is the number of points in a column, and idp the span at which the twiddle position
    // wraps round. ip must be odd, so that each input from 1 to ip - 1 has a partner ip - j.
    const int idot = ido / 2, ipph = (ip + 1) / 2, idp = ip * ido;
    // Indices start at 0 here, unlike the real passes. CC has the input shape (ido, ip, l1) and CH
    // the output shape (ido, l1, ip).
    auto CC = [&](int i, int j, int k) -> T& { return cc[i + (j + k * ip) * ido]; };
    auto CH = [&](int i, int k, int j) -> T& { return ch[i + (k + j * l1) * ido]; };
    if (ido >= l1)
    {
        for (int j = 1; j < ipph; ++j)
        {
            const int jc = ip - j;
            for (int k = 0; k < l1; ++k)
                for (int i = 0; i < ido; ++i)
                {
                    // Folds inputs at opposite angles into a sum in j and a plain difference in
                    // jc. The multiplication by i waits until the sums are finished, where radfg_
                    // does it at this stage.
                    CH(i, k, j) = CC(i, j, k) + CC(i, jc, k);
                    CH(i, k, jc) = CC(i, j, k) - CC(i, jc, k);
                }
        }
        for (int k = 0; k < l1; ++k)
            for (int i = 0; i < ido; ++i)
                CH(i, k, 0) = CC(i, 0, k);
    }
    else
    {
        for (int j = 1; j < ipph; ++j)
        {
            const int jc = ip - j;
            for (int i = 0; i < ido; ++i)
                for (int k = 0; k < l1; ++k)
                {
                    CH(i, k, j) = CC(i, j, k) + CC(i, jc, k);
                    CH(i, k, jc) = CC(i, j, k) - CC(i, jc, k);
                }
        }
        for (int i = 0; i < ido; ++i)
            for (int k = 0; k < l1; ++k)
                CH(i, k, 0) = CC(i, 0, k);
    }
    // idl counts from 1 and is advanced before use, so l = 1 reads wa[0] and wa[1], and each
    // further l the first pair of the next slice.
    int idl = 2 - ido, inc = 0;
    for (int l = 1; l < ipph; ++l)
    {
        const int lc = ip - l;
        idl += ido;
        for (int ik = 0; ik < idl1; ++ik)
        {
            // Cosine sums go to block l and sine sums to block ip - l. The factors are read from
            // the table instead of being built by recurrence, so their error does not grow with
            // ip.
            cc[ik + l * idl1] = ch[ik] + wa[idl - 2] * ch[ik + idl1];
            cc[ik + lc * idl1] = isign * wa[idl - 1] * ch[ik + (ip - 1) * idl1];
        }
        int idlj = idl;
        inc += ido;
        for (int j = 2; j < ipph; ++j)
        {
            const int jc = ip - j;
            // Moves to slice l * j, reduced modulo ip. For ip = 7 and l = 3, j = 2 uses slice 6,
            // and j = 3 would use slice 9 and wraps to slice 2. A composite ip could hit a
            // multiple of ip, for instance 3 * 3 for ip = 9, which has no slice; prime factors
            // rule that out.
            idlj += inc;
            if (idlj > idp)
                idlj -= idp;
            const T war = wa[idlj - 2], wai = wa[idlj - 1];
            for (int ik = 0; ik < idl1; ++ik)
            {
                cc[ik + l * idl1] += war * ch[ik + j * idl1];
                cc[ik + lc * idl1] += isign * wai * ch[ik + jc * idl1];
            }
        }
    }
    // Output 0 is summed after the loop above, which still needs input 0 in ch, and before the
    // loop below, which overwrites the folded sums.
    for (int j = 1; j < ipph; ++j)
        for (int ik = 0; ik < idl1; ++ik)
            ch[ik] += ch[ik + j * idl1];
    for (int j = 1; j < ipph; ++j)
    {
        const int jc = ip - j;
        // ik is the position of an imaginary value. Block j becomes the cosine part plus i times
        // the sine part and block jc the cosine part minus it, so the two parts cross over.
        for (int ik = 1; ik < idl1; ik += 2)
        {
            ch[ik - 1 + j * idl1] = cc[ik - 1 + j * idl1] - cc[ik + jc * idl1];
            ch[ik - 1 + jc * idl1] = cc[ik - 1 + j * idl1] + cc[ik + jc * idl1];
            ch[ik + j * idl1] = cc[ik + j * idl1] + cc[ik - 1 + jc * idl1];
            ch[ik + jc * idl1] = cc[ik + j * idl1] - cc[ik - 1 + jc * idl1];
        }
    }
    *nac = 1;
    // One point per column needs no twiddles, so the result stays in ch and nac = 1 tells the
    // caller so. Otherwise the remaining steps move it back to cc.
    if (ido == 2)
        return;
    *nac = 0;
    for (int ik = 0; ik < idl1; ++ik)
        cc[ik] = ch[ik];
    // The first point of each column is copied without a turn. The first pair of its slice holds a
    // rotation factor and not (1, 0), so multiplying by it would spoil the result.
    for (int j = 1; j < ip; ++j)
        for (int k = 0; k < l1; ++k)
        {
            cc[(k + j * l1) * ido + 0] = ch[(k + j * l1) * ido + 0];
            cc[(k + j * l1) * ido + 1] = ch[(k + j * l1) * ido + 1];
        }
    // Turns one point from ch into cc by the twiddle, or by its conjugate when Sign is -1. i is
    // the index of the imaginary value, so the point starts at i - 1, and idij counts from 1.
    auto twiddle = [&](int i, int k, int j, int idij) {
        T* o = cc + i - 1 + (k + j * l1) * ido;
        const T* s = ch + i - 1 + (k + j * l1) * ido;
        o[0] = wa[idij - 2] * s[0] - isign * wa[idij - 1] * s[1];
        o[1] = wa[idij - 2] * s[1] + isign * wa[idij - 1] * s[0];
    };
    // As above, the two orders give equal results; the longer of the two loops runs innermost.
    if (idot <= l1)
    {
        int idij = 0;
        for (int j = 1; j < ip; ++j)
        {
            // Steps over the first pair of the slice. With ido = 6, j = 1 then reads wa[2] to
            // wa[5], and j = 2 resumes at wa[8].
            idij += 2;
            for (int i = 3; i < ido; i += 2)
            {
                idij += 2;
                for (int k = 0; k < l1; ++k)
                    twiddle(i, k, j, idij);
            }
        }
    }
    else
    {
        // Gives the same positions as the other branch, but restarts from idj for each group
        // because the points run innermost.
        int idj = 2 - ido;
        for (int j = 1; j < ip; ++j)
        {
            idj += ido;
            for (int k = 0; k < l1; ++k)
            {
                int idij = idj;
                for (int i = 3; i < ido; i += 2)
                {
                    idij += 2;
                    twiddle(i, k, j, idij);
                }
            }
        }
    }
}

// The unnamed parameters match the extra views radfg_ takes; passGeneral computes its positions
// from cc and ch directly and does not need them. The caller must read nac to learn which block
// holds the result.
template <typename T>
int passf_(int* nac, const int* ido, const int* ip, const int* l1, const int* idl1, T* cc, T* /*c1*/,
           T* /*c2*/, T* ch, T* /*ch2*/, const T* wa)
{
    passGeneral<T, -1>(nac, *ido, *ip, *l1, *idl1, cc, ch, wa);
    return 0;
}
// Differs from passf_ in Sign alone. Neither divides by the length, so the scaling of a round trip
// is left to the caller.
template <typename T>
int passb_(int* nac, const int* ido, const int* ip, const int* l1, const int* idl1, T* cc, T* /*c1*/,
           T* /*c2*/, T* ch, T* /*ch2*/, const T* wa)
{
    passGeneral<T, 1>(nac, *ido, *ip, *l1, *idl1, cc, ch, wa);
    return 0;
}

} // namespace
} // namespace libfft_implementation::netlib
