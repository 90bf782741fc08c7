#pragma once
// Counts the calling thread's heap allocations and frees through the test binary's replaced
// operator new and delete, so a test can show that a steady-state loop allocates and frees
// nothing. Deleting a null pointer is not counted. AllocationTrace also records where each
// allocation and free came from, so a failing test can name the code that allocated.

#include <cstddef>
#include <string>

namespace pvtest {

// Allocations made by the calling thread since it started.
std::size_t allocationCount();
// Frees (operator delete of a non-null pointer) made by the calling thread since it started.
std::size_t freeCount();
// In a sanitizer build, the malloc (calloc, realloc, aligned forms) and free calls of C code made
// by the calling thread since it started, such as FFTW's; those of the operators are not
// repeated here. Always 0 in other builds.
std::size_t cAllocationCount();
std::size_t cFreeCount();

class AllocationScope {
public:
    AllocationScope()
        : mStart(allocationCount()), mFreeStart(freeCount()), mCStart(cAllocationCount()), mCFreeStart(cFreeCount()) {}
    std::size_t count() const { return allocationCount() - mStart; }
    std::size_t frees() const { return freeCount() - mFreeStart; }
    std::size_t cCount() const { return cAllocationCount() - mCStart; }
    std::size_t cFrees() const { return cFreeCount() - mCFreeStart; }

private:
    std::size_t mStart;
    std::size_t mFreeStart;
    std::size_t mCStart;
    std::size_t mCFreeStart;
};

// While alive, records the stacks of the calling thread's counted allocations and frees (the first
// kMaxStacks of them, each at most kMaxFrames deep) into fixed room, so recording allocates nothing.
// alsoC: in a sanitizer build, also the malloc and free calls of C code (FFTW's included), which
// the counts above do not see. Nested traces: the innermost records.
class AllocationTrace {
public:
    static constexpr int kMaxStacks = 16;
    static constexpr int kMaxFrames = 24;

    explicit AllocationTrace(bool alsoC = false);
    ~AllocationTrace();
    AllocationTrace(const AllocationTrace&) = delete;
    AllocationTrace& operator=(const AllocationTrace&) = delete;

    // Allocations and frees recorded (including those beyond the room for stacks).
    std::size_t events() const { return mEvents; }
    // Of those, the C malloc and free calls (alsoC, sanitizer builds; otherwise 0).
    std::size_t cEvents() const { return mCEvents; }
    // The recorded stacks as text, one frame a line (symbolized where the binary allows), empty
    // when nothing was recorded. Call it after the code under test: it allocates.
    std::string stacks() const;

    // Used by the replaced operators.
    void record(bool isFree, bool fromC) noexcept;

private:
    struct Stack {
        bool isFree = false;
        bool fromC = false;
        int depth = 0;
        void* frames[kMaxFrames] = {};
    };
    Stack mStacks[kMaxStacks];
    std::size_t mEvents = 0;
    std::size_t mCEvents = 0;
    bool mAlsoC = false;
    AllocationTrace* mPrevious = nullptr;
};

}  // namespace pvtest
