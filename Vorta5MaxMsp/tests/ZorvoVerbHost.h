// Helpers of the host tests of vorta5.zorvoverb~: maxhost runs in a folder of its own (also the
// user's home folder), with generated WAV files in and out.
#pragma once

#include "AudioFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvoverbtest
{

namespace fs = std::filesystem;
using maxhosttest::Result;

class HostTest : public maxhosttest::HostFolderTest
{
protected:
    HostTest() : HostFolderTest("zorvoverb_test_", true) {}

    // maxhost with options, script lines and the box text of vorta5.zorvoverb~.
    Result script(std::vector<std::string> const& lines, std::vector<std::string> const& box,
                  std::vector<std::string> const& options = {}) const
    {
        return HostFolderTest::script("vorta5.zorvoverb~", lines, box, options);
    }

    std::string writeWav(std::string const& name, int channels, std::vector<float> const& interleaved,
                         double rate = 48000.0) const
    {
        return HostFolderTest::writeWav(name, channels, interleaved, rate);
    }
};

} // namespace zorvoverbtest
