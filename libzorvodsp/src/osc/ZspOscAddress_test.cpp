/*
 * Pins down how an address text is split into parts, which characters and brackets are refused,
 * and how patterns are matched, edited and read back. Most tests run a table of cases through one
 * loop and print the input of a failing case. matchOscPattern compares a single part with a single
 * part, while Matches, StartsWith and EndsWith work on whole addresses and combine such results or
 * compare texts. Refused input throws, and CatchException turns the exception into a value, so a
 * table can simply hold the expected message.
 */
#include "osc/ZspOscAddress.h"

#include "osc/ZspOscPatternMatcher.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using zsp::OscAddress;
using zsp::OscAddressPattern;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

// Copies the parts into standard strings, so a whole address can be compared with a brace list. It
// is a template because OscAddress and OscAddressPattern are both checked through it.
template <typename Address>
std::vector<std::string> Parts(Address const& address)
{
    std::vector<std::string> parts;
    for (unsigned long i = 0; i < address.GetNumPatterns(); ++i)
        parts.push_back(address.GetPattern(i).GetStdString());
    return parts;
}

using Parts_t = std::vector<std::string>;

} // namespace

// Parts and text are normalised by different rules, so the text cannot always be rebuilt from the
// parts. Empty parts inside are dropped from the parts but stay in the text: "/a//b" has the parts
// "a" and "b" and keeps both slashes. Trailing slashes are dropped from the text but leave one
// empty last part, however many there are: "/a/b///" gives "a", "b", "" and the text "/a/b".
TEST(OscAddress, Parsing)
{
    struct Case
    {
        char const* input;
        Parts_t parts;
        char const* text;
    };
    // The first character is skipped without being checked for '/', which is why "abc" yields the
    // part "bc" while its text stays "abc".
    Case const cases[] = {
        {"/", {}, "/"},
        {"/a/", {"a", ""}, "/a"},
        {"/a//b", {"a", "b"}, "/a//b"},
        {"", {}, ""},
        {"abc", {"bc"}, "abc"},
        {"/source/3/xyz", {"source", "3", "xyz"}, "/source/3/xyz"},
        {"/a/b///", {"a", "b", ""}, "/a/b"},
    };
    for (Case const& c : cases)
    {
        OscAddress const address(c.input);
        EXPECT_EQ(Parts(address), c.parts) << c.input;
        EXPECT_EQ(address.ToString(), c.text) << c.input;
        // The hash is that of the normalised text, not of the input: "/a/" must hash like "/a".
        EXPECT_EQ(address.GetHash(), zsp::HashedString::Hash(c.text));
        OscAddressPattern const pattern(c.input);
        EXPECT_EQ(Parts(pattern), c.parts) << c.input;
        EXPECT_EQ(pattern.ToString(), c.text) << c.input;
        EXPECT_FALSE(pattern.HasWildcards());
    }
    // "/" and "" both have no parts; only the text tells the root from the empty address.
    EXPECT_TRUE(OscAddress("/").IsRoot());
    EXPECT_FALSE(OscAddress("").IsRoot());
    // Equality follows the text, not the parts: "/a/b/" carries an extra empty part and is still
    // equal to "/a/b".
    EXPECT_EQ(OscAddress("/a/b"), OscAddress(String("/a/b/")));
    EXPECT_EQ(OscAddress("/a/b").GetLastPattern(), "b");
    // With no parts at all, the last part reads as an empty text instead of failing.
    EXPECT_EQ(OscAddress("/").GetLastPattern(), "");
}

