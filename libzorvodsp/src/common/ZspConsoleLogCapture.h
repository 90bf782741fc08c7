// Test aid: while alive, system-log entries are recorded here instead of reaching syslog.
// Not thread-safe beyond ConsoleLog's own serialisation; one capture at a time.
#pragma once

#include "common/ZspConsoleLog.h"

#include <string>
#include <vector>

namespace zsp::testing
{

// Swaps ConsoleLog's table of system-log functions for one that records, and puts the default back
// on destruction. Plain function pointers carry no object, so the recording functions are static
// and share one static list, which the constructor empties. Each relies on Open having added the
// entry it fills in.
class ConsoleLogCapture
{
public:
    struct Call
    {
        std::string identity;
        int options = 0;
        int facility = 0;
        int mask = 0;
        int priority = 0;
        std::string text;
        bool closed = false;
    };

    ConsoleLogCapture()
    {
        Calls().clear();
        ConsoleLog::SetSystemLog(&kLog);
    }
    ~ConsoleLogCapture() { ConsoleLog::SetSystemLog(nullptr); }
    ConsoleLogCapture(ConsoleLogCapture const&) = delete;
    ConsoleLogCapture& operator=(ConsoleLogCapture const&) = delete;

    // One entry per open-write-close sequence, in order.
    std::vector<Call> const& GetCalls() const { return Calls(); }
    std::vector<std::string> GetTexts() const
    {
        std::vector<std::string> texts;
        for (Call const& call : Calls())
            texts.push_back(call.text);
        return texts;
    }
    void Clear() { Calls().clear(); }

private:
    static std::vector<Call>& Calls()
    {
        static std::vector<Call> calls;
        return calls;
    }
    static void Open(char const* identity, int options, int facility)
    {
        // The strings are copied because the caller's text buffer need not live beyond the call.
        Call call;
        call.identity = identity;
        call.options = options;
        call.facility = facility;
        Calls().push_back(call);
    }
    // Stands in for setlogmask, which returns the previous mask; ConsoleLog ignores the result.
    static int SetMask(int mask)
    {
        // Needs an earlier Open, since back() on an empty list is undefined; ConsoleLog::print
        // calls open first.
        Calls().back().mask = mask;
        return 0;
    }
    static void Write(int priority, char const* text)
    {
        Calls().back().priority = priority;
        Calls().back().text = text;
    }
    // An entry whose closed flag is still false was opened but never finished.
    static void Close() { Calls().back().closed = true; }

    static constexpr ConsoleLog::SystemLog kLog{&Open, &SetMask, &Write, &Close};
};

} // namespace zsp::testing
