// Tells a web address from a file path.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class URL
{
public:
    // True for a text starting with "http:", "https:" or "ftp:" (any case). Otherwise false when
    // it holds '@' or a space; otherwise true when the part before the first '/' ends with a dot
    // and one to three characters ("a.b.cd/x"). A text without '/' is not a web address.
    static bool IsProbablyAWebsiteURL(String const& text);
};

} // namespace zsp
