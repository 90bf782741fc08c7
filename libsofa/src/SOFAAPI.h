// Identification texts of this SOFA reader; defaults of the global attributes "APIName",
// "APIVersion" and "Version".
#pragma once

#include <string>

namespace sofa
{

class ApiInfos
{
public:
    static std::string GetAPIName();
    // "2.0.0"
    static std::string GetAPIVersion();
    // The SOFA (AES69) standard version that the reader follows: "1.0".
    static std::string GetSpecificationsVersion();
};

} // namespace sofa
