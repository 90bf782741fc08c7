/*
 * Prepares a temporary file beside the target and swaps it in by rename. A caller runs open,
 * writes through descriptor(), then calls commit; abandon, which the destructor also runs, undoes
 * whatever is still pending. The members descriptor_ and temporary_ record what remains to be
 * closed and unlinked, so each step clears or sets them as ownership changes.
 */
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maxhost {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (fifo)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// "a.wav" gives ".", "/a.wav" gives "/" and "/x/a.wav" gives "/x".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool ReplacingFile::open(const std::string& path, std::string& error) {
  abandon();
  const std::string cannot = "cannot write " + path + ": ";
  target_ = path;
  mode_t mode = 0666;
  bool exists = false;
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    // Written through: the link stays, the file it names is replaced.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
      error = cannot + "it is a link that leads nowhere (" + std::strerror(errno) + ")";
      return false;
    }
    target_ = resolved;
  }
  if (::stat(target_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      error = cannot + "it is " + kindOf(status.st_mode) + ", not a file";
      return false;
    }
    // rename needs write permission on the folder only, so without this check a write-protected
    // file would be replaced.
    if (::access(target_.c_str(), W_OK) != 0) {
      error = cannot + std::strerror(errno);
      return false;
    }
    exists = true;
    mode = status.st_mode & 07777;
  }
  // "/x/a.wav" gives "/x/.a.wav.XXXXXX". Without a slash, npos + 1 wraps to 0 and the whole name
  // is kept. Sharing the folder keeps the rename within one file system.
  std::string pattern = folderOf(target_) + "/." + target_.substr(target_.rfind('/') + 1) + ".XXXXXX";
  descriptor_ = ::mkstemp(pattern.data());
  if (descriptor_ < 0) {
    error = cannot + std::strerror(errno);
    return false;
  }
  temporary_ = pattern;
  if (!exists) {
    // The mask can be read only by setting it, so it is put back at once. fchmod ignores it, hence
    // the manual step: 0666 with mask 022 becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(descriptor_, mode) != 0) {
    // The text is made before abandon, whose system calls may change errno.
    error = cannot + std::strerror(errno);
    abandon();
    return false;
  }
  return true;
}

bool ReplacingFile::commit(std::string& error) {
  if (descriptor_ < 0) return false;
  const std::string cannot = "cannot write " + target_ + ": ";
  if (::fsync(descriptor_) != 0 || ::close(descriptor_) != 0) {
    descriptor_ = -1;
    error = cannot + std::strerror(errno);
    abandon();
    return false;
  }
  // The number is released by now; keeping it would let abandon close it a second time.
  descriptor_ = -1;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = cannot + std::strerror(errno);
    abandon();
    return false;
  }
  // The temporary name no longer exists after the rename, and clearing it leaves the destructor
  // nothing to unlink.
  temporary_.clear();
  return true;
}

void ReplacingFile::abandon() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

} // namespace maxhost
