// An owned heap allocation that can grow in place (malloc, calloc, realloc; freed with free).
// A failed allocation throws "out of memory" located at the function that asked for it.
#pragma once

#include "common/ZspBacktrace.h"
#include "common/ZspString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zsp
{

namespace HeapBlockDetail
{
// Throws the library's "out of memory" exception located at `caller`.
[[noreturn]] void ThrowOutOfMemory(String const& caller);

// count × elementSize in bytes; false when that does not fit the address space.
inline bool ByteCount(unsigned long count, unsigned long elementSize, std::size_t& bytes) noexcept
{
    return !__builtin_mul_overflow(count, elementSize, &bytes) && bytes <= static_cast<std::size_t>(PTRDIFF_MAX);
}
} // namespace HeapBlockDetail

template <typename T>
class HeapBlock
{
public:
    HeapBlock() noexcept = default;
    // Empty blocks (most of them: every OSC argument holds one) skip the call.
    ~HeapBlock()
    {
        if (m_data != nullptr)
            std::free(m_data);
    }
    HeapBlock(HeapBlock const&) = delete;
    HeapBlock& operator=(HeapBlock const&) = delete;
    HeapBlock(HeapBlock&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}
    HeapBlock& operator=(HeapBlock&& other) noexcept
    {
        if (this != &other)
        {
            std::free(m_data);
            m_data = std::exchange(other.m_data, nullptr);
        }
        return *this;
    }

    T* GetData() const noexcept { return m_data; }
    bool IsNull() const noexcept { return m_data == nullptr; }

    // Frees the present storage (contents lost), then allocates `count` elements, zero-filled
    // when `clear` is set. A count of 0 leaves the block empty.
    // The allocating functions are never inlined: a failure names the function that called them.
    [[gnu::noinline]] void Allocate(unsigned long count, bool clear)
    {
        Free();
        std::size_t bytes = 0;
        if (count == 0)
            return;
        if (HeapBlockDetail::ByteCount(count, sizeof(T), bytes))
            m_data = static_cast<T*>(clear ? std::calloc(count, sizeof(T)) : std::malloc(bytes));
        if (m_data == nullptr)
            HeapBlockDetail::ThrowOutOfMemory(Backtrace::GetCallerFunctionName());
    }

    // Frees the present storage, then allocates count × elementSize bytes, not initialised.
    [[gnu::noinline]] void Malloc(unsigned long count, unsigned long elementSize = sizeof(T))
    {
        Free();
        std::size_t bytes = 0;
        if (!HeapBlockDetail::ByteCount(count, elementSize, bytes))
            HeapBlockDetail::ThrowOutOfMemory(Backtrace::GetCallerFunctionName());
        if (bytes == 0)
            return;
        m_data = static_cast<T*>(std::malloc(bytes));
        if (m_data == nullptr)
            HeapBlockDetail::ThrowOutOfMemory(Backtrace::GetCallerFunctionName());
    }

    // Resizes to count × elementSize bytes keeping the contents; 0 frees. On failure the block
    // keeps its previous storage.
    [[gnu::noinline]] void Realloc(unsigned long count, unsigned long elementSize = sizeof(T))
    {
        std::size_t bytes = 0;
        if (!HeapBlockDetail::ByteCount(count, elementSize, bytes))
            HeapBlockDetail::ThrowOutOfMemory(Backtrace::GetCallerFunctionName());
        if (bytes == 0)
        {
            Free();
            return;
        }
        void* const grown = std::realloc(m_data, bytes);
        if (grown == nullptr)
            HeapBlockDetail::ThrowOutOfMemory(Backtrace::GetCallerFunctionName());
        m_data = static_cast<T*>(grown);
    }

    void Free() noexcept
    {
        std::free(m_data);
        m_data = nullptr;
    }

private:
    T* m_data = nullptr;
};

} // namespace zsp
