/*
 * Runs a child program with a replaced environment, only descriptors 0 to 2 open, and limits on
 * time and output. Run creates two pipes, spawns the child onto them, collects both streams with
 * poll, then reaps the child and translates its status. One deadline covers reading and reaping.
 * The first limit that is hit kills the child and fixes the reported ending, and once the child
 * has started, the paths below all go through waitpid so that it doesn't stay a zombie.
 */
#include "hrtf/VortaSandboxedProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
#error "posix_spawn_file_actions_addclosefrom_np (glibc 2.34) is needed to close inherited descriptors"
#endif

extern char** environ;

namespace Vorta
{

namespace
{

using Clock = std::chrono::steady_clock;

// Both ends of a pipe, closed when it goes.
class ChildPipe
{
public:
    // O_CLOEXEC keeps the pipe ends out of other programs this process may start meanwhile. The
    // copies made by dup2 in the child don't carry the flag.
    ChildPipe() : created(pipe2(ends, O_CLOEXEC) == 0) {}
    ~ChildPipe()
    {
        CloseReadEnd();
        CloseWriteEnd();
    }
    ChildPipe(ChildPipe const&) = delete;
    ChildPipe& operator=(ChildPipe const&) = delete;

    bool Created() const noexcept { return created; }
    int ReadEnd() const noexcept { return ends[0]; }
    int WriteEnd() const noexcept { return ends[1]; }
    void CloseReadEnd() noexcept { closeEnd(0); }
    void CloseWriteEnd() noexcept { closeEnd(1); }

private:
    void closeEnd(int which) noexcept
    {
        if (created && ends[which] >= 0)
            close(ends[which]);
        // Marking the end as closed lets the destructor run after an explicit close without
        // closing a number that may by then belong to another file.
        ends[which] = -1;
    }

    // Must stay declared before created: members are initialised in this order, so the −1 values
    // are in place before pipe2 fills the array. Swapped, they would overwrite the new
    // descriptors.
    int ends[2] = {-1, -1};
    bool created;
};

// The spawn attributes: signals unblocked and at their defaults; descriptors 0 to 2 given,
// every other one closed.
class SpawnSetup
{
public:
    SpawnSetup(int output, int errors)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // The file actions run in the child in the order they are added. Closing from 3 upwards
        // comes last because it would otherwise close the pipe ends before they are copied to 1
        // and 2. Blocked and ignored signals survive an exec, so both are reset; an ignored
        // SIGPIPE, for example, would let the child keep running after its reader is gone.
        ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
             posix_spawn_file_actions_adddup2(&actions, output, 1) == 0 &&
             posix_spawn_file_actions_adddup2(&actions, errors, 2) == 0 &&
             posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
             posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
             posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
             posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(SpawnSetup const&) = delete;
    SpawnSetup& operator=(SpawnSetup const&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ok = false;
};

// "LANG=C" gives "LANG"; an entry without an equals sign counts as a name as a whole.
std::string nameOfEntry(std::string const& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the given entries replacing those of the same name.
std::vector<std::string> childEnvironment(std::vector<std::string> const& replacements)
{
    // Inherited entries with a replaced name are dropped first and the replacements appended, so
    // the child doesn't see an old and a new value for one name.
    std::vector<std::string> names;
    for (std::string const& entry : replacements)
        names.push_back(nameOfEntry(entry));
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::find(names.begin(), names.end(), nameOfEntry(*e)) == names.end())
            entries.emplace_back(*e);
    entries.insert(entries.end(), replacements.begin(), replacements.end());
    return entries;
}

// The pointers lead into the strings themselves, so the vector must outlive the spawn call and not
// change meanwhile. The closing null marks the end of the list for exec.
std::vector<char*> nullTerminated(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int millisecondsUntil(Clock::time_point deadline)
{
    double const ms = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
    // Rounds up, so 0.2 ms left gives 1 and not 0, which callers take as expired. The cap keeps
    // the value within the int that poll accepts.
    return ms <= 0.0 ? 0 : static_cast<int>(std::min(std::ceil(ms), double(INT_MAX)));
}

// Reads what is there; false at the end of the stream or on an error.
bool readSome(int fd, std::string& into, std::size_t keep)
{
    char buffer[1 << 16];
    ssize_t got = -1;
    do
        got = read(fd, buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    // Bytes beyond the limit are still read but dropped, so the child doesn't block on a full
    // pipe. With keep = 10, 8 bytes stored and 5 read, 2 are appended.
    std::size_t const room = keep > into.size() ? keep - into.size() : 0;
    into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    return true;
}

} // namespace

SandboxedProcess::Result SandboxedProcess::Run(std::string const& program, std::vector<std::string> const& arguments,
                                               std::vector<std::string> const& environment, Limits const& limits)
{
    Result result;
    ChildPipe output;
    ChildPipe errors;
    if (!output.Created() || !errors.Created())
    {
        result.startError = errno;
        return result;
    }
    // A larger pipe spares context switches on large replies; the default size works too.
    fcntl(output.ReadEnd(), F_SETPIPE_SZ, 1 << 20);

    // By convention the first argument is the program itself.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(environment);
    std::vector<char*> const argv = nullTerminated(argumentTexts);
    std::vector<char*> const envp = nullTerminated(environmentTexts);

    pid_t pid = -1;
    {
        SpawnSetup setup(output.WriteEnd(), errors.WriteEnd());
        if (!setup.ok)
        {
            result.startError = EINVAL;
            return result;
        }
        // posix_spawn returns the error number instead of setting errno, and takes the path as
        // given without searching PATH.
        int const failed = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                       envp.data());
        if (failed != 0)
        {
            result.startError = failed;
            return result;
        }
    }
    // While this process holds a write end open, the reads below would never see the end of the
    // stream.
    output.CloseWriteEnd();
    errors.CloseWriteEnd();

    Clock::time_point const deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.wallSeconds));
    bool killed = false;
    auto stop = [&](Ending why) {
        // The first reason stays; a later call neither changes it nor sends a second signal.
        if (killed)
            return;
        killed = true;
        result.ending = why;
        ::kill(pid, SIGKILL); // our own child, not yet reaped
    };

