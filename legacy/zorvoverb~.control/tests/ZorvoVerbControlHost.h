// Helpers of zorvoverb~.control's tests: maxhost runs in a folder of its own (also the home folder).
#pragma once

#include "MaxhostRunner.h"

#include <gtest/gtest.h>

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

    // The attribute's entry on the reference page, up to the end of its attribute-attributes.
    static std::string attributeEntry(const std::string& page, const std::string& name) {
        const size_t at = page.find("<attribute name=\"" + name + "\" get=");
        if (at == std::string::npos) return {};
        return page.substr(at, page.find("</attributelist>", at) - at);
    }
};

}  // namespace controltest
