// What each of the library's file readers and writers reports at each place where reading or
// writing goes wrong: the result it returns, or the class of exception it throws, with the text
// that names the file and the fault. Callers are written to these contracts (a catch of
// exceptions::NoSuchFile, a test of a returned bool), so a change of class or of result is a
// fault, whatever the text says.
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "containers/ZspStringArray.h"
#include "files/ZspBinaryFile.h"
#include "files/ZspFileHandle.h"
#include "files/ZspFileReader.h"
#include "files/ZspFileTestSupport.h"
#include "files/ZspTextFileReader.h"
#include "math/ZspMatrix.h"
#include "memory/ZspMemoryBlock.h"
#include "osc/ZspOscBundle.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace filecontractstest
{

namespace fs = std::filesystem;
using zsp::File;
using zsp::Overwrite;
using zsp::String;

// What a call did: returned true or false, or threw an exception of a class with a text.
struct Outcome
{
    enum Kind
    {
        True,
        False,
        Plain,       // zsp::Exception itself
        NoSuchFile,  // zsp::exceptions::NoSuchFile
        Unsupported, // zsp::exceptions::UnsupportedFile
        Other,
    } kind;
    std::string text; // of an exception: a fragment it holds
};

char const* nameOf(Outcome::Kind kind)
{
    switch (kind)
    {
    case Outcome::True:
        return "true";
    case Outcome::False:
        return "false";
    case Outcome::Plain:
        return "zsp::Exception";
    case Outcome::NoSuchFile:
        return "zsp::exceptions::NoSuchFile";
    case Outcome::Unsupported:
        return "zsp::exceptions::UnsupportedFile";
    default:
        return "another exception";
    }
}

Outcome outcomeOf(std::function<bool()> const& call)
{
    try
    {
        return {call() ? Outcome::True : Outcome::False, {}};
    }
    catch (zsp::Exception const& e)
    {
        Outcome::Kind const kind = typeid(e) == typeid(zsp::Exception)                        ? Outcome::Plain
                                   : typeid(e) == typeid(zsp::exceptions::NoSuchFile)      ? Outcome::NoSuchFile
                                   : typeid(e) == typeid(zsp::exceptions::UnsupportedFile) ? Outcome::Unsupported
                                                                                           : Outcome::Other;
        return {kind, e.what()};
    }
}

// A bundle, a list of texts and a matrix whose files are larger than the full file system holds.
zsp::OscBundle largeBundle()
{
    zsp::OscBundle bundle;
    for (int i = 0; i < 4000; ++i)
        bundle.Add(zsp::OscMessage::CreateFromText("/gain 0.5"));
    return bundle;
}

zsp::StringArray largeList()
{
    zsp::StringArray list;
    for (int i = 0; i < 4000; ++i)
        list.PushBack("/reverb/tr0 2.5");
    return list;
}

zsp::Matrix<double> largeMatrix() { return zsp::Matrix<double>(100, 100); }

class FileContracts : public zsp::testing::TemporaryHomeTest
{
protected:
    ~FileContracts() override
    {
        if (m_mounted)
            ::umount2((m_work / "full").c_str(), MNT_DETACH);
    }

    // A small file system, full, holding an earlier "earlier.ext"; false where none can be
    // mounted (root only, as in CI).
    bool fullDisk()
    {
        fs::create_directory(m_work / "full");
        if (::mount("tmpfs", (m_work / "full").c_str(), "tmpfs", 0, "size=16k") != 0)
            return false;
        m_mounted = true;
        WriteText(m_work / "full/earlier.ext", "earlier");
        std::FILE* filler = std::fopen((m_work / "full/filler").c_str(), "wb");
        std::setvbuf(filler, nullptr, _IONBF, 0);
        std::string const block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size())
        {
        }
        std::fclose(filler);
        return true;
    }

    bool m_mounted = false;
    zsp::testing::ConsoleLogCapture m_log;
};


