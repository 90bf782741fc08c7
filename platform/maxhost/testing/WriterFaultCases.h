// The places a user may ask a writer to save to, made in a test's folder, each a neighbour of a
// real file name (same name, same extension): a full file system, a read-only folder, a
// protected file, a private file, a relative name, a symbolic link, a hard link, a fifo, a device,
// a path under a regular file. After the writer's run, each is checked: a refusal names the file and the
// system's reason and leaves the earlier file as it was (bytes and mode); a write that may go
// ahead replaces the file whole and keeps what should be kept (the mode, the link); nothing of
// the attempt (no temporary) is left beside it. Tests of every writer of the externals run them,
// all cases of an external in one maxhost run.
#pragma once

#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maxhosttest {

struct WriterFaultCase {
  std::string label;  // what stands at the name, for the test's trace
  std::string path;   // the name the writer is given
  std::string fault;  // a fragment of the refusal after the quoted path; empty when the write goes ahead
  fs::path earlier;   // the file that holds the earlier content (empty: none)
  mode_t mode = 0;    // its mode before the write
  fs::path otherName; // a second name of the earlier file (hard link), which keeps the earlier content
  bool linkStays = false;
};

inline constexpr char kEarlierContent[] = "the earlier version\n";

// A writer's temporary (file-formats.md: a hidden ".NAME~HHSS"; earlier releases' ".NAME.XXXXXXXX.part").
inline bool isTemporaryName(const std::string& name) {
  const std::size_t n = name.size();
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const bool current = n >= 6 && name[0] == '.' && name[n - 5] == '~' && hex(name[n - 4]) && hex(name[n - 3]) &&
                       hex(name[n - 2]) && hex(name[n - 1]);
  return current || name.find(".part") != std::string::npos;
}

// Builds the cases in `dir` for files named `name` (with the extension the writer expects) and,
// after the run, checks them. The small file system is mounted where the process may (root, as
// in CI); elsewhere that case is left out with a note on standard output.
class WriterFaults {
public:
  WriterFaults(const fs::path& dir, const std::string& name) : dir_(dir) {
    fs::create_directories(dir);
    auto add = [this](const std::string& label, const fs::path& path, const std::string& fault,
                      const fs::path& earlier = {}, mode_t mode = 0) -> WriterFaultCase& {
      WriterFaultCase c;
      c.label = label;
      c.path = path.string();
      c.fault = fault;
      c.earlier = earlier;
      c.mode = mode;
      cases.push_back(c);
      return cases.back();
    };
    auto earlierFile = [](const fs::path& file, mode_t mode) {
      std::ofstream(file, std::ios::binary) << kEarlierContent;
      ::chmod(file.c_str(), mode);
    };

    const fs::path disk = dir / "full";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") == 0) {
      mounted_ = disk;
      earlierFile(disk / name, 0644);
      fillUp(disk / "filler");
      add("full file system", disk / name, "No space left on device", disk / name, 0644);
    } else {
      std::printf("[ NOTE     ] %s: no small file system could be mounted (%s); the full-disk case is left out\n",
                  name.c_str(), std::strerror(errno));
    }

    fs::create_directory(dir / "readonly");
    earlierFile(dir / "readonly" / name, 0644);
    ::chmod((dir / "readonly").c_str(), 0555);
    add("read-only folder", dir / "readonly" / name, "cannot be written: Permission denied", dir / "readonly" / name,
        0644);

    earlierFile(dir / ("protected-" + name), 0444);
    add("protected file", dir / ("protected-" + name),
        "cannot be written: Permission denied (it is write-protected: mode 444)", dir / ("protected-" + name), 0444);

    earlierFile(dir / ("private-" + name), 0600);
    add("private file", dir / ("private-" + name), "", dir / ("private-" + name), 0600);

    // A name relative to the run's folder, which is also its home: the newer externals take such
    // a name in the home folder, the older ones' exportdict in the working folder.
    earlierFile(dir / ("relative-" + name), 0644);
    add("relative name", dir.filename() / ("relative-" + name), "", dir / ("relative-" + name), 0644);

    fs::create_directory(dir / "elsewhere");
    earlierFile(dir / "elsewhere" / name, 0640);
    fs::create_symlink(dir / "elsewhere" / name, dir / ("link-" + name));
    add("symbolic link", dir / ("link-" + name), "", dir / "elsewhere" / name, 0640).linkStays = true;

    earlierFile(dir / ("hard-" + name), 0644);
    fs::create_hard_link(dir / ("hard-" + name), dir / ("other-name-" + name));
    add("hard link", dir / ("hard-" + name), "", dir / ("hard-" + name), 0644).otherName = dir / ("other-name-" + name);

