// zorvoverb~.control's class as a user meets it through maxhost: its reference page (messages,
// documentation, attributes with their categories, clips, defaults, labels and orders), its
// outlets and their assistance, the counts fixed at creation, and the attribute table of its page.
#include "AttributeTable.h"
#include "ZorvoVerbControlHost.h"

#include <cmath>
#include <map>
#include <utility>

namespace controltest {
namespace {

class ControlClass : public ControlHostTest {};

TEST_F(ControlClass, ReferencePageHoldsTheDocumentationAndTheAttributeMetadata) {
    Result r = control({"generatexml"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = slurp(path("zorvoverb~.control.maxref.xml"));
    ASSERT_FALSE(page.empty()) << r.out;
    for (const char* text : {"Control interface for zorvoverb~.", "4.7.6 (Build ", ") (32 bits float)",
                             "speaker index", "name of the property", "list of int or float or symbol"})
        EXPECT_TRUE(contains(page, text)) << text;

    // The page writes the first value of a default with two decimals.
    struct Meta {
        const char* attribute;
        const char* text;  // a fragment of its entry
    } const metas[] = {
        {"tr0", "name=\"default\" get=\"1\" set=\"1\" type=\"float\" value=\"2.00\""},
        {"tr0", "value=\"decay time (s)\""}, {"tr0", "value=\"reverb\""}, {"tr0", "name=\"minvalue\" get=\"1\" set=\"1\" type=\"float\" value=\"0.10\""},
        {"trh", "type=\"float\" value=\"0.50\""}, {"fl", "value=\"250.00\""}, {"fh", "value=\"8000.00\""},
        {"early_start", "value=\"22.22\""}, {"early_end", "value=\"39.71\""}, {"cluster_start", "value=\"42.47\""},
        {"cluster_end", "value=\"105.64\""}, {"reverb_start", "value=\"95.37\""}, {"modaldensity", "value=\"0.86\""},
        {"windowtitle", "value=\"ZorvoVerb\""}, {"windowtopleft", "value=\"50.00\""}, {"windowtopleft", "value=\"window options\""},
        {"direct", "value=\"filters\""}, {"direct", "value=\"direct filter\""},
        {"format", "value=\"aed xyz xy ae ade az ad vorta3 wfs\""}, {"format", "value=\"viewer\""},
        {"numsources", "name=\"order\" get=\"1\" set=\"1\" type=\"int\" value=\"1\""},
        {"early_start", "name=\"order\" get=\"1\" set=\"1\" type=\"int\" value=\"7\""},
        {"tr0", "name=\"order\" get=\"1\" set=\"1\" type=\"int\" value=\"21\""},
        {"windowtitle", "name=\"order\" get=\"1\" set=\"1\" type=\"int\" value=\"25\""},
        {"showfps", "value=\"show fps (for debug)\""},
    };
    for (const Meta& m : metas) EXPECT_TRUE(contains(attributeEntry(page, m.attribute), m.text)) << m.attribute << ": " << m.text;
    for (const char* unordered : {"numinternals", "fl", "fh", "windowtopleft", "format", "zoom", "display"}) {
        const std::string entry = attributeEntry(page, unordered);
        ASSERT_FALSE(entry.empty()) << unordered;
        EXPECT_FALSE(contains(entry, "name=\"order\"")) << unordered;
    }
    // The counts stand in the default category; the documentation attributes are not shown.
    EXPECT_FALSE(contains(attributeEntry(page, "numsources"), "name=\"category\"")) << attributeEntry(page, "numsources");
    EXPECT_TRUE(attributeEntry(page, "externalversion").empty());
}

TEST_F(ControlClass, OutletsAssistanceAndCountsAtCreation) {
    Result r = control({":assist in 0", ":assist out 0", ":assist out 1", "getnumsources", "getnumspeakers",
                        "getnuminternals", "getwindowtitle", "getdisplay", "getdefer"},
                       {"@numsources", "100", "@numinternals", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "assist "),
              (std::vector<std::string>{"assist in 0: inlet", "assist out 0: outlet", "assist out 1: dumpout"}));
    EXPECT_EQ(linesStarting(r.out, "outlet 1: "),
              (std::vector<std::string>{"outlet 1: numsources 64", "outlet 1: numspeakers 6", "outlet 1: numinternals 2",
                                        "outlet 1: windowtitle ZorvoVerb", "outlet 1: display 1", "outlet 1: defer 1"}))
        << r.out;
}

TEST_F(ControlClass, CountsAreFixedOnceCreatedAndWindowOptionsAreStored) {
    Result r = control({"numsources 4", "numsources 6", "numinternals 9", "windowtopleft 100", "getwindowtopleft",
                        "display 0", ":pump", "getdisplay", "getnumsources", "bogus 1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "could not dynamically change number of sources\n")) << r.out;
    // Setting the count it already has is silent.
    EXPECT_EQ(r.out.find("number of sources"), r.out.rfind("number of sources")) << r.out;
    EXPECT_TRUE(contains(r.out, "could not dynamically change number of internal channels\n")) << r.out;
    EXPECT_EQ(linesStarting(r.out, "outlet 1: "),
              (std::vector<std::string>{"outlet 1: windowtopleft 100. 0.", "outlet 1: display 1",
                                        "outlet 1: numsources 6"}))
        << r.out;
}

TEST_F(ControlClass, ResetReachesTheControlsOwnHandler) {
    // "reset" is registered by the common layer and again by the control; the last one holds, so the
    // attributes keep their values.
    Result r = control({"zoom 3", ":pump", "reset", ":pump", "getzoom"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "outlet 1: "), std::vector<std::string>{"outlet 1: zoom 3."}) << r.out;
}

// The page's attribute table against the object for the lists: each list's default there is the
// whole list a new box holds (its reference page gives the first value alone), and a value beyond
// its own end of the range the page gives (the filters, the time structure, the source colours,
// the sources' apertures, radii, yaws and levels), near it or at the float range's edge, comes back
// as that end, all of the list at once. Settings and dumps go through the main thread's queue
// (":pump" after each).
TEST_F(ControlClass, EveryListGivesItsWholeDefaultAndItsRangeOnThePage) {
    using maxhosttest::joined;
    const std::map<std::string, maxhosttest::PageAttribute> rows =
        maxhosttest::pageAttributes("zorvoverb~.control", "zorvoverb~.control");
    ASSERT_FALSE(rows.empty());
    Result r = control({":attributes"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, std::vector<double>> lists = maxhosttest::listedLists(r.out);

    std::vector<std::string> script;
    std::vector<std::pair<std::string, std::vector<double>>> expected;
    std::vector<std::string> defaults, ranged;
    for (const auto& [name, list] : lists) {
        if (!rows.count(name)) continue;
        const maxhosttest::PageAttribute& row = rows.at(name);
        if (const std::vector<double> value = maxhosttest::numbers(row.defaultText); value.size() > 1) {
            script.insert(script.end(), {"dump " + name, ":pump"});
            expected.push_back({"new box's " + name, value});
            defaults.push_back(name);
        }
        const std::vector<maxhosttest::Range> ranges = maxhosttest::elementRanges(row.range, list.size());
        if (ranges.empty()) continue;
        ranged.push_back(name);
        for (const maxhosttest::BeyondEnds& c : maxhosttest::beyondEnds(list, ranges)) {
            script.insert(script.end(), {name + " " + joined(c.sent), ":pump", "dump " + name, ":pump"});
            expected.push_back({name + " " + joined(c.sent), c.back});
        }
        script.insert(script.end(), {name + " " + joined(list), ":pump"});  // the new box's values again
    }
    EXPECT_EQ(defaults, (std::vector<std::string>{"aperture", "aperturecolor", "backgroundcolor", "cluster", "direct",
                                                  "early", "listenerposition", "radius", "room", "shoeboxcorners",
                                                  "sourceslevels", "speakerslevels", "windowtopleft", "yaw"}));
    EXPECT_EQ(ranged, (std::vector<std::string>{"aperture", "cluster", "direct", "early", "radius", "room",
                                                "sourcecolor", "sourceslevels", "speakerslevels", "timestructure",
                                                "yaw"}));

    r = control(script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
    const std::vector<std::vector<double>> dumped = maxhosttest::dumpedValues(r.out, 1);
    ASSERT_EQ(dumped.size(), expected.size()) << r.out;
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].first);
        const std::vector<double>& want = expected[k].second;
        const bool yaw = expected[k].first.rfind("yaw ", 0) == 0;
        ASSERT_EQ(dumped[k].size(), want.size()) << joined(dumped[k]);
        for (size_t i = 0; i < want.size(); ++i) {
            // A yaw of 180 degrees is given as -180, the same direction.
            const double got = yaw && want[i] == 180.0 && dumped[k][i] == -180.0 ? 180.0 : dumped[k][i];
            EXPECT_NEAR(got, want[i], std::max(0.005, std::fabs(want[i]) * 1e-6))
                << "value " << i << " of " << joined(dumped[k]);
        }
    }
}

}  // namespace
}  // namespace controltest
