// The read-only SDIF library (Sound Description Interchange Format, version 3): plain records and
// free functions. Public functions (SdifF*, SdifCreate*, SdifKill*, SdifList*, ...) have C linkage
// and take the file record first; results are byte counts; errors are recorded in the file's
// error list and printed through the library's hooks, never thrown. Internal functions and
// globals live in namespace sdif.
//
// Threads: the library is initialised once per process (SdifGenInitCond); a file record and all
// it owns is used by one thread at a time; list nodes come from one process-wide pool under a
// lock, so lists may outlive the thread that built them.
//
// The older externals compile these same sources a second time with SDIF_OLDER_BUILD defined and
// everything inside their own namespace (legacy/libzorvodsp/src/sdif/libsdif/): C++ linkage in
// place of C linkage, so both builds live in one process; process-wide signature texts;
// "SdifTypes.STYP" looked up without the environment; seeking only on named files.
#pragma once

#if defined(SDIF_OLDER_BUILD)
#define SDIF_EXTERN_C
#define SDIF_EXTERN_C_BEGIN
#define SDIF_EXTERN_C_END
#else
#define SDIF_EXTERN_C extern "C"
#define SDIF_EXTERN_C_BEGIN extern "C" {
#define SDIF_EXTERN_C_END }
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sdif
{

using SdifSignature = std::uint32_t;

// Signature from four characters, first character in the most significant byte.
constexpr SdifSignature MakeSignature(char const (&s)[5])
{
    return (SdifSignature(std::uint8_t(s[0])) << 24) | (SdifSignature(std::uint8_t(s[1])) << 16) |
           (SdifSignature(std::uint8_t(s[2])) << 8) | SdifSignature(std::uint8_t(s[3]));
}

constexpr SdifSignature eSDIF = MakeSignature("SDIF");
constexpr SdifSignature e1NVT = MakeSignature("1NVT");
constexpr SdifSignature e1TYP = MakeSignature("1TYP");
constexpr SdifSignature e1IDS = MakeSignature("1IDS");
constexpr SdifSignature e1MTD = MakeSignature("1MTD");
constexpr SdifSignature e1FTD = MakeSignature("1FTD");
constexpr SdifSignature eENDC = MakeSignature("ENDC");
constexpr SdifSignature eENDF = MakeSignature("ENDF");
constexpr SdifSignature eSDFC = MakeSignature("SDFC");

// The character code the text readers return when the input is exhausted.
constexpr int eEof = 4;
// The frame size that means "not known".
constexpr std::uint32_t eUnknownFrameSize = 0xFFFFFFFFu;

enum SdifDataTypeE : std::uint32_t
{
    eFloat4 = 0x0004,
    eFloat8 = 0x0008,
    eInt1 = 0x0101,
    eInt2 = 0x0102,
    eInt4 = 0x0104,
    eInt8 = 0x0108,
    eUInt1 = 0x0201,
    eUInt2 = 0x0202,
    eUInt4 = 0x0204,
    eUInt8 = 0x0208,
    eText = 0x0301,
};

enum SdifErrorLevelE
{
    eFatal = 0,
    eError = 1,
    eWarning = 2,
    eRemark = 3,
    eMessage = 4,
    eNumLevels = 5
};

enum SdifErrorTagE
{
    eUnknown = 0,
    eNoError = 1,
    eTypeDataNotSupported = 2,
    eNameLength = 3,
    eEofError = 4,
    eReDefined = 5,
    eUnDefined = 6,
    eSyntax = 7,
    eBadTypesFile = 8,
    eBadType = 9,
    eBadHeader = 10,
    eRecursiveDetect = 11,
    eUnInterpretable = 12,
    eOnlyOneChunkOf = 13,
    eUserdefInFileYet = 14,
    eBadMode = 15,
    eBadStdFile = 16,
    eReadWriteOnSameFile = 17,
    eBadFormatVersion = 18,
    eMtrxUsedYet = 19,
    eMtrxNotInFrame = 20,
    eFreeNull = 21,
    eAllocFail = 22,
    eArrayPosition = 23,
    eFileNotFound = 24,
    eInvalidPreType = 25,
    eAffectationOrder = 26,
    eNoModifErr = 27,
    eNotInDataTypeUnion = 28,
    eNotFound = 29,
    eExistYet = 30,
    eWordCut = 31,
    eTokenLength = 32,
    eNumTags = 33
};

using SdifKillerT = void (*)(void*);

// ---- lists ----
struct SdifListNodeS
{
    SdifListNodeS* Next;
    void* Data;
};

struct SdifListS
{
    SdifListNodeS* Head;
    SdifListNodeS* Tail;
    SdifListNodeS* Curr;
    SdifKillerT Killer;
    unsigned int NbData;
};

// A pool of list nodes handed out from blocks of NodesPerBlock nodes (node 0 of each block links
// to the previous block) and recycled through FreeNodes.
struct SdifNodePoolS
{
    SdifListNodeS* NodeBlocks;
    unsigned int NodesPerBlock;
    unsigned int NbBlocks;
    unsigned int NbNodesUsed;
    SdifListNodeS* FreeNodes;
};

// Per-thread globals (process-wide in the older build): the ring of signature texts.
struct SdifGlobalsS
{
    char SignatureRing[8][5];
    unsigned int RingIndex;
};

// ---- hash tables ----
struct SdifHashNodeS
{
    SdifHashNodeS* Next;
    char* CharKey;
    std::uint32_t KeyLength; // bytes of CharKey
    std::uint32_t IntKey;
    void* Data;
};

enum SdifHashIndexTypeE
{
    eHashChar = 0,
    eHashInt4 = 1
};

struct SdifHashTableS
{
    SdifHashNodeS** Table;
    std::uint32_t HashSize;
    int IndexType;
    SdifKillerT Killer;
    std::uint32_t NbOfData;
};

// ---- texts ----
struct SdifStringS
{
    char* str;
    std::size_t TotalSize;
    std::size_t SizeW;
    std::size_t NbCharRead;
};

// ---- name-value tables ----
struct SdifNameValueS
{
    char* Name;
    char* Value;
};

struct SdifNameValueTableS
{
    SdifHashTableS* NVHT;
    std::uint32_t NumTable;
    std::uint32_t StreamID;
};

struct SdifNameValuesLS
{
    SdifListS* NVTList;
    SdifNameValueTableS* CurrNVT;
    std::uint32_t HashSize;
};

// ---- types ----
struct SdifColumnDefS
{
    char* Name;
    std::uint32_t Num;
};

struct SdifMatrixTypeS
{
    SdifSignature Signature;
    SdifMatrixTypeS* Pre;
    SdifListS* ColumnUserList;
    std::uint32_t NbColumnDef;
    int ModifMode;
};

struct SdifComponentS
{
    SdifSignature MtrxS;
    char* Name;
    std::uint32_t Num;
};

struct SdifFrameTypeS
{
    SdifSignature Signature;
    SdifFrameTypeS* Pre;
    SdifHashTableS* ComponentUseHT;
    std::uint32_t NbComponentUse;
    std::uint32_t NbComponent;
    int ModifMode;
};

// ---- stream IDs and time positions ----
struct SdifStreamIDS
{
    std::uint32_t NumID;
    char* Source;
    char* TreeWay;
};

struct SdifStreamIDTableS
{
    SdifHashTableS* SIDHT;
    std::uint32_t StreamID;
};

struct SdifTimePositionS
{
    std::uint32_t NumID;
    double Time;
    std::int64_t Position;
};

struct SdifTimePositionLS
{
    SdifListS* TimePosList;
};

// ---- rows and headers ----
struct SdifOneRowS
{
    std::uint32_t DataType;
    std::uint32_t NbData;
    unsigned char* Data;
    std::uint32_t NbGranuleAlloc;
};

constexpr std::size_t eGranule = 1024;

struct SdifFrameHeaderS
{
    SdifSignature Signature;
    std::uint32_t Size;
    std::uint32_t NbMatrix;
    std::uint32_t NumID;
    double Time;
};

struct SdifMatrixHeaderS
{
    SdifSignature Signature;
    std::uint32_t DataType;
    std::uint32_t NbRow;
    std::uint32_t NbCol;
};

struct SdifMatrixDataS
{
    SdifMatrixHeaderS* Header;
    int ForeignHeader; // 1: Header is borrowed and not freed
    void* Data;
};

struct SdifSignatureTabS
{
    std::uint32_t NbSignMax;
    std::uint32_t NbSign;
    SdifSignature* Tab;
};

// ---- selection ----
union SdifSelectValueS
{
    std::int32_t integer;
    double real;
    SdifSignature signature;
};

struct SdifSelectElementS
{
    SdifSelectValueS value;
    SdifSelectValueS range;
    int rangetype; // 0 none, 8 range "-", 9 delta "+"
};

struct SdifSelectIntMaskS
{
    std::uint32_t NumSelected;
    std::uint32_t Max;
    int* Mask;
    int OpenMask;
};

struct SdifSelectionT
{
    char* filename;
    char* basename;
    SdifListS* stream;
    SdifListS* frame;
    SdifListS* matrix;
    SdifListS* column;
    SdifListS* row;
    SdifListS* time;
    SdifSelectIntMaskS streammask;
    SdifSelectIntMaskS rowmask;
    SdifSelectIntMaskS colmask;
};

// ---- errors ----
struct SdifFileS;

struct SdifErrorS
{
    SdifErrorTagE Tag;
    SdifErrorLevelE Level;
    char* UserMess;
};

struct SdifErrorListS
{
    SdifListS* ErrorList;
    SdifFileS* SdifF;
};

// ---- the file record ----
struct SdifFileS
{
    char* FileName;
    int OpenMode;
    int CanSeek;
    std::uint32_t FileFormatVersion;
    std::uint32_t FileTypesVersion;
    SdifNameValuesLS* NameValues;
    SdifHashTableS* MatrixTypesTable;
    SdifHashTableS* FrameTypesTable;
    SdifStreamIDTableS* StreamIDsTable;
    SdifTimePositionLS* TimePositions;
    SdifSelectionT* Selection;
    std::FILE* BinaryStream;
    SdifSignature LastSignature;
    SdifFrameHeaderS* CurrFrameHeader;
    SdifMatrixHeaderS* CurrMatrixHeader;
    SdifFrameTypeS* CurrFrameType;
    SdifMatrixTypeS* CurrMatrixType;
    double LastTime;
    SdifSignatureTabS* UsedMatrices;
    SdifOneRowS* CurrOneRow;
    SdifMatrixDataS* CurrMtrxData;
    std::uint64_t TotalFileSize;
    std::int64_t ChunkLength;
    std::int64_t FramePosition;
    std::int64_t ChunkStart;
    std::int64_t LastPosition;
    std::int16_t TypesRead;
    std::int16_t StreamIDsRead;
    char* TextFileName;
    std::FILE* TextInput;
    int ErrorCounts[eNumLevels];
    SdifErrorListS* Errors;
    // Size of a regular binary file at open (bounds what headers may declare); -1 when unknown.
    std::int64_t SizeAtOpen;
    // 0 when the data the current matrix header declares exceeds the rest of the file.
    int CurrMatrixFits;
};

enum SdifFileModeE
{
    eWriteFile = 1,
    eReadFile = 2,
    eReadWriteFile = 3,
    ePredefinedTypes = 4
};

// ---- error hooks and process-wide globals ----
using SdifErrorFuncT = void (*)(int tag, int level, char const* message, SdifFileS* file, SdifErrorS* error,
                                char const* sourceFile, int sourceLine);
using SdifExitFuncT = void (*)();

extern SdifErrorFuncT gSdifErrorFunc;
extern SdifErrorFuncT gSdifWarningFunc;
extern SdifExitFuncT gSdifExitFunc;
extern int gSdifMachineType;
extern std::uint32_t gSdifSignatureVersionMask;
extern char const* const gSdifErrorLevel[eNumLevels];
extern char const* const gSdifErrMessFormat[eNumTags];
extern SdifErrorLevelE const gSdifErrorTagLevel[eNumTags];
extern char const* SdifSelectSeparators[11];
extern int SdifSelectSeparatorLen[11];
extern char sep_first[11];
extern char const* const SdifSelectWhitespace;

// ---- error system (SdifErrMess) ----
int SdifFError(SdifFileS* file, SdifErrorTagE tag, char const* text, char const* sourceFile, int sourceLine);
void SdifFsPrintError(char* buffer, std::size_t size, SdifFileS* file, SdifErrorTagE tag, char const* text);
// A report without a file record: the same layout with "(no sdiffile)", hooks called directly,
// nothing recorded.
void SdifDirectReport(SdifErrorTagE tag, char const* text, char const* sourceFile, int sourceLine);
SdifErrorS* SdifCreateError(SdifErrorTagE tag, SdifErrorLevelE level, char const* text);
void SdifKillError(SdifErrorS* error);
SdifErrorListS* SdifCreateErrorL(SdifFileS* file);
void SdifKillErrorL(SdifErrorListS* list);
void SdifDefaultErrorFunc(int tag, int level, char const* message, SdifFileS* file, SdifErrorS* error,
                          char const* sourceFile, int sourceLine);
void SdifDefaultWarningFunc(int tag, int level, char const* message, SdifFileS* file, SdifErrorS* error,
                            char const* sourceFile, int sourceLine);
void SdifExit();
// printf into a std::string-like fixed buffer; the C locale is the process's for these formats.
void SdifPrintStdErr(char const* text); // "*Sdif* %s\n" to SdifStdErr

// ---- per-thread globals and the node pool (SdifList) ----
SdifGlobalsS* SdifGetGlobals();
void FreeGlobals(void* globals);
// Takes a node from the pool (none when a block cannot be allocated).
SdifListNodeS* SdifNodePoolTake(SdifNodePoolS* pool);
void SdifNodePoolGive(SdifNodePoolS* pool, SdifListNodeS* node);
// The process-wide pool's counters (for tests and diagnostics).
SdifNodePoolS SdifProcessNodePoolState();
SdifListS* SdifListPutTail(SdifListS* list, void* data);
void SdifListInitLoop(SdifListS* list);
int SdifListIsNext(SdifListS* list);

// ---- hash search ----
void* SdifHashTableSearch(SdifHashTableS* table, void const* key, std::size_t keyLength);
std::uint32_t SdifHashChar(char const* key, std::size_t length, std::uint32_t hashSize);

// ---- low-level readers (SdifRWLowLevel) ----
std::size_t SdiffReadInt2(std::int16_t* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadUInt2(std::uint16_t* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadInt4(std::int32_t* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadUInt4(std::uint32_t* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadFloat4(float* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffreadLittleEndian8(void* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadFloat8(double* buffer, std::size_t count, SdifFileS* file);
std::size_t SdiffReadBytes(void* buffer, std::size_t count, SdifFileS* file);
// Bytes from the current position of the binary stream to its end; false when unknown.
bool SdifFBytesLeft(SdifFileS* file, std::uint64_t& left);

// ---- text readers (SdifFGet, SdifFScan) ----
// A character source: a stream (counting what it reads) or a string at its read position.
struct SdifSource
{
    std::FILE* stream;
    SdifStringS* string;
    std::size_t* counter;
    int get();
    void unget(int c);
};
int SdiffReadSpace(std::FILE* stream);
int SdiffReadSpacefromSdifString(SdifStringS* string);
int SdifSourceReadSpace(SdifSource& source);
int SdifSourceGetWordUntil(SdifSource& source, char* word, int size, char const* endSet, bool keepSpaces);
int SdifSourceGetSignature(SdifSource& source, SdifSignature* signature);
int SdifSourceSkipUntil(SdifSource& source, char const* endSet);
void SdifExpectationWarning(SdifFileS* file, char const* context, int expected, char const* word, int read);

std::size_t SdifFReadNameValueLCurrNVT(SdifFileS* file);
std::size_t SdifFReadAllType(SdifFileS* file);
std::size_t SdifFReadAllStreamID(SdifFileS* file);
std::size_t SdifFGetNameValueLCurrNVT(SdifFileS* file);
std::size_t SdifFReadTextMatrix(SdifFileS* file, SdifStringS* string);
std::size_t SdifFReadTextMatrixData(SdifFileS* file, SdifStringS* string);
std::size_t SdifFScanAllASCIIChunks(SdifFileS* file);
std::size_t SdifFScanNameValueLCurrNVT(SdifFileS* file);
int SdifFGetOneNameValue(SdifFileS* file, int verbose, std::size_t* counter);
int SdifFNameValueLCurrNVTfromString(SdifFileS* file, char* text);
std::size_t SdifFGetAllStreamID(SdifFileS* file, int verbose);
int SdifFGetOneStreamID(SdifFileS* file, int verbose, std::size_t* counter);
int SdifFGetOneStreamIDfromSdifString(SdifFileS* file, SdifStringS* string);
// The stream a verbose letter chooses ('s' binary, 't' text); prints the debug lines otherwise.
std::FILE* SdifFGetStreamOf(SdifFileS* file, int verbose);
SdifNameValueTableS* SdifFAddNewNameValueTable(SdifFileS* file);

// ---- type declarations (SdifMatrixType, SdifFrameType) ----
std::size_t SdifFGetAllType(SdifFileS* file, int verbose);
std::size_t SdifFGetOneMatrixType(SdifFileS* file, int verbose);
std::size_t SdifFGetOneMatrixTypefromSdifString(SdifFileS* file, SdifStringS* string);
std::size_t SdifFGetOneFrameType(SdifFileS* file, int verbose);
std::size_t SdifFGetOneFrameTypefromSdifString(SdifFileS* file, SdifStringS* string);
int SdifFGetOneComponent(SdifFileS* file, int verbose, SdifSignature* matrixSignature, char* name,
                         std::size_t* counter);
int SdifFGetOneComponentfromSdifString(SdifFileS* file, SdifStringS* string, SdifSignature* matrixSignature,
                                       char* name);
std::size_t SdifSourceGetOneMatrixType(SdifFileS* file, SdifSource& source);
void SdifTakeCodedPredefinedTypesfromString(SdifFileS* file);
// The types file initialisation reads: "SDIFTYPES" (or its part after the last ':' when that
// exists), else "SdifTypes.STYP" when it exists, else the empty text (the built-in types).
// The older build reads no environment: "SdifTypes.STYP" (its part after the last '/', then the
// whole name) when it opens for reading, else the empty text.
std::string SdifChooseTypesFile();
char const* SdifPredefinedTypesText();

// ---- selection (SdifSelect) ----
int SdifParseSelection(SdifSelectionT* selection, char const* text);
int SdifFreeSelectionLists(SdifSelectionT* selection);
// Integer values of streams, rows and columns above this are refused like malformed values.
constexpr std::int64_t eSelectMaxInteger = 65535;

} // namespace sdif

// Names the system uses without the namespace.
using SdifSignature = sdif::SdifSignature;
using SdifDataTypeE = sdif::SdifDataTypeE;
using SdifHashTableS = sdif::SdifHashTableS;
using SdifHashNodeS = sdif::SdifHashNodeS;
using SdifListNodeS = sdif::SdifListNodeS;
using SdifGlobalsS = sdif::SdifGlobalsS;
using SdifNameValueS = sdif::SdifNameValueS;
using SdifNameValueTableS = sdif::SdifNameValueTableS;
using SdifNameValuesLS = sdif::SdifNameValuesLS;
using SdifColumnDefS = sdif::SdifColumnDefS;
using SdifMatrixTypeS = sdif::SdifMatrixTypeS;
using SdifComponentS = sdif::SdifComponentS;
using SdifFrameTypeS = sdif::SdifFrameTypeS;
using SdifStreamIDS = sdif::SdifStreamIDS;
using SdifStreamIDTableS = sdif::SdifStreamIDTableS;
using SdifTimePositionS = sdif::SdifTimePositionS;
using SdifTimePositionLS = sdif::SdifTimePositionLS;
using SdifOneRowS = sdif::SdifOneRowS;
using SdifFrameHeaderS = sdif::SdifFrameHeaderS;
using SdifMatrixHeaderS = sdif::SdifMatrixHeaderS;
using SdifSignatureTabS = sdif::SdifSignatureTabS;
using SdifSelectElementS = sdif::SdifSelectElementS;
using SdifSelectIntMaskS = sdif::SdifSelectIntMaskS;
using SdifErrorListS = sdif::SdifErrorListS;

// Process-wide flags: set once by initialisation (gSdifInitialised); the output switch is cleared
// and set again around a probe (zsp::SdifUtils::IsValidSdifFile).
extern std::atomic<int> gSdifInitialised;
extern std::atomic<int> gSdifErrorOutputEnabled;
extern std::FILE* SdifStdErr;
extern sdif::SdifFileS* gSdifPredefinedTypes;

SDIF_EXTERN_C_BEGIN

// ---- initialisation ----
void SdifGenInit(char const* typesFileName);
void SdifGenInitCond(char const* typesFileName);
void SdifFLoadPredefinedTypes(sdif::SdifFileS* file, char const* path);

// ---- files ----
// A named file opened for reading (eReadFile, and a text file of SdifFOpenText) goes through the
// outside-file gate with the SDIF limit: what is not a regular file within it gives null, and
// the error hooks hear eFileNotFound with the name.
// "-" and "stdin" still read standard input.
sdif::SdifFileS* SdifFOpen(char const* name, int mode);
sdif::SdifFileS* SdifFOpenText(sdif::SdifFileS* file, char const* name, int mode);
void SdifFClose(sdif::SdifFileS* file);
int SdifFGetSignature(sdif::SdifFileS* file, std::size_t* counter);
std::size_t SdifFReadGeneralHeader(sdif::SdifFileS* file);
char* SdifSignatureToString(SdifSignature signature);

// ---- frames, matrices, rows ----
std::size_t SdifFReadFrameHeader(sdif::SdifFileS* file);
std::uint32_t SdifFCurrNbMatrix(sdif::SdifFileS* file);
std::size_t SdifFReadMatrixHeader(sdif::SdifFileS* file);
std::uint32_t SdifFCurrNbRow(sdif::SdifFileS* file);
std::uint32_t SdifFCurrNbCol(sdif::SdifFileS* file);
std::size_t SdifFReadOneRow(sdif::SdifFileS* file);
std::size_t SdifFPaddingCalculate(std::FILE* stream, std::size_t byteCount);
std::size_t SdifFReadPadding(sdif::SdifFileS* file, std::size_t count);
std::size_t SdifFSkipMatrixData(sdif::SdifFileS* file);
std::size_t SdifFSkipFrameData(sdif::SdifFileS* file);
std::size_t SdifFSkip(sdif::SdifFileS* file, std::size_t count);
SdifFrameTypeS* SdifTestFrameType(sdif::SdifFileS* file, SdifSignature signature);
SdifMatrixTypeS* SdifTestMatrixType(sdif::SdifFileS* file, SdifSignature signature);
SdifOneRowS* SdifReInitOneRow(SdifOneRowS* row, std::uint32_t dataType, std::uint32_t columns);
int SdifFTestDataType(sdif::SdifFileS* file);
int SdifFTestMatrixWithFrameHeader(sdif::SdifFileS* file);

// ---- current state ----
SdifSignature SdifFCurrFrameSignature(sdif::SdifFileS* file);
SdifSignature SdifFCurrMatrixSignature(sdif::SdifFileS* file);
std::uint32_t SdifFCurrID(sdif::SdifFileS* file);
double SdifFCurrTime(sdif::SdifFileS* file);
sdif::SdifErrorS* SdifFLastError(sdif::SdifFileS* file);

// ---- text chunks ----
std::size_t SdifFReadAllASCIIChunks(sdif::SdifFileS* file);
int SdiffGetWordUntil(std::FILE* stream, char* word, int size, std::size_t* counter, char const* endSet);
int SdiffGetWordUntilfromSdifString(sdif::SdifStringS* string, char* word, int size, char const* endSet);
int SdiffGetStringWeakUntil(std::FILE* stream, char* word, int size, std::size_t* counter, char const* endSet);
int SdiffGetStringWeakUntilfromSdifString(sdif::SdifStringS* string, char* word, int size, char const* endSet);
int SdiffGetSignature(std::FILE* stream, SdifSignature* signature, std::size_t* counter);
int SdiffGetSignaturefromSdifString(sdif::SdifStringS* string, SdifSignature* signature);
int SdifSkipASCIIUntil(std::FILE* stream, std::size_t* counter, char const* endSet);
int SdifSkipASCIIUntilfromSdifString(sdif::SdifStringS* string, std::size_t* counter, char const* endSet);
int SdifTestSignature(sdif::SdifFileS* file, int lastCharacter, SdifSignature signature, char const* kind);

// ---- texts and strings ----
char* SdifCreateStrNCpy(char const* text, std::size_t size);
void SdifKillStr(char* text);
sdif::SdifStringS* SdifStringNew();
void SdifStringFree(sdif::SdifStringS* string);
int SdifStringAppend(sdif::SdifStringS* string, char const* text);

// ---- lists ----
sdif::SdifListS* SdifCreateList(sdif::SdifKillerT killer);
sdif::SdifListS* SdifKillList(sdif::SdifListS* list);
void* SdifListGetNext(sdif::SdifListS* list);
sdif::SdifListS* SdifKillListHead(sdif::SdifListS* list);
SdifListNodeS* SdifCreateListNode(SdifListNodeS* next, void* data);

// ---- hash tables ----
SdifHashTableS* SdifCreateHashTable(std::uint32_t size, int indexType, sdif::SdifKillerT killer);
SdifHashTableS* SdifHashTablePut(SdifHashTableS* table, void const* key, std::uint32_t keyLength, void* data);
SdifHashTableS* SdifHashTablePutChar(SdifHashTableS* table, char const* key, std::uint32_t keyLength, void* data);
void SdifKillHashTable(SdifHashTableS* table);

// ---- signature lists ----
SdifSignatureTabS* SdifCreateSignatureTab(std::uint32_t capacity);
void SdifKillSignatureTab(SdifSignatureTabS* tab);
SdifSignatureTabS* SdifReAllocSignatureTab(SdifSignatureTabS* tab, std::uint32_t capacity);

// ---- name-value tables ----
SdifNameValuesLS* SdifCreateNameValuesL(std::uint32_t hashSize);
void SdifKillNameValuesL(SdifNameValuesLS* list);
SdifNameValueTableS* SdifCreateNameValueTable(std::uint32_t streamID, std::uint32_t hashSize, std::uint32_t numTable);
void SdifKillNameValueTable(SdifNameValueTableS* table);
SdifNameValueS* SdifCreateNameValue(char const* name, char const* value);
void SdifKillNameValue(SdifNameValueS* pair);
SdifNameValueS* SdifNameValueTableGetNV(SdifNameValueTableS* table, char const* name);

// ---- matrix and frame types ----
SdifColumnDefS* SdifCreateColumnDef(char const* name, std::uint32_t num);
void SdifKillColumnDef(SdifColumnDefS* column);
SdifColumnDefS* SdifMatrixTypeGetColumnDef(SdifMatrixTypeS* matrixType, char const* name);
SdifMatrixTypeS* SdifCreateMatrixType(SdifSignature signature, SdifMatrixTypeS* predefined);
void SdifKillMatrixType(SdifMatrixTypeS* matrixType);
SdifMatrixTypeS* SdifMatrixTypeInsertTailColumnDef(SdifMatrixTypeS* matrixType, char const* name);
SdifComponentS* SdifCreateComponent(SdifSignature matrixSignature, char const* name, std::uint32_t num);
void SdifKillComponent(SdifComponentS* component);
SdifComponentS* SdifFrameTypeGetComponent_MtrxS(SdifFrameTypeS* frameType, SdifSignature matrixSignature);
SdifComponentS* SdifFrameTypeGetComponent(SdifFrameTypeS* frameType, char const* name);
SdifFrameTypeS* SdifCreateFrameType(SdifSignature signature, SdifFrameTypeS* predefined);
void SdifKillFrameType(SdifFrameTypeS* frameType);
SdifFrameTypeS* SdifFrameTypePutComponent(SdifFrameTypeS* frameType, SdifSignature matrixSignature, char const* name);
std::size_t SdifFGetAllTypefromSdifString(sdif::SdifFileS* file, sdif::SdifStringS* string);

// ---- stream IDs and time positions ----
SdifStreamIDTableS* SdifCreateStreamIDTable(std::uint32_t hashSize);
void SdifKillStreamIDTable(SdifStreamIDTableS* table);
SdifStreamIDS* SdifCreateStreamID(std::uint32_t numID, char const* source, char const* treeWay);
void SdifKillStreamID(SdifStreamIDS* streamID);
SdifTimePositionLS* SdifCreateTimePositionL();
void SdifKillTimePositionL(SdifTimePositionLS* list);
void SdifKillTimePosition(SdifTimePositionS* entry);

// ---- rows and headers ----
SdifOneRowS* SdifCreateOneRow(std::uint32_t dataType, std::uint32_t nbGranuleAlloc);
void SdifKillOneRow(SdifOneRowS* row);
double SdifOneRowGetValue(SdifOneRowS* row, std::uint32_t column);
SdifFrameHeaderS* SdifCreateFrameHeader(SdifSignature signature, std::uint32_t size, std::uint32_t nbMatrix,
                                        std::uint32_t numID, double time);
SdifMatrixHeaderS* SdifCreateMatrixHeader(SdifSignature signature, std::uint32_t dataType, std::uint32_t nbRow,
                                          std::uint32_t nbCol);

// ---- selection ----
int SdifInitSelection(sdif::SdifSelectionT* selection, char const* text, std::size_t length);
void SdifSelectGetIntMask(sdif::SdifListS* list, SdifSelectIntMaskS* mask);
int SdifFreeSelection(sdif::SdifSelectionT* selection);
void SdifKillSelectElement(SdifSelectElementS* element);
int SdifInitSelect();

SDIF_EXTERN_C_END

// Source-location of a report raised in the library: the area file and the line.
#define SDIF_HERE(area) "sdif/libsdif/" area, __LINE__
