/*
 * Keeps break points as two parallel float arrays and reads, writes, edits and evaluates them.
 * Loading opens a file once to tell text from raw floats and again to read it, appending point by
 * point while the arrays grow. Evaluation, insertion and removal share one binary search, which
 * needs non-decreasing times; the reader keeps the file's order and does not sort. Lists belong to
 * the caller, who releases them with bpf_FreeBreakPoint. The SDIF entry points are stubs that do
 * no input or output.
 */
#include "brkpoint/bpf_plain.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/paramfile.h"

namespace tmx_internal {
// Allocates the point arrays through a pointer that can be replaced; the list structure itself
// comes from std::calloc. The arrays are released with std::free, so a replacement must return
// memory that std::free accepts.
void* (*bpfArrayAlloc)(std::size_t count, std::size_t size) = std::calloc;
}  // namespace tmx_internal

namespace {
// For these two codes reading yields no points, writing does nothing and opening returns null.
bool isSdif(BPFFormat f) {
    return f == 0 || f == 1;
}
bool isKnown(BPFFormat f) {
    return f >= 0 && f <= 5;
}
bool isRaw(BPFFormat f) {
    return f == 4 || f == 5;
}
// A null or empty path stands for a standard stream, just as "-" does.
bool isStdName(const char* path) {
    return !path || !*path || std::strcmp(path, "-") == 0;
}

// Index of the last point with time <= t (t strictly inside the list's time span).
int lowerIndex(const BreakPoint* l, float t) {
    // The loop keeps x[lo] <= t < x[hi]. With equal times it ends on the last of them: for times
    // 0, 1, 1, 3 and t = 1, lo goes 0, 1, 2.
    int lo = 0;
    int hi = l->count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (l->x[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Holds the end values outside the span and gives 0 for a null or empty list. At a jump inside the
// span the later point's value counts.
float evaluate(const BreakPoint* l, float t, bool forceZeros) {
    if (!l || l->count <= 0) return 0.f;
    if (t <= l->x[0]) return l->y[0];
    if (t >= l->x[l->count - 1]) return l->y[l->count - 1];
    const int lo = lowerIndex(l, t);
    const int hi = lo + 1;
    // An exact hit comes before the zero test, so a non-zero point beside a zero one keeps its
    // value at its own time.
    if (l->x[lo] == t) return l->y[lo];
    // Between (1, 0) and (2, 8), time 1.5 gives 0 here instead of the interpolated 4.
    if (forceZeros && (l->y[lo] == 0.f || l->y[hi] == 0.f)) return 0.f;
    // The divisor is positive, because the search ends with x[lo] <= t < x[hi].
    const float w = (t - l->x[lo]) / (l->x[hi] - l->x[lo]);
    return w * l->y[hi] + (1 - w) * l->y[lo];
}

// Makes room for one more point: doubling (read) or 256 more (add).
bool ensureRoom(BreakPoint* l, int grownCapacity) {
    if (l->count < l->capacity) return true;
    // A failed growth leaves the list and its points as they were.
    return bpf_ReallocBreakPoint(l, grownCapacity) != nullptr;
}
}  // namespace

// Capacity 0 still allocates one element per array, so the arrays are not null, while the recorded
// capacity stays 0 and the first added point triggers growth. The count starts at 0 through
// calloc.
BreakPoint* bpf_CreateBreakPoint(int capacity) {
    if (capacity < 0) return nullptr;
    BreakPoint* l = static_cast<BreakPoint*>(std::calloc(1, sizeof(BreakPoint)));
    if (!l) return nullptr;
    const std::size_t n = capacity > 0 ? static_cast<std::size_t>(capacity) : 1;
    l->x = static_cast<float*>(tmx_internal::bpfArrayAlloc(n, sizeof(float)));
    l->y = static_cast<float*>(tmx_internal::bpfArrayAlloc(n, sizeof(float)));
    if (!l->x || !l->y) {
        // Either array may be the one that failed; std::free accepts null, so both cases share
        // this path.
        std::free(l->x);
        std::free(l->y);
        std::free(l);
        return nullptr;
    }
    l->capacity = capacity;
    return l;
}

void bpf_FreeBreakPoint(BreakPoint* list) {
    if (!list) return;
    std::free(list->x);
    std::free(list->y);
    std::free(list);
}

// Allocates a new pair of arrays, copies and then swaps them in, returning the same list. Pointers
// obtained earlier from bpf_GetBreakPointVectX or bpf_GetBreakPointVectY no longer hold after
// success. A null list makes this a creation.
BreakPoint* bpf_ReallocBreakPoint(BreakPoint* list, int capacity) {
    if (!list) return bpf_CreateBreakPoint(capacity);
    if (capacity < 0) return nullptr;
    const std::size_t n = capacity > 0 ? static_cast<std::size_t>(capacity) : 1;
    float* x = static_cast<float*>(tmx_internal::bpfArrayAlloc(n, sizeof(float)));
    float* y = static_cast<float*>(tmx_internal::bpfArrayAlloc(n, sizeof(float)));
    if (!x || !y) {
        // Both arrays grow or neither does: the list stays as it was.
        std::free(x);
        std::free(y);
        return nullptr;
    }
    // Shrinking drops points from the end: 5 points reduced to capacity 3 keep the first 3.
    const int keep = list->count < capacity ? list->count : capacity;
    std::memcpy(x, list->x, static_cast<std::size_t>(keep) * sizeof(float));
    std::memcpy(y, list->y, static_cast<std::size_t>(keep) * sizeof(float));
    std::free(list->x);
    std::free(list->y);
    list->x = x;
    list->y = y;
    list->capacity = capacity;
    list->count = keep;
    return list;
}

namespace {
// bpf_ReadBreakPoint, noting in `skipped` (when given) what the text lines held beyond their two
// numbers and the lines that gave none.
int readBreakPoints(FILE* file, BreakPoint* list, BPFFormat format, SkippedText* skipped) {
    // An unusable format or a null list is rejected before the count is cleared; past this test
    // the old points are gone even if there is no file to read.
    if (format >= 6 || format < 0 || !list) return -1;
    list->count = 0;
    if (isSdif(format) || !file) return 0;
    auto add = [list](float t, float v) {
        // Doubling keeps the copying cost per point constant on average: a list created for 10
        // grows to 20, then 40. Capacity 0 has to start at 1, since doubling it would stay at 0.
        if (!ensureRoom(list, list->capacity > 0 ? list->capacity * 2 : 1)) return false;
        list->x[list->count] = t;
        list->y[list->count] = v;
        ++list->count;
        return true;
    };
    if (isRaw(format)) {
        float pair[2];
        while (std::fread(&pair[0], sizeof(float), 1, file) == 1) {
            // A last time without its value is dropped, and the complete pairs before it remain.
            if (std::fread(&pair[1], sizeof(float), 1, file) != 1) break;
            if (!add(pair[0], pair[1])) return -1;
        }
    } else {
        char line[1024];
        long lineNumber = 0;
        bool lineStarts = true;  // the piece read begins a line (a longer line comes in pieces)
        while (std::fgets(line, sizeof line, file)) {
            // Only the first piece of a long line advances the count, so reported numbers match
            // the lines of the file.
            if (lineStarts) ++lineNumber;
            lineStarts = std::strchr(line, '\n') != nullptr;
            char* end = nullptr;
            const float t = tmx_internal::strtof_c(line, &end);
            char* end2 = end;
            // The second number is parsed from where the first stopped. When there was no first
            // number, end2 stays equal to end and the line gives no point.
            const float v = end == line ? 0.f : tmx_internal::strtof_c(end, &end2);
            const bool point = end != line && end2 != end;
            // A comment is no text skipped.
            const char* first = line + std::strspn(line, " \t");
            // Noted before lines without a point are passed over, so those are reported as well.
            if (skipped && *first != '#') skipped->note(lineNumber, line, {{line, end}, {end, end2}});
            if (!point) continue;
            if (!add(t, v)) return -1;
        }
    }
    return list->count;
}
}  // namespace

int bpf_ReadBreakPoint(FILE* file, BreakPoint* list, BPFFormat format, int) {
    return readBreakPoints(file, list, format, nullptr);
}

// Text keeps six decimals, so 0.0000001 is written as 0.000000; raw output keeps the exact bits as
// two floats in the machine's byte order.
void bpf_WriteOneBreakPoint(FILE* file, float time, float value, BPFFormat format, int) {
    if (!file || !isKnown(format) || isSdif(format)) return;
    if (isRaw(format)) {
        const float pair[2] = {time, value};
        std::fwrite(pair, sizeof(float), 2, file);
    } else {
        std::fprintf(file, "%f\t%f\n", time, value);
    }
}

// One time followed by count values, or the time alone when count is 0 or less. bpf_ReadBreakPoint
// takes raw data as pairs, so only records with count 1 read back as they were written.
void bpf_WriteOneBreakPoint_long(FILE* file, float time, int count, const float* values, BPFFormat format, int) {
    if (!file || !isKnown(format) || isSdif(format)) return;
    if (isRaw(format)) {
        std::fwrite(&time, sizeof(float), 1, file);
        if (count > 0) std::fwrite(values, sizeof(float), static_cast<std::size_t>(count), file);
    } else {
        std::fprintf(file, "%f", time);
        for (int i = 0; i < count; ++i) std::fprintf(file, "\t%f", values[i]);
        std::fprintf(file, "\n");
    }
}

void bpf_WriteBreakPoint(FILE* file, const BreakPoint* list, BPFFormat format) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) bpf_WriteOneBreakPoint(file, list->x[i], list->y[i], format, 0);
}

namespace {
// The format by the first 100 bytes of a file opened through the outside-file gate: text when they
// are all printable or line ends, raw otherwise. False, with the gate's refusal in `refusal` when
// there is one, for a file that cannot be read or is empty.
bool checkFileType(const char* path, BPFFormat* format, std::string& refusal) {
    *format = BPF_FORMAT_UNKNOWN;
    FILE* f = path ? openOutsideFile(path, outside::formats::BreakPoints, refusal) : nullptr;
    if (!f) return false;
    unsigned char bytes[100];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    // An empty file offers no bytes to judge by, so the format stays unknown.
    if (n == 0) return false;
    *format = BPF_FORMAT_TEXT;
    // A byte order mark begins a text file (an editor's), not raw floats.
    const bool marked = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    // Starting after the mark matters: its bytes are not printable ASCII and would turn the
    // verdict to raw.
    for (std::size_t i = marked ? 3 : 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        // Raw floats usually show themselves quickly: 1.0f consists of the bytes 00, 00, 80 and
        // 3F, and the zero byte already decides.
        if (!((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r')) {
            *format = BPF_FORMAT_RAW;
            break;
        }
    }
    return true;
}
}  // namespace

bool bpf_CheckFileType(const char* path, BPFFormat* format) {
    std::string refusal;
    return checkFileType(path, format, refusal);
}

// The probe closes its own handle, so the second open starts reading at the first byte again. The
// detected format goes back through the pointer, and the caller owns the returned list.
BreakPoint* bpf_LoadBreakPoint2(const char* path, BPFFormat* format, int, std::string* refusal) {
    std::string why;
    std::string& reason = refusal ? *refusal : why;
    // Cleared first, so a reason left from an earlier call is not taken for this one's.
    reason.clear();
    if (!checkFileType(path, format, reason)) return nullptr;
    if (isSdif(*format)) return nullptr;
    FILE* f = isStdName(path) ? stdin : openOutsideFile(path, outside::formats::BreakPoints, reason);
    if (!f) return nullptr;
    // A mark in front of the first number would keep it from being parsed; raw data must not lose
    // any bytes.
    if (!isRaw(*format) && f != stdin) skipByteOrderMark(f);
    BreakPoint* list = bpf_CreateBreakPoint(10);
    SkippedText skipped;
    if (list) readBreakPoints(f, list, *format, &skipped);
    bpf_CloseFile(f, *format);
    skipped.warn(isStdName(path) ? "-" : path);
    return list;
}

BreakPoint* bpf_LoadBreakPoint(const char* path, int unused) {
    BPFFormat format;
    return bpf_LoadBreakPoint2(path, &format, unused);
}

// The whole text must be a number to count as a constant: "0.5" becomes the single point (0, 0.5),
// which evaluates to 0.5 at all times because the ends are held. "0.5x" is treated as a path. A
// file named 440 is reached as ./440.
BreakPoint* bpf_LoadBreakPointOrConst(const char* text, int unused) {
    if (text) {
        char* end = nullptr;
        const float value = tmx_internal::strtof_c(text, &end);
        if (end != text && *end == '\0') {
            BreakPoint* list = bpf_CreateBreakPoint(1);
            if (!list) return nullptr;
            list->x[0] = 0.f;
            list->y[0] = value;
            list->count = 1;
            return list;
        }
    }
    return bpf_LoadBreakPoint(text, unused);
}

// Mode 0 reads, 1 writes and 2 writes with reading allowed; both writing modes empty an existing
// file. For a standard stream any mode other than 0 means output.
FILE* bpf_OpenFile(const char* path, int mode, BPFFormat format, void*) {
    if (!isKnown(format) || isSdif(format)) return nullptr;
    if (isStdName(path)) return mode == 0 ? stdin : stdout;
    const char* modes[] = {"r", "w", "w+"};
    if (mode < 0 || mode > 2) return nullptr;
    // Raw data needs binary mode, since line-end translation on some platforms would alter the
    // floats.
    return std::fopen(path, isRaw(format) ? (mode == 0 ? "rb" : mode == 1 ? "wb" : "w+b") : modes[mode]);
}

void bpf_CloseFile(FILE* file, BPFFormat format) {
    if (!isKnown(format)) {
        std::fprintf(stderr, "unknown BPFFormat");
        return;
    }
    // The standard streams belong to the process and stay open, so a handle from bpf_OpenFile can
    // be passed here whatever its path was.
    if (file && file != stdin && file != stdout && file != stderr) std::fclose(file);
}

// A null list still creates or empties the file, as the writer then returns without output.
bool bpf_SaveBreakPoint(const char* path, const BreakPoint* list, BPFFormat format) {
    if (!isKnown(format) || isSdif(format)) return false;
    FILE* f = bpf_OpenFile(path, 1, format, nullptr);
    if (!f) return false;
    bpf_WriteBreakPoint(f, list, format);
    bpf_CloseFile(f, format);
    return true;
}

// Room is made before anything moves, so a failed allocation leaves the points unchanged. With
// times 0, 1, 2, adding at 1 replaces that value, adding at 2 appends a second point there, and
// adding at 0 puts the new point in front.
bool bpf_AddBreakPoint(BreakPoint* list, float time, float value) {
    if (!list || !ensureRoom(list, list->capacity + 256)) return false;
    int at = 0;
    if (list->count == 0 || time <= list->x[0]) {
        at = 0;
    } else if (time >= list->x[list->count - 1]) {
        at = list->count;
    } else {
        const int lo = lowerIndex(list, time);
        if (list->x[lo] == time) {
            list->y[lo] = value;
            return true;
        }
        at = lo + 1;
    }
    const std::size_t tail = static_cast<std::size_t>(list->count - at);
    // Source and target overlap, which memmove allows and memcpy does not. Appending has a tail of
    // 0 and moves nothing.
    std::memmove(list->x + at + 1, list->x + at, tail * sizeof(float));
    std::memmove(list->y + at + 1, list->y + at, tail * sizeof(float));
    list->x[at] = time;
    list->y[at] = value;
    ++list->count;
    return true;
}

float bpf_EvalBreakPoint(const BreakPoint* list, float time) {
    return evaluate(list, time, false);
}

float bpf_EvalBreakPointForceZeros(const BreakPoint* list, float time) {
    return evaluate(list, time, true);
}

// The bounds may come in either order. An interval wholly before or after the points gives the
// nearer end value, and an empty list gives 0.
float bpf_EvalMeanBreakPoint(const BreakPoint* list, float a, float b) {
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    const int n = list ? list->count : 0;
    if (n <= 0) return 0.f;
    if (hi <= list->x[0]) return list->y[0];
    if (lo >= list->x[n - 1]) return list->y[n - 1];
    const float vlo = evaluate(list, lo, false);
    const float vhi = evaluate(list, hi, false);
    const float scale = std::abs(lo) > std::abs(hi) ? std::abs(lo) : std::abs(hi);
    // Finds the first point strictly after lo; the value at lo itself is already in vlo.
    int first = 0;
    while (first < n && list->x[first] <= lo) ++first;
    const bool inside = first < n && list->x[first] < hi;
    // Without a point strictly inside, the function is linear there and the mean of the two end
    // values is exact. The width test also keeps a nearly empty interval from becoming the
    // divisor.
    if (!inside || !(hi - lo > FLT_EPSILON * scale)) return 0.5f * (vlo + vhi);
    // Sums trapezoids in double. For (0, 0), (1, 10), (3, 10) from 0 to 2 the areas are 5 and 10,
    // so the mean is 15 / 2 = 7.5. A jump adds a trapezoid of no width but still switches pv to
    // the later value.
    double area = 0;
    float pt = lo;
    float pv = vlo;
    for (int i = first; i < n && list->x[i] < hi; ++i) {
        area += 0.5 * (static_cast<double>(pv) + list->y[i]) * (static_cast<double>(list->x[i]) - pt);
        pt = list->x[i];
        pv = list->y[i];
    }
    area += 0.5 * (static_cast<double>(pv) + vhi) * (static_cast<double>(hi) - pt);
    return static_cast<float>(area / (static_cast<double>(hi) - lo));
}

// Removes the point nearest to the time, or an end point for times outside the span; a tie goes to
// the later point. With times 0, 1, 4, time 2 removes the one at 1 and 2.5 the one at 4. The
// capacity is kept.
void bpf_ExtractBreakPoint(BreakPoint* list, float time) {
    if (!list || list->count == 0) return;
    int at;
    if (time <= list->x[0]) {
        at = 0;
    } else if (time >= list->x[list->count - 1]) {
        at = list->count - 1;
    } else {
        const int lo = lowerIndex(list, time);
        if (list->x[lo] == time)
            at = lo;
        else
            at = (time - list->x[lo] < list->x[lo + 1] - time) ? lo : lo + 1;
    }
    const std::size_t tail = static_cast<std::size_t>(list->count - at - 1);
    std::memmove(list->x + at, list->x + at + 1, tail * sizeof(float));
    std::memmove(list->y + at, list->y + at + 1, tail * sizeof(float));
    --list->count;
}

// On false, time and value are left unwritten.
bool bpf_GetBreakPoint(const BreakPoint* list, int index, float* time, float* value) {
    if (!list || index < 0 || index >= list->count) return false;
    *time = list->x[index];
    *value = list->y[index];
    return true;
}

int bpf_GetBreakPointNb(const BreakPoint* list) {
    return list ? list->count : 0;
}
// The array still belongs to the list and is replaced when the list grows, so fetch it again after
// adding points.
float* bpf_GetBreakPointVectX(const BreakPoint* list) {
    return list ? list->x : nullptr;
}
float* bpf_GetBreakPointVectY(const BreakPoint* list) {
    return list ? list->y : nullptr;
}

// These functions ignore their arguments: opening returns null, reading reports 0 points and no
// file is recognised as SDIF.
void bpf_SdifInit() {}
void bpf_SdifDeInit() {}
void bpf_SdifPrintVersion() {}
void* bpf_SdifOpenRead(const char*) {
    return nullptr;
}
void* bpf_SdifOpenWrite(const char*) {
    return nullptr;
}
void bpf_SdifClose(void*) {}
int bpf_SdifReadBreakPoint(void*, BreakPoint*) {
    return 0;
}
void bpf_SdifWriteBreakPoint(void*, const BreakPoint*) {}
void bpf_SdifWriteOneBreakPoint(void*, float, float) {}
void bpf_SdifWriteOneBreakPoint_long(void*, float, int, const float*) {}
long bpf_SdifGetFilePos(void*) {
    return 0;
}
bool bpf_IsSdifFile(const char*) {
    return false;
}
int bpfCutSdifSelection(const char*, char* output) {
    // The output is left as an empty string, so the caller finds it terminated.
    if (output) output[0] = '\0';
    return 0;
}
