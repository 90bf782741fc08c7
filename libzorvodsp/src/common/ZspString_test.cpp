#include "common/ZspString.h"

#include <gtest/gtest.h>

#include <sstream>

using zsp::Case;
using zsp::CharPointer_UTF8;
using zsp::String;

namespace
{

std::vector<unsigned long> Positions(zsp::Vector<unsigned long> const& v) { return {v.begin(), v.end()}; }

} // namespace

TEST(String, ConstructionCopiesBytes)
{
    String const cafe(CharPointer_UTF8("caf\xC3\xA9"));
    EXPECT_EQ(cafe.Length(), 5u);
    EXPECT_EQ(cafe, "caf\xC3\xA9");

    char const text[] = "hello world";
    CharPointer_UTF8 const start(text);
    EXPECT_EQ(String(start, CharPointer_UTF8(text + 5)), "hello");
    EXPECT_EQ(String(start, 3ul), "hel");
    EXPECT_EQ(String(std::string_view(text, 4)), "hell");

    String s("abc");
    s = s; // self-assignment keeps the text
    EXPECT_EQ(s, "abc");
    String copy(s);
    copy.Append('d');
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(copy, "abcd");

    EXPECT_EQ(String::Empty(), "");
    EXPECT_EQ(String::NewLine(), "\n");
    EXPECT_EQ(String::Slash(), "/");
    EXPECT_EQ(&String::Empty(), &String::Empty());
    EXPECT_EQ(String::FromCharacter('x'), "x");
}

TEST(String, Comparison)
{
    EXPECT_TRUE(String("abc").IsEqual("ABC", Case::Insensitive));
    EXPECT_FALSE(String("abc").IsEqual("abcd", Case::Insensitive));
    EXPECT_FALSE(String("Ab").IsEqual("ab", Case::Sensitive));
    EXPECT_TRUE(String("Ab").IsEqual("Ab", Case::Sensitive));
    EXPECT_TRUE(String("x").IsEqual("X", static_cast<Case>(7))); // any non-zero mode folds
    // Only ASCII letters fold.
    EXPECT_FALSE(String("\xC3\x80").IsEqual("\xC3\xA0", Case::Insensitive));
    EXPECT_TRUE(String("TrUe").EqualsIgnoreCase("true"));

    EXPECT_LT(String("abc").CompareIgnoreCase("ABCD"), 0);
    EXPECT_GT(String("ABCD").CompareIgnoreCase("abc"), 0);
    EXPECT_EQ(String("AbC").CompareIgnoreCase("aBc"), 0);
    EXPECT_LT(String("a").CompareIgnoreCase("\xC3"), 0); // bytes compare unsigned

    EXPECT_GT(String("--b").CompareLexicographically("a", Case::Sensitive), 0);
    EXPECT_EQ(String("_x").CompareLexicographically("X", Case::Insensitive), 0);
    EXPECT_GT(String("/b").CompareLexicographically("a", Case::Sensitive), 0);
    EXPECT_NE(String("_x").CompareLexicographically("X", Case::Sensitive), 0);
    EXPECT_EQ(String("--").CompareLexicographically("", Case::Sensitive), 0);
}

TEST(String, Search)
{
    String const empty;
    EXPECT_FALSE(String("abc").Contains(empty));
    EXPECT_FALSE(String("abc").EndsWith(empty));
    EXPECT_FALSE(String("abc").EndsWithIgnoreCase(empty));
    EXPECT_EQ(String("abc").IndexOfFirstOccurence(empty), -1);
    EXPECT_TRUE(String("abc").Contains(String("bc")));
    EXPECT_TRUE(String("abc").Contains('c'));
    EXPECT_FALSE(String("abc").ContainsAnyOf(""));
    EXPECT_TRUE(String("abc").ContainsAnyOf("xyc"));
    EXPECT_TRUE(String().ContainsOnly("ab"));
    EXPECT_TRUE(String("abba").ContainsOnly("ab"));
    EXPECT_FALSE(String("abc").ContainsOnly("ab"));
    EXPECT_TRUE(String("1a").ContainsLetter());
    EXPECT_FALSE(String("12-").ContainsLetter());
    EXPECT_FALSE(String("\t \n").ContainsNonWhitespaceCharacters());
    EXPECT_FALSE(String().ContainsNonWhitespaceCharacters());

    EXPECT_EQ(Positions(String("aaaa").GetAllOccurences("aa")), (std::vector<unsigned long>{0, 1, 2}));
    EXPECT_EQ(Positions(String("xAxa").GetAllOccurences("a", Case::Insensitive)), (std::vector<unsigned long>{1, 3}));
    EXPECT_TRUE(String("abc").GetAllOccurences("").IsEmpty());
    EXPECT_EQ(String("aaa").IndexOfLastOccurence(String("aa")), 1);
    EXPECT_EQ(String().IndexOfLastOccurence(String("a")), -1);
    EXPECT_EQ(String("abcABC").IndexOfFirstOccurence(String("BC"), Case::Insensitive), 1);
    EXPECT_EQ(String("abcABC").IndexOfFirstOccurence('C'), 5);
    EXPECT_EQ(String("abcABC").IndexOfFirstOccurence('C', Case::Insensitive), 2);
    EXPECT_EQ(String("abcABC").IndexOfLastOccurence('a', Case::Insensitive), 3);
    EXPECT_EQ(String("abc").IndexOfLastOccurence('z'), -1);
    EXPECT_EQ(String("AaBa").CountOccurence('a', Case::Insensitive), 3u);
    EXPECT_EQ(String("AaBa").CountOccurence('a'), 2u);

    EXPECT_TRUE(String("abc").EndsWith('c'));
    EXPECT_FALSE(String().EndsWith('c'));
    EXPECT_TRUE(String("file.TXT").EndsWithIgnoreCase(".txt"));
    EXPECT_FALSE(String("ab").EndsWith(String("xab")));
}

