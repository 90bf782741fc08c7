#pragma once
// Guarded container operations: a standard container's failure never escapes the older library
// as anything but a zorvodsp::Exception.

#include <exception>
#include <new>
#include <vector>

#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

namespace detail {
[[noreturn]] void ThrowResizeFailure(const std::exception* standardFailure, bool outOfMemory);
[[noreturn]] void ThrowAppendFailure(const std::exception* standardFailure, bool outOfMemory,
                                     const char* sourcePath, int line);
}  // namespace detail

// Resizes a vector (new elements value-initialised); any failure is thrown again as an Exception
// with the short report and no location ("out of memory occured in ", "exception ... occured
// in ", "unknown exception occured in ", each followed by the caller location).
template <typename T, typename Allocator>
void ResizeOrThrow(std::vector<T, Allocator>& vector, std::size_t count) {
    try {
        vector.resize(count);
    } catch (const std::bad_alloc& failure) {
        detail::ThrowResizeFailure(&failure, true);
    } catch (const std::exception& failure) {
        detail::ThrowResizeFailure(&failure, false);
    } catch (...) {
        detail::ThrowResizeFailure(nullptr, false);
    }
}

// Appends one element; a failure becomes an Exception naming this file with the long report, or
// an UnknownException when it is not a standard exception.
template <typename T, typename Allocator>
void PushBackOrThrow(std::vector<T, Allocator>& vector, const T& value) {
    try {
        vector.push_back(value);
    } catch (const std::bad_alloc& failure) {
        detail::ThrowAppendFailure(&failure, true, __FILE__, __LINE__);
    } catch (const std::exception& failure) {
        detail::ThrowAppendFailure(&failure, false, __FILE__, __LINE__);
    } catch (...) {
        detail::ThrowAppendFailure(nullptr, false, __FILE__, __LINE__);
    }
}

}  // namespace zorvodsp
}  // namespace legacy

namespace legacy {
namespace zorvodsp {
// The float member of the guarded resizes under its other name.
template <typename T, typename Allocator>
void SafeResize(std::vector<T, Allocator>& vector, std::size_t count) {
    ResizeOrThrow(vector, count);
}
}  // namespace zorvodsp
}  // namespace legacy
