/*
 * Turns a 32-bit integer into decimal text.
 */
#include "SOFAString.h"

namespace sofa
{

std::string String::Int2String(std::int32_t value)
{
    return std::to_string(value); // locale-independent
}

} // namespace sofa