TEST(String, Quoting)
{
    EXPECT_TRUE(String("\"x\"").IsQuoted());
    EXPECT_TRUE(String("'x'").IsQuoted());
    EXPECT_TRUE(String("\"").IsQuoted());
    EXPECT_FALSE(String("\"x'").IsQuoted());
    EXPECT_FALSE(String().IsQuoted());

    EXPECT_EQ(String("x").Quoted('\''), "'x'");
    EXPECT_EQ(String("\"x\"").Quoted('\''), "\"x\"");
    EXPECT_EQ(String("\"").Unquoted(), "");
    EXPECT_EQ(String("'ab'").Unquoted(), "ab");
    EXPECT_EQ(String("ab").Unquoted(), "ab");

    EXPECT_EQ(String("say \"hi\" now").GetFirstQuotedSubString('"'), "\"hi\"");
    EXPECT_EQ(String("say \"hi").GetFirstQuotedSubString('"'), "");
}

TEST(String, Extraction)
{
    String const abcd("abcd");
    EXPECT_EQ(abcd.SubString(2, 100), "cd");
    EXPECT_EQ(abcd.SubString(4, 5), "");
    EXPECT_EQ(abcd.SubString(3, 2), "");
    EXPECT_EQ(abcd.SubString(1), "bcd");

    String const eq("a=b=c");
    EXPECT_EQ(eq.FromFirstOccurrenceOf('=', false), "b=c");
    EXPECT_EQ(eq.FromFirstOccurrenceOf('=', true), "=b=c");
    EXPECT_EQ(eq.FromFirstOccurrenceOf(String("=b"), false), "=c");
    EXPECT_EQ(String("abc").FromFirstOccurrenceOf('=', true), "");
    EXPECT_EQ(String("a=b").UpToFirstOccurrenceOf('=', false), "a");
    EXPECT_EQ(String("a=b").UpToFirstOccurrenceOf('=', true), "a=");
    EXPECT_EQ(String("ab").UpToFirstOccurrenceOf('=', false), "");
    EXPECT_EQ(String("xAy").UpToFirstOccurrenceOf('a', false, Case::Insensitive), "x");

    EXPECT_EQ(String("a//").TrimCharactersAtEnd('/'), "a/");
    EXPECT_EQ(String("a//").TrimCharactersAtEnd(String("/")), "a");
    EXPECT_EQ(String("a").TrimCharactersAtEnd(String("")), "a");
    EXPECT_EQ(String(" \t a b \r\n").Trimmed(), "a b");

    EXPECT_EQ(String("abc").PaddedWith(8, "."), "abc.....");
    EXPECT_EQ(String("abc").PaddedWith(2, "-"), "abc");
    EXPECT_EQ(String("abc").PaddedWith(8, "ab"), "abcabab");
    EXPECT_EQ(String("abc").PaddedWith(8, ""), "abc");

    EXPECT_EQ(String("A\xC3\x80" "B").ToLowerCase(), "a\xC3\x80" "b");
    EXPECT_EQ(String("a-b").Replacing('-', '+'), "a+b");
    EXPECT_EQ(String("a-b").Replacing(String("-"), String("--")), "a--b");
}

