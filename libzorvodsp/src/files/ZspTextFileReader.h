// Reads a text file line by line (OSC text and coll preset files).
#pragma once

#include "common/ZspString.h"
#include "files/ZspFile.h"

#include <fstream>

namespace zsp
{

class TextFileReader
{
public:
    TextFileReader() = default;
    ~TextFileReader();
    TextFileReader(TextFileReader const&) = delete;
    TextFileReader& operator=(TextFileReader const&) = delete;

    // Closes what was open and opens `file`; true when it is open and readable.
    bool Open(File const& file);
    void Close();

    // The next line without its ending: a line feed ends it, and so does a carriage return
    // with stopAtCarriageReturn (so "a\r\nb" then gives "a", "", "b").
    String GetNextLine(bool stopAtCarriageReturn);
    // The end of the file was met, or the stream can deliver nothing more (not open, or a read
    // error): a loop that reads until exhausted always ends.
    bool IsExhausted() const { return !m_stream.good(); }
    File const& GetFile() const noexcept { return m_file; }

private:
    File m_file;
    std::ifstream m_stream;
};

} // namespace zsp
