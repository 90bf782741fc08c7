// The option parser's tests run with the test catalogue loaded, where each text is its key followed
// by its conversions, so that an error's text shows the key and the arguments it was given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/capture.h"
#include "tmx/messages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
    if (!pvtest::installCapture()) return 2;
    std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
    LoadMessages(base, "english");
    pvtest::takeCaptured();
    return RUN_ALL_TESTS();
}
