/*
 * Turns text from outside into lines and numbers, and opens, reads and writes the files behind it.
 * For a parameter file the path is resolved, passed through the gate and stepped past a byte order
 * mark; a line reader then yields lines that carry data, and next_number moves a cursor along
 * each, word by word. The spans of the numbers taken can go to SkippedText, which collects what
 * lay outside them for one warning. State between calls is small: the stream position, the
 * caller's cursor and one line buffer per thread.
 */
#include "util/paramfile.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tmx/messages.h"

namespace tmx_internal {
namespace {
// Created on first use and kept for the life of the process. Under a locale with a decimal comma,
// plain strtod would stop at the point and read "0.5" as 0.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}
}  // namespace

double strtod_c(const char* text, char** end) {
    return strtod_l(text, end, cLocale());
}
float strtof_c(const char* text, char** end) {
    return strtof_l(text, end, cLocale());
}

std::string shownText(std::string_view text, std::size_t most) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Length before this character, so that a cut drops a whole escape and never leaves half
        // of one. With most = 4, "abc" and a byte 1 grow to 7 characters, go back to 3 and give
        // "abc...".
        const std::size_t at = shown.size();
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        }
        if (shown.size() > most) {
            shown.resize(at);
            shown += "...";
            break;
        }
    }
    return shown;
}
}  // namespace tmx_internal

bool is_full_path(const std::string& path) {
    // rfind with position 0 can match only at the start, so this is a prefix test: "../a" passes,
    // "a/../b" does not.
    return path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path.rfind("/", 0) == 0;
}

namespace {
// The path a name resolves to: inside TMXPARAMS for a relative name when that is set.
std::string resolveParamPath(const char* name) {
    const char* folder = std::getenv("TMXPARAMS");
    // With TMXPARAMS=/p, "a.txt" becomes "/p/a.txt" while "./a.txt" stays relative to the working
    // directory.
    if (!folder || is_full_path(name)) return name;
    return std::string(folder) + "/" + name;
}
}  // namespace

FILE* openOutsideFile(const char* path, const outside::Format& format, std::string& refusal) {
    outside::File file = outside::Open(path ? path : "", format, refusal);
    return file.IsOpen() ? file.ReleaseAsStream(refusal) : nullptr;
}

FILE* openOutputFile(const char* path, const char* mode) {
    const int how = mode[0] == 'a' ? O_APPEND : O_TRUNC;
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | how, 0666);
    if (descriptor < 0) return nullptr;
    // Non-blocking mode serves the open alone. Left on, a write to a full pipe would fail with
    // EAGAIN instead of waiting for the reader.
    const int flags = ::fcntl(descriptor, F_GETFL);
    FILE* stream =
        flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(descriptor, mode) : nullptr;
    if (!stream) {
        // close may overwrite errno, and the caller needs the cause of the first failure. On
        // success the stream owns the descriptor, so it is closed only here.
        const int cause = errno;
        ::close(descriptor);
        errno = cause;
    }
    return stream;
}

FILE* openParamFile(const char* name, const outside::Format& format) {
    if (!name) return nullptr;
    if (!*name) MessageDie("%s", LookupMessage("util:bpopenerror_empty"));
    const std::string path = resolveParamPath(name);
    std::string refusal;
    FILE* file = openOutsideFile(path.c_str(), format, refusal);
    if (!file) MessageDie(LookupMessage("util:outsidefile"), refusal.c_str());
    // Parameter files are text: an editor may have begun one with a byte order mark.
    skipByteOrderMark(file);
    return file;
}

void skipByteOrderMark(FILE* file) {
    if (!file) return;
    const long start = std::ftell(file);
    unsigned char mark[3] = {0, 0, 0};
    // A file shorter than three bytes hits its end here, which sets the end-of-file flag; the flag
    // and the position are both restored below.
    const std::size_t n = std::fread(mark, 1, sizeof mark, file);
    if (n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
    // Not one: back to where the stream was (the outside-file gate opens regular files only).
    std::clearerr(file);
    if (start >= 0) std::fseek(file, start, SEEK_SET);
}

void openParamFile(const char* name, tmx_io::fstream_in&, bool) {
    if (!name || !*name) return;
    MessageDie(LookupMessage("util:bpopenerror"), resolveParamPath(name).c_str());
}

namespace {
bool isBlankLine(const std::string& line, const char* blanks) {
    return line.find_first_not_of(blanks) == std::string::npos;
}

// Reads one line (without its end: a line feed, a carriage return, or a carriage return and a line
// feed) into line; false at the end of the file with nothing read.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\r') {
            const int next = std::fgetc(file);
            // One character of lookahead tells "\r\n" from a lone "\r": "a\r\nb" and "a\rb" both
            // give "a" and "b".
            if (next != '\n' && next != EOF) std::ungetc(next, file);
            return true;
        }
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    // A last line without a line end still counts, while a file ending in a line feed yields no
    // extra empty line.
    return !line.empty();
}
}  // namespace

char* next_line(FILE* file, long* lineNumber) {
    thread_local std::string buffer;
    while (readLine(file, buffer)) {
        if (lineNumber) ++*lineNumber;
        // Only a "#" in the first column marks a comment; " # x" is returned as data.
        if (isBlankLine(buffer, " \t") || buffer[0] == '#') continue;
        return buffer.data();
    }
    return nullptr;
}

const char* next_line2(FILE* file, std::string& line) {
    while (readLine(file, line)) {
        if (isBlankLine(line, " \t\n\r") || line[0] == '#') continue;
        return line.c_str();
    }
    return nullptr;
}

