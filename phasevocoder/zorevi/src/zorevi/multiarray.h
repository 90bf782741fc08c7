#pragma once
// MultiArray: several vectors of different lengths kept one after another in one vector, with
// one index range (start, end and a flag) per contained vector.

#include <algorithm>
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

    MultiArray() = default;
    // A copy gets the source's storage capacity too: copies refreshed from a source that grows
    // within its reserved storage then never allocate.
    MultiArray(const MultiArray& other) { *this = other; }
    MultiArray(MultiArray&& other) noexcept = default;
    MultiArray& operator=(const MultiArray& other) {
        if (this != &other) {
            mValues.reserve(other.mValues.capacity());
            mValues = other.mValues;
            mEntries.reserve(other.mEntries.capacity());
            mEntries = other.mEntries;
        }
        return *this;
    }
    MultiArray& operator=(MultiArray&& other) noexcept = default;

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
    // Gives vector k room for n values; k beyond the last vector adds empty vectors up to it.
    // Shrinking keeps the vector's start; growing compacts the storage and places the vector
    // behind all others (its values are not kept), zero-filled where the storage grows. The
    // storage never shrinks, so rewriting a vector that does not grow allocates nothing. A
    // changed vector's flag is cleared.
    void init(int k, int n) {
        if (k < 0 || n < 0) ZOREVI_THROW("MultiArray::init: negative index or size");
        if (k >= size()) mEntries.resize(static_cast<std::size_t>(k) + 1, Entry{0, 0, false});
        Entry& e = mEntries[static_cast<std::size_t>(k)];
        const int length = e.end - e.start;
        if (n == length) return;
        if (n < length) {
            e.end = e.start + n;
            e.flag = false;
            return;
        }
        e = Entry{0, 0, false};
        const int p = compact();
        if (mValues.size() < p + n) {
            const int old = mValues.size();
            mValues.resize(p + n);
            for (int i = old; i < p + n; ++i) mValues[i] = T();
        }
        mEntries[static_cast<std::size_t>(k)] = Entry{p, p + n, false};
    }
    // Room for `values` values in all and `vectors` vectors, so that later growth up to them
    // allocates nothing.
    void reserve(int values, int vectors) {
        mValues.reserve(values);
        if (vectors > 0) mEntries.reserve(static_cast<std::size_t>(vectors));
    }
    int capacity() const { return mValues.capacity(); }
    // Moves the non-empty vectors to the front of the storage, in storage order, clearing their
    // flags; returns the total number of values in use. Allocates nothing: the vectors are taken
    // by increasing start, one scan each (there are few of them), and each moves only forward.
    int compact() {
        int fill = 0;
        int previous = -1;  // start, before the move, of the vector moved last
        for (;;) {
            std::size_t next = mEntries.size();
            for (std::size_t i = 0; i < mEntries.size(); ++i) {
                const Entry& e = mEntries[i];
                if (e.end > e.start && e.start > previous && (next == mEntries.size() || e.start < mEntries[next].start))
                    next = i;
            }
            if (next == mEntries.size()) break;
            Entry& e = mEntries[next];
            previous = e.start;
            const int length = e.end - e.start;
            if (e.start != fill)
                for (int j = 0; j < length; ++j) mValues[fill + j] = mValues[e.start + j];
            e = Entry{fill, fill + length, false};
            fill += length;
        }
        return fill;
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
