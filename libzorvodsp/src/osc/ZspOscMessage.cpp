/*
 * Builds OSC messages, tests their addresses and arguments, derives trimmed or prefixed copies,
 * and converts them to and from a line of text. The Add overloads fix the type tag of each
 * argument, and the text reader goes through the same overloads once it has chosen a type for a
 * word. Address tests given as text first turn it into an entry of the global address map, then
 * leave the comparison to the pattern. Reading checks the size bounds before and after the line is
 * split.
 */
#include "osc/ZspOscMessage.h"

#include "common/ZspExceptions.h"
#include "containers/ZspStringArray.h"
#include "osc/ZspOscAddressMap.h"
#include "osc/ZspOscLimits.h"

#include <cmath>
#include <limits>
#include <memory>

namespace zsp
{

namespace
{

// The address of a literal text, or null when the text is not a valid address (or cannot be
// stored): the text-based tests report "no match" rather than throwing.
OscAddress const* LookUp(String const& text) noexcept
{
    // The address tests that call this are noexcept, so an exception leaving it would end the
    // program; whatever is thrown becomes null.
    try
    {
        return &OscAddressMap::GetGlobalSymbols()[text];
    }
    catch (...)
    {
        return nullptr;
    }
}

OscAddress const* LookUp(char const* text) noexcept
{
    try
    {
        return &OscAddressMap::GetGlobalSymbols()[text];
    }
    catch (...)
    {
        return nullptr;
    }
}

// Goes by the type tag alone: a float32 holding 3.0 is no integer here, though IsUnsigned accepts
// it.
bool IsInteger(OscArgument const& argument) noexcept { return argument.GetType() == 'i' || argument.GetType() == 'h'; }

// A whole number from 0 up: the value equals its own conversion to an unsigned 64-bit integer.
bool IsUnsigned(OscArgument const& argument) noexcept
{
    switch (argument.GetType())
    {
    case 'i':
        return argument.GetInt32() >= 0;
    case 'h':
        return argument.GetInt64() >= 0;
    case 'f':
    case 'd':
    {
        // The bound below is 2^64, the first value too large for 64 bits. The condition is negated
        // as a whole because a NaN fails both comparisons and so is refused with the rest.
        double const value = argument.GetValueAsDouble();
        // The range test comes first: converting a negative, too large or nan value is undefined.
        if (!(value >= 0.0 && value < 18446744073709551616.0))
            return false;
        // The conversion drops the fraction: 3.0 gives 3 and compares equal, 3.5 gives 3 and does
        // not.
        return value == static_cast<double>(static_cast<unsigned long long>(value));
    }
    default:
        return false;
    }
}

bool Accepts(char letter, OscArgument const& argument) noexcept
{
    char const type = argument.GetType();
    switch (letter)
    {
    case 'b':
        return argument.IsBooleanWord() || IsInteger(argument);
    case 'd':
        // The tag must agree exactly. Add(double) stores an 'f', so an argument added that way
        // fails the letter 'd'; 'n' takes both kinds.
        return type == 'd';
    case 'f':
        return type == 'f';
    case 'i':
    case 'l':
        return IsInteger(argument);
    case 'n':
        return argument.IsNumber();
    case 's':
        return type == 's';
    case 'u':
        return IsUnsigned(argument);
    default:
        return false;
    }
}

} // namespace

// ---- construction ----

OscMessage::OscMessage(OscAddressPattern&& pattern) noexcept : m_pattern(std::move(pattern)) {}

OscMessage::OscMessage(OscAddressPattern const& pattern) : m_pattern(pattern) {}

OscMessage::OscMessage(OscAddressPattern const& pattern, Vector<double> const& values) : m_pattern(pattern)
{
    Add(values);
}

// ---- arguments ----

void OscMessage::append(OscArgument&& argument) { m_arguments.PushBack(std::move(argument)); }

void OscMessage::AddArgument(OscArgument&& argument) { append(std::move(argument)); }
// The copy is made before the list changes, so an argument of this same message may be passed even
// when the list has to grow.
void OscMessage::AddArgument(OscArgument const& argument) { append(OscArgument(argument)); }

// Numbers and booleans are built in the list's storage.
void OscMessage::Add(int value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromInt32(value); });
}
void OscMessage::Add(unsigned int value)
{
    // 4294967295 is stored as the int32 -1: values from 2147483648 up read back negative and fail
    // the letter 'u'.
    m_arguments.EmplaceBack([value] { return OscArgument::FromInt32(static_cast<int>(value)); });
}
void OscMessage::Add(long value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromInt64(value); });
}
void OscMessage::Add(long long value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromInt64(value); });
}
void OscMessage::Add(float value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromFloat32(value); });
}
void OscMessage::Add(double value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromFloat32(static_cast<float>(value)); });
}
void OscMessage::Add(bool value)
{
    m_arguments.EmplaceBack([value] { return OscArgument::FromBool(value); });
}
void OscMessage::Add(String const& text) { append(OscArgument::FromString(text)); }
// A pointer converts to bool in preference to String, so without this overload a literal text
// would be stored as a boolean.
void OscMessage::Add(char const* text) { append(OscArgument::FromString(String(text))); }

