// An input stream over memory it does not own: the caller keeps the bytes alive and unchanged
// while the stream is used.
#pragma once

#include "memory/ZspInputStream.h"

#include <algorithm>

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
    // Clamped to the data; always true. Inline: decoders move the position after every field.
    bool SetPosition(long long position) override
    {
        m_position = position < 0 ? 0 : std::min(static_cast<unsigned long>(position), m_length);
        return true;
    }

private:
    unsigned char const* m_data;
    unsigned long m_length;
    unsigned long m_position = 0;
};

} // namespace zsp
