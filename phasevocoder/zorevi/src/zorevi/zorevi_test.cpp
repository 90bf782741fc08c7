/*
 * Exercises the container library through its umbrella header: owning and fixed-capacity vectors,
 * views, MultiArray, the matrix, the small value types with the error class, and the random
 * generator. Several tests compare data pointers as well as values, because keeping storage in
 * place is part of what the containers promise. The generator is compared with the C library's own
 * functions, so that test needs a platform that has the drand48 family.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "zorevi.h"

using namespace zorevi;
using namespace zorevi::Container;

TEST(ZoreviVector, ResizeKeepsLeadingValuesAndZeroFillsAlignedStorage) {
    ZorEVIVector<float> v;
    EXPECT_TRUE(v.empty());
    v.resize(3);
    v[0] = 1.f;
    v[2] = 3.f;
    v.resize(40);
    ASSERT_EQ(v.size(), 40);
    EXPECT_EQ(v[0], 1.f);
    EXPECT_EQ(v[2], 3.f);
    for (int i = 3; i < 40; ++i) EXPECT_EQ(v[i], 0.f);
    // The values must start on a 32-byte boundary, also after the storage has grown.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % 32, 0u);
    v.resize(2);
    EXPECT_EQ(v.size(), 2);
    EXPECT_THROW(v.at(2), zorevi::error);
    EXPECT_THROW(v.resize(-1), zorevi::error);
}

TEST(ZoreviVector, CopyCarriesFlagsAndValuesIntoOwnStorageSwapExchanges) {
    ZorEVIVectorDC<int> a{1, 2, 3};
    a.setColumn(false);
    a.setCharFlag(1);
    ZorEVIVectorDC<int> b;
    b = a;
    // Equality looks at size and values only, so the two shape bytes are checked separately below.
    EXPECT_EQ(b, a);
    EXPECT_FALSE(b.isColumn());
    EXPECT_EQ(b.charFlag(), 1);
    EXPECT_NE(b.data(), a.data());
    b[0] = 9;
    EXPECT_EQ(a[0], 1);

    ZorEVIVector<int> c{7};
    const int* cData = c.data();
    const int* aData = a.data();
    // Swapping exchanges the storage itself, so the data pointers change sides and no element is
    // copied. The shape bytes go along: c becomes a row, and a takes c's default column byte.
    a.swap(c);
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(a.data(), cData);
    EXPECT_EQ(c.data(), aData);
    EXPECT_EQ(c.size(), 3);
    EXPECT_FALSE(c.isColumn());
    EXPECT_TRUE(a.isColumn());
}

TEST(ZoreviVector, ClearAndReserveKeepStorage) {
    ZorEVIVector<double> v;
    v.reserve(50);
    // Taken after reserve, which refreshes the cached data pointer; the 50 appends below must not
    // move the storage.
    const double* p = v.data();
    EXPECT_EQ(v.size(), 0);
    for (int i = 0; i < 50; ++i) v.push_back(i);
    EXPECT_EQ(v.data(), p);
    v.setCharFlag(1);
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.charFlag(), 0);
    EXPECT_GE(v.capacity(), 50);
}

TEST(ZoreviVector, FixedCapacityFormRefusesToGrowPastCapacity) {
    ZorEVIVectorAR<double, 3> v;
    v.push_back(1.0);
    v.resize(3);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_THROW(v.push_back(2.0), zorevi::error);
    EXPECT_THROW(v.resize(4), zorevi::error);
    v.clear();
    EXPECT_TRUE(v.empty());
}

TEST(ZoreviViews, SliceAndRangeSeeTheVectorsValues) {
    ZorEVIVector<float> v{0, 1, 2, 3, 4, 5, 6};
    VectorSlice<float> odd(v, 1, 3, 2);
    ASSERT_EQ(odd.size(), 3);
    EXPECT_EQ(odd[0], 1.f);
    EXPECT_EQ(odd[2], 5.f);
    odd[1] = 30.f;
    EXPECT_EQ(v[3], 30.f);
    // The fourth element would be at 1 + 3 * 2 = 7, one past the last index 6.
    EXPECT_THROW(VectorSlice<float>(v, 1, 4, 2), zorevi::error);
    // An empty slice touches no element, so it may start right at the end.
    EXPECT_NO_THROW(VectorSlice<float>(v, 7, 0, 1));

    VectorRange<float> mid(v, Range(2, 5));
    ASSERT_EQ(mid.size(), 3);
    EXPECT_EQ(mid[0], 2.f);
    EXPECT_EQ(mid[1], 30.f);
    EXPECT_THROW(VectorRange<float>(v, Range(5, 8)), zorevi::error);
    // A reversed range counts as empty instead of giving a negative size.
    EXPECT_EQ(Range(5, 2).size(), 0);
}

TEST(ZoreviMultiArray, KeepsVectorsOneAfterAnother) {
    MultiArray<float> m;
    const float a[] = {1, 2};
    const float b[] = {3, 4, 5};
    EXPECT_EQ(m.append(a, 2), 0);
    EXPECT_EQ(m.append(b, 3, true), 1);
    // A null source with length 0 still adds an entry, the empty vector 2.
    EXPECT_EQ(m.append(nullptr, 0), 2);
    EXPECT_EQ(m.size(), 3);
    EXPECT_EQ(m.numValues(), 5);
    EXPECT_EQ(m[1].size(), 3);
    EXPECT_EQ(m[1][2], 5.f);
    EXPECT_EQ(m.entry(1).start, 2);
    EXPECT_TRUE(m.entry(1).flag);
    EXPECT_TRUE(m[2].empty());
    EXPECT_THROW(m[3], zorevi::error);
    MultiArray<float> copy = m;
    EXPECT_EQ(copy, m);
    m.clear();
    EXPECT_TRUE(m.empty());
}

TEST(ZoreviMultiArray, InitShrinksInPlaceAndGrowsBehindTheOthers) {
    MultiArray<float> m;
    const float a[] = {1, 2, 3};
    const float b[] = {4, 5};
    const float c[] = {6, 7};
    m.append(a, 3, true);
    m.append(b, 2, true);
    m.append(c, 2);
    // Shrinking keeps the start; the freed value stays in the storage.
    m.init(0, 2);
    EXPECT_EQ(m.entry(0), (MultiArray<float>::Entry{0, 2, false}));
    EXPECT_EQ(m.numValues(), 7);
    // Same length: nothing changes, the flag included.
    m.init(1, 2);
    EXPECT_TRUE(m.entry(1).flag);
    // Growing a vector that is not the last: the others move to the front (keeping their
    // values), the grown one goes behind them; the storage grows only by what is missing.
    m.init(0, 4);
    EXPECT_EQ(m.entry(1), (MultiArray<float>::Entry{0, 2, false}));
    EXPECT_EQ(m.entry(2), (MultiArray<float>::Entry{2, 4, false}));
    EXPECT_EQ(m.entry(0), (MultiArray<float>::Entry{4, 8, false}));
    EXPECT_EQ(m.numValues(), 8);
    EXPECT_EQ(m[1][0], 4.f);
    EXPECT_EQ(m[1][1], 5.f);
    EXPECT_EQ(m[2][0], 6.f);
    EXPECT_EQ(m[2][1], 7.f);
    EXPECT_EQ(m[0][3], 0.f);  // zero-filled where the storage grew
    // An index beyond the end adds empty vectors up to it.
    m.init(5, 1);
    EXPECT_EQ(m.size(), 6);
    EXPECT_TRUE(m[3].empty());
    EXPECT_EQ(m[5].size(), 1);
    EXPECT_EQ(m.compact(), 9);
    EXPECT_THROW(m.init(-1, 1), zorevi::error);
}

TEST(ZoreviMultiArray, CompactKeepsStorageOrderAndGrowthStaysInTheReservedStorage) {
    // Vectors whose storage order differs from their index order move forward in storage order.
    MultiArray<float> m;
    m.reserve(64, 4);
    // Taken after the reservation, so that the check at the end can tell whether the storage ever
    // moved.
    const float* storage = m.values().data();
    const float a[] = {1, 2};
    const float b[] = {3, 4, 5};
    m.append(a, 2);
    m.append(b, 3);
    m.init(0, 4);  // 0 moves behind 1: storage order 1, 0
    m[0][0] = 10;
    m[0][3] = 13;
    m.init(1, 0);  // 1 empty: 0 must move to the front, keeping its values
    // Vector 0 moves from [3, 7) to [0, 4). The ranges overlap at index 3, which is read before it
    // is overwritten because the copy runs upwards.
    EXPECT_EQ(m.compact(), 4);
    EXPECT_EQ(m.entry(0), (MultiArray<float>::Entry{0, 4, false}));
    EXPECT_EQ(m[0][0], 10.f);
    EXPECT_EQ(m[0][3], 13.f);
    // Growing up to the reservation keeps the storage where it was.
    for (int n = 5; n <= 30; n += 5) {
        m.init(1, n);
        m.init(0, n);
    }
    EXPECT_EQ(m.values().data(), storage);
    EXPECT_GE(m.capacity(), 64);
}

TEST(ZoreviMatrix, RowMajorWithRowAndColumnViews) {
    ZorEVIMatrix<double> m(2, 3);
    m(0, 2) = 5;
    // Element (1, 0) is at index 3 of the data, right behind the first row; col(0) reaches it with
    // a stride of 3.
    m(1, 0) = 7;
    EXPECT_EQ(m.data()[2], 5);
    EXPECT_EQ(m.row(1)[0], 7);
    EXPECT_EQ(m.col(2)[0], 5);
    EXPECT_EQ(m.col(0)[1], 7);
    EXPECT_THROW(m.at(2, 0), zorevi::error);
    EXPECT_THROW(m.row(2), zorevi::error);
    EXPECT_THROW(ZorEVIMatrix<double>(-1, 2), zorevi::error);
}

TEST(ZoreviTypes, BoolElIsOneByteAndError) {
    ZorEVIVector<BoolEl> flags(4);
    flags[2] = true;
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[2]);
    cplx<float> z(1.f, -2.f);
    EXPECT_EQ(std::abs(z * std::conj(z)), 5.f);

    zorevi::error e("realfft_vec:: Error in realfft");
    EXPECT_STREQ(e.what(), "realfft_vec:: Error in realfft");
    // text() puts a prefix before the message, while what() returns the message alone.
    EXPECT_EQ(e.text(), "zorevi error: realfft_vec:: Error in realfft");
    try {
        ZOREVI_THROW("bad size");
        FAIL();
    } catch (const zorevi::error& err) {
        EXPECT_STREQ(err.what(), "bad size");
        // An error raised through the macro also names the source file in text().
        EXPECT_NE(err.text().find("zorevi_test.cpp"), std::string::npos);
    }
}

TEST(ZoreviRandom, SequenceEqualsGlibcNrand48FromTheSameState) {
    for (unsigned short s0 : {0x330E, 0x1234, 0xFFFF}) {
        unsigned short xsubi[3] = {s0, 0x0001, 0xABCD};
        // The generator takes its own copy of the state, lowest word first: 0x330E, 0x0001, 0xABCD
        // become 0xABCD0001330E. nrand48 then advances xsubi itself, so both sides step together.
        random::rand48 gen = random::rand48::fromWords(xsubi);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<long>(gen()), nrand48(xsubi)) << i;
    }
    // The default state is srand48(1)'s.
    srand48(1);
    random::uniform_01<random::rand48, double> u;
    for (int i = 0; i < 100; ++i) {
        const double value = u();
        // Exact comparison is valid here: a 31-bit integer fits a double without rounding, and
        // scaling by a power of two changes only the exponent.
        ASSERT_EQ(value, static_cast<double>(lrand48()) / 2147483648.0);
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
}
