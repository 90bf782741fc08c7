#pragma once
// Owning vectors over aligned storage and their fixed-capacity form.
//
// A vector carries two shape bytes besides its values: the column byte (1: a column, n x 1;
// 0: a row) and the character byte (the elements are character codes). Copies carry both.
// Resizing keeps the leading values and fills new ones with zero; clear() keeps the storage so
// that a vector that is refilled at the frame rate allocates only when it grows.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "zorevi/allocator.h"
#include "zorevi/error.h"

namespace zorevi::Container {

template <class T>
class ZorEVIVector {
public:
    using value_type = T;
    using storage_type = std::vector<T, allocator::aligned_allocator<T>>;
    using iterator = T*;
    using const_iterator = const T*;

    ZorEVIVector() = default;
    explicit ZorEVIVector(int n, const T& value = T()) { assign(n, value); }
    ZorEVIVector(std::initializer_list<T> values) : mStorage(values) { sync(); }
    ZorEVIVector(const ZorEVIVector& other) { *this = other; }
    ZorEVIVector(ZorEVIVector&& other) noexcept { swap(other); }
    ZorEVIVector& operator=(const ZorEVIVector& other) {
        if (this != &other) {
            mColumn = other.mColumn;
            mChar = other.mChar;
            mStorage.assign(other.begin(), other.end());
            sync();
        }
        return *this;
    }
    ZorEVIVector& operator=(ZorEVIVector&& other) noexcept {
        if (this != &other) {
            ZorEVIVector tmp(std::move(other));
            swap(tmp);
        }
        return *this;
    }

    int size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    int capacity() const { return static_cast<int>(mStorage.capacity()); }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    T& at(int i) {
        check(i);
        return mData[i];
    }
    const T& at(int i) const {
        check(i);
        return mData[i];
    }
    T& front() { return mData[0]; }
    T& back() { return mData[mSize - 1]; }
    const T& front() const { return mData[0]; }
    const T& back() const { return mData[mSize - 1]; }

    // Keeps the leading values; new values are zero (value-initialised).
    void resize(int n) {
        if (n < 0) ZOREVI_THROW("ZorEVIVector::resize: negative size");
        mStorage.resize(static_cast<std::size_t>(n), T());
        sync();
    }
    void reserve(int n) {
        if (n > 0) mStorage.reserve(static_cast<std::size_t>(n));
        sync();
    }
    void assign(int n, const T& value) {
        if (n < 0) ZOREVI_THROW("ZorEVIVector::assign: negative size");
        mStorage.assign(static_cast<std::size_t>(n), value);
        sync();
    }
    template <class It>
    void assign(It first, It last) {
        mStorage.assign(first, last);
        sync();
    }
    void push_back(const T& value) {
        mStorage.push_back(value);
        sync();
    }
    // Size 0 and the character byte cleared; the storage stays for reuse.
    void clear() {
        mStorage.clear();
        mChar = 0;
        sync();
    }
    void fill(const T& value) { std::fill(begin(), end(), value); }
    // Exchanges contents, sizes and flags in constant time.
    void swap(ZorEVIVector& other) noexcept {
        mStorage.swap(other.mStorage);
        std::swap(mColumn, other.mColumn);
        std::swap(mChar, other.mChar);
        sync();
        other.sync();
    }

    bool isColumn() const { return mColumn != 0; }
    void setColumn(bool column) { mColumn = column ? 1 : 0; }
    std::uint8_t charFlag() const { return mChar; }
    void setCharFlag(std::uint8_t flag) { mChar = flag; }

    bool operator==(const ZorEVIVector& other) const {
        return mSize == other.mSize && std::equal(begin(), end(), other.begin());
    }

private:
    void sync() {
        mData = mStorage.data();
        mSize = static_cast<int>(mStorage.size());
    }
    void check(int i) const {
        if (i < 0 || i >= mSize) ZOREVI_THROW("ZorEVIVector: index out of range");
    }

    T* mData = nullptr;
    int mSize = 0;
    std::uint8_t mColumn = 1;
    std::uint8_t mChar = 0;
    storage_type mStorage;
};

// The variant used for the frames' per-bin vectors; same behaviour.
template <class T>
class ZorEVIVectorDC : public ZorEVIVector<T> {
public:
    using ZorEVIVector<T>::ZorEVIVector;
    ZorEVIVectorDC() = default;
};

// Up to Capacity values kept inside the object: no allocation ever.
template <class T, int Capacity>
class ZorEVIVectorAR {
    static_assert(Capacity > 0);

public:
    using value_type = T;
    int size() const { return mSize; }
    static constexpr int capacity() { return Capacity; }
    bool empty() const { return mSize == 0; }
    T* data() { return mValues.data(); }
    const T* data() const { return mValues.data(); }
    T* begin() { return mValues.data(); }
    T* end() { return mValues.data() + mSize; }
    const T* begin() const { return mValues.data(); }
    const T* end() const { return mValues.data() + mSize; }
    T& operator[](int i) { return mValues[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return mValues[static_cast<std::size_t>(i)]; }
    void resize(int n) {
        if (n < 0 || n > Capacity) ZOREVI_THROW("ZorEVIVectorAR::resize: size beyond capacity");
        // Unsigned, the index is below n and so inside the array for any size the compiler may
        // assume (it cannot see that the size is never negative).
        for (auto i = static_cast<std::size_t>(mSize); i < static_cast<std::size_t>(n); ++i) mValues[i] = T();
        mSize = n;
    }
    void push_back(const T& value) {
        if (mSize >= Capacity) ZOREVI_THROW("ZorEVIVectorAR::push_back: capacity exceeded");
        mValues[static_cast<std::size_t>(mSize++)] = value;
    }
    void clear() { mSize = 0; }
    bool operator==(const ZorEVIVectorAR& other) const {
        return mSize == other.mSize && std::equal(begin(), end(), other.begin());
    }

private:
    std::array<T, Capacity> mValues{};
    int mSize = 0;
};

}  // namespace zorevi::Container
