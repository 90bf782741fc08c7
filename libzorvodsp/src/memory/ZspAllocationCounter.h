// Test aid: counts the operator new and operator delete calls made by the current thread while
// a counter is alive, to show that a code path neither allocates nor frees (the audio-thread
// rule). Deleting a null pointer is not counted.
//
// The counting hook replaces the global operator new family, so it exists only in a test
// program that defines ZSP_ALLOCATION_COUNTER_DEFINE_HOOK before including this header in
// exactly one of its files (for zorvodsp_tests: memory/ZspAllocationCounter_test.cpp). Each
// replacement forwards to the next definition in load order (the sanitizer's or the standard
// library's), so allocation checks of the sanitizers keep working.
#pragma once

#include <cstddef>
#include <string>

namespace zsp::testing
{

// What a code path took from the heap and gave back: operator new and delete, and C's malloc and
// free (counted in sanitizer builds only). Every real-time check asserts all four are 0:
// ZSP_EXPECT_NO_HEAP_USE(use) << context.
struct HeapUse
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t cAllocations = 0;
    std::size_t cFrees = 0;

    bool IsNone() const noexcept { return allocations == 0 && frees == 0 && cAllocations == 0 && cFrees == 0; }
    HeapUse& operator+=(HeapUse const& other) noexcept
    {
        allocations += other.allocations;
        frees += other.frees;
        cAllocations += other.cAllocations;
        cFrees += other.cFrees;
        return *this;
    }
    // "2 operator new, 0 operator delete, 1 malloc, 1 free".
    std::string Describe() const
    {
        return std::to_string(allocations) + " operator new, " + std::to_string(frees) + " operator delete, " +
               std::to_string(cAllocations) + " malloc, " + std::to_string(cFrees) + " free";
    }
};

// The shared assertion of the real-time tests (a GoogleTest program); stream the context after it.
#define ZSP_EXPECT_NO_HEAP_USE(use)                                                                 \
    switch (0)                                                                                      \
    case 0:                                                                                         \
    default:                                                                                        \
        if (::zsp::testing::HeapUse const zspHeapUse_ = (use); zspHeapUse_.IsNone())               \
        {                                                                                           \
        }                                                                                           \
        else                                                                                        \
            ADD_FAILURE() << "heap used: " << zspHeapUse_.Describe() << " "

namespace detail
{
inline thread_local std::size_t allocationCount = 0;
inline thread_local std::size_t freeCount = 0;
inline thread_local int activeCounters = 0;
// C's malloc and free calls (see GetCAllocationCount).
inline thread_local std::size_t cAllocationCount = 0;
inline thread_local std::size_t cFreeCount = 0;
} // namespace detail

class AllocationCounter
{
public:
    AllocationCounter() noexcept
        : m_start(detail::allocationCount), m_freeStart(detail::freeCount), m_cStart(detail::cAllocationCount),
          m_cFreeStart(detail::cFreeCount)
    {
        ++detail::activeCounters;
    }
    ~AllocationCounter() { --detail::activeCounters; }
    AllocationCounter(AllocationCounter const&) = delete;
    AllocationCounter& operator=(AllocationCounter const&) = delete;

    // Allocations made by this thread since construction.
    std::size_t GetCount() const noexcept { return detail::allocationCount - m_start; }
    // Frees (operator delete of a non-null pointer) made by this thread since construction.
    std::size_t GetFreeCount() const noexcept { return detail::freeCount - m_freeStart; }
    // In a sanitizer build, the malloc (calloc, realloc, aligned forms) and free calls of C code
    // made by this thread since construction, such as FFTW's inside a transform; those of the
    // operators above are not repeated here. Always 0 in other builds, which have no hook.
    std::size_t GetCAllocationCount() const noexcept { return detail::cAllocationCount - m_cStart; }
    std::size_t GetCFreeCount() const noexcept { return detail::cFreeCount - m_cFreeStart; }
    HeapUse GetHeapUse() const noexcept { return {GetCount(), GetFreeCount(), GetCAllocationCount(), GetCFreeCount()}; }

private:
    std::size_t m_start;
    std::size_t m_freeStart;
    std::size_t m_cStart;
    std::size_t m_cFreeStart;
};

} // namespace zsp::testing

#if defined(ZSP_ALLOCATION_COUNTER_DEFINE_HOOK)

#include <dlfcn.h>

#include <cstdlib>
#include <new>

