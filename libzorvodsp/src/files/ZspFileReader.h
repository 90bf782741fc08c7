// An input stream over a whole file, read through a POSIX descriptor.
#pragma once

#include "files/ZspFile.h"
#include "memory/ZspInputStream.h"

#include "outsidefiles.h"

namespace zsp
{

class MemoryBlock;

class FileReader : public InputStream
{
public:
    // Opens through the outside-file gate with the limit of the reader's format. A name at which
    // no file stands (nothing, a folder, a link that leads nowhere or loops) throws
    // exceptions::NoSuchFile (files/ZspOutsideFile.h: NoFileAt); what is there but no regular file
    // within the limit (a fifo, a device, a file too large) the gate's refusal, as OpenOutsideFile.
    FileReader(File const& file, outside::Format const& format);
    // A file of no particular format: the general limit (outside::formats::AnyFile).
    explicit FileReader(File const& file);
    ~FileReader() override;
    FileReader(FileReader const&) = delete;
    FileReader& operator=(FileReader const&) = delete;

    File const& GetFile() const noexcept { return m_file; }

    // The size when the reader was made.
    long long GetTotalLength() const override { return m_totalLength; }
    bool IsExhausted() const override { return m_position >= m_totalLength; }
    long long GetPosition() const override { return m_position; }
    // Clamped to 0 .. total length; always true.
    bool SetPosition(long long position) override;
    // Up to maxBytes bytes from the position; a failing system read gives 0 and moves nothing.
    long long Read(void* destination, long long maxBytes) override;
    // The whole file from its start; the block holds exactly the bytes read.
    long long Read(MemoryBlock& block);

private:
    File m_file;
    long long m_totalLength = 0;
    long long m_position = 0;
    int m_descriptor = -1;
    bool m_needsSeek = true;
};

} // namespace zsp
