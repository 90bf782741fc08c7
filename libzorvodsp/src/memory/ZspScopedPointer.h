// A single owning pointer; replacing or destroying it deletes the object it held.
#pragma once

#include <utility>

namespace zsp
{

template <typename T>
class ScopedPointer
{
public:
    ScopedPointer() noexcept = default;
    explicit ScopedPointer(T* object) noexcept : m_object(object) {}
    ScopedPointer(ScopedPointer const&) = delete;
    ScopedPointer& operator=(ScopedPointer const&) = delete;
    ScopedPointer(ScopedPointer&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ScopedPointer& operator=(ScopedPointer&& other) noexcept
    {
        if (this != &other)
            *this = other.Release();
        return *this;
    }
    ~ScopedPointer() { delete m_object; }

    // Takes the object and deletes the one held before; assigning the held pointer changes nothing.
    ScopedPointer& operator=(T* object) noexcept
    {
        if (object != m_object)
        {
            T* const old = std::exchange(m_object, object);
            delete old;
        }
        return *this;
    }

    // Gives up ownership without deleting.
    T* Release() noexcept { return std::exchange(m_object, nullptr); }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool operator==(T const* other) const noexcept { return m_object == other; }

private:
    T* m_object = nullptr;
};

} // namespace zsp