// The flag selects the class under test, because a pattern accepts wildcard characters that an
// address refuses: "/a*" appears once for each. The message quotes the first refused character as
// a whole UTF-8 character, so the two bytes C3 A9 are reported together, while a lone continuation
// byte A9 is reported by itself.
TEST(OscAddress, RefusedCharacters)
{
    struct Case
    {
        char const* input;
        bool pattern;
        char const* error; // null: accepted
    };
    Case const cases[] = {
        {"/a b", false, "OSC format error: Character \" \" not allowed in address pattern \"/a b\""},
        {"/a*", false, "OSC format error: Character \"*\" not allowed in address pattern \"/a*\""},
        {"/a*", true, nullptr},
        {"/a/{b,c}", false, "OSC format error: Character \"{\" not allowed in address pattern \"/a/{b,c}\""},
        {"/a#", true, "OSC format error: Character \"#\" not allowed in address pattern \"/a#\""},
        {"/x/a b", true, "OSC format error: Character \" \" not allowed in address pattern \"/x/a b\""},
        {"/a\tb", true, "OSC format error: Character \"\t\" not allowed in address pattern \"/a\tb\""},
        {"/caf\xC3\xA9", false, "OSC format error: Character \"\xC3\xA9\" not allowed in address pattern \"/caf\xC3\xA9\""},
        {"/a\x7F", true, "OSC format error: Character \"\x7F\" not allowed in address pattern \"/a\x7F\""},
        {"/stray\xA9", true, "OSC format error: Character \"\xA9\" not allowed in address pattern \"/stray\xA9\""},
        {"/hoa-order/~!$%&()+.:;<=>@^_`|", false, nullptr},
        {"#bundle", false, nullptr}, // the first character is never examined
        {"/\"q\"", false, nullptr},
    };
    for (Case const& c : cases)
    {
        auto const thrown = CatchException([&] {
            if (c.pattern)
                OscAddressPattern{c.input};
            else
                OscAddress{c.input};
        });
        // A null expectation means the input must be accepted; the loop moves on here because the
        // text comparison below needs a real message.
        if (c.error == nullptr)
        {
            EXPECT_FALSE(thrown.thrown) << c.input << ": " << thrown.text;
            continue;
        }
        EXPECT_TRUE(thrown.thrown) << c.input;
        EXPECT_EQ(thrown.text, c.error);
        EXPECT_EQ(thrown.file, "ZspOscAddress");
    }
}

// These checks run when a pattern is built and look at which characters a part holds, not at
// whether it makes sense to the matcher. A ',' needs curly brackets and a part with square
// brackets may hold one '-', yet a '-' without brackets is plain text, as in "/hoa-order".
TEST(OscAddressPattern, BracketChecks)
{
    struct Case
    {
        char const* input;
        char const* error; // null: accepted
    };
    Case const cases[] = {
        {"/source/[1-16]", nullptr},
        {"/a/[!a-c]", nullptr},
        {"/source/{1,2,3}", nullptr},
        {"/speaker/{left,right}", nullptr},
        {"/hoa-order", nullptr},
        {"/a/]b[", nullptr}, // only presence counts, not order
        {"/a/[b", "OSC format error: missing ']'"},
        {"/a/b]", "OSC format error: missing '['"},
        {"/a/{b", "OSC format error: missing '}'"},
        {"/a/b}", "OSC format error: missing '{'"},
        {"/a,b", "OSC format error: anormal ','"},
        {"/x/[1-2-3]", "OSC format error: too many '-'"},
        {"/x/[1,2]", "OSC format error: use curly brackets for ',' separator"},
        {"/x/{1-3}", "OSC format error: use square brackets for '-' separator"},
        {"/ok/[a]/b,c", "OSC format error: anormal ','"}, // the checks are per part
        {"/a b/[c", "OSC format error: Character \" \" not allowed in address pattern \"/a b/[c\""},
        {"/[c/a b", "OSC format error: missing ']'"}, // part by part: characters, then brackets
    };
    for (Case const& c : cases)
    {
        auto const thrown = CatchException([&] { OscAddressPattern{c.input}; });
        if (c.error == nullptr)
        {
            EXPECT_FALSE(thrown.thrown) << c.input << ": " << thrown.text;
            continue;
        }
        EXPECT_EQ(thrown.text, c.error) << c.input;
        EXPECT_EQ(thrown.file, "ZspOscAddress");
    }
    EXPECT_TRUE(OscAddressPattern("/a/[bc]").HasWildcards());
    EXPECT_TRUE(OscAddressPattern("/a?").HasWildcards());
    EXPECT_FALSE(OscAddressPattern(OscAddress("/a/b")).HasWildcards());
}

