/*
 * Checks the string array and the string pair array through their public interface with
 * GoogleTest. The splitting tests run tables of rows, each pairing an input with the exact items
 * expected, and the other tests build small arrays and follow them through a sequence of edits or
 * queries. Items turns an array into a vector of standard strings, so that a whole result is
 * compared in one expectation. Later steps of the editing test depend on the state left by earlier
 * ones.
 */
#include "containers/ZspStringArray.h"
#include "containers/ZspStringPairArray.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using zsp::Case;
using zsp::String;
using zsp::StringArray;

namespace
{

// Reads through the const iterators, so each comparison made with it exercises begin, end and
// dereferencing too.
std::vector<std::string> Items(StringArray const& array)
{
    std::vector<std::string> items;
    for (String const& s : array)
        items.push_back(s.GetStdString());
    return items;
}

using Items_t = std::vector<std::string>;

} // namespace

TEST(StringArray, SplitAtText)
{
    struct Row
    {
        char const* text;
        char const* separator;
        bool keepEmpty;
        Items_t items;
    };
    // The fourth and fifth rows differ only in keepEmpty. For ", a, , b, " the separators are
    // found at 0, 3, 5 and 8; the empty segments before the first and third are skipped when
    // keepEmpty is false, while the one after the last stays in both rows.
    Row const rows[] = {
        {"a,,b", ",", true, {"a", "", "b"}},
        {"a,,b", ",", false, {"a", "b"}},
        {"a, b", ", ", false, {"a", "b"}},
        {", a, , b, ", ", ", false, {"a", "b", ""}},
        {", a, , b, ", ", ", true, {"", "a", "", "b", ""}},
        {"abc", "--", false, {"abc"}},
        {"", ",", true, {}},
        {"abc", "", true, {"abc"}}, // an empty separator does not split
    };
    for (auto const& row : rows)
        EXPECT_EQ(Items(StringArray::SplitString(String(row.text), String(row.separator), row.keepEmpty)), row.items)
            << row.text << " | " << row.separator;
}

TEST(StringArray, SplitAtCharacter)
{
    struct Row
    {
        char const* text;
        bool keepEmpty;
        Items_t items;
    };
    // With ",," and keepEmpty false, the segments before both commas are skipped and only the
    // empty rest after the second remains, hence a single empty item rather than none.
    Row const rows[] = {
        {"a,", false, {"a", ""}},      {",a", false, {"a"}},     {"a,,,b", false, {"a", "b"}},
        {"a,,,b", true, {"a", "", "", "b"}}, {",", true, {"", ""}}, {"", true, {}},
        {",,", false, {""}},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Items(StringArray::SplitString(String(row.text), ',', row.keepEmpty)), row.items) << row.text;
}

TEST(StringArray, SplitStreams)
{
    std::ostringstream empty;
    // Unlike the empty text in the tables above, an empty stream yields one empty item.
    EXPECT_EQ(Items(StringArray::SplitString(empty, ",", true)), Items_t{""});
    std::ostringstream lines;
    lines << "x\ny\n";
    // The final line break leaves an empty last item, even though blank lines elsewhere are
    // skipped.
    EXPECT_EQ(Items(StringArray::SplitNewLine(lines)), (Items_t{"x", "y", ""}));
    std::ostringstream blankLines;
    blankLines << "\n\nx";
    EXPECT_EQ(Items(StringArray::SplitNewLine(blankLines)), Items_t{"x"});
}

TEST(StringArray, SplitPreservingQuotes)
{
    struct Row
    {
        char const* text;
        char quote;
        Items_t items;
    };
    // Rows worth tracing: in ab"c d" the text touching the opening quote is dropped; in "a b"c d
    // the "c" after the closing quote starts a new word; the last quote of g" has no partner and
    // stays part of the word. Double spaces survive inside quotes and vanish outside.
    Row const rows[] = {
        {"a \"b c\"  d", '"', {"a", "\"b c\"", "d"}},
        {"ab\"c d\"", '"', {"\"c d\""}},
        {"   ", '"', {}},
        {"", '"', {}},
        {"one", '"', {"one"}},
        {"a\tb c", '"', {"a\tb", "c"}},                 // only the space separates
        {"x 'y z' \"w", '\'', {"x", "'y z'", "\"w"}},
        {"\"unterminated text", '"', {"\"unterminated", "text"}},
        {"/osc 1 \"\" 2", '"', {"/osc", "1", "\"\"", "2"}},
        {"\"a b\"c d \"e\"\"f\" g\"", '"', {"\"a b\"", "c", "d", "\"e\"", "\"f\"", "g\""}},
        {"x\"a\" \"b  c\"  'd", '"', {"\"a\"", "\"b  c\"", "'d"}},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Items(StringArray::SplitListPreservingQuotedText(String(row.text), row.quote)), row.items)
            << row.text;
    // Cut once more words than asked for are found.
    EXPECT_EQ(Items(StringArray::SplitListPreservingQuotedText(String("a \"b c\" d e f"), '"', 2)),
              (Items_t{"a", "\"b c\"", "d"}));
}