namespace {
// The rest of a line from a number on, as the refusal of a number shows it.
[[noreturn]] void refuseNumber(const char* text) {
    MessageDie(LookupMessage("general:nomatchparams"), tmx_internal::shownText(text).c_str());
}
}  // namespace

// On "12ab 7" this stores 12, sets numberEnd to the "a" and leaves the cursor on the blank before
// 7. An optional word that is no number is passed over too, with out untouched. The early returns,
// for a null cursor or no words left, do not write numberEnd.
bool next_number(const char** cursor, void* out, num_type type, bool required, const char** numberEnd) {
    if (!cursor || !*cursor) {
        if (required) MessageDie(LookupMessage("general:nomatchparams"), "");
        return false;
    }
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) {
        if (required) MessageDie("\n*** ERROR: %s\n", LookupMessage("general:nomoreparams"));
        return false;
    }
    char* end = nullptr;
    bool stored = false;
    if (type == NUM_FLOAT || type == NUM_DOUBLE) {
        const double value = type == NUM_FLOAT ? tmx_internal::strtof_c(p, &end) : tmx_internal::strtod_c(p, &end);
        if (end != p) {
            // Refused even when the number is optional: "inf", "nan", and values too large for the
            // type, such as "1e39" as a float.
            if (!std::isfinite(value)) refuseNumber(p);
            if (type == NUM_FLOAT)
                *static_cast<float*>(out) = static_cast<float>(value);
            else
                *static_cast<double*>(out) = value;
            stored = true;
        }
    } else {
        // strtoll sets errno only on failure, so an old ERANGE would refuse a good number. Parsing
        // is decimal and stops at the first other character: "3.7" gives 3.
        errno = 0;
        const long long value = std::strtoll(p, &end, 10);
        if (end != p) {
            // Refused rather than wrapped: a count read from a file must not turn negative.
            if (errno == ERANGE || value < INT_MIN || value > INT_MAX) refuseNumber(p);
            *static_cast<int*>(out) = static_cast<int>(value);
            stored = true;
        }
    }
    if (!stored && required) refuseNumber(p);
    // Without a number the span is empty, so SkippedText sees the whole word as skipped.
    if (numberEnd) *numberEnd = stored ? end : p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    *cursor = p;
    return stored;
}

// For "12ab 7 x" with the spans of 12 and 7, the text kept is "ab x". A span with a null start is
// ignored.
void SkippedText::note(long line, const char* text, std::initializer_list<std::pair<const char*, const char*>> spans) {
    if (!text) return;
    auto skipped = [&](const char* c) {
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') return false;
        for (const auto& span : spans)
            if (span.first && c >= span.first && c < span.second) return false;
        return true;
    };
    const char* c = text;
    while (*c && !skipped(c)) ++c;
    // A line counts only once skipped text is found in it; from the second such line on, the count
    // is all that changes.
    if (!*c || mLines++ > 0) return;
    // The first line's pieces outside the spans, blanks aside, one blank between two; as much of
    // them as a message shows.
    mFirstLine = line;
    bool gap = false;
    for (; *c && mFirstText.size() < 256; ++c) {
        if (!skipped(c)) {
            gap = true;
            continue;
        }
        if (gap && !mFirstText.empty()) mFirstText += ' ';
        gap = false;
        mFirstText += *c;
    }
}

void SkippedText::warn(const char* fileName) const {
    if (mLines == 0) return;
    std::string text;
    const std::string shown = tmx_internal::shownText(mFirstText);
    const std::string name = tmx_internal::shownText(fileName ? fileName : "", 200);
    if (mLines == 1)
        CreateMessageString(text, LookupMessage("brkpf:textskipped"), name.c_str(), mFirstLine, shown.c_str());
    else
        CreateMessageString(text, LookupMessage("brkpf:textskippedmore"), name.c_str(), mFirstLine, shown.c_str(),
                            mLines - 1);
    // The finished text is passed as an argument, so a percent sign from the file is not read as a
    // format.
    ComplexWarning("\n*** WARNING: %s\n", text.c_str());
}

bool file_is_pipe(FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0) return true;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

double dtime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Time spent in system calls or waiting is not included.
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

// The minimum bounds only the warped value: position 300, factor 2 and minimum 200 give 150,
// raised to 200, while without prewarp the position returns unchanged. The factor must not be zero
// when prewarp is set.
float getPrewarpedVufPosition(bool prewarp, float factor, float position, float minimum) {
    if (!prewarp) return position;
    const float warped = position / factor;
    return warped < minimum ? minimum : warped;
}

// The copy comes from malloc, so it must be released with save_free, not delete. Null gives null.
char* strnew(const char* text) {
    if (!text) return nullptr;
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (!copy) MessageDie("\n*** ERROR: %s\n", LookupMessage("util:strnewalloc"));
    std::strcpy(copy, text);
    return copy;
}

void save_free(char* text) {
    std::free(text);
}

std::size_t savewrite(const void* data, unsigned size, unsigned count, FILE* file) {
    const std::size_t written = std::fwrite(data, size, count, file);
    // A short write ends the run, so a caller that gets a result back has had every item accepted
    // by the stream.
    if (written < count) MessageDie("\n*** ERROR: %s\n", LookupMessage("util:writeerror"));
    return written;
}

// Samples go out in the machine's own byte order; count is in floats, not bytes.
std::size_t savefloat(const float* data, unsigned count, FILE* file) {
    return savewrite(data, sizeof(float), count, file);
}
