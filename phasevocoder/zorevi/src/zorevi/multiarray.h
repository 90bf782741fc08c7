#pragma once
// MultiArray: several vectors of different lengths kept one after another in one vector, with
// one index range (start, end and a flag) per contained vector.

#include <vector>

#include "zorevi/error.h"
#include "zorevi/types.h"
#include "zorevi/vector.h"
#include "zorevi/views.h"

namespace zorevi::Container {

template <class T>
class MultiArray {
public:
    struct Entry {
        int start = 0;
        int end = 0;
        bool flag = false;
        bool operator==(const Entry&) const = default;
    };

    // Number of contained vectors.
    int size() const { return static_cast<int>(mEntries.size()); }
    // Total number of values.
    int numValues() const { return mValues.size(); }
    bool empty() const { return mEntries.empty(); }

    // Appends a vector of n values copied from values (zeros when values is null); returns its
    // index.
    int append(const T* values, int n, bool flag = false) {
        if (n < 0) ZOREVI_THROW("MultiArray::append: negative size");
        const int start = mValues.size();
        mValues.resize(start + n);
        if (values)
            for (int i = 0; i < n; ++i) mValues[start + i] = values[i];
        mEntries.push_back(Entry{start, start + n, flag});
        return size() - 1;
    }
    VectorRange<T> operator[](int k) {
        const Entry& e = entry(k);
        return VectorRange<T>(mValues.data() + e.start, e.end - e.start);
    }
    VectorRange<const T> operator[](int k) const {
        const Entry& e = entry(k);
        return VectorRange<const T>(mValues.data() + e.start, e.end - e.start);
    }
    const Entry& entry(int k) const {
        if (k < 0 || k >= size()) ZOREVI_THROW("MultiArray: vector index out of range");
        return mEntries[static_cast<std::size_t>(k)];
    }
    void clear() {
        mValues.clear();
        mEntries.clear();
    }
    void swap(MultiArray& other) noexcept {
        mValues.swap(other.mValues);
        mEntries.swap(other.mEntries);
    }
    const ZorEVIVector<T>& values() const { return mValues; }
    bool operator==(const MultiArray& other) const {
        return mValues == other.mValues && mEntries == other.mEntries;
    }

private:
    ZorEVIVector<T> mValues;
    std::vector<Entry> mEntries;
};

}  // namespace zorevi::Container
