// The viewers' state saved and loaded back: a box of vorta.viewer or vorta.viewer.embedded set up
// by messages, then each form of its state (pattr, the preset object's recall, the JSON file of
// "exportdict" and the dump as box attributes) taken by a new box of the same box text. The
// pattr value and the preset give the same attributes back. A box made from the attributes is
// that object but for what the viewer's first update sets at creation whatever the box says
// (the sources' and loudspeakers' positions, the sources' colours and names, the levels), as its
// page says: those come back as in a new box.
#include "LegacyStateForms.h"
#include "VortaViewerHost.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace viewertest {
namespace {

class ViewerState : public ViewerHostTest, public ::testing::WithParamInterface<const char*> {};

// The attributes a box's creation arguments do not set (the first update overwrites them).
const std::set<std::string> kSetAtCreation{"sourcespositions", "speakerspositions", "sourcecolor", "name",
                                           "sourceslevels", "speakerslevels"};

// The entries of a dump list by attribute name.
std::map<std::string, std::string> byName(const std::string& list) {
    std::map<std::string, std::string> entries;
    for (const std::string& entry : maxhosttest::dumpEntries(list)) entries[entry.substr(0, entry.find(' '))] = entry;
    return entries;
}

TEST_P(ViewerState, EveryFormOfTheStateGivesTheSameViewerInANewBox) {
    const std::string external = GetParam();
    const std::vector<std::string> box{"@numsources", "3", "@numspeakers", "4"};
    maxhosttest::LegacyRun const run = [&](const std::vector<std::string>& lines, const std::vector<std::string>& more,
                                           const std::string&) {
        std::vector<std::string> all = box;
        all.insert(all.end(), more.begin(), more.end());
        return script(external, lines, all, {});
    };
    const maxhosttest::LegacyForms forms = maxhosttest::legacyForms(
        run,
        {"source 1 aed 33.3 0 1.2", "source 2 name front", "source 3 color 1 0 0 1", "speaker 1 aed -50 0 2",
         "listener rpy 5 10 20", "zoom 1.5", "showradius 1", "gridspacing 0.5", "backgroundcolor 0.2 0.3 0.4 1",
         "windowtitle Mine"},
        path("state.json"));
    ASSERT_FALSE(forms.saved.empty());
    const std::map<std::string, std::string> saved = byName(forms.saved);
    const std::map<std::string, std::string> fresh = byName(maxhosttest::lastDumpList(run({":pump", "dump"}, {}, "new").out));
    for (const auto& [form, dump] : forms.loaded) {
        SCOPED_TRACE(form);
        if (form == "pattr" || form == "recallpreset") {
            EXPECT_EQ(dump, forms.saved);
            continue;
        }
        const std::map<std::string, std::string> loaded = byName(dump);
        ASSERT_EQ(loaded.size(), saved.size());
        for (const auto& [name, entry] : saved) {
            const bool atCreation = kSetAtCreation.count(name) != 0;
            EXPECT_EQ(loaded.at(name), atCreation ? fresh.at(name) : entry) << name;
        }
    }
    // The scene changed what the first update sets: the exception above is no empty one.
    EXPECT_NE(saved.at("sourcespositions"), fresh.at("sourcespositions"));
    EXPECT_NE(saved.at("name"), fresh.at("name"));

    // A snapshot file: the positions stored, written, read by a new box and recalled.
    const Result stored = run({"source 1 aed 33.3 0 1.2", "source 3 xyz -0.3 2.1 0.4", "store scene",
                               "writesnapshot " + path("scene.xml"), ":pump", "dump sourcespositions"},
                              {}, "");
    ASSERT_EQ(stored.status, 0) << stored.err;
    const Result recalled = run({":pump", "readsnapshot " + path("scene.xml"), ":pump", "recall scene", ":pump",
                                 "dump sourcespositions"},
                                {}, "");
    ASSERT_EQ(recalled.status, 0) << recalled.err;
    auto positions = [](const std::string& out) {
        std::vector<std::string> found;
        for (const std::string& line : lines(out))
            if (line.rfind("outlet ", 0) == 0 && contains(line, ": sourcespositions ")) found.push_back(line);
        return found;
    };
    const std::vector<std::string> before = positions(stored.out);
    const std::vector<std::string> after = positions(recalled.out);
    ASSERT_FALSE(before.empty()) << stored.out;
    ASSERT_FALSE(after.empty()) << recalled.out;
    EXPECT_EQ(after.back(), before.back());
}

INSTANTIATE_TEST_SUITE_P(Viewers, ViewerState, ::testing::Values("vorta.viewer", "vorta.viewer.embedded"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "vorta.viewer" ? std::string("window")
                                                                               : std::string("embedded");
                         });

}  // namespace
}  // namespace viewertest
