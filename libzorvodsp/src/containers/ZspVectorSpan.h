// A non-owning view of contiguous values: a pointer and a count. The viewed storage must outlive
// the view; it is passed by value.
#pragma once

#include "containers/ZspVector.h"

#include <type_traits>

namespace zsp
{

template <typename T>
class VectorSpan
{
public:
    using Element = std::remove_const_t<T>;

    VectorSpan() noexcept = default;
    VectorSpan(T* data, unsigned long count) noexcept : m_data(data), m_count(count) {}
    VectorSpan(Vector<Element>& vector) noexcept : m_data(vector.Data()), m_count(vector.Size()) {}
    VectorSpan(Vector<Element> const& vector) noexcept
        requires std::is_const_v<T>
        : m_data(vector.Data()), m_count(vector.Size())
    {
    }

    T* Data() const noexcept { return m_data; }
    unsigned long Size() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    T& operator[](unsigned long index) const noexcept { return m_data[index]; }
    T* begin() const noexcept { return m_data; }
    T* end() const noexcept { return m_data + m_count; }

    // The permutation of 0 .. count − 1 that lists the values in increasing order, by the
    // library's introspective index sort (its order of equal values is relied upon).
    Vector<unsigned long> GetIndexToSortByIncreasingValues() const
        requires std::is_same_v<Element, double>
    {
        Vector<unsigned long> indices;
        indices.GetStorage().resize(m_count);
        for (unsigned long i = 0; i < m_count; ++i)
            indices[i] = i;
        if (m_count > 1)
            Sort<double>::IntroSortGetIndexesToSortByIncreasingValues(indices.Data(), m_data, 0,
                                                                      static_cast<long>(m_count) - 1,
                                                                      Sort<double>::DepthLimit(m_count));
        return indices;
    }

private:
    T* m_data = nullptr;
    unsigned long m_count = 0;
};

} // namespace zsp
