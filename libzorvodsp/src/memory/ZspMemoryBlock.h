// An owned, resizable run of bytes. Copies are exact copies.
#pragma once

#include "common/ZspString.h"
#include "memory/ZspHeapBlock.h"

namespace zsp
{

class MemoryBlock
{
public:
    MemoryBlock() noexcept = default;
    // `size` bytes, zero-filled when `clear` is set.
    explicit MemoryBlock(unsigned long size, bool clear = false);
    // A copy of `size` bytes from `data`.
    MemoryBlock(void const* data, unsigned long size);
    MemoryBlock(MemoryBlock const& other);
    MemoryBlock& operator=(MemoryBlock const& other);
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    ~MemoryBlock() = default;

    // Equal size: nothing. 0: frees. Otherwise resizes keeping the contents; with
    // clearNewBytes the bytes added by growing are 0.
    void SetSize(unsigned long newSize, bool clearNewBytes = false);

    char* GetData() noexcept { return m_data.GetData(); }
    char const* GetData() const noexcept { return m_data.GetData(); }
    unsigned long GetSize() const noexcept { return m_size; }
    bool IsEmpty() const noexcept { return m_size == 0; }

    bool operator==(MemoryBlock const& other) const noexcept;
    bool operator!=(MemoryBlock const& other) const noexcept { return !(*this == other); }

private:
    HeapBlock<char> m_data;
    unsigned long m_size = 0;
};

} // namespace zsp
