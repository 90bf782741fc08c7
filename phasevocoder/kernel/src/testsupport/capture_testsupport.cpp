/*
 * Collects formatted kernel messages in one mutex-guarded string, which tests take and empty
 * between checks.
 */
#include "testsupport/capture.h"

#include <cstdarg>
#include <mutex>

#include "tmx/callbacks.h"

namespace pvtest {
namespace {
std::mutex gCaptureMutex;
std::string gCaptured;

void captureMessage(const char* format, va_list args) {
    // A longer message is cut to 65535 characters.
    char text[65536];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptured += text;
}
}  // namespace

bool installCapture() {
    TMXCallbackRec rec;
    // With a count of 1, set_tmx_callbacks reads reportmessage alone; the other entries keep their
    // library defaults.
    rec.count = 1;
    rec.reportmessage = captureMessage;
    set_tmx_callbacks(&rec);
    return gTMXCallbacks.reportmessage == captureMessage;
}

std::string& captured() {
    return gCaptured;
}

std::string takeCaptured() {
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    std::string text;
    text.swap(gCaptured);
    return text;
}

}  // namespace pvtest
