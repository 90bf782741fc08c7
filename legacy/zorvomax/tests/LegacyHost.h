// Helpers of the tests of legacy.test as a user meets it: maxhost runs in a folder of its own,
// which is also the user's home folder.
#pragma once

#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace legacytest {

using maxhosttest::Result;

class LegacyHostTest : public maxhosttest::HostFolderTest {
protected:
    LegacyHostTest() : HostFolderTest("legacy_test_", true) {}

    std::string home() const { return dir_.string(); }

    // maxhost with script lines and the box text of legacy.test (options first).
    Result script(const std::vector<std::string>& lines, const std::vector<std::string>& box = {},
                  const std::vector<std::string>& options = {}) const {
        return HostFolderTest::script("legacy.test", lines, box, options);
    }
};

}  // namespace legacytest
