// Test aid: the reference systems of testdata/solver_fixture.txt, written by
// testdata/make_solver_fixture.py with numpy.
#pragma once

#include "math/ZspMatrix.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zsp::testing
{

// One record of the fixture file: a header line with the five scalar fields, then one line for
// each matrix. The kind decides how many matrices follow and which shapes m, n and k give them.
struct SolverCase
{
    std::string kind;
    std::string name;
    unsigned long m = 0;
    unsigned long n = 0;
    unsigned long k = 0;
    std::vector<Matrix<double>> matrices; // in the order the script's docstring lists them
};

// Fills the matrix in storage order, one token per element. A bad token is reported without
// stopping the read.
inline Matrix<double> ReadMatrix(std::istringstream& in, unsigned long rows, unsigned long columns)
{
    Matrix<double> m(rows, columns);
    for (double& value : m.GetElements())
    {
        // Declared anew for each element, so a line that runs out of numbers leaves it empty and
        // the conversion below fails.
        std::string token;
        in >> token;
        // from_chars: independent of the process locale.
        auto const [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // Comparing end as well rejects a token that is only partly a number, such as 1.5x.
        EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
    }
    return m;
}

// Reads the file from start to end and keeps the cases of the requested kind, in file order.
inline std::vector<SolverCase> LoadSolverCases(std::string const& kind)
{
    std::ifstream file(ZORVO_TEST_DATA_DIR "/solver_fixture.txt");
    EXPECT_TRUE(file.good());
    std::vector<SolverCase> cases;
    std::string header;
    while (std::getline(file, header))
    {
        SolverCase c;
        std::istringstream(header) >> c.kind >> c.name >> c.m >> c.n >> c.k;
        std::vector<std::pair<unsigned long, unsigned long>> shapes;
        // The order of the shapes must match the order of the lines in the file; a qr case, for
        // instance, holds A, Q and R.
        if (c.kind == "solve")
            shapes = {{c.m, c.n}, {c.m, c.k}, {c.n, c.k}};
        else if (c.kind == "inverse")
            shapes = {{c.n, c.n}, {c.n, c.n}};
        else if (c.kind == "residual")
            shapes = {{c.m, c.n}, {c.m, c.k}};
        else if (c.kind == "qr")
            shapes = {{c.m, c.n}, {c.m, c.n}, {c.n, c.n}};
        for (auto [rows, columns] : shapes)
        {
            std::string line;
            std::getline(file, line);
            std::istringstream values(line);
            c.matrices.push_back(ReadMatrix(values, rows, columns));
        }
        // The filter comes after the matrices are read: skipping them earlier would make the next
        // pass take a matrix line for a header.
        if (c.kind == kind)
            cases.push_back(std::move(c));
    }
    // The tests loop over the result, so without this check a misspelt kind would let them pass
    // with nothing compared.
    EXPECT_FALSE(cases.empty()) << kind;
    return cases;
}

// max |a − b| ≤ tolerance · max(1, max |b|), shapes equal.
inline ::testing::AssertionResult NearlyEqual(Matrix<double> const& a, Matrix<double> const& b,
                                              double tolerance)
{
    if (a.GetNumRows() != b.GetNumRows() || a.GetNumColumns() != b.GetNumColumns())
        return ::testing::AssertionFailure() << "shape " << a.GetNumRows() << " x "
                                             << a.GetNumColumns() << " instead of "
                                             << b.GetNumRows() << " x " << b.GetNumColumns();
    // Starting at 1 makes the tolerance absolute for small entries. If the largest entry of b is
    // 500, a tolerance of 1e-12 allows a difference of 5e-10.
    double scale = 1;
    for (double v : b.GetElements())
        scale = std::max(scale, std::abs(v));
    for (unsigned long i = 0; i < a.GetNumElements(); ++i)
    {
        double const difference = std::abs(a.GetElements()[i] - b.GetElements()[i]);
        // The negated form makes a NaN difference count as a failure.
        if (!(difference <= tolerance * scale))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.GetElements()[i] << " instead of "
                   << b.GetElements()[i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace zsp::testing
