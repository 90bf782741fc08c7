// The --out file as a user meets it when a render is stopped or its file cannot be written: what
// was rendered stays readable, the file at the path is replaced only by a complete one, and the
// input is never the output.
#include "MaxhostRunner.h"
#include "WavHeader.h"
#include "outsidefiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using maxhosttest::Result;

constexpr const char* kMaxhost = ZORVO_BINARY_DIR "/bin/maxhost";

// The frames and channels libsndfile finds in a WAV file, and whether its sizes agree with the
// file's length (the header completed over every sample written).
struct Read {
  std::int64_t frames = -1;
  int channels = 0;
  bool consistent = false;
};

Read readBack(const std::string& file) {
  Read r;
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (f == nullptr) return r;
  r.frames = info.frames;
  r.channels = info.channels;
  sf_close(f);
  std::error_code failed;
  const auto bytes = fs::file_size(file, failed);
  r.consistent = !failed && bytes == maxhost::wav::kHeaderBytes + std::uint64_t(r.frames) * r.channels * 4;
  return r;
}

// The sizes a WAV header of maxhost's form gives (RIFF or RF64), and whether they agree with one
// another and with the file: the samples it counts are all in the file (the file may hold more,
// written after the header was last completed).
struct Header {
  std::uint64_t frames = 0;
  bool consistent = false;
};

std::uint64_t little(const unsigned char* bytes, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

Header headerOf(const std::string& file) {
  Header h;
  unsigned char b[maxhost::wav::kHeaderBytes] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return h;
  const std::string riff(reinterpret_cast<const char*>(b), 4);
  const bool rf64 = riff == "RF64";
  if (!rf64 && riff != "RIFF") return h;
  const std::uint64_t channels = little(b + 58, 2), frameBytes = little(b + 68, 2);
  const std::uint64_t riffSize = rf64 ? little(b + 20, 8) : little(b + 4, 4);
  const std::uint64_t data = rf64 ? little(b + 28, 8) : little(b + 90, 4);
  const std::uint64_t frames = rf64 ? little(b + 36, 8) : little(b + 82, 4);
  std::error_code failed;
  const std::uint64_t bytes = fs::file_size(file, failed);
  h.frames = frames;
  h.consistent = !failed && channels > 0 && frameBytes == channels * 4 &&
                 riffSize == maxhost::wav::kHeaderBytes - 8 + data && data == frames * frameBytes &&
                 maxhost::wav::kHeaderBytes + data <= bytes;
  return h;
}

// The hidden entries of a folder: a writer's temporary files.
std::vector<fs::path> hiddenEntries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().front() == '.') found.push_back(entry.path());
  return found;
}

// The signals that stop a run from outside, for a child started as from a terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ, SIGPIPE};

class RenderOutputTest : public maxhosttest::HostFolderTest {
protected:
  RenderOutputTest() : HostFolderTest("maxhost_render_", false) {}

