// Runs a program in a short-lived child process whose failure cannot take the calling process
// down: started with posix_spawn (no shell, no PATH search; arguments passed as they are),
// standard input from /dev/null, standard output and error captured through pipes, every other
// descriptor closed, signals at their defaults. The program is given a wall-clock time limit
// after which it is killed; the limits it sets on itself (processor time, memory) are its own.
//
// Blocks the calling thread until the child has ended; never call it on the audio thread. Any
// number of threads may run children at the same time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vorta
{

class SandboxedProcess
{
public:
    struct Limits
    {
        double wallSeconds = 30.0;                   // then SIGKILL
        std::size_t maxOutputBytes = 1 << 20;        // standard output; more kills the child
        std::size_t maxErrorBytes = 16 << 10;        // standard error beyond this is read and dropped
    };

    enum class Ending
    {
        Exited,         // exitStatus holds its status
        Signalled,      // signal holds the signal that ended it
        TimedOut,       // killed at the wall-clock limit
        OutputTooLarge, // killed when its output passed maxOutputBytes
        NotStarted,     // posix_spawn or a pipe failed; startError holds the errno value
        Vanished,       // reaped by someone else (the host ignores or reaps SIGCHLD): status unknown
    };

    struct Result
    {
        Ending ending = Ending::NotStarted;
        int exitStatus = 0;
        int signal = 0;
        int startError = 0;
        std::string output; // standard output, complete unless OutputTooLarge
        std::string errors; // the first maxErrorBytes of standard error
    };

    // program: an absolute or relative path, never looked up in PATH. arguments: argv[1] on.
    // environment: "NAME=value" entries that replace or extend this process's environment.
    static Result Run(std::string const& program, std::vector<std::string> const& arguments,
                      std::vector<std::string> const& environment, Limits const& limits);
};

} // namespace Vorta
