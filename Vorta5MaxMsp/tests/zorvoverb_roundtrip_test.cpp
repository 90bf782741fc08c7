// vorta5.zorvoverb~'s state saved and loaded back, as a user keeps a scene: a box set up by
// messages exports its state in the three preset forms (".txt", ".osc", ".coll"); a new box of
// the same shape loads each; its "/dump" gives the same lines and it renders the same audio, sample
// for sample, as the box that saved (an input that starts with a quarter second of silence, while
// the ramps the messages and the load start run out), and neither box posts an error. Every
// panning type has a case (some at two sizes), with values no default has, in its own settings
// too; a preset loaded into a box of another shape says what it cannot take.
#include "ZorvoVerbHost.h"

#include "pan/VortaPan.h"
#include "wfs/WfsTestSets_test.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
    EXPECT_FALSE(contains(saved.out, "error ")) << saved.out;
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

// A ring of loudspeakers 2 m away, tilted up and down in turn by `tilt` degrees.
std::string ringLayout(int speakers, double tilt = 0.0)
{
    std::string text = "/speakers/aed";
    for (int k = 0; k < speakers; ++k)
    {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, " %g %g 2", -180.0 + 360.0 * k / speakers, k % 2 == 0 ? tilt : -tilt);
        text += numbers;
    }
    return text;
}

// A straight line of loudspeakers 3 m ahead, 1 m apart along the x-axis.
std::string lineLayout(int speakers)
{
    std::string text = "/speakers/xyz";
    for (int k = 0; k < speakers; ++k)
        text += " " + std::to_string(k - speakers / 2) + " 3 0";
    return text;
}

// What every type's case sets besides its own settings: the engine's values, two sources
// placed, one muted.
std::vector<std::string> const kEngineSettings{"/direct/filter/params -3 2 0 -4 300 5000", "/reverb/tr0 2.7",
                                               "/early/width 45", "/source/1/aed 33.3 10 1.2",
                                               "/source/2/aed -60 -5 2", "/source/2/mute 1"};

// A case of two sources: `before` (a layout, and a type that takes it on the way), the type,
// then its settings, the engine's values and the listener (turned, unless the type's layout
// must stay along the listener's x-axis).
Scene typeCase(char const* name, char const* type, int speakers, std::vector<std::string> before,
               std::vector<std::string> const& settings, char const* listener = "/reference/yaw 20")
{
    std::vector<std::string> messages = std::move(before);
    messages.push_back(std::string("/panning/type ") + type);
    messages.insert(messages.end(), settings.begin(), settings.end());
    messages.insert(messages.end(), kEngineSettings.begin(), kEngineSettings.end());
    messages.push_back(listener);
    return Scene{name, 2, speakers, messages};
}

// The settings of the amplitude panners that take divergence and the ramp time.
std::vector<std::string> const kDivergingSettings{"/source/1/divergence 1", "/source/1/divergence/radius 1.5",
                                          "/ramp/time 45"};
std::vector<std::string> const kDomeSettings{"/source/1/divergence 1", "/source/1/divergence/radius 1.5",
                                             "/phantom/nadir 1", "/ramp/time 45"};
std::vector<std::string> const kHeadSettings{"/itd/scaling 120", "/crossfade/duration 8", "/listener/head/radius 9.5"};

