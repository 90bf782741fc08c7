// The places a user may ask a writer to save to, made in a test's folder, each a neighbour of a
// real file name (same name, same extension): a full file system, a read-only folder, a
// protected file, a private file, a relative name, a symbolic link, a hard link, a fifo, a device,
// a path under a regular file, a folder that does not exist and one that cannot be made (made, or
// refused, as the writer makes the folders of its file or not), a file beside which a killed write
// left its temporary (removed once the file is written whole, and said) and one of another file
// of the same form (left alone), a link another user planted in a shared sticky folder (root
// only), a name of 250 bytes saved five times, a path of 4090 bytes saved twice, and (for one
// writer of a run: the trash is theirs alike) a name with 10 000 versions in the trash. After the
// writer's run, each is checked: a
// refusal names the file and the system's reason and leaves the earlier file as it was (bytes and
// mode); a write that may go ahead replaces the file whole and keeps what should be kept (the
// mode, the link, every earlier version in the trash); nothing of the attempt (no temporary) is
// left beside it. Tests of every writer of the externals run them, all cases of an external in
// one maxhost run; then, where the process may (root, as in CI), two runs more: another user's
// files in a shared sticky folder (refused before anything is written) and a full home trash
// (the earlier versions kept in the trash of the files' own file system).
#pragma once

#include "MaxhostRunner.h"

#include "outsidefiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
  int times = 1;         // how many times the writer is asked to save it
  int versionsKept = 0;  // the records in the trash that name it after the run (0: not checked)
  fs::path trashedAs;    // a trash item expected to hold the earlier content (empty: not checked)
  std::string alsoQuoted; // another path a refusal may quote in place of the file (its folder)
  fs::path staleTemporary;  // left by a killed write of the file: removed, and said, by a write
  fs::path othersTemporary; // of the same form, recorded for another file: left as it is
};

