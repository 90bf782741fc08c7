// Text helpers of the SOFA reader.
#pragma once

#include <cstdint>
#include <string>

namespace sofa
{

class String
{
public:
    // The value in decimal, with a leading '-' when negative.
    static std::string Int2String(std::int32_t value);
};

} // namespace sofa
