// vorta5.zorvoverb~'s state saved and loaded back, as a user keeps a scene: a box set up by
// messages exports its state in the three preset forms (".txt", ".osc", ".coll"); a new box of
// the same shape loads each; its "/dump" gives the same lines and it renders the same audio, sample
// for sample, as the box that saved (an input that starts with a quarter second of silence, while
// the ramps the messages and the load start run out). One case per panning type and scene.
#include "ZorvoVerbHost.h"

#include "wfs/WfsTestSets_test.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

struct Scene
{
    char const* name;
    int sources;
    int speakers;
    std::vector<std::string> messages; // "$DIR" stands for the test's folder
};

void PrintTo(Scene const& s, std::ostream* os) { *os << s.name; }

// The lines between the two version posts that frame "/dump" in a script.
std::vector<std::string> dumpLines(std::string const& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    int marks = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("post vorta5.zorvoverb~: ", 0) == 0 && line.find("version") != std::string::npos)
            ++marks;
        else if (marks == 1)
            lines.push_back(line);
    }
    EXPECT_EQ(marks, 2) << out;
    return lines;
}

std::vector<std::string> const kForms{"txt", "osc", "coll"};

class RoundTrip : public HostTest, public ::testing::WithParamInterface<Scene>
{
protected:
    // Silence while the ramps run, then a noise of a fixed seed on every source.
    std::string writeInput(int channels) const
    {
        constexpr int kSilence = 11025; // 0.25 s at 44.1 kHz
        constexpr int kFrames = kSilence + 22050;
        std::vector<float> frames(size_t(kFrames) * size_t(channels), 0.0f);
        std::uint32_t state = 12345;
        for (size_t i = size_t(kSilence) * size_t(channels); i < frames.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            frames[i] = 0.25f * (float(state >> 8) / float(1u << 24) - 0.5f);
        }
        return writeWav("in.wav", channels, frames, 44100.0);
    }

