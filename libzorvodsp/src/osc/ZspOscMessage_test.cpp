/*
 * Exercises OSC arguments and messages through their public interface: typed values, text forms,
 * parsing, format checks, address tests and size limits. Most tests walk a table of cases and
 * stream the argument or line into the failure output. MessageDescribe flattens a message's
 * arguments into one string, so that tags and texts are compared in one expectation. Where a
 * refusal is expected, CatchException runs the call and hands back whether it threw, with the text
 * and, where checked, the file of the failure. Each test builds its own messages, so no state
 * passes between tests and their order does not matter.
 */
#include "osc/ZspOscMessage.h"

#include "osc/ZspOscLimits.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using zsp::OscAddress;
using zsp::OscArgument;
using zsp::OscMessage;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

// "i:1 f:2.5 s:x y" - the types and texts of every argument.
std::string MessageDescribe(OscMessage const& message)
{
    std::string text;
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        OscArgument const& argument = message.GetArgument(i);
        // The separator goes in front of every argument but the first, so a message without
        // arguments gives "" and an argument with empty text still shows its tag, as in "b:".
        if (i > 0)
            text += ' ';
        text += argument.GetType();
        text += ':';
        text += argument.ToString().GetStdString();
    }
    return text;
}

} // namespace

// A reader asked for a type it does not convert gives a neutral result, 0.0, false or an empty
// string, and does not throw.
TEST(OscArgument, ValueReaders)
{
    struct Case
    {
        OscArgument argument;
        double asDouble;
        bool asBool;
        char const* asString;
    };
    // An integer is true only when it is exactly 1, so 2 reads as false. Nothing converts across
    // kinds: a true boolean is 0.0 as a number, and the string "1" is neither 1.0 nor true.
    Case const cases[] = {
        {OscArgument::FromInt32(1), 1.0, true, ""},
        {OscArgument::FromInt32(2), 2.0, false, ""},
        {OscArgument::FromInt64(1), 1.0, true, ""},
        {OscArgument::FromInt64(-5000000000LL), -5e9, false, ""},
        {OscArgument::FromFloat32(1.0f), 1.0, false, ""}, // floats are never booleans
        {OscArgument::FromFloat64(0.25), 0.25, false, ""},
        {OscArgument::FromBool(true), 0.0, true, ""},
        {OscArgument::FromBool(false), 0.0, false, ""},
        {OscArgument::FromString(String("1")), 0.0, false, "1"},
        {OscArgument::FromBlob(zsp::MemoryBlock("ab", 2)), 0.0, false, ""},
    };
    for (Case const& c : cases)
    {
        // Exact comparison is sound here, because each number in the table, such as 0.25 or -5e9,
        // has an exact double form.
        EXPECT_EQ(c.argument.GetValueAsDouble(), c.asDouble) << c.argument.GetType();
        EXPECT_EQ(c.argument.GetValueAsBool(), c.asBool) << c.argument.GetType();
        EXPECT_EQ(c.argument.GetValueAsString(), c.asString) << c.argument.GetType();
    }
    // The value of a boolean is held by its tag: there are two tags and no separate payload to
    // read.
    EXPECT_EQ(OscArgument::FromBool(true).GetType(), 'T');
    EXPECT_EQ(OscArgument::FromBool(false).GetType(), 'F');
}

