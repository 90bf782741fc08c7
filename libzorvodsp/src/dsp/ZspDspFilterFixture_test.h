// Test aid: the scipy references of testdata/dsp_filter_fixture.txt, written by
// scripts/generate/dsp_filter_fixture.py. A record is a header line ("sosfilt", "lfilter" or
// "cookbook" and its words) followed by tagged lines "tag count values...".
#pragma once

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

struct DspFilterRecord
{
    std::vector<std::string> header;
    std::map<std::string, std::vector<double>> values;

    std::vector<double> const& Values(std::string const& tag) const { return values.at(tag); }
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
inline std::vector<DspFilterRecord> LoadDspFilterFixture(std::string const& kind)
{
    static std::vector<std::string> const headers = {"sosfilt", "lfilter", "cookbook"};
    std::ifstream file(ZORVO_TEST_DATA_DIR "/dsp_filter_fixture.txt");
    EXPECT_TRUE(file.good());
    std::vector<DspFilterRecord> records;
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
        unsigned long count = 0;
        in >> count;
        std::vector<double>& values = records.back().values[tag];
        for (unsigned long i = 0; i < count; ++i)
        {
            std::string token;
            in >> token;
            values.push_back(DspFilterRecord::Parse(token));
        }
    }
    return records;
}

// H(e^{jw}) of b0 + b1 z⁻¹ + b2 z⁻² over a0 + a1 z⁻¹ + a2 z⁻², w = 2π f / fs.
inline std::complex<double> BiquadResponse(double const (&b)[3], double const (&a)[3], double f, double fs)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * 3.14159265358979323846 * f / fs);
    std::complex<double> const z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2);
}

} // namespace zsp::testing
