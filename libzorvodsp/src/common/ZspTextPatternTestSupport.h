// Test helpers for texts that hold the current date or the build date.
#pragma once

#include <string>
#include <string_view>

namespace zsp::test
{

// Whether text has the shape of pattern: '9' stands for a digit, 'A' for an upper-case and 'a'
// for a lower-case ASCII letter, any other character for itself.
inline bool MatchesPattern(std::string_view text, std::string_view pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char const c = text[i];
        switch (pattern[i])
        {
        case '9': if (c < '0' || c > '9') return false; break;
        case 'A': if (c < 'A' || c > 'Z') return false; break;
        case 'a': if (c < 'a' || c > 'z') return false; break;
        default: if (c != pattern[i]) return false; break;
        }
    }
    return true;
}

// The build-date form «13 Jun 2019 11h07m33».
inline bool IsBuildDate(std::string_view text)
{
    return MatchesPattern(text, "99 Aaa 9999 99h99m99");
}

// The XML writer's "created by" comment with its date («15/12/2026 - 19h05m09s») replaced by
// DATE; a comment whose date has another shape is left as it is, so the comparison fails.
inline std::string MaskCreatedByDate(std::string text)
{
    std::string_view const start = "<!-- created by ";
    std::string_view const datePattern = "99/99/9999 - 99h99m99s";
    std::size_t const comment = text.find(start);
    if (comment == std::string::npos)
        return text;
    std::size_t const end = text.find(" -->", comment);
    if (end == std::string::npos || end < comment + start.size() + datePattern.size())
        return text;
    std::size_t const date = end - datePattern.size();
    if (!MatchesPattern(std::string_view(text).substr(date, datePattern.size()), datePattern))
        return text;
    return text.replace(date, datePattern.size(), "DATE");
}

} // namespace zsp::test
