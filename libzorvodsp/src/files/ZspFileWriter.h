// Appends bytes to a file, creating the file and its folder first.
#pragma once

#include "files/ZspFile.h"

namespace zsp
{

class FileWriter
{
public:
    // Creates the folder of the file (MakeFolderFor) and opens the file for appending (throws
    // when it cannot be opened).
    explicit FileWriter(File const& file);
    // Makes sure the folder of `file` exists (File::CreateDirectoryFor: never a home folder that
    // does not exist); throws zsp::Exception "Couldn't create or write in folder \"DIR\"" and the
    // reason ("...: Permission denied (its folder \"ABOVE\" is not writable)") when it cannot.
    // For the writers made of a FileWriter (BinaryFile::WriteData).
    static void MakeFolderFor(File const& file);
    ~FileWriter();
    FileWriter(FileWriter const&) = delete;
    FileWriter& operator=(FileWriter const&) = delete;

    File const& GetFile() const noexcept { return m_file; }
    bool IsOpen() const noexcept { return m_descriptor >= 0; }
    // The offset after opening plus every byte written since.
    long long GetPosition() const noexcept { return m_position; }
    // Whether all `count` bytes were written (nothing is written without an open file).
    bool Write(void const* data, unsigned long count);

private:
    File m_file;
    long long m_position = 0;
    int m_descriptor = -1;
};

} // namespace zsp
