// Test aid: the scipy references of testdata/filterdesign_fixture.txt, written by
// testdata/make_filterdesign_fixture.py.
#pragma once

#include "math/ZspComplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zsp::testing
{

// One record: its header words and its tagged lines of numbers.
struct FixtureRecord
{
    std::vector<std::string> header;
    std::map<std::string, std::vector<double>> values;

    std::vector<double> const& Real(std::string const& tag) const { return values.at(tag); }

    std::vector<std::complex<double>> Complex(std::string const& tag) const
    {
        std::vector<double> const& v = values.at(tag);
        std::vector<std::complex<double>> out;
        for (unsigned long i = 0; i + 1 < v.size(); i += 2)
            out.emplace_back(v[i], v[i + 1]);
        return out;
    }

    double Number(unsigned long headerIndex) const { return Parse(header.at(headerIndex)); }

    static double Parse(std::string const& token)
    {
        double value = 0.0;
        // from_chars: independent of the process locale.
        auto const [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        EXPECT_TRUE(error == std::errc() && end == token.data() + token.size()) << token;
        return value;
    }
};

// The records whose first header word is `kind`, in file order.
inline std::vector<FixtureRecord> LoadFilterDesignFixture(std::string const& kind)
{
    static std::vector<std::string> const headers = {"design", "zpk2sos", "freqz", "lfilter", "convolve"};
    std::ifstream file(ZORVO_TEST_DATA_DIR "/filterdesign_fixture.txt");
    EXPECT_TRUE(file.good());
    std::vector<FixtureRecord> records;
    std::string line;
    bool keep = false;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (std::find(headers.begin(), headers.end(), tag) != headers.end())
        {
            keep = tag == kind;
            if (keep)
            {
                records.emplace_back();
                records.back().header.push_back(tag);
                for (std::string word; in >> word;)
                    records.back().header.push_back(word);
            }
            continue;
        }
        if (!keep)
            continue;
        std::vector<double>& values = records.back().values[tag];
        if (tag == "gain")
        {
            std::string token;
            in >> token;
            values.push_back(FixtureRecord::Parse(token));
            continue;
        }
        unsigned long count = 0;
        in >> count;
        // Complex lists hold two numbers per entry, mag lists two per frequency, sos six a row.
        unsigned long const perEntry = (tag == "zeros" || tag == "poles" || tag == "h" || tag == "mag") ? 2
                                       : tag == "sos"                                                    ? 6
                                                                                                         : 1;
        for (unsigned long i = 0; i < count * perEntry; ++i)
        {
            std::string token;
            in >> token;
            values.push_back(FixtureRecord::Parse(token));
        }
    }
    return records;
}

} // namespace zsp::testing