    // Both streams until they end, the time runs out or the output grows too large.
    pollfd streams[2] = {{output.ReadEnd(), POLLIN, 0}, {errors.ReadEnd(), POLLIN, 0}};
    while (!killed && (streams[0].fd >= 0 || streams[1].fd >= 0))
    {
        int const wait = millisecondsUntil(deadline);
        if (wait == 0)
        {
            stop(Ending::TimedOut);
            break;
        }
        int const ready = poll(streams, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
        {
            stop(Ending::TimedOut);
            break;
        }
        for (int i = 0; i < 2; ++i)
        {
            // A hang-up or error also sets revents, although only POLLIN was asked for. The read
            // that follows then reports the end.
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            std::string& into = i == 0 ? result.output : result.errors;
            // One extra byte of output tells a full buffer from an overflow: with a limit of 100,
            // 100 bytes are accepted and the 101st stops the child. Error text is just cut at its
            // limit.
            std::size_t const keep = i == 0 ? limits.maxOutputBytes + 1 : limits.maxErrorBytes;
            // poll skips negative descriptors, and the loop ends once both are negative.
            if (!readSome(streams[i].fd, into, keep))
                streams[i].fd = -1;
            if (i == 0 && into.size() > limits.maxOutputBytes)
                stop(Ending::OutputTooLarge);
        }
    }
    output.CloseReadEnd(); // a child still writing gets SIGPIPE
    errors.CloseReadEnd();

    // The streams ended: the child is ending too, or holds on without output until the deadline.
    int status = 0;
    for (;;)
    {
        // After a kill the wait may block, as SIGKILL can't be caught. Otherwise it only looks,
        // once per millisecond, so the deadline still applies.
        pid_t const reaped = waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (reaped == pid)
            break;
        if (reaped < 0 && errno == EINTR)
            continue;
        if (reaped < 0)
        {
            // No status can be had, for instance because the child was reaped elsewhere. A reason
            // set by stop is kept.
            if (!killed)
                result.ending = Ending::Vanished;
            return result;
        }
        // After stop the loop goes round once more and collects the killed child.
        if (millisecondsUntil(deadline) == 0)
            stop(Ending::TimedOut);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The reason for the kill takes precedence over the status, even if the child exited by itself
    // just before. The resize removes the extra byte kept to detect the overflow.
    if (killed)
    {
        if (result.ending == Ending::OutputTooLarge)
            result.output.resize(limits.maxOutputBytes);
        return result;
    }
    if (WIFEXITED(status))
    {
        result.ending = Ending::Exited;
        result.exitStatus = WEXITSTATUS(status);
    }
    else
    {
        result.ending = Ending::Signalled;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

} // namespace Vorta
