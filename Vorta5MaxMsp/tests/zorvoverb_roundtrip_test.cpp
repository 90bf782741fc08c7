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
