// Helpers of the tests of maxmsp.test~ as a user meets it: maxhost runs in a folder of its own,
// which is also the user's home folder, with WAV files in and out.
#pragma once

#include "AudioFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace maxmsptest {

namespace fs = std::filesystem;
using maxhosttest::Result;

class HostTest : public maxhosttest::HostFolderTest {
protected:
  HostTest() : HostFolderTest("maxmsp_test_", true) {}

  std::string home() const { return dir_.string(); }

  // maxhost with script lines and the box text of maxmsp.test~ (options first).
  Result script(const std::vector<std::string>& lines, const std::vector<std::string>& box,
                const std::vector<std::string>& options = {}) const {
    return HostFolderTest::script("maxmsp.test~", lines, box, options);
  }

  std::string writeWav(const std::string& name, int channels, const std::vector<float>& interleaved,
                       double rate = 44100.0) const {
    return HostFolderTest::writeWav(name, channels, interleaved, rate);
  }
};

} // namespace maxmsptest
