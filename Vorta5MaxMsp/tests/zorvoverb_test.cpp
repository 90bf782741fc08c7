// vorta5.zorvoverb~ as a user meets it: created by maxhost from box text, driven by messages,
// rendering WAV files.
#include "ZorvoVerbHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using ZorvoVerbHostTest = HostTest;

// A binary OSC bundle of messages, each an address and float32 or float64 arguments ('f' or 'd').
struct Packet
{
    std::string bytes;
    static void pad(std::string& s)
    {
        s.push_back('\0');
        while (s.size() % 4 != 0)
            s.push_back('\0');
    }
    static void big(std::string& s, std::uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            s.push_back(char((value >> (8 * i)) & 0xff));
    }
    static std::string message(std::string const& address, char type, std::vector<double> const& values)
    {
        std::string m = address;
        pad(m);
        std::string tags = ",";
        tags.append(values.size(), type);
        pad(tags);
        m += tags;
        for (double v : values)
        {
            if (type == 'f')
            {
                float const f = float(v);
                std::uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                big(m, bits, 4);
            }
            else
            {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v, 8);
                big(m, bits, 8);
            }
        }
        return m;
    }
    void add(std::string const& m)
    {
        if (bytes.empty())
        {
            bytes = std::string("#bundle", 7);
            pad(bytes);
            big(bytes, 1, 8);
        }
        big(bytes, m.size(), 4);
        bytes += m;
    }
};

// "outlet K: /address values" lines of a dump, addresses only, in order.
std::vector<std::string> DumpAddresses(std::string const& out, int outlet)
{
    std::vector<std::string> addresses;
    std::string const prefix = "outlet " + std::to_string(outlet) + ": ";
    for (std::string const& line : HostTest::lines(out))
        if (line.rfind(prefix, 0) == 0)
            addresses.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
    return addresses;
}

TEST_F(ZorvoVerbHostTest, DefaultBoxHasOneSourceOneSpeakerAndTheDumpOutlet)
{
    Result const r = script({":assist in 0", ":assist out 0", ":assist out 1", "/dump"}, {});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(contains(r.out, "assist in 0: source #1")) << r.out;
    EXPECT_TRUE(contains(r.out, "assist out 0: speaker #1")) << r.out;
    EXPECT_TRUE(contains(r.out, "assist out 1: dumpout")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /source/number 1")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /speaker/number 1")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /internals 8")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 1: /panning/type \"vbap\"")) << r.out;
}

TEST_F(ZorvoVerbHostTest, UnsupportedConfigurationsCreateNoBox)
{
    for (std::vector<std::string> const& box :
         {std::vector<std::string>{"@internals", "20"}, std::vector<std::string>{"@sources", "100"},
          std::vector<std::string>{"@speakers", "65"}})
    {
        Result const r = script({}, box);
        EXPECT_EQ(r.status, 1) << box[0];
        EXPECT_TRUE(contains(r.out + r.err, "unsupported configuration")) << r.out << r.err;
    }
    Result const big = script({"/dump"}, {"@sources", "64", "@speakers", "64", "@internals", "16"});
    ASSERT_EQ(big.status, 0) << big.err << big.out;
    EXPECT_TRUE(contains(big.out, "/speaker/number 64"));
}

