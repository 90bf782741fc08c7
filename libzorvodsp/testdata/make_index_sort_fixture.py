#!/usr/bin/python3
"""Expected orders of the introspective index sort for inputs with many equal values.

Written independently of the C++ code, step by step from the algorithm's description: the
partition that examines one candidate at a time from the end opposite the open slot, the
insertion sort of ranges of at most 17 entries and the heap sort once the depth budget is spent.
Prints C++ initializer lists for ZspSort_test.cpp.
"""
import math


def partition(idx, vals, first, last):
    pivot = idx[first]
    lo, hi = first, last
    cand = idx[hi]
    while lo < hi:
        if vals[cand] < vals[pivot]:
            idx[lo] = cand
            lo += 1
            cand = idx[lo]
        else:
            idx[hi] = cand
            hi -= 1
            cand = idx[hi]
    idx[lo] = pivot
    return lo


def insertion(idx, vals, first, last):
    for i in range(first + 1, last + 1):
        x = idx[i]
        j = i
        while j > first and vals[idx[j - 1]] > vals[x]:
            idx[j] = idx[j - 1]
            j -= 1
        idx[j] = x


def sift(heap, vals, pos, size, x):
    while 2 * pos + 1 < size:
        child = 2 * pos + 1
        if child + 1 < size and vals[heap[child + 1]] > vals[heap[child]]:
            child += 1
        if vals[heap[child]] > vals[x]:
            heap[pos] = heap[child]
            pos = child
        else:
            break
    heap[pos] = x


def heapsort(idx, vals, first, last):
    heap = idx[first:last + 1]
    r = len(heap)
    for p in range(r // 2 - 1, -1, -1):
        sift(heap, vals, p, r, heap[p])
    for size in range(r, 0, -1):
        taken = heap[size - 1]
        heap[size - 1] = heap[0]
        sift(heap, vals, 0, size - 1, taken)
    idx[first:last + 1] = heap


def intro(idx, vals, first, last, depth):
    while last - first > 16:
        depth -= 1
        if depth == 0:
            heapsort(idx, vals, first, last)
            return
        p = partition(idx, vals, first, last)
        intro(idx, vals, first, p - 1, depth)
        first = p + 1
    insertion(idx, vals, first, last)


def index_sort(vals):
    n = len(vals)
    idx = list(range(n))
    if n > 1:
        depth = int(round(math.log2(n)))  # n is never a tie here
        intro(idx, vals, 0, n - 1, depth)
    return idx


def fixture(name, vals):
    idx = index_sort(vals)
    assert sorted(vals) == [vals[i] for i in idx]
    print(f"// {name}")
    print("{" + ", ".join(f"{v:g}" for v in vals) + "},")
    print("{" + ", ".join(str(i) for i in idx) + "},")


# A linear congruential generator keeps the inputs reproducible without a library.
state = 12345
def lcg():
    global state
    state = (1103515245 * state + 12345) % 2**31
    return state

fixture("18 values, one partition step", [3, 1, 3, 2, 3, 0, 1, 3, 2, 2, 3, 1, 0, 3, 2, 1, 3, 0])
fixture("40 values of four kinds", [float((lcg() >> 16) % 4) for _ in range(40)])
fixture("60 ascending values in pairs (the depth budget runs out: heap sort)", [float(i // 2) for i in range(60)])
