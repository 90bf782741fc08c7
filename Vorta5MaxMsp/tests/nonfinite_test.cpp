// Non-finite numbers meeting vorta5.zorvoverb~ through maxhost: samples in the input file and
// numbers in messages.
#include "ZorvoVerbHost.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using NonFiniteTest = HostTest;

// A NaN burst and infinities in the input, then ordinary audio: the feedback network never sees
// them (they read as silence), so the render equals that of the same file with zeros there.
TEST_F(NonFiniteTest, NonFiniteInputSamplesRenderAsSilence)
{
    float const nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    int const frames = 24000; // 0.5 s at 48 kHz
    std::vector<float> clean(size_t(2 * frames)), broken;
    unsigned int seed = 5;
    for (float& s : clean)
    {
        seed = seed * 1664525u + 1013904223u;
        s = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.25f;
    }
    broken = clean;
    auto spoil = [&](int frame, int channel, float value) {
        broken[size_t(2 * frame + channel)] = value;
        clean[size_t(2 * frame + channel)] = 0.0f;
    };
    for (int f = 2000; f < 2200; ++f) // a NaN burst on both sources
    {
        spoil(f, 0, nan);
        spoil(f, 1, nan);
    }
    spoil(3000, 0, inf);
    spoil(3001, 1, -inf);
    spoil(9000, 1, inf);
    std::vector<std::string> const box{"@sources", "2", "@speakers", "4"};
    std::vector<std::string> const lines{"/source/1/aed 30 0 2", "/source/2/aed -100 10 3"};
    Result const a = script(lines, box, {"--in", writeWav("broken.wav", 2, broken), "--out", path("broken-out.wav")});
    Result const b = script(lines, box, {"--in", writeWav("clean.wav", 2, clean), "--out", path("clean-out.wav")});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    int channels = 0, cleanChannels = 0;
    std::vector<float> const out = readWav("broken-out.wav", channels);
    std::vector<float> const reference = readWav("clean-out.wav", cleanChannels);
    ASSERT_EQ(channels, 4);
    ASSERT_EQ(out.size(), reference.size());
    double energy = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i / 4 << " channel " << i % 4;
        ASSERT_EQ(out[i], reference[i]) << "sample " << i / 4 << " channel " << i % 4;
        energy += double(out[i]) * out[i];
    }
    EXPECT_GT(energy, 1.0); // the reverb goes on after the burst
}

// Addresses that store a number refuse infinities as they refuse NaN: the state keeps its value.
TEST_F(NonFiniteTest, InfiniteNumbersLeaveTheStateAsItWas)
{
    Result const r = script({"/early/min 30", "/early/min 1e999", "/reverb/tr0 -1e999", "/direct/gain 1e999", ":tick 1",
                             "/dump"},
                            {});
    ASSERT_EQ(r.status, 0) << r.err;
    for (char const* refused : {"/early/min inf", "/reverb/tr0 -inf", "/direct/gain inf"})
        EXPECT_TRUE(contains(r.out, std::string("error vorta5.zorvoverb~: error occurred when processing \"") + refused))
            << refused << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /early/min 30\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /reverb/tr0 1.995\n")) << r.out;
    // Nothing infinite in the state (no value "inf" or "nan"; "/reverb/infinite" is a name).
    for (std::string const& line : lines(r.out))
    {
        if (line.rfind("outlet 1: ", 0) != 0)
            continue;
        std::istringstream words(line.substr(10));
        std::string word;
        words >> word; // the address
        while (words >> word)
            EXPECT_TRUE(word.find("inf") == std::string::npos && word.find("nan") == std::string::npos) << line;
    }
}

} // namespace
} // namespace zorvoverbtest
