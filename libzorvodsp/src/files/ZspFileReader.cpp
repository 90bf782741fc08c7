#include "files/ZspFileReader.h"
#include "common/ZspExceptions.h"
#include "files/ZspFileHandle.h"
#include "files/ZspOutsideFile.h"
#include "memory/ZspMemoryBlock.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zsp
{

FileReader::FileReader(File const& file, outside::Format const& format) : m_file(file)
{
    // A folder, or a link that leads nowhere, is no file to read: not found, as nothing at all.
    if (!m_file.ExistsAsFile())
        throw NoFileAt(m_file, ZSP_HERE);
    outside::File opened = OpenOutsideFile(m_file, format);
    m_totalLength = static_cast<long long>(opened.Size());
    m_descriptor = opened.ReleaseDescriptor();
}

FileReader::FileReader(File const& file) : FileReader(file, outside::formats::AnyFile) {}

FileReader::~FileReader() { FileHandle::Close(m_descriptor); }

bool FileReader::SetPosition(long long position)
{
    long long const clamped = std::clamp(position, 0LL, m_totalLength);
    if (clamped != m_position)
    {
        m_position = clamped;
        m_needsSeek = true;
    }
    return true;
}

long long FileReader::Read(void* destination, long long maxBytes)
{
    if (maxBytes <= 0 || m_descriptor < 0)
        return 0;
    if (m_needsSeek)
    {
        if (m_position < 0 || lseek(m_descriptor, m_position, SEEK_SET) != m_position)
            return 0;
        m_needsSeek = false;
    }
    auto* const bytes = static_cast<char*>(destination);
    long long count = 0;
    // A single read may deliver less than asked (at most about 2 GiB on Linux, or interrupted).
    while (count < maxBytes)
    {
        ssize_t const n = read(m_descriptor, bytes + count, static_cast<std::size_t>(maxBytes - count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // The offset is unknown now: seek again before the next read.
            m_needsSeek = true;
            if (count == 0)
                return 0;
            break;
        }
        if (n == 0)
            break;
        count += n;
    }
    m_position += count;
    return count;
}

long long FileReader::Read(MemoryBlock& block)
{
    SetPosition(0);
    block.SetSize(static_cast<unsigned long>(m_totalLength), false);
    if (m_totalLength == 0)
        return 0;
    long long const count = Read(block.GetData(), m_totalLength);
    // The file may have shrunk since its size was taken: keep only what was read.
    block.SetSize(static_cast<unsigned long>(count), false);
    return count;
}

} // namespace zsp
