// Running build/bin/maxhost from tests as a user would: each test gets a fresh folder of its own,
// which receives the host's standard output and error (and, where asked, serves as HOME).
#pragma once

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace maxhosttest {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Standard error without the note "maxhost: rendered N of M input frames" that a script rendering
// only part of its --in file gets.
inline std::string withoutRenderNote(const std::string& err) {
  std::istringstream in(err);
  std::string line, kept;
  while (std::getline(in, line)) {
    unsigned long long n = 0, m = 0;
    int end = 0;
    bool note = std::sscanf(line.c_str(), "maxhost: rendered %llu of %llu input frames%n", &n, &m, &end) == 2 &&
                size_t(end) == line.size();
    if (!note) kept += line + "\n";
  }
  return kept;
}

// maxhost with the arguments; standard output and error go to stdout.txt and stderr.txt in
// `dir`. A non-empty `home` replaces HOME, the rest of the environment is passed on. A non-empty
// `program` runs in place of build/bin/maxhost (a copy of it elsewhere). With `inDir`, maxhost
// runs in `dir` (relative file names land there).
// The environment with HOME replaced by a non-empty `home`.
inline std::vector<std::string> environmentWithHome(const std::string& home) {
  std::vector<std::string> environment;
  if (!home.empty()) environment.push_back("HOME=" + home);
  for (char** e = environ; *e != nullptr; ++e) {
    if (home.empty() || std::string(*e).rfind("HOME=", 0) != 0) environment.emplace_back(*e);
  }
  return environment;
}

// The null-terminated array of pointers a posix_spawn takes, over `words` (which must outlive it).
inline std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A maxhost run whose standard output is read as it comes: `out` is the pipe's reading end.
struct PipedMaxhost {
  pid_t pid = -1;
  int out = -1;
};

// maxhost (build/bin/maxhost) started with the arguments, HOME replaced by a non-empty `home`,
// standard output into a pipe that holds `pipeBytes` (so that a reader that does not read keeps
// the host's main thread waiting to write) and standard error into `errFile`. pid -1 when it
// could not be started.
inline PipedMaxhost spawnPipedMaxhost(const std::vector<std::string>& args, const std::string& home,
                                      const std::string& errFile, int pipeBytes = 4096) {
  std::vector<std::string> all{ZORVO_BINARY_DIR "/bin/maxhost"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = pointersTo(all);
  std::vector<std::string> environment = environmentWithHome(home);
  std::vector<char*> envp = pointersTo(environment);
  PipedMaxhost run;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return run;
  if (::fcntl(pipe[1], F_SETPIPE_SZ, pipeBytes) <= 0) ADD_FAILURE() << "the pipe's size cannot be set";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    run.pid = -1;
    ::close(pipe[0]);
  } else {
    run.out = pipe[0];
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  return run;
}

// Appends what `fd` gives to `text` until `text` holds `wanted` or the pipe ends (an empty
// `wanted`: until it ends).
inline void readPipeUntil(int fd, std::string& text, const std::string& wanted = {}) {
  char some[4096];
  ssize_t got = 0;
  while ((wanted.empty() || text.find(wanted) == std::string::npos) && (got = ::read(fd, some, sizeof some)) > 0)
    text.append(some, size_t(got));
}

inline Result runMaxhost(const fs::path& dir, const std::vector<std::string>& args,
                         const std::string& home = {}, const std::string& program = {}, bool inDir = false) {
  std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = dir.string();
  if (inDir) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{program.empty() ? std::string(ZORVO_BINARY_DIR "/bin/maxhost") : program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = pointersTo(all);
  std::vector<std::string> environment = environmentWithHome(home);
  std::vector<char*> envp = pointersTo(environment);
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

// A test with a fresh folder <temp>/<prefix><pid>_<test name>, removed afterwards.
class HostFolderTest : public ::testing::Test {
public:
  // The output lines, one per entry.
  static std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> result;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
  }

  static bool contains(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

protected:
  // With `folderIsHome`, maxhost runs with HOME set to the test's folder.
  HostFolderTest(std::string prefix, bool folderIsHome) : prefix_(std::move(prefix)), folderIsHome_(folderIsHome) {}

  void SetUp() override {
    // A parameterised test's name holds a '/' ("Case/param"): one folder, so that TearDown removes it all.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / (prefix_ + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string slurp(const std::string& file) { return maxhosttest::slurp(file); }

  Result run(const std::vector<std::string>& args) const {
    return runMaxhost(dir_, args, folderIsHome_ ? dir_.string() : std::string());
  }

  // maxhost with options, script lines and the box text of `className`.
  Result script(const std::string& className, const std::vector<std::string>& lines,
                const std::vector<std::string>& box, const std::vector<std::string>& options) const {
    std::vector<std::string> args = options;
    for (const std::string& line : lines) {
      args.push_back("-e");
      args.push_back(line);
    }
    args.push_back(className);
    args.insert(args.end(), box.begin(), box.end());
    return run(args);
  }

  // Writes interleaved frames to the WAV file `name` in the folder; returns its path.
  std::string writeWav(const std::string& name, int channels, const std::vector<float>& interleaved,
                       double rate) const {
    std::string error;
    auto writer = maxhost::AudioWriter::create(path(name), channels, rate, error);
    EXPECT_TRUE(writer) << error;
    if (writer) writer->write(interleaved.data(), long(interleaved.size() / size_t(channels)), error);
    return path(name);
  }

  // Interleaved frames of the WAV file `name` in the folder and its channel count.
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

  fs::path dir_;

private:
  std::string prefix_;
  bool folderIsHome_;
};

} // namespace maxhosttest