TEST(OscArgument, TextForms)
{
    struct Case
    {
        OscArgument argument;
        char const* text;
    };
    // Floating-point numbers show six significant digits, so 1/3 gives "0.333333". Where that form
    // would need an exponent, six fixed decimals are used instead, and 1e-7 is flattened to
    // "0.000000". Strings are put in double quotes, with an inner double quote turned into a space
    // and a newline into a backslash and an n, so the text form cannot always be turned back into
    // the same string.
    Case const cases[] = {
        {OscArgument::FromInt32(-12), "-12"},
        {OscArgument::FromInt64(5000000000LL), "5000000000"},
        {OscArgument::FromFloat32(0.5f), "0.5"},
        {OscArgument::FromFloat32(100.0f), "100"},
        {OscArgument::FromFloat32(1.0f), "1"},
        {OscArgument::FromFloat32(1.0f / 3.0f), "0.333333"},
        {OscArgument::FromFloat32(0.1f), "0.1"},
        {OscArgument::FromFloat64(123456.0), "123456"},
        {OscArgument::FromFloat64(1e6), "1000000.000000"}, // would need an exponent
        {OscArgument::FromFloat64(1e-7), "0.000000"},
        {OscArgument::FromFloat64(0.00001), "0.000010"},
        {OscArgument::FromFloat64(-2.5e-5), "-0.000025"},
        {OscArgument::FromFloat32(std::numeric_limits<float>::infinity()), "inf"},
        {OscArgument::FromString(String("a\"b")), "\"a b\""},
        {OscArgument::FromString(String("two\nlines")), "\"two\\nlines\""},
        {OscArgument::FromString(String("'single'")), "\"'single'\""},
        {OscArgument::FromString(String()), "\"\""},
        {OscArgument::FromBool(true), "true"},
        {OscArgument::FromBool(false), "false"},
        {OscArgument::FromBlob(zsp::MemoryBlock("ab", 2)), ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.argument.ToString(), c.text);
}

TEST(OscMessage, AddingValues)
{
    OscMessage message("/m");
    message.Add(7);
    message.Add(2147483648u); // the same 32 bits read back negative
    message.Add(5000000000LL);
    // A long takes the 64-bit tag 'h' even when its value would fit in 32 bits.
    message.Add(9L);
    message.Add(0.5f);
    // A double is stored as a 32-bit 'f' argument; Add does not produce a 'd' argument here.
    message.Add(M_PI);
    message.Add(true);
    message.Add(false);
    message.Add(String("text"));
    // A pointer converts to bool by a standard conversion, which C++ prefers to a conversion to a
    // class such as String. Without an overload taking the pointer itself, this call would pick
    // the boolean one.
    message.Add("literal"); // a string, not a boolean
    message.Add(String());
    zsp::Vector<double> const values{1.5, -2.0};
    // A vector is not an argument of its own: it adds one 'f' argument per element, in order.
    message.Add(values);
    EXPECT_EQ(MessageDescribe(message),
              "i:7 i:-2147483648 h:5000000000 h:9 f:0.5 f:3.14159 T:true F:false s:\"text\" s:\"literal\" s:\"\" "
              "f:1.5 f:-2");
    // The description shows only six digits, so the stored value is compared too: it must be the
    // double narrowed to float.
    EXPECT_EQ(message.GetArgument(5).GetFloat32(), static_cast<float>(M_PI));
    EXPECT_EQ(message.GetArgument(1).GetInt32(), std::numeric_limits<int>::min());

    OscMessage const fromValues("/v", values);
    EXPECT_EQ(MessageDescribe(fromValues), "f:1.5 f:-2");
    double raw[] = {3.0, 4.0, 5.0};
    OscMessage spans("/s");
    // The span covers two of the three elements, so 5.0 must not turn up in the message.
    spans.Add(zsp::VectorSpan<double>(raw, 2));
    EXPECT_EQ(MessageDescribe(spans), "f:3 f:4");
}

TEST(OscMessage, CopiesAreDeep)
{
    OscMessage original("/a");
    original.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock("xyz", 3)));
    original.Add(String("s"));
    OscMessage copy(original);
    // Growing the copy after it was made shows that the two argument lists are separate: the
    // original stays at two while the copy has three.
    copy.Add(1);
    EXPECT_EQ(original.GetNumArguments(), 2u);
    EXPECT_EQ(copy.GetNumArguments(), 3u);
    // The blobs must be equal in content yet lie at different addresses, otherwise a change to one
    // message's bytes would show in the other.
    EXPECT_NE(copy.GetArgument(0).GetBlob().GetData(), original.GetArgument(0).GetBlob().GetData());
    EXPECT_EQ(copy.GetArgument(0).GetBlob(), original.GetArgument(0).GetBlob());
    // The target starts with another pattern, so the check below also proves that assignment
    // replaces the pattern along with the arguments.
    OscMessage assigned("/b");
    assigned = copy;
    // The blob's text is empty: the texts are joined by one space all the same.
    EXPECT_EQ(assigned.ToString(), "/a  \"s\" 1");
    EXPECT_EQ(copy.ToString(), "/a  \"s\" 1");
}

