#pragma once
// Counts the calling thread's heap allocations through the test binary's replaced operator new,
// so a test can show that a steady-state loop allocates nothing.

#include <cstddef>

namespace pvtest {

// Allocations made by the calling thread since it started.
std::size_t allocationCount();

class AllocationScope {
public:
    AllocationScope() : mStart(allocationCount()) {}
    std::size_t count() const { return allocationCount() - mStart; }

private:
    std::size_t mStart;
};

}  // namespace pvtest
