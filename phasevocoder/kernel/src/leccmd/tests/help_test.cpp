// The help pages under the test catalogue, where each text is its key followed by its
// conversions, so the output shows which entries print and what each receives.
// Golden pages: testdata/help/; PV_UPDATE_GOLDEN=1 rewrites them (review the diff).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "leccmd/leccmd_internal.h"
#include "leccmd/tests/parse_helpers.h"
#include "modules/show_version.h"
#include "tmx/messages.h"

using namespace pvtest;
using leccmd_internal::usage;

namespace {

// The banner carries the build time; the pages compare without it.
std::string helpText(const char* path, const char* flag) {
    // Drops whatever earlier code left in the capture, so that the text taken after usage() is the
    // output of that call alone.
    takeCaptured();
    usage(path, flag);
    std::string out = takeCaptured();
    const std::string stamp = get_compile_date_time();
    // The search goes on from the place of the last replacement, so every stamp in the page is
    // replaced. It ends because the placeholder does not itself contain the stamp.
    for (std::size_t at = out.find(stamp); at != std::string::npos; at = out.find(stamp, at))
        out.replace(at, stamp.size(), "<build time>");
    return out;
}

// Gives the banner with the same placeholder that helpText() puts in, so the two can be joined and
// compared. Only the first stamp is replaced, and it has to be there: with npos as the position,
// replace() throws std::out_of_range.
std::string banner() {
    takeCaptured();
    show_version();
    std::string out = takeCaptured();
    return out.replace(out.find(get_compile_date_time()), std::strlen(get_compile_date_time()), "<build time>");
}

// Counts the items of a comma-separated list as commas plus one: a list with two commas gives 3.
// An unknown key (null) and a key without conversions (empty) both give 0, so a caller that must
// tell them apart has to test the pointer itself.
std::size_t conversionCount(const char* key) {
    const char* c = tmx_internal::catalogueConversions(key);
    if (!c || !*c) return 0;
    return static_cast<std::size_t>(std::count(c, c + std::strlen(c), ',')) + 1;
}

}  // namespace

TEST(LeccmdHelp, EveryEntryMatchesItsCatalogueKeyAndEveryReferenceHasAPage) {
    for (const auto& e : leccmd_internal::helpEntryInfo()) {
        // Must come before the count: a key missing from the catalogue also counts 0 conversions,
        // so an entry without arguments would pass unnoticed.
        ASSERT_NE(tmx_internal::catalogueConversions(e.key), nullptr) << e.key;
        EXPECT_EQ(conversionCount(e.key), e.argumentCount) << e.key;
        // helpPageOf() names the page of a section for an anchor it can place; tmxhelpAll.html is
        // the answer that no reference in the table may get.
        for (const char* anchor : e.references)
            EXPECT_STRNE(leccmd_internal::helpPageOf(anchor), "tmxhelpAll.html") << e.key << " " << anchor;
    }
    // Checked by name, since the loop above sees only the keys that the entry table lists.
    for (const char* key : {"leccmd:usagehelp", "leccmd:helphtml_head", "leccmd:helphtml_food"})
        EXPECT_NE(tmx_internal::catalogueConversions(key), nullptr) << key;
    // One fixed anchor for each of three sections, so that a mapping that sends anchors to a wrong
    // section page fails here too.
    EXPECT_STREQ(leccmd_internal::helpPageOf("-Afft"), "tmxhelpAnalyse.html");
    EXPECT_STREQ(leccmd_internal::helpPageOf("-F0"), "tmxhelpProcessing.html");
    EXPECT_STREQ(leccmd_internal::helpPageOf("filtermodules"), "tmxhelpFilter.html");
}

