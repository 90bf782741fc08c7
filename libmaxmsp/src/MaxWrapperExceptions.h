// Posting the exception in flight in an object's name, from inside a catch-all handler: a library
// exception by its text, an exhausted allocation as "out of memory : " and its text, anything
// else as "unknown exception".
#pragma once

#include <consoleposts.h>
#include <maxsdk.h>

namespace maxmsp
{

// Only inside a catch handler.
void PostThrownException(t_object* x);

// The same line kept by the audio thread in `posts` (posted from the main thread), without
// allocating. Only inside a catch handler.
void KeepThrownException(consoleposts::AudioThreadPosts& posts) noexcept;

template <typename X>
void PostThrownException(X* x)
{
    PostThrownException(reinterpret_cast<t_object*>(x));
}

// For an instance constructor's catch-all: posts as PostThrownException and returns null, which
// the constructor hands back to the host.
template <typename X>
X* return_nullptr_if_exception(X* x)
{
    PostThrownException(reinterpret_cast<t_object*>(x));
    return nullptr;
}

} // namespace maxmsp
