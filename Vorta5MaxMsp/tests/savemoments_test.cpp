// When a save of vorta5.zorvoverb~ and vorta5.zorvoverb takes its state, and where a load applies,
// as a user meets it through maxhost: several saves in one burst (one message box: set, save,
// set, save) each hold the state the messages before them left, with DSP off (messages run at
// once) and on (queued for the audio thread), whatever comes after them; so do "/dump",
// "/dump/dsp/latency" and "/post/state" in a burst; a load in a burst applies in its place (its file read later on
// the main thread): what came before it is overridden, what follows applies after it. A preset never
// takes the host's sample rate or block size; and the editor's states beyond the old bounds of a
// preset load back, while the bounds hold its largest.
#include "ZorvoVerbHost.h"
#include "WavHeader.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorvoverbtest
{
namespace
{

std::string OscPadded(std::string text)
{
    text.push_back('\0');
    while (text.size() % 4 != 0)
        text.push_back('\0');
    return text;
}

void BigEndian(std::string& to, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        to.push_back(char((value >> (8 * i)) & 0xff));
}

// A binary OSC message: each argument a float32 when it reads as a number, else a string; none
// gives the type tag string ",".
std::string OscMessageBytes(std::string const& address, std::vector<std::string> const& arguments = {})
{
    std::string tags = ",", data;
    for (std::string const& argument : arguments)
    {
        char* end = nullptr;
        float const number = std::strtof(argument.c_str(), &end);
        if (!argument.empty() && end != nullptr && *end == '\0')
        {
            tags += 'f';
            std::uint32_t bits = 0;
            std::memcpy(&bits, &number, 4);
            BigEndian(data, bits, 4);
        }
        else
        {
            tags += 's';
            data += OscPadded(argument);
        }
    }
    return OscPadded(address) + OscPadded(tags) + data;
}

// A binary OSC bundle of encoded messages.
std::string OscBundleOf(std::vector<std::string> const& messages)
{
    std::string bundle = OscPadded("#bundle");
    BigEndian(bundle, 1, 8);
    for (std::string const& message : messages)
    {
        BigEndian(bundle, message.size(), 4);
        bundle += message;
    }
    return bundle;
}

// A binary OSC bundle ("FullPacket") of messages with one float32 or one string argument each.
std::string OscBundleBytes(std::vector<std::pair<std::string, std::string>> const& messages)
{
    std::vector<std::string> encoded;
    for (auto const& [address, argument] : messages)
        encoded.push_back(OscMessageBytes(address, {argument}));
    return OscBundleOf(encoded);
}

class SaveMomentsTest : public HostTest
{
protected:
    // The message of an address a saved preset holds (an ".osc" one loaded back into a new box).
    std::string saved(std::string const& name, std::string const& address = "/reverb/tr0") const
    {
        std::string text = slurp(path(name));
        if (name.size() > 4 && name.substr(name.size() - 4) == ".osc")
            text = script({"/preset/load " + path(name), ":pump", "/dump"}, {}).out;
        size_t const at = text.find(address + " ");
        if (at == std::string::npos)
            return std::string();
        size_t const end = text.find_first_of(";\n", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    std::string savedTr0(std::string const& name) const { return saved(name); }

    // The dump outlet's lines of an address, in order.
    static std::vector<std::string> dumped(std::string const& out, std::string const& address)
    {
        std::vector<std::string> found;
        for (std::string const& line : lines(out))
            if (line.rfind("outlet 1: " + address + " ", 0) == 0)
                found.push_back(line.substr(10));
        return found;
    }
    // The console lines of "/post/state" for an address, in order.
    static std::vector<std::string> posted(std::string const& out, std::string const& address)
    {
        std::vector<std::string> found;
        std::string const poster = "post vorta5.zorvoverb~: ";
        for (std::string const& line : lines(out))
            if (line.rfind(poster + address + " ", 0) == 0)
                found.push_back(line.substr(poster.size(), line.find_last_not_of(' ') + 1 - poster.size()));
        return found;
    }
};

TEST_F(SaveMomentsTest, SavesInOneBurstEachHoldTheirOwnMomentWithDspOffAndOn)
{
    struct Case
    {
        char const* label;
        std::vector<std::string> before; // what starts the burst
        std::vector<std::string> after;  // what ends the run
    };
    std::vector<Case> const cases = {
        {"DSP off: messages run at once", {}, {}},
        {"DSP on: the audio thread runs the queue up to each save", {":dsp 1", ":tick 1"}, {":tick 4"}},
        // No block after the burst: the saves are done when the box is freed.
        {"DSP on, no block after the burst", {":dsp 1"}, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<std::string> lines = c.before;
        for (std::string const& line : std::vector<std::string>{
                 "/reverb/tr0 2", "/preset/export " + path("a.txt"), "/reverb/tr0 3",
                 "/preset/export " + path("b.coll"), "/reverb/tr0 4", "/preset/save " + path("c.osc"), "/post/state",
                 "/reverb/tr0 5"})
            lines.push_back(line);
        lines.insert(lines.end(), c.after.begin(), c.after.end());
        Result const r = script(lines, {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(savedTr0("a.txt"), "/reverb/tr0 2");
        EXPECT_EQ(savedTr0("b.coll"), "/reverb/tr0 3");
        EXPECT_EQ(savedTr0("c.osc"), "/reverb/tr0 4");
        EXPECT_TRUE(contains(r.out, "post vorta5.zorvoverb~: file saved: \"" + path("a.txt") + "\"")) << r.out;
        EXPECT_EQ(posted(r.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 4"}) << r.out;

        // Loads in the same burst: each file's content applies in its place. What was set before
        // a load and the file sets is overridden, what the file leaves stays; what follows a load
        // applies after it, a save after a load holds it, and the second of two loads comes last.
        // The first load is the host method's, the second the OSC vocabulary's.
        std::ofstream(path("A.txt")) << "/reverb/tr0 6.5\n/reverb/gain -3\n";
        std::ofstream(path("B.txt")) << "/reverb/tr0 7.5\n/reverb/trh 0.25\n";
        lines = c.before;
        for (std::string const& line : std::vector<std::string>{
                 "/reverb/gain -1", "/reverb/trh 0.75", "/preset/load " + path("A.txt"),
                 "/preset/export " + path("l1.txt"), "/reverb/tr0 3", "/preset/save " + path("l2.osc"),
                 "/preset/import " + path("B.txt"), "/preset/load " + path("A.txt"),
                 "/preset/export " + path("l3.coll"), "/reverb/tr0 4", "/dump", "/dump/dsp/latency", "/post/state",
                 "/reverb/tr0 5"})
            lines.push_back(line);
        lines.insert(lines.end(), c.after.begin(), c.after.end());
        Result const loads = script(lines, {});
        ASSERT_EQ(loads.status, 0) << loads.err;
        EXPECT_EQ(saved("l1.txt"), "/reverb/tr0 6.5");
        EXPECT_EQ(saved("l1.txt", "/reverb/gain"), "/reverb/gain -3");
        EXPECT_EQ(saved("l1.txt", "/reverb/trh"), "/reverb/trh 0.75");
        EXPECT_EQ(saved("l2.osc"), "/reverb/tr0 3");
        EXPECT_EQ(saved("l3.coll"), "/reverb/tr0 6.5");
        EXPECT_EQ(saved("l3.coll", "/reverb/trh"), "/reverb/trh 0.25");
        EXPECT_EQ(dumped(loads.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 4"}) << loads.out;
        EXPECT_EQ(dumped(loads.out, "/reverb/trh"), std::vector<std::string>{"/reverb/trh 0.25"});
        EXPECT_EQ(dumped(loads.out, "/reverb/gain"), std::vector<std::string>{"/reverb/gain -3"});
        EXPECT_EQ(posted(loads.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 4"}) << loads.out;
        // The latency's reply follows the dump (whose last line is the latency too).
        std::string const tail = loads.out.substr(std::min(loads.out.find("outlet 1: /reverb/tr0 4"), loads.out.size()));
        EXPECT_EQ(dumped(tail, "/dsp/latency").size(), 2u) << loads.out;
        EXPECT_FALSE(contains(loads.out, "error")) << loads.out;
    }
}

// A "/dump" in a burst with DSP on reports the state the queued messages before it leave (once a
// block has run them), not the state before them; a save after a load holds what the load
// applied, the load being deferred to the main thread ahead of it, also from a "FullPacket".
TEST_F(SaveMomentsTest, DumpsInABurstAndSavesAfterALoadFollowTheMessageOrder)
{
    Result const dump = script({":dsp 1", "/reverb/tr0 2", "/dump", "/reverb/tr0 3", ":tick 1", ":tick 1"}, {});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dumped(dump.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 2"}) << dump.out;

    std::ofstream(path("room.txt")) << "/reverb/tr0 6.5\n";
    for (bool const dsp : {false, true})
    {
        SCOPED_TRACE(dsp ? "DSP on" : "DSP off");
        std::vector<std::string> lines = {"/preset/load " + path("room.txt"), "/preset/export " + path("after.txt"),
                                          "/reverb/tr0 9"};
        if (dsp)
        {
            lines.insert(lines.begin(), ":dsp 1");
            lines.push_back(":tick 3");
        }
        Result const r = script(lines, {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(savedTr0("after.txt"), "/reverb/tr0 6.5");

        // A load inside a "FullPacket": the packet's messages after it, and what follows the
        // packet, apply after the file's content.
        std::ofstream(path("load.osc"), std::ios::binary)
            << OscBundleBytes({{"/reverb/tr0", "2"}, {"/preset/import", path("room.txt")}, {"/reverb/trh", "0.375"}});
        lines = {":packet " + path("load.osc"), "/preset/export " + path("packet.txt"), "/reverb/tr0 9", "/dump"};
        if (dsp)
        {
            lines.insert(lines.begin(), ":dsp 1");
            lines.push_back(":tick 3");
        }
        Result const packet = script(lines, {});
        ASSERT_EQ(packet.status, 0) << packet.err;
        EXPECT_EQ(saved("packet.txt"), "/reverb/tr0 6.5");
        EXPECT_EQ(saved("packet.txt", "/reverb/trh"), "/reverb/trh 0.375");
        EXPECT_EQ(dumped(packet.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 9"}) << packet.out;
    }
}

// A load of the file that a save before it writes reads what that save wrote, in every host
// threading: the load's file is read only once the saves before it are written, however late the
// audio thread reaches their moments, with or without an earlier file of that name. Each form of
// the save (the host method, the OSC vocabulary's, an export in a "FullPacket") and of the load.
TEST_F(SaveMomentsTest, ALoadReadsWhatTheSavesBeforeItWrote)
{
    struct Threading
    {
        char const* label;
        std::vector<std::string> options, before, after;
    };
    std::vector<Threading> const threadings = {
        {"DSP off", {}, {}, {}},
        {"DSP on", {}, {":dsp 1", ":tick 1"}, {":tick 4"}},
        {"DSP on, no block after the burst", {}, {":dsp 1"}, {}},
        {"DSP on in a threaded host", {"--threaded"}, {":dsp 1", ":tick 2"}, {":tick 4", ":pump", ":tick 4"}},
        {"DSP on in a threaded host, no block after the burst", {"--threaded"}, {":dsp 1", ":tick 2"}, {}},
    };
    std::string const file = path("x.txt");
    std::ofstream(path("export.osc"), std::ios::binary) << OscBundleOf({OscMessageBytes("/preset/export", {file})});
    struct Form
    {
        char const* label;
        std::string save, load;
        bool hostMethods; // "file saved" and "file loaded" on the console
    };
    std::vector<Form> const forms = {
        {"host methods", "/preset/export " + file, "/preset/load " + file, true},
        {"the OSC vocabulary", "/preset/save " + file, "/preset/import " + file, false},
        {"an export in a FullPacket", ":packet " + path("export.osc"), "/preset/load " + file, true},
    };
    for (Threading const& t : threadings)
        for (Form const& form : forms)
            for (bool const earlier : {false, true})
            {
                SCOPED_TRACE(std::string(t.label) + ", " + form.label + (earlier ? ", over an earlier file" : ""));
                fs::remove(file);
                if (earlier)
                    std::ofstream(file) << "/reverb/tr0 1.5\n";
                std::vector<std::string> lines = t.before;
                for (std::string const& line :
                     {std::string("/reverb/tr0 2.5"), form.save, std::string("/reverb/tr0 4"), form.load,
                      std::string("/dump"), std::string("/reverb/trh 0.25"), form.save, form.load, std::string("/dump")})
                    lines.push_back(line);
                lines.insert(lines.end(), t.after.begin(), t.after.end());
                Result const r = script(lines, {}, t.options);
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_FALSE(contains(r.out, "error")) << r.out;
                EXPECT_EQ(dumped(r.out, "/reverb/tr0"), (std::vector<std::string>{"/reverb/tr0 2.5", "/reverb/tr0 2.5"}))
                    << r.out;
                EXPECT_EQ(dumped(r.out, "/reverb/trh"),
                          (std::vector<std::string>{"/reverb/trh 0.5", "/reverb/trh 0.25"}))
                    << "the second load reads the second save";
                EXPECT_EQ(savedTr0("x.txt"), "/reverb/tr0 2.5");
                if (form.hostMethods)
                {
                    // In the message order: save, load, save, load.
                    std::vector<std::string> work;
                    for (std::string const& line : HostFolderTest::lines(r.out))
                        if (line.rfind("post vorta5.zorvoverb~: file ", 0) == 0)
                            work.push_back(line.substr(24, 12));
                    EXPECT_EQ(work, (std::vector<std::string>{"file saved: ", "file loaded:", "file saved: ",
                                                              "file loaded:"}))
                        << r.out;
                }
            }
}

// "/dump" and "/dump/dsp/latency" sent as OSC messages in a "FullPacket" (a message alone, or in
// a bundle among others) answer as the host's methods do, each with the state of its place in the
// message order; an "/preset/export" there says "file saved" as the host method does. The
// reverberator with DSP off (at once) and on (queued for the audio thread), and the editor
// (which has no latency to dump).
TEST_F(SaveMomentsTest, TheWrappersMessagesInAFullPacketAnswerInTheirPlace)
{
    std::string const exported = path("packet.txt");
    std::ofstream(path("dump.osc"), std::ios::binary) << OscMessageBytes("/dump");
    std::ofstream(path("latency.osc"), std::ios::binary) << OscMessageBytes("/dump/dsp/latency");
    std::vector<std::string> burst = {OscMessageBytes("/reverb/tr0", {"3"}), OscMessageBytes("/dump"),
                                      OscMessageBytes("/dump/dsp/latency"), OscMessageBytes("/reverb/tr0", {"5"}),
                                      OscMessageBytes("/preset/export", {exported}),
                                      OscMessageBytes("/reverb/tr0", {"6"})};
    std::ofstream(path("burst.osc"), std::ios::binary) << OscBundleOf(burst);
    burst.erase(burst.begin() + 2);
    std::ofstream(path("editor.osc"), std::ios::binary) << OscBundleOf(burst);
    struct Case
    {
        char const* label;
        char const* className;
        bool dsp;
    };
    for (Case const& c : {Case{"DSP off", "vorta5.zorvoverb~", false}, Case{"DSP on", "vorta5.zorvoverb~", true},
                          Case{"the editor", "vorta5.zorvoverb", false}})
    {
        SCOPED_TRACE(c.label);
        bool const editor = std::string(c.className) == "vorta5.zorvoverb";
        std::vector<std::string> lines = {"/reverb/tr0 2", ":packet " + path("dump.osc")};
        if (!editor)
            lines.push_back(":packet " + path("latency.osc"));
        lines.insert(lines.end(), {":packet " + path(editor ? "editor.osc" : "burst.osc"), "/dump"});
        if (c.dsp)
        {
            lines.insert(lines.begin(), {":dsp 1", ":tick 1"});
            lines.push_back(":tick 4");
        }
        Result const r = HostFolderTest::script(c.className, lines, {}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "error")) << r.out;
        EXPECT_EQ(dumped(r.out, "/reverb/tr0"),
                  (std::vector<std::string>{"/reverb/tr0 2", "/reverb/tr0 3", "/reverb/tr0 6"}))
            << r.out;
        if (!editor)
        {
            // From the first dump on: each dump's last line is the latency too, and the two
            // latency replies.
            std::string const tail = r.out.substr(std::min(r.out.find("outlet 1: /reverb/tr0 2\n"), r.out.size()));
            EXPECT_EQ(dumped(tail, "/dsp/latency").size(), 5u) << r.out;
        }
        EXPECT_TRUE(contains(r.out, std::string("post ") + c.className + ": file saved: \"" + exported + "\""))
            << r.out;
        EXPECT_EQ(savedTr0("packet.txt"), "/reverb/tr0 5");
        fs::remove(exported);
    }
}

// Ctrl-C (SIGINT) or SIGTERM while a script's exports wait for the main thread: the save being
// written is completed, none of those not begun is made (no "file saved" for them) and nothing
// temporary is left, wherever the main thread writes them: DSP off (each export's state taken at
// once), DSP on with a block after each export or one block after them all, the exports that no
// block reached written while the box is freed, a threaded host whose render of its --in file
// reaches them, and the editor.
//
// So that what is written after the signal is told apart in every order: maxhost's standard
// output is a pipe of one page, which the test stops reading at the first "file saved", so that
// maxhost soon waits to write (and cannot be through its exports); it is stopped (SIGSTOP) there,
// or once its main thread waits to write a line, what it wrote until then is read, and the signal
// is sent to its main thread, which takes it before it goes on (SIGCONT), since that thread writes
// the files. A line it waited to write when the signal came is written too.
TEST_F(SaveMomentsTest, ASignalDuringQueuedExportsMakesNoneNotBegun)
{
    constexpr int kExports = 1000;
    enum class Blocks
    {
        kNone,      // DSP off, or on with no block: the exports are written when the box is freed
        kEach,      // a block after each export
        kAfterAll,  // one block after them: the first export is reached, the others freed with the box
        kRendered,  // --in and --out: the render after the script reaches them
    };
    struct Case
    {
        char const* label;
        char const* className;
        std::vector<std::string> options;
        bool dsp;
        Blocks blocks;
        int signal;
        bool whileWaitingToWrite = false; // stopped once its main thread waits to write a line
    };
    std::vector<Case> const cases = {
        {"DSP off, SIGINT", "vorta5.zorvoverb~", {}, false, Blocks::kNone, SIGINT},
        {"DSP off, SIGTERM, waiting to write", "vorta5.zorvoverb~", {}, false, Blocks::kNone, SIGTERM, true},
        {"DSP on in a threaded host, a block after each, SIGINT", "vorta5.zorvoverb~", {"--threaded"}, true,
         Blocks::kEach, SIGINT},
        {"DSP on, a block after them, SIGTERM", "vorta5.zorvoverb~", {}, true, Blocks::kAfterAll, SIGTERM},
        {"DSP on, no block: written as the box is freed, SIGINT", "vorta5.zorvoverb~", {}, true, Blocks::kNone,
         SIGINT},
        {"DSP on, no block: written as the box is freed, SIGINT, waiting to write", "vorta5.zorvoverb~", {}, true,
         Blocks::kNone, SIGINT, true},
        {"DSP on in a threaded host, no block: written as the box is freed, SIGTERM", "vorta5.zorvoverb~",
         {"--threaded"}, true, Blocks::kNone, SIGTERM},
        {"DSP on in a threaded host rendering --in to --out, SIGINT", "vorta5.zorvoverb~", {"--threaded"}, false,
         Blocks::kRendered, SIGINT},
        {"DSP on in a threaded host rendering --in to --out, SIGTERM, waiting to write", "vorta5.zorvoverb~",
         {"--threaded"}, false, Blocks::kRendered, SIGTERM, true},
        {"DSP on rendering --in to --out, SIGINT", "vorta5.zorvoverb~", {}, false, Blocks::kRendered, SIGINT},
        {"the editor, SIGINT", "vorta5.zorvoverb", {}, false, Blocks::kNone, SIGINT},
    };
    // The main thread (the process's first) waits in a write to standard output: the pipe is full.
    auto const waitsToWrite = [](pid_t pid) {
        std::ifstream call("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall");
        std::string number, fd;
        call >> number >> fd;
        return number == std::to_string(SYS_write) && fd == "0x1";
    };
    auto const countIn = [](std::string const& text, std::string const& what) {
        long count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    };
    auto const filesNow = [this](long& exports, long& temporaries) {
        exports = temporaries = 0;
        for (auto const& entry : fs::directory_iterator(dir_))
        {
            std::string const name = entry.path().filename().string();
            if (name.rfind("e", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt")
                ++exports;
            else if (name.front() == '.' && name.find('~') != std::string::npos)
                ++temporaries; // a writer's temporary, ".NAME~HHSS"
        }
    };
    // Ten seconds of silence: more blocks than exports.
    std::string const in = writeWav("in.wav", 1, std::vector<float>(480000, 0.0f));
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (auto const& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("e", 0) == 0 || entry.path().filename() == "out.wav")
                fs::remove(entry.path());
        {
            std::ofstream script(path("lines.txt"));
            if (c.dsp)
                script << ":dsp 1\n";
            if (c.blocks == Blocks::kEach)
                script << ":tick 1\n";
            for (int k = 1; k <= kExports; ++k)
            {
                script << "/preset/export e" << k << ".txt\n";
                if (c.blocks == Blocks::kEach)
                    script << ":tick 1\n";
            }
            if (c.blocks == Blocks::kAfterAll)
                script << ":tick 1\n";
        }
        std::vector<std::string> args = c.options;
        if (c.blocks == Blocks::kRendered)
            args.insert(args.end(), {"--in", in, "--out", path("out.wav")});
        args.insert(args.end(), {"-f", path("lines.txt"), c.className});
        std::string const errFile = path("stderr.txt");
        maxhosttest::PipedMaxhost const run = maxhosttest::spawnPipedMaxhost(args, dir_.string(), errFile);
        ASSERT_GT(run.pid, 0);
        pid_t const pid = run.pid;
        std::string before;
        maxhosttest::readPipeUntil(run.out, before, "file saved");
        ASSERT_NE(before.find("file saved"), std::string::npos) << before;
        if (c.whileWaitingToWrite)
        {
            // It has far more to write than the pipe takes.
            int polls = 0;
            while (!waitsToWrite(pid) && ++polls < 6000)
                ::usleep(10000);
            ASSERT_TRUE(waitsToWrite(pid)) << "its main thread never waited to write";
        }
        // Stopped: what it wrote until now is all there is to read.
        ::kill(pid, SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        ::fcntl(run.out, F_SETFL, O_NONBLOCK);
        maxhosttest::readPipeUntil(run.out, before);
        ::fcntl(run.out, F_SETFL, 0);
        long exportsBefore = 0, temporariesBefore = 0;
        filesNow(exportsBefore, temporariesBefore);
        // The render's hidden temporary beside out.wav: the bytes written to it until now.
        std::uintmax_t renderedBytes = 0;
        for (auto const& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind(".out.wav", 0) == 0)
                renderedBytes = std::max(renderedBytes, fs::file_size(entry.path()));
        // To the main thread (the process's first), which takes it as it wakes, before anything else.
        ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, c.signal), 0);
        ::kill(pid, SIGCONT);
        std::string after;
        maxhosttest::readPipeUntil(run.out, after);
        ::close(run.out);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        std::string const err = slurp(errFile);
        EXPECT_TRUE(contains(err, "maxhost: interrupted after ")) << err;
        long exportsAfter = 0, temporariesAfter = 0;
        filesNow(exportsAfter, temporariesAfter);
        // At most the one being written when it stopped.
        EXPECT_LE(exportsAfter - exportsBefore, 1) << exportsBefore << " then " << exportsAfter;
        EXPECT_LE(countIn(after, "file saved"), 1) << after.substr(0, 2000);
        EXPECT_EQ(countIn(before + after, "file saved"), exportsAfter);
        EXPECT_LT(exportsAfter, kExports);
        // Those made are the first ones, each whole (the state did not change between them); none
        // of the others: the exports made and those not made are the exports queued.
        std::string const first = slurp(path("e1.txt"));
        EXPECT_FALSE(first.empty());
        for (int k = 1; k <= kExports; ++k)
        {
            std::string const name = "e" + std::to_string(k) + ".txt";
            if (k <= exportsAfter)
                EXPECT_EQ(slurp(path(name)), first) << name;
            else
                EXPECT_FALSE(fs::exists(path(name))) << name;
        }
        EXPECT_EQ(temporariesAfter, 0);
        EXPECT_FALSE(contains(before + after, "error")) << (before + after).substr(0, 2000);
        if (c.blocks == Blocks::kRendered)
        {
            // The render completed over the frames it made, which standard error counts.
            auto const [frames, channels] = expectStoppedRenderWhole(err);
            ASSERT_GT(channels, 0);
            EXPECT_LE(frames, 480000);
            // After the signal, at most the blocks the audio thread had been handed beyond what was
            // written: 1024 blocks of 64 frames.
            long long const written =
                renderedBytes > maxhost::wav::kHeaderBytes
                    ? static_cast<long long>((renderedBytes - maxhost::wav::kHeaderBytes) / (4u * unsigned(channels)))
                    : 0;
            EXPECT_LE(frames - written, 1024 * 64) << written << " frames written when it stopped";
        }
    }
}

// The editor: messages on the main thread run at once, the exports' files are written later on
// the main thread; each holds its moment, and so does its "/dump".
TEST_F(SaveMomentsTest, TheEditorsSavesInABurstEachHoldTheirOwnMoment)
{
    Result const r = HostFolderTest::script("vorta5.zorvoverb",
                                            {"/reverb/tr0 2", "/preset/export " + path("e1.txt"), "/reverb/tr0 3",
                                             "/preset/export " + path("e2.coll"), "/reverb/tr0 4", "/dump",
                                             "/reverb/tr0 5"},
                                            {}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(savedTr0("e1.txt"), "/reverb/tr0 2");
    std::string const coll = slurp(path("e2.coll"));
    EXPECT_TRUE(contains(coll, ", /reverb/tr0 3;")) << coll;
    EXPECT_TRUE(contains(r.out, "outlet 1: /reverb/tr0 4\n")) << r.out;

    // After a load (deferred to the main thread), an export holds what the load applied.
    std::ofstream(path("room.txt")) << "/reverb/tr0 6.5\n";
    Result const loaded = HostFolderTest::script(
        "vorta5.zorvoverb", {"/preset/load " + path("room.txt"), "/preset/export " + path("e3.txt"), "/reverb/tr0 9"},
        {}, {});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(savedTr0("e3.txt"), "/reverb/tr0 6.5");

    // Loads in a burst, each in its place: set then load, load then set, two loads, a save and
    // a dump after them.
    std::ofstream(path("other.txt")) << "/reverb/tr0 7.5\n/reverb/trh 0.25\n";
    Result const burst = HostFolderTest::script(
        "vorta5.zorvoverb",
        {"/reverb/tr0 2", "/reverb/trh 0.75", "/preset/load " + path("room.txt"), "/preset/export " + path("e4.txt"),
         "/reverb/tr0 3", "/preset/export " + path("e5.txt"), "/preset/load " + path("other.txt"),
         "/preset/load " + path("room.txt"), "/preset/export " + path("e6.txt"), "/reverb/tr0 4", "/dump",
         "/reverb/tr0 5"},
        {}, {});
    ASSERT_EQ(burst.status, 0) << burst.err;
    EXPECT_EQ(savedTr0("e4.txt"), "/reverb/tr0 6.5");
    EXPECT_EQ(saved("e4.txt", "/reverb/trh"), "/reverb/trh 0.75");
    EXPECT_EQ(savedTr0("e5.txt"), "/reverb/tr0 3");
    EXPECT_EQ(savedTr0("e6.txt"), "/reverb/tr0 6.5");
    EXPECT_EQ(saved("e6.txt", "/reverb/trh"), "/reverb/trh 0.25");
    EXPECT_EQ(dumped(burst.out, "/reverb/tr0"), std::vector<std::string>{"/reverb/tr0 4"}) << burst.out;
}

// A preset saved at 48 kHz with 512-frame blocks, loaded into a box that runs at 44.1 kHz with
// 64-frame blocks: the rate and block size lines are skipped with one note naming what stays, the
// box goes on at the host's settings (its dump says so) and sounds as the same preset without
// those lines does; loaded where they agree, nothing is said.
TEST_F(SaveMomentsTest, APresetNeverTakesTheHostsRateOrBlockSize)
{
    Result const saved = script({":dsp 1", "/reverb/tr0 3.5", "/source/1/aed 40 0 2", ":tick 2",
                                 "/preset/export " + path("at48.txt"), ":tick 2"},
                                {"@speakers", "4"}, {"--sr", "48000", "--vs", "512"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::string const preset = slurp(path("at48.txt"));
    ASSERT_TRUE(contains(preset, "/dsp/samplerate 48000\n")) << preset;
    ASSERT_TRUE(contains(preset, "/dsp/buffersize 512\n")) << preset;
    {
        std::ofstream without(path("without.txt"));
        std::istringstream lines(preset);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("/dsp/samplerate", 0) != 0 && line.rfind("/dsp/buffersize", 0) != 0)
                without << line << "\n";
    }
    std::string const note = "post vorta5.zorvoverb~: \"" + path("at48.txt") +
                             "\": \"/dsp/samplerate 48000\" skipped, the host's sample rate 44100 Hz kept; "
                             "\"/dsp/buffersize 512\" skipped, the host's block size 64 kept \n";
    // Loaded with DSP off: the dump after it.
    Result const off = script({"/preset/load " + path("at48.txt"), ":pump", "/dump"}, {"@speakers", "4"},
                              {"--sr", "44100"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(contains(off.out, note)) << off.out;
    EXPECT_TRUE(contains(off.out, "outlet 4: /dsp/samplerate 44100\n")) << off.out;
    EXPECT_TRUE(contains(off.out, "outlet 4: /dsp/buffersize 64\n")) << off.out;
    EXPECT_TRUE(contains(off.out, "outlet 4: /reverb/tr0 3.5\n")) << off.out;
    EXPECT_FALSE(contains(off.out, "error")) << off.out;

    // Loaded while DSP runs (an input sound switches it on first): the sound is that of the
    // preset without the host's lines, sample for sample.
    std::vector<float> input(44100 / 2, 0.0f);
    input[1000] = 1.0f;
    std::string const in = writeWav("click.wav", 1, input, 44100.0);
    auto render = [&](std::string const& name) {
        Result const r = script({"/preset/load " + path(name), ":pump", ":tick 1", "/dump", ":seconds 0.5"},
                                {"@speakers", "4"}, {"--in", in, "--out", path("out.wav")});
        EXPECT_EQ(r.status, 0) << r.err;
        int channels = 0;
        return std::make_pair(r.out, readWav("out.wav", channels));
    };
    auto const reference = render("without.txt");
    EXPECT_FALSE(contains(reference.first, "skipped")) << reference.first;
    auto const loaded = render("at48.txt");
    EXPECT_TRUE(contains(loaded.first, note)) << loaded.first;
    EXPECT_TRUE(contains(loaded.first, "outlet 4: /dsp/samplerate 44100\n")) << loaded.first;
    EXPECT_TRUE(contains(loaded.first, "outlet 4: /dsp/buffersize 64\n")) << loaded.first;
    EXPECT_FALSE(contains(loaded.first, "error")) << loaded.first;
    ASSERT_FALSE(loaded.second.empty());
    EXPECT_TRUE(loaded.second == reference.second) << "the box sounds as the preset without the host's lines";
    // Saved and loaded at the same settings: the lines agree and nothing is said.
    Result const same = script({"/preset/export " + path("here.txt"), ":pump", "/preset/load " + path("here.txt")},
                               {"@speakers", "4"}, {"--sr", "44100"});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_FALSE(contains(same.out, "skipped")) << same.out;
}

// The editor's state beyond the old bound of a load (4096 messages): anchors, multi-channel
// elements and areas with their vertices, saved in each form, loaded into a new box and saved
// again, give the same file.
TEST_F(SaveMomentsTest, TheEditorsLargeStatesLoadBackInEveryForm)
{
    std::vector<std::string> lines = {"/viewer/anchor/number 300", "/viewer/multi/number 2",
                                      "/viewer/multi/*/channel/number 64", "/viewer/area/number 4",
                                      "/viewer/area/*/vertex/number 64"};
    for (char const* form : {"big.txt", "big.osc", "big.coll"})
        lines.push_back("/preset/export " + path(form));
    Result const saved = HostFolderTest::script("vorta5.zorvoverb", lines, {}, {});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // (The window's rendering engine is not a scene setting, and does not come back: left out.)
    auto const scene = [](std::string text) {
        return std::regex_replace(text, std::regex("/window/rendering/engine [^\n]*"), "");
    };
    std::string const original = scene(slurp(path("big.txt")));
    EXPECT_GT(std::count(original.begin(), original.end(), '\n'), 4096); // beyond the old bound of a load
    for (char const* form : {"big.txt", "big.osc", "big.coll"})
    {
        SCOPED_TRACE(form);
        Result const r = HostFolderTest::script(
            "vorta5.zorvoverb", {"/preset/load " + path(form), ":pump", "/preset/export " + path("again.txt")}, {}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "error")) << r.out.substr(0, 2000);
        EXPECT_TRUE(scene(slurp(path("again.txt"))) == original);
    }
}

// The bounds of a preset hold the editor's largest state: each element kind's messages and
// bytes, as the editor writes them, times its largest count (the count it refuses beyond), in
// each form, within what a load takes (4 Mi messages, 256 MiB); the element numbers of the
// largest counts are counted as five digits each, the line numbers of a coll as seven.
TEST_F(SaveMomentsTest, ThePresetBoundsHoldTheEditorsLargestState)
{
    struct Kind
    {
        std::string count;  // the state's count messages of the kind (a pattern; their numbers added)
        std::string grow;   // a message that adds some
        std::string refuse; // a count beyond its largest, refused naming the largest ("": see below)
        int within;         // the kind whose every element holds its largest count of these (-1: none)
    };
    std::vector<Kind> const kinds = {
        {"/viewer/source/number", "/viewer/source/number 4", "/viewer/source/number 100000", -1},
        {"/viewer/stereo/number", "/viewer/stereo/number 3", "/viewer/stereo/number 100000", -1},
        {"/viewer/speaker/number", "/viewer/speaker/number 5", "/viewer/speaker/number 100000", -1},
        {"/viewer/subwoofer/number", "/viewer/subwoofer/number 3", "/viewer/subwoofer/number 100000", -1},
        {"/viewer/phone/number", "/viewer/phone/number 3", "/viewer/phone/number 100000", -1},
        {"/viewer/microphone/number", "/viewer/microphone/number 3", "/viewer/microphone/number 100000", -1},
        {"/viewer/hoa/number", "/viewer/hoa/number 3", "/viewer/hoa/number 100000", -1},
        {"/viewer/anchor/number", "/viewer/anchor/number 3", "/viewer/anchor/number 100000", -1},
        {"/viewer/eigenmike/number", "/viewer/eigenmike/number 3", "/viewer/eigenmike/number 100000", -1},
        {"/viewer/area/number", "/viewer/area/number 3", "/viewer/area/number 100000", -1},
        {"/viewer/area/[0-9]+/vertex/number", "/viewer/area/*/vertex/number 4", "/viewer/area/1/vertex/number 100000",
         9},
        {"/viewer/multi/number", "/viewer/multi/number 3", "/viewer/multi/number 100000", -1},
        // (a channel count beyond 256 is held at 256 without a word: the state shows it)
        {"/viewer/multi/[0-9]+/channel/number", "/viewer/multi/*/channel/number 4", "", 11},
    };
    std::vector<std::string> lines;
    auto const save = [&](size_t step) {
        for (char const* form : {".txt", ".osc", ".coll"})
            lines.push_back("/preset/export " + path("s" + std::to_string(step) + form));
    };
    save(0);
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        if (!kinds[k].refuse.empty())
            lines.push_back(kinds[k].refuse);
        lines.push_back(kinds[k].grow);
        save(k + 1);
    }
    lines.push_back("/viewer/multi/1/channel/number 100000");
    lines.push_back("/dump");
    Result const r = HostFolderTest::script("vorta5.zorvoverb", lines, {}, {});
    ASSERT_EQ(r.status, 0) << r.err;

    auto const text = [this](size_t step) { return slurp(path("s" + std::to_string(step) + ".txt")); };
    auto const messages = [&](size_t step) {
        std::string const t = text(step);
        return double(std::count(t.begin(), t.end(), '\n') + 1);
    };
    auto const bytes = [this](size_t step, std::string const& form) {
        return double(fs::file_size(path("s" + std::to_string(step) + form)));
    };
    auto const elements = [&](size_t step, std::string const& count) {
        std::regex const line("(^|\n)" + count + " ([0-9]+)");
        std::string const t = text(step);
        double sum = 0;
        for (std::sregex_iterator it(t.begin(), t.end(), line), end; it != end; ++it)
            sum += std::stod((*it)[2]);
        return sum;
    };
    std::vector<double> largest;
    for (Kind const& kind : kinds)
    {
        if (kind.refuse.empty())
        {
            EXPECT_TRUE(contains(r.out, "outlet 1: /viewer/multi/1/channel/number 256\n")) << "channels";
            largest.push_back(256);
            continue;
        }
        std::string const refused = "\"" + kind.refuse + "\". Reason: too many elements. max number is ";
        size_t const at = r.out.find(refused);
        ASSERT_NE(at, std::string::npos) << kind.refuse;
        largest.push_back(std::stod(r.out.substr(at + refused.size())));
    }
    double total = messages(0);
    std::map<std::string, double> formBytes{{".txt", 0}, {".osc", 0}, {".coll", 0}};
    for (auto& [form, sum] : formBytes)
        sum = bytes(0, form);
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        double const added = elements(k + 1, kinds[k].count) - elements(k, kinds[k].count);
        ASSERT_GT(added, 0) << kinds[k].grow;
        double const count = kinds[k].within < 0 ? largest[k] : largest[k] * largest[size_t(kinds[k].within)];
        double const perElement = (messages(k + 1) - messages(k)) / added;
        total += perElement * count;
        for (auto& [form, sum] : formBytes)
            sum += ((bytes(k + 1, form) - bytes(k, form)) / added + perElement * (form == ".coll" ? 16 : 8)) * count;
    }
    std::printf("the editor's largest state: %.0f messages, %.0f MB as text, %.0f MB as .osc, %.0f MB as .coll\n",
                total, formBytes[".txt"] / 1e6, formBytes[".osc"] / 1e6, formBytes[".coll"] / 1e6);
    EXPECT_GT(total, 2.0e6); // what the bounds are sized from
    EXPECT_LT(total, double(4ul << 20));
    for (auto const& [form, sum] : formBytes)
        EXPECT_LT(sum, double(256ul << 20)) << form;
}

} // namespace
} // namespace zorvoverbtest
