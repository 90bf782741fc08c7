/*
 * Builds netCDF files for tests by running ncgen on CDL text, and edits such text to make variants
 * of a fixture. A test typically reads a fixture, edits it and compiles it; each compilation adds
 * a numbered pair of files to one temporary folder, created on first use. Problems are mostly
 * reported through non-fatal expectations, so the helper still returns and the test goes on,
 * marked as failed.
 */
#include "SOFATestSupport_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is handed on so that ncgen runs in the same
// environment.
extern char** environ;

namespace sofa::testing
{

namespace
{
std::filesystem::path const& temporaryFolder()
{
    static std::filesystem::path const folder = [] {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "sofa-tests-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made == nullptr)
            std::abort();
        std::filesystem::path path(made);
        // Removed when the test program ends; not by a death test's child, which exits too.
        static struct Cleanup
        {
            std::filesystem::path path;
            pid_t owner;
            ~Cleanup()
            {
                // A forked child carries a copy of owner but has another pid, so it leaves the
                // folder to its parent.
                if (getpid() != owner)
                    return;
                // The overload with an error code reports a failed removal without throwing, which
                // in a destructor would end the program.
                std::error_code error;
                std::filesystem::remove_all(path, error);
            }
        } cleanup{path, getpid()};
        return path;
    }();
    return folder;
}

// Returns ncgen's exit status, or -1 when it could not be started or waited for, or was ended by a
// signal.
int runNcgen(char const* kind, std::string const& output, std::string const& input)
{
    std::string const program = SOFA_NCGEN;
    // argv takes pointers to non-const char, hence the writable copies; they must outlive the
    // spawn call.
    std::string kindArgument = kind;
    std::string outputArgument = output;
    std::string inputArgument = input;
    std::string k = "-k";
    std::string o = "-o";
    char* argv[] = {const_cast<char*>(program.c_str()), k.data(), kindArgument.data(), o.data(),
                    outputArgument.data(), inputArgument.data(), nullptr};
    pid_t pid = 0;
    // No shell is involved, so paths with spaces need no quoting, and SOFA_NCGEN is not searched
    // for in PATH.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

std::string ReadCdl(std::string const& name)
{
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/" + name + ".cdl");
    EXPECT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CompileCdl(std::string const& cdl, char const* kind)
{
    static int counter = 0;
    std::string const stem = (temporaryFolder() / ("fixture" + std::to_string(++counter))).string();
    {
        // The enclosing block closes the stream, so the whole text is on disk before ncgen reads
        // it.
        std::ofstream out(stem + ".cdl");
        out << cdl;
    }
    std::string const output = stem + ".nc";
    int const status = runNcgen(kind, output, stem + ".cdl");
    EXPECT_EQ(status, 0) << "ncgen failed on:\n" << cdl;
    return output;
}

std::string Replace(std::string text, std::string const& from, std::string const& to)
{
    // Only the first occurrence is replaced.
    auto const at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no '" << from << "' to replace";
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string WithoutLines(std::string const& text, std::string const& containing)
{
    std::istringstream in(text);
    std::string kept;
    std::string line;
    bool dropped = false;
    while (std::getline(in, line))
    {
        if (line.find(containing) != std::string::npos)
        {
            dropped = true;
            continue;
        }
        kept += line + "\n";
    }
    EXPECT_TRUE(dropped) << "no line with '" << containing << "'";
    return kept;
}

std::string WithoutVariable(std::string const& text, std::string const& name)
{
    std::istringstream in(text);
    std::string kept;
    std::string line;
    bool dropped = false;
    while (std::getline(in, line))
    {
        // A blank line gives npos, which substr would answer with an exception.
        auto const start = line.find_first_not_of(" \t");
        std::string const trimmed = start == std::string::npos ? std::string() : line.substr(start);
        // The character after the name keeps longer names out: for "ListenerUp", "ListenerUp(",
        // "ListenerUp:" and "ListenerUp =" match, but "ListenerUpper(" does not.
        bool const declaration = line.find(" " + name + "(") != std::string::npos;
        bool const attribute = trimmed.rfind(name + ":", 0) == 0;
        bool const data = trimmed.rfind(name + " =", 0) == 0;
        if (declaration || attribute || data)
        {
            dropped = true;
            continue;
        }
        kept += line + "\n";
    }
    EXPECT_TRUE(dropped) << "no variable '" << name << "'";
    return kept;
}

std::string WithoutData(std::string const& text)
{
    // The leading newline ties the match to the start of a line. The cut also takes the closing
    // brace, which is put back below.
    auto const at = text.find("\ndata:");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + "\n}\n";
}

std::string MessageOf(std::function<void()> const& call)
{
    try
    {
        call();
    }
    catch (Exception const& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "(other exception)";
    }
    return "(no exception)";
}

} // namespace sofa::testing
