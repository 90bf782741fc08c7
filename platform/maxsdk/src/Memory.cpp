// Memory of the runtime's allocation calls. A size travels in front of every block so that
// resizing can clear the new part.
#include "Runtime.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gives out blocks with the requested size in a 16-byte header just before the address the caller
// sees. allocate and resize write that header and sizeOf reads it, so a pointer passed to the
// resizing or freeing calls must come from these functions. The freeing calls ignore any size they
// are given. Failures are posted under the calling function's name and return null.
constexpr size_t kHeader = 16; // keeps the user's block 16-byte aligned

void* allocate(long size, bool clear, const char* caller) {
  if (size < 0) {
    maxsdk::runtimeError(nullptr, caller, maxsdk::format("negative size %ld", size));
    return nullptr;
  }
  // A size of 0 still yields a non-null pointer, since the header alone is allocated.
  auto* block = static_cast<unsigned char*>(clear ? std::calloc(1, kHeader + size_t(size))
                                                  : std::malloc(kHeader + size_t(size)));
  if (block == nullptr) {
    maxsdk::runtimeError(nullptr, caller, maxsdk::format("out of memory (%ld bytes)", size));
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

unsigned char* headerOf(void* ptr) { return static_cast<unsigned char*>(ptr) - kHeader; }

long sizeOf(void* ptr) {
  long size = 0;
  std::memcpy(&size, headerOf(ptr), sizeof size);
  return size;
}

// A null pointer makes this a plain allocation. When it fails, the old block is untouched and
// still belongs to the caller.
void* resize(void* ptr, long newsize, bool clear, const char* caller) {
  if (ptr == nullptr) return allocate(newsize, clear, caller);
  if (newsize < 0) {
    maxsdk::runtimeError(nullptr, caller, maxsdk::format("negative size %ld", newsize));
    return nullptr;
  }
  // Read before realloc, which may move the block and overwrites nothing but loses the old
  // address.
  long old = sizeOf(ptr);
  auto* block = static_cast<unsigned char*>(std::realloc(headerOf(ptr), kHeader + size_t(newsize)));
  if (block == nullptr) {
    maxsdk::runtimeError(nullptr, caller, maxsdk::format("out of memory (%ld bytes)", newsize));
    return nullptr;
  }
  std::memcpy(block, &newsize, sizeof newsize);
  // Growing from 8 to 24 bytes clears the 16 bytes from offset 8 on; shrinking clears nothing.
  if (clear && newsize > old) std::memset(block + kHeader + old, 0, size_t(newsize - old));
  return block + kHeader;
}

} // namespace

extern "C" {

void* sysmem_newptr(long size) { return allocate(size, false, "sysmem_newptr"); }
void* sysmem_newptrclear(long size) { return allocate(size, true, "sysmem_newptrclear"); }
void* sysmem_resizeptr(void* ptr, long newsize) {
  return resize(ptr, newsize, false, "sysmem_resizeptr");
}
void* sysmem_resizeptrclear(void* ptr, long newsize) {
  return resize(ptr, newsize, true, "sysmem_resizeptrclear");
}
void sysmem_freeptr(void* ptr) {
  if (ptr != nullptr) std::free(headerOf(ptr));
}
void sysmem_copyptr(const void* src, void* dst, long bytes) {
  // Tested before the pointers, so copying zero bytes from or to null is silent.
  if (bytes <= 0) return;
  if (src == nullptr || dst == nullptr) {
    maxsdk::runtimeError(nullptr, "sysmem_copyptr", "null pointer");
    return;
  }
  // memmove allows the two ranges to overlap.
  std::memmove(dst, src, size_t(bytes));
}
char* getbytes(t_getbytes_size size) { return static_cast<char*>(allocate(size, true, "getbytes")); }
void freebytes(void* b, t_getbytes_size) { sysmem_freeptr(b); }
char* getbytes16(t_getbytes_size size) { return getbytes(size); }
void freebytes16(char* mem, t_getbytes_size) { sysmem_freeptr(mem); }

} // extern "C"
