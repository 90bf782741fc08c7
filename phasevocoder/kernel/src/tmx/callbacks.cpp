#include "tmx/callbacks.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "tmx/messages.h"
#include "util/paramfile.h"

TMXCallbackRec gTMXCallbacks;

namespace {
constexpr std::size_t kNameSize = 1024;

std::atomic<bool> gCallbacksAreInitialized{false};
std::mutex mutex_callbacks;

// The error file and its name; both change only under mutex_errfile, and every write to the
// stream happens under it too, so a switch never closes a stream another thread is writing.
std::mutex mutex_errfile;
FILE* errfile = nullptr;  // null means the standard error stream
char errfilename[kNameSize] = "stderr";

FILE* currentStream() {
    return errfile ? errfile : stderr;
}

void fillTable(bool program) {
    gTMXCallbacks.version = 2;
    gTMXCallbacks.count = 6;
    if (program) {
        gTMXCallbacks.reportmessage = prg_stdcbk_reportmessage;
        gTMXCallbacks.reporterror = prg_stdcbk_reporterror;
        gTMXCallbacks.panic = prg_stdcbk_panic;
        gTMXCallbacks.setprogressstring = prg_stdcbk_setprogressstring;
        gTMXCallbacks.reportprogress = prg_stdcbk_reportprogress;
        gTMXCallbacks.closeprogress = prg_stdcbk_closeprogress;
        gTMXCallbacks.exittmx = prg_stdcbk_exittmx;
    } else {
        gTMXCallbacks.reportmessage = so_stdcbk_reportmessage;
        gTMXCallbacks.reporterror = so_stdcbk_reporterror;
        gTMXCallbacks.panic = so_stdcbk_panic;
        gTMXCallbacks.setprogressstring = so_stdcbk_setprogressstring;
        gTMXCallbacks.reportprogress = so_stdcbk_reportprogress;
        gTMXCallbacks.closeprogress = so_stdcbk_closeprogress;
        gTMXCallbacks.exittmx = so_stdcbk_exittmx;
    }
}

void resetErrfileLocked() {
    if (errfile) std::fclose(errfile);
    errfile = nullptr;
    std::strcpy(errfilename, "stderr");
}
}  // namespace

bool init_tmx_callbacks(bool program) {
    if (gCallbacksAreInitialized.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_callbacks);
    if (gCallbacksAreInitialized.load(std::memory_order_relaxed)) return true;
    {
        std::lock_guard<std::mutex> fileLock(mutex_errfile);
        resetErrfileLocked();
    }
    fillTable(program);
    gCallbacksAreInitialized.store(true, std::memory_order_release);
    return true;
}

void set_tmx_callbacks(const TMXCallbackRec* callbacks) {
    if (gCallbacksAreInitialized.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mutex_callbacks);
    if (gCallbacksAreInitialized.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard<std::mutex> fileLock(mutex_errfile);
        resetErrfileLocked();
    }
    fillTable(false);
    if (callbacks) {
        const std::int64_t n = callbacks->count < gTMXCallbacks.count ? callbacks->count : gTMXCallbacks.count;
        if (n > 0 && callbacks->reportmessage) gTMXCallbacks.reportmessage = callbacks->reportmessage;
        if (n > 1 && callbacks->reporterror) gTMXCallbacks.reporterror = callbacks->reporterror;
        if (n > 2 && callbacks->panic) gTMXCallbacks.panic = callbacks->panic;
        if (n > 3 && callbacks->setprogressstring) gTMXCallbacks.setprogressstring = callbacks->setprogressstring;
        if (n > 4 && callbacks->reportprogress) gTMXCallbacks.reportprogress = callbacks->reportprogress;
        if (n > 5 && callbacks->closeprogress) gTMXCallbacks.closeprogress = callbacks->closeprogress;
    }
    gCallbacksAreInitialized.store(true, std::memory_order_release);
}

namespace tmx_2_99_122 {
namespace {
std::atomic<bool> tmx_is_initialized{false};
std::mutex mutex_init_tmx;
}  // namespace

bool initLibrary(bool program) {
    if (tmx_is_initialized.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_init_tmx);
    if (tmx_is_initialized.load(std::memory_order_relaxed)) return true;
    init_tmx_callbacks(program);
    tmx_is_initialized.store(true, std::memory_order_release);
    return true;
}
}  // namespace tmx_2_99_122

void set_errorfile(const char* name) {
    if (!name) return;
    std::string requested;
    std::string current;
    {
        std::lock_guard<std::mutex> lock(mutex_errfile);
        if (std::strncmp(name, errfilename, kNameSize) == 0) return;
        FILE* next = nullptr;
        const bool toStderr = std::strcmp(name, "stderr") == 0;
        if (!toStderr) next = openOutputFile(name, "a");  // never waits on a pipe that nothing reads
        if (toStderr || next) {
            if (errfile) std::fclose(errfile);
            errfile = next;
            std::strncpy(errfilename, name, kNameSize - 1);
            errfilename[kNameSize - 1] = '\0';
            return;
        }
        requested = name;
        current = errfilename;
    }
    // Warned after the lock is released: the warning itself writes to the error file.
    ComplexWarning(LookupMessage("general:changerrfile"), requested.c_str(), current.c_str());
}

namespace tmx_internal {

bool writeErrfile(bool flush, const char* format, va_list args) {
    std::lock_guard<std::mutex> lock(mutex_errfile);
    FILE* stream = currentStream();
    va_list again;
    va_copy(again, args);
    std::vfprintf(stream, format, args);
    // A message file is flushed at once, so that one that takes nothing more (a full disk,
    // /dev/full) is found at the message it loses.
    if (flush || errfile) std::fflush(stream);
    if (errfile && std::ferror(errfile)) {
        // Its messages would be lost without a word (and the run's end with them): they go back
        // to the standard error stream, which says why, from this message on.
        const int failure = errno;
        std::fclose(errfile);
        errfile = nullptr;
        std::fprintf(stderr, "cannot write messages to \"%s\" (%s), writing them to \"stderr\"\n", errfilename,
                     std::strerror(failure));
        std::strcpy(errfilename, "stderr");
        std::vfprintf(stderr, format, again);
        std::fflush(stderr);
    }
    va_end(again);
    return errfile == nullptr;
}

bool writeErrfileF(bool flush, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool result = writeErrfile(flush, format, args);
    va_end(args);
    return result;
}

bool errfileIsStderr() {
    std::lock_guard<std::mutex> lock(mutex_errfile);
    return errfile == nullptr;
}

const char* errfileName(char* out, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_errfile);
    if (size) {
        std::strncpy(out, errfilename, size - 1);
        out[size - 1] = '\0';
    }
    return out;
}

}  // namespace tmx_internal