TEST(OscMessage, TextForm)
{
    OscMessage gain("/gain");
    EXPECT_EQ(gain.ToString(), "/gain");
    // With no arguments the result is empty, without a leading space left over from the missing
    // pattern.
    EXPECT_EQ(gain.StringRepresentationWithoutPattern(), "");
    gain.Add(0.5);
    gain.Add(String("a\"b"));
    EXPECT_EQ(gain.ToString(), "/gain 0.5 \"a b\"");
    EXPECT_EQ(gain.StringRepresentationWithoutPattern(), "0.5 \"a b\"");

    // Here the empty text comes last. Between two other arguments it would keep its separator and
    // leave two spaces in a row.
    OscMessage blob("/b");
    blob.Add(1);
    blob.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock("z", 1)));
    EXPECT_EQ(blob.ToString(), "/b 1"); // the blob's empty text leaves no trailing space
}

TEST(OscMessage, CreateFromText)
{
    struct Case
    {
        char const* line;
        char const* pattern;
        char const* arguments;
    };
    // The type follows from the value and not from the spelling: "2.0" and "1e3" become int32
    // arguments, while "2.5" stays a float. Words for booleans are taken in any of the cases
    // shown. One pair of single quotes around a single argument text groups its words, but with
    // two such pairs the text is cut at the spaces and the quotes are kept. Spaces around and
    // between the parts are ignored.
    Case const cases[] = {
        {"/a 1 2.5 true \"x y\" z", "/a", "i:1 f:2.5 T:true s:\"x y\" s:\"z\""},
        {"/a 2.0", "/a", "i:2"},
        {"/a 0", "/a", "i:0"},
        {"/a 1", "/a", "i:1"},
        {"/a TRUE False", "/a", "T:true F:false"},
        {"/a 1e3", "/a", "i:1000"},
        {"/a -0.25", "/a", "f:-0.25"},
        {"/a 'x y'", "/a", "s:\"x y\""},
        {"/a 'x y' 'z w'", "/a", "s:\"'x\" s:\"y'\" s:\"'z\" s:\"w'\""}, // four single quotes stay characters
        {"/a \"\"", "/a", "s:\"\""},
        {"/a x\\ny", "/a", "s:\"x\\ny\""}, // no escape is undone
        {"  /a   3  ", "/a", "i:3"},
        {"/source/[1-4]/xyz 1 2 3", "/source/[1-4]/xyz", "i:1 i:2 i:3"},
        {"/b", "/b", ""},
    };
    for (Case const& c : cases)
    {
        OscMessage const message = OscMessage::CreateFromText(String(c.line));
        EXPECT_EQ(message.GetPattern().ToString(), c.pattern) << c.line;
        EXPECT_EQ(MessageDescribe(message), c.arguments) << c.line;
    }

    // A whole float written and read back comes back as an int.
    OscMessage one("/one");
    one.Add(1.0f);
    EXPECT_EQ(MessageDescribe(OscMessage::CreateFromText(one.ToString())), "i:1");

    struct Failure
    {
        char const* line;
        char const* text;
        char const* file;
    };
    // An empty or blank line holds no pattern and is refused by the message code itself. A bad
    // address is refused by the address code, so both the text and the reported file differ.
    Failure const failures[] = {
        {"", "invalid OSC message \"\"", "ZspOscMessage"},
        {"   ", "invalid OSC message \"   \"", "ZspOscMessage"},
        {"/a,b 1", "OSC format error: anormal ','", "ZspOscAddress"},
    };
    for (Failure const& f : failures)
    {
        auto const thrown = CatchException([&] { OscMessage::CreateFromText(String(f.line)); });
        EXPECT_TRUE(thrown.thrown) << f.line;
        EXPECT_EQ(thrown.text, f.text);
        EXPECT_EQ(thrown.file, f.file);
    }
}

