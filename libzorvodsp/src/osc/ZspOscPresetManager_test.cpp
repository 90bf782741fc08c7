#include "osc/ZspOscPresetManager.h"

#include "common/ZspConsoleLogCapture.h"
#include "files/ZspFileTestSupport.h"
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscLimits.h"
#include "osc/ZspOscOutputStream.h"
#include "osc/ZspOscSnapshotManager.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using zsp::File;
using zsp::MessageFlag;
using zsp::OscBundle;
using zsp::OscInterface;
using zsp::OscMessage;
using zsp::OscPresetManager;
using zsp::String;
using zsp::testing::CatchExceptionInCapture;
using zsp::testing::ConsoleRecorder;

namespace
{

OscMessage PresetMessage(std::string const& line) { return OscMessage::CreateFromText(String(line)); }

using Events = std::vector<std::string>;

// An object with a few parameters of each kind; its state holds a nested bundle. Records the
// preset notifications it receives as the first listener, and which messages ran while a
// load was in progress.
class PresetParameters : public OscInterface
{
public:
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override
    {
        if (ProcessCommonMessage(message, flag))
            return true;
        flags.push_back(flag.value);
        loadingSeen = loadingSeen || GetPresetManager().IsLoading();
        if (message.PatternMatches("/gain") && message.CheckArgumentsFormat("n", true))
            gain = message.GetArgument(0).GetValueAsDouble();
        else if (message.PatternMatches("/order") && message.CheckArgumentsFormat("i", true))
            order = static_cast<int>(message.GetArgument(0).GetValueAsDouble());
        else if (message.PatternMatches("/name") && message.CheckArgumentsFormat("s", true))
            name = message.GetArgument(0).GetValueAsString().GetStdString();
        else if (message.PatternMatches("/active") && message.CheckArgumentsFormat("b", true))
            active = message.GetArgument(0).GetValueAsBool();
        else if (message.PatternMatches("/source/1/xyz") && message.CheckArgumentsFormat("nnn", true))
            x = message.GetArgument(0).GetValueAsDouble(), y = message.GetArgument(1).GetValueAsDouble(),
            z = message.GetArgument(2).GetValueAsDouble();
        else
            return false;
        return true;
    }

    OscBundle GetCurrentStateAsOscBundle() const override
    {
        OscBundle state;
        state.AddNewMessage("/gain", gain);
        state.AddNewMessage("/order", order);
        state.AddNewMessage("/name", String(name));
        state.AddNewMessage("/active", active);
        OscMessage position(zsp::OscAddressPattern("/source/1/xyz"));
        position.Add(x), position.Add(y), position.Add(z);
        state.AddBundle(OscBundle(position));
        return state;
    }

    void AboutToLoadPreset(OscInterface& object) override
    {
        events.push_back(&object == this ? "self about" : "other about");
    }
    void PresetLoaded(OscInterface&, File const& file) override
    {
        events.push_back("self loaded " + file.GetFileName().GetStdString());
    }
    void PresetSaved(OscInterface&, File const& file) override
    {
        events.push_back("self saved " + file.GetFileName().GetStdString());
    }

    void Set(double g, int o, std::string n, bool a, double px, double py, double pz)
    {
        gain = g, order = o, name = std::move(n), active = a, x = px, y = py, z = pz;
    }
    bool Equals(PresetParameters const& other) const
    {
        return gain == other.gain && order == other.order && name == other.name && active == other.active &&
               x == other.x && y == other.y && z == other.z;
    }

    double gain = 1, x = 0, y = 0, z = 0;
    int order = 1;
    std::string name = "none";
    bool active = false;

    Events events;
    std::vector<int> flags;
    bool loadingSeen = false;
};

class Listener : public OscPresetManager::Listener
{
public:
    explicit Listener(Events& events) : m_events(events) {}
    void AboutToLoadPreset(OscInterface&) override { m_events.push_back("listener about"); }
    void PresetLoaded(OscInterface&, File const& file) override
    {
        m_events.push_back("listener loaded " + file.GetFileName().GetStdString());
    }
    void PresetSaved(OscInterface&, File const& file) override
    {
        m_events.push_back("listener saved " + file.GetFileName().GetStdString());
    }

private:
    Events& m_events;
};

class PresetSwitch : public zsp::MessageQueueingPolicy
{
public:
    explicit PresetSwitch(std::atomic<bool>& on) : m_on(on) {}
    bool MustQueueMessages() const override { return m_on; }

private:
    std::atomic<bool>& m_on;
};

class OscPresets : public zsp::testing::TemporaryHomeTest
{
protected:
    OscPresets() { saved.Set(0.5, 3, "hall", true, 1, 2.5, -3); }

    std::string Path(char const* name) const { return H + "/" + name; }

    zsp::testing::ConsoleLogCapture const log;
    PresetParameters saved;
    PresetParameters loaded;
};

} // namespace

