#include "osc/ZspOscArgument.h"

namespace zsp
{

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
