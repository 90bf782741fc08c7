// Test aid: the scipy references of testdata/dsp_filter_fixture.txt, written by
// scripts/generate/dsp_filter_fixture.py. A record is a header line ("sosfilt", "lfilter" or
// "cookbook" and its words) followed by tagged lines "tag count values...".
#pragma once

#include "common/ZspFixtureRecords_test.h"

#include <complex>
#include <string>
#include <vector>

namespace zsp::testing
{

struct DspFilterRecord : FixtureRecordBase
{
    std::vector<double> const& Values(std::string const& tag) const { return values.at(tag); }
};

// The records whose first header word is `kind`, in file order.
inline std::vector<DspFilterRecord> LoadDspFilterFixture(std::string const& kind)
{
    return LoadFixtureRecords<DspFilterRecord>(ZORVO_TEST_DATA_DIR "/dsp_filter_fixture.txt",
                                               {"sosfilt", "lfilter", "cookbook"}, kind,
                                               [](std::string const&) { return 1ul; });
}

// H(e^{jw}) of b0 + b1 z⁻¹ + b2 z⁻² over a0 + a1 z⁻¹ + a2 z⁻², w = 2π f / fs.
inline std::complex<double> BiquadResponse(double const (&b)[3], double const (&a)[3], double f, double fs)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * 3.14159265358979323846 * f / fs);
    std::complex<double> const z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2);
}

} // namespace zsp::testing
