#include "InputFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maxhost {

namespace {

// Opens `path` for reading; -1 with the reason in `error`. Pipes and devices are accepted (their
// emptiness shows only once read).
int openForReading(const std::string& path, const std::string& what, std::string& error) {
  const std::string prefix = "cannot read " + what + path + ": ";
  if (path.empty()) {
    error = "cannot read " + what + "\"\": an empty path";
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = prefix + std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = prefix + std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    error = prefix + "it is a folder";
  } else if (S_ISREG(info.st_mode) && info.st_size == 0) {
    error = prefix + "the file is empty";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

} // namespace

bool checkReadableFile(const std::string& path, std::string& error, const std::string& what) {
  struct stat info {};
  if (!path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return true; // a pipe or a device: opening it here would take what its reader is meant to get
  }
  int fd = openForReading(path, what, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool readWholeFile(const std::string& path, std::vector<char>& bytes, std::string& error, const std::string& what) {
  int fd = openForReading(path, what, error);
  if (fd < 0) return false;
  bytes.clear();
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read " + what + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  if (bytes.empty()) {
    error = "cannot read " + what + path + ": the file is empty";
    return false;
  }
  return true;
}

} // namespace maxhost