    std::string expand(std::string line) const
    {
        for (size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
            line.replace(at, 4, dir_.string());
        return line;
    }

    Result run(Scene const& scene, std::vector<std::string> const& middle, std::string const& out) const
    {
        std::vector<std::string> lines{":dsp 0"};
        for (std::string const& line : middle)
            lines.push_back(expand(line));
        for (char const* line : {"/post/version", "/dump", "/post/version", ":dsp 1"})
            lines.push_back(line);
        return script(lines, {"@sources", std::to_string(scene.sources), "@speakers", std::to_string(scene.speakers)},
                      {"--in", path("in.wav"), "--out", path(out)});
    }
};

TEST_P(RoundTrip, EveryPresetFormGivesTheSameStateAndAudioInANewBox)
{
    Scene const& scene = GetParam();
    std::ofstream(path("set.sdif"), std::ios::binary) << wfs::testing::filterSet(4, 8).Bytes();
    writeInput(scene.sources);

    std::vector<std::string> saving = scene.messages;
    for (std::string const& form : kForms)
        saving.push_back("/preset/export $DIR/state." + form);
    saving.push_back(":pump");
    Result const saved = run(scene, saving, "saved.wav");
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<std::string> const state = dumpLines(saved.out);
    ASSERT_FALSE(state.empty());
    int channels = 0;
    std::vector<float> const audio = readWav("saved.wav", channels);
    ASSERT_EQ(channels, scene.speakers);

    for (std::string const& form : kForms)
    {
        SCOPED_TRACE("." + form);
        Result const loaded = run(scene, {"/preset/load $DIR/state." + form, ":pump"}, "loaded.wav");
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_FALSE(contains(loaded.out, "error ")) << loaded.out;
        EXPECT_EQ(dumpLines(loaded.out), state);
        std::vector<float> const again = readWav("loaded.wav", channels);
        ASSERT_EQ(again.size(), audio.size());
        size_t differing = 0;
        for (size_t i = 0; i < audio.size(); ++i)
            differing += again[i] != audio[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "samples that differ, of " << audio.size();
    }
}

// Values that no default has, in every group of the state; positions given in other forms
// than the state's ("xyz", "xy"), the listener turned and moved, the source the early pair
// follows not the last one.
std::vector<std::string> const kLoudspeakerScene{
    "/speakers/aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2",
    "/direct/filter/params -3 2 0 -4 300 5000",
    "/room/filter/params -1 0 1 0 200 3000",
    "/early/filter/params -1.5 1 1 1 200 6000",
    "/cluster/filter/bypass 1",
    "/early/min 15.3",
    "/early/max 33.7",
    "/cluster/max 130.1",
    "/early/width 45",
    "/early/shape 0.3",
    "/reverb/tr0 2.7",
    "/reverb/trh 0.37",
    "/reverb/density 1.13",
    "/reverb/roomoffset 5.5",
    "/reverb/air/freq 7000",
    "/reverb/gain -2.5",
    "/source/1/aed 33.3 0 1.2",
    "/source/2/xyz 0.5 1.5 0.2",
    "/source/1/xy 1.1 2.2",
    "/source/2/mute 1",
    "/spread 20",
    "/source/1/spread 35",
    "/reference/yaw 30",
    "/reference/xyz 0.1 0.2 0",
    "/triangulation/mode legacy",
    "/ramp/time 45",
};

INSTANTIATE_TEST_SUITE_P(
    Scenes, RoundTrip,
    ::testing::Values(
        Scene{"new_box", 1, 2, {}},
        Scene{"loudspeakers", 2, 4, kLoudspeakerScene},
        Scene{"one_source", 1, 5,
              {"/spread 30", "/source/1/spread 10", "/divergence 1", "/source/1/divergence/radius 2",
               "/source/1/aed 20 0 1.5", "/early/delays 10 12 14 16 18 20 22 24", "/reverb/infinite 1"}},
        Scene{"ambisonics", 2, 9,
              {"/panning/type hoa3d", "/norm N3D", "/reference/yaw 20", "/reference/pitch 13.7",
               "/source/1/aed 40 10 2", "/source/2/aed -70 -5 1.5", "/source/1/mute 1"}},
        Scene{"headphones", 2, 2,
              {"/panning/type binaural", "/itd/scaling 150", "/reference/yaw 30", "/crossfade/duration 8",
               "/source/1/aed 60 0 1.3", "/interpolation/time 12", "/listener/head/radius 9.5",
               "/itd/type woodworth"}},
        Scene{"head_model", 1, 2,
              {"/panning/type snowmanmodel", "/listener/torso/reflection 0.5", "/listener/torso/radius 20",
               "/reference/yaw -45", "/source/1/aed 30 20 1"}},
        Scene{"wave_field", 2, 8,
              {"/panning/type wfs",
               "/speakers/xyz -0.875 2 0 -0.625 2 0 -0.375 2 0 -0.125 2 0 0.125 2 0 0.375 2 0 0.625 2 0 0.875 2 0",
               "/load $DIR/set.sdif", "/source/1/xyz 0.5 3 0", "/source/2/xyz -0.7 2.5 0", "/interpolation/time 20"}},
        Scene{"nearest_neighbours", 2, 6,
              {"/panning/type knn", "/neighbors 2", "/source/2/neighbors 3", "/source/1/aed 70 0 2"}}),
    [](::testing::TestParamInfo<Scene> const& info) { return std::string(info.param.name); });

// A type built only on a layout of its own shape is named again after the layout: a new box,
// whose default ring it refuses at the state's first line (that refusal is said), takes it there.
TEST_F(HostTest, ATypeOfItsOwnLayoutIsTakenAfterTheLayout)
{
    std::vector<std::string> const box{"@speakers", "8"};
    Result const saved = script({"/speakers/aed 0 0 1 90 0 1 180 0 1 -90 0 1 45 45 1 135 45 1 -135 45 1 -45 45 1",
                                 "/panning/type vbap3d", "/phantom/nadir 1", "/preset/export " + path("dome.txt"),
                                 ":pump", "/post/version", "/dump", "/post/version"},
                                box);
    ASSERT_EQ(saved.status, 0) << saved.err;
    Result const loaded = script({"/preset/load " + path("dome.txt"), ":pump", "/post/version", "/dump", "/post/version"}, box);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_TRUE(contains(loaded.out, "the loudspeaker setup is planar")) << loaded.out;
    EXPECT_EQ(dumpLines(loaded.out), dumpLines(saved.out));
    EXPECT_TRUE(contains(loaded.out, ": /panning/type \"vbap3d\"\n")) << loaded.out;
}

} // namespace
} // namespace zorvoverbtest
