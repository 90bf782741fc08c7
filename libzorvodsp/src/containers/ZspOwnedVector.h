// A vector of pointers that owns the pointed objects; slots may be null.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class OwnedVector : public Vector<T*>
{
public:
    OwnedVector() noexcept = default;
    OwnedVector(OwnedVector const&) = delete;
    OwnedVector& operator=(OwnedVector const&) = delete;
    OwnedVector(OwnedVector&&) noexcept = default;
    OwnedVector& operator=(OwnedVector&& other) noexcept
    {
        if (this != &other)
        {
            this->DeleteAllElements();
            Vector<T*>::operator=(std::move(other));
        }
        return *this;
    }

    // Deletes every object in index order, then frees the storage.
    ~OwnedVector() override { this->DeleteAllElements(); }

    // Deletes the object at index (if any) and erases its slot; an index not below the size
    // changes nothing.
    void DeleteAndRemove(unsigned long index) noexcept
    {
        if (index >= this->Size())
            return;
        delete this->m_data[index];
        this->m_data[index] = nullptr;
        this->Remove(index);
    }
};

} // namespace zsp