TEST(OscMessage, CheckArgumentsFormat)
{
    auto const make = [](char const* line) { return OscMessage::CreateFromText(String(line)); };
    OscMessage threeNumbers = make("/a 1 2.5 3");
    // The second parameter asks for an exact count. Two letters for three arguments fail with it,
    // and pass without it because the surplus argument is ignored.
    EXPECT_FALSE(threeNumbers.CheckArgumentsFormat("nn", true));
    EXPECT_TRUE(threeNumbers.CheckArgumentsFormat("nn", false));
    EXPECT_TRUE(threeNumbers.CheckArgumentsFormat("nnn", true));
    EXPECT_TRUE(threeNumbers.CheckArgumentsFormat("ifi", true));
    // The middle argument, 2.5, is a float, and 'i' does not accept it although 'n' would.
    EXPECT_FALSE(threeNumbers.CheckArgumentsFormat("iii", true));
    EXPECT_TRUE(threeNumbers.CheckArgumentsFormat("", false));
    // Surplus arguments may be tolerated, but a letter without an argument is a mismatch in either
    // mode.
    EXPECT_FALSE(threeNumbers.CheckArgumentsFormat("nnnn", false));
    EXPECT_FALSE(threeNumbers.CheckArgumentsFormat("x", false)); // unknown letter

    struct Case
    {
        OscArgument argument;
        char const* accepted; // the letters of "bdfilnsu" that accept it
    };
    // The integer letters 'i' and 'l' accept both integer widths, whereas 'f' and 'd' insist on
    // their own. 'u' looks at the value: it takes 3 and 3.0f, but not -1, 2.5 or NaN. 'b' goes by
    // type alone, so it accepts the integer 3 even though only 1 reads as true. A blob is accepted
    // by none of these letters.
    Case const cases[] = {
        {OscArgument::FromInt32(-1), "biln"},
        {OscArgument::FromInt32(3), "bilnu"},
        {OscArgument::FromInt64(4), "bilnu"},
        {OscArgument::FromInt64(-4), "biln"},
        {OscArgument::FromFloat32(3.0f), "fnu"},
        {OscArgument::FromFloat32(2.5f), "fn"},
        {OscArgument::FromFloat32(-1.0f), "fn"},
        {OscArgument::FromFloat32(NAN), "fn"},
        {OscArgument::FromFloat32(1e30f), "fn"}, // beyond the unsigned 64-bit range
        {OscArgument::FromFloat64(7.0), "dnu"},
        {OscArgument::FromBool(true), "b"},
        {OscArgument::FromBool(false), "b"},
        {OscArgument::FromString(String("1")), "s"},
        {OscArgument::FromBlob(zsp::MemoryBlock("a", 1)), ""},
    };
    for (Case const& c : cases)
    {
        OscMessage message("/x");
        message.AddArgument(c.argument);
        std::string accepted;
        // The letters are tried in alphabetical order, so the collected string has the same order
        // as the strings in the table and can be compared directly.
        for (char letter : std::string("bdfilnsu"))
        {
            // The trailing 0 makes the single letter a terminated C string.
            char const format[] = {letter, 0};
            if (message.CheckArgumentsFormat(format, true))
                accepted += letter;
        }
        EXPECT_EQ(accepted, c.accepted) << c.argument.GetType() << ' ' << c.argument.ToString();
    }
}

