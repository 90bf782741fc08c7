// Helpers of the runtime's unit tests: captured console and outlet lines.
#pragma once

#include "maxsdk_host.h"

#include <mutex>
#include <string>
#include <vector>

namespace maxsdk::test {

// Collects every line the runtime prints while it lives.
class Lines {
public:
  Lines() {
    host::setLineSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~Lines() { host::setLineSink(nullptr); }
  // All lines so far, each followed by a line feed; clears them.
  std::string take() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& l : lines_) text += l + "\n";
    lines_.clear();
    return text;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

inline std::vector<t_atom> atoms(const char* text) {
  std::vector<t_atom> result;
  std::string error;
  host::parseText(text, result, error);
  return result;
}

} // namespace maxsdk::test
