// Version records of the product lines that share the Max wrapper. "/post/version" posts the
// record chosen by the object's class name.
#pragma once

#include "common/ZspSoftwareVersion.h"
#include "common/ZspString.h"

namespace Vorta
{

// Each text reads "version 5.1.2 -- 32-bit float -- x64 -- Build 13 Jun 2019 11h07m33 -- " and
// the maker's notice from the record's first year to the current one.
class Vorta5MaxMspVersion
{
public:
    static constexpr zsp::SoftwareVersion version{5, 1, 2};
    static constexpr unsigned int firstYear = 2015;
    static zsp::String GetVersionAsString();
};

class VarixVersion
{
public:
    static constexpr zsp::SoftwareVersion version{0, 4, 4};
    static constexpr unsigned int firstYear = 2016;
    static zsp::String GetVersionAsString();
};

class KaleidorVersion
{
public:
    static constexpr zsp::SoftwareVersion version{1, 3, 5};
    static constexpr unsigned int firstYear = 2015;
    static zsp::String GetVersionAsString();
};

// The same text for any version, first year and current year.
zsp::String FormatVersionText(zsp::SoftwareVersion const& version, unsigned int firstYear, int currentYear);

} // namespace Vorta
