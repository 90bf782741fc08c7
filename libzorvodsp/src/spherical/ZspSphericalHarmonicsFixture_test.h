// Reads testdata/spherical_harmonics.csv (written by testdata/make_spherical_harmonics_fixture.py):
// one record per line, a kind name and numbers separated by commas.
#pragma once

#include <charconv>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace spherical_fixture
{

using Rows = std::vector<std::vector<double>>;

// The rows of every kind, numbers parsed without regard to the locale.
inline std::map<std::string, Rows> const& Load()
{
    static std::map<std::string, Rows> const all = [] {
        std::map<std::string, Rows> kinds;
        std::ifstream in(ZORVO_TEST_DATA_DIR "/spherical_harmonics.csv");
        std::string line;
        while (std::getline(in, line))
        {
            auto const comma = line.find(',');
            if (comma == std::string::npos)
                continue;
            std::vector<double> values;
            char const* p = line.data() + comma + 1;
            char const* const end = line.data() + line.size();
            while (p < end)
            {
                double v = 0;
                auto const result = std::from_chars(p, end, v);
                if (result.ec != std::errc())
                    break;
                values.push_back(v);
                p = result.ptr;
                if (p < end && *p == ',')
                    ++p;
            }
            kinds[line.substr(0, comma)].push_back(values);
        }
        return kinds;
    }();
    return all;
}

inline Rows const& Get(std::string const& kind)
{
    static Rows const none;
    auto const it = Load().find(kind);
    return it == Load().end() ? none : it->second;
}

} // namespace spherical_fixture
