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
}  // namespace tmx_internal

bool is_full_path(const std::string& path) {
    return path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path.rfind("/", 0) == 0;
}

namespace {
// The path a name resolves to: inside TMXPARAMS for a relative name when that is set.
std::string resolveParamPath(const char* name) {
    const char* folder = std::getenv("TMXPARAMS");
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
    const int flags = ::fcntl(descriptor, F_GETFL);
    FILE* stream =
        flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(descriptor, mode) : nullptr;
    if (!stream) {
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
    return file;
}

void openParamFile(const char* name, tmx_io::fstream_in&, bool) {
    if (!name || !*name) return;
    MessageDie(LookupMessage("util:bpopenerror"), resolveParamPath(name).c_str());
}

namespace {
bool isBlankLine(const std::string& line, const char* blanks) {
    return line.find_first_not_of(blanks) == std::string::npos;
}

// Reads one line (without its end) into line; false at the end of the file with nothing read.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n' || c == '\r') return true;
        line += static_cast<char>(c);
    }
    return !line.empty();
}
}  // namespace

char* next_line(FILE* file) {
    thread_local std::string buffer;
    while (readLine(file, buffer)) {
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

bool next_number(const char** cursor, void* out, num_type type, bool required) {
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
            if (!std::isfinite(value)) MessageDie(LookupMessage("general:nomatchparams"), p);
            if (type == NUM_FLOAT)
                *static_cast<float*>(out) = static_cast<float>(value);
            else
                *static_cast<double*>(out) = value;
            stored = true;
        }
    } else {
        errno = 0;
        const long long value = std::strtoll(p, &end, 10);
        if (end != p) {
            // Refused rather than wrapped: a count read from a file must not turn negative.
            if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
                MessageDie(LookupMessage("general:nomatchparams"), p);
            *static_cast<int*>(out) = static_cast<int>(value);
            stored = true;
        }
    }
    if (!stored && required) MessageDie(LookupMessage("general:nomatchparams"), p);
    while (*p && *p != ' ' && *p != '\t') ++p;
    *cursor = p;
    return stored;
}

bool file_is_pipe(FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0) return true;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

double dtime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

float getPrewarpedVufPosition(bool prewarp, float factor, float position, float minimum) {
    if (!prewarp) return position;
    const float warped = position / factor;
    return warped < minimum ? minimum : warped;
}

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
    if (written < count) MessageDie("\n*** ERROR: %s\n", LookupMessage("util:writeerror"));
    return written;
}

std::size_t savefloat(const float* data, unsigned count, FILE* file) {
    return savewrite(data, sizeof(float), count, file);
}
