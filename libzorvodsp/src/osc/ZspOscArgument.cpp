#include "osc/ZspOscArgument.h"

#include <charconv>
#include <cmath>

namespace zsp
{

namespace
{

// A real number in the fewest digits that read back as the same value: std::to_chars, which
// knows no locale. Whole values below 2^31 get all their digits, since the reader takes a whole
// word for an int32 (the shortest form of 123456792.f, "1.2345679e+08", would read as the int
// 123456790).
template <typename Real>
String ShortestText(Real value)
{
    char text[64];
    std::to_chars_result const written =
        std::abs(value) < Real(2147483648.0) && value == std::trunc(value)
            ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
            : std::to_chars(text, text + sizeof text, value);
    return String(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

} // namespace

OscArgument OscArgument::FromInt32(int value) noexcept
{
    OscArgument argument;
    argument.m_type = 'i';
    argument.m_value.int32 = value;
    return argument;
}

OscArgument OscArgument::FromInt64(long long value) noexcept
{
    OscArgument argument;
    argument.m_type = 'h';
    argument.m_value.int64 = value;
    return argument;
}

OscArgument OscArgument::FromFloat32(float value) noexcept
{
    OscArgument argument;
    argument.m_type = 'f';
    argument.m_value.float32 = value;
    return argument;
}

OscArgument OscArgument::FromFloat64(double value) noexcept
{
    OscArgument argument;
    argument.m_type = 'd';
    argument.m_value.float64 = value;
    return argument;
}

OscArgument OscArgument::FromBool(bool value) noexcept
{
    OscArgument argument;
    argument.m_type = value ? 'T' : 'F';
    argument.m_value.boolean = value;
    return argument;
}

OscArgument OscArgument::FromString(String const& text)
{
    OscArgument argument;
    argument.m_type = 's';
    argument.m_text = text;
    return argument;
}

OscArgument OscArgument::FromBlob(MemoryBlock&& blob) noexcept
{
    OscArgument argument;
    argument.m_type = 'b';
    argument.m_blob = std::move(blob);
    return argument;
}

double OscArgument::GetValueAsDouble() const noexcept
{
    switch (m_type)
    {
    case 'i':
        return m_value.int32;
    case 'h':
        return static_cast<double>(m_value.int64);
    case 'f':
        return m_value.float32;
    case 'd':
        return m_value.float64;
    default:
        return 0.0;
    }
}

bool OscArgument::GetValueAsBool() const noexcept
{
    switch (m_type)
    {
    case 'T':
    case 'F':
        return m_value.boolean;
    case 'i':
        return m_value.int32 == 1;
    case 'h':
        return m_value.int64 == 1;
    case 's':
        return m_text.EqualsIgnoreCase("true");
    default:
        return false;
    }
}

bool OscArgument::IsBooleanWord() const noexcept
{
    return m_type == 'T' || m_type == 'F' ||
           (m_type == 's' && (m_text.EqualsIgnoreCase("true") || m_text.EqualsIgnoreCase("false")));
}

String OscArgument::ToPresetText() const
{
    switch (m_type)
    {
    case 'f':
        if (std::isfinite(m_value.float32))
            return ShortestText(m_value.float32);
        break;
    case 'd':
        if (std::isfinite(m_value.float64))
            return ShortestText(m_value.float64);
        break;
    default:
        break;
    }
    return ToString();
}

String OscArgument::ToString() const
{
    switch (m_type)
    {
    case 'i':
        return String(m_value.int32);
    case 'h':
        return String(m_value.int64);
    case 'f':
    case 'd':
    {
        double const value = GetValueAsDouble();
        String text(value);
        // An exponent, inf or nan: fixed notation keeps the text a plain number.
        if (text.ContainsLetter())
            text = String(value, String("%.6f"));
        return text;
    }
    case 's':
    {
        String text(m_text);
        text.Replace('"', ' ');
        text.Replace(String::NewLine(), String("\\n"));
        // Always wrapped: a text between single quotes would pass for quoted already.
        return "\"" + text + "\"";
    }
    case 'T':
    case 'F':
        return String(m_value.boolean);
    default:
        return String();
    }
}

} // namespace zsp
