// Conversion of failed vector growth into library exceptions, located in this file.
#include "containers/ZspVector.h"
#include "common/ZspExceptions.h"

#include <new>

namespace zsp::detail
{

// Throws the current exception again to sort it by type; std::bad_alloc must be caught before its
// base std::exception to get its own text.
void RethrowPushBackFailure()
{
    try
    {
        throw;
    }
    catch (std::bad_alloc const&)
    {
        throw Exception("out of memory", ZSP_HERE);
    }
    catch (std::exception const& e)
    {
        throw Exception(String("exception ") + e.what() + " occurred", ZSP_HERE);
    }
    catch (...)
    {
        throw exceptions::Unknown(ZSP_HERE);
    }
}

void RethrowInsertFailure()
{
    try
    {
        throw;
    }
    catch (std::exception const& e)
    {
        // Keeps the text of e, so an allocation failure is not reworded as in
        // RethrowPushBackFailure.
        throw Exception(e, ZSP_HERE);
    }
    catch (...)
    {
        throw exceptions::Unknown(ZSP_HERE);
    }
}

} // namespace zsp::detail
