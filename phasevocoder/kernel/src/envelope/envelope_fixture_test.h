// Reads the envelope fixtures of phasevocoder/kernel/testdata (scripts/generate/
// pvenvelope_fixture.py): one record a line, a tag and numbers; lines from "#" are comments.
#pragma once

#include <algorithm>
#include <cmath>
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

// envelope_lpc_wide.txt: a frame whose all-pole envelope spans 170 dB and, per order, scipy's
// predictor with the spectrum of its polynomial on the bins of a 1024-point FFT.
struct WidePredictor
{
    int order = 0;
    double error = 0;
    std::vector<double> coefs, amp, phase; // a0 .. ap; |A(k)| and arg A(k), k = 0 .. N/2
    // The envelope 0.5·ln(error·N) - ln|A(k)| (natural-log amplitude).
    double env(int k, int N) const
    {
        return 0.5 * std::log(error * N) - std::log(std::max(amp[static_cast<std::size_t>(k)], 0x1p-23));
    }
};
struct WideFrame
{
    std::vector<double> signal;
    std::vector<WidePredictor> predictors;
};
inline WideFrame loadWideFrame()
{
    WideFrame w;
    for (const Record& r : load("envelope_lpc_wide.txt"))
    {
        if (r.tag == "signal")
            w.signal = r.values;
        else if (r.tag == "order")
        {
            WidePredictor p;
            p.order = static_cast<int>(r.values[0]);
            p.error = r.values[1];
            p.coefs.assign(r.values.begin() + 2, r.values.end());
            w.predictors.push_back(p);
        }
        else if ((r.tag == "amp" || r.tag == "phase") && !w.predictors.empty() &&
                 static_cast<int>(r.values[0]) == w.predictors.back().order)
            (r.tag == "amp" ? w.predictors.back().amp : w.predictors.back().phase)
                .assign(r.values.begin() + 1, r.values.end());
    }
    return w;
}

} // namespace envfixture
