// A file the host writes for the user, put at its path only once complete: written under a
// temporary name in the target's folder, flushed, then renamed over the target.
#pragma once

#include <string>

namespace maxhost {

class ReplacingFile {
public:
  ReplacingFile() = default;
  ~ReplacingFile() { abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the temporary file. A link is followed to the file it names; a target that exists must
  // be a regular file the user may write (its mode is kept); else false with the reason.
  bool open(const std::string& target, std::string& error);
  int descriptor() const { return descriptor_; }
  // Flushes to the disk and renames over the target.
  bool commit(std::string& error);
  // Removes the temporary file; the target stays as it was.
  void abandon();

private:
  std::string target_;    // the link's target when the path is a link
  std::string temporary_;
  int descriptor_ = -1;
};

} // namespace maxhost
