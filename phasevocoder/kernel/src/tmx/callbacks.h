#pragma once
// The process-wide callback table through which the kernel reports everything (messages,
// errors, panics, status texts, progress, the end of processing), and the kernel's error file.
//
// The table is filled once per process (initLibrary, init_tmx_callbacks or set_tmx_callbacks;
// the first wins) and only read afterwards. The error file may be switched at any time by
// set_errorfile; writers take the same lock, so no thread writes to a stream being closed.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

class P_handle;
struct Module_Horloge;

using TMXReportMessage = void (*)(const char* format, va_list args);
using TMXReportError = void (*)(const char* format, va_list args);
using TMXPanic = void (*)(const char* text);
using TMXSetProgressString = void (*)(P_handle* handle, const char* text);
using TMXReportProgress = void (*)(P_handle* handle, double start, double length, double position, void* context);
using TMXCloseProgress = void (*)(P_handle* handle);
using TMXExit = void (*)(int code);

struct TMXCallbackRec {
    std::int64_t version = 0;  // 2 once filled; not read by the kernel
    std::int64_t count = 0;    // number of replaceable slots: 6
    TMXReportMessage reportmessage = nullptr;
    TMXReportError reporterror = nullptr;
    TMXPanic panic = nullptr;
    TMXSetProgressString setprogressstring = nullptr;
    TMXReportProgress reportprogress = nullptr;
    TMXCloseProgress closeprogress = nullptr;
    TMXExit exittmx = nullptr;
};

// Read-only after the first fill.
extern TMXCallbackRec gTMXCallbacks;

// Fills the table once per process (command-line set when program is true, library set
// otherwise); always true.
bool init_tmx_callbacks(bool program);
// Fills the table unless already filled, from the library set overridden by the caller's non-null
// slots (at most min(count, 6); the exit slot is never replaced).
void set_tmx_callbacks(const TMXCallbackRec* callbacks);
// Makes the named file ("stderr" or a file opened for appending) the kernel's error file.
void set_errorfile(const char* name);

// The default sets (each entry has the signature of its slot).
void so_stdcbk_reportmessage(const char* format, va_list args);
void so_stdcbk_reporterror(const char* format, va_list args);
void so_stdcbk_panic(const char* text);
void so_stdcbk_setprogressstring(P_handle* handle, const char* text);
void so_stdcbk_reportprogress(P_handle* handle, double start, double length, double position, void* context);
void so_stdcbk_closeprogress(P_handle* handle);
void so_stdcbk_exittmx(int code);
void prg_stdcbk_reportmessage(const char* format, va_list args);
void prg_stdcbk_reporterror(const char* format, va_list args);
void prg_stdcbk_panic(const char* text);
void prg_stdcbk_setprogressstring(P_handle* handle, const char* text);
void prg_stdcbk_reportprogress(P_handle* handle, double start, double length, double position, void* context);
void prg_stdcbk_closeprogress(P_handle* handle);
void prg_stdcbk_exittmx(int code);

namespace tmx_2_99_122 {
// Fills the callback table on the first call in the process; later calls do nothing. True.
bool initLibrary(bool program);
}  // namespace tmx_2_99_122

namespace tmx_internal {
// Formats to the error file under the error-file lock; flushes when asked. Returns whether the
// error file is the standard error stream.
bool writeErrfile(bool flush, const char* format, va_list args);
bool writeErrfileF(bool flush, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Whether the error file is currently the standard error stream.
bool errfileIsStderr();
// The current error file's name.
const char* errfileName(char* out, std::size_t size);
// Prints the x87 control word with the label (diagnostics).
void print_fpu_state(const char* label);
}  // namespace tmx_internal
