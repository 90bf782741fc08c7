/*
 * Copies bytes into a block that grows on demand and keeps a write position separate from the data
 * size, so text already written can be overwritten in place. Both writing methods ask
 * prepareToWrite for room, fill the bytes from the position on, then move the position and raise
 * the size if the end passed it. The position never exceeds the size, so the data has no gaps.
 * After a write the capacity is larger than the size, which leaves GetData a spare byte for its
 * terminator.
 */
#include "memory/ZspMemoryOutputStream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zsp
{

// The capacity has to cover the terminator too: writing exactly initialCapacity bytes still grows
// the block, so 100 bytes into a stream made with 100 end in a block of 160. With 0 the first
// write that is not empty allocates.
MemoryOutputStream::MemoryOutputStream(unsigned long initialCapacity)
{
    if (initialCapacity != 0)
        m_block.SetSize(initialCapacity, false);
}

// The terminator is stored on request, not by the writes, so a caller has to call this again after
// a write to get a terminated text. Although const, it writes into the block, just past the data.
char const* MemoryOutputStream::GetData() const
{
    // An empty block has size 0, like m_size, so nothing is stored through its pointer.
    if (m_block.GetSize() > m_size)
        m_block.GetData()[m_size] = 0;
    return m_block.GetData();
}

// The length is passed along, so a 0 byte inside the data does not cut the view short. With no
// data the pointer, which may be null, is not used at all.
String MemoryOutputStream::ConvertToUTF8() const
{
    char const* const data = GetData();
    return m_size == 0 ? String() : String(std::string_view(data, m_size));
}

// A refused position leaves the old one in place. With 5 bytes of data, 5 is accepted and appends,
// 6 is refused, and -1 gives 5.
bool MemoryOutputStream::SetPosition(long long position)
{
    // Refusing positions past the size keeps bytes that were never written out of the data.
    if (position > static_cast<long long>(m_size))
        return false;
    m_position = position < 0 ? m_size : static_cast<unsigned long>(position);
    return true;
}

// Changes neither position nor size, so after a false the stream is as it was and the caller must
// not use `end`.
bool MemoryOutputStream::prepareToWrite(unsigned long count, unsigned long& end)
{
    // A sum that wraps around would give a small `end` that seems to fit, and the copy would then
    // run past the block.
    if (__builtin_add_overflow(m_position, count, &end))
        return false;
    unsigned long const capacity = m_block.GetSize();
    // Equality grows too: data that fills the block exactly would leave no byte for the
    // terminator.
    if (end >= capacity)
    {
        // Half of what is needed below 2 MiB, 1 MiB steps above; 32 spare bytes leave room for
        // the terminator of GetData.
        unsigned long grown = 0;
        if (__builtin_add_overflow(end, std::min(end / 2, 1048576ul) + 32, &grown))
            return false;
        // Rounding down to a multiple of 32 takes off at most 31 of the 32 spare bytes, so the
        // result is still at least end + 1. For end 10: 10 + 5 + 32 = 47, which becomes 32. For
        // end 100: 100 + 50 + 32 = 182, which becomes 160.
        grown &= ~31ul;
        if (grown > capacity)
            m_block.SetSize(grown, false);
    }
    return true;
}

bool MemoryOutputStream::Write(void const* data, unsigned long count)
{
    // Leaving here means an empty write neither grows the block nor passes a null pointer to
    // memcpy.
    if (count == 0)
        return true;
    unsigned long end = 0;
    if (!prepareToWrite(count, end))
        return false;
    // The block's pointer is fetched after prepareToWrite, since growing may move the memory.
    std::memcpy(m_block.GetData() + m_position, data, count);
    m_position = end;
    // The maximum keeps the tail when overwriting: in "abcd", one byte written at position 1 ends
    // at 2 and the size stays 4. Three more bytes end at 5, and the size becomes 5.
    m_size = std::max(m_size, end);
    return true;
}

// Follows the same steps as Write, with the same result for a count of 0 and for an end that
// overflows, but needs no source buffer.
bool MemoryOutputStream::WriteRepeatedByte(unsigned char byte, unsigned long count)
{
    if (count == 0)
        return true;
    unsigned long end = 0;
    if (!prepareToWrite(count, end))
        return false;
    std::memset(m_block.GetData() + m_position, byte, count);
    m_position = end;
    m_size = std::max(m_size, end);
    return true;
}

} // namespace zsp