TEST(OscMessage, QuaternionArguments)
{
    auto const make = [](char const* line) { return OscMessage::CreateFromText(String(line)); };
    EXPECT_EQ(make("/q 0.1 0.2 0.3 0.9").GetArgumentAsQuaternion(),
              zsp::Quaternion(0.1f, 0.2f, 0.3f, 0.9f)); // the stored order, scalar last
    // Anything but exactly four numeric arguments gives the identity: too few, too many, or four
    // with a string among them.
    EXPECT_EQ(make("/q 1 2 3").GetArgumentAsQuaternion(), zsp::Quaternion::Identity());
    EXPECT_EQ(make("/q 1 2 3 x").GetArgumentAsQuaternion(), zsp::Quaternion::Identity());
    EXPECT_EQ(make("/q 1 2 3 4 5").GetArgumentAsQuaternion(), zsp::Quaternion::Identity());
    // With no arguments there is none that fails the test, so the answer is true; code that needs
    // at least one number must check the count as well.
    EXPECT_TRUE(make("/q").AllArgumentsAreNumbers());
    EXPECT_FALSE(make("/q 1 true").AllArgumentsAreNumbers());
}

TEST(OscMessage, NonFiniteNumbersAreFoundInEveryNumberType)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        OscArgument argument;
        bool nonFinite;
    };
    // -1e300 is finite as a double but would overflow to infinity if it were narrowed to float, so
    // this row requires doubles to be tested at full width. The string "nan" is text, not a
    // number.
    std::vector<Case> const cases = {
        {OscArgument::FromFloat32(1.5f), false},        {OscArgument::FromFloat64(-1e300), false},
        {OscArgument::FromInt32(-7), false},            {OscArgument::FromInt64(1ll << 62), false},
        {OscArgument::FromFloat32(float(inf)), true},   {OscArgument::FromFloat32(float(nan)), true},
        {OscArgument::FromFloat64(-inf), true},          {OscArgument::FromFloat64(nan), true},
        {OscArgument::FromString(String("nan")), false}, {OscArgument::FromBool(true), false},
    };
    for (Case const& c : cases)
    {
        OscMessage message(zsp::OscAddressPattern("/x"));
        // A finite number goes first, so a search that looked at the first argument alone would
        // miss the one under test.
        message.AddArgument(OscArgument::FromInt32(1));
        message.AddArgument(c.argument);
        EXPECT_EQ(message.HasNonFiniteNumber(), c.nonFinite) << c.argument.ToString();
    }
    EXPECT_FALSE(OscMessage(zsp::OscAddressPattern("/x")).HasNonFiniteNumber());
}

TEST(OscMessage, AddressTests)
{
    OscMessage const wild = OscMessage::CreateFromText(String("/source/[1-4]/xyz 1 2 3"));
    EXPECT_TRUE(wild.PatternMatches("/source/2/xyz"));
    EXPECT_TRUE(wild.PatternMatches(String("/source/4/xyz")));
    EXPECT_FALSE(wild.PatternMatches("/source/5/xyz"));
    EXPECT_TRUE(wild.PatternMatches(OscAddress("/source/1/xyz")));
    EXPECT_TRUE(wild.PatternStartsWith("/source"));
    // The prefix test applies wildcards as well: 3 lies within [1-4].
    EXPECT_TRUE(wild.PatternStartsWith(String("/source/3")));
    EXPECT_FALSE(wild.PatternStartsWith("/speaker"));
    EXPECT_TRUE(wild.PatternEndsWith(OscAddress("/xyz")));

    // Invalid texts are no match, not a failure.
    auto const thrown = CatchException([&] {
        EXPECT_FALSE(wild.PatternMatches("/source/* /xyz"));
        EXPECT_FALSE(wild.PatternStartsWith(String("/a b")));
    });
    EXPECT_FALSE(thrown.thrown);

    // Two leading parts, "/source" and "/[1-4]", are removed, while the arguments are carried over
    // unchanged.
    OscMessage const trimmed = wild.WithFirstPatternsTrimmed(2);
    EXPECT_EQ(trimmed.ToString(), "/xyz 1 2 3");
    // Trimming returns a new message and leaves its source as it was.
    EXPECT_EQ(wild.ToString(), "/source/[1-4]/xyz 1 2 3");
    OscMessage const prefixed = trimmed.WithPatternPrepended(String("/speaker/2"));
    EXPECT_EQ(prefixed.ToString(), "/speaker/2/xyz 1 2 3");
    EXPECT_TRUE(prefixed.PatternMatches("/speaker/2/xyz"));
    // Only a plain address may be put in front; a prefix with a wildcard throws.
    auto const refused = CatchException([&] { trimmed.WithPatternPrepended(String("/a*")); });
    EXPECT_EQ(refused.text, "OSC format error: Character \"*\" not allowed in address pattern \"/a*\"");
}