TEST(String, Editing)
{
    String s("aaa");
    s.Replace("a", "aa");
    EXPECT_EQ(s, "aaaaaa");
    s.Replace('a', 'a');
    EXPECT_EQ(s, "aaaaaa");
    s.Replace("", "x");
    EXPECT_EQ(s, "aaaaaa");
    String self("ab");
    self.Replace(self, String("x")); // pattern aliasing the text itself
    EXPECT_EQ(self, "x");

    String a("ab");
    a.Append(a);
    EXPECT_EQ(a, "abab");
    a.Prepend('>');
    a.Prepend(String("<<"));
    EXPECT_EQ(a, "<<>abab");
    a.Append(static_cast<wchar_t>(0x263A));
    EXPECT_EQ(a.GetLastCharacter(), '\x3A');
    a.AppendCharPointer(CharPointer_UTF8("!"));
    EXPECT_EQ(a, "<<>abab:!");

    String r("abcdef");
    r.RemoveFirstCharacters(2);
    EXPECT_EQ(r, "cdef");
    r.RemoveLastCharacters(1);
    EXPECT_EQ(r, "cde");
    r.RemoveLastCharacters(10);
    EXPECT_EQ(r, "");
    r.RemoveLastCharacter();
    EXPECT_EQ(r, "");
    r = "x";
    r.RemoveFirstAndLastCharacter();
    EXPECT_EQ(r, "");
    r = "xyz";
    r.RemoveFirstCharacters(10);
    EXPECT_EQ(r, "");

    String o("abABab");
    o.RemoveFirstOccurence("AB", Case::Sensitive);
    EXPECT_EQ(o, "abab");
    o.RemoveLastOccurence("AB", Case::Insensitive);
    EXPECT_EQ(o, "ab");
    o.RemoveFirstOccurence("zz");
    EXPECT_EQ(o, "ab");
    String b("a,b,,c");
    b.RemoveAllOccurence(',');
    EXPECT_EQ(b, "abc");

    String l("\xC3\x80" "B");
    l.MakeLowerCase();
    EXPECT_EQ(l, "\xC3\x80" "b");

    String w(" \t x y \n");
    w.RemoveLeadingSpaces();
    EXPECT_EQ(w, "x y \n");
    w.RemoveTrailingSpaces();
    EXPECT_EQ(w, "x y");
    String blank(" \t\v\f\r\n ");
    blank.RemoveLeadingAndTrailingSpaces();
    EXPECT_EQ(blank, "");
}

TEST(String, Operators)
{
    String s("a");
    s << String("b") << "c" << std::string("d");
    EXPECT_EQ(s, "abcd");
    std::ostringstream out;
    out << String(std::string_view("p\0q", 3));
    EXPECT_EQ(out.str(), std::string("p\0q", 3));
    EXPECT_EQ(String("a") + "b" + String("c") + 'd', "abcd");
    EXPECT_EQ("x" + String("y"), "xy");
    EXPECT_EQ(std::hash<String>{}(String("k")), std::hash<String>{}(String("k")));
}

TEST(CharPointerUTF8, ReadsAndCounts)
{
    struct Case
    {
        char const* text;
        char32_t first;
        std::size_t bytes;
    };
    Case const cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},         // é
        {"\xE2\x98\xBA", U'\u263A', 3},     // ☺
        {"\xF0\x9F\x8E\xB5", U'\U0001F3B5', 4},
        {"\x80z", 0x00, 1},                 // stray continuation byte: its low 7 bits
        {"\xBFz", 0x3F, 1},
        {"\xE2\x98z", (0x2u << 6) | 0x18u, 2}, // truncated: the 'z' is not consumed
        {"", 0, 0},
    };
    for (auto const& c : cases)
    {
        CharPointer_UTF8 p(c.text);
        EXPECT_EQ(static_cast<std::uint32_t>(*p), static_cast<std::uint32_t>(c.first)) << c.text;
        EXPECT_EQ(p.GetCharacterSize(), c.bytes) << c.text;
        char32_t const read = p.GetAndAdvance();
        EXPECT_EQ(read, c.first);
        EXPECT_EQ(p.GetAddress(), c.text + c.bytes);
    }

    EXPECT_EQ(CharPointer_UTF8("caf\xC3\xA9").Length(), 4u);
    EXPECT_EQ(CharPointer_UTF8("\x80\x80\x80" "a").Length(), 2u); // a high byte takes all continuations
    EXPECT_EQ(CharPointer_UTF8("").Length(), 0u);
    EXPECT_TRUE(CharPointer_UTF8("").IsEmpty());

    CharPointer_UTF8 walk("a\xC3\xA9" "b");
    ++walk;
    ++walk;
    EXPECT_EQ(*walk, U'b');
}