void OscMessage::Add(VectorSpan<double const> const& values)
{
    // Reserve takes the total, not the number to add. Each value then goes through Add(double) and
    // is stored as a float32.
    m_arguments.Reserve(m_arguments.Size() + values.Size());
    for (double value : values)
        Add(value);
}

void OscMessage::Add(VectorSpan<double> const& values) { Add(VectorSpan<double const>(values.Data(), values.Size())); }

void OscMessage::Add(Vector<double> const& values) { Add(VectorSpan<double const>(values)); }

// ---- inspection ----

bool OscMessage::AllArgumentsAreNumbers() const noexcept
{
    for (OscArgument const& argument : m_arguments)
        if (!argument.IsNumber())
            return false;
    return true;
}

bool OscMessage::HasNonFiniteNumber() const noexcept
{
    for (OscArgument const& argument : m_arguments)
        if (argument.IsNumber() && !std::isfinite(argument.GetValueAsDouble()))
            return true;
    return false;
}

Quaternion OscMessage::GetArgumentAsQuaternion() const noexcept
{
    // The four values are handed on as they are; nothing here scales them to unit length.
    if (m_arguments.Size() != 4 || !AllArgumentsAreNumbers())
        return Quaternion::Identity();
    return Quaternion(m_arguments[0].GetValueAsDouble(), m_arguments[1].GetValueAsDouble(),
                      m_arguments[2].GetValueAsDouble(), m_arguments[3].GetValueAsDouble());
}

bool OscMessage::CheckArgumentsFormat(char const* format, bool exactCount) const noexcept
{
    unsigned long const letters = std::char_traits<char>::length(format);
    unsigned long const count = m_arguments.Size();
    // This test also keeps the indexing below in range. With three arguments the format "sf" fails
    // when the count must be exact; otherwise the first two are checked and the third is ignored.
    if (exactCount ? count != letters : count < letters)
        return false;
    for (unsigned long i = 0; i < letters; ++i)
        if (!Accepts(format[i], m_arguments[i]))
            return false;
    return true;
}

// ---- address tests ----

bool OscMessage::PatternMatches(String const& address) const noexcept
{
    OscAddress const* const found = LookUp(address);
    return found != nullptr && m_pattern.Matches(*found);
}

bool OscMessage::PatternMatches(char const* address) const noexcept
{
    OscAddress const* const found = LookUp(address);
    return found != nullptr && m_pattern.Matches(*found);
}

bool OscMessage::PatternStartsWith(String const& address) const noexcept
{
    OscAddress const* const found = LookUp(address);
    return found != nullptr && m_pattern.StartsWith(*found);
}

bool OscMessage::PatternStartsWith(char const* address) const noexcept
{
    OscAddress const* const found = LookUp(address);
    return found != nullptr && m_pattern.StartsWith(*found);
}

// ---- derived messages ----

OscMessage OscMessage::WithFirstPatternsTrimmed(unsigned int count) const
{
    OscMessage trimmed(*this); // pooled texts and inline arguments: no allocation for short messages
    trimmed.m_pattern.TrimFirstPatterns(count);
    return trimmed;
}

void OscMessage::AssignWithFirstPatternsTrimmed(OscMessage& into, unsigned int count) const
{
    std::string_view rest;
    // Adding count to the kept side avoids an unsigned subtraction that would wrap when count
    // exceeds the number of parts. For "/source/3/xyz" trimmed by 2, a kept "/xyz" passes: 1 + 2 =
    // 3 parts, and the remaining text is equal.
    if (&into != this && into.m_pattern.GetNumPatterns() + count == m_pattern.GetNumPatterns() &&
        m_pattern.GetTextAfterFirstPatterns(count, rest) && into.m_pattern.ToString().ToStringView() == rest)
    {
        bool sameParts = true;
        // Equal text alone is not taken as proof: the parts are compared by hash as well, part 0
        // of the kept pattern with part 2 of this one when count is 2.
        for (unsigned long i = 0; sameParts && i < into.m_pattern.GetNumPatterns(); ++i)
            sameParts = into.m_pattern.GetPatterns().GetHash(i) == m_pattern.GetPatterns().GetHash(i + count);
        if (sameParts)
        {
            into.m_arguments = m_arguments;
            return;
        }
    }
    // The trimmed message is complete before it is assigned, so `into` may be this message itself.
    into = WithFirstPatternsTrimmed(count);
}

