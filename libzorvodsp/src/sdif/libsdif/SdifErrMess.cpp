// The SDIF error system: tags, levels, message layout, hooks and the per-file error list.
#include "sdif/libsdif/sdif.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Read by the default hooks and, for remarks and messages, by CallHooks. Zero silences their
// output, but errors are still counted and listed per file, and replaced hooks are still called.
std::atomic<int> gSdifErrorOutputEnabled{1};
// Null stands for stderr; ErrStream resolves it at each write, so a new value takes effect at
// once.
std::FILE* SdifStdErr = nullptr;

namespace sdif
{

// CallHooks skips a hook that is null. These are plain pointers, not atomics: set them before
// other threads use the library.
SdifErrorFuncT gSdifErrorFunc = SdifDefaultErrorFunc;
SdifErrorFuncT gSdifWarningFunc = SdifDefaultWarningFunc;
SdifExitFuncT gSdifExitFunc = SdifExit;

char const* const gSdifErrorLevel[eNumLevels] = {"Fatal Error", "Error", "Warning", "Remark", "Message"};

// Indexed by tag, so the order must follow SdifErrorTagE. UserPart passes the arguments and relies
// on the conversions: none in the first two entries, an int and a string in the two "Bad mode" and
// "Bad standart file" ones, one string in the others. Changing a conversion means changing
// UserPart too.
char const* const gSdifErrMessFormat[eNumTags] = {
    "Warning unknown",
    "No Error",
    "Type of data not actualy supported : %s\n",
    "Badly formatted string : '%s'\n",
    "End of file : %s\n",
    "%s redefined\n",
    "%s undefined\n",
    "Syntax error: %s\n",
    "%s is not a Types Definitions file\n",
    "Bad Type used : %s\n",
    "Bad Sdif Header : %s\n",
    "Recursive declaration detected : %s\n",
    "Attempt to interpret %s failed\n",
    "There can be only 0 or 1 '%s' chunk.\n",
    "%s has been completed in this file yet\n",
    "Bad mode at sdif file opening (%d), %s\n",
    "Bad standart file or bad mode (%d), %s\n",
    "Read file and Write file are the same file : %s",
    "Bad Format Version : %s",
    "Matrix has been used in this frame yet : %s\n",
    "Matrix is not in frames components : %s\n",
    "Attempt to free a NULL pointer : '%s'\n",
    "Attempt to allocate memory : '%s'\n",
    "Attempt to access to a non-existing square in an array : '%s'\n",
    "File not found or permission denied: \"%s\"\n",
    "Invalid Predefined Type : %s\n",
    "Affectation must be in order : '%s'\n",
    "Type has been defined yet: '%s'\n",
    "Type of data Not in DataTypeUnion  : '%s'\n",
    "Not Find : '%s'\n",
    "Object Exists Yet : '%s'\n",
    "Word cut read : '%s'\n",
    "Token too long : '%s'\n",
};

// Runs parallel to gSdifErrMessFormat: the fifth entry, "End of file", is eFatal. A new tag needs
// an entry at the same position in both tables, since an array left short is filled with zeros
// without a compile error.
SdifErrorLevelE const gSdifErrorTagLevel[eNumTags] = {
    eMessage, eMessage, eWarning, eWarning, eFatal,   eError,   eError,   eWarning, eWarning, eWarning, eError,
    eWarning, eWarning, eWarning, eWarning, eError,   eError,   eError,   eError,   eWarning, eWarning, eFatal,
    eFatal,   eFatal,   eWarning, eWarning, eWarning, eWarning, eFatal,   eWarning, eWarning, eWarning, eFatal,
};

namespace
{

std::FILE* ErrStream()
{
    return SdifStdErr != nullptr ? SdifStdErr : stderr;
}

// Appends printf output to buffer[0..size), keeping it terminated and cut at the size.
void Append(char* buffer, std::size_t size, std::size_t& used, char const* format, ...)
{
    // One byte is kept for the terminator; once no more than that is left, further text is
    // dropped.
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    int const n = std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, hence the clamp. With size 4096,
    // used 4000 and n 200, used becomes 4095 and later calls add nothing.
    if (n > 0)
        used = std::min(size - 1, used + std::size_t(n));
}

void UserPart(char* buffer, std::size_t size, std::size_t& used, SdifFileS* file, SdifErrorTagE tag,
              char const* text)
{
    char const* const format = gSdifErrMessFormat[tag];
    // These formats start with %d, filled with the file's open mode, or -1 without a file.
    if (tag == eBadMode || tag == eBadStdFile)
        Append(buffer, size, used, format, file != nullptr ? file->OpenMode : -1, text);
    else if (tag == eUnknown || tag == eNoError)
        Append(buffer, size, used, "%s", format);
    else
        Append(buffer, size, used, format, text);
}

void CallHooks(SdifErrorTagE tag, SdifErrorLevelE level, char const* message, SdifFileS* file, SdifErrorS* error,
               char const* sourceFile, int sourceLine)
{
    switch (level)
    {
    // A fatal error goes through the error hook first and then the exit hook, so it is reported
    // even if the exit hook does not return.
    case eFatal:
    case eError:
        if (gSdifErrorFunc != nullptr)
            gSdifErrorFunc(tag, level, message, file, error, sourceFile, sourceLine);
        // The default exit hook does nothing, so control comes back here and the code that raised
        // the error must handle the failure itself.
        if (level == eFatal && gSdifExitFunc != nullptr)
            gSdifExitFunc();
        break;
    case eWarning:
        if (gSdifWarningFunc != nullptr)
            gSdifWarningFunc(tag, level, message, file, error, sourceFile, sourceLine);
        break;
    // Remarks and messages have no hook of their own and are printed here, under the same switch
    // the default hooks use.
    default:
        if (gSdifErrorOutputEnabled.load() != 0)
        {
            std::fputs(message, ErrStream());
            std::fflush(ErrStream());
        }
        break;
    }
}

} // namespace

// Builds the pieces separately and joins them with the user text last. Together they can exceed
// the 4096 bytes SdifFError offers, and what is cut is the end of the message.
void SdifFsPrintError(char* buffer, std::size_t size, SdifFileS* file, SdifErrorTagE tag, char const* text)
{
    if (size == 0)
        return;
    // Passing null to %s is undefined behaviour.
    if (text == nullptr)
        text = "";
    char head[1024];
    char position[128] = "";
    char textFile[1200] = "";
    char frame[512] = "";
    char matrix[512] = "";
    char user[4096] = "";
    std::snprintf(head, sizeof head, "*Sdif* %s %d:\n  SdifFile: %s", gSdifErrorLevel[gSdifErrorTagLevel[tag]],
                  int(tag), file != nullptr ? file->FileName : "(no sdiffile)");
    if (file != nullptr)
    {
        if (file->BinaryStream != nullptr)
        {
            // Formatting also refreshes LastPosition. When ftell fails, the last known position is
            // kept and printed.
            long const p = std::ftell(file->BinaryStream);
            if (p >= 0)
                file->LastPosition = p;
        }
        if (file->LastPosition != 0)
        {
            // Decimal, hexadecimal and octal: position 64 prints as (byte:    64=0x0040=0000100).
            // Position 0 prints nothing.
            unsigned long const p = static_cast<unsigned long>(file->LastPosition);
            std::snprintf(position, sizeof position, " (byte:%6lu=0x%04lx=0%06lo)", p, p, p);
        }
        if (file->TextInput != nullptr)
            std::snprintf(textFile, sizeof textFile, ", TextFile: %s\n",
                          file->TextFileName != nullptr ? file->TextFileName : "");
        else
            std::snprintf(textFile, sizeof textFile, "\n");
        if (file->CurrFrameHeader != nullptr)
        {
            SdifFrameHeaderS const* const h = file->CurrFrameHeader;
            std::snprintf(frame, sizeof frame, "  FramH : %s   Size: 0x%04x   NbMatrix: %u   NumID: %u   Time: %g\n",
                          SdifSignatureToString(h->Signature), h->Size, h->NbMatrix, h->NumID, h->Time);
        }
        // A zero signature marks a header without a current matrix, which is left out.
        if (file->CurrMatrixHeader != nullptr && file->CurrMatrixHeader->Signature != 0)
        {
            SdifMatrixHeaderS const* const h = file->CurrMatrixHeader;
            std::snprintf(matrix, sizeof matrix, "  MtrxH :   %s   DataWidth: %04x   Rows: %d   Columns: %d\n",
                          SdifSignatureToString(h->Signature), h->DataType, int(h->NbRow), int(h->NbCol));
        }
    }
    std::size_t userUsed = 0;
    UserPart(user, sizeof user, userUsed, file, tag, text);
    std::size_t used = 0;
    // Append writes nothing when size is 1, so the buffer is terminated beforehand.
    buffer[0] = '\0';
    Append(buffer, size, used, "%s%s%s%s%s--> %s\n", head, position, textFile, frame, matrix, user);
}

// Counts the error, lists it with the file, then formats it and calls the hooks. Returns how many
// errors of this level the file has had, this one included, or 0 without a file.
int SdifFError(SdifFileS* file, SdifErrorTagE tag, char const* text, char const* sourceFile, int sourceLine)
{
    // The tag indexes the message and level tables, so a value outside them is mapped to eUnknown
    // first.
    if (tag < 0 || tag >= eNumTags)
        tag = eUnknown;
    SdifErrorLevelE const level = gSdifErrorTagLevel[tag];
    SdifErrorS* error = nullptr;
    if (file != nullptr)
    {
        // Counted before the entry is created, so the count rises even if memory runs out.
        ++file->ErrorCounts[level];
        error = SdifCreateError(tag, level, text != nullptr ? text : "");
        if (error != nullptr && file->Errors != nullptr)
        {
            if (SdifListPutTail(file->Errors->ErrorList, error) == nullptr)
            {
                // The list did not take the entry, so it is freed here, and the pointer is cleared
                // to keep the hooks from getting freed memory.
                SdifKillError(error);
                error = nullptr;
            }
        }
    }
    // The text lives on this stack frame: a hook that wants to keep it must copy it.
    char message[4096];
    SdifFsPrintError(message, sizeof message, file, tag, text);
    CallHooks(tag, level, message, file, error, sourceFile, sourceLine);
    return file != nullptr ? file->ErrorCounts[level] : 0;
}

// For callers without a file at hand. Nothing is counted or listed, so SdifFLastError does not
// show these reports.
void SdifDirectReport(SdifErrorTagE tag, char const* text, char const* sourceFile, int sourceLine)
{
    if (tag < 0 || tag >= eNumTags)
        tag = eUnknown;
    char message[4096];
    SdifFsPrintError(message, sizeof message, nullptr, tag, text);
    CallHooks(tag, gSdifErrorTagLevel[tag], message, nullptr, nullptr, sourceFile, sourceLine);
}

SdifErrorS* SdifCreateError(SdifErrorTagE tag, SdifErrorLevelE level, char const* text)
{
    auto* const error = static_cast<SdifErrorS*>(std::malloc(sizeof(SdifErrorS)));
    if (error == nullptr)
    {
        // Reported directly because SdifFError would call this function again for the new error.
        SdifDirectReport(eAllocFail, "Error allocation", SDIF_HERE("SdifErrMess"));
        return nullptr;
    }
    error->Tag = tag;
    error->Level = level;
    // The length includes the terminator. SdifKillError releases UserMess with free.
    error->UserMess = SdifCreateStrNCpy(text, std::strlen(text) + 1);
    return error;
}

void SdifKillError(SdifErrorS* error)
{
    if (error == nullptr)
    {
        SdifDirectReport(eFreeNull, "Error free", SDIF_HERE("SdifErrMess"));
        return;
    }
    std::free(error->UserMess);
    std::free(error);
}

namespace
{
// Gives SdifKillError the void pointer signature that SdifCreateList takes.
void KillErrorData(void* p)
{
    SdifKillError(static_cast<SdifErrorS*>(p));
}
} // namespace

SdifErrorListS* SdifCreateErrorL(SdifFileS* file)
{
    auto* const list = static_cast<SdifErrorListS*>(std::malloc(sizeof(SdifErrorListS)));
    if (list == nullptr)
    {
        SdifDirectReport(eAllocFail, "ErrorL allocation", SDIF_HERE("SdifErrMess"));
        return nullptr;
    }
    list->ErrorList = SdifCreateList(KillErrorData);
    if (list->ErrorList == nullptr)
    {
        // Without its inner list the structure is of no use, so callers get either a complete list
        // or null.
        std::free(list);
        return nullptr;
    }
    // A back reference that is not owned: SdifKillErrorL leaves the file alone.
    list->SdifF = file;
    return list;
}

void SdifKillErrorL(SdifErrorListS* list)
{
    if (list == nullptr)
    {
        SdifDirectReport(eFreeNull, "ErrorL free", SDIF_HERE("SdifErrMess"));
        return;
    }
    // The inner list goes first, since its pointer is lost once the structure is freed.
    SdifKillList(list->ErrorList);
    std::free(list);
}

void SdifDefaultErrorFunc(int, int, char const* message, SdifFileS*, SdifErrorS*, char const*, int)
{
    if (gSdifErrorOutputEnabled.load() == 0)
        return;
    std::fputs(message, ErrStream());
    std::fflush(ErrStream());
}

void SdifDefaultWarningFunc(int, int, char const* message, SdifFileS*, SdifErrorS*, char const*, int)
{
    if (gSdifErrorOutputEnabled.load() == 0)
        return;
    std::fputs(message, ErrStream());
    std::fflush(ErrStream());
}

// The library runs inside a host: a fatal error returns to the operation that raised it.
void SdifExit() {}

// Does not look at gSdifErrorOutputEnabled, so this text appears even when error output is
// switched off.
void SdifPrintStdErr(char const* text)
{
    std::fprintf(ErrStream(), "*Sdif* %s\n", text);
    std::fflush(ErrStream());
}

} // namespace sdif

// The tail is the latest entry. Warnings are listed as well, so a loop that runs until this is
// non-null also stops at a warning. The entry belongs to the file's list and must not be freed by
// the caller.
SDIF_EXTERN_C sdif::SdifErrorS* SdifFLastError(sdif::SdifFileS* file)
{
    if (file == nullptr || file->Errors == nullptr || file->Errors->ErrorList == nullptr ||
        file->Errors->ErrorList->Tail == nullptr)
        return nullptr;
    return static_cast<sdif::SdifErrorS*>(file->Errors->ErrorList->Tail->Data);
}
