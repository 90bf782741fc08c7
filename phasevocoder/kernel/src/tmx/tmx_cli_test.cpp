// build/bin/tmx as a user runs it: its output, its error texts and its exit statuses.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OutsideFileCases.h"
#include "testsupport/tempfile.h"

namespace {

struct Result {
    int status = -1;
    std::string out;  // standard output and error together
};

Result runTmx(const std::string& args) {
    const std::string command = std::string(ZORVO_BINARY_DIR) + "/bin/tmx " + args + " 2>&1";
    Result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(TmxCommand, HelpVersionAndErrors) {
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"", 0, "usage: tmx [options] [output]"},
        {"-h", 0, "Help on one subject"},
        {"-hp", 0, "-D<factor>: time dilation"},
        {"-hAhtml", 0, "[REF \"tmxhelpAnalyse.html#-Afft\">(see details)]"},
        {"-v", 0, "version : 2.99.122"},
        {"-bogus", 255, "unknown option : -bogus"},
        {"-N", 255, "option -N is missing its value"},
        {"-M nan --", 214, ""},
        {"-Imem -M1024 -R48000 -numC -3 --", 255, "the channel count (-numC) must not be negative"},
        {"-Imem -M1024 -R48000 -Afft -Z --", 0, "processing..."},
        {"-Imem -M1024 -R48000 -Fclip f.txt --", 255, "clipping filter is not available"},
        {"-Imem -M1024 -R48000 out.aiff", 214, ""},
        {"-Imem -M1024 -R48000 --", 0, "processing..."},
    };
    for (const Case& c : cases) {
        const Result r = runTmx(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(TmxCommand, LogFileReceivesTheMessages) {
    pvtest::TempFile log("");
    const Result r = runTmx(std::string("-logfile ") + log.c_str() + " -bogus");
    EXPECT_EQ(r.status, 255);
    std::ifstream in(log.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("unknown option : -bogus"), std::string::npos) << text.str() << "\n---\n" << r.out;
}

// A message file that opens but takes nothing (a full disk): its messages, and the reason, go to
// the standard error stream instead of nowhere; the run ends as it would have.
TEST(TmxCommand, LogFileThatTakesNothingPassesItsMessagesToStandardError) {
    std::ifstream full("/dev/full");
    if (!full) GTEST_SKIP() << "no /dev/full";
    const Result r = runTmx("-logfile /dev/full -v");
    EXPECT_EQ(r.status, 214) << r.out;
    const std::size_t reason =
        r.out.find("cannot write messages to \"/dev/full\" (No space left on device), writing them to \"stderr\"\n");
    ASSERT_NE(reason, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ica-num-num  module not available!", reason), std::string::npos) << r.out;
}

// Bad input a user tries on the command line: every refusal names the option, the range or the
// place and its fault in plain words (never a catalogue key or two texts run together), with the
// parameter-error status; the rates at the ends of the range run.
TEST(TmxCommand, BadRatesLogFilesAndWindowsAreRefusedInPlainWords) {
    std::string folder = (std::filesystem::temp_directory_path() / "tmx-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string fifo = folder + "/messages.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string range = "option %s accepts values from 1 to 768000, not ";
    auto rangeText = [&](const char* option, const char* value) {
        std::string t = range;
        t.replace(t.find("%s"), 2, option);
        return t + value;
    };
    struct Case {
        std::string args;
        int status;
        std::string text;
    } cases[] = {
        {"-Imem -M1024 -R1e12 --", 255, rangeText("-R", "1e+12")},
        {"-Imem -M1024 -R768001 --", 255, rangeText("-R", "768001")},
        {"-Imem -M1024 -R1e400 --", 255, rangeText("-R", "1.79769e+308")},
        {"-Imem -M1024 -R48000 -r1e12 --", 255, rangeText("-r", "1e+12")},
        {"-Imem -M1024 -R0 --", 255, "option -R is missing its value"},
        {"-Imem -M1024 -R-48000 --", 255, "option -R is missing its value"},
        {"-Imem -M1024 -Rnan --", 255, "option -R is missing its value"},
        {"-Imem -M1024 -R --", 255, "option -R is missing its value"},
        {"-Imem -M1024 -R768000 --", 0, "processing..."},
        {"-Imem -M1024 -R1 --", 0, "processing..."},
        {"-logfile /nonexistent-folder/tmx.log -Imem -M1024 -R48000 --", 0,
         "cannot open \"/nonexistent-folder/tmx.log\" for messages, still writing to \"stderr\""},
        // A named pipe that nothing reads is not waited on.
        {"-logfile " + fifo + " -Imem -M1024 -R48000 --", 0,
         "cannot open \"" + fifo + "\" for messages, still writing to \"stderr\""},
        {"-logfile -Imem -M1024 -R48000 --", 255, "-logfile needs a file name that does not begin with \"-\""},
        {"-Imem -M1 -R48000 --", 255, "Globals::initWindows: window size of less then a sample requested"},
        {"-Imem -M1024 --", 255, "Canal_Num_Mem::Canal_Num_Mem: the input needs a sample rate above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = runTmx(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
        for (const char* raw : {"general:changerrfile", "leccmd:logfile", "leccmd:parameter", "initWindowswindow",
                                "Canal_Num_Memthe"})
            EXPECT_EQ(r.out.find(raw), std::string::npos) << raw << "\n" << r.out;
    }
    std::filesystem::remove_all(folder);
}

// Every file tmx reads by name (a break-point file such as "-trans", the beat times of
// "-td_beatpos") refuses the neighbours of a real file name in the kernel's parameter-error exit,
// with one line that names the file and its fault, within a memory limit and without waiting (a
// fifo without a writer would block the start forever: the test's time-out catches that).
TEST(TmxCommand, OutsideFilesThatAreNoRegularFileWithinTheLimitAreRefused) {
    std::string folder = (std::filesystem::temp_directory_path() / "tmx-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    struct Reader {
        std::vector<std::string> options;  // the file's path follows them
        std::string name;
        std::string lead;  // what the refusal line says before the gate's words
    };
    const std::vector<std::string> start{"-Imem", "-M1024", "-R48000"};
    for (const Reader& reader : {Reader{{"-trans"}, "glide.bpf", ""},
                                 Reader{{"-Afft", "-OT", "-td_beatpos"}, "beats.txt",
                                        "cannot read the break-point file \"%\" of parameter -1: "}}) {
        const std::filesystem::path dir = std::filesystem::path(folder) / reader.name;
        std::filesystem::create_directory(dir);
        std::vector<maxhosttest::OutsideFileCase> cases =
            maxhosttest::makeOutsideFileCases(dir, reader.name, outside::formats::BreakPoints.maxBytes);
        cases.push_back({"the device itself", "/dev/zero", "is a character device, not a file"});
        for (const maxhosttest::OutsideFileCase& c : cases) {
            SCOPED_TRACE(reader.name + ": " + c.label);
            std::vector<std::string> args = start;
            args.insert(args.end(), reader.options.begin(), reader.options.end());
            args.insert(args.end(), {c.path, "--"});
            const maxhosttest::Result r = maxhosttest::runWithin(dir, ZORVO_BINARY_DIR "/bin/tmx", args, 512);
            std::string lead = reader.lead;
            if (const std::size_t at = lead.find('%'); at != std::string::npos) lead.replace(at, 1, c.path);
            const std::string line = lead + "\"" + c.path + "\" " + c.fault;
            EXPECT_EQ(r.status, 214) << r.out << r.err;
            std::istringstream err(r.err);
            int naming = 0, refusing = 0;
            for (std::string text; std::getline(err, text);) {
                naming += text.find("\"" + c.path + "\"") != std::string::npos;
                refusing += text.rfind(line, 0) == 0;
            }
            EXPECT_EQ(naming, 1) << r.err;
            EXPECT_EQ(refusing, 1) << line << "\n" << r.err;
        }
    }
    std::filesystem::remove_all(folder);
}

// A break-point line is read as the numbers its first two words begin with, and stored files may
// rely on it: the reading stays, and one warning per file names the first line with text beyond
// its numbers, that text and how many more lines hold some. What was read shows in the stretch
// that a step too long for it is refused with (a transposition of c cents at the last point is a
// stretch of 2^(c / 1200)). An editor's byte order mark and carriage returns are read past; the
// text of a line that cannot be read is quoted with its unprintable bytes escaped, cut short.
TEST(TmxCommand, BreakPointLinesAreReadAsTheirLeadingNumbersWithOneWarningPerFile) {
    const std::string rule = " (a line is read as the numbers its first two words begin with, the time and the value)";
    struct Case {
        std::string content;
        std::string warning;  // after the file's name; empty: none
        std::string stretch;  // the stretch the step is refused at; empty: the file is refused
        std::string refusal = {};
    } cases[] = {
        {"0 0\n1 7oo\n", ", line 2: \"oo\" skipped" + rule, "1.00405"},
        {"0 0\n1 350,75\n", ", line 2: \",75\" skipped" + rule, "1.22405"},
        {"0 0\n1 350;75\n", ", line 2: \";75\" skipped" + rule, "1.22405"},
        {"0 0\n1 350abc\n", ", line 2: \"abc\" skipped" + rule, "1.22405"},
        {"0 0\n1 350 75\n", ", line 2: \"75\" skipped" + rule, "1.22405"},
        {"# a comment\n\n0 0x 1\r\n1 350 75\n2 350\n",
         ", line 3: \"x 1\" skipped, and text on 1 more lines" + rule, "1.22405"},
        {"0 0\n1 350\n", "", "1.22405"},
        {"\xEF\xBB\xBF" "0 0\r\n1 350\r\n", "", "1.22405"},
        {"\xEF\xBB\xBF", "", "", "the break-point file holds no point"},
        {"\x01\x02zz\xFF\n", "", "", "not a finite number where one is expected: \"\\x01\\x02zz\\xFF\"\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "0 0\n", "", "", "not a finite number where one is expected: \"\\xEF\\xBB\\xBF0 0\""},
        {std::string(100, '\x80'), "", "", "not a finite number where one is expected: \"" +
                                               [] { std::string s; for (int i = 0; i < 15; ++i) s += "\\x80"; return s; }() + "...\""},
    };
    for (const Case& c : cases) {
        pvtest::TempFile file(c.content, ".bpf");
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        const Result r = runTmx("-Imem 1024 -M1024 -I1023 -R48000 -Afft -Z -trans " + std::string(file.c_str()) + " --");
        const std::string warning = "*** WARNING: \"" + std::string(file.c_str()) + "\"";
        std::size_t warnings = 0;
        for (std::size_t at = r.out.find("*** WARNING"); at != std::string::npos; at = r.out.find("*** WARNING", at + 1))
            ++warnings;
        if (c.warning.empty()) {
            EXPECT_EQ(warnings, 0u) << r.out;
        } else {
            EXPECT_EQ(warnings, 1u) << r.out;
            EXPECT_NE(r.out.find(warning + c.warning + "\n"), std::string::npos) << r.out;
        }
        if (!c.stretch.empty()) {
            EXPECT_EQ(r.status, 255) << r.out;
            EXPECT_NE(r.out.find("at a stretch of " + c.stretch + ":"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.status, 214) << r.out;
            EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
        }
    }
    // The reader of run-time parameters ("-td_ampfac" takes a break-point file too), whose lines
    // of no numbers are skipped, tells them alike.
    pvtest::TempFile factors("0 1\n1 7oo\ngarbage\n", ".bpf");
    const Result r = runTmx("-Imem 1024 -M1024 -I64 -R48000 -Afft -Z -td_ampfac " + std::string(factors.c_str()) + " --");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("*** WARNING: \"" + std::string(factors.c_str()) +
                         "\", line 2: \"oo\" skipped, and text on 1 more lines" + rule + "\n"),
              std::string::npos)
        << r.out;
}

// Refusals name what the user gave: the transposition of a stretch beyond any number, the option
// that asked for the data output synthesis cannot write.
TEST(TmxCommand, RefusalsNameTheValuesAndOptionsGiven) {
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"-Imem 1024 -M1024 -I64 -R48000 -Afft -Z -trans 1e308 --", 255,
         "a transposition of up to 1e+308 cents at a dilation of up to 1 is a stretch beyond any number"},
        {"-Imem 1024 -M1024 -R48000 -Afft -Z -trans 1e308 --", 255,
         "a transposition of up to 1e+308 cents at a dilation of up to 1 is a stretch beyond any number"},
        {"-Imem 1024 -M1024 -I64 -R48000 -Afft -Z -trans -1e308 --", 214,
         "the transpositions -1e+308 to -1e+308 cents lie beyond twelve octaves"},
        {"-Imem 1024 -M1024 -I64 -R48000 -Z -Af0 'fm 5000 fM 10' --", 255,
         "-Af0 asks for a data output, but synthesis (-Z) writes sound"},
        {"-Imem 1024 -M1024 -I64 -R48000 -Z -Atenv --", 255, "-Atenv asks for a data output, but synthesis (-Z) writes sound"},
        {"-Imem 1024 -M1024 -I64 -R48000 -Afft -OM1 -Z --", 255, "-OM1 asks for a data output, but synthesis (-Z) writes sound"},
    };
    for (const Case& c : cases) {
        const Result r = runTmx(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("(-O)"), std::string::npos) << c.args << "\n" << r.out;
    }
}