// One pattern part against one address part.
TEST(OscAddressPattern, PartMatchingTable)
{
    // Sets and alternatives are tried with backtracking: for "{a,ab}c" against "abc", taking "a"
    // leaves "bc" for "c" and fails, then "ab" leaves "c" and succeeds. In "[a-c-e]" the letter
    // 'd' lies outside a-c and still matches, so the end of one range also opens the next.
    struct Case
    {
        char const* pattern;
        char const* address;
        bool matches;
    };
    // A part made only of digits is an index and is compared as a number where the other side is a
    // bracketed list or range of numbers. "[1-16]" therefore accepts "10", "[0-9]" refuses it
    // because 10 is above 9, and "[12]" means twelve, not '1' or '2'. The huge upper bound
    // saturates at 2147483647, so that index is still inside the range.
    Case const cases[] = {
        // literals, '?' and '*'
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*", "a", true},
        {"a**", "a", false}, // '*' at the end of the text succeeds only as the last character
        {"**", "x", true},
        {"*", "", true},
        {"*b", "", false},
        {"*", "anything", true},
        {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},
        {"*x*y", "axbxcy", true},
        // character sets
        {"[bc]", "b", true},
        {"[bc]", "bc", false},
        {"[!a]", "a", false},
        {"[!a]", "b", true},
        {"[]x", "x", true},    // an empty set is skipped
        {"[!]x", "x", true},
        {"[!!]", "!", false}, // the second '!' is a member
        {"[!!]", "a", true},
        {"[a!]", "!", true},
        {"[a-e]", "c", true},
        {"[a-e]", "e", true},
        {"[a-e]", "f", false},
        {"[e-a]", "c", false}, // a descending range adds nothing between its ends
        {"[e-a]", "a", true},
        {"[e-a]", "e", true},
        {"[a-]", "-", true},
        {"[-]", "-", true},
        {"[-5]", "5", false},  // a range may not open the set
        {"[-5]", "-", false},
        {"[a-}]", "b", false}, // a range ending in '}' fails
        {"[a-c-e]", "d", true},
        {"[ab", "a", false},   // no closing bracket
        {"[", "a", false},
        {"x[]", "x", true},
        {"x[a]", "x", false},
        {"x[a-z]", "x", false},
        // alternatives
        {"{left,right}", "right", true},
        {"{left,right}", "center", false},
        {"{a,ab}c", "abc", true}, // the second alternative, after the first fails
        {"{,x}y", "y", true},     // empty alternatives are allowed
        {"{*}", "*", true},       // wildcards inside braces are literal
        {"{*}", "a", false},
        {"{a,b", "a", false},
        {"pre{1,2}post", "pre2post", true},
        {"{\xC3\xA9t\xC3\xA9,x}", "\xC3\xA9t\xC3\xA9", true},
        // index parts
        {"[1-16]", "10", true},
        {"[1-16]", "17", false},
        {"[5-2]", "3", false},   // no swapping
        {"[7]", "7", true},
        {"[7]", "8", false},
        {"[12]", "1", false},    // numeric, not a set of digits
        {"{1,3,5}", "3", true},
        {"{1,3,5}", "4", false},
        {"{12}", "12", true},
        {"{1,x}", "1", true},    // not all digits: the general matcher decides
        {"{1,x}", "x", true},
        {"1?", "57", true},      // any index matches '*' and '?'
        {"2*", "13", true},
        {"[!1]", "2", true},
        {"[!1]", "1", false},
        {"[1-3]x", "2", false},  // not enclosed: the general matcher reads a set
        {"[0-9]", "10", false},
        {"10", "[1-16]", true},  // either side may be the index
        {"[1-99999999999]", "2147483647", true}, // bounds saturate like integer reading
    };
    // Calling the part matcher directly bypasses the checks of the constructor. Parts such as
    // "[ab" or "{a,b", which OscAddressPattern refuses with an exception, must simply not match
    // here.
    for (Case const& c : cases)
        EXPECT_EQ(OscAddressPattern::matchOscPattern(String(c.pattern), String(c.address)), c.matches)
            << '\'' << c.pattern << "' vs '" << c.address << '\'';
}

