/*
 * Serves reads by copying from borrowed memory and advancing the position; null data is given
 * length 0, so Read returns before using the pointer.
 */
#include "memory/ZspMemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

MemoryInputStream::MemoryInputStream(void const* data, unsigned long length) noexcept
    : m_data(static_cast<unsigned char const*>(data)), m_length(data == nullptr ? 0 : length)
{
}

long long MemoryInputStream::Read(void* destination, long long maxBytes)
{
    if (maxBytes <= 0 || IsExhausted())
        return 0;
    // The position is below the length here, so the subtraction cannot wrap.
    unsigned long const count = std::min(static_cast<unsigned long>(maxBytes), m_length - m_position);
    std::memcpy(destination, m_data + m_position, count);
    m_position += count;
    return static_cast<long long>(count);
}

} // namespace zsp
