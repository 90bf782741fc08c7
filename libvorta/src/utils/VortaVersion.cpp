/*
 * Builds the one-line version text of the three product records. Their getters read the current
 * year at call time and pass it on with their own constants. FormatVersionText takes both years as
 * arguments and reads no clock, so its callers can fix them.
 */
#include "utils/VortaVersion.h"

#include "common/ZspApiInfos.h"
#include "common/ZspDate.h"

namespace Vorta
{

zsp::String FormatVersionText(zsp::SoftwareVersion const& version, unsigned int firstYear, int currentYear)
{
    zsp::String text("version ");
    // The tests compare separators and order literally; years 2015 and 2026 end the text with
    // "2015-2026".
    text << version.ToString() << " -- " << zsp::ApiInfos::GetFloatingPointPrecisionString() << " -- "
         << zsp::ApiInfos::GetCpuWordSizeAsString() << " -- Build " << zsp::ApiInfos::GetBuildDateNicelyFormatted()
         << " -- (c) Zorvo " << zsp::String(firstYear) << "-" << zsp::String(currentYear);
    return text;
}

namespace details
{

namespace
{

zsp::String getVersionAsString(zsp::SoftwareVersion const& version, unsigned int firstYear)
{
    return FormatVersionText(version, firstYear, zsp::Date::GetCurrentYear());
}

} // namespace

} // namespace details

zsp::String Vorta5MaxMspVersion::GetVersionAsString()
{
    return details::getVersionAsString(version, firstYear);
}

zsp::String VarixVersion::GetVersionAsString()
{
    return details::getVersionAsString(version, firstYear);
}

zsp::String KaleidorVersion::GetVersionAsString()
{
    return FormatVersionText(version, firstYear, zsp::Date::GetCurrentYear());
}

} // namespace Vorta
