// Helpers of the tests of maxmsp.test~ as a user meets it: maxhost runs in a folder of its own,
// which is also the user's home folder, with WAV files in and out.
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

namespace maxmsptest {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("maxmsp_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string home() const { return dir_.string(); }

  static std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // maxhost with the arguments, HOME set to the test's folder.
  Result run(const std::vector<std::string>& args) const {
    std::string outFile = path("stdout.txt"), errFile = path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{ZORVO_BINARY_DIR "/bin/maxhost"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"HOME=" + home()};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("HOME=", 0) != 0) environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
  }

  // maxhost with script lines and the box text of maxmsp.test~ (options first).
  Result script(const std::vector<std::string>& lines, const std::vector<std::string>& box,
                const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = options;
    for (const std::string& line : lines) {
      args.push_back("-e");
      args.push_back(line);
    }
    args.push_back("maxmsp.test~");
    args.insert(args.end(), box.begin(), box.end());
    return run(args);
  }

  std::string writeWav(const std::string& name, int channels, const std::vector<float>& interleaved,
                       double rate = 44100.0) const {
    std::string error;
    auto writer = maxhost::AudioWriter::create(path(name), channels, rate, error);
    EXPECT_TRUE(writer) << error;
    if (writer) writer->write(interleaved.data(), long(interleaved.size() / size_t(channels)), error);
    return path(name);
  }

  // Interleaved frames of a WAV file and its channel count.
  std::vector<float> readWav(const std::string& name, int& channels) const {
    std::string error;
    auto reader = maxhost::AudioReader::open(path(name), error);
    EXPECT_TRUE(reader) << error;
    if (!reader) return {};
    channels = reader->channels();
    std::vector<float> all(size_t(reader->frames() * channels));
    reader->read(all.data(), reader->frames());
    return all;
  }

  // The output lines, one per entry.
  static std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> result;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
  }

  static bool contains(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

  fs::path dir_;
};

} // namespace maxmsptest