  // A long render of the test external (2 channels), started in the background with standard
  // output into `out` (and --out `file`, unless empty); `source` says what is rendered. Returns its
  // process. It starts with the stop signals at their default actions, as from a terminal (tests
  // run under nohup would hand it SIGHUP ignored), but for those in `ignored`, which it inherits
  // ignored.
  pid_t startRender(const std::string& file, int out, const std::vector<std::string>& source,
                    const std::vector<int>& ignored = {}) const {
    std::vector<std::string> args{kMaxhost, "--sr", "48000"};
    if (!file.empty()) args.insert(args.end(), {"--out", file});
    args.insert(args.end(), source.begin(), source.end());
    args.insert(args.end(), {"maxhost.test~", "2"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    const std::string err = path("stderr.txt");
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    std::vector<std::pair<int, struct sigaction>> kept;
    for (int signal : kStopSignals) {
      if (std::find(ignored.begin(), ignored.end(), signal) == ignored.end()) {
        sigaddset(&defaults, signal);
        continue;
      }
      struct sigaction ignore {}, before {};
      ignore.sa_handler = SIG_IGN;
      sigaction(signal, &ignore, &before);
      kept.emplace_back(signal, before);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, kMaxhost, &actions, &attributes, argv.data(), environ), 0);
    for (const auto& [signal, before] : kept) sigaction(signal, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Waits until the render's temporary file beside `file` (a hidden file in its folder) holds a
  // few blocks under a header that counts them; returns it.
  fs::path waitForFrames(const std::string& file) const {
    const fs::path folder = fs::path(file).parent_path();
    for (int i = 0; i < 3000; ++i) {
      for (const fs::path& temporary : hiddenEntries(folder)) {
        if (headerOf(temporary.string()).frames >= 10000) return temporary;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the render never started";
    return {};
  }

  static int waitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // One second of maxhost.test~ rendered into `file` by a child process, as the user and group
  // given (a root run only) and under a file size limit; standard output and error go to
  // "stdout.txt" and "stderr.txt". Returns the run's status.
  int renderOneSecond(const std::string& file, std::optional<std::pair<uid_t, gid_t>> as = std::nullopt,
                      rlim_t sizeLimit = RLIM_INFINITY) const {
    const std::string out = path("stdout.txt"), err = path("stderr.txt");
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid < 0) return -1;
    if (pid == 0) {
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (as && (::setgid(as->second) != 0 || ::setuid(as->first) != 0)) ::_exit(99);
      const rlimit limit{sizeLimit, sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const char* argv[] = {kMaxhost, "--sr", "48000", "--out", file.c_str(), "-e", ":dsp 1", "-e", ":seconds 1",
                            "maxhost.test~", "2", nullptr};
      ::execv(kMaxhost, const_cast<char* const*>(argv));
      ::_exit(98);
    }
    return waitStatus(pid);
  }

  // No temporary file is left beside the output.
  void expectNoTemporary() const {
    for (const auto& entry : fs::directory_iterator(path("")))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
};

// SIGINT, SIGTERM, SIGHUP (a closed terminal, which sends it twice: from the shell and from the
// kernel), SIGQUIT, SIGXCPU and SIGXFSZ stop the render between blocks, whether the script runs
// them or the --in file is rendered after it; the file is completed over the frames rendered,
// which standard error counts, and the status is that of the signal.
TEST_F(RenderOutputTest, SignalsStopTheRenderAndKeepItsFrames) {
  // An hour of stereo float at 48 kHz, sparse: its samples read as zeros and cost no disk.
  const std::string in = path("hour.wav");
  {
    const std::uint32_t frames = 48000u * 3600u, data = frames * 8u;
    std::ofstream wav(in, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav << "RIFF";
    u32(36 + data);
    wav << "WAVEfmt ";
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(48000);
    u32(48000 * 8);
    u16(8);
    u16(32);
    wav << "data";
    u32(data);
    wav.close();
    fs::resize_file(in, 44 + std::uintmax_t(data));
  }
  const std::vector<std::string> scripted{"-e", ":dsp 1", "-e", ":seconds 3600"};
  const struct {
    int signal;
    std::vector<std::string> source;
    int times = 1;
  } cases[] = {
      {SIGINT, scripted},  {SIGTERM, scripted}, {SIGINT, {"--in", in}}, {SIGHUP, scripted},
      {SIGHUP, {"--in", in}, 2}, {SIGQUIT, scripted}, {SIGXCPU, scripted}, {SIGXFSZ, scripted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    SCOPED_TRACE(c.source.back());
    const std::string file = path("stopped.wav");
    const int devnull = ::open("/dev/null", O_WRONLY);
    const pid_t pid = startRender(file, devnull, c.source);
    ::close(devnull);
    waitForFrames(file);
    for (int i = 0; i < c.times; ++i) ::kill(pid, c.signal);
    EXPECT_EQ(waitStatus(pid), 128 + c.signal);
    const Read r = readBack(file);
    EXPECT_GT(r.frames, 0);
    EXPECT_EQ(r.frames % 64, 0);
    EXPECT_EQ(r.channels, 2);
    EXPECT_TRUE(r.consistent);
    EXPECT_EQ(slurp(path("stderr.txt")), "maxhost: interrupted after " + std::to_string(r.frames) + " frames\n");
    expectNoTemporary();
  }
}

// The soft CPU-time limit stops the render as a signal from outside does: the kernel's SIGXCPU
// (sent every second until the hard limit) is noted, and the file completed.
TEST_F(RenderOutputTest, TheCpuTimeLimitStopsTheRenderAndKeepsItsFrames) {
  const std::string file = path("limited.wav");
  const int devnull = ::open("/dev/null", O_WRONLY);
  // Blocks of one frame: the host's own work per block takes the processor time, not the disk.
  const pid_t pid = startRender(file, devnull, {"--vs", "1", "-e", ":dsp 1", "-e", ":seconds 360000"});
  ::close(devnull);
  const rlimit limit{1, RLIM_INFINITY}; // one second of processor time, then SIGXCPU
  ASSERT_EQ(::prlimit(pid, RLIMIT_CPU, &limit, nullptr), 0);
  EXPECT_EQ(waitStatus(pid), 128 + SIGXCPU);
  const Read r = readBack(file);
  EXPECT_GT(r.frames, 0);
  EXPECT_TRUE(r.consistent);
  EXPECT_EQ(slurp(path("stderr.txt")), "maxhost: interrupted after " + std::to_string(r.frames) + " frame" +
                                           (r.frames == 1 ? "" : "s") + "\n");
  expectNoTemporary();
}

// SIGHUP ignored from the start stays ignored: under nohup a closed terminal does not stop the
// render. SIGINT ignored from the start (a shell's background job) is still heard: a script stops
// its background render with it.
TEST_F(RenderOutputTest, AHangUpIgnoredAtStartStaysIgnored) {
  const std::string file = path("nohup.wav");
  const int devnull = ::open("/dev/null", O_WRONLY);
  const pid_t pid = startRender(file, devnull, {"-e", ":dsp 1", "-e", ":seconds 3600"}, {SIGHUP, SIGINT, SIGQUIT});
  ::close(devnull);
  waitForFrames(file);
  ::kill(pid, SIGHUP);
  ::kill(pid, SIGHUP);
  ::kill(pid, SIGINT); // what stops it, in whatever order the three arrive
  EXPECT_EQ(waitStatus(pid), 128 + SIGINT);
  const Read r = readBack(file);
  EXPECT_GT(r.frames, 0);
  EXPECT_TRUE(r.consistent);
}

// A run ended where no handler sees it (SIGKILL, as an out-of-memory kill, or a crash) leaves the
// earlier file at the path as it was, and the render beside it in its hidden temporary file, whose
// header counts the frames written up to its last write: it reads as a WAV file.
TEST_F(RenderOutputTest, AKilledRenderLeavesItsTemporaryReadable) {
  const std::string file = path("killed.wav");
  std::ofstream(file) << "the earlier render";
  const int devnull = ::open("/dev/null", O_WRONLY);
  const pid_t pid = startRender(file, devnull, {"-e", ":dsp 1", "-e", ":seconds 36000"});
  ::close(devnull);
  waitForFrames(file);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(waitStatus(pid), 128 + SIGKILL);
  EXPECT_EQ(slurp(file), "the earlier render");
  const std::vector<fs::path> left = hiddenEntries(path(""));
  ASSERT_EQ(left.size(), 1u);
  const Header h = headerOf(left[0].string());
  EXPECT_TRUE(h.consistent);
  SF_INFO info{};
  SNDFILE* f = sf_open(left[0].c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_GE(info.frames, 10000);
  EXPECT_EQ(std::uint64_t(info.frames), h.frames);
  std::vector<float> samples(size_t(info.frames) * 2);
  EXPECT_EQ(sf_readf_float(f, samples.data(), info.frames), info.frames);
  sf_close(f);

  // It stays through a run that writes nothing and through renders of another file, even one
  // whose temporaries have the same form; a complete render of its own file removes it, and says so.
  const std::uint64_t bytes = fs::file_size(left[0]);
  std::string alike;
  for (char a = 'a'; a <= 'z' && alike.empty(); ++a)
    for (char b = 'a'; b <= 'z' && alike.empty(); ++b) {
      const std::string name = std::string("killed.w") + a + b + ".wav";
      if (outside::detail::TemporaryName(name, 0) == left[0].filename().string()) alike = name;
    }
  ASSERT_FALSE(alike.empty());
  const std::string in = writeWav("in.wav", 2, std::vector<float>(2 * 4800, 0.25f), 48000);
  Result r = run({"--in", in, "--out", file, "-e", ":tick x", "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 2) << r.err;
  r = run({"--in", in, "--out", path(alike), "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("removed"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(file), "the earlier render");
  ASSERT_TRUE(fs::exists(left[0]));
  EXPECT_EQ(fs::file_size(left[0]), bytes);
  r = run({"--in", in, "--out", file, "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "maxhost: removed \"" + left[0].string() + "\" left by an earlier write that did not end (" +
                       std::to_string(bytes) + " bytes)\n");
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_EQ(readBack(file).frames, 4800);
  EXPECT_TRUE(hiddenEntries(path("")).empty());
}

// A signal while the main thread runs the object's deferred work (queued saves, a script without
// blocks) stops it between two calls, rather than after the whole queue.
TEST_F(RenderOutputTest, ASignalStopsTheDeferredWork) {
  constexpr int kCalls = 100000;
  {
    std::ofstream script(path("defers.txt"));
    for (int i = 0; i < kCalls; ++i) script << "defer " << i << "\n";
  }
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const pid_t pid = startRender("", pipe[1], {"-f", path("defers.txt")});
  ::close(pipe[1]);
  // The deferred calls print only once the script has queued them all: the first one says the
  // service has begun.
  std::string out;
  char some[4096];
  ssize_t got = 0;
  while (out.find("deferred") == std::string::npos && (got = ::read(pipe[0], some, sizeof some)) > 0)
    out.append(some, size_t(got));
  ::kill(pid, SIGINT);
  while ((got = ::read(pipe[0], some, sizeof some)) > 0) out.append(some, size_t(got));
  ::close(pipe[0]);
  EXPECT_EQ(waitStatus(pid), 128 + SIGINT);
  EXPECT_EQ(slurp(path("stderr.txt")), "maxhost: interrupted after 0 frames\n");
  long calls = 0;
  for (std::size_t at = out.find("deferred"); at != std::string::npos; at = out.find("deferred", at + 1)) ++calls;
  EXPECT_GT(calls, 0);
  EXPECT_LT(calls, kCalls);
}

// A reader of standard output that goes away (maxhost ... | head) stops the render the same way.
TEST_F(RenderOutputTest, AClosedOutputPipeStopsTheRenderAndKeepsItsFrames) {
  const std::string file = path("piped.wav");
  // A render that prints a line every few blocks ("order" answers with its outlets' order).
  {
    std::ofstream script(path("script.txt"));
    for (int i = 0; i < 100000; ++i) script << ":tick 8\norder\n";
  }
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0); // maxhost holds no copy of the reading end
  const pid_t pid = startRender(file, pipe[1], {"-e", ":dsp 1", "-f", path("script.txt")});
  ::close(pipe[1]);
  char some[256];
  ASSERT_GT(::read(pipe[0], some, sizeof some), 0); // the render has started
  waitForFrames(file);
  ::close(pipe[0]); // maxhost's next line out meets a closed pipe
  EXPECT_EQ(waitStatus(pid), 128 + SIGPIPE);
  const Read r = readBack(file);
  EXPECT_GT(r.frames, 0);
  EXPECT_TRUE(r.consistent);
  EXPECT_EQ(slurp(path("stderr.txt")), "maxhost: interrupted after " + std::to_string(r.frames) + " frames\n");
}

// --out naming the --in file, through any name, is refused before a file is opened for writing.
TEST_F(RenderOutputTest, TheOutputIsNeverTheInput) {
  const std::string in = path("in.wav");
  {
    std::string error;
    auto writer = maxhost::AudioWriter::create(in, 1, 48000, error);
    ASSERT_TRUE(writer) << error;
    std::vector<float> ramp(640);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 1024.0f;
    ASSERT_TRUE(writer->write(ramp.data(), 640, error)) << error;
    ASSERT_TRUE(writer->commit(error)) << error;
  }
  const std::string before = slurp(in);
  fs::create_symlink(in, path("link.wav"));
  fs::create_hard_link(in, path("hard.wav"));
  for (const std::string& out : std::vector<std::string>{in, path("link.wav"), path("hard.wav"), path("./in.wav")}) {
    SCOPED_TRACE(out);
    Result r = run({"--in", in, "--out", out, "maxhost.test~"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "maxhost: --out " + out + " is the --in file " + in + " (give another output file)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(in), before);
  }
  EXPECT_TRUE(fs::is_symlink(path("link.wav")));
}

// What is at the output's path when the file cannot be written stays as it was (bytes and mode),
// with the reason; what is there and is no file is refused naming what it is; a link is written
// through and a file keeps its mode.
TEST_F(RenderOutputTest, AFileThatCannotBeWrittenIsLeftAsItWas) {
  // Permissions mean nothing to root: the cases run as "nobody" when the tests run as root.
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  const fs::path writable = path("w");
  fs::create_directory(writable);
  const fs::path locked = path("locked");
  fs::create_directory(locked);
  const auto own = [&](const fs::path& p) { (void)!::lchown(p.c_str(), user, group); };
  own(writable);
  own(locked);
  const auto earlier = [&](const fs::path& p, mode_t mode) {
    std::ofstream(p) << "earlier";
    own(p);
    ::chmod(p.c_str(), mode);
  };
  earlier(writable / "kept.wav", 0644);
  earlier(writable / "protected.wav", 0444);
  earlier(writable / "private.wav", 0600);
  earlier(writable / "limit.wav", 0644);
  earlier(writable / "target.wav", 0640);
  earlier(locked / "inside.wav", 0644);
  ::chmod(locked.c_str(), 0555);
  fs::create_symlink(writable / "target.wav", writable / "link.wav");
  ::mkfifo((writable / "fifo.wav").c_str(), 0644);
  fs::create_directory(writable / "folder.wav");
  fs::create_symlink("/dev/full", writable / "device.wav");
  // Refusals come when DSP starts (script line 1), a failed write while the blocks run (line 2);
  // each names the file (quoted) and the reason.
  const auto quoted = [&](const std::string& name) { return "\"" + path(name) + "\""; };
  struct Case {
    std::string name;
    std::string err; // after the quoted file; empty: written
    mode_t mode = 0; // the mode after, for a file
    int line = 1;
    rlim_t sizeLimit = RLIM_INFINITY;
  } cases[] = {
      {"w/kept.wav", "", 0644},
      {"w/private.wav", "", 0600},
      {"w/link.wav", "", 0640},
      {"w/new.wav", "", 0644 & ~0022},
      {"w/protected.wav", " cannot be written: Permission denied (it is write-protected: mode 444)", 0444},
      {"locked/inside.wav", " cannot be written: Permission denied (its folder " + quoted("locked") + " is not writable)",
       0644},
      {"locked/new.wav", " cannot be written: Permission denied (its folder " + quoted("locked") + " is not writable)"},
      {"w/limit.wav", " cannot be written: File too large (the earlier file is kept unchanged)", 0644, 2, 50000},
      {"w/fifo.wav", " is a named pipe (fifo), not a file"},
      {"w/folder.wav", " is a folder, not a file"},
      {"w/device.wav", " is a character device, not a file (it leads to \"/dev/full\")"},
      {"w/kept.wav/under.wav", " cannot be written: Not a directory (" + quoted("w/kept.wav") + " is a file, not a folder)"},
  };
  const mode_t mask = ::umask(0022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    const std::string before = fs::is_regular_file(file) ? slurp(file) : "";
    const int status = renderOneSecond(file, root ? std::optional<std::pair<uid_t, gid_t>>({user, group}) : std::nullopt,
                                       c.sizeLimit);
    const std::string err = slurp(path("stderr.txt"));
    if (c.err.empty()) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(err, "");
      EXPECT_EQ(readBack(file).frames, 48000);
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(err, "maxhost: -e #" + std::to_string(c.line) + ": " + quoted(c.name) + c.err + "\n");
      if (!before.empty()) {
        EXPECT_EQ(slurp(file), before);
      }
    }
    struct stat after {};
    if (c.mode != 0 && ::stat(file.c_str(), &after) == 0) {
      EXPECT_EQ(after.st_mode & 07777, c.mode);
    }
  }
  ::umask(mask);
  EXPECT_TRUE(fs::is_symlink(writable / "link.wav"));
  for (const fs::path& folder : {writable, locked}) {
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
  ::chmod(locked.c_str(), 0755);
}

// A run that renders no frame puts nothing at the output's path: the earlier render stays byte for
// byte, whether the script fails before the first block (a mistyped line), a signal stops it there,
// or it simply runs none (then a warning says so).
TEST_F(RenderOutputTest, ARunThatRendersNoFrameLeavesTheEarlierFile) {
  const std::string file = path("out.wav");
  const std::string in = path("in.wav");
  {
    std::string error;
    auto writer = maxhost::AudioWriter::create(in, 2, 48000, error);
    ASSERT_TRUE(writer) << error;
    std::vector<float> ramp(2 * 48000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 1000) / 1000.0f;
    ASSERT_TRUE(writer->write(ramp.data(), 48000, error)) << error;
    ASSERT_TRUE(writer->commit(error)) << error;
  }
  Result earlier = run({"--in", in, "--out", file, "maxhost.test~", "2"});
  ASSERT_EQ(earlier.status, 0) << earlier.err;
  const std::string before = slurp(file);
  ASSERT_EQ(readBack(file).frames, 48000);
  const std::string kept = " (the earlier file is kept unchanged)";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--in", in, "-e", ":tick x"}, 2, "maxhost: -e #1: :tick takes a number of blocks\n"},
      {{"-e", ":dsp 1", "-e", ":frobnicate", "-e", ":tick 10"}, 2, "maxhost: -e #2: unknown command :frobnicate\n"},
      {{"--in", in, "-e", ":dsp 0"}, 0,
       "maxhost: warning: DSP is off: the input is not rendered\n"
       "maxhost: rendered 0 of 48000 input frames\n"
       "maxhost: warning: --out " + file + ": no block was rendered: nothing written" + kept + "\n"},
      {{"-e", ":dsp 1"}, 0,
       "maxhost: warning: --out " + file + ": no block was rendered: nothing written" + kept + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args{"--out", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"maxhost.test~", "2"});
    Result r = run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(slurp(file), before);
    expectNoTemporary();
  }
  // Without an earlier file, none is made.
  Result none = run({"--out", path("new.wav"), "-e", ":dsp 1", "maxhost.test~", "2"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "maxhost: warning: --out " + path("new.wav") + ": no block was rendered: nothing written\n");
  EXPECT_FALSE(fs::exists(path("new.wav")));

  // Ctrl-C while a long script runs before the render of the --in file: its output lines fill the
  // pipe, which the test reads only after the signal, so the script cannot end before it.
  {
    std::ofstream script(path("long.txt"));
    for (int i = 0; i < 1000000; ++i) script << "1\n";
  }
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const pid_t pid = startRender(file, pipe[1], {"--in", in, "-f", path("long.txt")});
  ::close(pipe[1]);
  char some[4096];
  ASSERT_GT(::read(pipe[0], some, sizeof some), 0); // the script runs
  ::kill(pid, SIGINT);
  while (::read(pipe[0], some, sizeof some) > 0) {
  }
  ::close(pipe[0]);
  EXPECT_EQ(waitStatus(pid), 128 + SIGINT);
  EXPECT_EQ(slurp(path("stderr.txt")), "maxhost: interrupted after 0 frames\n");
  EXPECT_EQ(slurp(file), before);
  expectNoTemporary();
}

// A file that the user may write but cannot replace (another user's file in a shared folder with
// the sticky bit, as /tmp) is refused when DSP starts, before a block is rendered, with the reason.
TEST_F(RenderOutputTest, ATargetThatCannotBeReplacedIsRefusedBeforeRendering) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file and the run two users";
  const fs::path shared = path("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string file = (shared / "theirs.wav").string();
  std::ofstream(file) << "another user's render";
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0); // writable by all, replaceable only by its owner
  const int status = renderOneSecond(file, std::pair<uid_t, gid_t>(65534, 65534)); // nobody
  const std::string err = slurp(path("stderr.txt"));
  EXPECT_EQ(slurp(file), "another user's render");
  EXPECT_TRUE(hiddenEntries(shared).empty());
  EXPECT_EQ(status, 2) << err;
  EXPECT_EQ(err.rfind("maxhost: -e #1: \"" + file + "\" cannot be written: ", 0), 0u) << err;
  EXPECT_TRUE(contains(err, "sticky")) << err;
  EXPECT_TRUE(contains(slurp(path("stdout.txt")), "freed after 0 blocks"));
}

// The null device takes the render and discards it (the usual way to time a render); standard
// output, which cannot take a WAV file whose header is completed at the end, is refused.
TEST_F(RenderOutputTest, TheNullDeviceDiscardsTheRenderAndStandardOutputIsRefused) {
  fs::create_symlink("/dev/null", path("null.wav"));
  const std::string in = path("in.wav");
  {
    std::string error;
    auto writer = maxhost::AudioWriter::create(in, 2, 48000, error);
    ASSERT_TRUE(writer) << error;
    std::vector<float> silence(2 * 6400);
    ASSERT_TRUE(writer->write(silence.data(), 6400, error)) << error;
    ASSERT_TRUE(writer->commit(error)) << error;
  }
  const struct {
    std::vector<std::string> args;
    std::string blocks;
  } cases[] = {
      {{"--out", "/dev/null", "-e", ":dsp 1", "-e", ":tick 10"}, "10"},
      {{"--out", path("null.wav"), "-e", ":dsp 1", "-e", ":tick 10"}, "10"},
      {{"--in", in, "--out", "/dev/null"}, "100"},
      {{"--threaded", "--in", in, "--out", "/dev/null", "-e", ":tick 20", "-e", ":sync"}, "20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"maxhost.test~", "2"});
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(maxhosttest::withoutRenderNote(r.err), "");
    EXPECT_TRUE(contains(r.out, "freed after " + c.blocks + " blocks")) << r.out;
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_TRUE(fs::is_symlink(path("null.wav")));
  // Other devices are still refused.
  Result zero = run({"--out", "/dev/zero", "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~", "2"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, "maxhost: -e #1: \"/dev/zero\" is a character device, not a file\n");

  // "-" is refused before anything is made, and no file of that name appears.
  Result dash = maxhosttest::runMaxhost(dir_, {"--out", "-", "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~", "2"},
                                        {}, {}, true);
  EXPECT_EQ(dash.status, 2);
  EXPECT_EQ(dash.err, "maxhost: --out -: standard output cannot take the WAV file, whose header is completed when "
                      "the render ends (give a file, or /dev/null to discard the render)\n");
  EXPECT_EQ(dash.out, "");
  EXPECT_FALSE(fs::exists(path("-")));
}

} // namespace
