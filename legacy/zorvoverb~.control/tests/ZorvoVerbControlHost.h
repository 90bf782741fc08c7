// Helpers of zorvoverb~.control's tests: maxhost runs in a folder of its own (also the home folder).
#pragma once

#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace controltest {

using maxhosttest::Result;

class ControlHostTest : public maxhosttest::HostFolderTest {
protected:
    ControlHostTest() : HostFolderTest("zorvoverb_control_", true) {}

    Result control(const std::vector<std::string>& lines, const std::vector<std::string>& box = {},
                   const std::vector<std::string>& options = {}) const {
        return HostFolderTest::script("zorvoverb~.control", lines, box, options);
    }

    static std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : lines(out))
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    // Selector and first word of each parameter-outlet line ("reverb tr0", "source 1").
    static std::vector<std::string> outletHeads(const std::string& out) {
        std::vector<std::string> heads;
        for (const std::string& line : linesStarting(out, "outlet 0: ")) {
            const size_t first = line.find(' ', 10);
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            heads.push_back(line.substr(10, second == std::string::npos ? std::string::npos : second - 10));
        }
        return heads;
    }

    static std::string snapshotPath(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(ZORVO_BINARY_DIR) / "snapshots" / "legacy-control";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }

    // The attribute's entry on the reference page, up to the end of its attribute-attributes.
    static std::string attributeEntry(const std::string& page, const std::string& name) {
        const size_t at = page.find("<attribute name=\"" + name + "\" get=");
        if (at == std::string::npos) return {};
        return page.substr(at, page.find("</attributelist>", at) - at);
    }
};

}  // namespace controltest
