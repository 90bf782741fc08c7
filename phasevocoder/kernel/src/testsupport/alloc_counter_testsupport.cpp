// Replaces the global operator new and delete of the test binary to count allocations and frees
// per thread, and records their stacks for an AllocationTrace.
#include "testsupport/alloc_counter.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

// The sanitizer runtime's symbolizer, where the binary has one (file, line and inlined frames).
extern "C" [[gnu::weak]] void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out, std::size_t size);
// The sanitizer runtime's hooks on malloc and free, where the binary has them: they show what C
// code (malloc, calloc, realloc, free, e.g. inside FFTW) takes from the heap.
extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                                      void (*onFree)(const volatile void*));

namespace {
thread_local std::size_t tAllocations = 0;
thread_local std::size_t tFrees = 0;
thread_local std::size_t tCAllocations = 0;
thread_local std::size_t tCFrees = 0;
thread_local pvtest::AllocationTrace* tTrace = nullptr;
thread_local bool tInTrace = false;  // backtrace() may allocate on its first call
thread_local bool tInOperator = false;  // the replaced operators count their own malloc and free

void traced(bool isFree, bool fromC = false) noexcept {
    if (!tTrace || tInTrace) return;
    tInTrace = true;
    tTrace->record(isFree, fromC);
    tInTrace = false;
}

void countedAllocation() noexcept {
    ++tAllocations;
    traced(false);
}

void countedFree(void* p) noexcept {
    if (p) {
        ++tFrees;
        traced(true);
    }
    tInOperator = true;
    std::free(p);
    tInOperator = false;
}

// A malloc or free that did not come through the replaced operators: counted apart, and traced.
void onMalloc(const volatile void*, std::size_t) {
    if (tInOperator) return;
    ++tCAllocations;
    traced(false, true);
}
void onFree(const volatile void* p) {
    if (!p || tInOperator) return;
    ++tCFrees;
    traced(true, true);
}

[[maybe_unused]] const int kHooks = __sanitizer_install_malloc_and_free_hooks ? __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) : 0;

// std::malloc and std::aligned_alloc for the replaced operators, uncounted by the hooks.
void* operatorMalloc(std::size_t size) noexcept {
    tInOperator = true;
    void* p = std::malloc(size ? size : 1);
    tInOperator = false;
    return p;
}
void* operatorAlignedAlloc(std::size_t align, std::size_t size) noexcept {
    tInOperator = true;
    void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
    tInOperator = false;
    return p;
}
}

namespace pvtest {
std::size_t allocationCount() {
    return tAllocations;
}
std::size_t freeCount() {
    return tFrees;
}
std::size_t cAllocationCount() {
    return tCAllocations;
}
std::size_t cFreeCount() {
    return tCFrees;
}

AllocationTrace::AllocationTrace(bool alsoC) : mAlsoC(alsoC), mPrevious(tTrace) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder now rather than inside a recorded allocation
    tTrace = this;
}

AllocationTrace::~AllocationTrace() {
    tTrace = mPrevious;
}

void AllocationTrace::record(bool isFree, bool fromC) noexcept {
    if (fromC && !mAlsoC) return;
    if (mEvents < static_cast<std::size_t>(kMaxStacks)) {
        Stack& s = mStacks[mEvents];
        s.isFree = isFree;
        s.fromC = fromC;
        s.depth = backtrace(s.frames, kMaxFrames);
    }
    ++mEvents;
    if (fromC) ++mCEvents;
}

std::string AllocationTrace::stacks() const {
    std::string text;
    const std::size_t shown = mEvents < static_cast<std::size_t>(kMaxStacks) ? mEvents : kMaxStacks;
    for (std::size_t i = 0; i < shown; ++i) {
        const Stack& s = mStacks[i];
        text += s.fromC ? (s.isFree ? "C free #" : "C allocation #") : (s.isFree ? "free #" : "allocation #");
        text += std::to_string(i + 1);
        text += ":\n";
        char** names = __sanitizer_symbolize_pc ? nullptr : backtrace_symbols(s.frames, s.depth);
        for (int f = 2; f < s.depth; ++f) {  // past record() and traced()
            char line[512];
            if (__sanitizer_symbolize_pc) {
                // A return address points past its call: step back into the call instruction.
                __sanitizer_symbolize_pc(static_cast<char*>(s.frames[f]) - 1, "%f %L", line, sizeof line);
            } else {
                std::snprintf(line, sizeof line, "%s", names ? names[f] : "?");
            }
            text += "    ";
            text += line;
            text += "\n";
        }
        std::free(names);
    }
    if (mEvents > shown) {
        text += std::to_string(mEvents - shown);
        text += " more not recorded\n";
    }
    return text;
}
}  // namespace pvtest

void* operator new(std::size_t size) {
    countedAllocation();
    if (void* p = operatorMalloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    countedAllocation();
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = operatorAlignedAlloc(a, size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    countedFree(p);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    countedAllocation();
    return operatorMalloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    countedAllocation();
    return operatorMalloc(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
