// The files a user may hand a reader by mistake, made in a test's folder: each a neighbour of a
// real file name (same name, same extension), each to be refused in bounded time and memory with
// a line that names the file and what it is. Tests of every reader of outside files run them.
#pragma once

#include "MaxhostRunner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace maxhosttest {

struct OutsideFileCase {
  std::string label; // what the file is, for the test's trace
  std::string path;
  std::string fault; // a fragment of the refusal (after the quoted path)
};

// In `dir`, for a reader that takes files named like `name` (its extension matters to some
// readers) and at most `maxBytes`: a fifo without a writer, a socket, a link to /dev/zero, a
// folder, a sparse file one byte over the limit (no data written) and a loop of two links. Each
// file is `<label>-<name>`.
inline std::vector<OutsideFileCase> makeOutsideFileCases(const fs::path& dir, const std::string& name,
                                                         std::uint64_t maxBytes) {
  auto at = [&](const std::string& label) { return (dir / (label + "-" + name)).string(); };
  std::vector<OutsideFileCase> cases;

  std::string fifo = at("fifo");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
  cases.push_back({"fifo", fifo, "is a named pipe (fifo), not a file"});

  // A socket file stays after its descriptor is closed.
  std::string socketPath = at("socket");
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  EXPECT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << socketPath;
  ::close(sock);
  cases.push_back({"socket", socketPath, "is a socket, not a file"});

  std::string device = at("device");
  fs::create_symlink("/dev/zero", device);
  cases.push_back({"link to a device", device, "is a character device, not a file"});

  std::string folder = at("folder");
  fs::create_directory(folder);
  cases.push_back({"folder", folder, "is a folder, not a file"});

  std::string huge = at("huge");
  std::ofstream(huge).close();
  fs::resize_file(huge, maxBytes + 1);
  cases.push_back({"oversize sparse file", huge, "is too large for "});

  std::string loopA = at("loop"), loopB = at("loop-back");
  fs::create_symlink(loopB, loopA);
  fs::create_symlink(loopA, loopB);
  cases.push_back({"link loop", loopA, "cannot be opened: Too many levels of symbolic links"});
  return cases;
}

// A program (maxhost, tmx, f0) run as runMaxhost() runs maxhost, within `megabytes` of memory:
// the address space (RLIMIT_AS, through util-linux's prlimit) or, under the address sanitizer,
// whose shadow memory needs a huge address space, its allocator's limits: one allocation beyond
// the limit fails, and a process whose resident memory exceeds it is ended (checked by a thread of
// the sanitizer's own; GCC's sanitizer has no limit on the sum of allocations).
inline Result runWithin(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
                        unsigned megabytes) {
  const std::string limit = std::to_string(megabytes);
#if defined(__SANITIZE_ADDRESS__)
  const char* own = std::getenv("ASAN_OPTIONS");
  const std::string saved = own ? own : "";
  std::string options = saved + ":allocator_may_return_null=1:max_allocation_size_mb=" + limit +
                        ":hard_rss_limit_mb=" + limit;
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  Result r = runMaxhost(dir, args, {}, program);
  if (own) setenv("ASAN_OPTIONS", saved.c_str(), 1); else unsetenv("ASAN_OPTIONS");
  return r;
#else
  std::vector<std::string> limited{"--as=" + std::to_string(std::uint64_t(megabytes) << 20), "--", program};
  limited.insert(limited.end(), args.begin(), args.end());
  return runMaxhost(dir, limited, {}, "/usr/bin/prlimit");
#endif
}

// maxhost within `megabytes` of memory (runWithin).
inline Result runMaxhostWithin(const fs::path& dir, const std::vector<std::string>& args, unsigned megabytes) {
  return runWithin(dir, ZORVO_BINARY_DIR "/bin/maxhost", args, megabytes);
}

} // namespace maxhosttest
