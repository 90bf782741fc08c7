// Test aid: reader of the scipy reference files under testdata/. A record is a header line (its
// first word names the kind) followed by tagged lines "tag count numbers...".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zsp::testing
{

// One record: its header words and its tagged lines of numbers.
struct FixtureRecordBase
{
    std::vector<std::string> header;
    std::map<std::string, std::vector<double>> values;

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

// The records of `file` whose first header word is `kind`, in file order; `headers` lists the
// words that open a record. A tagged line holds count * numbersPerEntry(tag) numbers; a
// numbersPerEntry of 0 means one number and no count.
template <class Record, class NumbersPerEntry>
std::vector<Record> LoadFixtureRecords(std::string const& file, std::vector<std::string> const& headers,
                                       std::string const& kind, NumbersPerEntry numbersPerEntry)
{
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<Record> records;
    std::string line;
    bool keep = false;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (std::find(headers.begin(), headers.end(), tag) != headers.end())
        {
            keep = tag == kind;
            if (keep)
            {
                records.emplace_back();
                records.back().header.push_back(tag);
                for (std::string word; words >> word;)
                    records.back().header.push_back(word);
            }
            continue;
        }
        if (!keep)
            continue;
        std::vector<double>& values = records.back().values[tag];
        unsigned long const perEntry = numbersPerEntry(tag);
        unsigned long count = 1;
        if (perEntry != 0)
            words >> count;
        for (unsigned long i = 0; i < count * std::max(perEntry, 1ul); ++i)
        {
            std::string token;
            words >> token;
            values.push_back(Record::Parse(token));
        }
    }
    return records;
}

} // namespace zsp::testing