OscMessage OscMessage::WithPatternPrepended(String const& prefix) const
{
    // The prefix is parsed before the message is copied. "/source/3" in front of "/xyz" gives
    // "/source/3/xyz"; the arguments stay as they are.
    OscAddress const head(prefix);
    OscMessage prefixed(*this);
    prefixed.m_pattern.Prepend(head);
    return prefixed;
}

// ---- text form ----

namespace
{

// The member pointer selects how one argument is written, so the plain and the preset line share
// the same spacing and trimming.
String ArgumentsText(OscArgumentList const& arguments, String (OscArgument::*text)() const)
{
    String joined;
    for (unsigned long i = 0; i < arguments.Size(); ++i)
    {
        if (i > 0)
            joined += ' ';
        joined += (arguments[i].*text)();
    }
    joined.RemoveTrailingSpaces();
    return joined;
}

} // namespace

String OscMessage::StringRepresentationWithoutPattern() const
{
    return ArgumentsText(m_arguments, &OscArgument::ToString);
}

String OscMessage::ToString() const
{
    String text(m_pattern.ToString());
    if (!m_arguments.IsEmpty())
        text << " " << StringRepresentationWithoutPattern();
    return text;
}

String OscMessage::ToPresetText() const
{
    String text(m_pattern.ToString());
    if (!m_arguments.IsEmpty())
        text << " " << ArgumentsText(m_arguments, &OscArgument::ToPresetText);
    return text;
}

OscMessage OscMessage::CreateFromText(String const& line)
{
    // Bounded before anything is converted: the bytes at once, the words while the line is cut
    // (the bounds a preset writer checks too).
    if (String const refused = OscLimits::MessageTextRefusal(line.ToStringView(), 0); refused.IsNotEmpty())
        throw Exception(refused, ZSP_HERE);
    // /name 'left front' is read as /name "left front", with one argument after the address. A
    // line with a single apostrophe, or with three, is left alone.
    String const text = line.CountOccurence('\'') == 2 ? line.Replacing('\'', '"') : line;
    StringArray const words =
        StringArray::SplitListPreservingQuotedText(text, '"', OscLimits::kMaximumArguments + 1);
    // Now the word count is known. The line as it was given is passed, not the requoted one, so
    // the refusal quotes what the caller sent.
    if (String const refused = OscLimits::MessageTextRefusal(line.ToStringView(), words.Size()); refused.IsNotEmpty())
        throw Exception(refused, ZSP_HERE);
    // Past this point there is at least one word, which words[0] and the unsigned words.Size() - 1
    // below rely on.
    if (words.IsEmpty() || !words.ContainsNonWhitespaceCharactersItem())
        throw Exception("invalid OSC message " + line.Quoted('"'), ZSP_HERE);

    OscMessage message{OscAddressPattern(words[0])};
    message.m_arguments.Reserve(words.Size() - 1);
    for (unsigned long i = 1; i < words.Size(); ++i)
    {
        String const& word = words[i];
        // The order of the tests decides the type: /a 5 0.5 left gives an int32, a float32 and a
        // text. The bare word comes last because it takes whatever is left.
        if (word.IsInt())
        {
            // A whole number beyond the int32 range (3e+09) is read as the float32 it is, not cut
            // to the range: a preset's large value comes back as written.
            long long const whole = word.GetInt64Value();
            // 2147483647 stays an int32, while 2147483648 becomes a float32. Beyond the range the
            // precision is that of a float32: 3000000001 is stored as 3000000000.
            if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
                message.Add(static_cast<int>(whole));
            else
                message.Add(static_cast<float>(word.GetDoubleValue()));
        }
        else if (word.IsBoolean())
            message.Add(word.GetBooleanValue());
        else if (word.IsNumber())
            message.Add(static_cast<float>(word.GetDoubleValue()));
        else if (word.IsQuoted())
            message.Add(word.Unquoted());
        else
            message.Add(word);
    }
    return message;
}

} // namespace zsp