TEST_F(OscPresets, TextFormatRoundTrip)
{
    Listener listener(saved.events);
    saved.GetPresetManager().AddListener(&listener);
    saved.GetPresetManager().AddListener(&listener);
    saved.GetPresetManager().AddListener(nullptr);

    // No extension: ".txt" is added and reported.
    EXPECT_TRUE(saved.SavePreset(File(Path("state"))));
    EXPECT_EQ(ReadText(Path("state.txt")),
              "/gain 0.5\n/order 3\n/name \"hall\"\n/active true\n/source/1/xyz 1 2.5 -3");
    EXPECT_EQ(saved.events, (Events{"self saved state.txt", "listener saved state.txt"}));
    EXPECT_EQ(saved.GetPresetManager().GetLastSavedFile().GetFullPathName(), Path("state.txt"));
    EXPECT_EQ(saved.GetPresetManager().GetLastUsedFile().GetFullPathName(), Path("state.txt"));

    // Saving again replaces the file (the old one goes to the trash).
    saved.gain = 0.25;
    EXPECT_TRUE(saved.SavePreset(File(Path("state.txt"))));
    EXPECT_EQ(ReadText(Path("state.txt")).substr(0, 11), "/gain 0.25\n");

    EXPECT_TRUE(loaded.LoadPreset(File(Path("state.txt")), MessageFlag::kSilent));
    EXPECT_TRUE(loaded.Equals(saved));
    EXPECT_EQ(loaded.flags, (std::vector<int>(5, MessageFlag::kSilent))); // the caller's flag
    EXPECT_TRUE(loaded.loadingSeen);
    EXPECT_FALSE(loaded.GetPresetManager().IsLoading());
    EXPECT_EQ(loaded.events, (Events{"self about", "self loaded state.txt"}));
    EXPECT_EQ(loaded.GetPresetManager().GetLastLoadedFile().GetFullPathName(), Path("state.txt"));
    EXPECT_EQ(loaded.GetPresetManager().GetLastUsedFile().GetFullPathName(), Path("state.txt"));
    EXPECT_TRUE(loaded.GetPresetManager().GetLastSavedFile().IsEmpty());
}

