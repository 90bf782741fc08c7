// In-place sorts of plain values and the index sort that orders positions by the values they
// designate. Ranges are inclusive [first, last]. The exact partition, insertion and heap rules
// fix the order of equal values, which users of the index sort rely on.
#pragma once

#include <cmath>
#include <cstdint>

namespace zsp
{

template <typename T>
class Sort
{
public:
    enum Method : std::int32_t
    {
        IntroSort = 0, // any value other than the three below acts as IntroSort
        QuickSort = 1,
        HeapSort = 2,
        InsertionSort = 3,
    };

    // Ranges of at most this many + 1 values are left to insertion sort.
    static constexpr long kInsertionSortThreshold = 16;

    // Depth budget of the introspective sorts: the base-2 logarithm of n, rounded.
    static long DepthLimit(unsigned long n) { return std::lrint(std::log2(static_cast<double>(n))); }

    static void ByIncreasingValues(T* values, unsigned long n, Method const& method)
    {
        if (n < 2)
            return;
        long const last = static_cast<long>(n) - 1;
        switch (method)
        {
        case QuickSort: QuickSortByIncreasingValues(values, 0, last); break;
        case HeapSort: HeapSortByIncreasingValues(values, 0, last); break;
        case InsertionSort: InsertionSortByIncreasingValues(values, 0, last); break;
        default: IntroSortByIncreasingValues(values, 0, last, DepthLimit(n)); break;
        }
    }

    static void IntroSortByIncreasingValues(T* values, long first, long last, long depth)
    {
        while (last - first > kInsertionSortThreshold)
        {
            if (--depth == 0)
            {
                HeapSortByIncreasingValues(values, first, last);
                return;
            }
            long const pivot = Partition(values, first, last);
            IntroSortByIncreasingValues(values, first, pivot - 1, depth);
            first = pivot + 1;
        }
        InsertionSortByIncreasingValues(values, first, last);
    }

    // No small-range cut-off and no depth budget: a decreasing input recurses once per value.
    static void QuickSortByIncreasingValues(T* values, long first, long last)
    {
        while (first < last)
        {
            long const pivot = Partition(values, first, last);
            QuickSortByIncreasingValues(values, first, pivot - 1);
            first = pivot + 1;
        }
    }

    static void InsertionSortByIncreasingValues(T* values, long first, long last)
    {
        for (long i = first + 1; i <= last; ++i)
        {
            T value = values[i];
            long j = i;
            while (j > first && value < values[j - 1])
            {
                values[j] = values[j - 1];
                --j;
            }
            values[j] = value;
        }
    }

    static void HeapSortByIncreasingValues(T* values, long first, long last)
    {
        if (last <= first)
            return;
        T* heap = values + first;
        long const count = last - first + 1;
        for (long i = count / 2 - 1; i >= 0; --i)
            SiftDown(heap, i, count, heap[i]);
        for (long size = count - 1; size > 0; --size)
        {
            T taken = heap[size];
            heap[size] = heap[0];
            SiftDown(heap, 0, size, taken);
        }
    }

    // ---- index sort: reorders indices so that values[indices[k]] increase; values stay put ----

    static void IntroSortGetIndexesToSortByIncreasingValues(unsigned long* indices, T const* values, long first,
                                                            long last, long depth)
    {
        while (last - first > kInsertionSortThreshold)
        {
            if (--depth == 0)
            {
                HeapSortIndexes(indices, values, first, last);
                return;
            }
            long const pivot = PartitionIndexes(indices, values, first, last);
            IntroSortGetIndexesToSortByIncreasingValues(indices, values, first, pivot - 1, depth);
            first = pivot + 1;
        }
        InsertionSortIndexes(indices, values, first, last);
    }

private:
    // Pivot values[first]. Smaller values go below it, greater or equal ones (and unordered ones)
    // above it; returns the pivot's final position.
    static long Partition(T* values, long lo, long hi)
    {
        T const pivot = values[lo];
        while (lo < hi)
        {
            // The open slot is at lo: examine from the top.
            while (lo < hi && !(values[hi] < pivot))
                --hi;
            if (lo < hi)
                values[lo++] = values[hi];
            // The open slot is at hi: examine from the bottom.
            while (lo < hi && values[lo] < pivot)
                ++lo;
            if (lo < hi)
                values[hi--] = values[lo];
        }
        values[lo] = pivot;
        return lo;
    }

    static void SiftDown(T* heap, long position, long size, T value)
    {
        for (;;)
        {
            long child = 2 * position + 1;
            if (child >= size)
                break;
            if (child + 1 < size && heap[child] < heap[child + 1])
                ++child;
            if (!(value < heap[child]))
                break;
            heap[position] = heap[child];
            position = child;
        }
        heap[position] = value;
    }

    static long PartitionIndexes(unsigned long* indices, T const* values, long lo, long hi)
    {
        unsigned long const pivotIndex = indices[lo];
        T const pivot = values[pivotIndex];
        while (lo < hi)
        {
            while (lo < hi && !(values[indices[hi]] < pivot))
                --hi;
            if (lo < hi)
                indices[lo++] = indices[hi];
            while (lo < hi && values[indices[lo]] < pivot)
                ++lo;
            if (lo < hi)
                indices[hi--] = indices[lo];
        }
        indices[lo] = pivotIndex;
        return lo;
    }

    static void InsertionSortIndexes(unsigned long* indices, T const* values, long first, long last)
    {
        for (long i = first + 1; i <= last; ++i)
        {
            unsigned long const index = indices[i];
            long j = i;
            while (j > first && values[index] < values[indices[j - 1]])
            {
                indices[j] = indices[j - 1];
                --j;
            }
            indices[j] = index;
        }
    }

    static void SiftDownIndexes(unsigned long* heap, T const* values, long position, long size, unsigned long index)
    {
        for (;;)
        {
            long child = 2 * position + 1;
            if (child >= size)
                break;
            if (child + 1 < size && values[heap[child]] < values[heap[child + 1]])
                ++child;
            if (!(values[index] < values[heap[child]]))
                break;
            heap[position] = heap[child];
            position = child;
        }
        heap[position] = index;
    }

    static void HeapSortIndexes(unsigned long* indices, T const* values, long first, long last)
    {
        if (last <= first)
            return;
        unsigned long* heap = indices + first;
        long const count = last - first + 1;
        for (long i = count / 2 - 1; i >= 0; --i)
            SiftDownIndexes(heap, values, i, count, heap[i]);
        for (long size = count - 1; size > 0; --size)
        {
            unsigned long const taken = heap[size];
            heap[size] = heap[0];
            SiftDownIndexes(heap, values, 0, size, taken);
        }
    }
};

} // namespace zsp
