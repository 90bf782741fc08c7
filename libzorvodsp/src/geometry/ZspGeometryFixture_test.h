// Test aid: the reference cases of testdata/geometry_fixture.txt, written by
// testdata/make_geometry_fixture.py with numpy and scipy.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zsp::testing
{

struct GeometryCase
{
    std::string kind;
    std::string key; // the format key of "in" and "out" cases
    std::vector<double> values;
};

inline std::vector<GeometryCase> LoadGeometryCases(std::string const& kind)
{
    std::ifstream file(ZORVO_TEST_DATA_DIR "/geometry_fixture.txt");
    EXPECT_TRUE(file.good());
    std::vector<GeometryCase> cases;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        GeometryCase c;
        in >> c.kind;
        if (c.kind != kind)
            continue;
        if (kind == "in" || kind == "out")
            in >> c.key;
        std::string token;
        while (in >> token)
        {
            double value = 0.0;
            // from_chars: independent of the process locale.
            auto const [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
            EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
            c.values.push_back(value);
        }
        cases.push_back(std::move(c));
    }
    EXPECT_FALSE(cases.empty()) << kind;
    return cases;
}

} // namespace zsp::testing
