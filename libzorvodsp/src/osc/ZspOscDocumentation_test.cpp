/*
 * Checks the texts and lists that document OSC messages: how an entry normalises its argument
 * types, title and description, how a list drops empty and repeated entries, and how it is
 * printed, sorted and prefixed. Expected texts are written out in full, so a change of wording,
 * order or spacing makes a test fail. Lists of strings are turned into standard vectors before
 * they are compared. Two further tests cover the HTML description built by MaxMspDocumentation and
 * the shared one-part address patterns.
 */
#include "osc/ZspOscDocumentation.h"

#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::MaxMspDocumentation;
using zsp::OscDocumentation;
using zsp::String;

namespace
{

// Copies the library's array into a standard vector, so that a whole list can be compared with a
// braced list in one check, order and length included.
std::vector<std::string> DocumentationLines(zsp::StringArray const& array)
{
    std::vector<std::string> lines;
    for (String const& s : array)
        lines.push_back(s.GetStdString());
    return lines;
}

using Lines_t = std::vector<std::string>;

} // namespace

TEST(OscDocumentation, EntryNormalisation)
{
    struct Case
    {
        char const* types;
        char const* expanded;
    };
    // Types given as letters expand one by one: 'f' and 'n' both become [number], 's' and 'u' both
    // become [string]. Text that is already expanded contains characters outside the letter set
    // and so passes through unchanged.
    Case const cases[] = {
        {"nnn", "[number][number][number]"},
        {"bfinsu", "[boolean][number][int][number][string][int]"},
        {"[number][number][number]...", "[number][number][number]..."},
        {"nx", "nx"}, // a letter outside "ifnsbu" keeps the text as it is
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(OscDocumentation::Entry("/a", c.types, "d", "t").types, c.expanded) << c.types;
    // The empty result for an unknown letter is distinct from what the entry does with it: "nx"
    // above keeps its whole text rather than losing the 'x'.
    EXPECT_EQ(OscDocumentation::Entry::expandType('x'), "");

    // One final full stop is taken off a title, and only one: "two.." keeps its first.
    EXPECT_EQ(OscDocumentation::Entry("/a", "", "d", "a title.").title, "a title");
    EXPECT_EQ(OscDocumentation::Entry("/a", "", "d", "two..").title, "two.");
    // An empty title is filled from the description, and the full stop is removed there too: 150
    // characters give a title of 149.
    std::string const medium = std::string(149, 'm') + ".";
    EXPECT_EQ(OscDocumentation::Entry("/a", "", String(medium), "").title, String(std::string(149, 'm')));
    // The description stands in for the title only while it is shorter than 200 characters: 199
    // are used whole, 200 leave the title empty instead of being cut.
    std::string const at199(199, 'q');
    EXPECT_EQ(OscDocumentation::Entry("/a", "", String(at199), "").title, String(at199));
    std::string const at200(200, 'q');
    EXPECT_EQ(OscDocumentation::Entry("/a", "", String(at200), "").title, "");
    EXPECT_EQ(OscDocumentation::Entry("/a", "", String(std::string(250, 'l')), "").title, "");

    OscDocumentation::Entry const entry("/gain", "n", "set the gain", "");
    EXPECT_EQ(entry.ToString(), "/gain [number] : set the gain");
    // Without arguments the space before them goes as well, so a single space precedes the colon.
    EXPECT_EQ(OscDocumentation::Entry("/dump", "", "dump it", "").ToString(), "/dump : dump it");
    EXPECT_EQ(entry.GetPattenAsString(), "/gain");
    // An entry counts as empty when its address is the bare "/" or its description is missing; a
    // title or argument types do not make up for either.
    EXPECT_TRUE(OscDocumentation::Entry("/", "", "root", "").IsEmpty());
    EXPECT_TRUE(OscDocumentation::Entry("/a", "n", "", "t").IsEmpty());
    EXPECT_FALSE(entry.IsEmpty());
}

TEST(OscDocumentation, AddingSkipsEmptyAndRepeatedEntries)
{
    OscDocumentation doc;
    doc.Add("/a", "", "", "no description");
    doc.Add("/", "", "root", "");
    EXPECT_TRUE(doc.IsEmpty());

    // Entries are compared after normalisation, which is why the type may come as a letter or a
    // string. The title takes part in the comparison, so the same address with another title is a
    // second entry.
    doc.Add("/a", 'n', "set a", "A");
    doc.Add("/a", "n", "set a", "A"); // the same after expansion
    doc.Add("/a", 'n', "set a", "A.");  // the same once the full stop is removed
    EXPECT_EQ(doc.GetNumEntries(), 1u);
    doc.Add("/a", 'n', "set a", "another title");
    EXPECT_EQ(doc.GetNumEntries(), 2u);

    // The list of values is trimmed at both ends and appended to the description, with a full stop
    // put in between when the description lacks one. The empty title is then filled from the
    // extended text.
    doc.Add("/mode", 's', "choose the mode", "", "  linear, cubic  ");
    EXPECT_EQ(doc.GetEntry(2).description, "choose the mode. Possible values: linear, cubic");
    EXPECT_EQ(doc.GetEntry(2).title, "choose the mode. Possible values: linear, cubic");
    doc.Add("/kind", 's', "choose the kind.", "kind", "a");
    EXPECT_EQ(doc.GetEntry(3).description, "choose the kind. Possible values: a");

    OscDocumentation other;
    other.Add("/a", 'n', "set a", "A");     // already listed
    other.Add("/b", "", "set b", "");
    // Merging applies the same test for repeats, so only "/b" is new. Adding the list to itself
    // must end and change nothing, since each of its entries is already there.
    doc.Add(other);
    doc.Add(doc);
    EXPECT_EQ(DocumentationLines(doc.GetAllPatterns()), (Lines_t{"/a", "/a", "/mode", "/kind", "/b"}));

    OscDocumentation const copy(doc);
    EXPECT_EQ(DocumentationLines(copy.ToStringArray(false)), DocumentationLines(doc.ToStringArray(false)));
}

TEST(OscDocumentation, TextLines)
{
    OscDocumentation doc;
    doc.Add("/a", 'i', "first", "");
    doc.Add("/bbbbbb", "", "second", "");
    // The widest pattern with arguments is "/a [int]", 8 characters; "/bbbbbb" has 7. Aligned
    // output pads it with one space so that the colons line up, and the unaligned form leaves that
    // space out.
    EXPECT_EQ(doc.getMaximumPatternAndArgsLength(), 8u);
    EXPECT_EQ(DocumentationLines(doc.ToStringArray(true)), (Lines_t{"/a [int] : first", "/bbbbbb  : second"}));
    EXPECT_EQ(DocumentationLines(doc.ToStringArray(false)), (Lines_t{"/a [int] : first", "/bbbbbb : second"}));
    EXPECT_EQ(OscDocumentation().getMaximumPatternAndArgsLength(), 0u);
    EXPECT_TRUE(OscDocumentation().ToStringArray(true).IsEmpty());
}

TEST(OscDocumentation, SortingAndPrefixing)
{
    OscDocumentation doc;
    doc.Add("/Zeta", "", "z", "");
    doc.Add("/alpha", "", "a", "");
    doc.Add("/Beta/x", "", "b", "");
    doc.Add("/beta", "", "c", "");
    // Sorting ignores case: comparing by character code would put "/Beta/x" and "/Zeta" before
    // "/alpha". It returns a new list, and the order of the original is checked afterwards.
    OscDocumentation const sorted = doc.SortedAlphabeticallyByPattern();
    EXPECT_EQ(DocumentationLines(sorted.GetAllPatterns()), (Lines_t{"/alpha", "/beta", "/Beta/x", "/Zeta"}));
    EXPECT_EQ(DocumentationLines(doc.GetAllPatterns()), (Lines_t{"/Zeta", "/alpha", "/Beta/x", "/beta"}));

    // The prefix is joined in front of every address and parsed again: "[index]" uses the bracket
    // syntax of OSC patterns, so the result has wildcards, and its parts number three.
    OscDocumentation const prefixed = doc.WithPatternPrepended("/source/[index]");
    EXPECT_EQ(prefixed.GetEntry(0).GetPattenAsString(), "/source/[index]/Zeta");
    EXPECT_TRUE(prefixed.GetEntry(0).pattern.HasWildcards());
    EXPECT_EQ(prefixed.GetEntry(0).pattern.GetNumPatterns(), 3u);
    // A bare "/" as prefix adds nothing, not even a second slash.
    EXPECT_EQ(DocumentationLines(doc.WithPatternPrepended("/").GetAllPatterns()), DocumentationLines(doc.GetAllPatterns()));
    EXPECT_TRUE(OscDocumentation().WithPatternPrepended("/x").IsEmpty());
    EXPECT_TRUE(OscDocumentation().SortedAlphabeticallyByPattern().IsEmpty());

    // A prefix is held to the rules for addresses, so a space in it throws, with the offending
    // character and the whole prefix in the message.
    auto const thrown = zsp::testing::CatchException([&] { doc.WithPatternPrepended("/bad prefix"); });
    EXPECT_EQ(thrown.text, "OSC format error: Character \" \" not allowed in address pattern \"/bad prefix\"");
}

TEST(OscDocumentation, StandardPositionLists)
{
    OscDocumentation const sources = OscDocumentation::GetSourcePositionDoc();
    // Stops the test on a wrong count, because the checks below fetch entries by index.
    ASSERT_EQ(sources.GetNumEntries(), 15u);
    // The order is part of the expectation: index 3 is "az", 4 is "x" and 12 is "dist" in the
    // checks further down.
    Lines_t const expectedPatterns{"/source/[index]/xyz",      "/source/[index]/aed",  "/source/[index]/xy",
                                   "/source/[index]/az",       "/source/[index]/x",    "/source/[index]/y",
                                   "/source/[index]/z",        "/source/[index]/ade",  "/source/[index]/ae",
                                   "/source/[index]/ad",       "/source/[index]/azim", "/source/[index]/elev",
                                   "/source/[index]/dist",     "/source/[index]/azimelev",
                                   "/source/[index]/azimdist"};
    EXPECT_EQ(DocumentationLines(sources.GetAllPatterns()), expectedPatterns);
    for (unsigned long i = 0; i < sources.GetNumEntries(); ++i)
        EXPECT_EQ(sources.GetEntry(i).title, "set source position");
    EXPECT_EQ(sources.GetEntry(0).ToString(), "/source/[index]/xyz [number][number][number] : set the position of "
                                              "the i-th source using cartesian coordinates");
    EXPECT_EQ(sources.GetEntry(4).types, "[number][number]"); // "/x" takes two numbers
    EXPECT_EQ(sources.GetEntry(3).types, "[number]");
    EXPECT_EQ(sources.GetEntry(12).description,
              "set the distance of the i-th source. Azimuth and elevation remain unchanged");

    // Addresses under "/speakers" set the whole list, with "..." after the types for repeated
    // groups; those under "/speaker/[index]" set one loudspeaker. The titles differ to match,
    // plural for the first and singular for the second.
    OscDocumentation const speakers = OscDocumentation::GetSpeakerPositionDoc();
    EXPECT_EQ(DocumentationLines(speakers.GetAllPatterns()),
              (Lines_t{"/speakers/aed", "/speakers/xyz", "/speakers/xy", "/speakers/ae", "/speaker/[index]/aed",
                       "/speaker/[index]/xyz", "/speaker/[index]/xy", "/speaker/[index]/ae", "/speaker/[index]/az"}));
    EXPECT_EQ(speakers.GetEntry(0).ToString(),
              "/speakers/aed [number][number][number]... : set the list of speaker coordinates (aed)");
    EXPECT_EQ(speakers.GetEntry(0).title, "set speaker positions");
    EXPECT_EQ(speakers.GetEntry(4).description,
              "set the position of the i-th loudspeaker sing navigation coordinates (azimuth/elevation/distance)");
    EXPECT_EQ(speakers.GetEntry(8).title, "set speaker position");
    EXPECT_EQ(speakers.GetEntry(4).pattern.GetNumPatterns(), 3u);
}

TEST(MaxMspDocumentation, CompleteDescription)
{
    MaxMspDocumentation doc;
    // The line breaks are written even when there is no text, while the heading for references
    // appears only once there are some.
    EXPECT_EQ(doc.GetCompleteDescription(), "<br/><br/>");
    doc.description = "A reverberator";
    EXPECT_EQ(doc.GetCompleteDescription(), "A reverberator.<br/><br/>");
    doc.references = "J. Doe, Rooms, 1999";
    EXPECT_EQ(doc.GetCompleteDescription(),
              "A reverberator.<br/><br/>Reference(s) : <br/>J. Doe, Rooms, 1999.<br/><br/>");
    // A text that already ends with a full stop does not get another one.
    doc.description = "Ends well.";
    doc.references = "Ref.";
    EXPECT_EQ(doc.GetCompleteDescription(), "Ends well.<br/><br/>Reference(s) : <br/>Ref.<br/><br/>");
}

TEST(CommonPatterns, SharedAddressesParsedOnce)
{
// Comparing the addresses of two calls shows that both return the same object, so the pattern is
// not built anew for each use.
#define ZSP_CHECK_COMMON_PATTERN(name, text)                                                       \
    EXPECT_EQ(zsp::CommonPatterns::name().ToString(), text);                                        \
    EXPECT_EQ(&zsp::CommonPatterns::name(), &zsp::CommonPatterns::name());                          \
    EXPECT_EQ(zsp::CommonPatterns::name().GetNumPatterns(), 1u);
    // Applies the checks to each name in the shared list, so a pattern added there is covered
    // without a change here.
    ZSP_COMMON_PATTERNS(ZSP_CHECK_COMMON_PATTERN)
#undef ZSP_CHECK_COMMON_PATTERN
    EXPECT_EQ(zsp::CommonPatterns::Export().ToString(), "/export");
}
