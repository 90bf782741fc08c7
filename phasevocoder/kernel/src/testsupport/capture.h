#pragma once
// Test helpers: capture of everything the kernel prints, and checks that run in a fresh process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pvtest {

// Installs (once per process) a message callback that appends to captured(); false when the
// callback table was already filled by something else. The kernel's test programs install it
// before their first test (kernel_state_testsupport.cpp); a fresh process installs its own.
bool installCapture();
std::string& captured();
// Returns the captured text and clears it.
std::string takeCaptured();

// Fails the fresh-process check with a message (on the child's error stream).
[[noreturn]] inline void failCheck(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace pvtest

#define PV_CHECK(cond)                                                    \
    do {                                                                  \
        if (!(cond)) ::pvtest::failCheck(__FILE__, __LINE__, #cond);      \
    } while (0)
#define PV_CHECK_EQ(a, b)                                                                            \
    do {                                                                                             \
        const auto& pvA = (a);                                                                       \
        const auto& pvB = (b);                                                                       \
        if (!(pvA == pvB))                                                                           \
            ::pvtest::failCheck(__FILE__, __LINE__,                                                  \
                                std::string(#a " == " #b ": got [") + ::testing::PrintToString(pvA) + \
                                    "] and [" + ::testing::PrintToString(pvB) + "]");                \
    } while (0)

// Runs the body in a fresh process (the test binary started again for this test alone), so the
// body sees the kernel's process-wide state untouched. The body checks with PV_CHECK.
#define PV_IN_FRESH_PROCESS(...)                                \
    do {                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");         \
        auto pvBody = [&]() { __VA_ARGS__; };                   \
        EXPECT_EXIT(                                            \
            {                                                   \
                pvBody();                                       \
                std::fflush(nullptr);                           \
                std::_Exit(0);                                  \
            },                                                  \
            ::testing::ExitedWithCode(0), "");                  \
    } while (0)
