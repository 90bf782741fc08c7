// An OSC message: an address pattern and typed arguments. A value: copies are deep. Real numbers
// added by the library travel as float32. A message of up to OscArgumentList::kInline arguments
// whose texts have been seen before is copied and trimmed without allocating (the pattern's texts
// are pooled, the arguments inline).
#pragma once

#include "common/ZspString.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "geometry/ZspQuaternion.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscArgument.h"
#include "osc/ZspOscArgumentList.h"

namespace zsp
{

struct ColorRGBA;

class OscMessage
{
public:
    // Without arguments.
    explicit OscMessage(OscAddressPattern&& pattern) noexcept;
    explicit OscMessage(OscAddressPattern const& pattern);
    // One float32 argument per value.
    OscMessage(OscAddressPattern const& pattern, Vector<double> const& values);
    // One 'f' argument; a double is narrowed to float32 as Add(double) does.
    OscMessage(OscAddressPattern const& pattern, float value) : OscMessage(pattern) { Add(value); }
    OscMessage(OscAddressPattern const& pattern, double value) : OscMessage(pattern) { Add(value); }
    OscMessage(OscMessage const& other) = default;
    OscMessage(OscMessage&& other) noexcept = default;
    OscMessage& operator=(OscMessage const& other) = default;
    OscMessage& operator=(OscMessage&& other) noexcept = default;
    ~OscMessage() = default;

    OscAddressPattern const& GetPattern() const noexcept { return m_pattern; }
    // For a reader that refills a kept message: a new pattern, and no arguments (their storage
    // kept).
    void SetPattern(OscAddressPattern&& pattern) noexcept { m_pattern = std::move(pattern); }
    void ClearArguments() noexcept { m_arguments.Clear(); }

    // ---- arguments (each appended at the end) ----
    void Add(int value);
    void Add(unsigned int value);  // 'i' with the same 32 bits
    void Add(long value);          // 'h'
    void Add(long long value);     // 'h'
    void Add(float value);
    void Add(double value);        // 'f' holding the value rounded to float32
    void Add(bool value);          // 'T' or 'F'
    void Add(String const& text);  // 's'
    void Add(char const* text);    // 's' (not a boolean)
    void Add(VectorSpan<double> const& values);       // one 'f' per value
    void Add(VectorSpan<double const> const& values);
    void Add(Vector<double> const& values);
    // Room for `count` arguments in all, so that adding them grows the list once.
    void ReserveArguments(unsigned long count) { m_arguments.Reserve(count); }
    void AddArgument(OscArgument&& argument);
    void AddArgument(OscArgument const& argument);

    unsigned long GetNumArguments() const noexcept { return m_arguments.Size(); }
    // The index must be below GetNumArguments().
    OscArgument const& GetArgument(unsigned long index) const noexcept { return m_arguments[index]; }

    // ---- inspection ----
    // Every argument is 'i', 'h', 'f' or 'd' (true without arguments).
    bool AllArgumentsAreNumbers() const noexcept;
    // Some number argument is a NaN or an infinity.
    bool HasNonFiniteNumber() const noexcept;
    // Exactly four numbers give the quaternion of their values in argument order (the stored
    // order, scalar last); anything else gives the identity.
    Quaternion GetArgumentAsQuaternion() const noexcept;
    // One value per argument when every argument is a number; empty otherwise (T: float).
    template <typename T>
    Vector<T> GetArgumentsAsFloatArray() const;
    // A colour name, or up to four numbers red, green, blue, alpha clamped to 0..1 (missing ones
    // 0, alpha 1). An unknown colour name throws.
    ColorRGBA GetArgumentsAsRGBA() const;
    // Guard before reading values: the i-th letter constrains the i-th argument ('b' boolean, the
    // word "true" or "false", or integer, 'd', 'f', 'i'/'l' integer, 'n' any number, 's', 'u'
    // whole number from 0 up); with exactCount the counts must agree, otherwise the message may
    // have more arguments. Any other letter fails. Never throws.
    bool CheckArgumentsFormat(char const* format, bool exactCount) const noexcept;

    // ---- address tests ----
    bool PatternMatches(OscAddress const& address) const noexcept { return m_pattern.Matches(address); }
    // The text is looked up in (and, when new, parsed into) the process-wide address map; a text
    // that is not a valid address gives false. Never throw.
    bool PatternMatches(String const& address) const noexcept;
    bool PatternMatches(char const* address) const noexcept;
    bool PatternStartsWith(String const& address) const noexcept;
    bool PatternStartsWith(char const* address) const noexcept;
    bool PatternEndsWith(OscAddress const& address) const noexcept { return m_pattern.EndsWith(address); }
    // PatternMatches of WithFirstPatternsTrimmed(count), read on this message (a handler of
    // "/listener/xyz" compares "/xyz" without making the trimmed message).
    bool TrimmedPatternMatches(unsigned long count, OscAddress const& address) const noexcept
    {
        return m_pattern.MatchesAfterFirstPatterns(count, address);
    }

    // ---- derived messages ----
    // Puts the address in front of this message's own pattern (the root changes nothing).
    void PrependPattern(OscAddress const& address) { m_pattern.Prepend(address); }
    // A container hands '/source/3/xyz' trimmed twice, '/xyz', to its third source.
    OscMessage WithFirstPatternsTrimmed(unsigned int count) const;
    // `into` becomes WithFirstPatternsTrimmed(count). When `into` already holds the pattern that
    // trimming gives (a handler trimming message after message into one kept message), only
    // the arguments are copied: no pattern is looked up, and short argument lists allocate
    // nothing.
    void AssignWithFirstPatternsTrimmed(OscMessage& into, unsigned int count) const;
    // The prefix is parsed as an address (a format error propagates).
    OscMessage WithPatternPrepended(String const& prefix) const;

    // ---- text form ----
    // The arguments' texts joined by one space, trailing white space removed.
    String StringRepresentationWithoutPattern() const;
    // The pattern text, then one space and the arguments when there are any.
    String ToString() const;
    // The same line with the arguments' preset texts (OscArgument::ToPresetText): what preset
    // files hold, read back as the same values.
    String ToPresetText() const;
    // One line of text: the first word is the pattern, every further word an argument (an int,
    // a boolean, a float32, a quoted string or a bare word, in that order of preference). A
    // line with exactly two single quotes reads them as double quotes. Throws "invalid OSC
    // message " and the quoted line when there is no word; pattern errors pass through.
    static OscMessage CreateFromText(String const& line);

private:
    void append(OscArgument&& argument);

    OscAddressPattern m_pattern;
    OscArgumentList m_arguments;
};

} // namespace zsp
