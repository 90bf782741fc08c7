#include "pan/VortaDiffuseMixing.h"

#include "utils/VortaShuffle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{

using Vorta::DiffuseMixing::ComputeReverbMixingMatrix;

double const r2 = std::sqrt(0.5);

void expectMatrix(zsp::Matrix<double> const& m, std::vector<std::vector<double>> const& columns)
{
    ASSERT_EQ(m.GetNumColumns(), columns.size());
    for (unsigned long o = 0; o < columns.size(); ++o)
    {
        ASSERT_EQ(m.GetNumRows(), columns[o].size());
        for (unsigned long i = 0; i < columns[o].size(); ++i)
            EXPECT_NEAR(m(i, o), columns[o][i], 1e-15) << "input " << i << " output " << o;
    }
}

// Columns are outputs: the inputs each output takes, with their gains.
TEST(DiffuseMixing, DocumentedMatrices)
{
    // Sum and difference pairs.
    expectMatrix(ComputeReverbMixingMatrix(4, 4),
                 {{r2, 0, 0, r2}, {0, r2, r2, 0}, {0, r2, -r2, 0}, {r2, 0, 0, -r2}});
    auto const m8 = ComputeReverbMixingMatrix(8, 8);
    EXPECT_NEAR(m8(0, 0), r2, 1e-15);
    EXPECT_NEAR(m8(7, 0), r2, 1e-15);
    EXPECT_NEAR(m8(3, 4), r2, 1e-15);
    EXPECT_NEAR(m8(4, 4), -r2, 1e-15);
    EXPECT_NEAR(m8(0, 7), r2, 1e-15);
    EXPECT_NEAR(m8(7, 7), -r2, 1e-15);
    // Two inputs exchanged.
    expectMatrix(ComputeReverbMixingMatrix(2, 2), {{0, 1}, {1, 0}});
    // Even inputs to output 0, odd ones to output 1.
    expectMatrix(ComputeReverbMixingMatrix(8, 2),
                 {{0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0}, {0, 0.5, 0, 0.5, 0, 0.5, 0, 0.5}});
    // One input everywhere.
    expectMatrix(ComputeReverbMixingMatrix(1, 3), {{1}, {1}, {1}});
    // 3 onto 6: in1, in0, in2, in0, in1, in2.
    expectMatrix(ComputeReverbMixingMatrix(3, 6),
                 {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // 8 onto 5: outputs 0 and 4 one input, 1 to 3 two inputs each.
    expectMatrix(ComputeReverbMixingMatrix(8, 5), {{0, 0, 0, 1, 0, 0, 0, 0},
                                                   {0, 0, r2, 0, 0, 0, 0, r2},
                                                   {0, r2, 0, 0, 0, 0, r2, 0},
                                                   {r2, 0, 0, 0, 0, r2, 0, 0},
                                                   {0, 0, 0, 0, 1, 0, 0, 0}});
}

TEST(DiffuseMixing, EightOntoTwelveRoutesAndPairs)
{
    // The routing along the 12-channel table, with columns 6/1, 4/3 and 10/9 exchanged.
    std::vector<unsigned> const inputOf = {4, 6, 7, 4, 3, 0, 5, 7, 1, 6, 5, 2};
    auto const m = ComputeReverbMixingMatrix(8, 12);
    for (unsigned o = 0; o < 12; ++o)
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(m(i, o), i == inputOf[o] ? 1.0 : 0.0) << "input " << i << " output " << o;
}

// Every output has unit energy, every input is heard somewhere, and nothing but 0 and ±1/√k
// appears, for every pairing of counts up to 20.
TEST(DiffuseMixing, UnitEnergyEveryOutputEveryInputHeard)
{
    for (unsigned n = 1; n <= 20; ++n)
        for (unsigned mOut = 1; mOut <= 20; ++mOut)
        {
            auto const m = ComputeReverbMixingMatrix(n, mOut);
            for (unsigned o = 0; o < mOut; ++o)
            {
                double energy = 0.0;
                unsigned nonzero = 0;
                for (unsigned i = 0; i < n; ++i)
                {
                    energy += m(i, o) * m(i, o);
                    nonzero += m(i, o) != 0.0;
                }
                EXPECT_NEAR(energy, 1.0, 1e-12) << n << " x " << mOut << " output " << o;
                for (unsigned i = 0; i < n; ++i)
                {
                    if (m(i, o) != 0.0)
                    {
                        EXPECT_NEAR(std::fabs(m(i, o)), 1.0 / std::sqrt(nonzero), 1e-12);
                    }
                }
            }
            for (unsigned i = 0; i < n; ++i)
                {
                    bool heard = false;
                    for (unsigned o = 0; o < mOut; ++o)
                        heard = heard || m(i, o) != 0.0;
                    EXPECT_TRUE(heard) << n << " x " << mOut << " input " << i;
                }
        }
}

// Sum and difference pairs are orthogonal: the square matrices of 4, 8 and 16 preserve energy
// from inputs to outputs (MᵀM = I).
TEST(DiffuseMixing, SquarePairsAreOrthogonal)
{
    for (unsigned n : {4u, 8u, 16u})
    {
        auto const m = ComputeReverbMixingMatrix(n, n);
        for (unsigned a = 0; a < n; ++a)
            for (unsigned b = 0; b < n; ++b)
            {
                double dot = 0.0;
                for (unsigned o = 0; o < n; ++o)
                    dot += m(a, o) * m(b, o);
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << n << ": " << a << ", " << b;
            }
    }
}

// Without inputs or outputs the matrix is all zeros, without any division by zero.
TEST(DiffuseMixing, EmptyCounts)
{
    auto const noInput = ComputeReverbMixingMatrix(0, 4);
    EXPECT_EQ(noInput.GetNumRows(), 0u);
    EXPECT_EQ(noInput.GetNumColumns(), 4u);
    auto const noOutput = ComputeReverbMixingMatrix(3, 0);
    EXPECT_EQ(noOutput.GetNumRows(), 3u);
    EXPECT_EQ(noOutput.GetNumColumns(), 0u);
    EXPECT_TRUE(ComputeReverbMixingMatrix(0, 0).IsEmpty());
}

} // namespace
