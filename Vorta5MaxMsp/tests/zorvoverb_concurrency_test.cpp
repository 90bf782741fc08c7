// vorta5.zorvoverb~ in maxhost --threaded: blocks run on the audio thread while a seeded random
// script sends the whole documented vocabulary (every address of the page's table, with valid and
// spoiled values), the panners' addresses (the engine's own documentation), panning-type
// switches, layouts, dumps, presets saved and loaded, and the sets of the types that read them:
// HRTF and near-field sets for the binaural types on a stereo box, WFS filter and directivity
// sets on a line of loudspeakers. Under ThreadSanitizer a data race ends maxhost with a report
// (non-zero status).
#include "StressScript.h"
#include "ZorvoVerbHost.h"

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "wfs/WfsTestSets_test.h"
#include "zorvoverb/VortaZorvoVerbStressScript_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using zorvoverbtest::Result;

// A box, the panning types its script switches between and the set files they load.
struct Vorta5Stress
{
    const char* name;
    unsigned int speakers;
    std::vector<std::string> types;
    unsigned int seed;
};

void PrintTo(Vorta5Stress const& s, std::ostream* os) { *os << s.name; }

class Vorta5Threaded : public zorvoverbtest::HostTest, public ::testing::WithParamInterface<Vorta5Stress>
{
protected:
    std::string writeSet(std::string const& name, std::string const& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // The load lines of the sets the box's types read.
    std::vector<std::string> setLoads(unsigned int speakers) const
    {
        using namespace wfs::testing;
        if (speakers == 2)
            return {"/hrtf " + writeSet("cells.hrtf", Vorta::testing::biquadHrtfSet(4).Bytes()),
                    "/hrtf " + writeSet("firs.hrtf", Vorta::testing::firHrtfSet(4, 32).Bytes()), "/load kemar",
                    "/nearfield/file " +
                        writeSet("firs.near", Vorta::testing::firHrtfSet(3, 16, "NearfieldCompensationFilter").Bytes()),
                    "/hrtf " + path("missing.hrtf")};
        return {"/load " + writeSet("filters.sdif", filterSet(4, speakers).Bytes()),
                "/load " + writeSet("far.sdif", filterSet(4, speakers, {"XDEL", 0, 2, 400.0}).Bytes()),
                "/load " + writeSet("short.sdif", directivitySet(4, speakers, 2, 8).Bytes()),
                "/load " + writeSet("long.sdif", directivitySet(4, speakers, 2, 24).Bytes()),
                "/load " + writeSet("other.sdif", filterSet(4, speakers + 1).Bytes())};
    }
};

TEST_P(Vorta5Threaded, DocumentedVocabularyWithTypesLayoutsAndSetsWhileBlocksRun)
{
    Vorta5Stress const& box = GetParam();
    maxhosttest::StressForms forms = maxhosttest::tableForms("vorta5.zorvoverb~", "## Messages");
    std::string const preset = path("preset.txt");
    forms["/preset/export"] = {"/preset/export " + preset};
    forms["/preset/load"] = {"/preset/load " + preset};
    forms["/status/font/size"] = {"/status/font/size {8..20}"};
    forms["/help/font/size"] = {"/help/font/size {8..20}"};
    unsigned int const seed = maxhosttest::stressSeed(box.seed);
    maxhosttest::StressGenerator g(maxhosttest::documentedNames("vorta5.zorvoverb~", "## Messages"), forms, seed);
    ASSERT_FALSE(g.empty());
    // Layouts that place every loudspeaker apart and the panners' addresses.
    ZorvoVerbStress::Generator engine(ZorvoVerbStress::Vocabulary(2, box.speakers), 2, box.speakers, seed);
    std::vector<std::string> const loads = setLoads(box.speakers);
    std::vector<std::string> lines = maxhosttest::stressRounds(8, 20, [&] {
        switch (g.uniform(16))
        {
        case 0: return "/panning/type " + g.pick(box.types);
        case 1: return engine.Layout(g.pick(std::vector<std::string>{"aed", "xyz", "xy", "ae"}));
        case 2: return g.pick(loads);
        case 3: return engine.Message();
        case 4: return std::string("/dump\n:pump");
        default: return g.next();
        }
    });
    // A block size other than the host's, which a block runs from the queue (refused there) once
    // every reader and load before it has been taken, in whatever order the threads ran.
    std::vector<std::string> tail = maxhosttest::stressSettled(lines);
    tail.insert(tail.end(), {":tick 4", "/dsp/buffersize 512", ":tick 4"});
    lines.insert(lines.end() - 2, tail.begin(), tail.end());
    lines.push_back("/dump/dsp/latency"); // the object still answers
    Result const r = maxhosttest::runStress(dir_, "vorta5.zorvoverb~",
                                            {"@sources", "2", "@speakers", std::to_string(box.speakers)}, lines, seed, 2);
    EXPECT_TRUE(contains(r.out, ": /dsp/latency ")) << r.out;
    EXPECT_TRUE(contains(r.out, "Reason: the block size changes only when DSP starts")) << r.out;
}

// Saves in bursts while blocks run on the audio thread (maxhost --threaded), the main thread
// taking the state of each save while the audio thread goes on: every file holds the value set
// just before its export, none set after it.
class Vorta5ThreadedSaves : public zorvoverbtest::HostTest
{
};

TEST_F(Vorta5ThreadedSaves, EachSaveHoldsItsMomentWhileBlocksRun)
{
    constexpr int kSaves = 24;
    std::vector<std::string> lines = {":dsp 1", ":tick 2"};
    for (int k = 1; k <= kSaves; ++k)
    {
        lines.push_back("/reverb/tr0 " + std::to_string(k) + ".5");
        lines.push_back(k % 3 == 0 ? "/dump" : "/preset/export " + path("s" + std::to_string(k) + ".txt"));
        lines.push_back("/source/1/aed " + std::to_string(5 * k) + " 0 2");
        if (k % 4 == 0)
            lines.insert(lines.end(), {":tick 3", ":pump"});
    }
    for (int round = 0; round < kSaves; ++round)
        lines.insert(lines.end(), {":tick 2", ":pump"});
    lines.insert(lines.end(), {":sync", ":pump"});
    Result const r = script(lines, {}, {"--threaded"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k = 1; k <= kSaves; ++k)
    {
        if (k % 3 == 0)
            continue;
        std::string const saved = slurp(path("s" + std::to_string(k) + ".txt"));
        EXPECT_TRUE(contains(saved, "/reverb/tr0 " + std::to_string(k) + ".5\n")) << k;
        EXPECT_TRUE(contains(saved, "/source/1/aed " + std::to_string(5 * (k - 1)) + " 0 2\n") || k == 1) << k;
    }
    for (int k = 3; k <= kSaves; k += 3)
        EXPECT_TRUE(contains(r.out, "outlet 1: /reverb/tr0 " + std::to_string(k) + ".5\n")) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Vorta5Threaded,
    ::testing::Values(Vorta5Stress{"loudspeakers", 9, {"vbap", "hoa2d", "hoa3d", "aep3d", "dbap3d", "nfchoa3d", "knn", "vbip"}, 55},
                      Vorta5Stress{"headphones", 2, {"binaural", "nearfieldbinaural", "sphericalheadmodel", "snowmanmodel", "vbap"}, 56},
                      Vorta5Stress{"wfs", 8, {"wfs", "vbap"}, 57}),
    [](::testing::TestParamInfo<Vorta5Stress> const& info) { return std::string(info.param.name); });

} // namespace
