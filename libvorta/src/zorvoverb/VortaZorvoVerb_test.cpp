#include "zorvoverb/VortaZorvoVerb.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscMessage.h"
#include "room/VortaDecayCurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{

using Vorta::ZorvoVerb;

constexpr double kVerbRate = 48000.0;
constexpr unsigned int kVerbBlock = 64;

std::unique_ptr<ZorvoVerb> MakeVerbEngine(unsigned int sources, unsigned int speakers, unsigned int internals = 8)
{
    auto engine = std::make_unique<ZorvoVerb>(internals);
    engine->Configure(kVerbRate, kVerbBlock, sources, speakers);
    return engine;
}

zsp::OscMessage VerbMessage(char const* text) { return zsp::OscMessage::CreateFromText(text); }

std::vector<zsp::OscMessage> Messages(zsp::OscBundle const& bundle)
{
    std::vector<zsp::OscMessage> messages;
    zsp::OscBundle copy = bundle.Flattened();
    copy.callMethodForEach([&](zsp::OscMessage& m) { messages.push_back(m); });
    return messages;
}

// G0 of a filter bank, as its state reports it.
double FilterLevel(zsp::MultiFadedHLShelf const& filter)
{
    for (zsp::OscMessage const& m : Messages(filter.GetCurrentStateAsOscBundle(false)))
        if (m.PatternMatches("/params"))
            return m.GetArgument(0).GetValueAsDouble();
    return std::nan("");
}

bool Send(ZorvoVerb& engine, char const* text) { return engine.ProcessMessage(VerbMessage(text), 0); }

// The reason the engine gives when it refuses the message run as a host runs it (in a bundle,
// whose failures are posted: thrown or noted by the handler); "no error" when nothing is posted.
std::string VerbErrorOf(ZorvoVerb& engine, char const* text)
{
    zsp::testing::ConsoleRecorder posts(engine);
    zsp::OscBundle bundle;
    bundle.Add(VerbMessage(text));
    engine.ProcessOsc(bundle, 0, false);
    for (std::string const& line : posts.Texts())
        if (std::string::size_type const at = line.find(". Reason: "); at != std::string::npos)
            return line.substr(at + 10);
    return "no error";
}

// Runs `blocks` blocks of the given input channels (zeros past `input`'s end), returns each output
// channel whole.
std::vector<std::vector<float>> Render(ZorvoVerb& engine, std::vector<std::vector<float>> const& input,
                                       unsigned int blocks)
{
    unsigned int const numIn = engine.GetNumInputs(), numOut = engine.GetNumOutputs();
    zsp::AudioBuffer<float> in(numIn, kVerbBlock), out(numOut, kVerbBlock);
    std::vector<std::vector<float>> result(numOut);
    for (unsigned int b = 0; b < blocks; ++b)
    {
        for (unsigned int c = 0; c < numIn; ++c)
            for (unsigned int i = 0; i < kVerbBlock; ++i)
            {
                size_t const n = size_t(b) * kVerbBlock + i;
                in.GetChannel(c)[i] = c < input.size() && n < input[c].size() ? input[c][n] : 0.0f;
            }
        engine.Process(out, in);
        for (unsigned int c = 0; c < numOut; ++c)
            result[c].insert(result[c].end(), out.GetChannel(c), out.GetChannel(c) + kVerbBlock);
    }
    return result;
}

TEST(ZorvoVerbTest, SupportedConfigurations)
{
    struct Case
    {
        unsigned int sources, speakers, internals;
        bool supported;
    };
    Case const cases[] = {{1, 1, 8, true},   {64, 64, 16, true}, {1, 1, 2, true},   {1, 1, 1, false},
                          {1, 1, 17, false}, {1, 1, 20, false},  {0, 1, 8, false},  {65, 1, 8, false},
                          {1, 0, 8, false},  {1, 65, 8, false},  {100, 2, 8, false}};
    for (Case const& c : cases)
        EXPECT_EQ(ZorvoVerb::SupportsConfiguration(c.sources, c.speakers, c.internals), c.supported)
            << c.sources << " " << c.speakers << " " << c.internals;
}