TEST(StringArray, EditingAndCopies)
{
    StringArray a(2);
    EXPECT_EQ(Items(a), (Items_t{"", ""}));
    a[0] = "x";
    a += String("Y");
    a.PushBack("  z ");
    // The copy is taken before a[0] changes, so finding "x" in it afterwards shows that the texts
    // are not shared.
    StringArray copy(a);
    a[0] = "changed";
    EXPECT_EQ(Items(copy), (Items_t{"x", "", "Y", "  z "}));
    copy = copy; // self-assignment
    EXPECT_EQ(copy.Size(), 4u);
    StringArray assigned{"p"};
    // The target holds one text and the source four, so the assignment has to grow the array as
    // well as overwrite.
    assigned = copy;
    EXPECT_EQ(Items(assigned), Items(copy));
    StringArray moved(std::move(assigned));
    EXPECT_EQ(moved.Size(), 4u);

    copy.MakeLowerCase();
    copy.RemoveLeadingAndTrailingSpacesForEachItem();
    EXPECT_EQ(Items(copy), (Items_t{"x", "", "y", "z"}));
    // The array holds four texts, so 4 is the first index out of range.
    EXPECT_FALSE(copy.Remove(4));
    EXPECT_TRUE(copy.Remove(0));
    EXPECT_EQ(Items(copy), (Items_t{"", "y", "z"}));
    // Shrinking to one and then growing to two covers both directions of Resize on an array
    // already in use.
    copy.Resize(1);
    EXPECT_EQ(Items(copy), Items_t{""});
    copy.Resize(2);
    EXPECT_EQ(copy.Size(), 2u);
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());

    // Empty texts at both ends check that the backward removal reaches the first and the last
    // index.
    StringArray blanks{"", " ", "a", "\t\n", ""};
    StringArray blanks2(blanks);
    blanks.RemoveEmptyStrings(false);
    EXPECT_EQ(Items(blanks), (Items_t{" ", "a", "\t\n"}));
    // The space and the tab with line break go as well, since both consist of white space only.
    blanks2.RemoveEmptyStrings(true);
    EXPECT_EQ(Items(blanks2), Items_t{"a"});
}

TEST(StringArray, Queries)
{
    StringArray const a{"Alpha", "beta", "gamma"};
    EXPECT_TRUE(a.Contains("beta"));
    EXPECT_FALSE(a.Contains("BETA"));
    EXPECT_TRUE(a.Contains("BETA", Case::Insensitive));
    EXPECT_EQ(a.IndexOf("alpha", Case::Insensitive), 0);
    EXPECT_EQ(a.IndexOf("delta"), -1);
    EXPECT_TRUE(a.ContainsNonWhitespaceCharactersItem());
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_FALSE((StringArray{" ", "\t"}).ContainsNonWhitespaceCharactersItem());

    EXPECT_FALSE(a != StringArray({"Alpha", "beta", "gamma"}));
    EXPECT_TRUE(a != StringArray({"alpha", "beta", "gamma"})); // case always counts
    EXPECT_TRUE(a != StringArray({"Alpha", "beta"}));

    EXPECT_EQ(a.Flattened(", "), "Alpha, beta, gamma");
    EXPECT_EQ(StringArray().Flattened(", "), "");
    // Joining gives " a b " and trimming then takes one space off each end.
    EXPECT_EQ(StringArray::Flatten(StringArray{" a", "b "}, " "), "a b");
    EXPECT_EQ(StringArray::Flatten(StringArray(), " "), "");

    // "source" occurs in the first two texts and "xyz" in the first and third, so only the first
    // has both. With case respected "XYZ" matches nothing.
    StringArray const words{"/source/1/xyz", "/source/2/aed", "/speaker/1/xyz"};
    EXPECT_EQ(Items(words.RetainItemsContainingEach(StringArray{"source", "XYZ"}, Case::Insensitive)),
              Items_t{"/source/1/xyz"});
    EXPECT_EQ(Items(words.RetainItemsContainingEach(StringArray{"source", "XYZ"}, Case::Sensitive)), Items_t{});
    // An empty word list sets no condition, so all three texts remain.
    EXPECT_EQ(words.RetainItemsContainingEach(StringArray(), Case::Sensitive).Size(), 3u);
}

