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
        std::string error;
        auto writer = maxhost::AudioWriter::create(path(name), channels, rate, error);
        EXPECT_TRUE(writer) << error;
        if (writer)
            writer->write(interleaved.data(), long(interleaved.size() / size_t(channels)), error);
        return path(name);
    }

    std::vector<float> readWav(std::string const& name, int& channels) const
    {
        std::string error;
        auto reader = maxhost::AudioReader::open(path(name), error);
        EXPECT_TRUE(reader) << error;
        if (!reader)
            return {};
        channels = reader->channels();
        std::vector<float> all(size_t(reader->frames() * channels));
        reader->read(all.data(), reader->frames());
        return all;
    }
};

} // namespace zorvoverbtest
