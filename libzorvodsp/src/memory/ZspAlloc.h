// The one place where vector storage is resized or reserved. Failures leave as library
// exceptions (see common/ZspExceptions.h) never as standard ones: "out of memory" for an
// exhausted allocation, the caught text for another standard exception, both located at the
// name of the function that asked for the memory; anything else as exceptions::Unknown.
#pragma once

#include <algorithm>
#include <vector>

namespace zsp
{

class Allocations
{
public:
    // Equal count: nothing. Smaller: drops the tail, capacity kept (cannot fail). Larger: appends
    // value-initialised elements, growing the capacity to max(2 × capacity, count).
    // Never inlined: the caller's name is read from the stack frame above this one.
    template <typename T, typename A>
    [[gnu::noinline]] static void ResizeVector(std::vector<T, A>& storage, unsigned long count)
    {
        if (count <= storage.size())
        {
            storage.resize(count);
            return;
        }
        try
        {
            if (count > storage.capacity())
                storage.reserve(std::max<std::size_t>(2 * storage.capacity(), count));
            storage.resize(count);
        }
        catch (...)
        {
            RethrowAllocationFailure(__LINE__);
        }
    }

    // Makes the capacity at least count; the size is unchanged.
    template <typename T, typename A>
    [[gnu::noinline]] static void ReserveVector(std::vector<T, A>& storage, unsigned long count)
    {
        if (count <= storage.capacity())
            return;
        try
        {
            storage.reserve(count);
        }
        catch (...)
        {
            RethrowAllocationFailure(__LINE__);
        }
    }

    // Converts the exception being handled. Must be called directly from the catch handler of a
    // never-inlined function F: the location names the function that called F. `line` is the
    // line of the handler, used for failures that are not standard exceptions.
    [[noreturn, gnu::noinline]] static void RethrowAllocationFailure(unsigned long line);
};

} // namespace zsp
