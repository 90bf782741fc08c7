// Helpers of the host tests of vorta5.zorvoverb~: maxhost runs in a folder of its own (also the
// user's home folder), with generated WAV files in and out.
#pragma once

#include "AudioFiles.h"
#include "MaxhostRunner.h"
#include "WavHeader.h"

#include <gtest/gtest.h>

#include <cstdio>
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

    // A render stopped by a signal: the frames standard error says it made ("maxhost: interrupted
    // after N frames") are the frames of the WAV file `name` of the folder, whole under its
    // header. Returns them (-1 where the note is missing) and the file's channels.
    struct StoppedRender
    {
        long long frames = -1;
        int channels = 0;
    };
    StoppedRender expectStoppedRenderWhole(std::string const& err, std::string const& name = "out.wav") const
    {
        StoppedRender r;
        std::size_t const note = err.find("maxhost: interrupted after ");
        EXPECT_NE(note, std::string::npos) << err.substr(0, 8000);
        if (note == std::string::npos)
            return r;
        EXPECT_EQ(std::sscanf(err.c_str() + note, "maxhost: interrupted after %lld frames", &r.frames), 1) << err;
        std::vector<float> const rendered = readWav(name, r.channels);
        EXPECT_GT(r.channels, 0);
        if (r.channels > 0)
        {
            EXPECT_EQ(static_cast<long long>(rendered.size()) / r.channels, r.frames);
        }
        EXPECT_EQ(fs::file_size(path(name)), maxhost::wav::kHeaderBytes + rendered.size() * 4);
        return r;
    }

    std::string writeWav(std::string const& name, int channels, std::vector<float> const& interleaved,
                         double rate = 48000.0) const
    {
        return HostFolderTest::writeWav(name, channels, interleaved, rate);
    }
};

} // namespace zorvoverbtest
