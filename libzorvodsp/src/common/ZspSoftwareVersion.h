// A three-part version number (major.minor.patch).
#pragma once

#include "common/ZspString.h"

namespace zsp
{

struct SoftwareVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "5.0.2": the three numbers in decimal joined by full stops.
    String ToString() const;
};

} // namespace zsp
