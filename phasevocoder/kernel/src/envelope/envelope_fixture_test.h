// Reads the envelope fixtures of phasevocoder/kernel/testdata (scripts/generate/
// pvenvelope_fixture.py): one record a line, a tag and numbers; lines from "#" are comments.
#pragma once

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace envfixture
{

struct Record
{
    std::string tag;
    std::vector<double> values;
};

inline std::vector<Record> load(const std::string& name)
{
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/" + name);
    std::vector<Record> records;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        Record r;
        fields >> r.tag;
        double v;
        while (fields >> v)
            r.values.push_back(v);
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace envfixture
