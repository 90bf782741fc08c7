/*
 * Reports an exception on standard error from within its constructor, so the report appears even
 * when the exception is caught later. One atomic flag, shared by the whole process, decides
 * whether it is written.
 */
#include "SOFAExceptions.h"

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace sofa
{

namespace
{
std::atomic<bool> logToCerr{true};
}

Exception::Exception(std::string const& message, std::string const& file, std::uint64_t line, bool exitProgram)
    : m_file(file), m_message(message), m_line(line)
{
    if (logToCerr.load())
    {
        std::cerr << "Exception occured (in file " << getFileName(m_file) << " at line " << m_line << ") : "
                  << std::endl;
        std::cerr << "        " << m_message << std::endl;
    }
    // Comes after the report, so the message is out before the process ends.
    if (exitProgram)
        std::exit(1);
}

void Exception::LogToCerr(bool on) noexcept
{
    logToCerr.store(on);
}

bool Exception::IsLoggedToCerr() noexcept
{
    return logToCerr.load();
}

std::string Exception::getFileName(std::string const& path)
{
    auto const slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace sofa
