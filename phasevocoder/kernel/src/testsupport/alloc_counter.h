#pragma once
// Counts the calling thread's heap allocations and frees through the test binary's replaced
// operator new and delete, so a test can show that a steady-state loop allocates and frees
// nothing. Deleting a null pointer is not counted.

#include <cstddef>

namespace pvtest {

// Allocations made by the calling thread since it started.
std::size_t allocationCount();
// Frees (operator delete of a non-null pointer) made by the calling thread since it started.
std::size_t freeCount();

class AllocationScope {
public:
    AllocationScope() : mStart(allocationCount()), mFreeStart(freeCount()) {}
    std::size_t count() const { return allocationCount() - mStart; }
    std::size_t frees() const { return freeCount() - mFreeStart; }

private:
    std::size_t mStart;
    std::size_t mFreeStart;
};

}  // namespace pvtest