// Every writer at every place: the names are "kept.ext" (an earlier file, not to be replaced),
// "nowhere/x.ext" (a folder that does not exist: the writers that make the folders of their file
// make it), "readonly/new/x.ext" (a folder that cannot be made, inside a folder of mode 555),
// "folder.ext" (a folder in the way), "protected.ext" (mode 444, which even root may not replace)
// and "full/earlier.ext" (on a full file system, the new file larger than the room).
TEST_F(FileContracts, EachWriterReturnsOrThrowsWhatItsContractSays)
{
    WriteText(m_work / "kept.ext", "earlier");
    fs::create_directory(m_work / "folder.ext");
    WriteText(m_work / "protected.ext", "earlier");
    ::chmod((m_work / "protected.ext").c_str(), 0444);
    fs::create_directory(m_work / "readonly");
    ::chmod((m_work / "readonly").c_str(), 0555);
    bool const full = fullDisk();
    if (!full)
        std::printf("[ NOTE     ] no small file system could be mounted (%s): the full-disk cases are left out\n",
                    std::strerror(errno));

    using Write = std::function<bool(File const& file, Overwrite overwrite)>;
    zsp::OscBundle const bundle = largeBundle();
    zsp::StringArray const list = largeList();
    zsp::Matrix<double> const matrix = largeMatrix();
    std::string const bytes(64 * 1024, 'b');
    struct Writer
    {
        char const* name;
        Write write;
        // The outcomes at the missing folder, the folder that cannot be made, a folder in the
        // way, a file not to be replaced, a protected file and the full file system.
        Outcome::Kind missingFolder, unmadeFolder, folderInTheWay, notToBeReplaced, protectedFile, fullDisk;
    };
    auto const T = Outcome::True, F = Outcome::False, P = Outcome::Plain;
    Writer const writers[] = {
        // Made of a FileWriter, which makes the file's folder or throws why it cannot.
        {"BinaryFile::WriteData",
         [&](File const& f, Overwrite o) { return zsp::BinaryFile::WriteData(bytes.data(), bytes.size(), f, o); }, T, P,
         P, P, P, F},
        {"StringArray::SaveAsTextFile",
         [&](File const& f, Overwrite o) { return list.SaveAsTextFile(f, o, String::NewLine()); }, F, F, P, P, F, F},
        // Makes the folders of its path; false when it cannot.
        {"OscBundle::SaveAsTextFile",
         [&](File const& f, Overwrite o) { return bundle.SaveAsTextFile(f, o, String::NewLine()); }, T, F, P, P, F, F},
        {"OscBundle::SaveAsCollFile", [&](File const& f, Overwrite o) { return bundle.SaveAsCollFile(f, o); }, F, F, P,
         P, F, F},
        {"OscBundle::SaveAsBinaryFile", [&](File const& f, Overwrite o) { return bundle.SaveAsBinaryFile(f, o); }, T, P,
         P, P, P, F},
        {"Matrix::SaveAs (precision)",
         [&](File const& f, Overwrite o) { return matrix.SaveAs(f, 6u, String("M"), o); }, F, F, F, F, F, F},
        {"Matrix::SaveAs (format)",
         [&](File const& f, Overwrite o) { return matrix.SaveAs(f, String("%.17g"), String("M"), o); }, F, F, F, F, F,
         F},
        {"Matrix::SaveAsCollFile",
         [&](File const& f, Overwrite o) { return matrix.SaveAsCollFile(f, String("%.17g"), o); }, F, F, P, P, F, F},
    };
    struct Place
    {
        char const* path;
        Overwrite overwrite;
        std::string text; // what a thrown refusal holds
        Outcome::Kind Writer::*expected;
    };
    Place const places[] = {
        {"nowhere/x.ext", Overwrite::Allowed, "cannot be written: No such file or directory (the folder ",
         &Writer::missingFolder},
        {"readonly/new/x.ext", Overwrite::Allowed,
         "Couldn't create or write in folder \"" + W + "/readonly/new\": Permission denied (its folder \"" + W +
             "/readonly\" is not writable)",
         &Writer::unmadeFolder},
        {"folder.ext", Overwrite::Allowed, "/folder.ext\" is a folder", &Writer::folderInTheWay},
        {"kept.ext", Overwrite::Forbidden, "File already exists \"", &Writer::notToBeReplaced},
        {"protected.ext", Overwrite::Allowed, "Permission denied (it is write-protected: mode 444)",
         &Writer::protectedFile},
        {"full/earlier.ext", Overwrite::Allowed, "No space left on device", &Writer::fullDisk},
    };
    for (Writer const& writer : writers)
        for (Place const& place : places)
        {
            if (place.expected == &Writer::fullDisk && !full)
                continue;
            SCOPED_TRACE(std::string(writer.name) + " at " + place.path);
            Outcome const outcome = outcomeOf([&] { return writer.write(File(place.path), place.overwrite); });
            Outcome::Kind const expected = writer.*(place.expected);
            EXPECT_EQ(nameOf(outcome.kind), std::string(nameOf(expected))) << outcome.text;
            if (outcome.kind == Outcome::Plain)
            {
                EXPECT_NE(outcome.text.find(place.text), std::string::npos) << outcome.text;
            }
            // Whatever it reports, the earlier file is as it was, and nothing was made; but for
            // a missing folder, made with a whole file in it where it says so.
            fs::path const path = m_work / place.path;
            if (outcome.kind == Outcome::True)
            {
                EXPECT_EQ(place.expected, &Writer::missingFolder);
                EXPECT_GT(fs::file_size(path), 16u * 1024u);
                fs::remove_all(m_work / "nowhere");
            }
            else if (fs::is_regular_file(path))
            {
                EXPECT_EQ(ReadText(path), "earlier");
            }
            EXPECT_FALSE(fs::exists(m_work / "nowhere"));
            EXPECT_FALSE(fs::exists(m_work / "readonly/new"));
        }
    ::chmod((m_work / "readonly").c_str(), 0755);
}