INSTANTIATE_TEST_SUITE_P(
    Types, RoundTrip,
    ::testing::Values(
        typeCase("xy", "xy", 2, {}, kDivergingSettings), typeCase("ms", "ms", 2, {}, kDivergingSettings),
        typeCase("ab", "ab", 2, {}, {}), typeCase("stereopan", "stereopan", 2, {}, kDivergingSettings),
        typeCase("surround", "surround", 4, {}, kDivergingSettings), typeCase("panr", "panr", 6, {}, kDivergingSettings),
        typeCase("angular", "angular", 8, {ringLayout(8)}, kDivergingSettings),
        typeCase("dbap2d", "dbap2d", 8, {ringLayout(8)}, kDivergingSettings),
        typeCase("dbap3d", "dbap3d", 8, {ringLayout(8, 30)}, kDivergingSettings),
        typeCase("vbip", "vbip", 8, {ringLayout(8, 30)}, kDomeSettings),
        typeCase("vbap2d", "vbap2d", 8, {ringLayout(8)}, kDivergingSettings),
        typeCase("vbip2d", "vbip2d", 8, {ringLayout(8)}, kDivergingSettings),
        // Types built only on a layout of their own shape, which a new box's ring refuses.
        typeCase("vbap3d_8", "vbap3d", 8, {ringLayout(8, 30)}, kDomeSettings),
        typeCase("vbap3d_12", "vbap3d", 12, {ringLayout(12, 25)}, kDomeSettings),
        typeCase("vbip3d", "vbip3d", 8, {ringLayout(8, 30)}, kDomeSettings),
        typeCase("laap_4", "laap", 4, {"/panning/type dbap2d", lineLayout(4)}, {"/ramp/time 45"},
                 "/reference/xyz 0.2 -0.5 0"),
        typeCase("laap_8", "laap", 8, {"/panning/type dbap2d", lineLayout(8)}, {"/ramp/time 45"},
                 "/reference/xyz 0.2 -0.5 0"),
        typeCase("dualbandvbp", "dualbandvbp", 8, {ringLayout(8, 30)},
                  {"/source/1/divergence 1", "/phantom/zenith 1", "/crossover 900"}),
        typeCase("lbap", "lbap", 8, {ringLayout(8, 30)}, kDivergingSettings),
        typeCase("spcap", "spcap", 8, {ringLayout(8, 30)}, kDivergingSettings),
        typeCase("subwoofers", "subwoofers", 3, {}, {}),
        typeCase("bformat", "bformat", 4, {}, kDivergingSettings),
        typeCase("hoa2d_5", "hoa2d", 5, {}, {"/norm N2D", "/ramp/time 45"}),
        typeCase("hoa2d_7", "hoa2d", 7, {}, {"/norm N2D", "/source/1/divergence 1"}),
        typeCase("nfchoa2d", "nfchoa2d", 7, {}, {"/norm N2D"}),
        typeCase("nfchoa3d", "nfchoa3d", 9, {}, {"/norm N3D"}),
        // The normalisation of a two-dimensional type, which every panner of the box takes.
        typeCase("aep2d_5", "aep2d", 5, {ringLayout(5)}, {"/norm N2D", "/ramp/time 45"}),
        typeCase("aep2d_8", "aep2d", 8, {ringLayout(8)}, {"/norm N2D", "/source/1/divergence 1"}),
        typeCase("aep3d", "aep3d", 8, {ringLayout(8, 30)}, {"/norm N3D", "/ramp/time 45"}),
        typeCase("sphericalheadmodel", "sphericalheadmodel", 2, {}, kHeadSettings),
        typeCase("nearfieldbinaural", "nearfieldbinaural", 2, {}, kHeadSettings)),
    [](::testing::TestParamInfo<Scene> const& info) { return std::string(info.param.name); });

// A box whose only settings are its panning type and the layout the type needs: its stages hold
// the delays they were made with, and its other settings their defaults.
Scene untouched(char const* type, int speakers, std::vector<std::string> before = {})
{
    std::vector<std::string> messages = std::move(before);
    messages.push_back(std::string("/panning/type ") + type);
    return Scene{type, 1, speakers, messages};
}

std::vector<std::string> const kLineOf8{"/panning/type dbap2d", lineLayout(8)};

std::vector<Scene> const kUntouched{
    untouched("vbap", 2), untouched("xy", 2), untouched("ms", 2), untouched("ab", 2), untouched("stereopan", 2),
    untouched("surround", 4), untouched("panr", 6), untouched("angular", 8, {ringLayout(8)}),
    untouched("dbap2d", 8, {ringLayout(8)}), untouched("dbap3d", 8, {ringLayout(8, 30)}),
    untouched("vbip", 8, {ringLayout(8, 30)}), untouched("vbap2d", 8), untouched("vbip2d", 8),
    untouched("vbap3d", 8, {ringLayout(8, 30)}), untouched("vbip3d", 8, {ringLayout(8, 30)}),
    untouched("laap", 8, kLineOf8), untouched("dualbandvbp", 8, {ringLayout(8, 30)}),
    untouched("lbap", 8, {ringLayout(8, 30)}), untouched("spcap", 8, {ringLayout(8, 30)}), untouched("knn", 6),
    untouched("subwoofers", 3), untouched("bformat", 4), untouched("hoa2d", 5), untouched("hoa3d", 9),
    untouched("nfchoa2d", 7), untouched("nfchoa3d", 9), untouched("aep2d", 5),
    untouched("aep3d", 8, {ringLayout(8, 30)}), untouched("binaural", 2), untouched("sphericalheadmodel", 2),
    untouched("snowmanmodel", 2), untouched("nearfieldbinaural", 2), untouched("wfs", 8, kLineOf8)};