TEST(ZorvoVerbTest, ConfigureFixesTheCountsOnce)
{
    auto engine = MakeVerbEngine(2, 8);
    ASSERT_TRUE(engine->IsConfigured());
    EXPECT_EQ(engine->GetNumInputs(), 2u);
    EXPECT_EQ(engine->GetNumOutputs(), 8u);
    EXPECT_EQ(engine->GetDirectPanner()->GetTypeAsString(), zsp::String("vbap"));
    engine->Configure(44100.0, 128, 5, 3);
    EXPECT_EQ(engine->GetNumInputs(), 2u);
    EXPECT_EQ(engine->GetNumOutputs(), 8u);
    EXPECT_DOUBLE_EQ(engine->GetSamplerate(), 44100.0);
    EXPECT_EQ(engine->GetMaxBlockSize(), 128u);
    // Sections start at unity, as their 0 dB state says.
    EXPECT_DOUBLE_EQ(engine->GetDirectGain().GetCurrentValue(), 1.0);
    EXPECT_DOUBLE_EQ(engine->GetLateGain().GetCurrentValue(), 1.0);
}

TEST(ZorvoVerbTest, StateBundleInOrderWithDefaults)
{
    auto engine = MakeVerbEngine(2, 4, 8);
    std::vector<zsp::OscMessage> const state = Messages(engine->GetCurrentStateAsOscBundle(false));
    std::vector<std::string> addresses;
    for (zsp::OscMessage const& m : state)
        addresses.push_back(m.GetPattern().ToString().c_str());
    std::vector<std::string> const expected{
        "/panning/type",         "/direct/filter/params", "/direct/filter/mute",   "/direct/filter/bypass",
        "/room/filter/params",   "/room/filter/mute",     "/room/filter/bypass",   "/early/filter/params",
        "/early/filter/mute",    "/early/filter/bypass",  "/cluster/filter/params", "/cluster/filter/mute",
        "/cluster/filter/bypass", "/source/number",       "/speaker/number",       "/internals",
        "/source/1/aed",         "/source/2/aed",         "/speakers/aed",         "/early/min",
        "/early/max",            "/early/distr",          "/early/width",          "/early/shape",
        "/cluster/min",          "/cluster/max",          "/cluster/distr",        "/early/delays",
        "/cluster/delays",       "/reverb/delays",        "/reverb/gain",          "/reverb/tr0",
        "/reverb/trl",           "/reverb/trm",           "/reverb/trh",           "/reverb/fl",
        "/reverb/fh",            "/reverb/min",           "/reverb/density",       "/reverb/air",
        "/reverb/air/freq",      "/reverb/roomoffset",
        // Then the tail's switch, the delay sets again and what the panners hold ("vbap", two
        // sources): the sources' switches and spread, the type's settings, the listener.
        "/reverb/infinite",
        // The three delay sets again, after every line that recomputes them.
        "/early/delays",         "/cluster/delays",       "/reverb/delays",
        "/source/1/mute",        "/source/2/mute",        "/spread/mode",
        "/spread/law",           "/source/1/spread/omni", "/source/2/spread/omni", "/source/1/divergence",
        "/source/1/divergence/radius", "/source/2/divergence", "/source/2/divergence/radius", "/phantom/zenith",
        "/phantom/nadir",        "/triangulation/mode",   "/ramp/time",            "/reference/xyz",
        "/reference/orientation"};
    EXPECT_EQ(addresses, expected);

    auto value = [&](char const* address, unsigned long argument = 0) {
        for (zsp::OscMessage const& m : state)
            if (m.GetPattern().ToString() == zsp::String(address))
                return m.GetArgument(argument).GetValueAsDouble();
        return std::nan("");
    };
    struct Default
    {
        char const* address;
        double value;
    };
    // Floats on the wire: compared at float precision.
    Default const defaults[] = {{"/early/min", 22.22},  {"/early/max", 39.71},   {"/early/distr", 0.5},
                                {"/early/width", 30.0}, {"/early/shape", 0.5},   {"/cluster/min", 42.47},
                                {"/cluster/max", 105.64}, {"/cluster/distr", 0.5}, {"/reverb/gain", 0.0},
                                {"/reverb/tr0", 1.995}, {"/reverb/trl", 1.0},    {"/reverb/trm", 1.0},
                                {"/reverb/trh", 0.5},   {"/reverb/fl", 250.0},   {"/reverb/fh", 8000.0},
                                {"/reverb/min", 95.37}, {"/reverb/density", 0.86}, {"/reverb/roomoffset", 0.0},
                                {"/source/number", 2},  {"/speaker/number", 4},  {"/internals", 8}};
    for (Default const& d : defaults)
        EXPECT_FLOAT_EQ(static_cast<float>(value(d.address)), static_cast<float>(d.value)) << d.address;
    EXPECT_FLOAT_EQ(static_cast<float>(value("/direct/filter/params", 4)), 250.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(value("/direct/filter/params", 5)), 4000.0f);
    EXPECT_EQ(state[0].GetArgument(0).GetValueAsString(), zsp::String("vbap"));

    // Sent back to an engine of the same size, every entry is handled.
    auto other = MakeVerbEngine(2, 4, 8);
    for (zsp::OscMessage const& m : state)
    {
        EXPECT_TRUE(other->ProcessMessage(m, 0)) << m.ToString().c_str();
    }
}

