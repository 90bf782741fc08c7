#pragma once
// Break-point lists in single precision as plain functions: create, grow, load (text or raw
// 32-bit float pairs, or a constant), save, evaluate, insert and remove points. The real-time
// parameter handler loads its time-indexed lists with them. SDIF entry points exist but do
// nothing here.

#include <cstddef>
#include <cstdio>
#include <string>

struct BreakPoint {
    int capacity;  // length of both arrays
    int count;     // points in use
    float* x;      // times, non-decreasing
    float* y;      // values
};

// 0, 1: SDIF (empty entry points); 2, 3: text; 4, 5: raw float pairs; 6: not determined.
typedef int BPFFormat;
enum { BPF_FORMAT_SDIF = 0, BPF_FORMAT_TEXT = 3, BPF_FORMAT_RAW = 5, BPF_FORMAT_UNKNOWN = 6 };

BreakPoint* bpf_CreateBreakPoint(int capacity);
void bpf_FreeBreakPoint(BreakPoint* list);
// Grows or shrinks both arrays (points kept), or neither on failure (null result).
BreakPoint* bpf_ReallocBreakPoint(BreakPoint* list, int capacity);
int bpf_ReadBreakPoint(FILE* file, BreakPoint* list, BPFFormat format, int unused);
void bpf_WriteBreakPoint(FILE* file, const BreakPoint* list, BPFFormat format);
void bpf_WriteOneBreakPoint(FILE* file, float time, float value, BPFFormat format, int unused);
void bpf_WriteOneBreakPoint_long(FILE* file, float time, int count, const float* values, BPFFormat format, int unused);
// Files are opened through the outside-file gate with the break-point limit (util/paramfile.h:
// openOutsideFile): a fifo, a device, a folder or a file beyond the limit gives null without a byte
// read, the gate's refusal in `refusal` when given.
BreakPoint* bpf_LoadBreakPoint(const char* path, int unused);
BreakPoint* bpf_LoadBreakPoint2(const char* path, BPFFormat* format, int unused, std::string* refusal = nullptr);
BreakPoint* bpf_LoadBreakPointOrConst(const char* text, int unused);
bool bpf_SaveBreakPoint(const char* path, const BreakPoint* list, BPFFormat format);
FILE* bpf_OpenFile(const char* path, int mode, BPFFormat format, void* unused);
void bpf_CloseFile(FILE* file, BPFFormat format);
bool bpf_AddBreakPoint(BreakPoint* list, float time, float value);
float bpf_EvalBreakPoint(const BreakPoint* list, float time);
float bpf_EvalBreakPointForceZeros(const BreakPoint* list, float time);
float bpf_EvalMeanBreakPoint(const BreakPoint* list, float a, float b);
void bpf_ExtractBreakPoint(BreakPoint* list, float time);
bool bpf_GetBreakPoint(const BreakPoint* list, int index, float* time, float* value);
int bpf_GetBreakPointNb(const BreakPoint* list);
float* bpf_GetBreakPointVectX(const BreakPoint* list);
float* bpf_GetBreakPointVectY(const BreakPoint* list);
bool bpf_CheckFileType(const char* path, BPFFormat* format);

namespace tmx_internal {
// The allocator of the lists' arrays (calloc); tests replace it to exercise failures.
extern void* (*bpfArrayAlloc)(std::size_t count, std::size_t size);
}  // namespace tmx_internal

void bpf_SdifInit();
void bpf_SdifDeInit();
void bpf_SdifPrintVersion();
void* bpf_SdifOpenRead(const char* path);
void* bpf_SdifOpenWrite(const char* path);
void bpf_SdifClose(void* file);
int bpf_SdifReadBreakPoint(void* file, BreakPoint* list);
void bpf_SdifWriteBreakPoint(void* file, const BreakPoint* list);
void bpf_SdifWriteOneBreakPoint(void* file, float time, float value);
void bpf_SdifWriteOneBreakPoint_long(void* file, float time, int count, const float* values);
long bpf_SdifGetFilePos(void* file);
bool bpf_IsSdifFile(const char* path);
int bpfCutSdifSelection(const char* text, char* output);