inline constexpr char kEarlierContent[] = "the earlier version\n";
inline constexpr char kKilledContent[] = "what a killed write had written\n";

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
  // `trash`: the home trash of the run (empty: the cases that look into it are left out);
  // `manyVersions`: with the case of a name that has 10 000 versions there (the trash is the same
  // for every writer: one writer of a run has it).
  // `makesFolders`: the writer makes the missing folders of its file.
  WriterFaults(const fs::path& dir, const std::string& name, const fs::path& trash = {}, bool manyVersions = false,
               bool makesFolders = false)
      : dir_(dir), trash_(trash) {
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
    // (A writer made of the library's byte writer names the folder it could not make.)
    add("path under a file", dir / "plain" / name, "Not a directory").alsoQuoted = "\"" + (dir / "plain").string() + "\"";

    // Folders to be made: made by the writers that make them, else refused.
    if (makesFolders) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      add("a folder that does not exist (made)", dir / "new-folder/deeper" / name, "", dir / "new-folder/deeper" / name,
          0666 & ~mask);
    } else {
      add("a folder that does not exist", dir / "new-folder/deeper" / name,
          "cannot be written: No such file or directory (the folder \"" + (dir / "new-folder/deeper").string() +
              "\" does not exist)");
    }
    const fs::path unmade = dir / "readonly/new";
    add("a folder that cannot be made", unmade / name,
        makesFolders ? "Permission denied (its folder \"" + (dir / "readonly").string() + "\" is not writable)"
                     : "cannot be written: No such file or directory (the folder \"" + unmade.string() +
                           "\" does not exist)")
        .alsoQuoted = "\"" + unmade.string() + "\"";

    // A killed write of the file left its temporary (recorded for it), and another file whose
    // name starts alike one of the same form: the first goes with the file's write, the other stays.
    const std::string killed = "killed-" + name;
    earlierFile(dir / killed, 0644);
    WriterFaultCase& killedOne = add("a killed write's temporary beside it", dir / killed, "", dir / killed, 0644);
    killedOne.staleTemporary = dir / outside::detail::TemporaryName(killed, 0);
    killedOne.othersTemporary = dir / outside::detail::TemporaryName(killed, 1);
    const std::string other = killed + "-other";
    for (const auto& [temporary, recorded] :
         {std::pair{killedOne.staleTemporary, killed}, std::pair{killedOne.othersTemporary, other}}) {
      std::ofstream(temporary, std::ios::binary) << kKilledContent;
      EXPECT_EQ(::setxattr(temporary.c_str(), outside::kTemporaryRecord, recorded.data(), recorded.size(), 0), 0)
          << temporary << ": " << std::strerror(errno);
    }

    // A link another user put in a shared sticky folder, leading to a file of the writer's: not
    // followed (root only: the link must be another user's).
    if (::geteuid() == 0) {
      fs::create_directory(dir / "sticky");
      ::chmod((dir / "sticky").c_str(), 01777);
      earlierFile(dir / ("victim-" + name), 0644);
      fs::create_symlink(dir / ("victim-" + name), dir / "sticky" / name);
      EXPECT_EQ(::lchown((dir / "sticky" / name).c_str(), 65534, 65534), 0);
      add("a link planted in a shared folder", dir / "sticky" / name,
          "cannot be written: Permission denied (it is a link in a shared folder that belongs to another user)",
          dir / ("victim-" + name), 0644);
    } else {
      std::printf("[ NOTE     ] %s: another user's link needs root: the planted-link case is left out\n", name.c_str());
    }

    if (trash.empty()) return;
    // Names and paths as long as the system takes, saved again and again.
    const std::string longName = std::string(250 - name.size() - 1, 'l') + "-" + name;
    earlierFile(dir / longName, 0644);
    WriterFaultCase& longOne = add("a 250-byte name saved 5 times", dir / longName, "", dir / longName, 0644);
    longOne.times = 5;
    longOne.versionsKept = 5;

    fs::path deep = dir / "deep";
    const std::string deepName = std::string(100, 'p') + "-" + name;
    while (deep.string().size() < 4090 - 1 - deepName.size())
      deep /= std::string(std::min<std::size_t>(200, 4090 - 1 - deepName.size() - deep.string().size() - 1), 'd');
    fs::create_directories(deep);
    earlierFile(deep / deepName, 0644);
    WriterFaultCase& deepOne = add("a path of 4090 bytes saved twice", deep / deepName, "", deep / deepName, 0644);
    deepOne.times = 2;
    deepOne.versionsKept = 2;

    if (!manyVersions) return;
    // 10 000 earlier versions already in the trash, made cheaply: a record reserves its name.
    const std::string autosave = "autosave-" + name;
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    const std::string records = (trash / "info").string() + "/" + autosave;
    for (int version = 1; version <= 10000; ++version) {
      const std::string record = records + (version == 1 ? "" : "." + std::to_string(version)) + ".trashinfo";
      ::close(::open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    earlierFile(dir / autosave, 0644);
    add("a name with 10 000 versions in the trash", dir / autosave, "", dir / autosave, 0644).trashedAs =
        trash / "files" / (autosave + ".10001");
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
    std::vector<std::string> records;
    std::error_code unlisted;
    if (!trash_.empty())
      for (const auto& entry : fs::directory_iterator(trash_ / "info", unlisted))
        if (entry.path().filename().string().rfind("autosave-", 0) != 0) records.push_back(entry.path().string());
    for (const WriterFaultCase& c : cases) {
      SCOPED_TRACE(c.label + ": " + c.path);
      const std::string quoted = "\"" + c.path + "\"";
      if (!c.fault.empty()) {
        bool named = false;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
          named = named || ((line.find(quoted) != std::string::npos ||
                             (!c.alsoQuoted.empty() && line.find(c.alsoQuoted) != std::string::npos)) &&
                            line.find(c.fault) != std::string::npos);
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
        if (c.versionsKept > 0) {
          EXPECT_EQ(recordsNaming(records, c.earlier), c.versionsKept);
        }
        if (!c.trashedAs.empty()) {
          EXPECT_EQ(slurp(c.trashedAs.string()), kEarlierContent);
        }
        if (!c.staleTemporary.empty()) {
          EXPECT_FALSE(fs::exists(c.staleTemporary)) << c.staleTemporary;
          const std::string said = "removed \"" + c.staleTemporary.string() +
                                   "\" left by an earlier write that did not end (" +
                                   std::to_string(std::strlen(kKilledContent)) + " bytes)";
          EXPECT_NE(out.find(said), std::string::npos) << "no line says " << said << " in\n" << out;
          EXPECT_EQ(slurp(c.othersTemporary.string()), kKilledContent);
        }
      }
      if (c.path.find("/readonly/new/") != std::string::npos) {
        EXPECT_FALSE(fs::exists(fs::path(c.path).parent_path()));
      }
      std::error_code ignored;
      const fs::path folder = c.earlier.empty() ? fs::path(c.path).parent_path() : c.earlier.parent_path();
      for (const auto& entry : fs::directory_iterator(folder, ignored))
        EXPECT_TRUE(!isTemporaryName(entry.path().filename().string()) || isOthersTemporary(entry.path()))
            << entry.path() << " left behind";
    }
    // A name at which a device stands is not the stem of a new file beside it.
    for (const char* beside : {"/dev/full.txt", "/dev/full.xml", "/dev/full.json"})
      EXPECT_FALSE(fs::exists(beside)) << beside;
  }

  std::vector<WriterFaultCase> cases;

private:
  bool isOthersTemporary(const fs::path& path) const {
    for (const WriterFaultCase& c : cases)
      if (!c.othersTemporary.empty() && c.othersTemporary == path) return true;
    return false;
  }
  // The records among `records` that hold the path of `file` (of those whose names start as its
  // own: a name cut to fit keeps its start).
  static int recordsNaming(const std::vector<std::string>& records, const fs::path& file) {
    const std::string start = file.filename().string().substr(0, 16);
    const std::string path = "Path=" + escaped(file.string()) + "\n";
    int count = 0;
    for (const std::string& record : records)
      if (fs::path(record).filename().string().rfind(start, 0) == 0 && slurp(record).find(path) != std::string::npos)
        ++count;
    return count;
  }
  // A path as a trash record writes it (URL escaping but for the unreserved characters and '/').
  static std::string escaped(const std::string& path) {
    std::string text;
    for (unsigned char c : path) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
        text += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        text += hex;
      }
    }
    return text;
  }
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
  fs::path trash_;
  fs::path mounted_;
};

