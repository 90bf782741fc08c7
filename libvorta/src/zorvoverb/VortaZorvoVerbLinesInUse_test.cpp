// Lines in use taken without their handlers: an engine that takes them and one that runs every
// line's handlers (TakeLinesInUse(false)), given the same messages, presets and input, render the
// same samples, to the float bit, and report the same state, in every panning type: its own state
// loaded while it rests, while the ramps of moves and settings run, again in the same block and in
// the next, a preset of other values, and a preset of another type. The presets go through files,
// as "/preset/load" reads them, and are queued as while audio runs.
#include "zorvoverb/VortaZorvoVerb.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace LinesInUseTest
{

using Vorta::ZorvoVerb;

constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 64;
constexpr unsigned int kSources = 4;
constexpr unsigned int kInternals = 2; // sources 1 and 2 reach the early pair and the diffuse panner

struct AlwaysQueue : zsp::MessageQueueingPolicy
{
    bool MustQueueMessages() const override { return true; }
};

struct Scene
{
    char const* name;
    unsigned int speakers;
    std::vector<std::string> setup;
    // Other values of the type's own settings, for a preset that differs from the box.
    std::vector<std::string> other;
    // The listener turned, unless the type's layout must stay along the listener's x-axis.
    std::string listener = "/reference/yaw 20";
};

void PrintTo(Scene const& s, std::ostream* os) { *os << s.name; }

std::string Ring(unsigned int speakers, double tilt = 0.0)
{
    std::string text = "/speakers/aed";
    for (unsigned int k = 0; k < speakers; ++k)
    {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, " %g %g 2", -180.0 + 360.0 * k / speakers, k % 2 == 0 ? tilt : -tilt);
        text += numbers;
    }
    return text;
}

std::string Line(unsigned int speakers)
{
    std::string text = "/speakers/xyz";
    for (unsigned int k = 0; k < speakers; ++k)
        text += " " + std::to_string(int(k) - int(speakers) / 2) + " 3 0";
    return text;
}

