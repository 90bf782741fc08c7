#include "spectral/minmax.h"

#include "tmx/messages.h"

namespace tmx_internal
{

namespace
{

// The values of a vector or view, read through a copy of its storage pointer and stride: the
// index stores of the scan could otherwise alias the view's own members and force reloads.
template <class T>
struct StridedValues
{
    const T* data;
    long stride;
    int count;
    int size() const { return count; }
    T operator[](int i) const { return data[static_cast<long>(i) * stride]; }
};

template <class T>
StridedValues<T> valuesOf(const zorevi::Container::ZorEVIVector<T>& x) { return {x.data(), 1, x.size()}; }
template <class T>
StridedValues<T> valuesOf(const zorevi::Container::VectorRange<T>& x) { return {x.data(), 1, x.size()}; }
template <class T>
StridedValues<T> valuesOf(const zorevi::Container::VectorSlice<T>& x) { return {x.data(), x.stride(), x.size()}; }

template <class X>
void scanMinMax(const X& x, IndexList& minima, IndexList& maxima)
{
    const int n = x.size();
    if (n == 0)
    {
        maxima.assign(1, 0);
        minima.assign(2, 1);
        minima[1] = -1;
        return;
    }
    if (n < 3)
    {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (x[i] > x[best])
                best = i;
        maxima.assign(1, best);
        minima.assign(2, 0);
        minima[1] = n - 1;
        return;
    }

    const int E = n - 2;
    minima.assign(n / 2 + 2, 0);
    maxima.assign(n / 2 + 1, 0);
    int* const mins = minima.data();
    int* const maxs = maxima.data();
    int f = 0;
    // Whether a valley has been written since the last maximum (it is then mins[f]).
    int valleySinceMax = 0;
    auto addMax = [&](int pos) {
        maxs[f++] = pos;
        valleySinceMax = 0;
    };
    auto setMin = [&](int pos) {
        mins[f] = pos;
        valleySinceMax = 1;
    };
    mins[0] = 1;

    int e;
    if (x[1] > x[2])
    {
        addMax(1);
        e = 2;
    }
    else if (x[1] == x[2])
    {
        int p = 1;
        while (p < E && x[p + 1] == x[1])
            ++p;
        if (p == E || x[p] > x[p + 1])
            addMax((p + 1) / 2);
        e = p;
    }
    else
    {
        e = 2;
    }

    int discarded = 0;
    // h, v, w: the values at e - 1, e, e + 1, carried from one position to the next.
    auto h = x[0], v = h, w = h;
    if (e < E)
    {
        h = x[e - 1];
        v = x[e];
        w = x[e + 1];
    }
    while (e < E)
    {
        const bool up = v > h, down = v < h;
        const bool jumped = (up | down) & (v == w);
        if (jumped)
        {
            // A flat run after a rise (a flat peak) or after a fall (a flat valley): rare.
            int j = up ? e + 1 : e + 2;
            while (j < E && x[j] == v)
                ++j;
            if (up && v > x[j])
                addMax((e + j - 1) / 2);
            else if (down && x[j] > v)
                setMin((e + j - 1) / 2);
            e = j - 1;
        }
        else
        {
            // A peak, a valley or neither, without branches (addMax or setMin when one holds):
            // their outcome follows the spectrum and is mispredicted half the time. The next
            // peak slot (fewer than n / 2 peaks fit in the loop's range) takes e in any case and
            // keeps it when e is a peak; a valley's position goes to a discarded int otherwise.
            // The valley's slot is selected by an index: the compiler turns conditional forms
            // back into branches.
            const int isMax = static_cast<int>(up) & static_cast<int>(v > w);
            const int isMin = static_cast<int>(down) & static_cast<int>(v < w);
            maxs[f] = e;
            int* const slots[2] = {&discarded, mins + f};
            *slots[isMin] = e;
            valleySinceMax = isMin | (valleySinceMax & (isMax ^ 1));
            f += isMax;
        }
        ++e;
        if (e >= E)
            break;
        if (jumped)
        {
            h = x[e - 1];
            v = x[e];
        }
        else
        {
            h = v;
            v = w;
        }
        w = x[e + 1];
    }

    // The last valley written after the last maximum, for the flat end (-1: none).
    const int valleyAfterMax = valleySinceMax != 0 && f > 0 ? mins[f] : -1;
    if (x[E] > x[E - 1])
    {
        // A rise into the last examined position, unless the start's flat run already ended there.
        if (f == 0 || maxs[f - 1] != E)
            addMax(E);
    }
    else if (x[E] == x[E - 1] && f > 0 && valleyAfterMax >= 0 && maxs[f - 1] < valleyAfterMax)
    {
        addMax((n + valleyAfterMax - 1) / 2);
    }
    mins[f] = E;
    minima.resize(f + 1);
    maxima.resize(f);

    if (f == 0)
    {
        maxima.assign(1, n / 2);
        minima.assign(2, 1);
        minima[1] = n - 1;
    }
    if (maxima.size() + 1 != minima.size())
        MessageDie(LookupMessage("analyse-fft:updateMinMax"), maxima.size() + 1, minima.size());
}

} // namespace

template <class X>
void getMinMaxLists(const X& x, IndexList& minima, IndexList& maxima)
{
    scanMinMax(valuesOf(x), minima, maxima);
}

template void getMinMaxLists(const zorevi::Container::ZorEVIVector<float>&, IndexList&, IndexList&);
template void getMinMaxLists(const zorevi::Container::VectorSlice<float>&, IndexList&, IndexList&);
template void getMinMaxLists(const zorevi::Container::VectorRange<double>&, IndexList&, IndexList&);
template void getMinMaxLists(const zorevi::Container::VectorRange<float>&, IndexList&, IndexList&);

} // namespace tmx_internal