TEST(ZorvoVerbTest, DistanceLawIsClampedToItsRange)
{
    auto engine = MakeVerbEngine(3, 2);
    engine->SetSourcePosition(0, zsp::Point3(0, 0, 0));
    engine->SetSourcePosition(1, zsp::Point3(0, 1000, 0));
    engine->SetSourcePosition(2, zsp::Point3(0, 2, 0));
    struct Case
    {
        unsigned int source;
        double direct, send;
    };
    Case const cases[] = {{0, 1 / 0.09, 1 / 0.3}, {1, 1e-4, 1e-2}, {2, 0.25, 0.5}};
    for (Case const& c : cases)
    {
        EXPECT_NEAR(engine->GetDirectDistanceGain(c.source).GetTargetValue(), c.direct, 1e-9 * c.direct);
        EXPECT_NEAR(engine->GetRoomSendDistanceGain(c.source).GetTargetValue(), c.send, 1e-9 * c.send);
        EXPECT_EQ(engine->GetDirectDistanceGain(c.source).GetRampSamples(), 1440u); // 30 ms at 48 kHz
    }
}

TEST(ZorvoVerbTest, CountMessagesConfirmOrRefuse)
{
    auto engine = MakeVerbEngine(8, 4, 8);
    EXPECT_TRUE(Send(*engine, "/internals 8"));
    EXPECT_TRUE(Send(*engine, "/numinternals 8"));
    EXPECT_FALSE(Send(*engine, "/internals 8.5"));
    EXPECT_EQ(VerbErrorOf(*engine, "/internals 4"), "cannot change the number of internal channels");
    EXPECT_TRUE(Send(*engine, "/source/number 8"));
    EXPECT_EQ(VerbErrorOf(*engine, "/source/number 3"), "cannot change the number of sources");
    EXPECT_TRUE(Send(*engine, "/speaker/number 4"));
    EXPECT_EQ(VerbErrorOf(*engine, "/speaker/number 2"), "cannot change the number of speakers");
    EXPECT_EQ(VerbErrorOf(*engine, "/source/9/xyz 1 0 0"), "invalid source index \"9\" ?");
    EXPECT_EQ(VerbErrorOf(*engine, "/source/1/aperture 10"), "panner does not support aperture");
    EXPECT_EQ(VerbErrorOf(*engine, "/source/1/orientation 1 0 0 0"), "panner does not support orientation");
    EXPECT_EQ(VerbErrorOf(*engine, "/sources/xyz 1 0 0 0 1 0"),
              "invalid number of coordinates in list. Expected 8 positions but received 2 in list.");
    EXPECT_TRUE(Send(*engine, "/listener/position 1 2 3"));
    EXPECT_TRUE(Send(*engine, "/reverb/roomsize 12"));
    EXPECT_TRUE(Send(*engine, "/source/2/radius 3"));
    EXPECT_FALSE(Send(*engine, "/nothing/here 1"));
}

