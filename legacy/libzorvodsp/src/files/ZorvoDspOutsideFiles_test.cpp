// Every reader of outside files in the older library, handed what a user may name by mistake in
// place of a real file (a fifo without a writer, a socket, a link to a device, a folder, a sparse
// file over the limit, a link loop, /dev/zero itself): each refuses in bounded time, before a
// byte is read, with the outside-file gate's reason naming the file, and reads a real file
// afterwards. A reader that blocked (a fifo's open) or read without end (/dev/zero) would hang
// here until the test's time-out.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutsideFileCases.h"
#include "audiofiles/ZorvoDspAudioFileReader.h"
#include "files/ZorvoDspFile.h"
#include "files/ZorvoDspFileReader.h"
#include "files/ZorvoDspXml.h"
#include "geometry/ZorvoDspCoordinatesSnapshot.h"
#include "math/ZorvoDspExceptions.h"
#include "sdif/ZorvoDspSdifUtils.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;
using maxhosttest::OutsideFileCase;

class LegacyOutsideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "legacy-outside-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        testing::internal::CaptureStderr();  // the library's exception reports
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        fs::remove_all(dir_);
    }

    // The neighbours of a real file named `name`, and /dev/zero.
    std::vector<OutsideFileCase> cases(const std::string& name, const outside::Format& format) const {
        std::vector<OutsideFileCase> all = maxhosttest::makeOutsideFileCases(dir_, name, format.maxBytes);
        all.push_back({"/dev/zero", "/dev/zero", "is a character device, not a file"});
        return all;
    }
    // The start of the refusal: the quoted path and its fault.
    static std::string refusal(const OutsideFileCase& c) { return "\"" + c.path + "\" " + c.fault; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
        return (dir_ / name).string();
    }

    fs::path dir_;
};

// The message of the library exception the call throws, or "" when it throws none.
std::string thrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// A mono 16-bit WAV file of two frames, 0.5 and 0.
std::string twoFrameWav() {
    const unsigned char bytes[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                   1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4,
                                   0, 0, 0, 0, 0x40, 0, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The byte reader and, through it, the sound-file readers.
TEST_F(LegacyOutsideFiles, SoundFilesAreRefusedBeforeAByteIsRead) {
    for (const OutsideFileCase& c : cases("take.wav", outside::formats::StreamedSoundFile)) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(thrownBy([&] { FileReader reader{String(c.path)}; }).rfind(refusal(c), 0), 0u);
        EXPECT_EQ(thrownBy([&] { AudioFileReader::CreateReaderFor(String(c.path)); }).rfind(refusal(c), 0), 0u);
    }
    const std::string wav = write("take.wav", twoFrameWav());
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::CreateReaderFor(String(wav));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetLengthInSamples(), 2);
}

// The text loader and the XML reader of files.
TEST_F(LegacyOutsideFiles, XmlFilesAreRefusedBeforeTheyAreParsed) {
    for (const OutsideFileCase& c : cases("settings.xml", outside::formats::XmlDocument)) {
        SCOPED_TRACE(c.label);
        String text("stale"), error;
        EXPECT_FALSE(LoadFileAsString(File(String(c.path)), outside::formats::XmlDocument, text, error));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(error.ToStdString().rfind(refusal(c), 0), 0u) << error.ToStdString();
        XmlDocument document{File(String(c.path))};
        EXPECT_EQ(std::unique_ptr<XmlElement>(document.getDocumentElement()), nullptr);
        EXPECT_EQ(document.getLastParseError().ToStdString().rfind(refusal(c), 0), 0u);
    }
    const std::unique_ptr<XmlElement> root(XmlDocument::parse(File(String(write("settings.xml", "<a b=\"1\"/>")))));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "a");
}

TEST_F(LegacyOutsideFiles, SnapshotFilesAreRefusedBeforeTheyAreParsed) {
    CoordinatesSnapshotList list;
    for (const OutsideFileCase& c : cases("scene.xml", outside::formats::ViewerSnapshot)) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(thrownBy([&] { list.ReadFile(File(String(c.path))); }).rfind(refusal(c), 0), 0u);
    }
    EXPECT_EQ(list.GetNumberOfSnapshots(), 0);
    EXPECT_TRUE(list.ReadFile(File(String(ZORVO_TEST_DATA_DIR "/snapshots/valid.xml"))));
    EXPECT_GT(list.GetNumberOfSnapshots(), 0);
}

// The SDIF probe hands the SDIF library (which opens files by name) only what the gate passed.
TEST_F(LegacyOutsideFiles, TheSdifProbeNeverWaitsOnAFile) {
    for (const OutsideFileCase& c : cases("set.hrtf", outside::formats::SdifHrtfSet)) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(IsSdifFile(c.path));
    }
    EXPECT_TRUE(IsSdifFile(write("set.hrtf", std::string("SDIF\0\0\0\x08\0\0\0\x03\0\0\0\x01", 16))));
}

}  // namespace
}  // namespace legacy::zorvodsp
