/*
 * Gives callers bare descriptors that they own and must hand to Close; both ways of opening pass
 * failures through RethrowWithLocation, so a caller has one class of exception to catch.
 */
#include "files/ZspFileHandle.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "files/ZspOutsideFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zsp
{

int FileHandle::OpenFileForReading(File const& file, outside::Format const& format)
{
    try
    {
        // Releasing the descriptor keeps it open once the temporary that opened it is gone.
        return OpenOutsideFile(file, format).ReleaseDescriptor();
    }
    catch (...)
    {
        // A missing file too reaches the caller as a plain exception, with the same text.
        RethrowWithLocation(ZSP_HERE);
    }
}

int FileHandle::OpenFileForReading(File const& file) { return OpenFileForReading(file, outside::formats::AnyFile); }

int FileHandle::OpenFileForWriting(File const& file)
{
    try
    {
        int descriptor = -1;
        do
            descriptor = open(file.GetFullPathName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0)
            throw exceptions::UnsupportedFile(file, ZSP_HERE);
        // An existing file is appended to.
        if (lseek(descriptor, 0, SEEK_END) < 0)
        {
            // No caller has the descriptor yet, so without this close it would leak. A fifo gets
            // this far: Linux opens it read-write, but it has no offset to move.
            close(descriptor);
            throw exceptions::UnsupportedFile(file, ZSP_HERE);
        }
        return descriptor;
    }
    catch (...)
    {
        RethrowWithLocation(ZSP_HERE);
    }
}

void FileHandle::Close(int descriptor) noexcept
{
    if (descriptor >= 0)
        close(descriptor);
}

} // namespace zsp