TEST(ZorvoVerbTest, SourceMessagesMoveSourcesAndThePair)
{
    auto engine = MakeVerbEngine(8, 4, 8);
    EXPECT_TRUE(Send(*engine, "/source/*/aed 0 0 2"));
    for (unsigned int i = 0; i < 8; ++i)
    {
        zsp::Point3 const& p = engine->GetSourcePositions()[i];
        EXPECT_NEAR(p.x, 0.0, 1e-9);
        EXPECT_NEAR(p.y, 2.0, 1e-9);
    }
    EXPECT_TRUE(Send(*engine, "/source/3/xyz 1 0 0"));
    EXPECT_NEAR(engine->GetSourcePositions()[2].x, 1.0, 1e-9);
    // The early pair sits at ± half the early width around the last source moved.
    zsp::Point3Array const& pair = engine->GetEarlyPanner()->GetSourcePositions();
    double const a0 = std::atan2(pair[0].x, pair[0].y) * 180.0 / M_PI;
    double const a1 = std::atan2(pair[1].x, pair[1].y) * 180.0 / M_PI;
    EXPECT_NEAR(std::abs(a0 - 90.0), 15.0, 1e-9);
    EXPECT_NEAR(std::abs(a1 - 90.0), 15.0, 1e-9);
    EXPECT_NEAR(a0 + a1, 180.0, 1e-9);
}

TEST(ZorvoVerbTest, FilterMessagesSetLevelsOutsideTheFilter)
{
    auto engine = MakeVerbEngine(1, 2);
    EXPECT_TRUE(Send(*engine, "/direct/filter/params -6"));
    EXPECT_NEAR(engine->GetDirectGain().GetTargetValue(), std::pow(10.0, -6.0 / 20.0), 1e-12);
    EXPECT_EQ(engine->GetDirectGain().GetRampSamples(), 4800u); // 100 ms
    EXPECT_DOUBLE_EQ(FilterLevel(engine->GetDirectFilter()), 0.0);
    EXPECT_DOUBLE_EQ(engine->GetDirectFilterParameters().G0, -6.0);

    EXPECT_TRUE(Send(*engine, "/room/filter/params -6"));
    EXPECT_DOUBLE_EQ(FilterLevel(engine->GetRoomFilter()), -6.0);

    EXPECT_TRUE(Send(*engine, "/direct/filter/params 40"));
    EXPECT_DOUBLE_EQ(engine->GetDirectFilterParameters().G0, 30.0);

    EXPECT_TRUE(Send(*engine, "/direct/filter/mute 1"));
    EXPECT_TRUE(engine->GetDirectFilter().IsMuted());
    zsp::OscMessage floatOne(zsp::OscAddressPattern("/direct/filter/mute"));
    floatOne.Add(1.0f);
    EXPECT_FALSE(engine->ProcessMessage(floatOne, 0)); // a float is no boolean
    EXPECT_TRUE(engine->GetDirectFilter().IsMuted());
    EXPECT_TRUE(Send(*engine, "/direct/filter/mute 2"));
    EXPECT_FALSE(engine->GetDirectFilter().IsMuted());
}

double Smallest(zsp::Vector<double> const& v) { return *std::min_element(v.begin(), v.end()); }

// The late stage's first set for K lines, from its definition: the generator's normalised
// pseudo-prime sequence (K up to 16) mapped from the shortest delay c = 52.91 ms by a power law
// whose exponent puts the mean at the ratio, the largest delay c + (sum / K - c) / ratio, the
// sum a function of K.
std::vector<double> FirstLateDelays(unsigned int k)
{
    double const primes[16] = {2, 5, 7, 11, 18, 23, 29, 37, 46, 59, 71, 82, 97, 113, 127, 145};
    unsigned int const joins[16] = {1, 8, 7, 4, 6, 3, 5, 2, 9, 10, 11, 12, 13, 14, 15, 16};
    double const c = 52.91;
    double const n = k;
    double const ha = k <= 8 ? 0.5 * n * (n + 1.0) * c / 1000.0 : 4.5 * n * c / 1000.0;
    double const h = ha < 0.8 ? ha : std::max(1.5 * n * c / 1000.0, 0.8);
    double const ratio = k <= 8 ? 0.5 : 0.3;
    double const largest = c + (1000.0 * h / n - c) / ratio;
    double const top = k >= 8 ? primes[k - 1] : 37.0;
    std::vector<double> x;
    for (int i = 0; i < 16; ++i)
        if (joins[i] <= k)
            x.push_back((primes[i] - 2.0) / (top - 2.0));
    double const mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
    double const p = (1.0 / ratio - 1.0) / (1.0 / mean - 1.0);
    std::vector<double> delays;
    for (double v : x)
        delays.push_back(std::pow(v, p) * (largest - c) + c);
    return delays;
}