// Every reader at every place: "missing.ext" (nothing there), "folder.ext" (a folder),
// "dangling.ext" (a link that leads nowhere) and "pipe.ext" (a fifo, which is there but is no
// regular file).
TEST_F(FileContracts, EachReaderReturnsOrThrowsWhatItsContractSays)
{
    fs::create_directory(m_work / "folder.ext");
    fs::create_symlink(m_work / "gone.ext", m_work / "dangling.ext");
    ASSERT_EQ(::mkfifo((m_work / "pipe.ext").c_str(), 0600), 0);

    using Read = std::function<bool(File const& file)>;
    struct Reader
    {
        char const* name;
        Read read;
        Outcome::Kind missing, folder, dangling, fifo;
    };
    auto const F = Outcome::False, P = Outcome::Plain, N = Outcome::NoSuchFile, U = Outcome::Unsupported;
    Reader const readers[] = {
        {"FileReader", [](File const& f) { return zsp::FileReader(f).GetTotalLength() >= 0; }, N, N, N, P},
        {"BinaryFile::ReadData", [](File const& f) { return zsp::BinaryFile::ReadData(f).GetSize() > 0; }, N, N, N, P},
        {"FileHandle::OpenFileForReading",
         [](File const& f) {
             zsp::FileHandle::Close(zsp::FileHandle::OpenFileForReading(f));
             return true;
         },
         P, P, P, P},
        {"TextFileReader::Open", [](File const& f) { return zsp::TextFileReader().Open(f); }, F, F, F, F},
        {"OscBundle::CreateFromTextFile", [](File const& f) { return zsp::OscBundle::CreateFromTextFile(f).Size() > 0; },
         U, U, U, U},
        {"OscBundle::CreateFromCollFile", [](File const& f) { return zsp::OscBundle::CreateFromCollFile(f).Size() > 0; },
         U, U, U, U},
    };
    std::string const folder = "\"" + W + "/folder.ext\" is a folder, not a file";
    struct Place
    {
        char const* path;
        Outcome::Kind Reader::*expected;
        std::string text; // what the exception says
        std::string alsoSaid; // or, for the readers that keep the library's own words
    };
    Place const places[] = {
        {"missing.ext", &Reader::missing, "Could not find file \"" + W + "/missing.ext\"",
         "\"" + W + "/missing.ext\" cannot be opened: No such file or directory"},
        {"folder.ext", &Reader::folder, folder, folder},
        {"dangling.ext", &Reader::dangling, "\"" + W + "/dangling.ext\" cannot be opened: No such file or directory",
         ""},
        {"pipe.ext", &Reader::fifo, "\"" + W + "/pipe.ext\" is a named pipe (fifo), not a file", ""},
    };
    for (Reader const& reader : readers)
        for (Place const& place : places)
        {
            SCOPED_TRACE(std::string(reader.name) + " at " + place.path);
            Outcome const outcome = outcomeOf([&] { return reader.read(File(place.path)); });
            EXPECT_EQ(nameOf(outcome.kind), std::string(nameOf(reader.*(place.expected)))) << outcome.text;
            if (outcome.kind != Outcome::False)
            {
                EXPECT_TRUE(outcome.text == place.text || outcome.text == place.alsoSaid) << outcome.text;
            }
        }
}

} // namespace filecontractstest
