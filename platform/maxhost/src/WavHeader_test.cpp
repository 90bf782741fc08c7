// The output header against independent readers: libsndfile and sox read what maxhost writes,
// RIFF below 4 GiB and RF64 beyond, and sox says nothing about it.
#include "WavHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t k4GiB = 4294967296ull;

fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("maxhost_wavheader_" + std::to_string(::getpid()) + "_" + name);
}

// A file of the header for `frames` frames whose samples are a hole: as long as the data, no
// disk space taken (a sparse file).
void writeSparse(const fs::path& file, int channels, std::uint64_t frames) {
  const auto header = maxhost::wav::floatHeader(channels, 48000, frames);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  }
  fs::resize_file(file, header.size() + frames * std::uint64_t(channels) * 4);
}

TEST(WavHeader, Rf64IsChosenExactlyWhereTheRiffSizesOverflow) {
  // The RIFF size counts the file after its first 8 bytes: header 94 - 8 plus the samples.
  const std::uint64_t mostBytes = 0xFFFFFFFFull - (maxhost::wav::kHeaderBytes - 8);
  struct Case {
    int channels;
    std::uint64_t frames;
    bool rf64;
  } cases[] = {
      {1, mostBytes / 4, false},     {1, mostBytes / 4 + 1, true}, {64, mostBytes / 256, false},
      {64, mostBytes / 256 + 1, true}, {8, 0, false},              {1024, k4GiB, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maxhost::wav::needsRf64(c.channels, c.frames), c.rf64) << c.channels << " x " << c.frames;
    const auto header = maxhost::wav::floatHeader(c.channels, 48000, c.frames);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data()), 4), c.rf64 ? "RF64" : "RIFF");
  }
}

// 6 minutes of 64 channels at 48 kHz (4.4 GB): libsndfile reads its length from the RF64 sizes;
// the same render in RIFF sizes would wrap to 10.47 s.
TEST(WavHeader, ALongRenderReadsBackWithItsLength) {
  const std::uint64_t frames = 360ull * 48000;
  const fs::path file = scratch("long.wav");
  writeSparse(file, 64, frames);
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, 64);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(std::uint64_t(info.frames), frames);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  sf_close(f);
  fs::remove(file);
}

// A short file, as libsndfile and sox see it: every frame, and no word from sox (its "wave header
// missing extended part of fmt chunk" is what libsndfile's own float header draws).
TEST(WavHeader, AShortFileReadsBackWithoutAWarning) {
  for (int channels : {1, 2, 8}) {
    SCOPED_TRACE(channels);
    const fs::path file = scratch("short.wav");
    writeSparse(file, channels, 4800);
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 4800);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    sf_close(f);
    const std::string command = "sox " + file.string() + " -n stat 2>&1";
    FILE* sox = ::popen(command.c_str(), "r");
    ASSERT_NE(sox, nullptr);
    std::string said;
    char line[512];
    while (std::fgets(line, sizeof line, sox) != nullptr) said += line;
    EXPECT_EQ(::pclose(sox), 0) << said;
    EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
    EXPECT_NE(said.find("Length (seconds):      0.100000"), std::string::npos) << said;
    fs::remove(file);
  }
}

} // namespace
