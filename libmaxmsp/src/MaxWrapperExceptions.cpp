#include "MaxWrapperExceptions.h"

#include "MaxWrapperConsole.h"

#include "common/ZspExceptions.h"

#include <exception>
#include <new>

namespace maxmsp
{

void PostThrownException(t_object* x)
{
    try
    {
        throw;
    }
    catch (zsp::Exception const& error)
    {
        Console::postError(x, zsp::String(error.what()));
        error.MarkReported();
    }
    catch (std::bad_alloc const& error)
    {
        Console::postError(x, zsp::String("out of memory : ") + error.what());
    }
    catch (...)
    {
        Console::postError(x, "unknown exception");
    }
}

} // namespace maxmsp