TEST(OscAddressPattern, WholeAddressMatching)
{
    struct Case
    {
        char const* pattern;
        char const* address;
        bool matches;
    };
    Case const cases[] = {
        {"/source/[1-16]/xyz", "/source/12/xyz", true},
        {"/source/[1-16]/xyz", "/source/17/xyz", false},
        {"/source/*/xyz", "/source/3/xyz", true},
        {"/source/{1,3}/xyz", "/source/3/xyz", true},
        {"/a/[bc]", "/a/b", true},
        {"/a/[bc]", "/a/bc", false},
        {"/a/*", "/a/b/c", false}, // with wildcards the part counts must agree
        {"/*", "/", false},
        {"/a/b", "/a/b", true},
        {"/a/b/", "/a/b", true}, // the same text once trailing '/' are dropped
        {"/a/b", "/a/c", false},
        {"/", "/", true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(OscAddressPattern(c.pattern).Matches(OscAddress(c.address)), c.matches)
            << c.pattern << " vs " << c.address;
}

TEST(OscAddressPattern, StartsWithAndEndsWith)
{
    struct Case
    {
        char const* pattern;
        char const* address;
        bool startsWith;
        bool endsWith;
    };
    Case const cases[] = {
        {"/a/b", "/a", true, false},
        {"/a", "/a/b", true, false},  // without wildcards a shorter pattern passes too
        {"/*", "/a/b", false, false}, // with wildcards it does not
        {"/*/b", "/a", true, false},
        {"/a/b", "/b", false, true},
        {"/b", "/a/b", false, true},
        {"/x/*/y", "/y", false, true},
        {"/x/*/y", "/q/y", false, true},
        {"/source/[1-4]/xyz", "/source/3", true, false},
        {"/source/3/number", "/number", false, true},
        {"/", "/", true, true},
        {"/", "/a", false, false},
        {"/a", "/", true, true},
    };
    for (Case const& c : cases)
    {
        OscAddressPattern const pattern(c.pattern);
        OscAddress const address(c.address);
        EXPECT_EQ(pattern.StartsWith(address), c.startsWith) << c.pattern << " starts with " << c.address;
        EXPECT_EQ(pattern.EndsWith(address), c.endsWith) << c.pattern << " ends with " << c.address;
    }
}

// Each edit has to keep the parts, the text, the hash and the wildcard state in step, as if the
// result had been parsed afresh.
TEST(OscAddressPattern, Editing)
{
    OscAddressPattern pattern("/a/b/c");
    pattern.TrimFirstPattern();
    EXPECT_EQ(pattern.ToString(), "/b/c");
    EXPECT_EQ(Parts(pattern), (Parts_t{"b", "c"}));
    // A hash left over from "/a/b/c" would make the trimmed pattern differ from the same address
    // parsed directly.
    EXPECT_EQ(pattern.GetHash(), OscAddressPattern("/b/c").GetHash());

    // Removing the only part yields the root "/", not an empty text.
    OscAddressPattern single("/a");
    single.TrimFirstPattern();
    EXPECT_EQ(single.ToString(), "/");
    EXPECT_TRUE(single.IsRoot());
    single.TrimFirstPattern(); // the root stays
    EXPECT_EQ(single.ToString(), "/");

    OscAddressPattern wild("/source/*/xyz");
    wild.TrimFirstPattern();
    EXPECT_TRUE(wild.HasWildcards());
    wild.TrimFirstPattern();
    EXPECT_FALSE(wild.HasWildcards());
    EXPECT_EQ(wild.ToString(), "/xyz");

    OscAddressPattern xyz("/xyz");
    xyz.Prepend(OscAddress("/source/3"));
    EXPECT_EQ(xyz.ToString(), "/source/3/xyz");
    EXPECT_EQ(Parts(xyz), (Parts_t{"source", "3", "xyz"}));
    EXPECT_TRUE(xyz.Matches(OscAddress("/source/3/xyz")));
    // Prepending the root adds nothing, not even a doubled '/'.
    xyz.Prepend(OscAddress("/"));
    EXPECT_EQ(xyz.ToString(), "/source/3/xyz");

    // Onto the root, the prefix becomes the whole address: "/dsp", without a trailing '/' or an
    // empty part.
    OscAddressPattern root("/");
    root.Prepend(OscAddress("/dsp"));
    EXPECT_EQ(root.ToString(), "/dsp");
    EXPECT_EQ(Parts(root), (Parts_t{"dsp"}));

    OscAddressPattern documented("/xyz");
    // The String overload takes pattern text, so the brackets are allowed here, while an
    // OscAddress would refuse them. The wildcard state must turn on with the new part.
    documented.Prepend(String("/source/[index]"));
    EXPECT_EQ(documented.ToString(), "/source/[index]/xyz");
    EXPECT_TRUE(documented.HasWildcards());
    documented.Prepend(String("/"));
    EXPECT_EQ(documented.ToString(), "/source/[index]/xyz");
    // A refused prefix must leave the pattern exactly as it was, so the prefix has to be checked
    // before anything is changed.
    auto const thrown = CatchException([&] { documented.Prepend(String("/a b")); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(documented.ToString(), "/source/[index]/xyz");
}

// A part's text read from the whole text is the pooled part itself; texts that are not the
// parts joined (empty parts dropped, a trailing '/', no leading '/') are left to the pool.
TEST(OscAddressPattern, PartTextsReadFromTheText)
{
    struct Case
    {
        char const* input;
        bool fromText;
    };
    // The flag is true when the text is exactly each part with a '/' before it. In "/a//b" the
    // part "b" starts one character later than the lengths of the parts suggest, and in "/a/" the
    // last part is empty while the text is only "/a". "/" has no parts, so only the index check
    // after the inner loop applies to it.
    Case const cases[] = {{"/source/12/aed", true}, {"/source/*/xyz", true}, {"/a", true},
                          {"/s[op]*/{1,2}/x", true}, {"/", false}, {"/a/", false},
                          {"/a//b", false}, {"abc", false}, {"/a/b///", false}};
    std::vector<OscAddressPattern> patterns;
    for (Case const& c : cases)
        patterns.emplace_back(c.input);
    // Edited patterns are added after the table cases, since reading parts from the text must
    // still find the right positions once the text has been shortened or extended. The list and
    // the vector copy them, so copies are covered too.
    OscAddressPattern trimmed("/source/3/xyz");
    trimmed.TrimFirstPattern();
    OscAddressPattern prepended("/xyz");
    prepended.Prepend(OscAddress("/source/3"));
    for (OscAddressPattern const& pattern : {trimmed, prepended})
        patterns.push_back(pattern);
    for (std::size_t k = 0; k < patterns.size(); ++k)
    {
        OscAddressPattern const& pattern = patterns[k];
        // The first entries line up with the table by index; those beyond it are the edited
        // patterns, which are expected to be readable from their text.
        bool const plain = k < std::size(cases) ? cases[k].fromText : true;
        std::string_view text;
        for (unsigned long i = 0; i < pattern.GetNumPatterns(); ++i)
        {
            bool const found = pattern.GetPatternText(i, text);
            EXPECT_EQ(found, plain) << pattern.ToString() << " part " << i;
            if (found)
            {
                EXPECT_EQ(std::string(text), pattern.GetPattern(i).GetStdString()) << pattern.ToString() << " part " << i;
            }
        }
        // The index just past the last part is refused, also for a pattern without parts.
        EXPECT_FALSE(pattern.GetPatternText(pattern.GetNumPatterns(), text));
    }
}

// Hostile parts end as "no match", never as a stack overflow or a hang.
TEST(OscPatternMatcher, HostilePartsAreBounded)
{
    std::string const stars(100000, '*');
    EXPECT_FALSE(OscAddressPattern::matchOscPattern(String(stars + "x"), String("abc")));
    // Past the recursion depth a part does not match, even one that would.
    std::string braces;
    // Each group could take one 'a', so 10000 groups would match the 10000 letters if the depth
    // were unlimited. The expected false is the price of the bound.
    for (int i = 0; i < 10000; ++i)
        braces += "{a,b}";
    EXPECT_FALSE(OscAddressPattern::matchOscPattern(String(braces), String(std::string(10000, 'a'))));

    // Thirty "*a" can be spread over 200 letters in an enormous number of ways, and none helps
    // because the text has no 'b'. The answer is false in any case; what matters is that it
    // arrives without trying them all.
    std::string exponential;
    for (int i = 0; i < 30; ++i)
        exponential += "*a";
    exponential += "*b";
    EXPECT_FALSE(OscAddressPattern::matchOscPattern(String(exponential), String(std::string(200, 'a'))));

    // Long parts without branching are matched exactly, in a loop.
    std::string const long_(200000, 'q');
    // A depth limit that counted characters would reject these two: the literal run of 200000 has
    // to be walked without using up depth, also after a leading '*' that takes the "x".
    EXPECT_TRUE(OscAddressPattern::matchOscPattern(String(long_ + "?"), String(long_ + "r")));
    EXPECT_TRUE(OscAddressPattern::matchOscPattern(String("*" + long_), String("x" + long_)));
}