// Compares 24 pages byte for byte: twelve section letters, each as plain text and as mark-up. A
// new section letter needs its two golden files and a place in the string below.
TEST(LeccmdHelp, SectionPagesMatchGoldenFiles) {
    // Only the presence of the variable counts, so PV_UPDATE_GOLDEN=0 rewrites the pages as well.
    // A rewriting run compares nothing; a second run without the variable does the check.
    const bool update = std::getenv("PV_UPDATE_GOLDEN") != nullptr;
    const std::string dir = std::string(ZORVO_TEST_DATA_DIR) + "/help/";
    for (char letter : std::string("aApieforstvh")) {
        for (bool html : {false, true}) {
            // For the letter p this gives "-hp", compared with p.txt, and then "-hphtml", compared
            // with p.page.
            const std::string flag = std::string("-h") + letter + (html ? "html" : "");
            // File names stay distinct on case-insensitive file systems.
            const std::string name =
                dir + (letter == 'A' ? std::string("analysis") : std::string(1, letter)) + (html ? ".page" : ".txt");
            // The golden pages depend on the last part of this path, "tmx", because references
            // print the command name.
            const std::string got = helpText("/opt/tools/tmx", flag.c_str());
            if (update) {
                // Written and read in binary mode, so line ends are neither converted nor hidden
                // from the comparison.
                std::ofstream(name, std::ios::binary) << got;
                continue;
            }
            std::ifstream in(name, std::ios::binary);
            // A golden file that cannot be opened ends the whole test, while a page that merely
            // differs is reported and the loop goes on to the next.
            ASSERT_TRUE(in) << name;
            std::stringstream want;
            want << in.rdbuf();
            EXPECT_EQ(got, want.str()) << flag;
        }
    }
}

// Follows one flag at a time through usage(): which form of the flag prints the intro, one
// section, the banner alone or mark-up.
TEST(LeccmdHelp, FlagsSelectModeAndSection) {
    const std::string intro = banner() + "\nleccmd:usagehelp\n";
    EXPECT_EQ(helpText("tmx", nullptr), intro);
    EXPECT_EQ(helpText("tmx", "-h"), intro);
    // Only "html" exactly after the letter selects the mark-up; any other rest is ignored.
    EXPECT_EQ(helpText("tmx", "-hpxyz"), helpText("tmx", "-hp"));
    // The suffix is compared with case, so "HTML" counts as ignored text and the plain page
    // appears.
    EXPECT_EQ(helpText("tmx", "-hpHTML"), helpText("tmx", "-hp"));
    // A letter without a section is no error: the banner is printed and nothing follows it.
    EXPECT_EQ(helpText("tmx", "-hx"), banner());
    // This flag is matched as a whole word, not as "-h" with a letter. Its one entry receives four
    // quoted commands, which the test catalogue prints in the order they were passed.
    EXPECT_EQ(helpText("tmx", "-psn"), banner() + "\nleccmd:usage-shape   \"tmx -hv\" \"tmx -hr\"   \"tmx -hv\" \"tmx -hr\"  \n");
    EXPECT_EQ(helpText("tmx", "-hh"), banner() + "\nleccmd:helpintro 2.99.122\n");

    const std::string page = helpText("tmx", "-hphtml");
    // Position 0 means that the mark-up page starts with its head entry, so no banner may come
    // before it. The plain page further down is required to start with the banner instead.
    EXPECT_EQ(page.find("\nleccmd:helphtml_head tmx 2.99.122\n"), 0u);
    EXPECT_EQ(page.find("====="), std::string::npos);
    // The text compared is 22 characters long: 20 for the key and one for each newline. Change the
    // number together with the text, or the comparison can never match.
    EXPECT_EQ(page.substr(page.size() - 22), "\nleccmd:helphtml_food\n");
    EXPECT_EQ(helpText("tmx", "-hp").find(banner()), 0u);
    EXPECT_EQ(helpText("tmx", "-hp").find("helphtml"), std::string::npos);
}