std::filesystem::path Folder()
{
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("zorvoverb_lines_in_use_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Two sets of a WFS filter set: 4 grid points, 8 loudspeakers.
std::string WfsSet()
{
    static std::string const path = [] {
        std::string const file = (Folder() / "set.sdif").string();
        std::ofstream(file, std::ios::binary) << wfs::testing::filterSet(4, 8).Bytes();
        return file;
    }();
    return path;
}

// Every panning type, with settings no default has.
std::vector<Scene> const kScenes{
    {"vbap", 8, {Ring(8, 30), "/panning/type vbap", "/source/1/divergence 1", "/phantom/nadir 1", "/ramp/time 45"},
     {"/source/1/divergence 0", "/ramp/time 30"}},
    {"vbip", 8, {Ring(8, 30), "/panning/type vbip", "/spread 20", "/triangulation/mode legacy"}, {"/spread 10"}},
    {"vbap2d", 8, {Ring(8), "/panning/type vbap2d", "/source/2/spread 35"}, {"/source/2/spread 5"}},
    {"vbip2d", 8, {Ring(8), "/panning/type vbip2d"}, {"/ramp/time 80"}},
    {"vbap3d", 8, {Ring(8, 30), "/panning/type vbap3d", "/phantom/zenith 1"}, {"/source/3/divergence 1"}},
    {"vbip3d", 8, {Ring(8, 30), "/panning/type vbip3d"}, {"/spread/law legacy"}},
    {"dualbandvbp", 8, {Ring(8, 30), "/panning/type dualbandvbp", "/crossover 900", "/source/1/divergence 1"},
     {"/crossover 700"}},
    {"lbap", 8, {Ring(8, 30), "/panning/type lbap"}, {"/source/2/divergence/radius 2"}},
    {"angular", 8, {Ring(8), "/panning/type angular"}, {"/spread/mode directional"}},
    {"dbap2d", 8, {Ring(8), "/panning/type dbap2d"}, {"/source/1/spread 40"}},
    {"dbap3d", 8, {Ring(8, 30), "/panning/type dbap3d"}, {"/ramp/time 12"}},
    {"knn", 8, {Ring(8, 30), "/panning/type knn", "/neighbors 2", "/source/2/neighbors 3"}, {"/source/1/neighbors 4"}},
    {"spcap", 8, {Ring(8, 30), "/panning/type spcap"}, {"/spread 15"}},
    {"subwoofers", 3, {"/panning/type subwoofers"}, {"/ramp/time 20"}},
    {"laap", 8, {"/panning/type dbap2d", Line(8), "/panning/type laap", "/ramp/time 45"}, {"/ramp/time 25"},
     "/reference/xyz 0.2 -0.5 0"},
    {"panr", 6, {"/panning/type panr"}, {"/ramp/time 25"}},
    {"surround", 4, {"/panning/type surround"}, {"/source/1/divergence 1"}},
    {"aep2d", 8, {Ring(8), "/panning/type aep2d", "/norm N2D"}, {"/norm SN2D"}},
    {"aep3d", 8, {Ring(8, 30), "/panning/type aep3d", "/norm N3D"}, {"/norm SN3D"}},
    {"bformat", 4, {"/panning/type bformat"}, {"/ramp/time 20"}},
    {"hoa2d", 7, {"/panning/type hoa2d", "/norm N2D"}, {"/norm SN2D"}},
    {"hoa3d", 9, {"/panning/type hoa3d", "/norm N3D"}, {"/nfc/highpass 1"}},
    {"nfchoa2d", 7, {"/panning/type nfchoa2d", "/norm N2D"}, {"/nfc/highpass 1"}},
    {"nfchoa3d", 9, {"/panning/type nfchoa3d", "/norm N3D"}, {"/norm SN3D"}},
    {"wfs",
     8,
     {"/panning/type wfs",
      "/speakers/xyz -0.875 2 0 -0.625 2 0 -0.375 2 0 -0.125 2 0 0.125 2 0 0.375 2 0 0.625 2 0 0.875 2 0",
      "/load " + WfsSet(), "/interpolation/time 20"},
     {"/interpolation/time 15", "/interpolation/mode linear"}},
    {"xy", 2, {"/panning/type xy"}, {"/ramp/time 20"}},
    {"ms", 2, {"/panning/type ms"}, {"/ramp/time 20"}},
    {"ab", 2, {"/panning/type ab"}, {"/source/1/spread 10"}},
    {"stereopan", 2, {"/panning/type stereopan", "/panlaw sqrt3db"}, {"/panlaw sincos3db"}},
    {"binaural",
     2,
     {"/panning/type binaural", "/itd/scaling 120", "/crossfade/duration 8", "/listener/head/radius 9.5",
      "/interpolation/time 12"},
     {"/itd/scaling 90", "/itd/type woodworth"}},
    {"sphericalheadmodel", 2, {"/panning/type sphericalheadmodel", "/listener/head/radius 9.5"},
     {"/listener/head/radius 8"}},
    {"snowmanmodel", 2,
     {"/panning/type snowmanmodel", "/listener/torso/reflection 0.5", "/listener/torso/radius 20"},
     {"/listener/neck/height 7"}},
    {"nearfieldbinaural",
     2,
     {"/panning/type nearfieldbinaural", "/crossfade/duration 8", "/nearfield/crossears 0"},
     {"/nearfield/attenuation 0", "/nearfield/radius 0.2"}},
};

// The engine's own settings every scene sets besides its type's, the sources placed.
std::vector<std::string> const kEngine{
    "/direct/filter/params -3 2 0 -4 300 5000", "/reverb/tr0 2.7", "/early/width 45", "/early/min 15.3",
    "/cluster/max 130.1", "/reverb/density 1.13", "/reverb/gain -2.5", "/source/1/aed 33.3 10 1.2",
    "/source/2/aed -60 -5 2", "/source/3/aed 120 0 3", "/source/4/aed -150 0 1.5", "/source/2/mute 1"};

class LinesInUse : public ::testing::TestWithParam<Scene>
{
protected:
    void SetUp() override
    {
        Scene const& scene = GetParam();
        for (int e = 0; e < 2; ++e)
        {
            engines[e] = std::make_unique<ZorvoVerb>(kInternals);
            engines[e]->Configure(kRate, kBlock, kSources, scene.speakers);
            engines[e]->SetMessageQueueingPolicy(new AlwaysQueue());
        }
        engines[1]->TakeLinesInUse(false);
        // Set up where the messages run at once, then the audio runs.
        std::vector<std::string> const listener{scene.listener};
        for (std::vector<std::string> const* lines : {&scene.setup, &kEngine, &listener})
            for (std::string const& line : *lines)
                for (auto& engine : engines)
                    engine->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(line.c_str())), 0, false);
        in = zsp::AudioBuffer<float>(kSources, kBlock);
        for (int e = 0; e < 2; ++e)
            out[e] = zsp::AudioBuffer<float>(engines[e]->GetNumOutputs(), kBlock);
    }

    void TearDown() override
    {
        for (char const* name : {"own.txt", "moved.txt", "other.txt"})
            std::filesystem::remove(Folder() / name);
    }

    // Both engines, one block of the same noise; every sample compared.
    void Blocks(int count)
    {
        for (int b = 0; b < count; ++b)
        {
            for (unsigned int c = 0; c < kSources; ++c)
                for (unsigned int i = 0; i < kBlock; ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    in.GetChannel(c)[i] = 0.25f * (float(noise >> 8) / float(1u << 24) - 0.5f);
                }
            for (int e = 0; e < 2; ++e)
                engines[e]->Perform(out[e], in);
            for (unsigned int c = 0; c < out[0].GetNumChannels(); ++c)
                for (unsigned int i = 0; i < kBlock; ++i)
                    if (out[0].GetChannel(c)[i] != out[1].GetChannel(c)[i])
                    {
                        ADD_FAILURE() << "block " << blocks << ", output " << c << ", sample " << i << ": "
                                      << out[0].GetChannel(c)[i] << " taken, " << out[1].GetChannel(c)[i]
                                      << " run";
                        ++differences;
                        return;
                    }
            ++blocks;
        }
    }

    // The state of the engine that runs every handler, written as a preset file.
    std::string Export(std::string const& name)
    {
        std::string const file = (Folder() / (name + ".txt")).string();
        engines[1]->SavePreset(zsp::File(zsp::String(file.c_str())));
        return file;
    }
    // Loaded by both while audio runs (queued for the next block).
    void Load(std::string const& file)
    {
        for (auto& engine : engines)
            engine->LoadPreset(zsp::File(zsp::String(file.c_str())), zsp::MessageFlag::kNotify);
    }
    void Send(std::string const& line)
    {
        for (auto& engine : engines)
            engine->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(line.c_str())), 0, true);
    }
    void ExpectSameState()
    {
        EXPECT_EQ(engines[0]->GetCurrentStateAsOscBundle().ToString(zsp::String("\n")),
                  engines[1]->GetCurrentStateAsOscBundle().ToString(zsp::String("\n")));
    }

    std::unique_ptr<ZorvoVerb> engines[2];
    zsp::AudioBuffer<float> in{1, 1};
    zsp::AudioBuffer<float> out[2]{zsp::AudioBuffer<float>(1, 1), zsp::AudioBuffer<float>(1, 1)};
    std::uint32_t noise = 12345;
    long blocks = 0;
    int differences = 0;
};