TEST_F(ZorvoVerbHostTest, CountAttributesCannotChangeAfterCreation)
{
    Result const r = script({"sources 2", "sources 3", "speakers 8", "internals 8", "/source/number 2"},
                            {"@sources", "2", "@speakers", "8"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(lines(r.out).size(), 2u) << r.out;
    EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb~: the @sources attribute cannot be dynamically changed"))
        << r.out;
    Result const refused = script({"/source/number 3", "/internals 4", "/speaker/number 2", "/dump"},
                                  {"@sources", "2", "@speakers", "8"});
    EXPECT_TRUE(contains(refused.out, "cannot change the number of sources")) << refused.out;
    EXPECT_TRUE(contains(refused.out, "cannot change the number of internal channels")) << refused.out;
    EXPECT_TRUE(contains(refused.out, "cannot change the number of speakers")) << refused.out;
    EXPECT_TRUE(contains(refused.out, "/source/number 2")) << refused.out;
}

TEST_F(ZorvoVerbHostTest, DumpReportsTheStateInOrderAndInitwithAppliesFirst)
{
    Result const r = script({"/dump"}, {"@speakers", "4", "@initwith", "\"/reverb/tr0 2.5, /early/min 30\""});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<std::string> addresses = DumpAddresses(r.out, 4);
    ASSERT_GE(addresses.size(), 31u) << r.out;
    // The latency reported at creation leaves by the dump outlet too, before the dump.
    EXPECT_EQ(addresses[0], "/dsp/latency");
    addresses.erase(addresses.begin());
    EXPECT_EQ(addresses[0], "/panning/type");
    EXPECT_EQ(addresses[1], "/direct/filter/params");
    EXPECT_EQ(addresses[16], "/source/1/aed");
    EXPECT_EQ(addresses[17], "/speakers/aed");
    EXPECT_TRUE(contains(r.out, "/reverb/tr0 2.5")) << r.out;
    EXPECT_TRUE(contains(r.out, "/early/min 30\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "/reverb/roomoffset 0\n")) << r.out;
}

// The numbers of the first "/dump" line of `address` (its first occurrence).
std::vector<double> DumpedNumbers(std::string const& out, std::string const& address)
{
    for (std::string const& line : HostTest::lines(out))
        if (std::string::size_type const at = line.find(": " + address + " "); at != std::string::npos)
        {
            std::vector<double> numbers;
            std::istringstream words(line.substr(at + address.size() + 3));
            for (double v = 0.0; words >> v;)
                numbers.push_back(v);
            return numbers;
        }
    return {};
}

// A new box's stages start with delays of their own, whatever the box: the early reflections of
// eight from the published set 22.22 .. 39.71 ms, the cluster evenly from 20 to 80 ms, the tail's
// lines from 52.91 ms to 52.91 + (S / K - 52.91) / r ms (S = 800 ms, r = 0.5 for K = 8; S =
// 1269.84 ms, r = 0.3 for K = 16). The dump gives 6 significant digits.
TEST_F(ZorvoVerbHostTest, ANewBoxStartsWithTheStagesOwnDelays)
{
    std::vector<double> const early8{22.22, 25.2969, 26.6361, 28.9126, 32.274, 34.4063, 36.777, 39.71};
    for (int k : {8, 16})
    {
        SCOPED_TRACE(k);
        Result const r = script({"/dump"}, {"@speakers", "2", "@internals", std::to_string(k)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<double> const early = DumpedNumbers(r.out, "/early/delays");
        std::vector<double> const cluster = DumpedNumbers(r.out, "/cluster/delays");
        std::vector<double> const late = DumpedNumbers(r.out, "/reverb/delays");
        ASSERT_EQ(cluster.size(), size_t(k)) << r.out;
        ASSERT_EQ(late.size(), size_t(k)) << r.out;
        for (int i = 0; i < k; ++i)
        {
            EXPECT_NEAR(cluster[size_t(i)], 20.0 + 60.0 * i / (k - 1), 5e-4) << i;
            if (k == 8)
            {
                EXPECT_NEAR(early[size_t(i)], early8[size_t(i)], 5e-4) << i;
            }
        }
        EXPECT_NEAR(late.front(), 52.91, 5e-4);
        double const sum = k == 8 ? 800.0 : 1.5 * 16 * 52.91;
        double const ratio = k == 8 ? 0.5 : 0.3;
        EXPECT_NEAR(late.back(), 52.91 + (sum / k - 52.91) / ratio, 5e-4);
        EXPECT_TRUE(std::is_sorted(late.begin(), late.end()));
    }
}

// A refused loudspeaker move (speaker 3 2.8 cm from speaker 2 on 64 loudspeakers at 1 m) is
// reported once and leaves the layout in use, in the dump too; the moves after it are taken. The
// same with DSP off (the messages run at once) and on (queued, prepared off the audio thread).
TEST_F(ZorvoVerbHostTest, ARefusedSpeakerMoveLeavesTheLayoutInUse)
{
    std::vector<std::string> const moves{"/speaker/2/aed 7.625 0 1", "/speaker/3/aed 9.25 0 1",
                                         "/speaker/4/aed 18.875 0 1", "/dump", "/speaker/3/aed 12.5 0 1", "/dump"};
    std::string const in = writeWav("in.wav", 1, std::vector<float>(4800, 0.1f));
    for (bool const dsp : {false, true})
    {
        SCOPED_TRACE(dsp ? "DSP on" : "DSP off");
        std::vector<std::string> lines;
        for (std::string const& move : moves)
        {
            lines.push_back(move);
            if (dsp)
                lines.push_back(":tick 2");
        }
        std::vector<std::string> const options =
            dsp ? std::vector<std::string>{"--in", in, "--out", path("out.wav")} : std::vector<std::string>{};
        Result const r = script(lines, {"@speakers", "64", "@sources", "1"}, options);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb~: error occurred when processing \"/speaker/3/aed 9.25 0 "
                                    "1\". Reason: invalid loudspeaker setup: speaker #2 and #3 are almost coincident"))
            << r.out;
        int errors = 0;
        for (std::string const& line : HostTest::lines(r.out))
            errors += contains(line, "error") ? 1 : 0;
        EXPECT_EQ(errors, 1) << r.out;
        EXPECT_TRUE(contains(r.out, "outlet 64: /speakers/aed 0 0 1 7.625 0 1 11.25 0 1 18.875 0 1 22.5 0 1 ")) << r.out;
        EXPECT_TRUE(contains(r.out, "outlet 64: /speakers/aed 0 0 1 7.625 0 1 12.5 0 1 18.875 0 1 22.5 0 1 ")) << r.out;
    }
}

// The per-source messages the panners take reach every source of the box: those beyond the two of
// the early pair were reported as invalid indices although the direct panner took them.
TEST_F(ZorvoVerbHostTest, PerSourceMessagesOfEverySourceAreTaken)
{
    Result const r = script({"/source/4/mute 1", "/source/3/spread 10", "/source/4/mute 0", "/source/5/mute 1"},
                            {"@sources", "4", "@speakers", "6"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Only the index beyond the box's sources is refused.
    int errors = 0;
    for (std::string const& line : HostTest::lines(r.out))
        errors += contains(line, "error") ? 1 : 0;
    EXPECT_EQ(errors, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "when processing \"/source/5/mute 1\"")) << r.out;
}

// An impulse after the ramps settled: the direct path arrives at once on the loudspeaker in
// front, with the gain of its distance law.
TEST_F(ZorvoVerbHostTest, ImpulseThroughTheExternal)
{
    std::vector<float> input(48000, 0.0f);
    input[24000] = 1.0f;
    std::string const in = writeWav("impulse.wav", 1, input);
    auto render = [&](std::string const& distance) {
        Result const r =
            script({"/early/filter/mute 1", "/cluster/filter/mute 1", "/reverb/gain -200",
                    std::string("/source/1/aed 0 0 ") + distance},
                   {"@speakers", "8"}, {"--in", in, "--out", path("out.wav")});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        int channels = 0;
        std::vector<float> out = readWav("out.wav", channels);
        EXPECT_EQ(channels, 8);
        return out;
    };
    std::vector<float> const one = render("1");
    std::vector<float> const two = render("2");
    for (std::vector<float> const* out : {&one, &two})
        for (float s : *out)
            ASSERT_TRUE(std::isfinite(s));
    auto energyAt = [](std::vector<float> const& out, size_t frame) {
        double e = 0.0;
        for (size_t c = 0; c < 8; ++c)
            e += double(out[frame * 8 + c]) * out[frame * 8 + c];
        return std::sqrt(e);
    };
    EXPECT_NEAR(energyAt(one, 24000), std::sqrt(1.0 / 8.0), 1e-3);
    EXPECT_NEAR(energyAt(one, 23999), 0.0, 1e-9);
    EXPECT_NEAR(energyAt(two, 24000) / energyAt(one, 24000), 0.25, 1e-3);
}

// The host's vector size does not change what the box renders: two sources at rest, every stage
// on, an impulse once the position ramps are over, 64- and 100-frame vectors. Nor does a block
// longer than announced (maxhost --perform-vs, a host fault): blocks of 200 frames at a 64-frame
// vector go through the processor in pieces of 64, 64, 64 and 8, as that many blocks would.
TEST_F(ZorvoVerbHostTest, VectorSizeDoesNotChangeTheOutput)
{
    std::vector<float> input(2 * 48000, 0.0f);
    input[2 * 12000] = 1.0f;
    input[2 * 12345 + 1] = -0.5f;
    std::string const in = writeWav("impulses.wav", 2, input);
    auto render = [&](std::vector<std::string> options) {
        std::string const out = "out" + options[1] + (options.size() > 2 ? "long" : "") + ".wav";
        options.insert(options.end(), {"--in", in, "--out", path(out)});
        Result const r = script({"/source/1/aed 30 0 2", "/source/2/aed -100 10 3.5"}, {"@sources", "2", "@speakers", "8"},
                                options);
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
        int channels = 0;
        std::vector<float> samples = readWav(out, channels);
        EXPECT_EQ(channels, 8);
        return samples;
    };
    std::vector<float> const reference = render({"--vs", "64"});
    for (std::vector<std::string> const& options :
         {std::vector<std::string>{"--vs", "100"}, std::vector<std::string>{"--vs", "64", "--perform-vs", "200"}})
    {
        std::vector<float> const other = render(options);
        ASSERT_GE(reference.size(), input.size() / 2 * 8);
        ASSERT_GE(other.size(), input.size() / 2 * 8);
        double energy = 0.0;
        for (size_t i = 0; i < input.size() / 2 * 8; ++i)
        {
            ASSERT_EQ(reference[i], other[i]) << options.back() << ": frame " << i / 8 << " channel " << i % 8;
            energy += double(reference[i]) * reference[i];
        }
        EXPECT_GT(energy, 0.1); // the impulses and their reverberation are there
    }
}

// Every address with wrong types, wrong counts and extreme values while audio runs: each gets
// an error or a clamp, the box keeps working and its output stays finite.
TEST_F(ZorvoVerbHostTest, HostileMessagesLeaveTheBoxWorking)
{
    std::vector<std::string> const addresses{
        "/direct/filter/params", "/direct/filter/mute", "/direct/filter/bypass", "/room/filter/params",
        "/room/filter/mute",     "/room/filter/bypass", "/early/filter/params",  "/early/filter/mute",
        "/early/filter/bypass",  "/cluster/filter/params", "/cluster/filter/mute", "/cluster/filter/bypass",
        "/early/min",            "/early/max",          "/early/distr",          "/early/width",
        "/early/shape",          "/cluster/min",        "/cluster/max",          "/cluster/distr",
        "/reverb/gain",          "/reverb/tr0",         "/reverb/trl",           "/reverb/trm",
        "/reverb/trh",           "/reverb/fl",          "/reverb/fh",            "/reverb/air",
        "/reverb/air/enable",    "/reverb/air/cutoff",  "/reverb/air/freq",      "/reverb/infinite",
        "/reverb/min",           "/reverb/density",     "/reverb/roomoffset",    "/reverb/roomsize",
        "/internals",            "/numinternals",       "/source/number",        "/speaker/number",
        "/sources/aed",          "/sources/xyz",        "/source/1/aed",         "/source/1/xyz",
        "/source/1/azim",        "/source/2/dist",      "/source/*/aed",         "/source/9/aed",
        "/source/1/radius",      "/source/1/aperture",  "/source/1/orientation", "/speaker/1/aed",
        "/speakers/aed",         "/speakers/xyz",       "/listener/position",  "/early/delays",
        "/cluster/delays",       "/reverb/delays",      "/panning/type",       "/reverb/room/size",
        "/source/1/elev",        "/source/1/dist",      "/speaker/1/xyz",      "/speaker/9/aed",
        "/speaker/*/aed",        "/sources/number",     "/dump",               "/nothing"};
    std::vector<std::string> const arguments{"",           "hello",        "1 2 3 4 5 6 7",  "nan",
                                             "inf",        "-inf",         "1e30",           "-1e30",
                                             "-5",         "0",            "nan nan nan",    "inf 0 0",
                                             "1e30 1e30 1e30", "0 0 0",     "-1 -1 -1 -1",    "\"x\" 1",
                                             // one value per internal channel, at both extremes
                                             "1e30 1e30 1e30 1e30 1e30 1e30 1e30 1e30",
                                             "-1e30 -1e30 -1e30 -1e30 -1e30 -1e30 -1e30 -1e30",
                                             "vbap",       "1 1e30",       "1e30 -1e30"};
    std::vector<std::string> script_;
    script_.push_back("/reverb/tr0 1");
    for (std::string const& address : addresses)
        for (std::string const& argument : arguments)
        {
            script_.push_back(argument.empty() ? address : address + " " + argument);
            script_.push_back(":tick 1");
        }
    // Numbers that message-box text cannot carry: not a number and infinities, as float32 and
    // float64 arguments, through "FullPacket".
    double const nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> const extremes{{nan}, {inf}, {-inf}, {1e300}, {-1e300}, {nan, nan, nan},
                                                    {inf, 0, 0}, {0, -inf, 1}, {1e300, 1e300, 1e300},
                                                    {nan, 0, 0, 0, 0, 0}, {inf, inf, inf, inf, inf, inf},
                                                    std::vector<double>(8, inf), std::vector<double>(8, -inf),
                                                    std::vector<double>(8, nan), {1e300, -1e300}};
    // One message a block, so that a value held between blocks (an infinity a ramp starts from)
    // meets the next one.
    int packets = 0;
    for (std::string const& address : addresses)
        for (char type : {'f', 'd'})
            for (std::vector<double> const& values : extremes)
            {
                Packet packet;
                packet.add(Packet::message(address, type, values));
                std::string const file = path("packet" + std::to_string(packets++) + ".osc");
                std::ofstream(file, std::ios::binary) << packet.bytes;
                script_.push_back(":packet " + file);
                script_.push_back(":tick 1");
            }
    script_.push_back(":tick 200");
    script_.push_back("/dump");

    std::vector<float> noise(2 * 48000);
    unsigned int seed = 1;
    for (float& s : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        s = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
    }
    std::string const in = writeWav("noise.wav", 2, noise);
    std::vector<std::string> args{"--in", in, "--out", path("out.wav")};
    for (std::string const& line : script_)
    {
        args.push_back("-e");
        args.push_back(line);
    }
    args.insert(args.end(), {"vorta5.zorvoverb~", "@sources", "2", "@speakers", "8"});
    Result const r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "bug ")) << r.out;
    EXPECT_TRUE(contains(r.out, "cannot change the number of internal channels"));
    EXPECT_TRUE(contains(r.out, "panner does not support aperture"));
    EXPECT_TRUE(contains(r.out, "invalid number of delays. Expected 8 values but received 1 in list."));
    EXPECT_TRUE(contains(r.out, "/internals 8")); // the dump still answers
    int channels = 0;
    std::vector<float> const out = readWav("out.wav", channels);
    ASSERT_EQ(channels, 8);
    ASSERT_FALSE(out.empty());
    double energy = 0.0;
    for (float s : out)
    {
        ASSERT_TRUE(std::isfinite(s));
        energy += double(s) * s;
    }
    EXPECT_GT(energy, 0.0);
}

// Noise through the box with extreme late-reverberation settings: an endless decay time, and
// both crossovers at the bottom with an endless low band. A network that never gains holds at
// most the energy fed into it, so no output sample exceeds sqrt(Σu²) of the input so far, times
// the rise of the output normalisation when tr0 grows from its default 1.995 s to the longest
// time the gains follow (1000 s): the input gain goes as sqrt(d/T), a factor sqrt(1000/1.995).
// The engine runs at 8000 to 384000 Hz; at a host rate outside it runs as at the nearer limit
// (the direct filter's 4 kHz crossover once moved to 8 kHz at 768 kHz without a word): DSP start
// says so, once, and the rates within say nothing.
TEST_F(ZorvoVerbHostTest, HostRatesBeyondTheEngineRangeAreSaidWhenDspStarts)
{
    struct Case
    {
        char const* rate;
        char const* runsAs; // empty: within the range
    };
    Case const cases[] = {{"1", "8000"}, {"7999", "8000"}, {"768000", "384000"},
                          {"8000", ""},  {"48000", ""},    {"384000", ""}};
    for (Case const& c : cases)
    {
        Result const r = script({":dsp 1", ":tick 1"}, {}, {"--sr", c.rate});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string const warning = std::string("warn vorta5.zorvoverb~: the sample rate ") + c.rate +
                                    " Hz lies outside 8000 to 384000 Hz: the processing runs as at " + c.runsAs +
                                    " Hz, its delays and frequencies off by the ratio";
        std::size_t const said = r.out.find("the sample rate ");
        if (*c.runsAs == '\0')
            EXPECT_EQ(said, std::string::npos) << c.rate << "\n" << r.out;
        else
        {
            EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("the sample rate ", said + 1), std::string::npos) << "said twice:\n" << r.out;
        }
    }
}

TEST_F(ZorvoVerbHostTest, ExtremeReverbSettingsStayBounded)
{
    std::vector<float> noise(3 * 48000);
    unsigned int seed = 3;
    double sum = 0.0;
    for (float& s : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        s = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.1732f; // 0.1 rms
        sum += double(s) * s;
    }
    double const bound = std::sqrt(sum) * std::sqrt(1000.0 / 1.995);
    std::string const in = writeWav("noise.wav", 1, noise);
    std::vector<std::vector<std::string>> const settings = {
        {"/reverb/tr0 1e30"},
        {"/reverb/tr0 0.1", "/reverb/trl 1e30", "/reverb/trm 1", "/reverb/trh 0.1", "/reverb/fl 10", "/reverb/fh 10"},
    };
    for (std::vector<std::string> const& lines : settings)
    {
        std::vector<std::string> args{"--in", in, "--out", path("out.wav")};
        for (std::string const& line : lines)
            args.insert(args.end(), {"-e", line});
        args.insert(args.end(), {"vorta5.zorvoverb~", "@sources", "1", "@speakers", "2", "@internals", "8"});
        Result const r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        ASSERT_EQ(channels, 2);
        double peak = 0.0;
        for (float s : out)
            peak = std::max(peak, std::isfinite(s) ? std::abs(double(s)) : HUGE_VAL);
        EXPECT_LT(peak, bound) << lines[0];
        EXPECT_GT(peak, 0.01) << lines[0];
    }
}

} // namespace
} // namespace zorvoverbtest
