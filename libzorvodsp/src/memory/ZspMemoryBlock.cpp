/*
 * Keeps the byte count beside a HeapBlock that owns the storage. Construction and resizing go
 * through SetSize, which holds the rule that the pointer is null exactly when the size is 0.
 */
#include "memory/ZspMemoryBlock.h"

#include <cstring>

namespace zsp
{

MemoryBlock::MemoryBlock(unsigned long size, bool clear)
{
    SetSize(size, clear);
}

MemoryBlock::MemoryBlock(void const* data, unsigned long size)
{
    SetSize(size, false);
    if (size != 0)
        std::memcpy(m_data.GetData(), data, size);
}

MemoryBlock::MemoryBlock(MemoryBlock const& other) : MemoryBlock(other.GetData(), other.m_size) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock const& other)
{
    if (this != &other)
    {
        // The copy is made before this block changes, so a failed allocation leaves the old
        // contents.
        MemoryBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0))
{
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept
{
    if (this != &other)
    {
        m_data = std::move(other.m_data);
        // Moving the storage nulls the other pointer, so its size must become 0 too.
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void MemoryBlock::SetSize(unsigned long newSize, bool clearNewBytes)
{
    if (newSize == m_size)
        return;
    if (newSize == 0)
    {
        m_data.Free();
        m_size = 0;
        return;
    }
    if (m_data.IsNull())
        m_data.Allocate(newSize, clearNewBytes);
    else
    {
        m_data.Realloc(newSize, 1);
        if (clearNewBytes && newSize > m_size)
            std::memset(m_data.GetData() + m_size, 0, newSize - m_size);
    }
    // Set last: when Realloc throws, the old size still matches the old storage.
    m_size = newSize;
}

bool MemoryBlock::operator==(MemoryBlock const& other) const noexcept
{
    return m_size == other.m_size && (m_size == 0 || std::memcmp(GetData(), other.GetData(), m_size) == 0);
}

} // namespace zsp