TEST_P(LinesInUse, TakenLinesRenderAndReportAsTheirHandlers)
{
    Scene const& scene = GetParam();
    Blocks(40);
    // Its own state while the set-up's ramps still run, then at rest, then twice in one block,
    // then again in the next block.
    std::string const own = Export("own");
    Load(own);
    Blocks(30);
    Blocks(400);
    std::uint64_t const before = engines[0]->GetNumLinesInUseTaken();
    Load(own);
    Blocks(1);
    EXPECT_GT(engines[0]->GetNumLinesInUseTaken(), before + 15) << "at rest, the room's lines at least are in use";
    Load(own);
    Load(own);
    Blocks(1);
    Load(own);
    Blocks(300);
    ExpectSameState();

    // Sources moved and settings changed, then the saved state while their ramps run; the
    // state of other values; a preset of the type's other settings at rest.
    Send("/source/1/aed 10 0 2");
    Send("/source/3/aed -40 10 1.7");
    Send("/reverb/tr0 3.1");
    Send("/direct/filter/params -1 0 0 0 250 4000");
    Blocks(3);
    Load(own);
    Blocks(20);
    std::string const moved = Export("moved");
    for (std::string const& line : scene.other)
        Send(line);
    Send("/early/max 40.5");
    Send("/source/4/mute 1");
    Blocks(400);
    std::string const other = Export("other");
    Load(moved);
    Blocks(5);
    Load(other);
    Blocks(400);
    Load(moved);
    Blocks(400);
    ExpectSameState();

    // Its own state loaded at every distance from a move, as the ramps and glides of the move
    // end (with a block, or within one).
    for (int after : {1, 2, 3, 5, 8, 9, 13, 21})
    {
        Send("/source/" + std::to_string(1 + after % kSources) + "/aed " + std::to_string(20 * after) + " 0 1.8");
        Blocks(after);
        std::string const state = Export("own");
        Load(state);
        Blocks(1);
        Load(state);
        Blocks(after);
    }
    Blocks(400);
    ExpectSameState();

    // The type changed by a preset: from another type, at rest and right after a switch.
    std::string const name = scene.name;
    std::string const another = scene.speakers < 3 ? (name == "xy" ? "ms" : "xy") : (name == "dbap2d" ? "angular" : "dbap2d");
    Send("/panning/type " + another);
    Blocks(400);
    Load(other);
    Blocks(400);
    Send("/panning/type " + another);
    Blocks(2);
    Load(moved);
    Blocks(400);
    ExpectSameState();
    EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, LinesInUse, ::testing::ValuesIn(kScenes),
                         [](::testing::TestParamInfo<Scene> const& info) { return std::string(info.param.name); });

} // namespace LinesInUseTest
