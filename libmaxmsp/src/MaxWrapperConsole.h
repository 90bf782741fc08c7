// Posting to the Max console in an object's name. The console refuses very long lines, so texts
// beyond its limit go out in marked chunks.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"

#include <maxsdk.h>

namespace maxmsp
{

class Console
{
public:
    // Longest text posted as one line.
    static constexpr unsigned long maximumLineLength = 2047;
    // Length of the text in each chunk of a longer one.
    static constexpr unsigned long chunkLength = 2000;

    // The object may be null: the line then names no object. Callable from any thread.
    static void postMessage(t_object* x, zsp::String const& text);
    static void postWarning(t_object* x, zsp::String const& text);
    static void postError(t_object* x, zsp::String const& text);
    static void postBug(t_object* x, zsp::String const& text);

    // Empty for a text shorter than chunkLength; otherwise its successive pieces of chunkLength
    // bytes (the last one shorter), each but the last ending with " ..." and each but the first
    // starting with " ... ".
    static zsp::StringArray splitInChunks(zsp::String const& text);
};

} // namespace maxmsp
