/*
 * Exercises both default callback sets, the once-only filling of gTMXCallbacks, the error file and
 * the floating-point guard. The default callbacks are called directly while the error file is
 * redirected to a temporary file, whose exact bytes are then compared. Tests of the table run
 * inside PV_IN_FRESH_PROCESS, because a fill by one test would otherwise decide the outcome of the
 * next. l_quiet, the error file and the processor mode are shared by the whole run or thread, so a
 * test that changes one puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/capture.h"
#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "tmx/fpmode.h"
#include "tmx/handle.h"
#include "tmx/horloge.h"
#include "tmx/messages.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns and escape sequences exactly as written. A file that cannot
// be opened yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Redirects the error file to a temporary file for one test and back to "stderr" afterwards.
class ErrfileRedirect {
public:
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    explicit ErrfileRedirect(const std::string& name)
        : mPath(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".txt")) {
        // The error file is opened for appending, so text left by an earlier run would stand
        // before this test's output.
        fs::remove(mPath);
        set_errorfile(mPath.c_str());
    }
    ~ErrfileRedirect() {
        // The switch must come before the removal: it takes the kernel off the file while the path
        // is still valid.
        set_errorfile("stderr");
        fs::remove(mPath);
    }
    std::string text() const {
        // A null argument flushes every open output stream of the process. The kernel's own stream
        // is not reachable from here, and text still in its buffer would be absent from the file.
        std::fflush(nullptr);
        return readFile(mPath);
    }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

// The reporting callbacks take a va_list, which has to be built from a variadic call; this wrapper
// turns ordinary arguments into one.
void callVa(void (*f)(const char*, va_list), const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    f(fmt, args);
    va_end(args);
}

}  // namespace

TEST(LibraryCallbacks, HandleProgressAndStatus) {
    P_handle h(0, nullptr);
    // A null text selects the default "Computing ..."; in both cases "Tramel " is put in front.
    so_stdcbk_setprogressstring(&h, nullptr);
    EXPECT_EQ(h.statusMessage, "Tramel Computing ...");
    so_stdcbk_setprogressstring(&h, "Initializing...");
    EXPECT_EQ(h.statusMessage, "Tramel Initializing...");

    // The position is stored as a fraction of the length: (15 - 10) / 20 = 0.25.
    so_stdcbk_reportprogress(&h, 10, 20, 15, nullptr);
    EXPECT_DOUBLE_EQ(h.position, 0.25);
    EXPECT_TRUE(h.statusFlag);
    // Both fields get values that differ from the expected ones, so the next call has to write
    // them itself.
    h.statusFlag = false;
    h.position = 0.5;
    // With length 0 there is no fraction to compute: the position becomes 0, and the flag is still
    // raised.
    so_stdcbk_reportprogress(&h, 10, 0, 15, nullptr);
    EXPECT_EQ(h.position, 0.0);
    EXPECT_TRUE(h.statusFlag);

    so_stdcbk_exittmx(3);  // returns: the process goes on
    so_stdcbk_closeprogress(&h);
}

// The library set turns an error or a panic into a KernelExit exception with code -1 that carries
// the formatted text, so the host can catch it.
TEST(LibraryCallbacks, ErrorsAndPanicsBecomeKernelExit) {
    // On the standard error stream nothing is printed, quiet or not.
    for (int quiet : {0, 1}) {
        tmx_internal::l_quiet = quiet;
        try {
            callVa(so_stdcbk_reporterror, "bad value %d", 7);
            ADD_FAILURE();
        } catch (const tmx_2_99_122::TMXError& e) {
            EXPECT_EQ(e.getCode(), -1);
            EXPECT_EQ(e.getType(), tmx_2_99_122::eKernelExit);
            EXPECT_STREQ(e.what(), "bad value 7");
        }
    }
    tmx_internal::l_quiet = 0;
    // From here on the error file is a real file, so the callbacks print there as well as throw.
    ErrfileRedirect file("pvkernel-so-errors");
    EXPECT_THROW(callVa(so_stdcbk_reporterror, "error %s\n", "one"), tmx_2_99_122::KernelExit);
    try {
        so_stdcbk_panic("lost");
    } catch (const tmx_2_99_122::TMXError& e) {
        // The exception holds the bare text; the "**** PANIC: " decoration goes to the file alone.
        EXPECT_STREQ(e.what(), "lost");
        EXPECT_EQ(e.getCode(), -1);
    }
    callVa(so_stdcbk_reportmessage, "message %d\n", 2);
    tmx_internal::l_quiet = 1;
    callVa(so_stdcbk_reportmessage, "silent\n");
    // Quiet mode drops the printed line but not the exception, which is why "quiet" does not
    // appear in the expected text below.
    EXPECT_THROW(so_stdcbk_panic("quiet"), tmx_2_99_122::KernelExit);
    tmx_internal::l_quiet = 0;
    EXPECT_EQ(file.text(), "error one\n**** PANIC: lost \nmessage 2\n");
    // Long error texts are cut to 1023 characters in the exception.
    const std::string big(3000, 'e');
    try {
        callVa(so_stdcbk_reporterror, "%s", big.c_str());
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(std::strlen(e.what()), 1023u);
    }
}

TEST(StandAloneCallbacks, ProgressLinesAndMessages) {
    ErrfileRedirect file("pvkernel-prg");
    char title[] = "\t\t";
    Module_Horloge plain;
    plain.indent = title;
    // With flags 1 the line is plain. The other record keeps its default flags and gets inverse
    // video (ESC[7m to ESC[0m) and a percentage in parentheses.
    plain.flags = 1;
    Module_Horloge highlighted;
    highlighted.indent = title;

    // 2.5 of the range 0 to 10 gives 25.0%. The indent text follows the carriage return, so each
    // report overwrites the line before it on a terminal.
    prg_stdcbk_reportprogress(nullptr, 0, 10, 2.5, &plain);
    prg_stdcbk_reportprogress(nullptr, 0, 10, 2.5, &highlighted);
    // Length 0 leaves out the percentage, and the negative position is shown as 0.0000.
    prg_stdcbk_reportprogress(nullptr, 0, 0, -1.0, &plain);
    prg_stdcbk_reportprogress(nullptr, 5, 0, 1.0, &highlighted);
    // The seconds shown are the position itself, not the distance from the start; the fraction (1
    // - 5) / 10 would be -40%.
    prg_stdcbk_reportprogress(nullptr, 5, 10, 1.0, &plain);  // percentage clamped at 0
    // Without a context no progress text appears: this call and the next two together add just
    // "\r\n\nInitializing...\n".
    prg_stdcbk_reportprogress(nullptr, 0, 10, 1.0, nullptr);
    prg_stdcbk_closeprogress(nullptr);
    prg_stdcbk_setprogressstring(nullptr, "Initializing...");
    callVa(prg_stdcbk_reportmessage, "m%d\n", 1);
    // Unlike its library counterpart, this callback prints and returns, so the calls after it
    // still run.
    callVa(prg_stdcbk_reporterror, "e%d\n", 2);
    tmx_internal::l_quiet = 1;
    callVa(prg_stdcbk_reportmessage, "hidden\n");
    callVa(prg_stdcbk_reporterror, "hidden\n");
    tmx_internal::l_quiet = 0;
    EXPECT_EQ(file.text(),
              "\r\t\tProgress: 2.5000 sec. 25.0%"
              "\r\t\t\033[7mProgress: 2.5000 sec. (25.0%)\033[0m"
              "\r\t\tProgress: 0.0000 sec."
              "\r\t\t\033[7mProgress: 1.0000 sec.\033[0m"
              "\r\t\tProgress: 1.0000 sec. 0.0%"
              "\r\n\nInitializing...\nm1\ne2\n");
}

// The text of the panic is found in the file alone; the exception that ends the run carries the
// fixed text "KernelExit\n".
TEST(StandAloneCallbacks, PanicPrintsEvenWhenQuietAndEndsTheRun) {
    ErrfileRedirect file("pvkernel-prg-panic");
    tmx_internal::l_quiet = 1;
    try {
        prg_stdcbk_panic("broken");
        ADD_FAILURE();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(e.getCode(), -1);
        EXPECT_STREQ(e.what(), "KernelExit\n");
    }
    tmx_internal::l_quiet = 0;
    EXPECT_EQ(file.text(), "**** PANIC: broken \n");
}

TEST(StandAloneCallbacks, ExitEndsTheProcessWithTheStatus) {
    // EXPECT_EXIT runs the call in a child process and checks its exit status, so the test program
    // itself survives.
    EXPECT_EXIT(prg_stdcbk_exittmx(7), ::testing::ExitedWithCode(7), "");
}

TEST(CallbackTable, TheFirstSetWins) {
    // The library set comes first here. The later attempts through initLibrary, init_tmx_callbacks
    // and set_tmx_callbacks all leave it in place, though the first two still return true.
    PV_IN_FRESH_PROCESS({
        PV_CHECK(gTMXCallbacks.reportmessage == nullptr);
        PV_CHECK(tmx_2_99_122::initLibrary(false));
        PV_CHECK_EQ(gTMXCallbacks.version, 2);
        PV_CHECK_EQ(gTMXCallbacks.count, 6);
        PV_CHECK(gTMXCallbacks.reportmessage == so_stdcbk_reportmessage);
        PV_CHECK(gTMXCallbacks.exittmx == so_stdcbk_exittmx);
        PV_CHECK(tmx_2_99_122::initLibrary(true));
        PV_CHECK(init_tmx_callbacks(true));
        PV_CHECK(gTMXCallbacks.reporterror == so_stdcbk_reporterror);
        TMXCallbackRec mine;
        mine.count = 6;
        mine.panic = [](const char*) {};
        set_tmx_callbacks(&mine);
        PV_CHECK(gTMXCallbacks.panic == so_stdcbk_panic);
    });
    // The opposite order: the command-line set is filled first, and the library's request changes
    // nothing.
    PV_IN_FRESH_PROCESS({
        PV_CHECK(init_tmx_callbacks(true));
        PV_CHECK(gTMXCallbacks.reportprogress == prg_stdcbk_reportprogress);
        tmx_2_99_122::initLibrary(false);
        PV_CHECK(gTMXCallbacks.exittmx == prg_stdcbk_exittmx);
    });
}

namespace {
// Empty bodies are enough, since the tests compare just the addresses stored in the table.
void myMessage(const char*, va_list) {}
void myError(const char*, va_list) {}
void myPanic(const char*) {}
void myStatus(P_handle*, const char*) {}
void myProgress(P_handle*, double, double, double, void*) {}
void myClose(P_handle*) {}
void myExit(int) {}
}  // namespace

TEST(CallbackTable, SetCallbacksCopiesCountedNonNullSlots) {
    // A count of 3 covers reportmessage, reporterror and panic. The null reporterror keeps its
    // default, and the slots from setprogressstring on are ignored although they are set.
    PV_IN_FRESH_PROCESS({
        TMXCallbackRec mine{0, 3, myMessage, nullptr, myPanic, myStatus, myProgress, myClose, myExit};
        set_tmx_callbacks(&mine);
        PV_CHECK(gTMXCallbacks.reportmessage == myMessage);
        PV_CHECK(gTMXCallbacks.reporterror == so_stdcbk_reporterror);  // null: default stays
        PV_CHECK(gTMXCallbacks.panic == myPanic);
        PV_CHECK(gTMXCallbacks.setprogressstring == so_stdcbk_setprogressstring);  // beyond the count
        PV_CHECK(gTMXCallbacks.exittmx == so_stdcbk_exittmx);
    });
    // A count of 10 is cut to 6, so all replaceable slots are taken over while myExit is not, and
    // the table still reports 6.
    PV_IN_FRESH_PROCESS({
        TMXCallbackRec mine{0, 10, myMessage, myError, myPanic, myStatus, myProgress, myClose, myExit};
        set_tmx_callbacks(&mine);
        PV_CHECK(gTMXCallbacks.reporterror == myError);
        PV_CHECK(gTMXCallbacks.closeprogress == myClose);
        PV_CHECK(gTMXCallbacks.exittmx == so_stdcbk_exittmx);  // never replaced
        PV_CHECK_EQ(gTMXCallbacks.count, 6);
        // A later call changes nothing.
        TMXCallbackRec other{0, 6, nullptr, nullptr, nullptr, nullptr, nullptr, myClose, nullptr};
        other.reportmessage = [](const char*, va_list) {};
        set_tmx_callbacks(&other);
        PV_CHECK(gTMXCallbacks.reportmessage == myMessage);
    });
}

TEST(ErrorFile, SwitchingReopeningAndFailures) {
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    {
        ErrfileRedirect file("pvkernel-errfile");
        tmx_internal::writeErrfileF(false, "one\n");
        // The same name: nothing is closed or reopened (a removed file is not created again).
        fs::remove(file.path());
        set_errorfile(file.path().c_str());
        // An open stream outlives the removal of its name, so this text goes to a file without a
        // name. Had the stream been reopened, append mode would have created the path again.
        tmx_internal::writeErrfileF(true, "lost\n");
        EXPECT_FALSE(fs::exists(file.path()));
        char name[1024];
        EXPECT_EQ(std::string(tmx_internal::errfileName(name, sizeof name)), file.path().string());
        // An unwritable path keeps the current file and warns.
        set_errorfile("/nonexistent-folder/x/errors.txt");
        EXPECT_EQ(std::string(tmx_internal::errfileName(name, sizeof name)), file.path().string());
        EXPECT_FALSE(tmx_internal::errfileIsStderr());
    }
    EXPECT_TRUE(tmx_internal::errfileIsStderr());
    // Without a catalogue the key stands for the text.
    const std::string out = pvtest::takeCaptured();
    EXPECT_NE(out.find("general:changerrfile"), std::string::npos) << out;
}

TEST(FloatingPointGuard, ForcesTheKernelsModeAndRestoresTheCallers) {
    const std::uint32_t mxcsrBefore = tmx_internal::readMxcsr();
    const std::uint32_t x87Before = tmx_internal::readX87ControlWord();
    // Both modes differ from the kernel's rounding to nearest, so forcing and restoring are each
    // visible.
    for (int rounding : {FE_TOWARDZERO, FE_UPWARD}) {
        SCOPED_TRACE(rounding);
        std::fesetround(rounding);
        // The caller: no flush-to-zero, no denormals-are-zero.
        const std::uint32_t caller = tmx_internal::readMxcsr() & ~0x8040u;
        asm volatile("ldmxcsr %0" : : "m"(caller));
        const std::uint32_t callerX87 = tmx_internal::readX87ControlWord();
        {
            tmx_internal::TMXFloatingPointMode guard("test");
            EXPECT_STREQ(guard.label(), "test");
            const std::uint32_t inside = tmx_internal::readMxcsr();
            // Cleared rounding bits in MXCSR mean round to nearest.
            EXPECT_EQ(inside & 0x6000u, 0u);
            EXPECT_EQ(inside & 0x8040u, 0x8040u);
            // 0xE040 joins the rounding bits 0x6000 and the two zero modes 0x8040; everything else
            // must be untouched. This is compared before the arithmetic below, which can raise
            // status flags.
            EXPECT_EQ(inside & ~0xE040u, caller & ~0xE040u);
            EXPECT_EQ(tmx_internal::readX87ControlWord() & 0x0F00u, 0x0200u);
            // volatile makes the multiplication happen at run time under the guard. The exact
            // result, 1e-40, lies below the smallest normal float, about 1.18e-38.
            volatile float tiny = 1e-30f;
            volatile float product = tiny * 1e-10f;  // a denormal: flushed to zero
            EXPECT_EQ(product, 0.0f);
        }
        // Just the guarded bits are compared, because status flags raised by the product may
        // remain in MXCSR.
        EXPECT_EQ(tmx_internal::readMxcsr() & 0xE040u, caller & 0xE040u);
        EXPECT_EQ(tmx_internal::readX87ControlWord(), callerX87);
        EXPECT_EQ(std::fegetround(), rounding);
    }
    // Later tests on this thread must not inherit the last rounding mode of the loop.
    std::fesetround(FE_TONEAREST);
    asm volatile("ldmxcsr %0" : : "m"(mxcsrBefore));
    EXPECT_EQ(tmx_internal::readX87ControlWord() & 0x0F00u, x87Before & 0x0F00u);
}
