/*
 * Fills the matrix with plain ones and minus ones first, optionally exchanges whole columns, and
 * scales at the very end. Because the exchange moves complete columns, it changes which output
 * takes an input but never a column's energy, so the final loop can treat the routes alike.
 */
#include "pan/VortaDiffuseMixing.h"

#include "utils/VortaShuffle.h"

#include <algorithm>
#include <cmath>

namespace Vorta::DiffuseMixing
{
namespace
{

void swapColumns(zsp::Matrix<double>& m, long a, long b)
{
    for (unsigned long r = 0; r < m.GetNumRows(); ++r)
        std::swap(m(r, static_cast<unsigned long>(a)), m(r, static_cast<unsigned long>(b)));
}

// Pairs of columns exchanged block by block: in the first block (N − 2, 1), (N − 4, 3), ...;
// later blocks start from their last column, or from M − 2 when that is smaller.
void pairColumns(zsp::Matrix<double>& m, long N, long M)
{
    long c = N - 2;
    long j = 1;
    long b = 0;
    do
    {
        swapColumns(m, c, j);
        c -= 2;
        j += 2;
        if (c < 0)
            return;
        // With 8 inputs and 12 outputs the first block swaps 6/1 and 4/3 and stops at c = 2, j =
        // 5; the second swaps 10/9, and the loop ends once j is 17.
        if (c <= j)
        {
            ++b;
            j = b * N + 1;
            c = std::min(M - 2, b * N + N - 1);
        }
    } while (c < M && j < M);
}

} // namespace

zsp::Matrix<double> ComputeReverbMixingMatrix(unsigned int numInputs, unsigned int numOutputs)
{
    long const N = numInputs;
    long const M = numOutputs;
    zsp::Matrix<double> m(numInputs, numOutputs);
    // No input (or no output): nothing to route, and the routing below would reduce indices
    // modulo zero.
    if (N == 0 || M == 0)
        return m;

    if (M == N && (N == 4 || N == 8 || N == 16))
    {
        for (long o = 0; o < N; ++o)
        {
            auto const col = static_cast<unsigned long>(o);
            auto const mirror = static_cast<unsigned long>(N - 1 - o);
            m(mirror, col) = 1.0;
            m(col, col) = o < N / 2 ? 1.0 : -1.0;
        }
    }
    else
    {
        zsp::Vector<std::uint32_t> const P = Shuffle::GetPermutationForChannels(numOutputs);
        if (M < N)
        {
            // The inputs are walked backwards and wrap at M: with 8 onto 5, inputs 7 and 2 share
            // output P[0].
            for (long i = 0; i < N; ++i)
                m(static_cast<unsigned long>(i), P[static_cast<unsigned long>((N - 1 - i) % M)]) = 1.0;
        }
        else
        {
            for (long o = 0; o < M; ++o)
                m(static_cast<unsigned long>(N - 1 - static_cast<long>(P[static_cast<unsigned long>(o)] % N)),
                  static_cast<unsigned long>(o)) = 1.0;
        }
        // pairColumns swaps before it checks a bound, so columns N − 2 and 1 must both exist
        // already.
        if (N >= 2 && M >= 2 && M > N - 2)
            pairColumns(m, N, M);
    }

    for (unsigned long o = 0; o < m.GetNumColumns(); ++o)
    {
        double sum = 0.0;
        for (unsigned long i = 0; i < m.GetNumRows(); ++i)
            sum += m(i, o) * m(i, o);
        if (sum <= 0.0)
            continue;
        // 8 onto 2 leaves four ones per column: sum 4, norm 2, gains 0.5.
        double const norm = std::sqrt(sum);
        for (unsigned long i = 0; i < m.GetNumRows(); ++i)
            m(i, o) /= norm;
    }
    return m;
}

} // namespace Vorta::DiffuseMixing
