/*
 * Out-of-line throw shared by every HeapBlock instantiation when an allocation fails.
 */
#include "memory/ZspHeapBlock.h"
#include "common/ZspExceptions.h"

namespace zsp::HeapBlockDetail
{

void ThrowOutOfMemory(String const& caller) { throw Exception("out of memory", SourceLineInfo(caller)); }

} // namespace zsp::HeapBlockDetail
