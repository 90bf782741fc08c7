// A resizable list of flags held as 16-bit integers: 1 true, 0 false.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

class VectorBoolean
{
public:
    VectorBoolean() noexcept = default;
    explicit VectorBoolean(unsigned long count) { Resize(count); }

    // Kept flags keep their values, new ones are false. Growth that cannot be allocated throws
    // the library's "out of memory" naming the caller (see Vector::Resize).
    [[gnu::always_inline]] inline void Resize(unsigned long count)
    {
        Allocations::ResizeVector(m_flags.GetStorage(), count);
        asm volatile("");
    }

    unsigned long Size() const noexcept { return m_flags.Size(); }
    bool IsEmpty() const noexcept { return m_flags.IsEmpty(); }
    bool Get(unsigned long index) const noexcept { return m_flags[index] != 0; }
    bool operator[](unsigned long index) const noexcept { return Get(index); }
    void Set(unsigned long index, bool value) noexcept { m_flags[index] = value ? 1 : 0; }
    void SetAll(bool value) noexcept
    {
        for (short& flag : m_flags)
            flag = value ? 1 : 0;
    }
    // Number of true flags.
    unsigned long CountTrue() const noexcept
    {
        unsigned long n = 0;
        for (short const flag : m_flags)
            n += flag != 0 ? 1 : 0;
        return n;
    }
    short const* Data() const noexcept { return m_flags.Data(); }
    Vector<short> const& GetFlags() const noexcept { return m_flags; }

    bool operator==(VectorBoolean const& other) const { return m_flags == other.m_flags; }

private:
    Vector<short> m_flags;
};

} // namespace zsp
