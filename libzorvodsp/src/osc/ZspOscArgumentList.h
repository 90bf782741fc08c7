// The arguments of one OSC message, held by value. The first kInline arguments live inside the
// list, so copying or trimming a message of a few numbers (a position, a gain, a quaternion)
// never touches the heap: the audio thread copies such messages while it runs the queue.
// Longer lists move to one heap block that grows geometrically.
#pragma once

#include "osc/ZspOscArgument.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace zsp
{

class OscArgumentList
{
public:
    // Enough for every fixed-size message of the vocabularies (six filter parameters, four
    // quaternion values, three coordinates).
    static constexpr unsigned long kInline = 8;

    OscArgumentList() noexcept = default;
    OscArgumentList(OscArgumentList const& other) { append(other); }
    OscArgumentList(OscArgumentList&& other) noexcept { take(other); }
    OscArgumentList& operator=(OscArgumentList const& other)
    {
        if (this != &other)
        {
            Clear();
            append(other);
        }
        return *this;
    }
    OscArgumentList& operator=(OscArgumentList&& other) noexcept
    {
        if (this != &other)
        {
            release();
            take(other);
        }
        return *this;
    }
    ~OscArgumentList() { release(); }

    unsigned long Size() const noexcept { return m_size; }
    bool IsEmpty() const noexcept { return m_size == 0; }
    OscArgument const& operator[](unsigned long index) const noexcept { return data()[index]; }
    OscArgument const* begin() const noexcept { return data(); }
    OscArgument const* end() const noexcept { return data() + m_size; }

    // Room for `count` arguments in all (std::bad_alloc when the heap refuses).
    void Reserve(unsigned long count)
    {
        if (count <= capacity())
            return;
        auto* const grown = static_cast<OscArgument*>(::operator new(count * sizeof(OscArgument)));
        relocate(data(), grown, m_size);
        ::operator delete(m_heap);
        m_heap = grown;
        m_capacity = count;
    }
    void PushBack(OscArgument&& argument)
    {
        if (m_size == capacity())
            Reserve(2 * capacity());
        new (data() + m_size) OscArgument(std::move(argument));
        ++m_size;
    }
    // Appends the argument that make() returns, built in its place (no temporary to move).
    template <typename Make>
    void EmplaceBack(Make&& make)
    {
        if (m_size == capacity())
            Reserve(2 * capacity());
        new (data() + m_size) OscArgument(make());
        ++m_size;
    }
    // Destroys the arguments and keeps the storage.
    void Clear() noexcept
    {
        std::destroy_n(data(), m_size);
        m_size = 0;
    }

private:
    OscArgument* data() noexcept { return m_heap != nullptr ? m_heap : reinterpret_cast<OscArgument*>(m_inline); }
    OscArgument const* data() const noexcept
    {
        return m_heap != nullptr ? m_heap : reinterpret_cast<OscArgument const*>(m_inline);
    }
    unsigned long capacity() const noexcept { return m_heap != nullptr ? m_capacity : kInline; }

    // Move-constructs count arguments at `to` and destroys them at `from`.
    static void relocate(OscArgument* from, OscArgument* to, unsigned long count) noexcept
    {
        for (unsigned long i = 0; i < count; ++i)
        {
            new (to + i) OscArgument(std::move(from[i]));
            from[i].~OscArgument();
        }
    }
    void append(OscArgumentList const& other)
    {
        Reserve(m_size + other.m_size);
        for (OscArgument const& argument : other)
        {
            new (data() + m_size) OscArgument(argument);
            ++m_size;
        }
    }
    void take(OscArgumentList& other) noexcept
    {
        if (other.m_heap != nullptr)
        {
            m_heap = other.m_heap;
            m_capacity = other.m_capacity;
            m_size = other.m_size;
            other.m_heap = nullptr;
            other.m_capacity = 0;
            other.m_size = 0;
            return;
        }
        relocate(other.data(), data(), other.m_size);
        m_size = other.m_size;
        other.m_size = 0;
    }
    void release() noexcept
    {
        Clear();
        if (m_heap != nullptr)
            ::operator delete(m_heap);
        m_heap = nullptr;
        m_capacity = 0;
    }

    alignas(OscArgument) unsigned char m_inline[kInline * sizeof(OscArgument)];
    OscArgument* m_heap = nullptr; // null while the arguments are inline
    unsigned long m_capacity = 0;  // of the heap block
    unsigned long m_size = 0;
};

} // namespace zsp
