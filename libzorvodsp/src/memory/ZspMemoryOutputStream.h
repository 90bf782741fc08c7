// An output stream into its own growing memory (the OSC encoder and the XML writer write here).
#pragma once

#include "memory/ZspMemoryBlock.h"
#include "memory/ZspOutputStream.h"

namespace zsp
{

class MemoryOutputStream : public OutputStream
{
public:
    // Allocates initialCapacity bytes at once when it is not 0.
    explicit MemoryOutputStream(unsigned long initialCapacity = 0);
    MemoryOutputStream(MemoryOutputStream const&) = delete;
    MemoryOutputStream& operator=(MemoryOutputStream const&) = delete;
    ~MemoryOutputStream() override = default;

    // The data, followed by a 0 byte when the allocation has room for one; null when nothing
    // was ever allocated.
    char const* GetData() const;
    unsigned long GetDataSize() const noexcept { return m_size; }
    unsigned long GetCapacity() const noexcept { return m_block.GetSize(); }
    String ConvertToUTF8() const;

    long long GetPosition() const override { return static_cast<long long>(m_position); }
    // A position past the data is refused; a negative one moves to the end of the data.
    bool SetPosition(long long position) override;
    // Both grow the memory as needed and return true (false only for a size beyond the
    // address space). Writing after moving back overwrites.
    bool Write(void const* data, unsigned long count) override;
    bool WriteRepeatedByte(unsigned char byte, unsigned long count) override;
    void Flush() override {}

private:
    // Room for the bytes up to `end`; false when `end` cannot be represented.
    bool prepareToWrite(unsigned long count, unsigned long& end);

    // GetData() const stores the terminating 0 byte in the spare room.
    mutable MemoryBlock m_block; // its size is the capacity
    unsigned long m_position = 0;
    unsigned long m_size = 0;
};

} // namespace zsp
