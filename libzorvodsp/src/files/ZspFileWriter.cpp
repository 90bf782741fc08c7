/*
 * Opens a file for appending and keeps its descriptor for the life of the object, counting the
 * offset in m_position. The constructor makes the folder before it opens the file, then asks for
 * the offset; without one the writer stays closed and Write accepts only zero bytes.
 */
#include "files/ZspFileWriter.h"
#include "common/ZspExceptions.h"
#include "files/ZspFileHandle.h"

#include "outsidefiles.h"

#include <unistd.h>

#include <cerrno>

namespace zsp
{

void FileWriter::MakeFolderFor(File const& file)
{
    errno = 0;
    if (file.CreateDirectoryFor())
        return;
    // Saved at once, since building the strings below may change errno.
    int const code = errno;
    String const folder = file.getPathUpToLastSlash();
    throw Exception("Couldn't create or write in folder " + folder.Quoted('"') + ": " +
                        String(outside::FolderNotMadeReason(folder.GetStdString(), code)),
                    ZSP_HERE);
}

FileWriter::FileWriter(File const& file) : m_file(file)
{
    MakeFolderFor(m_file);
    m_descriptor = FileHandle::OpenFileForWriting(m_file);
    // Moving by 0 from the current place reports the offset without changing it.
    off_t const offset = lseek(m_descriptor, 0, SEEK_CUR);
    if (offset < 0)
    {
        // Without a known offset writes would be misplaced: write nothing instead.
        FileHandle::Close(m_descriptor);
        m_descriptor = -1;
        return;
    }
    m_position = static_cast<long long>(offset);
}

FileWriter::~FileWriter() { FileHandle::Close(m_descriptor); }

bool FileWriter::Write(void const* data, unsigned long count)
{
    if (m_descriptor < 0)
        return count == 0;
    auto const* const bytes = static_cast<char const*>(data);
    unsigned long written = 0;
    while (written < count)
    {
        // write may take fewer bytes than asked, so the loop goes on from what is done; an
        // interrupted call is repeated.
        ssize_t const n = write(m_descriptor, bytes + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<unsigned long>(n);
    }
    // Counts a partial write too, so the position stays true when the result is false.
    m_position += static_cast<long long>(written);
    return written == count;
}

} // namespace zsp
