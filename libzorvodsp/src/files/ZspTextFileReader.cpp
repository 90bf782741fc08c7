/*
 * Loads a file into m_bytes and cuts lines from it by moving m_position forward. m_exhausted ties
 * the methods together: Close sets it, a successful Open clears it, and GetNextLine sets it once
 * no further line ending is found.
 */
#include "files/ZspTextFileReader.h"

#include <utility>

namespace zsp
{

bool TextFileReader::Open(File const& file, outside::Format const& format, std::string& error)
{
    // Comes first so that a refused file leaves the reader exhausted.
    Close();
    m_file = file;
    if (!outside::ReadWhole(m_file.GetFullPathName().GetStdString(), format, m_bytes, error))
        return false;
    m_exhausted = false;
    return true;
}

bool TextFileReader::Open(File const& file)
{
    std::string ignored;
    return Open(file, outside::formats::AnyFile, ignored);
}

void TextFileReader::Close()
{
    m_bytes.clear();
    // clear alone may keep the capacity of a large file.
    m_bytes.shrink_to_fit();
    m_position = 0;
    m_exhausted = true;
}

String TextFileReader::GetNextLine(bool stopAtCarriageReturn)
{
    if (m_exhausted)
        return String();
    std::size_t const start = m_position;
    while (m_position < m_bytes.size())
    {
        char const c = m_bytes[m_position];
        if (c == '\n' || (c == '\r' && stopAtCarriageReturn))
        {
            String line(std::string(m_bytes, start, m_position - start));
            ++m_position;
            return line;
        }
        ++m_position;
    }
    m_exhausted = true;
    return String(std::string(m_bytes, start, m_position - start));
}

} // namespace zsp
