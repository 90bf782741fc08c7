// Test aid: the scipy references of testdata/filterdesign_fixture.txt, written by
// testdata/make_filterdesign_fixture.py.
#pragma once

#include "common/ZspFixtureRecords_test.h"
#include "math/ZspComplex.h"

#include <complex>
#include <string>
#include <vector>

namespace zsp::testing
{

struct FixtureRecord : FixtureRecordBase
{
    std::vector<double> const& Real(std::string const& tag) const { return values.at(tag); }

    std::vector<std::complex<double>> Complex(std::string const& tag) const
    {
        std::vector<double> const& v = values.at(tag);
        std::vector<std::complex<double>> out;
        for (unsigned long i = 0; i + 1 < v.size(); i += 2)
            out.emplace_back(v[i], v[i + 1]);
        return out;
    }
};

// The records whose first header word is `kind`, in file order.
inline std::vector<FixtureRecord> LoadFilterDesignFixture(std::string const& kind)
{
    // gain is a lone number; complex lists hold two numbers per entry, mag lists two per
    // frequency, sos six a row.
    return LoadFixtureRecords<FixtureRecord>(
        ZORVO_TEST_DATA_DIR "/filterdesign_fixture.txt", {"design", "zpk2sos", "freqz", "lfilter", "convolve"}, kind,
        [](std::string const& tag) {
            if (tag == "gain")
                return 0ul;
            if (tag == "zeros" || tag == "poles" || tag == "h" || tag == "mag")
                return 2ul;
            return tag == "sos" ? 6ul : 1ul;
        });
}

} // namespace zsp::testing
