// An ascending set of unique values; Insert is the only way values enter.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class SortedVector
{
public:
    // The position the value was inserted at, or −1 when it was already present.
    long Insert(T const& value);

    unsigned long Size() const noexcept { return m_values.Size(); }
    bool IsEmpty() const noexcept { return m_values.IsEmpty(); }
    T const& operator[](unsigned long index) const noexcept { return m_values[index]; }
    T const* Data() const noexcept { return m_values.Data(); }
    auto begin() const noexcept { return m_values.begin(); }
    auto end() const noexcept { return m_values.end(); }
    bool Contains(T const& value) const noexcept { return Find(value) >= 0; }
    // Position of the value, or −1.
    long Find(T const& value) const noexcept;
    bool Remove(unsigned long index) noexcept { return m_values.Remove(index); }
    void Clear() noexcept { m_values.Clear(); }
    Vector<T> const& GetVector() const noexcept { return m_values; }

private:
    Vector<T> m_values;
};

template <typename T>
long SortedVector<T>::Find(T const& value) const noexcept
{
    long low = 0;
    long high = static_cast<long>(m_values.Size()) - 1;
    while (low <= high)
    {
        long const middle = (low + high) / 2;
        if (value < m_values[middle])
            high = middle - 1;
        else if (m_values[middle] < value)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

template <typename T>
long SortedVector<T>::Insert(T const& value)
{
    unsigned long const n = m_values.Size();
    if (n == 0)
    {
        m_values.PushBack(value);
        return 0;
    }
    if (Find(value) >= 0)
        return -1;

    unsigned long position;
    if (value < m_values[0])
        position = 0;
    else if (!(value < m_values[n - 1]))
        position = n;
    else
    {
        // m_values[low] <= value < m_values[high] until they are neighbours.
        unsigned long low = 0;
        unsigned long high = n - 1;
        while (high - low > 1)
        {
            unsigned long const middle = (low + high) / 2;
            if (value < m_values[middle])
                high = middle;
            else
                low = middle;
        }
        position = high;
    }
    m_values.Insert(position, value);
    return static_cast<long>(position);
}

} // namespace zsp
