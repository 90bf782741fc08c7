/*
 * Runs the atom helpers against the SDK's test host: lists are written as text and parsed into
 * atoms, and console output is collected in a string. The fixture starts each test with an
 * initialised symbol table and an empty collection of lines.
 */
#include "ZorvoMaxAtoms.h"

#include <maxsdk_host.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MaxCommonSymbols.h"

namespace legacy {
namespace {

// The spelling decides the atom type: "2" becomes a long and "1." a float, which the cases below
// depend on. The parser's error text is dropped.
std::vector<t_atom> atoms(const char* text) {
    std::vector<t_atom> result;
    std::string error;
    maxsdk::host::parseText(text, result, error);
    return result;
}

class LegacyAtoms : public ::testing::Test {
protected:
    void SetUp() override {
        maxsdk::host::configure({});
        zorvomax_common_symbols_init();
        maxsdk::host::setLineSink([this](std::string_view line) { lines += std::string(line) + "\n"; });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { maxsdk::host::setLineSink(nullptr); }
    std::string lines;
};

// Each case pairs letters with a list. "foo 1. x" passes "sn" only without exact because of its
// third atom, and "2" fails "f" because a long isn't taken for a float.
TEST_F(LegacyAtoms, TypeChecks) {
    struct Case {
        const char* types;
        const char* list;
        long exact;
        bool pass;
    } cases[] = {
        {"sn", "foo 1.5", 1, true},   {"sn", "foo 2", 1, true},        {"sn", "foo", 0, false},
        {"sn", "foo 1. x", 0, true},  {"sn", "foo 1. x", 1, false},    {"f", "2", 1, false},
        {"il", "1 2", 1, true},       {"s", "1", 0, false},            {"x", "1", 0, false},
        {"", "", 1, true},            {"", "a", 0, true},              {"nn", "1", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<t_atom> list = atoms(c.list);
        EXPECT_EQ(zorvomax_check_atoms(c.types, list.data(), long(list.size()), c.exact), c.pass)
            << c.types << " / " << c.list << " / " << c.exact;
    }
    EXPECT_FALSE(zorvomax_check_atoms(nullptr, nullptr, 0, 1));
    EXPECT_FALSE(zorvomax_check_atoms("f", nullptr, 1, 1));
}

TEST_F(LegacyAtoms, ReadingNumbersAndTruth) {
    // One atom of each kind that matters: nonzero and zero long, nonzero and zero float, and a
    // symbol, which is neither a number nor true.
    std::vector<t_atom> list = atoms("3 0 2.5 0. foo");
    EXPECT_EQ(zorvomax_atom_getnumber(&list[0], -1.0f), 3.0f);
    EXPECT_EQ(zorvomax_atom_getnumber(&list[2], -1.0f), 2.5f);
    EXPECT_EQ(zorvomax_atom_getnumber(&list[4], -1.0f), -1.0f);
    EXPECT_TRUE(zorvomax_atom_istrue(&list[0]));
    EXPECT_FALSE(zorvomax_atom_istrue(&list[1]));
    EXPECT_TRUE(zorvomax_atom_istrue(&list[2]));
    EXPECT_FALSE(zorvomax_atom_istrue(&list[3]));
    EXPECT_FALSE(zorvomax_atom_istrue(&list[4]));
    EXPECT_EQ(zorvomax_atom_getbool(&list[0]), 1);
    EXPECT_EQ(zorvomax_atom_getbool(&list[2]), 1);
    EXPECT_EQ(zorvomax_atom_getbool(&list[4]), 0);
    // Filled with 9 so that a slot the call doesn't write can be told from one set to 0.
    float values[4] = {9, 9, 9, 9};
    zorvomax_atom_getfloat_array(3, list.data(), 4, values);
    EXPECT_EQ(values[0], 3.0f);
    EXPECT_EQ(values[2], 2.5f);
    EXPECT_EQ(values[3], 9.0f);  // beyond the list: untouched
}

TEST_F(LegacyAtoms, ConsoleTexts) {
    std::vector<t_atom> list = atoms("2 0.25 foo 1.");
    EXPECT_EQ(zorvomax_atoms_to_text(long(list.size()), list.data()), "2 0.25 foo 1. ");
    EXPECT_EQ(zorvomax_atoms_to_text(0, nullptr), "");
    // Beyond "%g"'s plain range the exponent form, never hundreds of digits or a lost value.
    t_atom special[7];
    atom_setfloat(&special[0], std::numeric_limits<double>::quiet_NaN());
    atom_setfloat(&special[1], -std::numeric_limits<double>::infinity());
    atom_setfloat(&special[2], 1e20);
    // Needs atoms that store doubles; in a float this value would become infinite.
    atom_setfloat(&special[3], -1e308);
    atom_setfloat(&special[4], 1e-7);
    atom_setfloat(&special[5], 999999.0);
    // The edges of the plain range: the largest whole number and the power of ten that "%g" still
    // writes without an exponent.
    atom_setfloat(&special[6], 0.0001);
    EXPECT_EQ(zorvomax_atoms_to_text(7, special), "nan -inf 1e+20 -1e+308 1e-07 999999. 0.0001 ");
    EXPECT_EQ(zorvomax_trim_trailing_zeros("10.000"), "10.");
    EXPECT_EQ(zorvomax_trim_trailing_zeros("000"), "");

    zorvomax_error_with_atoms(nullptr, 0, nullptr, "invalid message : dump");
    zorvomax_error_with_atoms(nullptr, long(list.size()), list.data(), "bad");
    zorvomax_post_attribute(nullptr, 1, list.data(), "n");
    const float floats[2] = {0.5f, -2.0f};
    zorvomax_post_floats(nullptr, floats, 2, "gains");
    // Posts nothing, so "none" must not show up in the collected lines.
    zorvomax_post_floats(nullptr, floats, 0, "none");
    // The blank ahead of each line end comes from the atom text, or from the format when there are
    // no atoms.
    EXPECT_EQ(lines,
              "error : invalid message : dump \n"
              "error : bad 2 0.25 foo 1. \n"
              "post : n : 2 \n"
              "post : gains : 0.5 -2. \n");
}

// Literal codes instead of the SDK's names pin the numbers themselves; -5 and 1 lie on either side
// of the known range and reach the default.
TEST_F(LegacyAtoms, ErrorNames) {
    EXPECT_STREQ(zorvomax_max_err_name(0), "MAX_ERR_NONE");
    EXPECT_STREQ(zorvomax_max_err_name(-1), "MAX_ERR_GENERIC");
    EXPECT_STREQ(zorvomax_max_err_name(-2), "MAX_ERR_INVALID_PTR");
    EXPECT_STREQ(zorvomax_max_err_name(-3), "MAX_ERR_DUPLICATE");
    EXPECT_STREQ(zorvomax_max_err_name(-4), "MAX_ERR_OUT_OF_MEM");
    EXPECT_STREQ(zorvomax_max_err_name(-5), "unknown MAX_ERR");
    EXPECT_STREQ(zorvomax_max_err_name(1), "unknown MAX_ERR");
}

// The fifth atom lifts the capacity from 4 to 6. Four more make 9, and one further step, 6 + 3,
// fits them exactly. The last float then forces another growth, and the printed list shows that
// the earlier atoms kept their order.
TEST_F(LegacyAtoms, AtomListGrowsByHalfItsCapacity) {
    zorvomax::AtomList list(4);
    for (int i = 0; i < 4; ++i) list.AppendLong(i);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.AppendSymbol(gensym("s"));
    EXPECT_EQ(list.GetCapacity(), 6);
    std::vector<t_atom> more = atoms("1 2 3 4");
    list.Append(long(more.size()), more.data());
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetCapacity(), 9);
    list.AppendFloat(0.5);
    EXPECT_EQ(maxsdk::host::formatAtoms(list.GetCount(), list.GetAtoms()), "0 1 2 3 s 1 2 3 4 0.5");
}

}  // namespace
}  // namespace legacy
