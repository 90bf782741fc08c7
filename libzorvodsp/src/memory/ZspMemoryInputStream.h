// An input stream over memory it does not own: the caller keeps the bytes alive and unchanged
// while the stream is used.
#pragma once

#include "memory/ZspInputStream.h"

namespace zsp
{

class MemoryInputStream : public InputStream
{
public:
    MemoryInputStream(void const* data, unsigned long length) noexcept;
    ~MemoryInputStream() override = default;

    long long GetTotalLength() const override { return static_cast<long long>(m_length); }
    bool IsExhausted() const override { return m_position >= m_length; }
    long long Read(void* destination, long long maxBytes) override;
    long long GetPosition() const override { return static_cast<long long>(m_position); }
    // Clamped to the data; always true.
    bool SetPosition(long long position) override;

private:
    unsigned char const* m_data;
    unsigned long m_length;
    unsigned long m_position = 0;
};

} // namespace zsp
