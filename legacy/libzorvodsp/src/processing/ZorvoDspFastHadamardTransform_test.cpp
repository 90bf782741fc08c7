#include "processing/ZorvoDspFastHadamardTransform.h"

#include <bit>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

// Row r of the n x n matrix of an ordering, from closed forms: the natural (Sylvester) entry
// (r, c) is (-1)^popcount(r & c); the dyadic row r is the natural row of bit-reversed r; the
// sequency row r is the natural row of the bit-reversed Gray code of r.
int bitReversed(unsigned value, unsigned bits) {
    unsigned result = 0;
    for (unsigned b = 0; b < bits; ++b) result |= ((value >> b) & 1u) << (bits - 1 - b);
    return static_cast<int>(result);
}

float matrixEntry(int ordering, unsigned n, unsigned r, unsigned c) {
    const unsigned bits = static_cast<unsigned>(std::bit_width(n) - 1);
    unsigned natural = r;
    if (ordering == FastHadamardTransform::DyadicOrdering) natural = static_cast<unsigned>(bitReversed(r, bits));
    if (ordering != FastHadamardTransform::DyadicOrdering && ordering != FastHadamardTransform::NaturalOrdering)
        natural = static_cast<unsigned>(bitReversed(r ^ (r >> 1), bits));
    return std::popcount(natural & c) % 2 == 0 ? 1.0f : -1.0f;
}

// Channel c holds the impulse at frame c: output channel r, frame c, is the matrix entry (r, c).
std::vector<std::vector<float>> transformOfImpulses(FastHadamardTransform& transform, unsigned n) {
    std::vector<std::vector<float>> data(n, std::vector<float>(n, 0.0f));
    std::vector<float*> channels;
    for (unsigned c = 0; c < n; ++c) {
        data[c][c] = 1.0f;
        channels.push_back(data[c].data());
    }
    transform.Process(channels.data(), static_cast<int>(n), static_cast<int>(n));
    return data;
}

TEST(LegacyFastHadamardTransform, RowsOfEveryOrdering) {
    // The published n = 4 rows, as signs applied to inputs 0..3.
    struct Case {
        int ordering;
        const char* rows[4];
    } cases[] = {{2, {"++++", "+-+-", "++--", "+--+"}},
                 {1, {"++++", "++--", "+-+-", "+--+"}},
                 {0, {"++++", "++--", "+--+", "+-+-"}},
                 {7, {"++++", "++--", "+--+", "+-+-"}}};
    for (const Case& k : cases) {
        FastHadamardTransform transform(4, k.ordering, 0);
        const auto out = transformOfImpulses(transform, 4);
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                EXPECT_EQ(out[r][c], k.rows[r][c] == '+' ? 1.0f : -1.0f) << k.ordering << " " << r << " " << c;
    }

    // A size change rebuilds the permutation: every ordering matches the closed form at 8 and 16.
    for (int ordering : {0, 1, 2}) {
        FastHadamardTransform transform(4, ordering, 0);
        for (unsigned n : {8u, 16u}) {
            transform.SetSize(static_cast<int>(n));
            const auto out = transformOfImpulses(transform, n);
            for (unsigned r = 0; r < n; ++r)
                for (unsigned c = 0; c < n; ++c)
                    ASSERT_EQ(out[r][c], matrixEntry(ordering, n, r, c)) << ordering << " n " << n << " " << r << " " << c;
        }
    }
}

TEST(LegacyFastHadamardTransform, SmallSizesAndInvolution) {
    for (int ordering : {0, 1, 2}) {
        FastHadamardTransform one(1, ordering, 0);
        std::vector<float> x{0.25f, -3.0f};
        float* channel = x.data();
        one.Process(&channel, 1, 2);
        EXPECT_EQ(x, (std::vector<float>{0.25f, -3.0f}));

        FastHadamardTransform two(2, ordering, 0);
        std::vector<float> a{1.5f}, b{0.25f};
        float* pair[] = {a.data(), b.data()};
        two.Process(pair, 2, 1);
        EXPECT_EQ(a[0], 1.75f);
        EXPECT_EQ(b[0], 1.25f);

        // An impulse on channel 0 reaches every output with +1.
        FastHadamardTransform four(4, ordering, 0);
        std::vector<std::vector<float>> d{{1}, {0}, {0}, {0}};
        float* quad[] = {d[0].data(), d[1].data(), d[2].data(), d[3].data()};
        four.Process(quad, 4, 1);
        for (const auto& c : d) EXPECT_EQ(c[0], 1.0f);
    }

    // Natural ordering twice gives n times the input (odd frame count: the unrolled tail too).
    constexpr int n = 8, frames = 13;
    FastHadamardTransform transform(n, FastHadamardTransform::NaturalOrdering, 0);
    std::vector<std::vector<float>> data(n, std::vector<float>(frames));
    std::vector<float*> channels;
    for (int c = 0; c < n; ++c) {
        for (int t = 0; t < frames; ++t) data[c][t] = static_cast<float>((c * 7 + t * 3) % 11) - 5.0f;
        channels.push_back(data[c].data());
    }
    const auto input = data;
    transform.Process(channels.data(), n, frames);
    transform.Process(channels.data(), n, frames);
    for (int c = 0; c < n; ++c)
        for (int t = 0; t < frames; ++t) EXPECT_EQ(data[c][t], n * input[c][t]);
}

TEST(LegacyFastHadamardTransform, SizeFields) {
    struct Case {
        int size, log2, half;
        float inverse;
    } cases[] = {{1, 0, 0, 1.0f}, {4, 2, 2, 0.25f}, {8192, 13, 4096, 1.0f / 8192}, {32768, 15, 16384, 1.0f / 32768}};
    for (const Case& c : cases) {
        FastHadamardTransform transform(c.size, 2, 3);
        EXPECT_EQ(transform.GetLog2Size(), c.log2) << c.size;
        EXPECT_EQ(transform.GetHalfSize(), c.half);
        EXPECT_EQ(transform.GetInverseSize(), c.inverse);
        EXPECT_EQ(transform.GetOption(), 3);
    }
    FastHadamardTransform transform(4, 2, 0);
    transform.SetOrdering(1);
    transform.SetOption(9);
    EXPECT_EQ(transform.GetOrdering(), 1);
    EXPECT_EQ(transform.GetOption(), 9);
}

}  // namespace
}  // namespace legacy::zorvodsp
