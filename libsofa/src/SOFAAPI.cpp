/*
 * Builds the reader's identification texts by joining the version numbers below with dots, so 2, 0
 * and 0 give "2.0.0"; the attribute defaults in SOFAAttributes.cpp take their API and version
 * texts from here.
 */
#include "SOFAAPI.h"

#include "SOFAString.h"

namespace sofa
{

namespace
{
constexpr int kApiMajor = 2;
constexpr int kApiMinor = 0;
constexpr int kApiRelease = 0;
constexpr int kSpecificationsMajor = 1;
constexpr int kSpecificationsMinor = 0;
} // namespace

std::string ApiInfos::GetAPIName()
{
    return "SOFA reader of the Zorvo spatialisation library";
}

std::string ApiInfos::GetAPIVersion()
{
    return String::Int2String(kApiMajor) + "." + String::Int2String(kApiMinor) + "." +
           String::Int2String(kApiRelease);
}

std::string ApiInfos::GetSpecificationsVersion()
{
    return String::Int2String(kSpecificationsMajor) + "." + String::Int2String(kSpecificationsMinor);
}

} // namespace sofa
