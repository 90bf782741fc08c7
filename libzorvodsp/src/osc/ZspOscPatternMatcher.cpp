#include "osc/ZspOscPatternMatcher.h"

#include "osc/ZspOscAddress.h"

#include <climits>
#include <string_view>

namespace zsp::OscPatternMatcherImpl
{

namespace
{

// One matching call: the ends of both ranges and the work done so far. Once a limit is passed
// the walk is abandoned and every pending branch fails.
struct Walk
{
    char const* patternEnd;
    char const* textEnd;
    int depth = 0;
    long steps = 0;
    bool abandoned = false;

    bool Step(long count = 1) noexcept
    {
        steps += count;
        if (steps > kMaximumSteps)
            abandoned = true;
        return !abandoned;
    }
};

// Counts one level of '*' or '{' recursion for its scope.
class Descent
{
public:
    explicit Descent(Walk& walk) noexcept : m_walk(walk)
    {
        if (++m_walk.depth > kMaximumRecursionDepth)
            m_walk.abandoned = true;
    }
    ~Descent() { --m_walk.depth; }
    Descent(Descent const&) = delete;
    Descent& operator=(Descent const&) = delete;

private:
    Walk& m_walk;
};

// The character at p and the number of bytes it takes (at least one, so a stray terminator
// inside a range cannot stall a walk).
char32_t Decode(char const* p, std::size_t& size) noexcept
{
    CharPointer_UTF8 cursor(p);
    char32_t const c = cursor.GetAndAdvance();
    size = static_cast<std::size_t>(cursor.GetAddress() - p);
    if (size == 0)
        size = 1;
    return c;
}

char const* NextCharacter(char const* p) noexcept
{
    std::size_t size;
    Decode(p, size);
    return p + size;
}

char const* FindByte(char const* p, char const* end, char byte) noexcept
{
    while (p < end && *p != byte)
        ++p;
    return p < end ? p : nullptr;
}

bool matchFrom(Walk& walk, char const* pattern, char const* text) noexcept;

// After a '*': the rest of the pattern against the text from here, then one character later, and
// so on. At the end of the text only a final '*' succeeds.
bool matchAnyOrNoChars(Walk& walk, char const* rest, char const* text) noexcept
{
    bool const starIsLast = rest >= walk.patternEnd;
    Descent const descent(walk);
    for (;;)
    {
        if (walk.abandoned)
            return false;
        if (text >= walk.textEnd)
            return starIsLast;
        if (matchFrom(walk, rest, text))
            return true;
        text = NextCharacter(text);
        walk.Step();
    }
}

enum class SetOutcome
{
    Fail,     // no match
    Skip,     // empty set: nothing consumed
    Consume,  // the text character is accepted
};

// Whether the character c (absent when the text is exhausted) is accepted by the set written
// between `p` (just after '[') and `close` (its ']'). Members are read in order: a first '!'
// negates; 'x-y' adds the characters after the last member up to y, and y is then read again
// as a member; '-' before ']' is itself a member; a range ending in ',', '{' or '}', or starting
// an empty set, fails the match.
SetOutcome matchInsideCharSet(char const* p, char const* close, bool exhausted, char32_t c) noexcept
{
    bool negated = false;
    bool empty = true;
    bool member = false;
    char32_t last = 0;
    auto const add = [&](char32_t value) {
        member = member || value == c;
        last = value;
        empty = false;
    };
    while (p < close)
    {
        std::size_t size;
        char32_t const x = Decode(p, size);
        p += size;
        if (x == '!' && empty && !negated)
        {
            negated = true;
            continue;
        }
        if (x != '-')
        {
            add(x);
            continue;
        }
        // addCharRangeToSet: the end is looked at, not consumed.
        if (exhausted)
            return SetOutcome::Fail;
        std::size_t endSize;
        char32_t const end = p < close ? Decode(p, endSize) : U']';
        if (end == ']')
            add('-');
        else if (end == ',' || end == '{' || end == '}' || empty)
            return SetOutcome::Fail;
        else if (end > last)
        {
            member = member || (c > last && c <= end);
            last = end;
        }
    }
    if (empty)
        return SetOutcome::Skip;
    if (exhausted)
        return SetOutcome::Fail;
    return member != negated ? SetOutcome::Consume : SetOutcome::Fail;
}

// After a '{': each alternative in order that begins the text, followed by a match of the rest.
bool matchInsideStringSet(Walk& walk, char const* p, char const* text) noexcept
{
    char const* const close = FindByte(p, walk.patternEnd, '}');
    if (close == nullptr)
        return false;
    Descent const descent(walk);
    CharPointer_UTF8 const textCursor(text);
    for (char const* alternative = p;;)
    {
        char const* alternativeEnd = alternative;
        while (alternativeEnd < close && *alternativeEnd != ',')
            ++alternativeEnd;
        int length = 0;
        for (char const* q = alternative; q < alternativeEnd && length < INT_MAX; q = NextCharacter(q))
            ++length;
        if (!walk.Step(length + 1))
            return false;
        if (textCursor.CompareUpTo(CharPointer_UTF8(alternative), length) == 0)
        {
            char const* rest = text;
            for (int i = 0; i < length; ++i)
                rest = NextCharacter(rest);
            if (rest <= walk.textEnd && matchFrom(walk, close + 1, rest))
                return true;
            if (walk.abandoned)
                return false;
        }
        if (alternativeEnd >= close)
            return false;
        alternative = alternativeEnd + 1;
    }
}

// Literals, '?' and sets consume at most one character each and need no backtracking, so they
// run in this loop; only '*' and '{' recurse.
bool matchFrom(Walk& walk, char const* pattern, char const* text) noexcept
{
    for (;;)
    {
        if (!walk.Step())
            return false;
        if (pattern >= walk.patternEnd)
            return text >= walk.textEnd;
        std::size_t size;
        char32_t const c = Decode(pattern, size);
        pattern += size;
        switch (c)
        {
        case '*':
            return matchAnyOrNoChars(walk, pattern, text);
        case '{':
            return matchInsideStringSet(walk, pattern, text);
        case '?':
            if (text >= walk.textEnd)
                return false;
            text = NextCharacter(text);
            break;
        case '[':
        {
            char const* const close = FindByte(pattern, walk.patternEnd, ']');
            if (close == nullptr || !walk.Step(close - pattern))
                return false;
            bool const exhausted = text >= walk.textEnd;
            std::size_t textSize = 0;
            char32_t const t = exhausted ? 0 : Decode(text, textSize);
            SetOutcome const outcome = matchInsideCharSet(pattern, close, exhausted, t);
            if (outcome == SetOutcome::Fail)
                return false;
            if (outcome == SetOutcome::Consume)
                text += textSize;
            pattern = close + 1;
            break;
        }
        default:
        {
            if (text >= walk.textEnd)
                return false;
            std::size_t textSize;
            if (Decode(text, textSize) != c)
                return false;
            text += textSize;
            break;
        }
        }
    }
}

} // namespace

bool match(CharPointer_UTF8 pattern, CharPointer_UTF8 patternEnd, CharPointer_UTF8 text,
           CharPointer_UTF8 textEnd) noexcept
{
    Walk walk{patternEnd.GetAddress(), textEnd.GetAddress()};
    return matchFrom(walk, pattern.GetAddress(), text.GetAddress());
}

} // namespace zsp::OscPatternMatcherImpl