    EXPECT_EQ(::mkfifo((dir / ("fifo-" + name)).c_str(), 0644), 0);
    add("fifo", dir / ("fifo-" + name), "is a named pipe (fifo), not a file");

    add("device", "/dev/full", "is a character device, not a file");
    fs::create_symlink("/dev/full", dir / ("device-" + name));
    add("link to a device", dir / ("device-" + name), "is a character device, not a file");

    std::ofstream(dir / "plain") << "a file, not a folder";
    add("path under a file", dir / "plain" / name, "cannot be written: Not a directory");
  }

  ~WriterFaults() {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    ::chmod((dir_ / "readonly").c_str(), 0755);
  }
  WriterFaults(const WriterFaults&) = delete;
  WriterFaults& operator=(const WriterFaults&) = delete;

  // The checks after the writer's run: `out` is the console, `complete` says whether a file's
  // bytes are a whole new file of the writer's kind.
  void check(const std::string& out, const std::function<bool(const std::string& bytes)>& complete) const {
    for (const WriterFaultCase& c : cases) {
      SCOPED_TRACE(c.label + ": " + c.path);
      const std::string quoted = "\"" + c.path + "\"";
      if (!c.fault.empty()) {
        bool named = false;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
          named = named || (line.find(quoted) != std::string::npos && line.find(c.fault) != std::string::npos);
        EXPECT_TRUE(named) << "no line names " << quoted << " with \"" << c.fault << "\" in\n" << out;
        if (!c.earlier.empty()) {
          EXPECT_EQ(slurp(c.earlier.string()), kEarlierContent);
          EXPECT_EQ(modeOf(c.earlier), c.mode);
        }
      } else {
        const std::string bytes = slurp(c.earlier.string());
        EXPECT_TRUE(complete(bytes)) << "not a whole new file:\n" << bytes.substr(0, 200);
        EXPECT_EQ(modeOf(c.earlier), c.mode);
        if (c.linkStays) {
          EXPECT_TRUE(fs::is_symlink(c.path));
        }
        if (!c.otherName.empty()) {
          EXPECT_EQ(slurp(c.otherName.string()), kEarlierContent);
        }
      }
      std::error_code ignored;
      const fs::path folder = c.earlier.empty() ? fs::path(c.path).parent_path() : c.earlier.parent_path();
      for (const auto& entry : fs::directory_iterator(folder, ignored))
        EXPECT_FALSE(isTemporaryName(entry.path().filename().string())) << entry.path() << " left behind";
    }
    // A name at which a device stands is not the stem of a new file beside it.
    for (const char* beside : {"/dev/full.txt", "/dev/full.xml", "/dev/full.json"})
      EXPECT_FALSE(fs::exists(beside)) << beside;
  }

  std::vector<WriterFaultCase> cases;

private:
  static mode_t modeOf(const fs::path& file) {
    struct stat info{};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Takes every free block of the file system.
  static void fillUp(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }

  fs::path dir_;
  fs::path mounted_;
};

// A writer of an external: the message (the path follows it), a real file name of the writer, and
// what a whole file of its kind holds.
struct FaultWriter {
  std::string message;
  std::string name;
  std::function<bool(const std::string& bytes)> complete;
};

// Every writer's cases in one maxhost run of `box` (in `dir`, its working and its home folder): `setup`
// first (a state to save), `after` last (":pump" runs deferred saves), then the checks.
inline void expectWriterFaults(const fs::path& dir, const std::vector<std::string>& box,
                               const std::vector<std::string>& setup, const std::vector<FaultWriter>& writers,
                               const std::vector<std::string>& after = {":pump"}) {
  std::vector<std::unique_ptr<WriterFaults>> faults;
  std::vector<std::string> args;
  for (const std::string& line : setup) args.insert(args.end(), {"-e", line});
  for (const FaultWriter& writer : writers) {
    faults.push_back(std::make_unique<WriterFaults>(dir / ("faults-" + writer.name), writer.name));
    for (const WriterFaultCase& c : faults.back()->cases) args.insert(args.end(), {"-e", writer.message + " " + c.path});
  }
  for (const std::string& line : after) args.insert(args.end(), {"-e", line});
  args.insert(args.end(), box.begin(), box.end());
  const Result r = runMaxhost(dir, args, dir.string(), {}, true);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.err.find("Exception occurred"), std::string::npos) << r.err;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE(box.front() + " " + writers[i].message + " (" + writers[i].name + ")");
    faults[i]->check(r.out, writers[i].complete);
  }
}

} // namespace maxhosttest
