#pragma once
// Parameter files and text input: finding and opening a parameter file (TMXPARAMS names the
// folder of relative names), reading the next meaningful line and reading numbers word by word.
// Every failure ends the run through MessageDie.

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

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
// length are read whole. A line ends at a line feed, a carriage return, or both in that order.
// With `lineNumber`, it counts every line read (those skipped too): the number of the line
// returned, from 1 when it starts at 0 with the file.
char* next_line(FILE* file, long* lineNumber = nullptr);
// The same into line; its data, or null at the end of the file.
const char* next_line2(FILE* file, std::string& line);
// Reads one number at *cursor (C locale) into out and advances past its word; false at the end of
// the text (or for a non-number when not required). The rest of the word after the number is
// skipped ("12ab" reads 12); with `numberEnd`, where the number ended within its word.
bool next_number(const char** cursor, void* out, num_type type, bool required, const char** numberEnd = nullptr);
// Moves past a UTF-8 byte order mark at the stream's start (an editor's marker of a text file),
// and leaves a stream without one where it was.
void skipByteOrderMark(FILE* file);

// What a reader of number lines read around: per line the text outside the numbers it took (the
// rest of a word after its number, words after the last number taken, a line that gives no
// numbers), kept for the first line that had any and counted for the others, and told once per
// file as a warning: files written for the kernel's readers may rely on such text being skipped.
class SkippedText {
public:
    // Notes line `line` of `text`, whose characters [spans[i].first, spans[i].second) were read
    // as numbers: the rest, blanks aside, was skipped.
    void note(long line, const char* text, std::initializer_list<std::pair<const char*, const char*>> spans);
    // One warning naming the file, the first line with skipped text and that text, and how many
    // lines more had some; nothing when no line had any.
    void warn(const char* fileName) const;

private:
    long mFirstLine = 0;
    std::string mFirstText;
    long mLines = 0;
};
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
// Text from outside (a file's bytes, a word of the command line) as a message may show it: the
// printable ASCII characters as they are, a backslash and a double quote escaped, every other byte
// as \xNN (so an invisible mark, a control character or a stray binary byte shows), cut after
// `most` characters of the result with "..." added.
std::string shownText(std::string_view text, std::size_t most = 60);
}  // namespace tmx_internal
