// The library's growable array. Appends, inserts, resizes and reserves never let a standard
// exception escape: failures leave as library exceptions (common/ZspExceptions.h) with the
// vector unchanged, so a caller that catches them may go on using it.
#pragma once

#include "math/ZspSort.h"
#include "memory/ZspAlloc.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace zsp
{

template <typename T>
class Vector
{
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() noexcept = default;
    // Exact-size copy (capacity equals size); an allocation failure is std::bad_alloc.
    Vector(Vector const& other) : m_data(other.m_data) {}
    Vector(Vector&& other) noexcept = default;
    Vector& operator=(Vector const& other) = default;
    Vector& operator=(Vector&& other) noexcept = default;
    virtual ~Vector() = default;

    // `count` value-initialised elements (zero for numbers, null for pointers).
    explicit Vector(unsigned long count) { Resize(count); }
    Vector(std::initializer_list<T> values) : m_data(values) {}

    // One shared empty vector of the element type, made on first use.
    static Vector const& EmptyVector()
    {
        static Vector const empty;
        return empty;
    }

    // ---- size and access (never allocate) ----
    unsigned long Size() const noexcept { return m_data.size(); }
    unsigned long Capacity() const noexcept { return m_data.capacity(); }
    bool IsEmpty() const noexcept { return m_data.empty(); }
    T& operator[](unsigned long index) noexcept { return m_data[index]; }
    T const& operator[](unsigned long index) const noexcept { return m_data[index]; }
    T& First() noexcept { return m_data.front(); }
    T const& First() const noexcept { return m_data.front(); }
    T& Last() noexcept { return m_data.back(); }
    T const& Last() const noexcept { return m_data.back(); }
    T* Data() noexcept { return m_data.data(); }
    T const* Data() const noexcept { return m_data.data(); }
    iterator begin() noexcept { return m_data.begin(); }
    iterator end() noexcept { return m_data.end(); }
    const_iterator begin() const noexcept { return m_data.begin(); }
    const_iterator end() const noexcept { return m_data.end(); }

    // The underlying storage, for zsp::Allocations and for code that needs the standard array.
    std::vector<T>& GetStorage() noexcept { return m_data; }
    std::vector<T> const& GetStorage() const noexcept { return m_data; }

    bool operator==(Vector const& other) const { return m_data == other.m_data; }
    bool operator!=(Vector const& other) const { return m_data != other.m_data; }

    // ---- growth ----
    void PushBack(T const& value);
    void EmplaceBack(T&& value);
    // Inserts before `index` (0 to Size() inclusive).
    void Insert(unsigned long index, T const& value);

    // Through zsp::Allocations. Always inlined, and never a tail call (the empty asm after the
    // call), so that an "out of memory" report names the function that called Resize or Reserve.
    [[gnu::always_inline]] inline void Resize(unsigned long count)
    {
        Allocations::ResizeVector(m_data, count);
        asm volatile("");
    }
    [[gnu::always_inline]] inline void Reserve(unsigned long count)
    {
        Allocations::ReserveVector(m_data, count);
        asm volatile("");
    }

    // ---- removal (cannot fail) ----
    // False and no change when index is not below the size.
    bool Remove(unsigned long index) noexcept;
    // Erases the elements at the given positions (of the vector before the call) and returns how
    // many were erased. One position not below the size cancels the whole call (returns 0).
    unsigned long Remove(unsigned long const* positions, unsigned long count);
    // Keeps the first occurrence of every value, in order.
    void RemoveDuplicates();
    // Distinct values. sorted: only runs of equal neighbours collapse; otherwise the first
    // occurrence of every value, in order (quadratic: meant for short lists).
    Vector Unique(bool sorted) const;
    // Destroys every element; the capacity stays.
    void Clear() noexcept { m_data.clear(); }

    // For pointer elements: deletes every pointed object and nulls its slot; the size stays.
    void DeleteAllElements() noexcept
        requires std::is_pointer_v<T>
    {
        for (T& p : m_data)
        {
            delete p;
            p = nullptr;
        }
    }

    // ---- builders ----
    template <std::size_t N>
    static Vector FromCArray(T const (&values)[N])
    {
        Vector result;
        result.m_data.assign(values, values + N);
        return result;
    }

    // count values from first to last, last exact; count 1 gives {last}.
    static Vector Linspace(double first, double last, unsigned long count)
        requires std::is_same_v<T, double>;

    // Makes destination exactly `length` long from source: copied, zero-padded, or folded
    // (element i is the sum of source[i + k × length]) when the source is longer.
    static void DataWrap(Vector& destination, Vector const& source, unsigned long length)
        requires std::is_same_v<T, double>;

protected:
    std::vector<T> m_data;
};

namespace detail
{
// Conversions of a failed growth into library exceptions; call from inside a catch handler.
[[noreturn]] void RethrowPushBackFailure();
[[noreturn]] void RethrowInsertFailure();
} // namespace detail

} // namespace zsp

#include "containers/ZspVectorImplementation.h"