TEST(StringArray, AlphabeticalIndices)
{
    auto const order = [](StringArray const& a, Case c) {
        auto const v = a.GetIndicesToSortIntoAlphabeticalOrder(c);
        return std::vector<unsigned long>(v.begin(), v.end());
    };
    // Each entry is an index into the unsorted array: "a" is at 2, "b" at 0 and "c" at 1.
    EXPECT_EQ(order(StringArray{"b", "c", "a"}, Case::Sensitive), (std::vector<unsigned long>{2, 0, 1}));
    EXPECT_EQ(order(StringArray{"x"}, Case::Sensitive), std::vector<unsigned long>{0});
    EXPECT_EQ(order(StringArray(), Case::Sensitive), std::vector<unsigned long>{});
    // Leading punctuation is ignored; folding puts "B" between "a" and "c".
    EXPECT_EQ(order(StringArray{"/c", "B", "_a"}, Case::Insensitive), (std::vector<unsigned long>{2, 1, 0}));
    // With case respected the capital "B" comes before both lower-case letters.
    EXPECT_EQ(order(StringArray{"/c", "B", "_a"}, Case::Sensitive), (std::vector<unsigned long>{1, 2, 0}));
    // Texts equal to the pivot (the first "m") go after it.
    EXPECT_EQ(order(StringArray{"m", "m", "a", "m"}, Case::Sensitive), (std::vector<unsigned long>{2, 0, 1, 3}));
    // Here the smaller text sits between equal ones, and the equal texts still come out as 0, 2,
    // 3.
    EXPECT_EQ(order(StringArray{"m", "a", "m", "m"}, Case::Sensitive), (std::vector<unsigned long>{1, 0, 2, 3}));

    StringArray many;
    // 7919 and 200 share no factor, so the remainders run through 0 to 199 once each in scattered
    // order, the same on every run.
    for (int i = 0; i < 200; ++i)
        many.PushBack(String((i * 7919) % 200));
    auto const sorted = order(many, Case::Sensitive);
    // Comparing neighbours with the sort's own comparison checks the order without listing 200
    // expected indices.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(many[sorted[i - 1]].CompareLexicographically(many[sorted[i]], Case::Sensitive), 0);
}

TEST(StringPairArray, KeysFollowTheCaseRule)
{
    zsp::StringPairArray pairs;
    EXPECT_TRUE(pairs.IsEmpty());
    pairs.Set("NAME", "first");
    // By default keys match without regard to case, so this replaces the value of "NAME" and
    // leaves that spelling in the key list.
    pairs.Set("Name", "second");
    pairs.Set("URL", "file.sofa");
    EXPECT_EQ(Items(pairs.GetAllKeys()), (Items_t{"NAME", "URL"}));
    EXPECT_EQ(Items(pairs.GetAllValues()), (Items_t{"second", "file.sofa"}));
    EXPECT_EQ(pairs.GetValue("url"), "file.sofa");
    EXPECT_EQ(pairs.GetValue("missing", "none"), "none");

    zsp::StringPairArray exact(Case::Sensitive);
    exact.Set("a", "1");
    // Under the case-sensitive rule "a" and "A" are separate keys.
    exact.Set("A", "2");
    EXPECT_EQ(exact.Size(), 2u);

    zsp::StringPairArray other;
    other.Set("name", "third");
    other.Set("Title", "t");
    // "name" matches the existing "NAME" and only changes its value, while "Title" is new and goes
    // to the end.
    pairs.AddArray(other);
    EXPECT_EQ(Items(pairs.GetAllKeys()), (Items_t{"NAME", "URL", "Title"}));
    EXPECT_EQ(pairs.GetValue("NAME"), "third");
    pairs.Clear();
    EXPECT_TRUE(pairs.IsEmpty());
}
