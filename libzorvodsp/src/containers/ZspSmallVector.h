// A growable array of trivially copyable values that keeps its first N elements inside the
// object: copying, moving and clearing a list of up to N values never touches the heap, which
// is what the audio thread needs of the short lists it copies (the parts of an OSC address).
// Beyond N the elements move to one heap block that grows geometrically.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace zsp
{

template <typename T, unsigned long N>
class SmallVector
{
    static_assert(std::is_trivially_copyable_v<T>, "SmallVector copies its elements as bytes");
    static_assert(N > 0);

public:
    SmallVector() noexcept = default;
    SmallVector(SmallVector const& other) { assign(other); }
    SmallVector(SmallVector&& other) noexcept { take(other); }
    SmallVector& operator=(SmallVector const& other)
    {
        if (this != &other)
        {
            m_size = 0;
            assign(other);
        }
        return *this;
    }
    SmallVector& operator=(SmallVector&& other) noexcept
    {
        if (this != &other)
        {
            release();
            take(other);
        }
        return *this;
    }
    ~SmallVector() { release(); }

    unsigned long Size() const noexcept { return m_size; }
    unsigned long Capacity() const noexcept { return m_heap != nullptr ? m_capacity : N; }
    bool IsEmpty() const noexcept { return m_size == 0; }
    T* Data() noexcept { return m_heap != nullptr ? m_heap : m_inline; }
    T const* Data() const noexcept { return m_heap != nullptr ? m_heap : m_inline; }
    T& operator[](unsigned long index) noexcept { return Data()[index]; }
    T const& operator[](unsigned long index) const noexcept { return Data()[index]; }
    T const* begin() const noexcept { return Data(); }
    T const* end() const noexcept { return Data() + m_size; }

    bool operator==(SmallVector const& other) const noexcept
    {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(SmallVector const& other) const noexcept { return !(*this == other); }

    // Room for `count` elements in all (std::bad_alloc when the heap refuses).
    void Reserve(unsigned long count)
    {
        if (count <= Capacity())
            return;
        T* const grown = static_cast<T*>(::operator new(count * sizeof(T)));
        if (m_size != 0)
            std::memcpy(grown, Data(), m_size * sizeof(T));
        ::operator delete(m_heap);
        m_heap = grown;
        m_capacity = count;
    }
    void PushBack(T const& value)
    {
        if (m_size == Capacity())
        {
            T const copy = value; // the value may live in this list
            Reserve(2 * Capacity());
            Data()[m_size++] = copy;
            return;
        }
        Data()[m_size++] = value;
    }
    // Puts `count` values in front, in their order (they must not live in this list).
    void InsertAtFront(T const* values, unsigned long count)
    {
        Reserve(m_size + count);
        T* const data = Data();
        std::memmove(data + count, data, m_size * sizeof(T));
        std::memcpy(data, values, count * sizeof(T));
        m_size += count;
    }
    // False when the index is not below the size.
    bool Remove(unsigned long index) noexcept
    {
        if (index >= m_size)
            return false;
        T* const data = Data();
        std::memmove(data + index, data + index + 1, (m_size - index - 1) * sizeof(T));
        --m_size;
        return true;
    }
    // The first `count` elements (all of them when there are fewer), in one move.
    void RemoveFirst(unsigned long count) noexcept
    {
        count = count < m_size ? count : m_size;
        T* const data = Data();
        std::memmove(data, data + count, (m_size - count) * sizeof(T));
        m_size -= count;
    }
    // Keeps the storage.
    void Clear() noexcept { m_size = 0; }

private:
    // Inline lists are copied whole: a copy of fixed size is a few register moves, one of the
    // list's own size a library call.
    void assign(SmallVector const& other)
    {
        Reserve(other.m_size);
        if (m_heap == nullptr && other.m_heap == nullptr)
            std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        else if (other.m_size != 0)
            std::memcpy(Data(), other.Data(), other.m_size * sizeof(T));
        m_size = other.m_size;
    }
    void take(SmallVector& other) noexcept
    {
        m_size = other.m_size;
        m_heap = other.m_heap;
        m_capacity = other.m_capacity;
        if (m_heap == nullptr)
            std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        other.m_heap = nullptr;
        other.m_capacity = 0;
        other.m_size = 0;
    }
    void release() noexcept
    {
        if (m_heap != nullptr)
            ::operator delete(m_heap);
        m_heap = nullptr;
        m_capacity = 0;
        m_size = 0;
    }

    T m_inline[N] = {}; // zeros, so that copying it whole reads no indeterminate value
    T* m_heap = nullptr; // null while the elements are inline
    unsigned long m_capacity = 0; // of the heap block
    unsigned long m_size = 0;
};

} // namespace zsp