namespace zsp::testing::detail
{

// The standard library builds some forms of operator new on others (new[] calls new); those
// inner calls land here again and must not count twice.
inline thread_local int newDepth = 0;

struct CountedNew
{
    CountedNew() noexcept
    {
        if (newDepth++ == 0 && activeCounters > 0)
            ++allocationCount;
    }
    ~CountedNew() { --newDepth; }
};

// The definition this program's replacement hides, found once by its mangled name.
template <typename Function>
Function NextDefinition(char const* mangledName) noexcept
{
    void* const symbol = dlsym(RTLD_NEXT, mangledName);
    if (symbol == nullptr)
        std::abort();
    return reinterpret_cast<Function>(symbol);
}

} // namespace zsp::testing::detail

#define ZSP_COUNTED_NEW(signature, call, mangled, Function)                                        \
    void* signature                                                                                 \
    {                                                                                               \
        static auto const next = ::zsp::testing::detail::NextDefinition<Function>(mangled);         \
        ::zsp::testing::detail::CountedNew const counted;                                           \
        return next call;                                                                           \
    }

using ZspNewPlain = void* (*)(std::size_t);
using ZspNewNothrow = void* (*)(std::size_t, std::nothrow_t const&) noexcept;
using ZspNewAligned = void* (*)(std::size_t, std::align_val_t);
using ZspNewAlignedNothrow = void* (*)(std::size_t, std::align_val_t, std::nothrow_t const&) noexcept;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's throwing forms end the process on exhausted memory, even where its allocator may
// return null (allocator_may_return_null=1), which leaves the library's out-of-memory paths
// untestable there. The throwing forms therefore ask the nothrow ones and throw as the standard
// library does when nothing comes back; without that flag, the nothrow forms end the process as
// before.
#define ZSP_COUNTED_THROWING_NEW(signature, call, mangled, Function)                               \
    void* signature                                                                                 \
    {                                                                                               \
        static auto const next = ::zsp::testing::detail::NextDefinition<Function>(mangled);         \
        ::zsp::testing::detail::CountedNew const counted;                                           \
        if (void* const pointer = next call)                                                        \
            return pointer;                                                                         \
        throw std::bad_alloc();                                                                     \
    }
ZSP_COUNTED_THROWING_NEW(operator new(std::size_t size), (size, std::nothrow), "_ZnwmRKSt9nothrow_t", ZspNewNothrow)
ZSP_COUNTED_THROWING_NEW(operator new[](std::size_t size), (size, std::nothrow), "_ZnamRKSt9nothrow_t", ZspNewNothrow)
ZSP_COUNTED_THROWING_NEW(operator new(std::size_t size, std::align_val_t align), (size, align, std::nothrow),
                         "_ZnwmSt11align_val_tRKSt9nothrow_t", ZspNewAlignedNothrow)
ZSP_COUNTED_THROWING_NEW(operator new[](std::size_t size, std::align_val_t align), (size, align, std::nothrow),
                         "_ZnamSt11align_val_tRKSt9nothrow_t", ZspNewAlignedNothrow)
#undef ZSP_COUNTED_THROWING_NEW
#else
ZSP_COUNTED_NEW(operator new(std::size_t size), (size), "_Znwm", ZspNewPlain)
ZSP_COUNTED_NEW(operator new[](std::size_t size), (size), "_Znam", ZspNewPlain)
ZSP_COUNTED_NEW(operator new(std::size_t size, std::align_val_t align), (size, align),
                "_ZnwmSt11align_val_t", ZspNewAligned)
ZSP_COUNTED_NEW(operator new[](std::size_t size, std::align_val_t align), (size, align),
                "_ZnamSt11align_val_t", ZspNewAligned)
#endif
ZSP_COUNTED_NEW(operator new(std::size_t size, std::nothrow_t const& tag) noexcept, (size, tag),
                "_ZnwmRKSt9nothrow_t", ZspNewNothrow)
ZSP_COUNTED_NEW(operator new[](std::size_t size, std::nothrow_t const& tag) noexcept, (size, tag),
                "_ZnamRKSt9nothrow_t", ZspNewNothrow)
ZSP_COUNTED_NEW(operator new(std::size_t size, std::align_val_t align, std::nothrow_t const& tag) noexcept,
                (size, align, tag), "_ZnwmSt11align_val_tRKSt9nothrow_t", ZspNewAlignedNothrow)
ZSP_COUNTED_NEW(operator new[](std::size_t size, std::align_val_t align, std::nothrow_t const& tag) noexcept,
                (size, align, tag), "_ZnamSt11align_val_tRKSt9nothrow_t", ZspNewAlignedNothrow)

#undef ZSP_COUNTED_NEW