namespace
{

bool IsDigits(std::string_view text) noexcept
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a digit run as the library reads integers: saturated to the int range.
int DigitsValue(std::string_view digits) noexcept
{
    long long value = 0;
    for (char c : digits)
    {
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

bool IsEnclosedBy(std::string_view text, char open, char close) noexcept
{
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

} // namespace

bool PatternMathingWithIndices::matchOscPattern(bool& matched, int index, zsp::String const& patternPart) noexcept
{
    std::string_view const p = patternPart.ToStringView();
    if (p.find('*') != std::string_view::npos || p.find('?') != std::string_view::npos)
    {
        matched = true;
        return true;
    }
    if (IsEnclosedBy(p, '[', ']'))
    {
        std::string_view const q = p.substr(1, p.size() - 2);
        std::size_t const dash = q.find('-');
        if (dash != std::string_view::npos)
        {
            std::string_view const low = q.substr(0, dash);
            std::string_view const high = q.substr(dash + 1);
            if (IsDigits(low) && IsDigits(high))
            {
                matched = DigitsValue(low) <= index && index <= DigitsValue(high);
                return true;
            }
        }
        else if (IsDigits(q))
        {
            matched = index == DigitsValue(q);
            return true;
        }
    }
    if (IsEnclosedBy(p, '{', '}'))
    {
        std::string_view q = p.substr(1, p.size() - 2);
        if (q.find(',') == std::string_view::npos)
        {
            if (!IsDigits(q))
                return false;
            matched = index == DigitsValue(q);
            return true;
        }
        // Cut at ',' as the token splitter does: empty pieces are dropped except the last.
        bool found = false;
        for (;;)
        {
            std::size_t const comma = q.find(',');
            std::string_view const piece = q.substr(0, comma);
            bool const isLast = comma == std::string_view::npos;
            if (!piece.empty() || isLast)
            {
                if (!IsDigits(piece))
                    return false;
                found = found || index == DigitsValue(piece);
            }
            if (isLast)
                break;
            q.remove_prefix(comma + 1);
        }
        matched = found;
        return true;
    }
    return false;
}

namespace zsp
{

bool OscAddressPattern::matchOscPattern(String const& patternPart, String const& addressPart) noexcept
{
    std::string_view const p = patternPart.ToStringView();
    std::string_view const a = addressPart.ToStringView();
    bool matched = false;
    if (IsDigits(a) && zsp::OscAddressPattern::HasWildcardCharacters(p))
    {
        if (PatternMathingWithIndices::matchOscPattern(matched, DigitsValue(a), patternPart))
            return matched;
    }
    else if (IsDigits(p) && zsp::OscAddressPattern::HasWildcardCharacters(a))
    {
        if (PatternMathingWithIndices::matchOscPattern(matched, DigitsValue(p), addressPart))
            return matched;
    }
    char const* const pattern = patternPart.c_str();
    char const* const text = addressPart.c_str();
    return OscPatternMatcherImpl::match(CharPointer_UTF8(pattern), CharPointer_UTF8(pattern + p.size()),
                                        CharPointer_UTF8(text), CharPointer_UTF8(text + a.size()));
}

} // namespace zsp