// A new engine's stages keep the delays they are made with until the first time-structure
// message: the early set 22.22 .. 39.71 ms, the cluster spread evenly from 20 to 80 ms, the
// late lines from 52.91 ms.
TEST(ZorvoVerbTest, ANewEngineKeepsTheStagesFirstDelays)
{
    // The early set of eight, as published with the stage.
    std::vector<double> const early8{22.2200, 25.2969, 26.6361, 28.9126, 32.2740, 34.4063, 36.7770, 39.7100};
    for (unsigned int k : {4u, 8u, 16u})
    {
        SCOPED_TRACE(k);
        auto engine = MakeVerbEngine(2, 4, k);
        zsp::Vector<double> const early = engine->GetEarlyStage().GetDelays();
        zsp::Vector<double> const cluster = engine->GetClusterStage().GetDelays();
        zsp::Vector<double> const late = engine->GetLateStage().GetDelays();
        std::vector<double> const firstLate = FirstLateDelays(k);
        ASSERT_EQ(cluster.Size(), k);
        ASSERT_EQ(late.Size(), k);
        EXPECT_NEAR(early[0], 22.22, 1e-9);
        EXPECT_NEAR(early[k - 1], 39.71, 1e-9);
        for (unsigned int i = 0; i < k; ++i)
        {
            EXPECT_NEAR(cluster[i], 20.0 + 60.0 * i / (k - 1), 1e-9) << i;
            EXPECT_NEAR(late[i], firstLate[i], 1e-9) << i;
            if (k == 8)
            {
                EXPECT_NEAR(early[i], early8[i], 5e-5) << i;
            }
        }
        EXPECT_NEAR(late[0], 52.91, 1e-9);
        if (k == 8)
        {
            EXPECT_NEAR(late[7], 147.09, 1e-9);
        }
    }
    // The first time-structure message, even with the value in use, recomputes the sets.
    auto engine = MakeVerbEngine(1, 2);
    EXPECT_TRUE(Send(*engine, "/early/min 22.22"));
    EXPECT_NEAR(engine->GetClusterStage().GetDelays()[0], 42.47 - 22.22, 1e-5);
    EXPECT_NEAR(engine->GetClusterStage().GetDelays()[7], 105.64 - 39.71, 1e-5);
}