// A message beyond the limits, as text or as a packet, is refused before it is converted, with
// the bound it passed; one at the limits is read whole.
TEST(OscMessage, MessagesBeyondTheLimitsAreRefused)
{
    using zsp::OscLimits;
    // The line takes 2 + count * (1 + length of number) bytes. For 500000 times "1.5" that is 2 +
    // 500000 * 4 = 2000002, the size quoted in the refusal below.
    auto const numbers = [](unsigned long count, char const* number) {
        std::string line = "/a";
        for (unsigned long i = 0; i < count; ++i)
            line += std::string(" ") + number;
        return line;
    };
    // "/a" and one quoted string argument, `bytes` long in all.
    auto const stringLine = [](unsigned long bytes) { return "/a \"" + std::string(bytes - 5, 'x') + "\""; };
    // One byte short of the limit, because each case puts a "/" or "/a" in front, which gives 4096
    // or 4097 bytes.
    std::string const longAddress = std::string(OscLimits::kMaximumAddressBytes - 1, 'a');
    struct Case
    {
        char const* label;
        std::string line;
        unsigned long arguments; // when read
        std::string refusal;     // the start of the refusal's text ("": read)
    };
    // The byte limit is tested ahead of the argument limit: 500000 numbers break both and are
    // reported as too long. To reach the argument limit, a line must stay short, as 65537 times
    // "1" does with 131076 bytes.
    Case const cases[] = {
        {"as many arguments as allowed", numbers(OscLimits::kMaximumArguments, "1"), OscLimits::kMaximumArguments, ""},
        {"one argument more", numbers(OscLimits::kMaximumArguments + 1, "1"), 0,
         "OSC message with too many arguments: more than 65536 in \"/a 1 1 1"},
        {"500 000 numbers", numbers(500000, "1.5"), 0,
         "OSC message too long: 2000002 bytes (at most 1048576) in \"/a 1.5 1.5"},
        {"a line as long as allowed", stringLine(OscLimits::kMaximumMessageBytes), 1, ""},
        {"one byte more", stringLine(OscLimits::kMaximumMessageBytes + 1), 0,
         "OSC message too long: 1048577 bytes (at most 1048576) in \"/a \"xxx"},
        {"an address as long as allowed", "/" + longAddress + " 1", 1, ""},
        {"an address one byte longer", "/a" + longAddress + " 1", 0,
         "OSC format error: address too long: 4097 bytes (at most 4096) in \"/aaa"},
    };
    for (Case const& c : cases)
    {
        // Names the case in any failure of this round, since the lines themselves can be over a
        // megabyte long.
        SCOPED_TRACE(c.label);
        auto const thrown = CatchException([&] {
            OscMessage const message = OscMessage::CreateFromText(String(c.line));
            // Runs only when the line was read; a refused line has already left the lambda by its
            // exception.
            EXPECT_EQ(message.GetNumArguments(), c.arguments);
        });
        EXPECT_EQ(thrown.thrown, !c.refusal.empty());
        // For a case that is read the expected prefix is empty, so this compares two empty strings
        // and the check above does the work.
        EXPECT_EQ(thrown.text.substr(0, c.refusal.size()), c.refusal);
        EXPECT_LT(thrown.text.size(), 200u); // the refusal quotes the start only
    }
}