// A writer of an external: the message (the path follows it), a real file name of the writer, and
// what a whole file of its kind holds.
struct FaultWriter {
  std::string message;
  std::string name;
  std::function<bool(const std::string& bytes)> complete;
  bool makesFolders = false; // it makes the missing folders of its file
};

// A small file system mounted at `where` for the scope of a check (root only, as in CI).
class SmallFileSystem {
public:
  SmallFileSystem(const fs::path& where, const std::string& options) : where_(where) {
    fs::create_directories(where);
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) reason_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

private:
  fs::path where_;
  bool mounted_ = false;
  std::string reason_;
};

// The lines of a maxhost run of `box`: `setup`, each writer's message for each of `paths` (one a
// writer), `after`.
inline std::vector<std::string> writerRun(const std::vector<std::string>& box, const std::vector<std::string>& setup,
                                          const std::vector<FaultWriter>& writers,
                                          const std::vector<std::string>& paths,
                                          const std::vector<std::string>& after) {
  std::vector<std::string> args;
  for (const std::string& line : setup) args.insert(args.end(), {"-e", line});
  for (std::size_t i = 0; i < writers.size(); ++i) args.insert(args.end(), {"-e", writers[i].message + " " + paths[i]});
  for (const std::string& line : after) args.insert(args.end(), {"-e", line});
  args.insert(args.end(), box.begin(), box.end());
  return args;
}

// Another user's file in a shared sticky folder (mode 1777, on a small file system of its own),
// which a second user may write but not replace: each writer, run as that user, refuses it
// before anything is written, in words, and the file stays byte for byte.
inline void expectSharedFolderRefusals(const fs::path& dir, const std::vector<std::string>& box,
                                       const std::vector<std::string>& setup,
                                       const std::vector<FaultWriter>& writers,
                                       const std::vector<std::string>& after) {
  constexpr uid_t kWriter = 4343, kOwner = 4242;
  const fs::path shared = dir / "shared";
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
    std::printf("[ NOTE     ] another user's file needs root and setpriv: the shared-folder cases are left out\n");
    return;
  }
  const SmallFileSystem disk(shared, "size=1m,mode=1777");
  if (!disk.mounted()) {
    std::printf("[ NOTE     ] no small file system could be mounted (%s): the shared-folder cases are left out\n",
                disk.reason().c_str());
    return;
  }
  const fs::path home = dir / "second-user";
  fs::create_directories(home);
  EXPECT_EQ(::chown(home.c_str(), kWriter, kWriter), 0);
  std::vector<std::string> paths;
  for (const FaultWriter& writer : writers) {
    const fs::path theirs = shared / ("theirs-" + writer.name);
    std::ofstream(theirs, std::ios::binary) << kEarlierContent;
    EXPECT_EQ(::chown(theirs.c_str(), kOwner, kOwner), 0);
    ::chmod(theirs.c_str(), 0666);
    paths.push_back(theirs.string());
  }
  std::string program = "/usr/bin/setpriv";
  std::vector<std::string> args{"--reuid=" + std::to_string(kWriter), "--regid=" + std::to_string(kWriter),
                                "--clear-groups", ZORVO_BINARY_DIR "/bin/maxhost"};
  // The virtual X server's authority, for the editors, in a copy the second user may read.
  if (const char* authority = std::getenv("XAUTHORITY"); authority != nullptr && fs::exists(authority)) {
    const fs::path copy = home / ".Xauthority";
    std::error_code ignored;
    fs::copy_file(authority, copy, fs::copy_options::overwrite_existing, ignored);
    EXPECT_EQ(::chown(copy.c_str(), kWriter, kWriter), 0);
    args.insert(args.begin(), {"XAUTHORITY=" + copy.string(), program});
    program = "/usr/bin/env";
  }
  const std::vector<std::string> run = writerRun(box, setup, writers, paths, after);
  args.insert(args.end(), run.begin(), run.end());
  const Result r = runMaxhost(dir, args, home.string(), program, true);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  for (const std::string& path : paths) {
    SCOPED_TRACE("another user's file in a shared folder: " + path);
    const std::string refusal = "\"" + path + "\" cannot be written: Operation not permitted (the folder \"" +
                                shared.string() + "\" is shared (sticky) and the file belongs to another user)";
    EXPECT_NE(r.out.find(refusal), std::string::npos) << r.out;
    EXPECT_EQ(slurp(path), kEarlierContent);
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info) == 0 ? info.st_uid : 0, kOwner);
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(shared, ignored))
    EXPECT_FALSE(isTemporaryName(entry.path().filename().string())) << entry.path() << " left behind";
}

