// The kernel's process-wide state (the callback table, the message catalogue, quiet mode, the
// error file) is shared by every test of a program, as by every object of a host. So that no test
// depends on which tests ran before it in its process:
// - the capture (capture.h) fills the callback table before the first test, as the table is
//   filled only once per process: every test's messages are captured, whatever it starts;
// - each test ends with the catalogue, quiet mode and error file its program's tests started with
//   (a program's main may have loaded a catalogue) and with nothing left captured.
// Tests that need the state of a fresh process run their body in one (PV_IN_FRESH_PROCESS), where
// none of this happens.

#include <gtest/gtest.h>

#include <string>

#include "testsupport/capture.h"
#include "tmx/callbacks.h"
#include "tmx/messages.h"

namespace {

class KernelStateBetweenTests final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        pvtest::installCapture();
        catalogue = tmx_internal::loadedCatalogue();
        quiet = tmx_internal::l_quiet.load();
        char name[1024];
        errorFile = tmx_internal::errfileName(name, sizeof name);
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        tmx_internal::reinstateCatalogue(catalogue);
        tmx_internal::l_quiet = quiet;
        set_errorfile(errorFile.c_str());
        pvtest::takeCaptured();
    }

    const void* catalogue = nullptr;
    int quiet = 0;
    std::string errorFile;
};

[[maybe_unused]] const bool kernelStateBetweenTestsInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new KernelStateBetweenTests);
    return true;
}();

}  // namespace