INSTANTIATE_TEST_SUITE_P(Untouched, RoundTrip, ::testing::ValuesIn(kUntouched),
                         [](::testing::TestParamInfo<Scene> const& info) { return std::string(info.param.name); });

// Every panning type the engine offers has its untouched box above.
TEST(RoundTripTable, HasAnUntouchedBoxOfEveryPanningType)
{
    std::istringstream names(Vorta::Pan::GetListOfAvailablePanType(" ").c_str());
    std::string name;
    int types = 0;
    while (names >> name)
    {
        ++types;
        bool const found = std::any_of(kUntouched.begin(), kUntouched.end(),
                                       [&](Scene const& scene) { return name == scene.name; });
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(types, static_cast<int>(kUntouched.size()));
}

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

// A preset loaded into a box of another shape names what the box cannot take; one of another
// type, loaded while DSP runs or by a preset that loads it, leaves the box as the one that saved
// it, without an error.
TEST_F(HostTest, APresetInABoxOfAnotherShapeSaysWhatItCannotTake)
{
    struct Case
    {
        char const* name;
        std::vector<std::string> saving; // in a box of 2 sources and `speakers` loudspeakers
        int speakers;
        std::vector<std::string> loadingBox;
        std::vector<std::string> beforeLoad;
        char const* said; // empty: no error, and the saved dump
        int nesting = 0;  // presets that load the next one around the saved one
    };
    std::vector<std::string> const dome{ringLayout(8, 30), "/panning/type vbap3d", "/phantom/nadir 1"};
    std::vector<std::string> const lineOf8{"/panning/type dbap2d", lineLayout(8), "/panning/type laap", "/ramp/time 45"};
    std::vector<Case> const cases{
        {"fewer_loudspeakers", dome, 8, {"@sources", "2", "@speakers", "4"}, {}, "cannot change the number of speakers"},
        {"fewer_sources", dome, 8, {"@sources", "1", "@speakers", "8"}, {}, "cannot change the number of sources"},
        {"an_order_the_box_cannot_hold", {"/panning/type hoa3d", "/norm N3D"}, 9, {"@sources", "2", "@speakers", "8"},
         {}, "Should be in the form (N+1)^2 for \"hoa3d\""},
        {"another_type", lineOf8, 8, {"@sources", "2", "@speakers", "8"},
         {ringLayout(8), "/panning/type aep2d", "/norm N2D"}, ""},
        {"while_dsp_runs_dome", dome, 8, {"@sources", "2", "@speakers", "8"}, {":dsp 1"}, ""},
        {"while_dsp_runs_line", lineOf8, 8, {"@sources", "2", "@speakers", "8"}, {":dsp 1"}, ""},
        {"loaded_by_a_preset_line", lineOf8, 8, {"@sources", "2", "@speakers", "8"}, {}, "", 1},
        {"loaded_by_presets_dome_while_dsp_runs", dome, 8, {"@sources", "2", "@speakers", "8"},
         {"/panning/type dbap2d", lineLayout(8), "/panning/type laap", ":dsp 1"}, "", 2},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string const file = path(std::string(c.name) + ".txt");
        std::vector<std::string> saving = c.saving;
        saving.push_back("/preset/export " + file);
        for (char const* line : {":pump", "/post/version", "/dump", "/post/version"})
            saving.push_back(line);
        Result const saved = script(saving, {"@sources", "2", "@speakers", std::to_string(c.speakers)});
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_FALSE(contains(saved.out, "error ")) << saved.out;

        std::string toLoad = file;
        for (int level = 1; level <= c.nesting; ++level)
        {
            std::string const outer = path(std::string(c.name) + "_" + std::to_string(level) + ".txt");
            std::ofstream(outer) << "/preset/load " << toLoad << "\n";
            toLoad = outer;
        }
        std::vector<std::string> loading = c.beforeLoad;
        for (std::string const& line : {"/preset/load " + toLoad, std::string(":pump"), std::string(":seconds 0.1"),
                                        std::string(":dsp 0"), std::string("/post/version"), std::string("/dump"),
                                        std::string("/post/version")})
            loading.push_back(line);
        Result const loaded = script(loading, c.loadingBox);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        if (std::string(c.said).empty())
        {
            EXPECT_FALSE(contains(loaded.out, "error ")) << loaded.out;
            EXPECT_EQ(dumpLines(loaded.out), dumpLines(saved.out));
        }
        else
            EXPECT_TRUE(contains(loaded.out, "error ") && contains(loaded.out, c.said)) << loaded.out;
    }
}

// A layout the box refuses, in any form and by the engine or by its panners, and a listener its
// panners refuse, leave the box as it was: after a layout the box took, each refused message
// gives one error, and the box's "/dump", its preset export and its render equal those of the
// same box without the refused message, with DSP off (the messages run as they arrive) and while
// it runs (queued, prepared on the sending thread); the preset of such a box loads into a new box
// with that dump and that render (its first quarter second silent, while the ramps run out).
TEST_F(HostTest, ARefusedLayoutLeavesTheStateThePresetAndTheSoundAsTheyWere)
{
    struct Refused
    {
        std::string message;
        char const* reason; // a part of the error line
    };
    struct Scene
    {
        char const* name;
        std::vector<std::string> setup; // a type and a layout it takes
        std::vector<Refused> refused;
    };
    // Eight loudspeakers: a ring turned by 22.5 degrees, a line along the x-axis (through the
    // listener) and a dome tilted up and down in turn.
    std::string const turnedRing =
        "/speakers/aed 22.5 0 1 67.5 0 1 112.5 0 1 157.5 0 1 -157.5 0 1 -112.5 0 1 -67.5 0 1 -22.5 0 1";
    std::string const lineXyz = "/speakers/xyz -1.75 0 0 -1.25 0 0 -0.75 0 0 -0.25 0 0 0.25 0 0 0.75 0 0 1.25 0 0 1.75 0 0";
    std::string const lineAed =
        "/speakers/aed -90 0 1.75 -90 0 1.25 -90 0 0.75 -90 0 0.25 90 0 0.25 90 0 0.75 90 0 1.25 90 0 1.75";
    std::string const lineXy = "/speakers/xy -1.75 0 -1.25 0 -0.75 0 -0.25 0 0.25 0 0.75 0 1.25 0 1.75 0";
    std::string const frontArcAe = "/speakers/ae -35 0 -25 0 -15 0 -5 0 5 0 15 0 25 0 35 0";
    std::string const frontArcAz = "/speakers/az -35 -25 -15 -5 5 15 25 35";
    std::string const frontLine = "/speakers/xyz -3.5 4 0 -2.5 4 0 -1.5 4 0 -0.5 4 0 0.5 4 0 1.5 4 0 2.5 4 0 3.5 4 0";
    std::string const dome = ringLayout(8, 30);
    std::string const ring = ringLayout(8);
    std::string const ringAe = "/speakers/ae -180 0 -135 0 -90 0 -45 0 0 0 45 0 90 0 135 0";
    std::string const ringAz = "/speakers/az -180 -135 -90 -45 0 45 90 135";
    char const* const inside = "the reference position must be";
    std::vector<Scene> const scenes{
        {"vbap_ring",
         {turnedRing},
         {{lineXyz, "must be 'inside'"}, {lineAed, "must be 'inside'"}, {lineXy, "must be 'inside'"},
          {frontArcAe, "must be 'inside'"}, {frontArcAz, "must be 'inside'"}, {"/set" + lineXyz, "must be 'inside'"},
          {"/speaker/2/aed 22.5 0 1", "almost coincident"}, {"/reference/x 7", "must be 'inside'"}}},
        {"vbap2d_ring",
         {"/panning/type vbap2d", turnedRing},
         {{"/speaker/3/aed 112.5 40 1", "not planar"}, {"/speaker/3/ae 112.5 40", "not planar"},
          {"/*/1/aed 30 40 1", "not planar"}, {dome, "not planar"}, {lineXyz, "must be 'inside'"},
          {"/reference/pitch 30", "not planar"}}},
        {"vbap3d_dome",
         {dome, "/panning/type vbap3d"},
         {{ring, "is planar"}, {ringAe, "is planar"}, {ringAz, "is planar"}, {frontLine, "is planar"},
          {"/reference/z 3", inside}}},
        {"laap_line",
         {"/panning/type dbap2d", lineXyz, "/panning/type laap"},
         {{"/speaker/3/xyz -0.75 1 0", "must be linear"}, {"/speaker/3/xy -0.75 1", "must be linear"},
          {turnedRing, "must be linear"}, {ringAz, "must be linear"}, {"/reference/yaw 10", "must be linear"}}},
        {"lbap_dome", {dome, "/panning/type lbap"}, {{frontLine, inside}, {frontArcAe, inside}}},
    };

    // Silence while the ramps run, then a noise of a fixed seed: whole blocks of 64 frames.
    constexpr int kSilenceBlocks = 172, kBlocks = kSilenceBlocks + 344;
    std::vector<float> input(size_t(kBlocks) * 64, 0.0f);
    std::uint32_t seed = 777;
    for (size_t i = size_t(kSilenceBlocks) * 64; i < input.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        input[i] = 0.25f * (float(seed >> 8) / float(1u << 24) - 0.5f);
    }
    std::string const in = writeWav("in.wav", 1, input, 44100.0);
    std::vector<std::string> const eight{"@speakers", "8"};

    struct Box
    {
        std::vector<std::string> dump;
        std::string preset;
        std::vector<float> audio;
        std::vector<std::string> errors;
    };
    // A box set up, then sent `refused` (none: empty), a source move and an export; DSP off while
    // the messages run, or on (queued, then the blocks of the whole input run).
    auto const play = [&](std::string const& tag, std::vector<std::string> const& setup, std::string const& refused,
                          bool running) {
        std::vector<std::string> lines;
        if (!running)
            lines.push_back(":dsp 0");
        lines.insert(lines.end(), setup.begin(), setup.end());
        if (!refused.empty())
            lines.push_back(refused);
        lines.push_back("/source/1/aed 20 0 1.5");
        lines.push_back("/preset/export " + path(tag + ".txt"));
        if (running)
            for (std::string const& line : {std::string(":tick 1"), std::string(":pump"),
                                            ":tick " + std::to_string(kBlocks - 1), std::string(":pump"),
                                            std::string(":dsp 0")})
                lines.push_back(line);
        else
            lines.push_back(":pump");
        for (char const* line : {"/post/version", "/dump", "/post/version"})
            lines.push_back(line);
        if (!running)
            lines.push_back(":dsp 1");
        Result const r = script(lines, eight, {"--in", in, "--out", path(tag + ".wav")});
        EXPECT_EQ(r.status, 0) << r.err;
        Box played;
        played.dump = dumpLines(r.out);
        played.preset = slurp(path(tag + ".txt"));
        int channels = 0;
        played.audio = readWav(tag + ".wav", channels);
        EXPECT_EQ(channels, 8);
        for (std::string const& line : HostFolderTest::lines(r.out))
            if (line.rfind("error ", 0) == 0)
                played.errors.push_back(line);
        return played;
    };
    auto const differing = [](std::vector<float> const& a, std::vector<float> const& b) {
        size_t count = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    };

    for (Scene const& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        for (bool const running : {false, true})
        {
            SCOPED_TRACE(running ? "while DSP runs" : "DSP off");
            std::string const tag = std::string(scene.name) + (running ? "_on" : "_off");
            Box const taken = play(tag, scene.setup, "", running);
            ASSERT_TRUE(taken.errors.empty()) << taken.errors.front();
            ASSERT_FALSE(taken.dump.empty());
            ASSERT_FALSE(taken.preset.empty());
            ASSERT_EQ(taken.audio.size(), input.size() * 8);
            for (size_t k = 0; k < scene.refused.size(); ++k)
            {
                Refused const& refused = scene.refused[k];
                SCOPED_TRACE(refused.message);
                std::string const name = tag + "_" + std::to_string(k);
                Box const refusing = play(name, scene.setup, refused.message, running);
                ASSERT_EQ(refusing.errors.size(), 1u);
                EXPECT_TRUE(contains(refusing.errors[0], refused.reason)) << refusing.errors[0];
                EXPECT_EQ(refusing.dump, taken.dump);
                EXPECT_EQ(refusing.preset, taken.preset);
                EXPECT_EQ(differing(refusing.audio, taken.audio), 0u) << "samples that differ, of " << taken.audio.size();
                if (running)
                    continue;
                // Its preset, in a new box.
                Result const loaded = script({":dsp 0", "/preset/load " + path(name + ".txt"), ":pump", "/post/version",
                                              "/dump", "/post/version", ":dsp 1"},
                                             eight, {"--in", in, "--out", path(name + "_loaded.wav")});
                ASSERT_EQ(loaded.status, 0) << loaded.err;
                EXPECT_FALSE(contains(loaded.out, "error ")) << loaded.out;
                EXPECT_EQ(dumpLines(loaded.out), refusing.dump);
                int channels = 0;
                EXPECT_EQ(differing(readWav(name + "_loaded.wav", channels), refusing.audio), 0u);
            }
        }
    }
}

// Every "/dump" of a script, each framed by two version posts.
std::vector<std::vector<std::string>> everyDump(std::string const& out)
{
    std::vector<std::vector<std::string>> dumps;
    std::istringstream in(out);
    std::string line;
    bool inside = false;
    while (std::getline(in, line))
    {
        if (line.rfind("post vorta5.zorvoverb~: ", 0) == 0 && line.find("version") != std::string::npos)
        {
            inside = !inside;
            if (inside)
                dumps.emplace_back();
        }
        else if (inside)
            dumps.back().push_back(line);
    }
    EXPECT_FALSE(inside) << out;
    return dumps;
}

// A panning type that refuses the layout it meets is refused whatever reaches the box first: a
// type queued behind a layout move it refuses (while DSP runs, as in place), and the type of a
// preset that its own layout refuses (a file made or edited by hand), loaded into a box of
// another type and layout, with DSP off and while it runs. One error; the box's type and layout
// stay those it plays, and a preset it exports then loads into a new box without an error and
// with the same dump.
TEST_F(HostTest, ATypeThatRefusesTheLayoutItMeetsLeavesTheTypeAndLayoutInUse)
{
    std::vector<std::string> const eight{"@speakers", "8"};
    std::string const frontLine = "/speakers/xyz -3.5 4 0 -2.5 4 0 -1.5 4 0 -0.5 4 0 0.5 4 0 1.5 4 0 2.5 4 0 3.5 4 0";
    // atan2(x, y) in degrees and the distance of each, as the state gives them (six digits).
    std::string const frontLineAed = "/speakers/aed -41.1859 0 5.31507 -32.0054 0 4.71699 -20.556 0 4.272 -7.12502 0 "
                                     "4.03113 7.12502 0 4.03113 20.556 0 4.272 32.0054 0 4.71699 41.1859 0 5.31507";
    // A new box's preset, its ring replaced by a line that its "vbap" refuses.
    Result const exported = script({"/preset/export " + path("new.txt"), ":pump"}, eight);
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::string preset = slurp(path("new.txt"));
    size_t const at = preset.find("/speakers/aed ");
    ASSERT_NE(at, std::string::npos) << preset;
    preset.replace(at, preset.find('\n', at) - at, frontLine);
    std::ofstream(path("line.txt")) << preset;

    // The dump's lines of these addresses.
    auto const linesOf = [](std::vector<std::string> const& dump, char const* address) {
        std::vector<std::string> kept;
        for (std::string const& line : dump)
            if (contains(line, address))
                kept.push_back(line);
        return kept;
    };
    auto const errors = [](std::string const& out) {
        std::vector<std::string> found;
        for (std::string const& line : HostFolderTest::lines(out))
            if (line.rfind("error ", 0) == 0)
                found.push_back(line);
        return found;
    };
    struct Case
    {
        char const* name;
        std::vector<std::string> setup;   // what the box plays
        std::vector<std::string> refused; // sent together (queued as one while DSP runs)
        char const* reason;
        bool layoutKept; // false: the box's type takes the line, and plays it
    };
    std::vector<Case> const cases{
        {"type_behind_a_line", {"/panning/type dbap2d"}, {frontLine, "/panning/type vbap"}, "must be 'inside'", false},
        {"preset_on_a_dome", {ringLayout(8, 30), "/panning/type vbap3d"}, {"/preset/load " + path("line.txt")},
         "must be 'inside'", true},
        {"preset_on_a_ring", {"/panning/type dbap2d"}, {"/preset/load " + path("line.txt")}, "must be 'inside'", false},
    };
    for (Case const& c : cases)
    {
        // With DSP off: the dumps before and after the refused messages.
        std::vector<std::string> setUp, inPlace;
        for (bool const running : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (running ? " while DSP runs" : " DSP off"));
            std::string const saved = path(std::string(c.name) + (running ? "_on" : "_off") + ".txt");
            std::vector<std::string> lines{running ? ":dsp 1" : ":dsp 0"};
            lines.insert(lines.end(), c.setup.begin(), c.setup.end());
            for (char const* line : {":tick 2", ":pump", "/post/version", "/dump", "/post/version"})
                lines.push_back(line);
            lines.insert(lines.end(), c.refused.begin(), c.refused.end());
            for (std::string const& line : {std::string(":tick 2"), std::string(":pump"), std::string(":seconds 0.1"),
                                            std::string(":dsp 0"), std::string("/post/version"), std::string("/dump"),
                                            std::string("/post/version"), "/preset/export " + saved, std::string(":pump")})
                lines.push_back(line);
            Result const r = script(lines, eight);
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::vector<std::string>> const dumps = everyDump(r.out);
            ASSERT_EQ(dumps.size(), 2u) << r.out;
            std::vector<std::string> const said = errors(r.out);
            ASSERT_EQ(said.size(), 1u) << r.out;
            EXPECT_TRUE(contains(said[0], c.reason) && contains(said[0], "/panning/type")) << said[0];
            if (!running)
            {
                setUp = dumps[0];
                inPlace = dumps[1];
            }
            else
                EXPECT_EQ(dumps[1], inPlace);
            EXPECT_EQ(linesOf(dumps[1], "/panning/type "), linesOf(setUp, "/panning/type "));
            std::vector<std::string> const layout = linesOf(dumps[1], "/speakers/aed ");
            ASSERT_EQ(layout.size(), 1u);
            if (c.layoutKept)
                EXPECT_EQ(layout, linesOf(setUp, "/speakers/aed "));
            else
                EXPECT_TRUE(contains(layout[0], frontLineAed)) << layout[0];
            // What it saves is what it plays.
            Result const loaded = script({":dsp 0", "/preset/load " + saved, ":pump", "/post/version", "/dump",
                                          "/post/version"},
                                         eight);
            ASSERT_EQ(loaded.status, 0) << loaded.err;
            EXPECT_TRUE(errors(loaded.out).empty()) << loaded.out;
            EXPECT_EQ(dumpLines(loaded.out), dumps[1]);
        }
    }
}