// A state holds its delays as 32-bit floats. Sent back, a list that gives a stage's first delays
// so sets them again (to the last digits of a double, where the float is off by up to 2e-6 ms:
// kSameDelay), and one that gives the delays in use so changes nothing; any other list sets what
// it gives. The time-structure settings a new engine has, sent as floats, set its defaults
// exactly.
TEST(ZorvoVerbTest, DelayListsOfAStateSetTheDelaysExactly)
{
    // A delay read back through the taps' samples at another rate than the one it was set at
    // may differ in its last bits.
    constexpr double kSameDelay = 1e-11;
    auto engine = MakeVerbEngine(1, 2);
    zsp::Vector<double> const firstEarly = engine->GetEarlyStage().GetDelays();
    zsp::Vector<double> const first = engine->GetClusterStage().GetDelays();
    zsp::Vector<double> const firstLate = engine->GetLateStage().GetDelays();
    auto const listOf = [](char const* address, zsp::Vector<double> const& delays) {
        zsp::OscMessage message{zsp::OscAddressPattern(address)};
        for (double d : delays)
            message.Add(static_cast<float>(d));
        return message;
    };
    // The time structure sets its own delays...
    for (char const* line : {"/early/min 22.22", "/early/max 39.71", "/cluster/min 42.47", "/cluster/max 105.64",
                             "/reverb/min 95.37", "/reverb/density 0.86", "/reverb/tr0 1.995"})
        EXPECT_TRUE(Send(*engine, line)) << line;
    zsp::Vector<double> const structured = engine->GetClusterStage().GetDelays();
    EXPECT_NE(structured[1], first[1]);
    // ... and the first ones come back exactly from their floats.
    EXPECT_TRUE(engine->ProcessMessage(listOf("/cluster/delays", first), 0));
    EXPECT_TRUE(engine->ProcessMessage(listOf("/reverb/delays", firstLate), 0));
    for (unsigned long i = 0; i < first.Size(); ++i)
    {
        EXPECT_NEAR(engine->GetClusterStage().GetDelays()[i], first[i], kSameDelay) << i;
        EXPECT_NEAR(engine->GetLateStage().GetDelays()[i], firstLate[i], kSameDelay) << i;
    }
    // The time structure's set given as floats where it is in use: nothing changes.
    EXPECT_TRUE(Send(*engine, "/cluster/max 110"));
    zsp::Vector<double> const inUse = engine->GetClusterStage().GetDelays();
    EXPECT_TRUE(engine->ProcessMessage(listOf("/cluster/delays", inUse), 0));
    for (unsigned long i = 0; i < inUse.Size(); ++i)
        EXPECT_EQ(engine->GetClusterStage().GetDelays()[i], inUse[i]) << i;
    // Other values are set as given.
    EXPECT_TRUE(Send(*engine, "/cluster/delays 10 12 14 16 18 20 22 24.5"));
    EXPECT_EQ(engine->GetClusterStage().GetDelays()[7], 24.5);

    // The defaults that no float holds come back exactly from their floats; other values as sent.
    std::vector<zsp::OscMessage> const state = Messages(MakeVerbEngine(1, 2)->GetCurrentStateAsOscBundle(false));
    auto fresh = MakeVerbEngine(1, 2);
    for (char const* line : {"/early/min 30", "/cluster/max 200", "/reverb/tr0 3", "/reverb/min 120", "/reverb/density 1.5"})
        EXPECT_TRUE(Send(*fresh, line)) << line;
    for (zsp::OscMessage const& m : state)
        EXPECT_TRUE(fresh->ProcessMessage(m, 0)) << m.ToString().c_str();
    std::vector<zsp::OscMessage> const again = Messages(fresh->GetCurrentStateAsOscBundle(false));
    ASSERT_EQ(again.size(), state.size());
    for (size_t i = 0; i < state.size(); ++i)
        EXPECT_EQ(again[i].ToString(), state[i].ToString());
    EXPECT_EQ(fresh->GetLateStage().GetParameters().tr0, 1.995);
    for (unsigned long i = 0; i < first.Size(); ++i)
    {
        EXPECT_NEAR(fresh->GetEarlyStage().GetDelays()[i], firstEarly[i], kSameDelay) << i;
        EXPECT_NEAR(fresh->GetClusterStage().GetDelays()[i], first[i], kSameDelay) << i;
        EXPECT_NEAR(fresh->GetLateStage().GetDelays()[i], firstLate[i], kSameDelay) << i;
    }
}

TEST(ZorvoVerbTest, TimeStructureFollowsTheEngineParameters)
{
    auto engine = MakeVerbEngine(1, 2);
    EXPECT_TRUE(Send(*engine, "/early/min 0.5"));
    EXPECT_NEAR(Smallest(engine->GetEarlyStage().GetDelays()), 1.0, 1e-6);
    EXPECT_TRUE(Send(*engine, "/early/min 22.22"));
    EXPECT_TRUE(Send(*engine, "/cluster/min 30"));
    EXPECT_NEAR(Smallest(engine->GetClusterStage().GetDelays()), 30.0 - 22.22, 1e-6);
    zsp::Vector<double> const before = engine->GetEarlyStage().GetDelays();
    zsp::Vector<double> const clusterBefore = engine->GetClusterStage().GetDelays();
    EXPECT_TRUE(Send(*engine, "/reverb/roomoffset 10"));
    zsp::Vector<double> const after = engine->GetEarlyStage().GetDelays();
    zsp::Vector<double> const clusterAfter = engine->GetClusterStage().GetDelays();
    for (unsigned long i = 0; i < before.Size(); ++i)
    {
        EXPECT_NEAR(after[i] - before[i], 10.0, 1e-6);
        EXPECT_NEAR(clusterAfter[i] - clusterBefore[i], 10.0, 1e-6);
    }
    EXPECT_TRUE(Send(*engine, "/reverb/roomoffset 0"));
    // The late set: from the cluster start to the late start, summing to density × 1 s.
    EXPECT_TRUE(Send(*engine, "/cluster/min 42.47"));
    EXPECT_TRUE(Send(*engine, "/reverb/density 1"));
    Vorta::Delgen generator(8, Vorta::Delgen::DefaultMinimum, Vorta::Delgen::DefaultMaximum, 0.5);
    zsp::Vector<double> const expected = generator.SetMinSum(ZorvoVerb::Milliseconds(95.37 - 42.47),
                                                             ZorvoVerb::Milliseconds(1000.0), 0.5);
    zsp::Vector<double> const lines = engine->GetLateStage().GetDelays();
    ASSERT_EQ(lines.Size(), expected.Size());
    for (unsigned long i = 0; i < lines.Size(); ++i)
        EXPECT_NEAR(lines[i], expected[i], 1e-4) << i;
    EXPECT_TRUE(Send(*engine, "/reverb/density 0.1")); // below 0.2: a sum of 200 ms
    zsp::Vector<double> const shortSet = generator.SetMinSum(ZorvoVerb::Milliseconds(95.37 - 42.47),
                                                             ZorvoVerb::Milliseconds(200.0), 0.5);
    zsp::Vector<double> const shortLines = engine->GetLateStage().GetDelays();
    for (unsigned long i = 0; i < shortLines.Size(); ++i)
        EXPECT_NEAR(shortLines[i], std::max(shortSet[i], 64000.0 / kVerbRate), 1e-4) << i;
}

