// Test aid: the reference decompositions of testdata/decomposition_fixture.txt, written by
// testdata/make_decomposition_fixture.py with numpy and scipy.
#pragma once

#include "math/ZspComplex.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zsp::testing
{

// One reference problem. For kind "eig" the value lines are read as the matrix, its eigenvalues,
// the right vectors and the left vectors.
struct DecompositionCase
{
    std::string kind;
    std::string name;
    unsigned long m = 0;
    unsigned long n = 0;
    // Value lines after the header, in the order the script's docstring lists them.
    std::vector<std::vector<double>> lines;

    // Line `line` read as re im pairs.
    std::vector<Complex<double>> ComplexLine(unsigned long line) const
    {
        std::vector<Complex<double>> values;
        // An odd trailing number is dropped, and an empty line gives no values.
        for (unsigned long i = 0; i + 1 < lines[line].size(); i += 2)
            values.emplace_back(lines[line][i], lines[line][i + 1]);
        return values;
    }
};

inline std::vector<double> ReadValues(std::string const& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
    {
        double value = 0;
        // from_chars: independent of the process locale.
        auto const [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The check is not fatal: a bad token is reported, yet a value is still stored, so later
        // numbers keep their positions.
        EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
        values.push_back(value);
    }
    return values;
}

inline std::vector<DecompositionCase> LoadDecompositionCases(std::string const& kind)
{
    std::ifstream file(ZORVO_TEST_DATA_DIR "/decomposition_fixture.txt");
    EXPECT_TRUE(file.good());
    std::vector<DecompositionCase> cases;
    std::string header;
    while (std::getline(file, header))
    {
        DecompositionCase c;
        std::istringstream fields(header);
        fields >> c.kind >> c.name >> c.m;
        // The header fixes how many lines follow: "svd name 3 2" is followed by two, any other
        // kind by four, with n = m.
        unsigned long valueLines = 0;
        if (c.kind == "svd")
        {
            fields >> c.n;
            valueLines = 2;
        }
        else
        {
            c.n = c.m;
            valueLines = 4;
        }
        // Cases of other kinds are read in full too, so that the next getline lands on a header.
        // At end of file the missing lines become empty vectors.
        for (unsigned long i = 0; i < valueLines; ++i)
        {
            std::string line;
            std::getline(file, line);
            c.lines.push_back(ReadValues(line));
        }
        if (c.kind == kind)
            cases.push_back(std::move(c));
    }
    // Without this, a misspelt kind would let a test that loops over the cases pass without
    // checking anything.
    EXPECT_FALSE(cases.empty()) << kind;
    return cases;
}

} // namespace zsp::testing