namespace zsp::testing::detail
{

inline thread_local int deleteDepth = 0;

struct CountedDelete
{
    explicit CountedDelete(void* pointer) noexcept
    {
        if (deleteDepth++ == 0 && activeCounters > 0 && pointer != nullptr)
            ++freeCount;
    }
    ~CountedDelete() { --deleteDepth; }
};

} // namespace zsp::testing::detail

#define ZSP_COUNTED_DELETE(signature, call, mangled, Function)                                     \
    void signature noexcept                                                                         \
    {                                                                                               \
        static auto const next = ::zsp::testing::detail::NextDefinition<Function>(mangled);         \
        ::zsp::testing::detail::CountedDelete const counted(pointer);                               \
        next call;                                                                                  \
    }

using ZspDeletePlain = void (*)(void*) noexcept;
using ZspDeleteSized = void (*)(void*, std::size_t) noexcept;
using ZspDeleteAligned = void (*)(void*, std::align_val_t) noexcept;
using ZspDeleteSizedAligned = void (*)(void*, std::size_t, std::align_val_t) noexcept;
using ZspDeleteNothrow = void (*)(void*, std::nothrow_t const&) noexcept;
using ZspDeleteAlignedNothrow = void (*)(void*, std::align_val_t, std::nothrow_t const&) noexcept;

ZSP_COUNTED_DELETE(operator delete(void* pointer), (pointer), "_ZdlPv", ZspDeletePlain)
ZSP_COUNTED_DELETE(operator delete[](void* pointer), (pointer), "_ZdaPv", ZspDeletePlain)
ZSP_COUNTED_DELETE(operator delete(void* pointer, std::size_t size), (pointer, size), "_ZdlPvm", ZspDeleteSized)
ZSP_COUNTED_DELETE(operator delete[](void* pointer, std::size_t size), (pointer, size), "_ZdaPvm", ZspDeleteSized)
ZSP_COUNTED_DELETE(operator delete(void* pointer, std::align_val_t align), (pointer, align),
                   "_ZdlPvSt11align_val_t", ZspDeleteAligned)
ZSP_COUNTED_DELETE(operator delete[](void* pointer, std::align_val_t align), (pointer, align),
                   "_ZdaPvSt11align_val_t", ZspDeleteAligned)
ZSP_COUNTED_DELETE(operator delete(void* pointer, std::size_t size, std::align_val_t align), (pointer, size, align),
                   "_ZdlPvmSt11align_val_t", ZspDeleteSizedAligned)
ZSP_COUNTED_DELETE(operator delete[](void* pointer, std::size_t size, std::align_val_t align), (pointer, size, align),
                   "_ZdaPvmSt11align_val_t", ZspDeleteSizedAligned)
ZSP_COUNTED_DELETE(operator delete(void* pointer, std::nothrow_t const& tag), (pointer, tag),
                   "_ZdlPvRKSt9nothrow_t", ZspDeleteNothrow)
ZSP_COUNTED_DELETE(operator delete[](void* pointer, std::nothrow_t const& tag), (pointer, tag),
                   "_ZdaPvRKSt9nothrow_t", ZspDeleteNothrow)
ZSP_COUNTED_DELETE(operator delete(void* pointer, std::align_val_t align, std::nothrow_t const& tag),
                   (pointer, align, tag), "_ZdlPvSt11align_val_tRKSt9nothrow_t", ZspDeleteAlignedNothrow)
ZSP_COUNTED_DELETE(operator delete[](void* pointer, std::align_val_t align, std::nothrow_t const& tag),
                   (pointer, align, tag), "_ZdaPvSt11align_val_tRKSt9nothrow_t", ZspDeleteAlignedNothrow)

#undef ZSP_COUNTED_DELETE

// The sanitizer runtime's hooks on every heap allocation and free, where the program has them.
extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(volatile void const*, std::size_t), void (*onFree)(volatile void const*));

namespace
{

// Counts what the operators above do not: calls made while one of them runs are theirs.
void ZspCountCMalloc(volatile void const*, std::size_t) noexcept
{
    using namespace zsp::testing::detail;
    if (activeCounters > 0 && newDepth == 0 && deleteDepth == 0)
        ++cAllocationCount;
}

void ZspCountCFree(volatile void const* pointer) noexcept
{
    using namespace zsp::testing::detail;
    if (pointer != nullptr && activeCounters > 0 && newDepth == 0 && deleteDepth == 0)
        ++cFreeCount;
}

[[maybe_unused]] int const zspCMallocHooks = __sanitizer_install_malloc_and_free_hooks
                                                 ? __sanitizer_install_malloc_and_free_hooks(ZspCountCMalloc, ZspCountCFree)
                                                 : 0;

} // namespace

#endif
