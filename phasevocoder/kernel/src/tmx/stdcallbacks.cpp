// The two default callback sets: the library set (so_stdcbk_), used inside a host, never ends the
// process and turns errors into KernelExit exceptions; the stand-alone set (prg_stdcbk_) prints to
// the error file, draws a progress line and ends the process on request.

#include <cstdio>
#include <cstdlib>

#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "tmx/handle.h"
#include "tmx/horloge.h"
#include "tmx/messages.h"

namespace {
bool quiet() {
    return tmx_internal::l_quiet != 0;
}
}  // namespace

void so_stdcbk_reportmessage(const char* format, va_list args) {
    if (!quiet()) tmx_internal::writeErrfile(true, format, args);
}

// Throws even when quiet; only the write is skipped then, or when the error file is stderr. Text
// beyond 1023 characters is cut off by vsnprintf.
void so_stdcbk_reporterror(const char* format, va_list args) {
    // Formatted once: the same text goes to the error file and into the exception.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (!quiet() && !tmx_internal::errfileIsStderr()) tmx_internal::writeErrfileF(true, "%s", text);
    throw tmx_2_99_122::KernelExit(-1, text);
}

void so_stdcbk_panic(const char* text) {
    const char* safe = text ? text : "";
    if (!quiet() && !tmx_internal::errfileIsStderr()) tmx_internal::writeErrfileF(true, "**** PANIC: %s \n", safe);
    throw tmx_2_99_122::KernelExit(-1, safe);
}

void so_stdcbk_setprogressstring(P_handle* handle, const char* text) {
    if (!handle) return;
    handle->statusMessage = std::string("Tramel ") + (text ? text : "Computing ...");
}

void so_stdcbk_reportprogress(P_handle* handle, double start, double length, double position, void*) {
    if (!handle) return;
    // The fraction done: start 2, length 8 and position 4 give 0.25. It is not clamped, and a
    // length of zero or less gives 0 instead of a division by zero.
    handle->position = length > 0 ? (position - start) / length : 0.0;
    handle->statusFlag = true;
}

void so_stdcbk_closeprogress(P_handle*) {}

void so_stdcbk_exittmx(int) {}

void prg_stdcbk_reportmessage(const char* format, va_list args) {
    if (!quiet()) tmx_internal::writeErrfile(false, format, args);
}

// Unlike the library version, this one returns to its caller after writing.
void prg_stdcbk_reporterror(const char* format, va_list args) {
    if (!quiet()) tmx_internal::writeErrfile(false, format, args);
}

// Writes its text even when l_quiet is set.
void prg_stdcbk_panic(const char* text) {
    tmx_internal::writeErrfileF(true, "**** PANIC: %s \n", text ? text : "");
    ::KernelExit(-1);
}

void prg_stdcbk_setprogressstring(P_handle*, const char* text) {
    tmx_internal::writeErrfileF(true, "%s\n", text ? text : "");
}

// The carriage return comes first, so each report overwrites the line before it. A context that is
// not null must point to a Module_Horloge, since the cast is unchecked.
void prg_stdcbk_reportprogress(P_handle*, double start, double length, double position, void* context) {
    tmx_internal::writeErrfileF(false, "\r");
    if (!context) return;
    const Module_Horloge* clock = static_cast<const Module_Horloge*>(context);
    const double t = position > 0 ? position : 0.0;
    // Bit 0 of flags selects plain text; otherwise the line is shown in reverse video through
    // terminal escape codes.
    const bool plain = (clock->flags & 1) != 0;
    const char* title = clock->indent ? clock->indent : "";
    if (length > 0) {
        double percent = (position - start) * 100.0 / length;
        // A position before start counts as 0: start 2, length 8 and position 1 would give -12.5.
        // There is no upper limit, so a position past the end shows more than 100.
        if (percent < 0) percent = 0;
        if (plain)
            tmx_internal::writeErrfileF(true, "%sProgress: %.4f sec. %.1f%%", title, t, percent);
        else
            tmx_internal::writeErrfileF(true, "%s\033[7mProgress: %.4f sec. (%.1f%%)\033[0m", title, t, percent);
    } else {
        if (plain)
            tmx_internal::writeErrfileF(true, "%sProgress: %.4f sec.", title, t);
        else
            tmx_internal::writeErrfileF(true, "%s\033[7mProgress: %.4f sec.\033[0m", title, t);
    }
}

// Progress lines end without a newline, so this moves later output off the last one.
void prg_stdcbk_closeprogress(P_handle*) {
    tmx_internal::writeErrfileF(true, "\n\n");
}

// std::exit runs atexit handlers and static destructors but does not unwind the callers' local
// objects.
void prg_stdcbk_exittmx(int code) {
    std::exit(code);
}
