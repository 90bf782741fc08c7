/*
 * Sends a text to one of the host's four posting functions, whole when it fits on a line and
 * otherwise piece by piece.
 */
#include "MaxWrapperConsole.h"

#include <algorithm>

namespace maxmsp
{

namespace
{

using PostFunction = void (*)(void* x, char const* format, ...);

void post(PostFunction function, t_object* x, zsp::String const& text)
{
    // A text that fails this test has at least 2048 bytes, more than chunkLength, so splitInChunks
    // never returns an empty array here and nothing goes unposted.
    if (text.Length() <= Console::maximumLineLength)
    {
        // The text goes in as an argument, so a percent sign in it is printed and not read as a
        // format.
        function(x, "%s ", text.c_str());
        return;
    }
    for (zsp::String const& chunk : Console::splitInChunks(text))
        function(x, "%s ", chunk.c_str());
}

} // namespace

void Console::postMessage(t_object* x, zsp::String const& text)
{
    post(object_post, x, text);
}

void Console::postWarning(t_object* x, zsp::String const& text)
{
    post(object_warn, x, text);
}

void Console::postError(t_object* x, zsp::String const& text)
{
    post(object_error, x, text);
}

void Console::postBug(t_object* x, zsp::String const& text)
{
    post(object_bug, x, text);
}

zsp::StringArray Console::splitInChunks(zsp::String const& text)
{
    zsp::StringArray chunks;
    unsigned long const length = text.Length();
    if (length < chunkLength)
        return chunks;

    for (unsigned long start = 0; start < length; start += chunkLength)
    {
        // For 4500 bytes the ranges are 0 to 2000, 2000 to 4000 and 4000 to 4500.
        unsigned long const end = std::min(start + chunkLength, length);
        zsp::String chunk;
        if (start > 0)
            chunk << " ... ";
        chunk << text.SubString(start, end);
        if (end < length)
            chunk << " ...";
        chunks.PushBack(chunk);
    }
    return chunks;
}

} // namespace maxmsp
