// The externals the build makes, for the tests that hold a table with an entry per external: the
// class names CMake passes as ZORVO_EXTERNAL_CLASSES (comma-separated), and a test name for each.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace maxhosttest {

#ifdef ZORVO_EXTERNAL_CLASSES
inline std::vector<std::string> builtExternals() {
    std::vector<std::string> names;
    std::istringstream in(ZORVO_EXTERNAL_CLASSES);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}
#endif

// A class name as a test name: "vorta5.zorvoverb~" gives "vorta5_zorvoverb_".
inline std::string externalTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace maxhosttest
