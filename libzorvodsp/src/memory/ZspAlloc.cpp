#include "memory/ZspAlloc.h"
#include "common/ZspBacktrace.h"
#include "common/ZspExceptions.h"

#include <new>

namespace zsp
{

void Allocations::RethrowAllocationFailure(unsigned long line)
{
    // Innermost first: GetStack, this function, the resizing function, the function that asked.
    String caller;
    try
    {
        StringArray const stack = Backtrace::GetStack(4, true);
        if (stack.Size() >= 4)
            caller = stack[3];
    }
    catch (...)
    {
        // No stack: the location stays empty.
    }

    try
    {
        throw;
    }
    catch (std::bad_alloc const&)
    {
        throw Exception("out of memory", SourceLineInfo(caller));
    }
    catch (std::exception const& e)
    {
        throw Exception(e, SourceLineInfo(caller));
    }
    catch (...)
    {
        throw exceptions::Unknown(SourceLineInfo("ZspAlloc", line));
    }
}

} // namespace zsp
