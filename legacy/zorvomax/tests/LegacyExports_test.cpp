// "generatexml" and "exportdict" as a user meets them through maxhost, and the JSON writer.
#include "LegacyHost.h"

#include <maxsdk.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "ZorvoMaxReferencePages.h"

namespace legacytest {
namespace {

using Exports = LegacyHostTest;

// The home folder of the run is the test's own folder, so the page written there cannot touch a
// real home. The whole page is compared with the stored one, so a change to an attribute, method
// or text of legacy.test means updating that data file too.
TEST_F(Exports, GeneratexmlWritesTheReferencePageIntoTheHomeFolder) {
    Result r = script({"generatexml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "post legacy.test: documentation generated in " + path("legacy.test.maxref.xml") + "\n");
    EXPECT_EQ(slurp(path("legacy.test.maxref.xml")), slurp(ZORVO_TEST_DATA_DIR "/legacy.test.maxref.xml"));
}

TEST_F(Exports, ExportdictWritesTheStateAsJson) {
    // A missing folder is not made, and a device is refused as what it is.
    Result r = script({"a 0.25", "exportdict " + path("state.json"), "exportdict " + path("sub") + "/none.json",
                       "exportdict /dev/full"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The full output is compared, so the successful export to state.json must post nothing. The
    // two refusals post one line each and still leave the exit status at 0.
    EXPECT_EQ(r.out, "error legacy.test: could not create " + path("sub") + "/none.json (\"" + path("sub") +
                         "/none.json\" cannot be written: No such file or directory (the folder \"" + path("sub") +
                         "\" does not exist))\n"
                         "error legacy.test: could not create /dev/full (\"/dev/full\" is a character device, not a "
                         "file)\n");
    EXPECT_FALSE(std::filesystem::exists(path("sub")));
    // The stored file holds the default state, where a is 0.500000. The message "a 0.25" came
    // first, so those 8 characters are swapped for "0.250000", which has the same length. The
    // search text has to be present, because replace throws when find returns npos.
    std::string expected = slurp(ZORVO_TEST_DATA_DIR "/legacy.test.json");
    expected.replace(expected.find("0.500000"), 8, "0.250000");
    EXPECT_EQ(slurp(path("state.json")), expected);
}

TEST_F(Exports, ExportdictAsksForAFileWithoutArgument) {
    // Each ":dialog" line sets the answer for the exportdict that follows it: a path, then a
    // cancel. A number is no path. The test pins the file of the first answer and a normal exit;
    // the console text is left open.
    Result r = script({":dialog " + path("chosen.json"), "exportdict", ":dialog cancel", "exportdict", "exportdict 3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(path("chosen.json")), slurp(ZORVO_TEST_DATA_DIR "/legacy.test.json"));
}

TEST(JsonText, AtomListsAndFiles) {
    t_atom atoms[3];
    atom_setlong(&atoms[0], 1);
    atom_setlong(&atoms[1], 2);
    atom_setlong(&atoms[2], 3);
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(3, atoms), "[ 1, 2, 3 ]");
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(1, atoms), "1");
    // No atoms give an empty text rather than "[ ]". The dictionary writer turns such an entry
    // into null, as the "empty" key below shows.
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(0, atoms), "");
    atom_setsym(&atoms[0], gensym("a"));
    atom_setsym(&atoms[1], gensym("b"));
    // A closing bracket directly follows a final string, while a final number or null has a space
    // before it. Readers of JSON accept both, but the exact text is pinned here.
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(2, atoms), "[ \"a\", \"b\"]");
    atom_setsym(&atoms[0], gensym("say \"hi\"\\\n"));
    // 0.0 / 0.0 is NaN and stays NaN through the product and the sum, so the atom holds NaN, for
    // which JSON has no number.
    atom_setfloat(&atoms[1], 0.0 / 0.0 * 0.0 + __builtin_inf());
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(2, atoms), "[ \"say \\\"hi\\\"\\\\\\u000a\", null ]");
    atom_setfloat(&atoms[0], 0.5);
    EXPECT_EQ(legacy::zorvomax_atoms_to_json(1, atoms), "0.500000");

    // Six decimals where they read back as the value (the attributes keep single precision),
    // else the fewest digits that do: nothing is lost.
    struct Case {
        double value;
        const char* json;
    };
    // 1.995f is about 1.99500000477 as a double, yet "1.995000" reads back as the same float, so
    // six decimals do. 1e-07f would become 0.000000 and 0.1234567f would become 0.123457, so they
    // need the shortest form. 1.23456789012 is no single precision value and keeps its twelve
    // digits.
    for (const Case& c : {Case{double(1.995f), "1.995000"}, Case{double(1e-07f), "1e-07"},
                          Case{double(0.1234567f), "0.1234567"}, Case{double(-4.9e-07f), "-4.9e-07"},
                          Case{double(3e9f), "3000000000.000000"}, Case{0.1, "0.100000"},
                          Case{1.23456789012, "1.23456789012"}, Case{double(1e-30f), "1e-30"}}) {
        atom_setfloat(&atoms[0], c.value);
        EXPECT_EQ(legacy::zorvomax_atoms_to_json(1, atoms), c.json) << c.value;
    }
}

class JsonFiles : public LegacyHostTest {};

TEST_F(JsonFiles, TheFourLineExampleAndEntriesThatAreNoAtoms) {
    t_dictionary* d = dictionary_new();
    dictionary_appendfloat(d, gensym("a"), 0.5);
    t_atom two[2];
    atom_setlong(&two[0], 1);
    atom_setlong(&two[1], 2);
    dictionary_appendatoms(d, gensym("b"), 2, two);
    ASSERT_TRUE(legacy::DictionaryToJson(nullptr, d, path("example.json").c_str()));
    // Entries keep the order in which they were appended. The ", " stands before the line break of
    // each entry but the last, and a list of two atoms becomes an array.
    EXPECT_EQ(slurp(path("example.json")), "{\n    \"a\" : 0.500000, \n    \"b\" : [ 1, 2 ]\n}\n");

    dictionary_appendatoms(d, gensym("empty \"key\""), 0, nullptr);
    t_atomarray* array = atomarray_new(2, two);
    dictionary_appendatomarray(d, gensym("array"), array);
    ASSERT_TRUE(legacy::DictionaryToJson(nullptr, d, path("odd.json").c_str()));
    EXPECT_EQ(slurp(path("odd.json")),
              "{\n    \"a\" : 0.500000, \n    \"b\" : [ 1, 2 ], \n    \"empty \\\"key\\\"\" : null, \n"
              "    \"array\" : [ 1, 2 ]\n}\n");
    object_free(array);
    object_free(d);
}

}  // namespace
}  // namespace legacytest
