#include "common/ZspURL.h"

namespace zsp
{

namespace
{

bool StartsWithIgnoringCase(String const& text, char const* prefix)
{
    String const start = text.SubString(0, String(prefix).Length());
    return start.EqualsIgnoreCase(prefix);
}

} // namespace

bool URL::IsProbablyAWebsiteURL(String const& text)
{
    if (StartsWithIgnoringCase(text, "http:") || StartsWithIgnoringCase(text, "ftp:") ||
        StartsWithIgnoringCase(text, "https:"))
        return true;
    if (text.Contains('@') || text.Contains(' '))
        return false;

    long const slash = text.IndexOfFirstOccurence('/');
    String const host = slash >= 0 ? text.SubString(0, static_cast<unsigned long>(slash)) : String();
    long const dot = host.IndexOfLastOccurence('.');
    unsigned long const endingLength = dot >= 0 ? host.Length() - static_cast<unsigned long>(dot) - 1 : 0;
    return endingLength >= 1 && endingLength <= 3;
}

} // namespace zsp
