/*
 * Checks the catalogue from parsing single strings up to full loads, and then the printers and
 * fatal exits. Parser tests feed text through an in-memory file; load tests build or pick a
 * folder, point TMXADMIN at it or unset it, and compare lookups and captured output. The catalogue
 * is process-wide and loads once, so the tests that depend on its state run inside
 * PV_IN_FRESH_PROCESS. Captured output is drained before a check, so that earlier messages do not
 * count.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "testsupport/capture.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using tmx_internal::CatalogueEntries;
namespace fs = std::filesystem;

namespace {

// Opens the string read-only, so the const_cast leads to no write. The parser leaves closing to
// its caller, hence the close on both the normal and the throwing path. The file name passed here
// reappears in the expected error texts.
CatalogueEntries parse(const std::string& content) {
    CatalogueEntries entries;
    FILE* f = fmemopen(const_cast<char*>(content.data()), content.size(), "r");
    try {
        tmx_internal::parseCatalogueFile(f, "/english.messages/tmx2.99/tmxTest.english.msg", entries);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    std::fclose(f);
    return entries;
}

// Returns the text of the fatal error after checking its code and type. The fallback string
// differs from the expected texts, so an input that parses cleanly fails the comparison visibly.
std::string dieText(const std::string& content) {
    try {
        parse(content);
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(e.getCode(), -42);
        EXPECT_EQ(e.getType(), tmx_2_99_122::eKernelExit);
        return e.what();
    }
    return "(no error)";
}

const std::string kBinDir = std::string(ZORVO_BINARY_DIR) + "/bin";

// A catalogue folder below a fresh temporary folder, for TMXADMIN.
fs::path writeAdminCatalogue(const std::string& area, const std::string& content) {
    // The root depends on the process id alone, so repeated calls in one process write to the same
    // tree; the caller removes it.
    const fs::path root = fs::temp_directory_path() / ("pvkernel-admin-" + std::to_string(::getpid()));
    const fs::path dir = root / "english.messages" / "tmx2.99";
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it.
    std::ofstream(dir / ("tmx" + area + ".english.msg")) << content;
    return root;
}

}  // namespace

// In the escapes case the file holds a\~b\x\n\t\\~ and the parser keeps "a", "~", "b", "x", a
// newline, a tab and one backslash; the last "~" ends the text. The three unfinished inputs lose
// just their last entry and raise no error. Blanks before a text are dropped, those before its "~"
// are kept.
TEST(CatalogueParser, EntriesEscapesAndWhiteSpace) {
    using E = CatalogueEntries;
    struct Case {
        const char* name;
        std::string content;
        E expected;
    } cases[] = {
        {"plain", "leccmd:unknownflag = unknown option %s ~", {{"leccmd:unknownflag", "unknown option %s "}}},
        {"no blanks", "a =text~", {{"a", "text"}}},
        {"escapes", "k = a\\~b\\x\\n\\t\\\\~", {{"k", "a~bx\n\t\\"}}},
        {"multi-line", "\n\r\tk\n=\n  line one\nline two~", {{"k", "line one\nline two"}}},
        {"end inside a text", "a = one~ b = two", {{"a", "one"}}},
        {"key without = at the end", "a = one~ b", {{"a", "one"}}},
        {"escape at the end", "a = one~ b = x\\", {{"a", "one"}}},
        {"duplicates kept in order", "a = 1~ a = 2~", {{"a", "1"}, {"a", "2"}}},
        {"empty file", "", {}},
        {"key with equals inside", "a=b = c~", {{"a=b", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.content), c.expected);
    }
}

// A blank after the key makes the difference: "a = one~ b" drops b quietly, while "b  " has ended
// the key and must still find "=". The second input ends after "=" while the parser looks for the
// start of a text.
TEST(CatalogueParser, MalformedFilesEndWithMessageDie) {
    EXPECT_EQ(dieText("a = one~ b  "), "ERROR: prematurely found end of file when loading in the message file.\n");
    EXPECT_EQ(dieText("b =  \n"), "ERROR: prematurely found end of file when loading in the message file.\n");
    // A key glued to its "=" swallows it and the text up to the next blank.
    EXPECT_EQ(dieText("leccmd:x= some text~"),
              "Expected '=' delimeter after variable name \"leccmd:x=\" when loading the message file "
              "</english.messages/tmx2.99/tmxTest.english.msg>.\n");
}

// 1500 characters of key become 1023 and 40000 of text become 32767. Two entries still come out,
// which shows that the excess was read past and did not spill into the next entry.
TEST(CatalogueParser, OverlongKeysAndTextsAreCutWithOneWarning) {
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    const std::string longKey(1500, 'k');
    const std::string longText(40000, 't');
    const CatalogueEntries entries = parse(longKey + " = short~ key = " + longText + "~");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, longKey.substr(0, 1023));
    EXPECT_EQ(entries[1].second.size(), 32767u);
    const std::string out = pvtest::takeCaptured();
    EXPECT_NE(out.find("key cut to 1023"), std::string::npos);
    EXPECT_NE(out.find("text cut to 32767"), std::string::npos);
}

// In the third case %5ld and %lu both reduce to "ld", and %c and %x to "d", because signedness and
// number base do not matter. In "count%hn" the "h" is taken as a length and the "n" is then
// refused.
TEST(CatalogueTexts, ConversionsAreCheckedAgainstTheKeysSignature) {
    struct Case {
        const char* format;
        bool valid;
        const char* conversions;
    } cases[] = {
        {"plain text 100%% sure", true, ""},
        {"%s and %d", true, "s,d"},
        {"%-10.3f %5ld %lu %c %x %p %Lg %zu %hhd", true, "f,ld,ld,d,d,p,Lf,zd,hhd"},
        {"%n", false, ""},
        {"count%hn", false, ""},
        {"%*d", false, ""},
        {"%.*f", false, ""},
        {"%y", false, ""},
        {"trailing %", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::string conversions;
        EXPECT_EQ(tmx_internal::formatConversions(c.format, conversions), c.valid);
        // A refused format may leave earlier tokens behind, so the list is compared for valid ones
        // alone.
        if (c.valid) {
            EXPECT_EQ(conversions, c.conversions);
        }
    }

    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    // This key takes one string, so %d fails on the kind, and "%s%n" fails although it starts
    // correctly.
    EXPECT_TRUE(tmx_internal::acceptCatalogueText("message:nomessage", "no %s here", "f"));
    EXPECT_FALSE(tmx_internal::acceptCatalogueText("message:nomessage", "no %d here", "f"));
    EXPECT_FALSE(tmx_internal::acceptCatalogueText("message:nomessage", "%s%n", "f"));
    // A key outside the table is accepted as long as its text takes no arguments.
    EXPECT_TRUE(tmx_internal::acceptCatalogueText("someone:else", "plain", "f"));
    EXPECT_FALSE(tmx_internal::acceptCatalogueText("someone:else", "%s", "f"));
    const std::string out = pvtest::takeCaptured();
    EXPECT_NE(out.find("\"message:nomessage\" in <f> refused"), std::string::npos);
    EXPECT_NE(out.find("\"someone:else\" in <f> refused"), std::string::npos);
}

// Compares both ways: each shipped entry must be in the table with the same conversions and area,
// and the final count shows that no table key lacks a text.
TEST(CatalogueTexts, ShippedCatalogueMatchesTheTable) {
    std::set<std::string> seen;
    for (const char* area : tmx_internal::kCatalogueAreas) {
        // MakeFilePathName writes up to 1024 bytes and is not told the size.
        char name[1024];
        MakeFilePathName("english", area, name);
        const std::string path = std::string(ZORVO_BINARY_DIR) + "/share/tmx" + name;
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr) << path;
        CatalogueEntries entries;
        tmx_internal::parseCatalogueFile(f, name, entries);
        std::fclose(f);
        for (const auto& [key, text] : entries) {
            SCOPED_TRACE(key);
            // A missing key is handed to the printer as its own format, so a "%" in it would ask
            // for an argument.
            EXPECT_EQ(key.find('%'), std::string::npos);
            const char* expected = tmx_internal::catalogueConversions(key.c_str());
            ASSERT_NE(expected, nullptr);
            std::string found;
            EXPECT_TRUE(tmx_internal::formatConversions(text.c_str(), found));
            EXPECT_EQ(found, expected);
            // A repeated key makes insert report false, also across areas, where the later text
            // could not be reached by a lookup.
            EXPECT_TRUE(seen.insert(key).second);
            for (const auto& k : tmx_internal::catalogueKeys())
                if (k.key == key) {
                    EXPECT_STREQ(k.area, area);
                }
        }
    }
    EXPECT_EQ(seen.size(), tmx_internal::catalogueKeys().size());
}

TEST(CatalogueFilePaths, NamesAndLocation) {
    char name[1024];
    MakeFilePathName("english", "Leccmd1", name);
    EXPECT_STREQ(name, "/english.messages/tmx2.99/tmxLeccmd1.english.msg");
}

// Compares pointers, not characters: the caller's own key must come back.
TEST(CatalogueLoad, LookupBeforeAnyLoadWarnsAndReturnsTheKey) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        const char* key = "leccmd:unknownflag";
        PV_CHECK(LookupMessage(key) == key);
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string("No message leccmd:unknownflag defined\n"));
    });
}

// Neither share folder exists under this base, so all 24 areas miss, yet two lines are printed. It
// relies on the site folder holding no English catalogue. The empty table is published all the
// same, which is why the lookup at the end returns the key without a warning.
TEST(CatalogueLoad, NoFilesFoundGivesExactlyTwoWarnings) {
    PV_IN_FRESH_PROCESS({
        unsetenv("TMXADMIN");
        PV_CHECK(pvtest::installCapture());
        std::string base = fs::temp_directory_path().string() + "/pvkernel-nowhere/bin";
        LoadMessages(base, "english");
        const std::string out = pvtest::takeCaptured();
        PV_CHECK(out.find("cannot open language file \"" + base + "../../share/tmx/english.messages/tmx2.99/"
                          "tmxAiff.english.msg\"") == 0);
        PV_CHECK(out.find("output will be cryptic") != std::string::npos);
        PV_CHECK_EQ(std::count(out.begin(), out.end(), '\n'), 2);
        const char* key = "tmx:terminate";
        PV_CHECK(LookupMessage(key) == key);
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string());
    });
}

// base gains a slash during the load. The empty capture shows that the files were found and no
// text was refused.
TEST(CatalogueLoad, ShippedCatalogueFromTheExecutableFolder) {
    PV_IN_FRESH_PROCESS({
        unsetenv("TMXADMIN");
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        LoadMessages(base, "english");
        PV_CHECK_EQ(base, kBinDir + "/");
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string());
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("done"));
        // A missing key: the catalogue's own warning with the key cut to 20 characters.
        const char* key = "leccmd:a-key-nobody-defined";
        PV_CHECK(LookupMessage(key) == key);
        PV_CHECK_EQ(pvtest::takeCaptured(),
                    std::string("no text for message \"leccmd:a-key-nobody-\" in the catalogue\n"));
        // A second load returns at once.
        LoadMessages(base, "english");
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string());
    });
}

// The admin TMX file replaces the shared one as a whole. The refused tmx:terminate is therefore
// not filled in from the share folder, and its key comes back. The text with "all %s done" fails
// because this key takes no arguments, and general:x fails on "%n".
TEST(CatalogueLoad, AdminFolderComesFirstAndBadTextsAreRefused) {
    PV_IN_FRESH_PROCESS({
        const fs::path admin = writeAdminCatalogue(
            "TMX", "tmx:terminate = all %s done~ tmx:prematureterm = stopped~ general:x = %n~");
        setenv("TMXADMIN", admin.c_str(), 1);
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        LoadMessages(base, "english");
        fs::remove_all(admin);
        const std::string out = pvtest::takeCaptured();
        PV_CHECK(out.find("\"tmx:terminate\" in </english.messages/tmx2.99/tmxTMX.english.msg> refused") !=
                 std::string::npos);
        PV_CHECK(out.find("\"general:x\"") != std::string::npos);
        // The refused text is missing: the key comes back (after the catalogue's warning).
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("tmx:terminate"));
        PV_CHECK_EQ(std::string(LookupMessage("tmx:prematureterm")), std::string("stopped"));
        // Files the admin folder lacks come from the share folder.
        PV_CHECK_EQ(std::string(LookupMessage("general:changerrfile")),
                    std::string("cannot open \"%s\" for messages, still writing to \"%s\"\n"));
    });
}

// The capture is compared in full, so the 22 areas with no entry in the admin folder must fall
// back to the share folder without a word.
TEST(CatalogueLoad, AnAdminCatalogueThatIsNoRegularFileIsRefusedWithoutWaiting) {
    PV_IN_FRESH_PROCESS({
        // A fifo without a writer where the admin folder's TMX file belongs: its open would wait
        // forever (the test's time-out). It is refused in the gate's words; the share folder's
        // file is read instead.
        const fs::path admin = writeAdminCatalogue("Util", "util:writeerror = not written~");
        const fs::path fifo = admin / "english.messages" / "tmx2.99" / "tmxTMX.english.msg";
        PV_CHECK_EQ(mkfifo(fifo.c_str(), 0600), 0);
        setenv("TMXADMIN", admin.c_str(), 1);
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        LoadMessages(base, "english");
        const std::string out = pvtest::takeCaptured();
        fs::remove_all(admin);
        PV_CHECK_EQ(out, "\n*** WARNING: \"" + fifo.string() + "\" is a named pipe (fifo), not a file\n");
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("done"));
        PV_CHECK_EQ(std::string(LookupMessage("util:writeerror")), std::string("not written"));
    });
}

// The texts of this catalogue consist of the key followed by its conversions, so a lookup shows
// both that a key was loaded and which arguments it takes.
TEST(CatalogueLoad, TestCatalogueNamesEachKeyAndItsConversions) {
    PV_IN_FRESH_PROCESS({
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        LoadMessages(base, "english");
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string());
        PV_CHECK_EQ(std::string(LookupMessage("general:changerrfile")), std::string("general:changerrfile %s %s"));
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("tmx:terminate"));
        for (const auto& k : tmx_internal::catalogueKeys()) {
            std::string expected = k.key;
            std::string conversions = k.conversions;
            // For "s,s" the first round finds the comma at 1, adds " %s" and moves to 2; the
            // second finds none, takes the length 3 as the end, adds " %s" and moves to 4, which
            // stops the loop. The empty test keeps a key without arguments from getting a lone "
            // %".
            for (std::size_t start = 0; !conversions.empty() && start <= conversions.size();) {
                const std::size_t end = std::min(conversions.find(',', start), conversions.size());
                expected += " %" + conversions.substr(start, end - start);
                start = end + 1;
            }
            PV_CHECK_EQ(std::string(LookupMessage(k.key)), expected);
        }
    });
}

// The second write adds a blank after "broken", turning a key that would be dropped into a fatal
// error. Although aiff:x was complete, nothing is published. For the last load TMXADMIN still
// names the removed folder, so the files come from the share folder.
TEST(CatalogueLoad, MalformedFileLeavesTheCatalogueUnloaded) {
    PV_IN_FRESH_PROCESS({
        const fs::path admin = writeAdminCatalogue("Aiff", "aiff:x = fine~ broken");
        std::ofstream(admin / "english.messages" / "tmx2.99" / "tmxAiff.english.msg") << "aiff:x = fine~ broken ";
        setenv("TMXADMIN", admin.c_str(), 1);
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        bool thrown = false;
        try {
            // Leaves base with its slash, which the later load must not double.
            LoadMessages(base, "english");
        } catch (const tmx_2_99_122::TMXError& e) {
            thrown = e.getCode() == -42;
        }
        PV_CHECK(thrown);
        pvtest::takeCaptured();
        LookupMessage("tmx:terminate");
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string("No message tmx:terminate defined\n"));
        // The lock was released: a later load (with the file mended) succeeds.
        fs::remove_all(admin);
        LoadMessages(base, "english");
        PV_CHECK_EQ(std::string(LookupMessage("tmx:terminate")), std::string("done"));
    });
}

// " Window size" fills 12 columns, so 20 blanks bring the colon to column 32. Of the 40-letter
// name, 31 letters stay in columns 1 to 31, and the colon overwrites the next. The text without a
// colon is cut at 217 characters.
TEST(KernelPrinters, ParamLinesPutTheColonAtColumn32) {
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    ComplexParamMess("Window size: %d", 4096);
    EXPECT_EQ(pvtest::takeCaptured(), " Window size" + std::string(20, ' ') + ": 4096\n");
    const std::string longName(40, 'n');
    ComplexParamMess((longName + ": %d").c_str(), 7);
    EXPECT_EQ(pvtest::takeCaptured(), " " + longName.substr(0, 31) + ": 7\n");
    const std::string huge(300, 'x');
    ComplexParamMess(huge.c_str());
    EXPECT_EQ(pvtest::takeCaptured(), " " + std::string(217, 'x') + "\n");
}

// The flag is process-wide, so it is reset before the first check; a test running later in the
// same process would otherwise print nothing. The closing calls show that output resumes.
TEST(KernelPrinters, QuietSilencesEveryPrinterButNotMessageDie) {
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    set_quiet();
    ComplexMessage("a%d", 1);
    ComplexWarning("b");
    ComplexMessageBlocked("c");
    ComplexParamMess("d: %d", 1);
    MESSAGE_with_args("tmx:terminate");
    std::string text;
    try {
        MessageDie("fatal %s", "x");
    } catch (const tmx_2_99_122::TMXError& e) {
        text = e.what();
    }
    unset_quiet();
    EXPECT_EQ(pvtest::takeCaptured(), "");
    EXPECT_EQ(text, "fatal x");
    ComplexMessage("a%d", 1);
    ComplexWarning("b");
    ComplexMessageBlocked("c");
    EXPECT_EQ(pvtest::takeCaptured(), "a1bc");
}

// MessageDie keeps 1023 of 2000 characters and CreateMessageString 2047 of 4000, each buffer
// giving one byte to the terminator.
TEST(KernelPrinters, FatalTextsAreCutToTheirBuffers) {
    const std::string big(2000, 'm');
    try {
        MessageDie("%s", big.c_str());
        FAIL();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(std::strlen(e.what()), 1023u);
        EXPECT_EQ(e.getCode(), -42);
        EXPECT_EQ(e.getType(), tmx_2_99_122::eKernelExit);
    }
    std::string out;
    // The address check shows that the caller's own string is returned, not a copy.
    EXPECT_EQ(&CreateMessageString(out, "%s%s", big.c_str(), big.c_str()), &out);
    EXPECT_EQ(out.size(), 2047u);
    CreateMessageString(out, "v=%d", 3);
    // A shorter result replaces the long one completely.
    EXPECT_EQ(out, "v=3");
}

// A nonzero code prints nothing and carries a fixed text, while 0 prints the catalogue text and
// carries it too. In the last check one of the two final newlines belongs to the text, the other
// to MESSAGE_with_args.
TEST(KernelPrinters, KernelExitCodesAndTexts) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        std::string base = kBinDir;
        LoadMessages(base, "english");
        try {
            ::KernelExit(3);
        } catch (const tmx_2_99_122::TMXError& e) {
            PV_CHECK_EQ(e.getCode(), 3);
            PV_CHECK_EQ(std::string(e.what()), std::string("KernelExit\n"));
            // Compared as a plain number, so renumbering the enumeration makes this check fail.
            PV_CHECK_EQ(static_cast<int>(e.getType()), 17);
        }
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string());
        try {
            ::KernelExit(0);
        } catch (const tmx_2_99_122::TMXError& e) {
            PV_CHECK_EQ(e.getCode(), 0);
            PV_CHECK_EQ(std::string(e.what()), std::string("processing ended early"));
        }
        PV_CHECK_EQ(pvtest::takeCaptured(), std::string("\nprocessing ended early\n"));
        MESSAGE_with_args("general:changerrfile", "a", "b");
        PV_CHECK_EQ(pvtest::takeCaptured(),
                    std::string("\ncannot open \"a\" for messages, still writing to \"b\"\n\n"));
    });
}