// A preset brings its panning type and its layout back into a box of any other type and layout:
// for each box size, a preset of every type the size takes, each saved on a layout it takes (a
// ring, a dome of loudspeakers tilted up and down in turn, or a line), is loaded into a box of
// every other type of each layout kind (made by loading that type's preset), in turn in the three
// forms and through "/preset/load", "/preset/recall" and "/preset/import", with DSP off and (the
// boxes on a line) while it runs; each gives the dump of the box that saved it, and no load posts
// an error. One maxhost run saves a size's presets, one per layout kind loads them all.
TEST_F(HostTest, APresetBringsItsTypeAndLayoutIntoABoxOfAnyOther)
{
    enum Kind
    {
        kRing,
        kDome,
        kLine
    };
    struct Preset
    {
        char const* type;
        Kind kind;
    };
    struct Size
    {
        int speakers;
        std::vector<Preset> presets;
    };
    std::vector<Size> const sizes{
        {2,
         {{"vbap", kRing}, {"xy", kRing}, {"ms", kRing}, {"ab", kRing}, {"stereopan", kRing}, {"binaural", kRing},
          {"sphericalheadmodel", kRing}, {"snowmanmodel", kRing}, {"nearfieldbinaural", kRing}, {"laap", kLine}}},
        {4,
         {{"vbap", kRing}, {"surround", kRing}, {"panr", kRing}, {"bformat", kRing}, {"hoa3d", kRing},
          {"vbap3d", kDome}, {"laap", kLine}}},
        {9,
         {{"vbap", kRing}, {"vbap2d", kRing}, {"vbip2d", kRing}, {"angular", kRing}, {"aep2d", kRing},
          {"subwoofers", kRing}, {"hoa2d", kRing}, {"hoa3d", kRing}, {"nfchoa2d", kRing}, {"nfchoa3d", kRing},
          {"vbap3d", kDome}, {"vbip3d", kDome}, {"vbip", kDome}, {"dbap3d", kDome}, {"dualbandvbp", kDome},
          {"lbap", kDome}, {"spcap", kDome}, {"aep3d", kDome}, {"laap", kLine}, {"wfs", kLine}, {"dbap2d", kLine},
          {"knn", kLine}}},
    };
    std::vector<std::string> const forms{"txt", "osc", "coll"};
    std::vector<std::string> const loads{"/preset/load", "/preset/recall", "/preset/import"};
    for (Size const& size : sizes)
    {
        SCOPED_TRACE(size.speakers);
        std::vector<std::string> const box{"@speakers", std::to_string(size.speakers)};
        auto const file = [&](Preset const& p, std::string const& form) {
            return path(std::to_string(size.speakers) + "_" + p.type + "." + form);
        };
        // Saved one after the other in one box: each from "dbap2d" (which takes any layout of three
        // loudspeakers or more; of two, "angular"), its layout, then its type.
        std::vector<std::string> saving;
        for (Preset const& p : size.presets)
        {
            saving.push_back(size.speakers >= 3 ? "/panning/type dbap2d" : "/panning/type angular");
            saving.push_back(p.kind == kLine   ? lineLayout(size.speakers)
                             : p.kind == kDome ? ringLayout(size.speakers, 30)
                                               : ringLayout(size.speakers));
            saving.push_back(std::string("/panning/type ") + p.type);
            for (std::string const& form : forms)
                saving.push_back("/preset/export " + file(p, form));
            for (char const* line : {":pump", "/post/version", "/dump", "/post/version"})
                saving.push_back(line);
        }
        Result const saved = script(saving, box);
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_FALSE(contains(saved.out, "error ")) << saved.out;
        std::vector<std::vector<std::string>> const states = everyDump(saved.out);
        ASSERT_EQ(states.size(), size.presets.size());
        for (size_t t = 0; t < size.presets.size(); ++t)
            ASSERT_TRUE(contains(states[t].front(), std::string("/panning/type \"") + size.presets[t].type + "\""))
                << size.presets[t].type;

        for (Kind const kind : {kRing, kDome, kLine})
        {
            SCOPED_TRACE(kind);
            // The box of each type of this layout kind, then every other type's preset into it.
            // The boxes on a line load while DSP runs (the loads wait for the main thread, their
            // lines for the blocks), the others with DSP off.
            bool const running = kind == kLine;
            std::vector<std::string> loading;
            std::vector<size_t> expected;
            std::vector<std::string> into;
            size_t turn = 0;
            for (Preset const& box : size.presets)
            {
                if (box.kind != kind)
                    continue;
                for (size_t t = 0; t < size.presets.size(); ++t)
                {
                    Preset const& p = size.presets[t];
                    if (std::string(p.type) == box.type)
                        continue;
                    if (running)
                        loading.push_back(":dsp 1");
                    loading.push_back("/preset/load " + file(box, "txt"));
                    loading.push_back(loads[turn % 3] + " " + file(p, forms[(turn / 3) % 3]));
                    loading.push_back(":pump");
                    if (running)
                        for (char const* line : {":tick 2", ":pump", ":dsp 0"})
                            loading.push_back(line);
                    for (char const* line : {"/post/version", "/dump", "/post/version"})
                        loading.push_back(line);
                    expected.push_back(t);
                    into.push_back(loading.end()[running ? -9 : -5] + ", then " + loading.end()[running ? -8 : -4]);
                    ++turn;
                }
            }
            if (loading.empty())
                continue;
            std::string const loadingScript = path("loading.txt");
            {
                std::ofstream written(loadingScript);
                for (std::string const& line : loading)
                    written << line << "\n";
            }
            Result const loaded = HostFolderTest::script("vorta5.zorvoverb~", {}, box, {"-f", loadingScript});
            ASSERT_EQ(loaded.status, 0) << loaded.err;
            EXPECT_FALSE(contains(loaded.out, "error ")) << loaded.out;
            std::vector<std::vector<std::string>> const dumps = everyDump(loaded.out);
            ASSERT_EQ(dumps.size(), expected.size());
            for (size_t i = 0; i < dumps.size(); ++i)
                EXPECT_EQ(dumps[i], states[expected[i]]) << into[i];
        }
    }
}

// A preset with a line the box refuses applies its other lines once, in each spelling of a load:
// the refused line is said, and neither the load nor the other lines are reported (the load was
// handed on and the panners loaded the whole file again, refusing every line of the engine's).
TEST_F(HostTest, APartlyRefusedPresetIsLoadedOnceInEverySpelling)
{
    std::string const file = path("partly.txt");
    std::ofstream(file) << "/reverb/tr0 2.5\n/no/such/address 1\n/reverb/trh 0.3\n";
    for (char const* load : {"/preset/load", "/preset/import", "/preset/recall"})
    {
        SCOPED_TRACE(load);
        Result const r = script({std::string(load) + " " + file, ":pump", "/dump"}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        int errors = 0;
        for (std::string const& line : lines(r.out))
            errors += line.rfind("error ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(errors, 1) << r.out;
        EXPECT_TRUE(contains(r.out, "\"/no/such/address 1\". Reason: unknown address")) << r.out;
        EXPECT_TRUE(contains(r.out, "outlet 1: /reverb/tr0 2.5\n")) << r.out;
        EXPECT_TRUE(contains(r.out, "outlet 1: /reverb/trh 0.3\n")) << r.out;
    }
}

} // namespace
} // namespace zorvoverbtest
