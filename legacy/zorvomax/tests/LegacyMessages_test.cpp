// The common messages of an older external as a user sends them through maxhost: dump,
// postattributes, reset, version, dumpdict, recallpreset (the flat state of setvalueof), with
// wrong atom types and counts, non-finite and huge numbers; the object keeps working after each.
#include "LegacyHost.h"

#include <maxsdk.h>
#include <maxsdk_host.h>

#include <fstream>
#include <string>
#include <vector>

namespace legacytest {
namespace {

using Messages = LegacyHostTest;

// The dump of an untouched object: one list in which a comma symbol closes each attribute, the
// last one included. It also fixes the defaults a 0.5, b 1 2 3 and c foo, on which the tests below
// rely.
constexpr const char* kDefaultDump = "outlet 0: list a 0.5 \",\" b 1 2 3 \",\" c foo \",\"\n";

TEST_F(Messages, DumpSendsThePublicAttributesInAlphabeticalOrder) {
    // "hidden" is invisible, "secret" private to the user, the documentation attributes both:
    // none of them is dumped.
    Result r = script({"dump", "dump b", "dump b trailing atoms", "dump hidden"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kDefaultDump) +
                         "outlet 0: b 1 2 3\n"
                         "outlet 0: b 1 2 3\n"
                         "outlet 0: hidden 7\n");  // invisible, yet asked by name
}

TEST_F(Messages, WrongArgumentsArePostedWithTheirConsoleText) {
    // The first group fails on the form of the arguments: a number where a name belongs, or two
    // names. The zz group has the right form but names no attribute, and gets another text. The
    // closing dump proves that none of these messages changed the state.
    Result r = script({"dump 2 0.25 foo 1.", "postattributes a b", "postattributes 3", "reset a b",
                       "reset 1.5", "dump zz", "postattributes zz", "reset zz", "dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(
                         "error legacy.test: invalid message : dump 2 0.25 foo 1. \n"
                         "error legacy.test: invalid message : postattributes a b \n"
                         "error legacy.test: invalid message : postattributes 3 \n"
                         "error legacy.test: invalid message : reset a b \n"
                         "error legacy.test: invalid message : reset 1.5 \n"
                         "error legacy.test: no attribute zz\n"
                         "error legacy.test: no attribute zz\n"
                         "error legacy.test: no attribute zz\n") +
                         kDefaultDump);
}

TEST_F(Messages, PostattributesPostsEveryPublicAttribute) {
    // The box sets a and c, so the posted values are current ones and not defaults. The count is 3
    // because hidden and private attributes are left out. Asking for one name posts its line
    // without the count.
    Result r = script({"postattributes", "postattributes c"}, {"@a", "0.25", "@c", "bar"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "post legacy.test: found 3 attributes\n"
              "post legacy.test: a : 0.25 \n"
              "post legacy.test: b : 1 2 3 \n"
              "post legacy.test: c : bar \n"
              "post legacy.test: c : bar \n");
}

TEST_F(Messages, ResetRestoresDefaultsButKeepsDontresetAttributes) {
    // The first reset brings a and b back to 0.5 and 1 2 3 but leaves c at bar. Then b is changed
    // again and reset by name. "reset c" is accepted silently and still keeps bar, so naming an
    // attribute does not override its dontreset mark.
    Result r = script({"a 3", "b 7 8 9", "c bar", "reset", "dump", "b 4 4 4", "reset b", "reset c", "dump",
                       "reset secret"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "outlet 0: list a 0.5 \",\" b 1 2 3 \",\" c bar \",\"\n"
              "outlet 0: list a 0.5 \",\" b 1 2 3 \",\" c bar \",\"\n"
              "warn legacy.test: attribute secret doesnt have a default value\n");
}

TEST_F(Messages, VersionAndDumpdict) {
    Result r = script({"version", "dumpdict", "dumpdict 1 2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The version line is compared word for word, build date included, so it has to be edited here
    // whenever that text changes. Arguments to dumpdict make no difference to its answer.
    EXPECT_EQ(r.out,
              "post legacy.test: Version 4.7.6 (Build Dec 17 2026) (32 bits float)\n"
              "warn legacy.test: the dumpdict message requires Max 6\n"
              "warn legacy.test: the dumpdict message requires Max 6\n");
}

TEST_F(Messages, RecallpresetAppliesTheFlatStateOrChangesNothing) {
    // The flat state is the values without names: one for a, three for b and one for c, five atoms
    // in all. With 4 or 6 atoms the values could not be matched to attributes, so nothing is
    // stored. An empty recallpreset changes nothing and posts nothing.
    Result r = script({"recallpreset 1.5 4 5 6 baz", "dump", "recallpreset 1 2 3 4", "recallpreset 1 2 3 4 5 6",
                       "dump", "recallpreset", "dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string changed = "outlet 0: list a 1.5 \",\" b 4 5 6 \",\" c baz \",\"\n";
    EXPECT_EQ(r.out, changed +
                         "error legacy.test: setvalueof error (received 4 atoms. 5 atoms were expected)\n"
                         "error legacy.test: setvalueof error (received 6 atoms. 5 atoms were expected)\n" +
                         changed + changed);
}

TEST_F(Messages, FloatsPassThroughSinglePrecisionAndClipFiltersApply) {
    // Huge numbers are clipped by the attributes' own filters; a symbol where a long is expected
    // is refused for that attribute and the next ones are still set.
    Result r = script({"recallpreset 0.1 -5 50 500 x", "dump", "recallpreset 1e30 1 2 3 y", "dump a",
                       "recallpreset 2 oops 2 2 z", "dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 0.1 comes back as 0.10000000149011612, the nearest float shown as a double. For b, -5 50 500
    // is clipped to 0 50 100, and 1e30 for a becomes 10. In the last recall "oops" spoils b as a
    // whole, which keeps the 1 2 3 of the recall before it, while a and c take their new values.
    EXPECT_EQ(r.out,
              "outlet 0: list a 0.10000000149011612 \",\" b 0 50 100 \",\" c x \",\"\n"
              "outlet 0: a 10.\n"
              "error legacy.test: attribute \"b\" takes numbers\n"
              "error legacy.test: MAX_ERR_GENERIC in object_attr_setvalueof b\n"
              "outlet 0: list a 2. \",\" b 1 2 3 \",\" c z \",\"\n");
}

TEST_F(Messages, TheObjectKeepsWorkingAfterBadInput) {
    // The box sets a to 2, a value other than its default 0.5. A dump that still shows 2 proves
    // that neither nan nor inf was stored and that no reset happened. What the short "b 1" leaves
    // in b is not pinned, hence the search for a part of the output.
    Result r = script({"a nan", "a inf", "b 1", "reset 1 2 3", "recallpreset foo", "dump"}, {"@a", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 0: list a 2. \",\" b")) << r.out;
}

TEST_F(Messages, TheFourHundredCommonSymbolsInOrder) {
    Result r = script({"symbols"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<t_atom> expected;
    std::ifstream file(ZORVO_SOURCE_DIR "/legacy/zorvomax/testdata/common_symbols.txt");
    std::string text = "outlet 0: symbols";
    // The file holds one symbol per line, in the order of the table. Each is formatted by the
    // host's own function, so quoting and escapes agree with the real output. The result is one
    // long line, and a symbol that is added, removed or moved makes the comparison fail.
    for (std::string line; std::getline(file, line);) {
        t_atom a;
        atom_setsym(&a, gensym(line.c_str()));
        text += ' ';
        text += maxsdk::host::formatAtom(a);
    }
    EXPECT_EQ(r.out, text + "\n");
}

}  // namespace
}  // namespace legacytest