TEST(ZorvoVerbTest, ImpulseTakesTheDirectPathAtOnceWithItsDistanceGain)
{
    auto engine = MakeVerbEngine(1, 8, 8);
    ASSERT_TRUE(Send(*engine, "/early/filter/mute 1"));
    ASSERT_TRUE(Send(*engine, "/cluster/filter/mute 1"));
    ASSERT_TRUE(Send(*engine, "/reverb/gain -200"));
    // Let the distance and section ramps settle.
    Render(*engine, {}, 200);
    auto peakAfterImpulse = [&] {
        std::vector<float> impulse(kVerbBlock * 4, 0.0f);
        impulse[0] = 1.0f;
        auto const out = Render(*engine, {impulse}, 4);
        double energy = 0.0;
        for (auto const& channel : out)
        {
            for (float s : channel)
                EXPECT_TRUE(std::isfinite(s));
            energy += double(channel[0]) * channel[0];
        }
        return std::sqrt(energy);
    };
    // Source 1 m ahead: 1/d² = 1, times √N·√(1/K) = √(1/8), panned with unit power.
    double const near = peakAfterImpulse();
    EXPECT_NEAR(near, std::sqrt(1.0 / 8.0), 1e-3);
    ASSERT_TRUE(Send(*engine, "/source/1/aed 0 0 2"));
    Render(*engine, {}, 200);
    EXPECT_NEAR(peakAfterImpulse() / near, 0.25, 1e-3);
}

// Through the whole engine, the tail's energy decay curve falls at the set reverberation time.
// Only the late stage reaches the loudspeakers (the other sections are muted), every band decays
// alike and air absorption is off: each line filter is then a plain gain of -60·d/tr0 dB per
// pass and the mixing matrix and the diffuse panning preserve energy, so the energy in the
// network falls by 60 dB in tr0. The impulse reaches the network spread out by the early and
// cluster stages (their delays and the lines' span up to ~0.15 s), so the curve's top bends while
// the echoes build up; past -5 dB it is straight within its modal ripple. Fitted from -5 to
// -35 dB, the measured times stay within 0.5 % of tr0; the 2 % tolerance leaves room for the
// ripple of the 8-line network, while a law per second in place of per pass, an amplitude taken
// for an energy or a tr0 that does not reach the network miss by 25 % or more.
TEST(ZorvoVerbTest, TailDecaysAtTheSetReverberationTime)
{
    for (double tr0 : {0.7, 1.5, 3.0})
    {
        auto engine = MakeVerbEngine(1, 4, 8);
        for (char const* line : {"/direct/filter/mute 1", "/early/filter/mute 1", "/cluster/filter/mute 1",
                                 "/reverb/trl 1", "/reverb/trh 1", "/reverb/air 0"})
            ASSERT_TRUE(Send(*engine, line)) << line;
        ASSERT_TRUE(engine->ProcessMessage(zsp::OscMessage::CreateFromText("/reverb/tr0 " + std::to_string(tr0)), 0));
        // The decay-time ramp (at most 1.005 s here) and the section ramps settle in silence.
        Render(*engine, {}, unsigned(1.2 * kVerbRate / kVerbBlock));
        std::vector<float> impulse(kVerbBlock, 0.0f);
        impulse[0] = 1.0f;
        unsigned int const blocks = unsigned((1.5 * tr0 + 0.5) * kVerbRate / kVerbBlock);
        auto const out = Render(*engine, {impulse}, blocks);
        std::vector<double> energy(out[0].size(), 0.0);
        for (auto const& channel : out)
            for (size_t t = 0; t < channel.size(); ++t)
            {
                ASSERT_TRUE(std::isfinite(channel[t]));
                energy[t] += double(channel[t]) * channel[t];
            }
        double const t30 = Vorta::testing::DecayTime(Vorta::testing::EnergyDecayCurve(energy), kVerbRate, -5.0, -35.0);
        EXPECT_NEAR(t30 / tr0, 1.0, 0.02) << "tr0 " << tr0;
    }
}

