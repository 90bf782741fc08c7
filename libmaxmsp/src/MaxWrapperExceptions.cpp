/*
 * Both functions rethrow the exception being handled to learn its type, then make one error line
 * of it: one posts it at once, the other keeps it in the audio thread's posts.
 */
#include "MaxWrapperExceptions.h"

#include "MaxWrapperConsole.h"
#include "MaxWrapperListeners.h"

#include "common/ZspExceptions.h"

#include <exception>
#include <new>

namespace maxmsp
{

void PostThrownException(t_object* x)
{
    try
    {
        // With no exception being handled, this would call std::terminate.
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
        // Other standard exceptions, such as a plain std::runtime_error, end here too, so their
        // text is not shown.
        Console::postError(x, "unknown exception");
    }
}

void KeepThrownException(consoleposts::AudioThreadPosts& posts) noexcept
{
    try
    {
        throw;
    }
    catch (zsp::Exception const& error)
    {
        posts.Keep(kPostedAsItIs | consoleposts::kError, error.what());
        error.MarkReported(); // no copy on standard error from the audio thread
    }
    catch (std::bad_alloc const& error)
    {
        // Passed as two pieces, because joining them in a String could allocate.
        posts.Keep(kPostedAsItIs | consoleposts::kError, {"out of memory : ", error.what()});
    }
    catch (...)
    {
        posts.Keep(kPostedAsItIs | consoleposts::kError, "unknown exception");
    }
}

} // namespace maxmsp
