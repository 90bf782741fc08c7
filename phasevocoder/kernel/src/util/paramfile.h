#pragma once
// Parameter files and text input: finding and opening a parameter file (TMXPARAMS names the
// folder of relative names), reading the next meaningful line and reading numbers word by word.
// Every failure ends the run through MessageDie.

#include <cstddef>
#include <cstdio>
#include <string>

#include "outsidefiles.h"

namespace tmx_io {
// The input-stream type of the stream form of openParamFile; it has no file behind it here.
struct fstream_in {
    bool opened = false;
};
}  // namespace tmx_io

// Kind of number next_number stores: 0 float, 2 double, any other value a 32-bit int.
enum num_type { NUM_FLOAT = 0, NUM_INT = 1, NUM_DOUBLE = 2 };

// A kernel input file (parameter, break-point, beat-time or spectrum file, message catalogue)
// opened for reading through the outside-file gate: a fifo, a socket, a device, a folder, a loop
// of links or a file beyond the format's limit is refused before a byte is read, never waited
// on. Null with the gate's refusal, which quotes the path and says what it is, in `refusal`.
FILE* openOutsideFile(const char* path, const outside::Format& format, std::string& refusal);
// A kernel output file (the message log, f0's results) opened as fopen(path, mode) opens it ("w"
// or "a"), but without waiting: a named pipe that no program reads fails at once (errno ENXIO)
// where fopen would block for ever; a pipe that is read, a device or a file is then written as
// fopen's stream would be. Null with errno set when it cannot be opened.
FILE* openOutputFile(const char* path, const char* mode);
// Opens a parameter file (found as described above) through openOutsideFile with `format`'s limit;
// a refusal ends the run with the gate's words. Null for a null name.
FILE* openParamFile(const char* name, const outside::Format& format);
void openParamFile(const char* name, tmx_io::fstream_in& stream, bool flag);
// True when path begins with "./", "../" or "/".
bool is_full_path(const std::string& path);
// The next line that is neither blank nor a "#" comment, without its line end, or null at the end
// of the file. The text lives in a buffer of the calling thread until its next call; lines of any
// length are read whole.
char* next_line(FILE* file);
// The same into line; its data, or null at the end of the file.
const char* next_line2(FILE* file, std::string& line);
// Reads one number at *cursor (C locale) into out and advances past its word; false at the end of
// the text (or for a non-number when not required).
bool next_number(const char** cursor, void* out, num_type type, bool required);
// True for a pipe, a socket, or a stream whose status cannot be read.
bool file_is_pipe(FILE* file);
// User CPU time of the process in seconds.
double dtime();
float getPrewarpedVufPosition(bool prewarp, float factor, float position, float minimum);
char* strnew(const char* text);
void save_free(char* text);
std::size_t savewrite(const void* data, unsigned size, unsigned count, FILE* file);
std::size_t savefloat(const float* data, unsigned count, FILE* file);

namespace tmx_internal {
// Locale-independent number parsing (the C locale), as strtod/strtof.
double strtod_c(const char* text, char** end);
float strtof_c(const char* text, char** end);
}  // namespace tmx_internal
