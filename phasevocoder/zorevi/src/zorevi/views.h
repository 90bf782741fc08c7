#pragma once
// Non-owning views: a contiguous range and a strided slice. They hold a pointer into storage
// owned elsewhere and must be rebuilt whenever that storage is resized or replaced.

#include <cstdint>

#include "zorevi/error.h"
#include "zorevi/types.h"
#include "zorevi/vector.h"

namespace zorevi::Container {

template <class T>
class VectorRange {
public:
    VectorRange() = default;
    VectorRange(T* data, int count, bool column = true) : mData(data), mCount(count), mColumn(column) {}
    // Elements [range.start, range.end) of a vector; the range must lie inside it.
    template <class V>
    VectorRange(V& vector, Range range) : mColumn(true) {
        if (range.start < 0 || range.end > vector.size() || range.start > range.end)
            ZOREVI_THROW("VectorRange: range outside the vector");
        mData = vector.data() + range.start;
        mCount = range.size();
    }

    int size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    T* data() const { return mData; }
    T* begin() const { return mData; }
    T* end() const { return mData + mCount; }
    T& operator[](int i) const { return mData[i]; }
    bool isColumn() const { return mColumn != 0; }

private:
    T* mData = nullptr;
    int mCount = 0;
    std::uint8_t mColumn = 1;
    std::uint8_t mChar = 0;
};

template <class T>
class VectorSlice {
public:
    VectorSlice() = default;
    VectorSlice(T* data, int count, int stride, bool column = true)
        : mData(data), mCount(count), mStride(stride), mColumn(column) {
        if (count < 0 || stride < 1) ZOREVI_THROW("VectorSlice: negative count or stride below 1");
    }
    // count elements of a vector from start with the given stride; all must lie inside it.
    template <class V>
    VectorSlice(V& vector, int start, int count, int stride) : mCount(count), mStride(stride) {
        if (start < 0 || count < 0 || stride < 1 ||
            (count > 0 && static_cast<long long>(start) + static_cast<long long>(count - 1) * stride >=
                              vector.size()))
            ZOREVI_THROW("VectorSlice: slice outside the vector");
        mData = vector.data() + start;
        mColumn = vector.isColumn() ? 1 : 0;
    }

    int size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    int stride() const { return mStride; }
    T* data() const { return mData; }
    T& operator[](int i) const { return mData[static_cast<long>(i) * mStride]; }
    bool isColumn() const { return mColumn != 0; }
    void setColumn(bool column) { mColumn = column ? 1 : 0; }
    std::uint8_t charFlag() const { return mChar; }
    void setCharFlag(std::uint8_t flag) { mChar = flag; }

private:
    T* mData = nullptr;
    int mCount = 0;
    int mStride = 1;
    std::uint8_t mColumn = 1;
    std::uint8_t mChar = 0;
};

}  // namespace zorevi::Container
