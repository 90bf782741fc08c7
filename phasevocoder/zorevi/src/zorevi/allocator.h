/*
 * Takes storage from the aligned operator new and returns it through the matching aligned delete.
 * It holds no state, so instances with the same alignment can free each other's storage.
 */
#pragma once
// Aligned allocator for vector storage: SIMD loads of the kernel's float buffers need 32-byte
// alignment.

#include <cstddef>
#include <new>

namespace zorevi::allocator {

template <class T, std::size_t Alignment = 32>
class aligned_allocator {
    static_assert((Alignment & (Alignment - 1)) == 0 && Alignment >= alignof(T));

public:
    using value_type = T;
    // Spelled out because allocator_traits cannot rebind a template with a non-type parameter such
    // as Alignment by itself.
    template <class U>
    struct rebind {
        using other = aligned_allocator<U, Alignment>;
    };

    aligned_allocator() noexcept = default;
    template <class U>
    aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept {}

    T* allocate(std::size_t n) {
        // Without this check the byte count could wrap: with 64-bit sizes, 2^62 floats would ask
        // for 0 bytes.
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(Alignment)));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(Alignment)); }

    template <class U>
    bool operator==(const aligned_allocator<U, Alignment>&) const noexcept {
        return true;
    }
};

}  // namespace zorevi::allocator
