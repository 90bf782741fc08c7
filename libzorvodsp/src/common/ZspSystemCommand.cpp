#include "common/ZspSystemCommand.h"

#include <cstdio>

namespace zsp
{

CriticalSection SystemCommand::rwLock;

String SystemCommand::Execute(String const& command)
{
    try
    {
        ScopedLock const lock(rwLock);
        // "e": the pipe is not inherited by other children started meanwhile.
        FILE* const output = popen(command.c_str(), "re");
        if (output == nullptr)
            return String("ERROR");
        String result;
        try
        {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, output) != nullptr)
                result << buffer;
        }
        catch (...)
        {
            pclose(output);
            throw;
        }
        pclose(output);
        return result;
    }
    catch (...)
    {
        return String();
    }
}

} // namespace zsp
