/*
 * Checks the platform-backed reader on files synthesised by sox, taking libsndfile's decoding of
 * the same file as the reference. The fixture makes the files in a temporary folder and skips its
 * tests where sox is not found. The cases cover sample values, seeking, reading past the end,
 * format names and a file that is refused.
 */
#include "audiofiles/ZspCoreAudioFileReader.h"

#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <vector>

namespace
{

using zsp::AudioBuffer;
using zsp::AudioFileReader;
using zsp::File;
using zsp::String;

class CoreAudioFileReaderTest : public zsp::testing::TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        if (std::system("command -v sox >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox is not installed";
    }
    File Sox(std::string const& name, std::string const& options = "")
    {
        std::string const path = (m_work / name).string();
        // Dithering is off (-D), so the samples carry no random noise. Each channel gets its own
        // sine, so swapped channels would show, and 0.3 seconds at 32000 Hz make 9600 frames.
        std::string const command = "sox -D -n -r 32000 -c 2 " + options + " " + path
                                  + " synth 0.3 sine 440 sine 900 vol 0.7 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return File(String(path));
    }
    // libsndfile's own reading of the whole file, interleaved.
    static std::vector<float> Reference(File const& file, SF_INFO& info)
    {
        SNDFILE* const sf = sf_open(file.GetFullPathName().GetStdString().c_str(), SFM_READ, &info);
        EXPECT_NE(sf, nullptr);
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        // EXPECT_NE records a null handle but does not stop, so the calls that need the handle are
        // guarded.
        if (sf != nullptr)
        {
            sf_readf_float(sf, samples.data(), info.frames);
            sf_close(sf);
        }
        return samples;
    }
};

TEST_F(CoreAudioFileReaderTest, FlacAndOggReadThroughThePlatform)
{
    for (std::string const name : {"take.flac", "take.ogg"})
    {
        File const file = Sox(name);
        // libsndfile expects a zero format field when it opens such a file for reading.
        SF_INFO info{};
        std::vector<float> const reference = Reference(file, info);
        auto reader = AudioFileReader::CreateReaderFor(file);
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->GetMetadata().formatName, name == "take.flac" ? "FLAC File" : "OGG File");
        EXPECT_EQ(reader->GetDefaultFileExtensionForThisFormat(), "");
        EXPECT_EQ(reader->GetSamplerate(), 32000.0);
        EXPECT_EQ(reader->GetNumChannels(), 2u);
        EXPECT_EQ(reader->GetLengthInSamples(), static_cast<unsigned long long>(info.frames));
        EXPECT_EQ(reader->GetMetadata().bitsPerSample, 32);
        EXPECT_TRUE(reader->GetMetadata().usesFloatingPointData);

        // Two chunks of 8192 frames and a short last one; a read from the middle seeks.
        auto const frames = static_cast<unsigned long>(info.frames);
        // Takes only the second channel, at odd indices of the interleaved reference, and asks for
        // ten frames past the end, which must come back as silence.
        AudioBuffer<double> out(1, frames + 10);
        ASSERT_TRUE(reader->ReadSamples(out, 0, 0, frames + 10, 1, 0));
        // Exact equality is possible because widening a float to double loses nothing.
        for (unsigned long k = 0; k < frames; ++k)
            ASSERT_EQ(out.GetChannel(0)[k], reference[k * 2 + 1]) << name << " " << k;
        for (unsigned long k = frames; k < frames + 10; ++k)
            ASSERT_EQ(out.GetChannel(0)[k], 0.0) << k;
        // The reader now stands at the end, so starting at 5000 forces a seek back; the first
        // channel's frame 5000 is reference[10000].
        AudioBuffer<double> middle(1, 100);
        ASSERT_TRUE(reader->ReadSamples(middle, 0, 0, 100, 0, 5000));
        for (unsigned long k = 0; k < 100; ++k)
            ASSERT_EQ(middle.GetChannel(0)[k], reference[(5000 + k) * 2]) << name << " " << k;
    }
}

TEST_F(CoreAudioFileReaderTest, FormatNameFromTheExtensionAndRefusedFiles)
{
    File const flac = Sox("take.flac");
    // Same FLAC bytes under another extension: the platform goes by the content, the format name
    // by the file name.
    std::filesystem::copy_file(m_work / "take.flac", m_work / "song.m4a");
    auto reader = AudioFileReader::CreateReaderFor(File(String((m_work / "song.m4a").string())));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetMetadata().formatName, "M4A File");

    std::filesystem::copy_file(m_work / "take.flac", m_work / "noextension");
    EXPECT_EQ(AudioFileReader::CreateReaderFor(File(String((m_work / "noextension").string())))->GetMetadata().formatName,
              " File");

    WriteText("notes.xyz", "nothing audible in here");
    std::string const path = (m_work / "notes.xyz").string();
    // Constructed directly, the reader reports a refusal through IsOpen, whereas the factory below
    // throws for the same file.
    zsp::CoreAudioFileReader const direct{File(String(path))};
    EXPECT_FALSE(direct.IsOpen());
    try
    {
        AudioFileReader::CreateReaderFor(File(String(path)));
        ADD_FAILURE() << "no exception";
    }
    catch (std::exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "File \"" + path + "\" is not a valid audio file.");
    }
}

} // namespace
