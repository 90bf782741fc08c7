// Test aid of the OSC tests: the text and source file of the library exception an action raises.
#pragma once

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <string>

namespace zsp::testing
{

struct ThrownException
{
    bool thrown = false;
    std::string text;
    std::string file;
};

// Runs the action with the system log captured; reports the zsp::Exception it raised, if any.
template <typename Action>
ThrownException CatchException(Action&& action)
{
    ConsoleLogCapture const log;
    ThrownException result;
    try
    {
        action();
    }
    catch (Exception const& e)
    {
        result.thrown = true;
        result.text = e.what();
        result.file = e.GetLocation().GetFile().GetStdString();
    }
    return result;
}

} // namespace zsp::testing