// Host blocks of 100 frames give the output of 64-frame blocks, the late network splitting a
// 100-frame block into 64 + 36 frames at its sub-block boundary. Source moves come every 1600
// frames (a whole number of both blocks) and keep each source's distance, so the distance gains
// stay put and only the panners' gains ramp. While nothing ramps the two outputs are the same to
// the bit. A panner runs a 30 ms gain ramp (1440 samples) as one line per block piece landing on
// the gains at the piece's end, so at any sample each rendering's gain is off the ideal line by
// at most one ramp step, 1/1440 of the gain change (at most 1), and the two differ by at most
// 2/1440 of the signal they scale: the difference energy stays below (2/1440)^2 ~ 1.9e-6 of the
// output's, which the whole engine (linear, its mixing energy-preserving) passes on unchanged.
// A lost or repeated sub-block, or a frame read from the wrong place, is of the signal's order.
TEST(ZorvoVerbTest, HostBlockSizeDoesNotChangeTheOutput)
{
    unsigned long const total = 48000; // 480 blocks of 100, 750 of 64
    unsigned long const period = 1600;
    std::vector<std::vector<float>> input(2, std::vector<float>(total));
    unsigned long const silence = 6 * period;   // the start-up ramps and fades run on silence
    unsigned long const firstMove = 10 * period; // placed at the start, moving from here on
    unsigned int seed = 11;
    for (auto& channel : input)
        for (unsigned long t = silence; t < total; ++t)
        {
            seed = seed * 1664525u + 1013904223u;
            channel[t] = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
        }
    auto render = [&](unsigned int block) {
        auto engine = std::make_unique<ZorvoVerb>(8);
        engine->Configure(kVerbRate, block, 2, 6);
        zsp::AudioBuffer<float> in(2, block), out(6, block);
        std::vector<std::vector<float>> result(6);
        for (unsigned long offset = 0; offset < total; offset += block)
        {
            if (offset % period == 0 && (offset == 0 || offset >= firstMove))
            {
                double const step = double(offset / period);
                for (unsigned int s = 1; s <= 2; ++s)
                {
                    std::string const line = "/source/" + std::to_string(s) + "/aed " +
                                             std::to_string(37.0 * step + 90.0 * s) + " 0 " + std::to_string(1.5 * s);
                    EXPECT_TRUE(engine->ProcessMessage(zsp::OscMessage::CreateFromText(line.c_str()), 0)) << line;
                }
            }
            for (unsigned int c = 0; c < 2; ++c)
                std::copy_n(input[c].begin() + long(offset), block, in.GetChannel(c));
            engine->Process(out, in);
            for (unsigned int c = 0; c < 6; ++c)
                result[c].insert(result[c].end(), out.GetChannel(c), out.GetChannel(c) + block);
        }
        return result;
    };
    auto const a = render(64);
    auto const b = render(100);
    double energy = 0.0, difference = 0.0;
    for (unsigned int c = 0; c < 6; ++c)
        for (unsigned long t = 0; t < total; ++t)
        {
            if (t < firstMove)
            {
                ASSERT_EQ(a[c][t], b[c][t]) << "channel " << c << ", frame " << t;
            }
            energy += double(a[c][t]) * a[c][t];
            double const d = double(a[c][t]) - b[c][t];
            difference += d * d;
        }
    EXPECT_GT(energy, 100.0);
    EXPECT_GT(difference, 0.0); // the moves did ramp
    EXPECT_LT(difference / energy, 1.9e-6);
}

} // namespace
