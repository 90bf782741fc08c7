// Helpers of the viewer externals' tests: maxhost runs in a folder of its own (also the home
// folder), and PNG snapshots are kept in build/snapshots/legacy-viewer/.
#pragma once

#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace viewertest {

using maxhosttest::Result;

class ViewerHostTest : public maxhosttest::HostFolderTest {
protected:
    ViewerHostTest() : HostFolderTest("vorta_viewer_", true) {}

    Result viewer(const std::vector<std::string>& lines, const std::vector<std::string>& box = {},
                  const std::vector<std::string>& options = {}) const {
        return HostFolderTest::script("vorta.viewer", lines, box, options);
    }

    // The lines of the output that start with the prefix, in order.
    static std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : lines(out))
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    static std::string snapshotPath(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(ZORVO_BINARY_DIR) / "snapshots" / "legacy-viewer";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }
};

}  // namespace viewertest
