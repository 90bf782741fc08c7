// Member definitions of zsp::Vector (included by containers/ZspVector.h).
#pragma once

#include <algorithm>

namespace zsp
{

template <typename T>
void Vector<T>::PushBack(T const& value)
{
    // With spare capacity and a copy that cannot throw, nothing here can fail, so the append needs
    // no handler. Otherwise it goes through the try block below.
    if constexpr (std::is_nothrow_copy_constructible_v<T>)
    {
        if (m_data.size() < m_data.capacity())
        {
            m_data.push_back(value);
            return;
        }
    }
    try
    {
        m_data.push_back(value);
    }
    catch (...)
    {
        detail::RethrowPushBackFailure();
    }
}

template <typename T>
void Vector<T>::EmplaceBack(T&& value)
{
    // Same shortcut as in PushBack, but decided by the move constructor.
    if constexpr (std::is_nothrow_move_constructible_v<T>)
    {
        if (m_data.size() < m_data.capacity())
        {
            m_data.emplace_back(std::move(value));
            return;
        }
    }
    try
    {
        m_data.emplace_back(std::move(value));
    }
    catch (...)
    {
        detail::RethrowPushBackFailure();
    }
}

// The index is not checked: a value above Size() is undefined behaviour, while Size() itself
// appends.
template <typename T>
void Vector<T>::Insert(unsigned long index, T const& value)
{
    try
    {
        m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(index), value);
    }
    catch (...)
    {
        detail::RethrowInsertFailure();
    }
}

template <typename T>
bool Vector<T>::Remove(unsigned long index) noexcept
{
    if (index >= m_data.size())
        return false;
    m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Checks all positions first, then erases from the highest down, so an erase never shifts an
// element still to be removed. For six elements and positions {5, 1, 5} the order becomes {5, 1}
// and 2 is returned.
template <typename T>
unsigned long Vector<T>::Remove(unsigned long const* positions, unsigned long count)
{
    if (count == 0)
        return 0;
    // The largest position decides for all of them, and nothing has been erased yet when the call
    // is cancelled.
    if (*std::max_element(positions, positions + count) >= m_data.size())
        return 0;

    Vector<unsigned long> order;
    order.GetStorage().assign(positions, positions + count);
    Sort<unsigned long>::ByIncreasingValues(order.Data(), order.Size(), Sort<unsigned long>::IntroSort);
    std::reverse(order.begin(), order.end());
    // A repeated position would otherwise erase the element that moved into the gap.
    order.RemoveDuplicates();

    unsigned long removed = 0;
    for (unsigned long const position : order)
        if (Remove(position))
            ++removed;
    return removed;
}

template <typename T>
void Vector<T>::RemoveDuplicates()
{
    if (m_data.size() < 2)
        return;
    // The new list is complete before it replaces the old one, so a failure while building it
    // leaves the elements as they were.
    m_data = std::move(Unique(false).m_data);
}

template <typename T>
Vector<T> Vector<T>::Unique(bool sorted) const
{
    Vector result;
    if (m_data.empty())
        return result;
    if (sorted)
    {
        result.m_data = m_data;
        // std::unique only moves the kept values to the front; what lies behind newEnd is leftover
        // and is cut off next.
        auto const newEnd = std::unique(result.m_data.begin(), result.m_data.end());
        Allocations::ResizeVector(result.m_data, static_cast<unsigned long>(newEnd - result.m_data.begin()));
        return result;
    }
    result.PushBack(m_data.front());
    // Needs only operator== on T, at the price of searching the result again for each element.
    for (std::size_t i = 1; i < m_data.size(); ++i)
        if (std::find(result.m_data.begin(), result.m_data.end(), m_data[i]) == result.m_data.end())
            result.PushBack(m_data[i]);
    return result;
}

template <typename T>
Vector<T> Vector<T>::Linspace(double first, double last, unsigned long count)
    requires std::is_same_v<T, double>
{
    Vector result;
    if (count == 0)
        return result;
    result.m_data.resize(count);
    if (count > 1)
    {
        // count values span count - 1 steps: 0 to 1 with 5 values gives 0.25. The loop stops
        // before the last slot, which takes `last` directly and so carries no rounding error.
        double const step = (last - first) / static_cast<double>(count - 1);
        for (unsigned long i = 0; i + 1 < count; ++i)
            result.m_data[i] = first + static_cast<double>(i) * step;
    }
    result.m_data[count - 1] = last;
    return result;
}

template <typename T>
void Vector<T>::DataWrap(Vector& destination, Vector const& source, unsigned long length)
    requires std::is_same_v<T, double>
{
    if (&destination == &source)
    {
        // Folding in place would read values it has already overwritten.
        if (source.Size() == length)
            return;
        // The copy must exist before the Resize below, which would cut off the tail of the source.
        // The nested call sees two different objects, so it goes no deeper.
        Vector const copy(source);
        DataWrap(destination, copy, length);
        return;
    }
    destination.Resize(length);
    if (length == 0)
        return;
    unsigned long const n = source.Size();
    if (n <= length)
    {
        std::copy(source.m_data.begin(), source.m_data.end(), destination.m_data.begin());
        // Overwrites whatever destination held before; when n equals length the range is empty.
        std::fill(destination.m_data.begin() + static_cast<std::ptrdiff_t>(n), destination.m_data.end(), 0.0);
        return;
    }
    std::fill(destination.m_data.begin(), destination.m_data.end(), 0.0);
    for (unsigned long i = 0; i < n; ++i)
        destination.m_data[i % length] += source.m_data[i];
}

} // namespace zsp
