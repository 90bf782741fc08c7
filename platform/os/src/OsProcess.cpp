/*
 * Reads the running executable's path from /proc and keeps one process-wide clipboard string,
 * which its setter and getter both reach under the same mutex.
 */
#include "OsServices.h"

#include <unistd.h>

#include <mutex>

namespace osservices
{

std::string ExecutablePath()
{
    char buffer[4096];
    ssize_t const length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a longer target without an error, so a completely filled buffer counts as
    // failure: 4095 bytes pass, 4096 do not.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

namespace
{

std::mutex& ClipboardLock()
{
    static std::mutex lock;
    return lock;
}

std::string& ClipboardText()
{
    static std::string text;
    return text;
}

} // namespace

void SetClipboardText(std::string const& text)
{
    std::lock_guard<std::mutex> const guard(ClipboardLock());
    ClipboardText() = text;
}

std::string GetClipboardText()
{
    std::lock_guard<std::mutex> const guard(ClipboardLock());
    return ClipboardText();
}

} // namespace osservices