// A home trash on a full disk, the files on another: each save is made, its earlier version kept
// in the trash of the files' own file system (TOP/.Trash-UID).
inline void expectFullTrashFaults(const fs::path& dir, const std::vector<std::string>& box,
                                  const std::vector<std::string>& setup, const std::vector<FaultWriter>& writers,
                                  const std::vector<std::string>& after) {
  const fs::path home = dir / "full-home";
  const SmallFileSystem trash(home / ".local/share/Trash", "size=64k");
  const SmallFileSystem other(dir / "other-disk", "size=4m");
  if (!trash.mounted() || !other.mounted()) {
    std::printf("[ NOTE     ] no small file system could be mounted (%s): the full-trash cases are left out\n",
                (trash.mounted() ? other : trash).reason().c_str());
    return;
  }
  {
    std::FILE* filler = std::fopen((home / ".local/share/Trash/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  std::vector<std::string> paths;
  for (const FaultWriter& writer : writers) {
    const fs::path kept = dir / "other-disk" / ("kept-" + writer.name);
    std::ofstream(kept, std::ios::binary) << kEarlierContent;
    paths.push_back(kept.string());
  }
  const Result r = runMaxhost(dir, writerRun(box, setup, writers, paths, after), home.string(), {}, true);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const fs::path volumeTrash = dir / "other-disk" / (".Trash-" + std::to_string(::getuid()));
  for (std::size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE("a full home trash: " + paths[i]);
    const std::string bytes = slurp(paths[i]);
    EXPECT_TRUE(writers[i].complete(bytes)) << "not a whole new file:\n" << bytes.substr(0, 200) << r.out;
    EXPECT_EQ(slurp((volumeTrash / "files" / ("kept-" + writers[i].name)).string()), kEarlierContent);
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir / "other-disk", ignored))
    EXPECT_FALSE(isTemporaryName(entry.path().filename().string())) << entry.path() << " left behind";
}

// Every writer's cases in one maxhost run of `box` (in `dir`, its working and its home folder): `setup`
// first (a state to save), `after` last (":pump" runs deferred saves), then the checks; then the
// runs of the shared folder and the full trash.
inline void expectWriterFaults(const fs::path& dir, const std::vector<std::string>& box,
                               const std::vector<std::string>& setup, const std::vector<FaultWriter>& writers,
                               const std::vector<std::string>& after = {":pump"}) {
  std::vector<std::unique_ptr<WriterFaults>> faults;
  std::vector<std::string> args;
  for (const std::string& line : setup) args.insert(args.end(), {"-e", line});
  for (const FaultWriter& writer : writers) {
    faults.push_back(std::make_unique<WriterFaults>(dir / ("faults-" + writer.name), writer.name,
                                                    dir / ".local/share/Trash", faults.empty(), writer.makesFolders));
    for (const WriterFaultCase& c : faults.back()->cases)
      for (int time = 0; time < c.times; ++time) args.insert(args.end(), {"-e", writer.message + " " + c.path});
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
  faults.clear();
  expectSharedFolderRefusals(dir, box, setup, writers, after);
  expectFullTrashFaults(dir, box, setup, writers, after);
}

} // namespace maxhosttest