TEST(LeccmdHelp, ReferencesNameTheirPages) {
    // On the page of one section a reference leads to the page that holds its anchor: "-Afft"
    // stays on the analysis page, while "-F0" leads to the processing page. The anchor is also the
    // default link text, as in ">-F0]", unless the entry gives words of its own.
    const std::string analysis = helpText("tmx", "-hAhtml");
    EXPECT_NE(analysis.find("[REF \"tmxhelpAnalyse.html#-Afft\">(see details)]"), std::string::npos);
    EXPECT_NE(analysis.find("[REF \"tmxhelpProcessing.html#-F0\">-F0]"), std::string::npos);
    EXPECT_NE(analysis.find("[REF \"tmxhelpTransients.html#-ht\">Transients ]"), std::string::npos);
    EXPECT_NE(analysis.find("[TAG \"-Afft\"]"), std::string::npos);
    EXPECT_EQ(analysis.find("tmxhelpAll.html"), std::string::npos);
    EXPECT_EQ(analysis.find("leccmd:usageproc"), std::string::npos);

    // The page of all sections holds every target itself, so its links must stay inside it: "-ht"
    // leads to tmxhelpTransients.html from "-hAhtml" but to tmxhelpAll.html from here.
    const std::string all = helpText("tmx", "-hahtml");
    EXPECT_NE(all.find("leccmd:usage-P [TAG \"-P\"] [REF \"tmxhelpAll.html#-ht\">Transients ] [TAG \"-parover\"] "
                       "[REF \"tmxhelpAll.html#-cross_ps\">tmx -cross_ps]\n"),
              std::string::npos);
    for (const char* page : {"tmxhelpAnalyse", "tmxhelpProcessing", "tmxhelpVUF", "tmxhelpEnv"})
        EXPECT_EQ(all.find(page), std::string::npos) << page;
    // "-ha" and "-hA" both print the analysis entries.
    EXPECT_NE(helpText("tmx", "-ha").find("leccmd:usage-Amask"), std::string::npos);
    EXPECT_NE(helpText("tmx", "-hA").find("leccmd:usage-Amask"), std::string::npos);
}

TEST(LeccmdHelp, CommandNames) {
    // The command name is what follows the last "/" of the path, here "prog", and a plain command
    // reference puts it in quotes before the option.
    EXPECT_NE(helpText("/usr/bin/prog", "-hA").find("\nleccmd:usage-Atenv_inv   -Atenv \"prog -O\"\n"),
              std::string::npos);
    // A path ending in "/" has an empty name: command references print the bare anchor.
    EXPECT_NE(helpText("/usr/bin/", "-hA").find("\nleccmd:usage-Atenv_inv   -Atenv -O\n"), std::string::npos);
    // The same rule in mark-up: with an empty name the link text shrinks to the anchor, "-ht", and
    // the link target stays as it was.
    EXPECT_NE(helpText("/usr/bin/", "-hAhtml")
                  .find("leccmd:usage-Af0p [TAG \"-Af0p\"] [REF \"tmxhelpTransients.html#-ht\">-ht]"),
              std::string::npos);
    // Without a path the name falls back to "tramel".
    EXPECT_NE(helpText(nullptr, "-hA").find("\"tramel -O\""), std::string::npos);
    // No fixed buffer: a long name reaches every reference whole.
    const std::string longName(5000, 'n');
    const std::string page = helpText(("/x/" + longName).c_str(), "-hAhtml");
    EXPECT_NE(page.find("leccmd:helphtml_head " + longName + " 2.99.122"), std::string::npos);
    EXPECT_NE(page.find(">" + longName + " -O]"), std::string::npos);
}

TEST(LeccmdHelp, ParserStopsAfterHelp) {
    // "-N0" and "-bogus" are there as traps: had the parser gone on to them, it would have met a
    // bad FFT size or an unknown option. A true result with the banner in the capture shows that
    // it ended at the help flag.
    for (const auto& words : std::vector<std::vector<std::string>>{{"-hp", "-N0"}, {"-psn", "-bogus"}, {"-h"}}) {
        takeCaptured();
        auto p = parseWords(words);
        EXPECT_TRUE(p->result) << words[0];
        EXPECT_NE(takeCaptured().find("Tramel phase-vocoder kernel"), std::string::npos) << words[0];
    }
    takeCaptured();
    // A command line with nothing but the program name also prints the intro and returns true, so
    // it is handled like a request for help.
    std::vector<const char*> only = {"tmx"};
    Globals g(0, nullptr);
    EXPECT_TRUE(leccmd(1, only.data(), &g, false));
    EXPECT_NE(takeCaptured().find("leccmd:usagehelp"), std::string::npos);
}
