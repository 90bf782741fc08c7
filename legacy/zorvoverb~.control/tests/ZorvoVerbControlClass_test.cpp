// zorvoverb~.control's class as a user meets it through maxhost: its reference page (messages,
// documentation, attributes with their categories, clips, defaults, labels and orders), its
// outlets and their assistance, and the counts fixed at creation.
#include "ZorvoVerbControlHost.h"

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

}  // namespace
}  // namespace controltest