TEST_F(OscPresets, TextFilesAsPeopleWriteThem)
{
    // CR-LF and CR line ends, final ';' or ',', blank and white-space lines.
    WriteText(Path("edited.txt"), "/gain 0.5;\r\n\r\n   \r\n/order 3,\r/name hall\n\t\n/active 1;\n");
    EXPECT_TRUE(loaded.LoadPreset(File(Path("edited.txt")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.5);
    EXPECT_EQ(loaded.order, 3);
    EXPECT_EQ(loaded.name, "hall");
    EXPECT_TRUE(loaded.active);

    // An unknown message does not stop the load; it makes the result false and is reported.
    ConsoleRecorder console(loaded);
    WriteText(Path("partly.txt"), "/gain 0.75\n/unknown 1\n/order 4");
    EXPECT_FALSE(loaded.LoadPreset(File(Path("partly.txt")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.75);
    EXPECT_EQ(loaded.order, 4);
    EXPECT_EQ(console.Texts(), (std::vector<std::string>{"when processing \"/unknown 1\". Reason: unknown address"}));

    // An empty state gives an empty file, which loads nothing.
    class Empty : public OscInterface
    {
    } empty;
    EXPECT_TRUE(empty.SavePreset(File(Path("empty.txt"))));
    EXPECT_EQ(ReadText(Path("empty.txt")), "");
    EXPECT_TRUE(empty.LoadPreset(File(Path("empty.txt")), MessageFlag::kNotify));
}

TEST_F(OscPresets, CollFormatRoundTrip)
{
    EXPECT_TRUE(saved.SavePreset(File(Path("state.coll"))));
    EXPECT_EQ(ReadText(Path("state.coll")), "1, /gain 0.5;\n2, /order 3;\n3, /name \"hall\";\n4, /active true;\n"
                                            "5, /source/1/xyz 1 2.5 -3;\n");
    EXPECT_TRUE(loaded.LoadPreset(File(Path("state.coll")), MessageFlag::kNotify));
    EXPECT_TRUE(loaded.Equals(saved));

    // The numbers are not used; lines without a comma are skipped; everything after the first
    // comma is the message, further commas included.
    WriteText(Path("edited.coll"), "9, /gain 0.125;\r\nno comma here\n1, /name \"a,b\";\n");
    EXPECT_TRUE(loaded.LoadPreset(File(Path("edited.coll")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.125);
    EXPECT_EQ(loaded.name, "a,b");
}

// The text forms hold each number in the fewest digits that read back as the same value, so a
// text preset is the binary one: a value below 5e-7, one of seven or more significant digits,
// whole values beyond 2^24 and beyond the int32 range. The message text of dumps and console
// lines keeps its six significant digits.
TEST_F(OscPresets, TextFormsKeepEveryDigitOfTheirNumbers)
{
    struct Case
    {
        float value;
        char const* text;
        char const* sixDigits;
    };
    Case const cases[] = {
        {1.995f, "1.995", "1.995"},
        {0.5f, "0.5", "0.5"},
        {2.0f, "2", "2"},
        {-0.25f, "-0.25", "-0.25"},
        {1e-07f, "1e-07", "0.000000"},
        {4.9e-07f, "4.9e-07", "0.000000"},
        {0.1234567f, "0.1234567", "0.123457"},
        {1.0f / 3.0f, "0.33333334", "0.333333"},
        {123456792.0f, "123456792", "123456792.000000"},
        {3e9f, "3e+09", "3000000000.000000"},
        {-1e20f, "-1e+20", "-100000002004087734272.000000"},
        {2.5e-38f, "2.5e-38", "0.000000"},
    };
    OscMessage message{zsp::OscAddressPattern("/values")};
    std::string text = "/values", sixDigits = "/values";
    for (Case const& c : cases)
    {
        message.Add(c.value);
        text += std::string(" ") + c.text;
        sixDigits += std::string(" ") + c.sixDigits;
    }
    message.Add(7);
    message.Add(String("a \"b\""));
    text += " 7 \"a  b \"";
    sixDigits += " 7 \"a  b \"";
    EXPECT_EQ(message.ToPresetText().GetStdString(), text);
    EXPECT_EQ(message.ToString().GetStdString(), sixDigits);

    OscBundle const bundle(message);
    ASSERT_TRUE(bundle.SaveAsTextFile(File(Path("values.txt")), zsp::Overwrite::Allowed, String::NewLine()));
    ASSERT_TRUE(bundle.SaveAsCollFile(File(Path("values.coll")), zsp::Overwrite::Allowed));
    EXPECT_EQ(ReadText(Path("values.txt")), text);
    EXPECT_EQ(ReadText(Path("values.coll")), "1, " + text + ";\n");
    for (OscBundle const& read : {OscBundle::CreateFromTextFile(File(Path("values.txt"))),
                                  OscBundle::CreateFromCollFile(File(Path("values.coll")))})
    {
        ASSERT_EQ(read.Size(), 1u);
        OscMessage const& back = *read.begin()->GetMessage();
        ASSERT_EQ(back.GetNumArguments(), message.GetNumArguments());
        for (unsigned long i = 0; i < std::size(cases); ++i)
        {
            // The value itself; a whole one comes back as the int32 of that value (the text
            // form's reading) while it fits one, and beyond as the float it was.
            EXPECT_EQ(static_cast<float>(back.GetArgument(i).GetValueAsDouble()), cases[i].value) << cases[i].text;
            bool const whole = cases[i].value == static_cast<float>(static_cast<long long>(cases[i].value)) &&
                               std::abs(cases[i].value) < 2147483648.0f;
            EXPECT_EQ(back.GetArgument(i).GetType(), whole ? 'i' : 'f') << cases[i].text;
        }
        EXPECT_EQ(back.GetArgument(std::size(cases)).GetInt32(), 7);
        EXPECT_EQ(back.GetArgument(std::size(cases) + 1).GetValueAsString().GetStdString(), "a  b ");
    }
}

TEST_F(OscPresets, BinaryFormatKeepsTheBundle)
{
    EXPECT_TRUE(saved.SavePreset(File(Path("state.osc"))));
    zsp::OscOutputStream expected;
    ASSERT_TRUE(expected.WriteBundle(saved.GetCurrentStateAsOscBundle()));
    std::string const bytes = ReadText(Path("state.osc"));
    EXPECT_EQ(bytes, std::string(expected.GetData(), expected.GetDataSize()));
    OscBundle const read = OscBundle::CreateFromData(bytes.data(), bytes.size());
    ASSERT_EQ(read.Size(), 5u);
    EXPECT_NE(read[4].GetBundle(), nullptr); // nesting kept
    EXPECT_EQ(read.GetTimeTag(), OscBundle::kImmediately);

    EXPECT_TRUE(loaded.LoadPreset(File(Path("state.osc")), MessageFlag::kNotify));
    EXPECT_TRUE(loaded.Equals(saved));

    // A single message packet loads as a bundle of that message.
    zsp::OscOutputStream single;
    ASSERT_TRUE(single.WriteMessage(PresetMessage("/gain 2")));
    WriteText(Path("single.osc"), std::string(single.GetData(), single.GetDataSize()));
    EXPECT_TRUE(loaded.LoadPreset(File(Path("single.osc")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 2);
}

TEST_F(OscPresets, MalformedFilesRunNothingAndLeaveTheObjectWorking)
{
    std::string const good = [&] {
        zsp::OscOutputStream stream;
        stream.WriteBundle(saved.GetCurrentStateAsOscBundle());
        return std::string(stream.GetData(), stream.GetDataSize());
    }();
    // Bundles nested deeper than the decoder accepts.
    std::string deep;
    {
        OscBundle bundle(PresetMessage("/gain 9"));
        for (int i = 0; i < zsp::OscInputStream::kMaximumBundleDepth + 2; ++i)
        {
            OscBundle outer;
            outer.AddBundle(std::move(bundle));
            bundle = std::move(outer);
        }
        zsp::OscOutputStream stream;
        ASSERT_TRUE(stream.WriteBundle(bundle));
        deep.assign(stream.GetData(), stream.GetDataSize());
    }
    std::string oversized = good;
    oversized[19] = '\x7f'; // the first element's size now reaches far beyond the file

    struct Case
    {
        char const* name;
        std::string content;
    };
    Case const cases[] = {
        {"empty.osc", ""},
        {"truncated.osc", good.substr(0, good.size() - 6)},
        {"oversized.osc", oversized},
        {"deep.osc", deep},
        {"text.osc", "/gain 9\n"},
        {"bad.txt", "/gain 9\n/bad[ 1\n"},
        {"bad.coll", "1, /gain 9;\n2, /bad[ 1;\n"},
    };
    for (Case const& c : cases)
    {
        WriteText(Path(c.name), c.content);
        loaded.events.clear();
        auto const thrown =
            CatchExceptionInCapture([&] { loaded.LoadPreset(File(Path(c.name)), MessageFlag::kNotify); });
        EXPECT_TRUE(thrown.thrown) << c.name;
        EXPECT_FALSE(thrown.text.empty()) << c.name;
        EXPECT_EQ(loaded.gain, 1) << c.name << ": nothing ran";
        EXPECT_FALSE(loaded.GetPresetManager().IsLoading()) << c.name;
        EXPECT_EQ(loaded.events, (Events{"self about"})) << c.name;
        EXPECT_TRUE(loaded.GetPresetManager().GetLastLoadedFile().IsEmpty()) << c.name;
    }
    EXPECT_TRUE(loaded.ProcessMessageOrBundle(PresetMessage("/gain 3"), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 3);
}

TEST_F(OscPresets, FileErrors)
{
    // A missing file: nothing is notified.
    auto const missing = CatchExceptionInCapture([&] { loaded.LoadPreset(File(Path("missing.txt")), MessageFlag::kNotify); });
    EXPECT_EQ(missing.text, "Could not find file \"" + Path("missing.txt") + "\"");
    EXPECT_EQ(missing.file, "ZspOscPresetManager");
    EXPECT_TRUE(loaded.events.empty());

    // Another extension: after AboutToLoadPreset, the plain exception with the quoted path.
    WriteText(Path("sound.wav"), "RIFF");
    EXPECT_THROW(loaded.LoadPreset(File(Path("sound.wav")), MessageFlag::kNotify), zsp::Exception);
    auto const wrong = CatchExceptionInCapture([&] { loaded.LoadPreset(File(Path("sound.wav")), MessageFlag::kNotify); });
    EXPECT_EQ(wrong.text, "unexpected file extension for file \"" + Path("sound.wav") + "\"");
    EXPECT_EQ(wrong.file, "ZspOscPresetManager");
    EXPECT_FALSE(loaded.GetPresetManager().IsLoading());
    EXPECT_EQ(loaded.events, (Events{"self about", "self about"}));

    auto const save = CatchExceptionInCapture([&] { saved.SavePreset(File(Path("sound.WAV"))); });
    EXPECT_EQ(save.text, "unexpected file extension for file \"" + Path("sound.WAV") + "\"");
    EXPECT_TRUE(saved.events.empty());

    // Places that cannot be written: an error naming the file and why, nothing notified, no
    // folder created (a coll preset's folder must exist), nothing left behind.
    WriteText(Path("plainfile"), "x");
    auto const underFile = CatchExceptionInCapture([&] { saved.SavePreset(File(Path("plainfile/state.coll"))); });
    EXPECT_EQ(underFile.text, "\"" + Path("plainfile/state.coll") + "\" cannot be written: Not a directory (\"" +
                                  Path("plainfile") + "\" is a file, not a folder)");
    auto const noFolder = CatchExceptionInCapture([&] { saved.SavePreset(File(Path("no/such/state.coll"))); });
    EXPECT_EQ(noFolder.text, "\"" + Path("no/such/state.coll") +
                                 "\" cannot be written: No such file or directory (the folder \"" + Path("no/such") +
                                 "\" does not exist)");
    auto const unmade = CatchExceptionInCapture([&] { saved.SavePreset(File(Path("plainfile/sub/state"))); });
    EXPECT_EQ(unmade.text, "\"" + Path("plainfile/sub/state.txt") + "\" cannot be written: Not a directory (\"" +
                               Path("plainfile") + "\" is a file, not a folder)");
    auto const unmadeBinary =
        CatchExceptionInCapture([&] { saved.SavePreset(File(Path("plainfile/sub/state.osc"))); });
    EXPECT_EQ(unmadeBinary.text, "Couldn't create or write in folder \"" + Path("plainfile/sub") +
                                     "\": Not a directory (\"" + Path("plainfile") + "\" is a file, not a folder)");
    // A device is refused as what it is, never turned into a new file beside it.
    auto const device = CatchExceptionInCapture([&] { saved.SavePreset(File("/dev/full")); });
    EXPECT_EQ(device.text, "\"/dev/full\" is a character device, not a file");
    EXPECT_FALSE(std::filesystem::exists(Path("no")));
    std::filesystem::create_directory(Path("taken.txt"));
    auto const failed = CatchExceptionInCapture([&] { saved.SavePreset(File(Path("taken.txt"))); });
    EXPECT_EQ(failed.text, "\"" + Path("taken.txt") + "\" is a folder");
    EXPECT_TRUE(saved.events.empty());
    EXPECT_TRUE(saved.GetPresetManager().GetLastSavedFile().IsEmpty());

    // A text or binary preset's missing folders are made, as their writers make them.
    for (char const* name : {"made/for/text/state", "made/for/binary/state.osc"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(saved.SavePreset(File(Path(name))));
        EXPECT_TRUE(std::filesystem::is_regular_file(saved.GetPresetManager().GetLastSavedFile().GetFullPathName().GetStdString()));
    }
    EXPECT_EQ(saved.GetPresetManager().GetLastSavedFile().GetFullPathName().GetStdString(),
              Path("made/for/binary/state.osc"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("made/for/text/state.txt")));
    saved.events.clear();

    // A text file that cannot be opened: an unsupported file, in the gate's words.
    auto const unopened = CatchExceptionInCapture([&] { OscBundle::CreateFromCollFile(File(Path("none.coll"))); });
    EXPECT_EQ(unopened.text, "\"" + Path("none.coll") + "\" cannot be opened: No such file or directory");
    EXPECT_EQ(unopened.file, "ZspOscBundle");
    EXPECT_THROW(OscBundle::CreateFromCollFile(File(Path("none.coll"))), zsp::exceptions::UnsupportedFile);

    // A folder where the preset should be: not found, as nothing at all, in the gate's words.
    try
    {
        loaded.LoadPreset(File(Path("taken.txt")), MessageFlag::kNotify);
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::exceptions::NoSuchFile const& e)
    {
        EXPECT_EQ(std::string(e.what()), "\"" + Path("taken.txt") + "\" is a folder, not a file");
    }
    EXPECT_EQ(loaded.events, (Events{"self about", "self about"}));

    // The format table.
    EXPECT_EQ(OscPresetManager::formatFromExtension(File(Path("a"))), OscPresetManager::kText);
    EXPECT_EQ(OscPresetManager::formatFromExtension(File(Path("a.TXT"))), OscPresetManager::kText);
    EXPECT_EQ(OscPresetManager::formatFromExtension(File(Path("a.osc"))), OscPresetManager::kOscBinary);
    EXPECT_EQ(OscPresetManager::formatFromExtension(File(Path("a.coll"))), OscPresetManager::kColl);
}

// What the loader would refuse is not written: a message whose text or packet is beyond a
// message's bound, or too many arguments; each form refused with the reason, no file left, and
// the same state with the message within the bounds written and read back.
TEST_F(OscPresets, AnExportItsLoaderWouldRefuseIsRefusedWithTheReason)
{
    struct Case
    {
        char const* label;
        std::string name; // the value of "/name"
        std::string reason;
    };
    std::string const tooLong(zsp::OscLimits::kMaximumMessageBytes, 'x');
    std::vector<Case> const cases = {
        {"a string longer than a message may be", tooLong,
         "OSC message too long: " + std::to_string(tooLong.size() + 8) + " bytes (at most 1048576) in \"/name \"xxx"},
        {"a string that fits", std::string(1000, 'y'), ""},
    };
    for (Case const& c : cases)
    {
        for (char const* form : {"big.txt", "big.osc", "big.coll"})
        {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            saved.name = c.name;
            std::filesystem::remove(Path(form));
            auto const caught = CatchExceptionInCapture([&] { saved.SavePreset(File(Path(form))); });
            if (c.reason.empty())
            {
                EXPECT_TRUE(caught.text.empty()) << caught.text;
                loaded.LoadPreset(File(Path(form)), MessageFlag::kNotify);
                EXPECT_EQ(loaded.name, c.name);
                continue;
            }
            EXPECT_EQ(caught.text.rfind("cannot write \"" + Path(form) + "\": " + c.reason, 0), 0u) << caught.text;
            EXPECT_FALSE(std::filesystem::exists(Path(form)));
        }
    }
    // The shared checks, as the writer asks them.
    OscMessage wide(zsp::OscAddressPattern("/speakers/aed"));
    for (unsigned long i = 0; i <= zsp::OscLimits::kMaximumArguments; ++i)
        wide.Add(1);
    EXPECT_EQ(zsp::OscLimits::PresetStateRefusal(OscBundle(wide), ".osc").GetStdString().rfind(
                  "OSC message with too many arguments: more than 65536 in \"/speakers/aed 1 1", 0),
              0u);
    EXPECT_TRUE(zsp::OscLimits::PresetStateRefusal(saved.GetCurrentStateAsOscBundle(), ".coll").IsEmpty());
}

// The state at a moment of the message order: while messages are queued, a marker takes the
// state where the queue reaches it; a run that stops at moments leaves the rest for its next run.
TEST(OscStateMoments, EachMomentHoldsTheStateTheMessagesBeforeItLeft)
{
    class Object : public PresetParameters
    {
    public:
        bool stopping = false;

    protected:
        bool mustStopAtMoments() const noexcept override { return stopping; }
    };
    Object object;
    // At once: what is queued runs first.
    object.AddToQueue(PresetMessage("/gain 2"));
    std::uint64_t const now = object.MarkStateMoment(false);
    EXPECT_EQ(object.gain, 2);
    // Queued: each marker holds its moment, taken by a run that may.
    std::uint64_t const first = object.MarkStateMoment(true);
    object.AddToQueue(PresetMessage("/gain 3"));
    std::uint64_t const second = object.MarkStateMoment(true);
    object.AddToQueue(PresetMessage("/gain 4"));
    EXPECT_FALSE(object.TakeStateAtMoment(first, false).has_value()); // not reached yet
    object.stopping = true; // the audio thread's run: it stops at the first marker
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    EXPECT_EQ(object.GetHeldMoment(), first);
    EXPECT_EQ(object.gain, 2);
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false); // held: nothing runs
    EXPECT_EQ(object.gain, 2);
    object.stopping = false; // the main thread takes the held state
    std::optional<OscBundle> const atFirst = object.TakeStateAtMoment(first, false);
    ASSERT_TRUE(atFirst.has_value());
    EXPECT_EQ(object.GetHeldMoment(), 0u);
    object.stopping = true;
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false); // on to the second
    EXPECT_EQ(object.gain, 3);
    object.stopping = false;
    std::optional<OscBundle> const atSecond = object.TakeStateAtMoment(second, true);
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    EXPECT_EQ(object.gain, 4);
    std::optional<OscBundle> const atNow = object.TakeStateAtMoment(now, false);
    ASSERT_TRUE(atSecond.has_value() && atNow.has_value());
    auto const gainOf = [](OscBundle const& state) { return state[0].GetMessage()->GetArgument(0).GetValueAsDouble(); };
    EXPECT_EQ(gainOf(*atNow), 2);
    EXPECT_EQ(gainOf(*atFirst), 2);
    EXPECT_EQ(gainOf(*atSecond), 3);
    EXPECT_FALSE(object.TakeStateAtMoment(second, true).has_value()); // taken once
}

TEST_F(OscPresets, PresetMessages)
{
    // "/preset/save" with a bare name: the presets folder, ".txt" added.
    std::string const presets = H + "/Documents/Zorvo/vorta/presets";
    EXPECT_TRUE(saved.ProcessMessageOrBundle(PresetMessage("/preset/save \"mine\""), MessageFlag::kNotify));
    EXPECT_EQ(ReadText(presets + "/mine.txt").substr(0, 10), "/gain 0.5\n");
    // "/preset/export" chooses the format by the name; a wildcard under "/preset" saves.
    EXPECT_TRUE(saved.ProcessMessageOrBundle(PresetMessage("/preset/export \"mine.coll\""), MessageFlag::kNotify));
    EXPECT_EQ(ReadText(presets + "/mine.coll").substr(0, 15), "1, /gain 0.5;\n2");
    EXPECT_TRUE(saved.ProcessMessageOrBundle(PresetMessage("/preset/* \"wild.osc\""), MessageFlag::kNotify));
    EXPECT_TRUE(File(String(presets + "/wild.osc")).ExistsAsFile());
    EXPECT_TRUE(saved.ProcessMessageOrBundle(PresetMessage("/preset/store \"" + Path("direct") + "\""),
                                             MessageFlag::kNotify));
    EXPECT_TRUE(File(String(Path("direct.txt"))).ExistsAsFile());

    // "/preset/recall" with the name "/preset/save" was given loads what it wrote, with the
    // caller's flag.
    EXPECT_TRUE(loaded.ProcessMessageOrBundle(PresetMessage("/preset/recall \"" + Path("direct") + "\""),
                                              MessageFlag::kSilent));
    EXPECT_TRUE(loaded.Equals(saved));
    EXPECT_EQ(loaded.flags.front(), MessageFlag::kSilent);
    // Relative names are found from the home folder.
    loaded.gain = 1;
    EXPECT_TRUE(loaded.ProcessMessageOrBundle(PresetMessage("/preset/load direct.txt"), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.5);
    loaded.gain = 1;
    EXPECT_TRUE(loaded.ProcessMessageOrBundle(PresetMessage("/preset/import \"Documents/Zorvo/vorta/presets/mine.coll\""),
                                              MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.5);

    // Failures go to the caller.
    EXPECT_THROW(saved.ProcessMessageOrBundle(PresetMessage("/preset/export \"x.wav\""), MessageFlag::kNotify),
                 zsp::Exception);
    EXPECT_THROW(loaded.ProcessMessageOrBundle(PresetMessage("/preset/load \"nowhere\""), MessageFlag::kNotify),
                 zsp::exceptions::NoSuchFile);

    // A load whose file holds a line the object refuses is taken by the common vocabulary in every
    // spelling: it applies the other lines, and the object's own handler never sees the load
    // (handed on, the parts of an object would load the file again).
    std::ofstream(Path("partial.txt")) << "/gain 0.25\n/unknown 1\n/order 3\n";
    for (char const* load : {"/preset/load", "/preset/import", "/preset/recall"})
    {
        SCOPED_TRACE(load);
        PresetParameters partial;
        ConsoleRecorder posts(partial);
        EXPECT_TRUE(partial.ProcessMessage(PresetMessage(std::string(load) + " \"" + Path("partial.txt") + "\""),
                                           MessageFlag::kNotify));
        EXPECT_EQ(partial.gain, 0.25);
        EXPECT_EQ(partial.order, 3);
        // The object's handler saw the three lines only.
        EXPECT_EQ(partial.flags.size(), 3u);
    }
}

TEST_F(OscPresets, LoadingWhileAudioRunsGoesThroughTheQueue)
{
    ASSERT_TRUE(saved.SavePreset(File(Path("state.txt"))));
    std::atomic<bool> audioRunning{true};
    loaded.SetMessageQueueingPolicy(new PresetSwitch(audioRunning));
    loaded.AddToQueue(PresetMessage("/gain 7"));

    EXPECT_TRUE(loaded.LoadPreset(File(Path("state.txt")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 1); // nothing ran on this thread
    EXPECT_EQ(loaded.events, (Events{"self about", "self loaded state.txt"}));
    loaded.AddToQueue(PresetMessage("/order 9"));
    loaded.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false); // the audio thread's run
    EXPECT_EQ(loaded.gain, 0.5);                                       // in order: 7, then the preset
    EXPECT_EQ(loaded.order, 9);                                        // then the later message
    EXPECT_EQ(loaded.name, "hall");

    // Audio stopped with a message left: it runs before the preset, not after it.
    loaded.AddToQueue(PresetMessage("/gain 7"));
    audioRunning = false;
    EXPECT_TRUE(loaded.LoadPreset(File(Path("state.txt")), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 0.5);
    EXPECT_FALSE(loaded.HasMessagesInQueue());
}

TEST(OscSnapshots, StoreRecallRemove)
{
    PresetParameters object;
    zsp::OscSnapshotManager snapshots(object);
    EXPECT_EQ(snapshots.GetNumSnapshots(), 0u);
    snapshots.AddNewSnapshot();
    snapshots.AddNewSnapshot();
    EXPECT_EQ(snapshots.GetSnapshot(1).title, "untitled");
    EXPECT_TRUE(snapshots.GetSnapshotContent(1).IsEmpty());

    object.Set(0.5, 3, "hall", true, 1, 2, 3);
    snapshots.StoreSnaphot(1);
    snapshots.SetSnapshotTitle(1, String("bright"));
    EXPECT_TRUE(snapshots.RemoveSnapshot(0));
    ASSERT_EQ(snapshots.GetNumSnapshots(), 1u);
    EXPECT_EQ(snapshots.GetSnapshot(0).title, "bright");
    EXPECT_EQ(snapshots.GetSnapshotContent(0).ToString(String("|")),
              "/gain 0.5|/order 3|/name \"hall\"|/active true|/source/1/xyz 1 2 3");

    PresetParameters reference;
    reference.Set(0.5, 3, "hall", true, 1, 2, 3);
    object.Set(1, 1, "none", false, 0, 0, 0);
    object.flags.clear();
    snapshots.RecallSnaphot(0);
    EXPECT_TRUE(object.Equals(reference));
    EXPECT_EQ(object.flags, (std::vector<int>(5, MessageFlag::kNotify)));

    // While audio runs, the recall is queued like any message.
    std::atomic<bool> audioRunning{true};
    object.SetMessageQueueingPolicy(new PresetSwitch(audioRunning));
    object.Set(1, 1, "none", false, 0, 0, 0);
    snapshots.RecallSnaphot(0);
    EXPECT_EQ(object.gain, 1);
    object.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false);
    EXPECT_TRUE(object.Equals(reference));

    EXPECT_TRUE(zsp::testing::CatchException([&] { snapshots.RecallSnaphot(1); }).thrown);
}

namespace
{

// Runs the saved state through a listener-less object and tells what happened.
class ThrowingState : public PresetParameters
{
public:
    bool refuse = false;

protected:
    bool processBundle(OscBundle const& bundle, MessageFlag const& flag) override
    {
        if (refuse)
            throw zsp::Exception(String("state refused"), ZSP_HERE);
        return PresetParameters::processBundle(bundle, flag);
    }
};

TEST_F(OscPresets, PresetFromABundleComesFromNoFile)
{
    Events listened;
    Listener listener(listened);
    loaded.GetPresetManager().AddListener(&loaded);
    loaded.GetPresetManager().AddListener(&listener);
    // A file load first, so that the remembered files are set.
    ASSERT_TRUE(saved.SavePreset(File(String(Path("first.txt")))));
    ASSERT_TRUE(loaded.LoadPreset(File(String(Path("first.txt"))), MessageFlag::kNotify));
    loaded.Set(1, 1, "none", false, 0, 0, 0);
    loaded.events.clear();
    listened.clear();

    EXPECT_TRUE(loaded.LoadPresetFrom(saved.GetCurrentStateAsOscBundle(), MessageFlag::kSilent));
    EXPECT_TRUE(loaded.Equals(saved));
    EXPECT_TRUE(loaded.loadingSeen);
    EXPECT_FALSE(loaded.GetPresetManager().IsLoading());
    EXPECT_EQ(loaded.flags.back(), MessageFlag::kSilent);
    EXPECT_EQ(loaded.events, (Events{"self about", "self loaded "}));
    EXPECT_EQ(listened, (Events{"listener about", "listener loaded "}));
    EXPECT_TRUE(loaded.GetPresetManager().GetLastLoadedFile().IsEmpty());
    EXPECT_TRUE(loaded.GetPresetManager().GetLastUsedFile().IsEmpty());

    // An exception: the flag cleared, no "loaded", the remembered files kept.
    ThrowingState refusing;
    refusing.GetPresetManager().AddListener(&refusing);
    ASSERT_TRUE(refusing.LoadPreset(File(String(Path("first.txt"))), MessageFlag::kNotify));
    refusing.events.clear();
    refusing.refuse = true;
    try
    {
        refusing.LoadPresetFrom(saved.GetCurrentStateAsOscBundle(), MessageFlag::kNotify);
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(e.GetMessage(), String("state refused"));
    }
    EXPECT_FALSE(refusing.GetPresetManager().IsLoading());
    EXPECT_EQ(refusing.events, (Events{"self about"}));
    EXPECT_EQ(refusing.GetPresetManager().GetLastLoadedFile().GetFileName(), String("first.txt"));
}

// Leaves the "/gain" of every state it loads out, and counts what it is told of the loads.
class ArrangingState : public ThrowingState
{
public:
    void BeginLoadedState(OscBundle& state) override
    {
        ++begun;
        OscBundle kept;
        for (OscBundle::Element& element : state)
            if (element.GetMessage() == nullptr || !element.GetMessage()->PatternMatches("/gain"))
                kept.AddElement(std::move(element));
        state = std::move(kept);
    }
    void EndLoadedState() noexcept override { ++ended; }

    int begun = 0;
    int ended = 0;
};

TEST_F(OscPresets, ALoadedStateIsArrangedBeforeItRunsAndEndedHoweverTheLoadEnds)
{
    ASSERT_TRUE(saved.SavePreset(File(String(Path("state.txt")))));
    struct Case
    {
        char const* name;
        bool fromFile;
        bool refused;
    };
    for (Case const c : {Case{"file", true, false}, Case{"refused file", true, true}, Case{"bundle", false, false},
                         Case{"refused bundle", false, true}})
    {
        SCOPED_TRACE(c.name);
        ArrangingState object;
        object.refuse = c.refused;
        auto const load = [&] {
            return c.fromFile ? object.LoadPreset(File(String(Path("state.txt"))), MessageFlag::kNotify)
                              : object.LoadPresetFrom(saved.GetCurrentStateAsOscBundle(), MessageFlag::kNotify);
        };
        if (c.refused)
            EXPECT_THROW(load(), zsp::Exception);
        else
            EXPECT_TRUE(load());
        EXPECT_EQ(object.begun, 1);
        EXPECT_EQ(object.ended, 1);
        if (!c.refused)
        {
            EXPECT_EQ(object.gain, 1.0); // left out
            EXPECT_EQ(object.name, "hall");
            EXPECT_EQ(object.z, -3.0); // a nested bundle of the state
        }
    }
}

} // namespace

// Presets that load presets, in every format: what each load runs, and what it reports.
TEST_F(OscPresets, PresetsThatLoadPresets)
{
    auto const load = [&](char const* name) { return "/preset/load \"" + Path(name) + "\""; };
    auto const quoted = [&](char const* name) { return "\"" + Path(name) + "\""; };
    auto const binary = [](std::vector<std::string> const& lines) {
        OscBundle bundle;
        for (std::string const& line : lines)
            bundle.Add(PresetMessage(line));
        zsp::OscOutputStream stream;
        EXPECT_TRUE(stream.WriteBundle(bundle));
        return std::string(stream.GetData(), stream.GetDataSize());
    };
    auto const lines = [](std::vector<std::string> const& all) {
        std::string text;
        for (std::string const& line : all)
            text += line + "\n";
        return text;
    };
    // A chain of 17 presets, each setting the order to its number.
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 1; i <= 17; ++i)
        chain.emplace_back("chain" + std::to_string(i) + ".txt",
                           lines({"/order " + std::to_string(i),
                                  load(("chain" + std::to_string(i + 1) + ".txt").c_str())}));
    std::string leaves;
    for (int i = 0; i < 300; ++i)
        leaves += load("leaf.txt") + "\n";

    struct Case
    {
        char const* label;
        std::vector<std::pair<std::string, std::string>> files; // name, content
        char const* first;
        std::string refusal; // what the posted reason holds ("": nothing refused)
        std::size_t refusals;
        double gain;
        int order;
        std::string name;
    };
    std::vector<Case> const cases = {
        {"a preset that loads itself",
         {{"self.txt", lines({"/gain 2", load("self.txt"), "/order 5"})}},
         "self.txt", "preset cycle: " + quoted("self.txt") + " loads " + quoted("self.txt"), 1, 2, 5, "none"},
        {"two presets that load each other (text and coll)",
         {{"a.txt", lines({"/gain 2", load("b.coll")})}, {"b.coll", "1, /order 5;\n2, " + load("a.txt") + ";\n"}},
         "a.txt", "preset cycle: " + quoted("a.txt") + " loads " + quoted("b.coll") + " which loads " + quoted("a.txt"),
         1, 2, 5, "none"},
        {"a ring of three (text, coll, binary)",
         {{"r1.txt", lines({"/gain 2", load("r2.coll"), "/name ring"})},
          {"r2.coll", "1, " + load("r3.osc") + ";\n2, /order 5;\n"},
          {"r3.osc", binary({"/name \"three\"", load("r1.txt")})}},
         "r1.txt",
         "preset cycle: " + quoted("r1.txt") + " loads " + quoted("r2.coll") + " which loads " + quoted("r3.osc") +
             " which loads " + quoted("r1.txt"),
         1, 2, 5, "ring"},
        {"a chain one deeper than allowed", chain, "chain1.txt",
         "presets nested more than 16 deep: " + quoted("chain1.txt") + " loads " + quoted("chain2.txt") +
             " which loads ... (12 more) which loads " + quoted("chain15.txt") + " which loads " +
             quoted("chain16.txt") + " which loads " + quoted("chain17.txt"),
         1, 1, 16, "none"},
        {"a preset loaded twice is no cycle",
         {{"twice.txt", lines({load("leaf.txt"), "/order 5", load("leaf.txt")})}, {"leaf.txt", "/gain 2\n"}},
         "twice.txt", "", 0, 2, 5, "none"},
        {"more files than one load reads", {{"many.txt", leaves}, {"leaf.txt", "/gain 2\n"}}, "many.txt",
         "one preset load reads at most 256 files: " + quoted("leaf.txt") + " is one too many", 300 - 255, 2, 1,
         "none"},
        {"a missing preset", {{"lost.txt", lines({"/gain 2", load("nowhere.txt"), "/order 5"})}}, "lost.txt",
         "Could not find file " + quoted("nowhere.txt"), 1, 2, 5, "none"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (auto const& [name, content] : c.files)
            WriteText(Path(name.c_str()), content);
        PresetParameters object;
        ConsoleRecorder console(object);
        bool const result = object.LoadPreset(File(String(Path(c.first))), MessageFlag::kNotify);
        EXPECT_EQ(result, c.refusal.empty());
        std::size_t refused = 0;
        for (auto const& [kind, text] : console.posts)
        {
            EXPECT_EQ(kind, zsp::MaxConsoleNotifier::Notification::kError) << text;
            EXPECT_EQ(text.rfind("when processing \"/preset/load \"", 0), 0u) << text;
            refused += !c.refusal.empty() && text.find(". Reason: " + c.refusal) != std::string::npos;
        }
        EXPECT_EQ(refused, c.refusals) << ::testing::PrintToString(console.Texts());
        EXPECT_EQ(console.posts.size(), c.refusals);
        // What the loads around the refused one hold ran, in the order of the lines.
        EXPECT_EQ(object.gain, c.gain);
        EXPECT_EQ(object.order, c.order);
        EXPECT_EQ(object.name, c.name);
        // Only the load asked for is heard of, and the object goes on.
        EXPECT_EQ(object.events, (Events{"self about", "self loaded " + std::string(c.first)}));
        EXPECT_FALSE(object.GetPresetManager().IsLoading());
        EXPECT_TRUE(object.ProcessMessageOrBundle(PresetMessage("/gain 3"), MessageFlag::kNotify));
        EXPECT_EQ(object.gain, 3);
    }
}

// A nested load is read where the preset is: while audio runs, the queue receives the messages
// loaded, not the loads (the files are gone by the time the audio thread runs them). Under
// "/set" what it loads runs with kSilent.
TEST_F(OscPresets, NestedPresetsAreReadBeforeTheyAreQueued)
{
    WriteText(Path("outer.txt"), "/gain 2\n/set/preset/load \"" + Path("inner.coll") + "\"\n/name \"outer\"\n");
    WriteText(Path("inner.coll"), "1, /order 5;\n2, /preset/recall \"" + Path("leaf.osc") + "\";\n");
    {
        OscBundle leaf(PresetMessage("/active true"));
        zsp::OscOutputStream stream;
        ASSERT_TRUE(stream.WriteBundle(leaf));
        WriteText(Path("leaf.osc"), std::string(stream.GetData(), stream.GetDataSize()));
    }
    std::atomic<bool> audioRunning{true};
    loaded.SetMessageQueueingPolicy(new PresetSwitch(audioRunning));
    ConsoleRecorder console(loaded);
    EXPECT_TRUE(loaded.LoadPreset(File(String(Path("outer.txt"))), MessageFlag::kNotify));
    EXPECT_EQ(loaded.gain, 1); // queued
    for (char const* name : {"outer.txt", "inner.coll", "leaf.osc"})
        std::filesystem::remove(Path(name));
    std::thread audio([&] { loaded.ProcessMessageOrBundleInQueue(MessageFlag::kNotify, false); });
    audio.join();
    EXPECT_TRUE(console.posts.empty()) << ::testing::PrintToString(console.Texts());
    EXPECT_EQ(loaded.gain, 2);
    EXPECT_EQ(loaded.order, 5);
    EXPECT_TRUE(loaded.active);
    EXPECT_EQ(loaded.name, "outer");
    EXPECT_EQ(loaded.flags, (std::vector<int>{MessageFlag::kNotify, MessageFlag::kSilent, MessageFlag::kSilent,
                                              MessageFlag::kNotify}));
}
