// Reads a text file line by line (OSC text and coll preset files). The file is read whole through
// the outside-file gate when opened (a fifo, a device or a file beyond the format's limit is
// refused before a byte is read); the lines are cut from memory.
#pragma once

#include "common/ZspString.h"
#include "files/ZspFile.h"

#include "outsidefiles.h"

#include <cstddef>
#include <string>

namespace zsp
{

class TextFileReader
{
public:
    TextFileReader() = default;
    TextFileReader(TextFileReader const&) = delete;
    TextFileReader& operator=(TextFileReader const&) = delete;

    // Closes what was open and reads `file`; true when it was read, false with the gate's
    // refusal (which names the file and its fault) in `error`.
    bool Open(File const& file, outside::Format const& format, std::string& error);
    // A file of no particular format, under the general limit (outside::formats::AnyFile); the
    // refusal of a file that is not read is the gate's, as above, but not returned.
    bool Open(File const& file);
    void Close();

    // The next line without its ending: a line feed ends it, and so does a carriage return
    // with stopAtCarriageReturn (so "a\r\nb" then gives "a", "", "b").
    String GetNextLine(bool stopAtCarriageReturn);
    // The end of the file was met, or nothing is open: a loop that reads until exhausted always
    // ends (the line that meets the end is the last one, empty after a final line feed).
    bool IsExhausted() const { return m_exhausted; }
    File const& GetFile() const noexcept { return m_file; }

private:
    File m_file;
    std::string m_bytes;
    std::size_t m_position = 0;
    bool m_exhausted = true;
};

} // namespace zsp
