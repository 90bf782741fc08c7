#include "files/ZspTextFileReader.h"
#include "common/ZspExceptions.h"

#include <exception>

namespace zsp
{

TextFileReader::~TextFileReader()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // Already logged; a destructor must not throw.
    }
}

bool TextFileReader::Open(File const& file)
{
    Close();
    m_file = file;
    try
    {
        m_stream.clear();
        m_stream.open(m_file.GetFullPathName().c_str(), std::ios::in);
        return m_stream.is_open() && m_stream.good();
    }
    catch (std::exception const& e)
    {
        throw Exception(e, ZSP_HERE);
    }
}

void TextFileReader::Close()
{
    try
    {
        if (!m_stream.is_open())
            return;
        if (m_stream.rdbuf()->pubsync() != 0)
            m_stream.setstate(std::ios::failbit);
        m_stream.close();
    }
    catch (std::exception const& e)
    {
        throw Exception(e, ZSP_HERE);
    }
}

String TextFileReader::GetNextLine(bool stopAtCarriageReturn)
{
    std::string line;
    while (m_stream.good())
    {
        int const c = m_stream.get();
        if (c == std::ifstream::traits_type::eof())
            break;
        if (c == '\n' || (c == '\r' && stopAtCarriageReturn))
            break;
        line.push_back(static_cast<char>(c));
    }
    return String(std::move(line));
}

} // namespace zsp
