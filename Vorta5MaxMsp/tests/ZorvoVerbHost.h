// Helpers of the host tests of vorta5.zorvoverb~: maxhost runs in a folder of its own (also the
// user's home folder), with generated WAV files in and out.
#pragma once

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zorvoverbtest
{

namespace fs = std::filesystem;

struct Result
{
    int status = -1;
    std::string out;
    std::string err;
};

class HostTest : public ::testing::Test
{
public:
    static std::vector<std::string> lines(std::string const& out)
    {
        std::vector<std::string> result;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            result.push_back(line);
        return result;
    }

    static bool contains(std::string const& out, std::string const& text) { return out.find(text) != std::string::npos; }

protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zorvoverb_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(std::string const& name) const { return (dir / name).string(); }

    static std::string slurp(std::string const& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Result run(std::vector<std::string> const& args) const
    {
        std::string const outFile = path("stdout.txt"), errFile = path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all{ZORVO_BINARY_DIR "/bin/maxhost"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"HOME=" + dir.string()};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("HOME=", 0) != 0)
                environment.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = slurp(outFile);
        r.err = slurp(errFile);
        return r;
    }

    // maxhost with options, script lines and the box text of vorta5.zorvoverb~.
    Result script(std::vector<std::string> const& lines, std::vector<std::string> const& box,
                  std::vector<std::string> const& options = {}) const
    {
        std::vector<std::string> args = options;
        for (std::string const& line : lines)
        {
            args.push_back("-e");
            args.push_back(line);
        }
        args.push_back("vorta5.zorvoverb~");
        args.insert(args.end(), box.begin(), box.end());
        return run(args);
    }

    std::string writeWav(std::string const& name, int channels, std::vector<float> const& interleaved,
                         double rate = 48000.0) const
    {
        std::string error;
        auto writer = maxhost::AudioWriter::create(path(name), channels, rate, error);
        EXPECT_TRUE(writer) << error;
        if (writer)
            writer->write(interleaved.data(), long(interleaved.size() / size_t(channels)), error);
        return path(name);
    }

    std::vector<float> readWav(std::string const& name, int& channels) const
    {
        std::string error;
        auto reader = maxhost::AudioReader::open(path(name), error);
        EXPECT_TRUE(reader) << error;
        if (!reader)
            return {};
        channels = reader->channels();
        std::vector<float> all(size_t(reader->frames() * channels));
        reader->read(all.data(), reader->frames());
        return all;
    }

    fs::path dir;
};

} // namespace zorvoverbtest
