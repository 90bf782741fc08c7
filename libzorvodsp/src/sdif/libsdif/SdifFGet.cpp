// Word readers over streams and strings, and the name-value and stream ID grammars.
#include "sdif/libsdif/sdif.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace sdif
{

namespace
{

char const* const kReserved = ",;{}:";
// Contains the space characters as well, so a space is returned as the end character itself and
// GetOneStreamID can test for it.
char const* const kStreamIDEnds = " \t\n\f\r\v{},;:";

bool IsSpace(int c)
{
    // isspace is undefined for values outside unsigned char other than EOF, and the readers also
    // pass negative codes.
    return c >= 0 && c < 256 && std::isspace(c);
}

bool IsPrint(int c)
{
    return c >= 0 && c < 256 && std::isprint(c);
}

bool InSet(int c, char const* set)
{
    // Zero is excluded because strchr would find the terminator of the set and report a match.
    return c > 0 && c < 256 && std::strchr(set, c) != nullptr;
}

} // namespace

// One reader for both kinds of input: the string is used if set, otherwise the stream, and with
// neither it is at its end at once. NbCharRead is the position in a string; the counter follows
// streams only.
int SdifSource::get()
{
    if (string != nullptr)
    {
        if (string->NbCharRead >= string->SizeW)
            return EOF;
        // Through unsigned char, a byte 0xFF comes back as 255 and is not mistaken for EOF.
        return static_cast<unsigned char>(string->str[string->NbCharRead++]);
    }
    if (stream == nullptr)
        return EOF;
    int const c = std::getc(stream);
    if (c != EOF && counter != nullptr)
        ++*counter;
    return c;
}

// Takes back the last get. For a string only the index moves, so c must be the character just
// read. For a stream one character of pushback is guaranteed, so do not call it twice in a row.
void SdifSource::unget(int c)
{
    if (c == EOF)
        return;
    if (string != nullptr)
    {
        if (string->NbCharRead > 0)
            --string->NbCharRead;
        return;
    }
    if (stream != nullptr)
    {
        std::ungetc(c, stream);
        if (counter != nullptr && *counter > 0)
            --*counter;
    }
}

// Skips space characters; the count of those skipped. -1 at the end of a stream (reported).
int SdifSourceReadSpace(SdifSource& source)
{
    int count = 0;
    for (;;)
    {
        int const c = source.get();
        if (c == EOF)
        {
            // Running out of a string is a normal finish; only a stream's end is reported. Both
            // return the count so far.
            if (source.string == nullptr)
                SdifDirectReport(eEofError, "SdiffReadSpace", SDIF_HERE("SdifFGet"));
            return count;
        }
        if (!IsSpace(c))
        {
            source.unget(c);
            return count;
        }
        ++count;
    }
}

// Reads a word and returns what ended it: a character of endSet, 0 for a zero byte, -1 for a space
// followed by something else, eEof, or eTokenLength. The word is terminated in each case, and size
// must be at least 2. A leading space gives an empty word, which is why callers skip spaces first.
int SdifSourceGetWordUntil(SdifSource& source, char* word, int size, char const* endSet, bool keepSpaces)
{
    int i = 0;
    word[0] = '\0';
    for (;;)
    {
        int const c = source.get();
        if (c == EOF)
        {
            word[i] = '\0';
            return eEof;
        }
        if (c == 0)
        {
            word[i] = '\0';
            return 0;
        }
        // Tested before the space rule, so a set that contains spaces ends the word right at the
        // space. The end character is consumed and is not part of the word.
        if (InSet(c, endSet))
        {
            word[i] = '\0';
            return c;
        }
        if (!keepSpaces && IsSpace(c))
        {
            word[i] = '\0';
            // Looks past the spaces for an end character, so "name  ;" gives "name" and ';' just
            // as "name;" does.
            int next = source.get();
            while (IsSpace(next))
                next = source.get();
            if (next == EOF)
                return eEof;
            if (InSet(next, endSet))
                return next;
            return -1;
        }
        word[i++] = char(c);
        // Triggers when the last free place is filled, without looking at what follows. With size
        // 8 the seventh character already counts as too long, so accepted words have at most 6.
        if (i >= size - 1)
        {
            word[i] = '\0';
            SdifDirectReport(eTokenLength, word, SDIF_HERE("SdifFGet"));
            return eTokenLength;
        }
    }
}

// Packs up to four characters, the first in the highest byte: "1NVT" becomes 0x314E5654. After
// four characters the fourth is returned and nothing beyond it has been read.
int SdifSourceGetSignature(SdifSource& source, SdifSignature* signature)
{
    *signature = 0;
    int c = source.get();
    while (IsSpace(c))
        c = source.get();
    if (c == EOF)
        return eEof;
    char chars[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            // Input that ends inside a signature gives signature 0, not a partial one.
            c = source.get();
            if (c == EOF)
            {
                *signature = 0;
                return source.string != nullptr ? (i > 0 ? static_cast<unsigned char>(chars[i - 1]) : eEof) : eEof;
            }
        }
        // A short signature is padded with zero bytes, and the character that ended it is consumed
        // and returned: "AB;" gives 0x41420000 and ';'. A lone '}' gives signature 0 and '}',
        // which lets a caller see the end of a block.
        if (InSet(c, kReserved) || IsSpace(c))
            break;
        chars[i] = char(c);
    }
    *signature = (SdifSignature(std::uint8_t(chars[0])) << 24) | (SdifSignature(std::uint8_t(chars[1])) << 16) |
                 (SdifSignature(std::uint8_t(chars[2])) << 8) | SdifSignature(std::uint8_t(chars[3]));
    return c;
}

// The stopping character is consumed. Callers must compare the result with what they wanted, since
// a zero byte or an unprintable one also stops the skip.
int SdifSourceSkipUntil(SdifSource& source, char const* endSet)
{
    for (;;)
    {
        int const c = source.get();
        if (c == EOF)
            return eEof;
        if (c == 0)
            return 0;
        if (InSet(c, endSet))
            return c;
        if (!IsSpace(c) && !IsPrint(c))
            return c;
    }
}

void SdifExpectationWarning(SdifFileS* file, char const* context, int expected, char const* word, int read)
{
    // For the source word "src" ended by ';' this reads: In Stream ID Source, Attempt to read ':'
    // (58): actually read 'src;' (59). The report goes through SdifFError, so the file's last
    // error is set.
    char text[1400];
    std::snprintf(text, sizeof text, "In %s, Attempt to read '%c' (%d): actually read '%s%c' (%d) ", context, expected,
                  expected, word, read, read);
    SdifFError(file, eSyntax, text, SDIF_HERE("SdifFGet"));
}

// For any other selector the result is null, which SdifSource treats as input that has ended.
std::FILE* SdifFGetStreamOf(SdifFileS* file, int verbose)
{
    if (verbose == 's')
        return file->BinaryStream;
    if (verbose == 't')
        return file->TextInput;
    std::FILE* const out = SdifStdErr != nullptr ? SdifStdErr : stderr;
    std::fprintf(out, "*Sdif Debug* %s, %d:\n", "sdif/libsdif/SdifFile", __LINE__);
    std::fprintf(out, "*Sdif* %c not a verbose ('t': text; 's':SdifFile)\n", verbose);
    return nullptr;
}

int SdiffReadSpace(std::FILE* stream)
{
    // No counter is passed, so a caller that tracks bytes has to add the returned count itself.
    SdifSource source{stream, nullptr, nullptr};
    return SdifSourceReadSpace(source);
}

int SdiffReadSpacefromSdifString(SdifStringS* string)
{
    SdifSource source{nullptr, string, nullptr};
    return SdifSourceReadSpace(source);
}

// ---- name-value tables ----

int SdifFNameValueLCurrNVTfromString(SdifFileS* file, char* text)
{
    // Splits the text in place by overwriting tabs and line ends with terminators, so it must be
    // writable. Returns 0 when a name has no tab or a value no line end; pairs stored before that
    // point stay. Empty text returns 1.
    char* p = text;
    while (*p != '\0')
    {
        char* const tab = std::strchr(p, '\t');
        if (tab == nullptr)
            return 0;
        *tab = '\0';
        char* const lineEnd = std::strchr(tab + 1, '\n');
        if (lineEnd == nullptr)
            return 0;
        *lineEnd = '\0';
        char const* const name = p;
        char const* const value = tab + 1;
        // Without a current table the text is still parsed, but its pairs are dropped.
        SdifNameValueTableS* const table = file->NameValues != nullptr ? file->NameValues->CurrNVT : nullptr;
        if (table != nullptr)
        {
            // The first value of a name wins; a repeated one is reported and ignored.
            if (SdifNameValueTableGetNV(table, name) != nullptr)
            {
                char message[1200];
                std::snprintf(message, sizeof message, "NameValue : %s ", name);
                SdifFError(file, eReDefined, message, SDIF_HERE("SdifFGet"));
            }
            else if (SdifNameValueS* const pair = SdifCreateNameValue(name, value))
            {
                SdifHashTablePutChar(table->NVHT, pair->Name, std::uint32_t(std::strlen(pair->Name) + 1), pair);
                // The lookup shows whether the table took the pair. If it did not, nothing else
                // owns the pair and it is freed here.
                if (SdifNameValueTableGetNV(table, name) != pair)
                    SdifKillNameValue(pair);
            }
        }
        p = lineEnd + 1;
    }
    return 1;
}

// Reads one line and hands it to SdifFNameValueLCurrNVTfromString. Returns '}' when the table has
// ended and a line feed otherwise, whether or not a pair was stored.
int SdifFGetOneNameValue(SdifFileS* file, int verbose, std::size_t*)
{
    std::FILE* const stream = SdifFGetStreamOf(file, verbose);
    SdifSource source{stream, nullptr, nullptr};
    char line[1024 + 2];
    int i = 0;
    bool ended = false;
    for (;;)
    {
        int c = source.get();
        // A 0xFF byte ends the table just as the end of the input does.
        if (c == EOF || c == 0xFF)
        {
            ended = true;
            break;
        }
        if (c == '\r')
            c = '\n';
        line[i++] = char(c);
        if (c == '\n')
        {
            // Swallows the rest of a CR LF pair and any blank lines, then puts back the first
            // character of the next line.
            int next = source.get();
            while (next == '\n' || next == '\r')
                next = source.get();
            source.unget(next);
            break;
        }
        // The remainder of a longer line is left for the next call. At 1023 characters the buffer
        // still has room for the line feed and terminator added below.
        if (i >= 1023)
            break;
    }
    line[i] = '\0';
    if ((i == 0 && ended) || line[0] == '}')
        return '}';
    // The text form may close a line with ';', while the parser needs a line feed. Trailing spaces
    // are removed first so that the ';' is found at the end, then it is replaced; without one, a
    // line feed is added.
    if (verbose == 't')
    {
        while (i > 0 && IsSpace(static_cast<unsigned char>(line[i - 1])))
            line[--i] = '\0';
        if (i > 0 && line[i - 1] == ';')
            line[i - 1] = '\n';
        else
        {
            line[i++] = '\n';
            line[i] = '\0';
        }
    }
    // The result is ignored on purpose of flow: a line that does not parse is dropped and reading
    // goes on with the next.
    SdifFNameValueLCurrNVTfromString(file, line);
    return '\n';
}

// ---- stream IDs ----

namespace
{

// Skips to ';' after a refused declaration; the result is the character that caused the report.
int Recover(SdifFileS* file, SdifSource& source, int cause)
{
    // The declaration has already been read to its end, and skipping further would swallow the
    // next one.
    if (cause == ';')
        return ';';
    int const found = SdifSourceSkipUntil(source, ";");
    if (found != ';')
        SdifExpectationWarning(file, "end of Stream ID skiped missing", ';', "", found);
    // Returning the cause rather than the skip's result lets a '}' still end the loop in
    // SdifFGetAllStreamID.
    return cause;
}

// Reads one declaration: "1 hrtf:left/right;" gives ID 1, source "hrtf" and tree way "left/right".
// Returns ';' when it is complete, '}' at the end of a stream's block and eEof at the end of a
// string; other values come from refused declarations.
int GetOneStreamID(SdifFileS* file, SdifSource& source, bool fromString)
{
    char number[1024];
    SdifSourceReadSpace(source);
    if (fromString && source.string->NbCharRead >= source.string->SizeW)
        return eEof;
    int c = SdifSourceGetWordUntil(source, number, sizeof number, kStreamIDEnds, false);
    if (fromString && c == eEof && number[0] == '\0')
        return eEof;
    // A '}' ends the block only when no number stands before it; after a number it is a syntax
    // error.
    if (!fromString && number[0] == '\0' && c == '}')
        return '}';
    char text[1400];
    if (!IsSpace(c))
    {
        std::snprintf(text, sizeof text, "Wait a space_char after NumId '%s', read char: (%d) '%c'", number, c, c);
        SdifFError(file, eSyntax, text, SDIF_HERE("SdifFGet"));
        return Recover(file, source, c);
    }
    // A word that does not start with a digit counts as ID 0, and "12ab" as 12. Two such words
    // without digits therefore collide, and the second is refused below as redefined.
    std::uint32_t const id = std::isdigit(static_cast<unsigned char>(number[0]))
                                 ? static_cast<std::uint32_t>(std::strtoul(number, nullptr, 10))
                                 : 0u;
    if (SdifHashTableSearch(file->StreamIDsTable->SIDHT, &id, 4) != nullptr)
    {
        std::snprintf(text, sizeof text, "StreamID : %u ", id);
        SdifFError(file, eReDefined, text, SDIF_HERE("SdifFGet"));
        return Recover(file, source, c);
    }
    char sourceWord[1024];
    SdifSourceReadSpace(source);
    // The ':' must touch the source word: in "src :" the space ends the word and the declaration
    // is refused.
    c = SdifSourceGetWordUntil(source, sourceWord, sizeof sourceWord, kStreamIDEnds, false);
    if (c == ':')
    {
        char treeWay[1024];
        // Spaces are kept and only ';' ends the tree way, so it may itself contain ':' or ','.
        int const end = SdifSourceGetWordUntil(source, treeWay, sizeof treeWay, ";", true);
        if (end != ';')
        {
            SdifExpectationWarning(file, "end of Stream ID TreeWay", ';', treeWay, end);
            return end;
        }
        if (SdifStreamIDS* const streamID = SdifCreateStreamID(id, sourceWord, treeWay))
            SdifHashTablePut(file->StreamIDsTable->SIDHT, &id, 1, streamID);
        return ';';
    }
    SdifExpectationWarning(file, "Stream ID Source", ':', sourceWord, c);
    if (c == ';')
        return ';';
    return Recover(file, source, c);
}

} // namespace

int SdifFGetOneStreamID(SdifFileS* file, int verbose, std::size_t* counter)
{
    SdifSource source{SdifFGetStreamOf(file, verbose), nullptr, counter};
    return GetOneStreamID(file, source, false);
}

int SdifFGetOneStreamIDfromSdifString(SdifFileS* file, SdifStringS* string)
{
    SdifSource source{nullptr, string, nullptr};
    return GetOneStreamID(file, source, true);
}

// Reads a whole block in braces and returns the number of characters consumed, also when it is
// refused.
std::size_t SdifFGetAllStreamID(SdifFileS* file, int verbose)
{
    std::size_t counter = 0;
    SdifSource source{SdifFGetStreamOf(file, verbose), nullptr, &counter};
    if (verbose == 's')
        SdifPrintStdErr("Warning, this file uses an intermediate format for the stream ID table.  Portablity with "
                        "programs not using the ZORVO SDIF library is not guaranteed.");
    // A second chunk is reported but still read, its new IDs joining the existing table.
    if (file->StreamIDsRead == 1)
        SdifFError(file, eOnlyOneChunkOf, "1IDS", SDIF_HERE("SdifFGet"));
    SdifSourceReadSpace(source);
    char word[1024];
    int const c = SdifSourceGetWordUntil(source, word, sizeof word, kReserved, false);
    // The brace must come first. When it does not, StreamIDsRead stays as it was.
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Begin of StreamID declarations", '{', word, c);
        return counter;
    }
    for (;;)
    {
        // Refused declarations do not end the block; only its closing brace or the end of the
        // input does.
        int const r = GetOneStreamID(file, source, false);
        if (r == '}' || r == eEof)
            break;
    }
    file->StreamIDsRead = 1;
    return counter;
}

} // namespace sdif

SDIF_EXTERN_C_BEGIN

int SdiffGetWordUntil(std::FILE* stream, char* word, int size, std::size_t* counter, char const* endSet)
{
    // Spaces end the word in this variant and its string twin; the Weak variants keep them and
    // stop at endSet.
    sdif::SdifSource source{stream, nullptr, counter};
    return sdif::SdifSourceGetWordUntil(source, word, size, endSet, false);
}

int SdiffGetWordUntilfromSdifString(sdif::SdifStringS* string, char* word, int size, char const* endSet)
{
    sdif::SdifSource source{nullptr, string, nullptr};
    return sdif::SdifSourceGetWordUntil(source, word, size, endSet, false);
}

int SdiffGetStringWeakUntil(std::FILE* stream, char* word, int size, std::size_t* counter, char const* endSet)
{
    sdif::SdifSource source{stream, nullptr, counter};
    return sdif::SdifSourceGetWordUntil(source, word, size, endSet, true);
}

int SdiffGetStringWeakUntilfromSdifString(sdif::SdifStringS* string, char* word, int size, char const* endSet)
{
    sdif::SdifSource source{nullptr, string, nullptr};
    return sdif::SdifSourceGetWordUntil(source, word, size, endSet, true);
}

int SdiffGetSignature(std::FILE* stream, SdifSignature* signature, std::size_t* counter)
{
    sdif::SdifSource source{stream, nullptr, counter};
    return sdif::SdifSourceGetSignature(source, signature);
}

int SdiffGetSignaturefromSdifString(sdif::SdifStringS* string, SdifSignature* signature)
{
    sdif::SdifSource source{nullptr, string, nullptr};
    return sdif::SdifSourceGetSignature(source, signature);
}

int SdifSkipASCIIUntil(std::FILE* stream, std::size_t* counter, char const* endSet)
{
    sdif::SdifSource source{stream, nullptr, counter};
    return sdif::SdifSourceSkipUntil(source, endSet);
}

// The counter is ignored, as the string's own NbCharRead records how far reading got.
int SdifSkipASCIIUntilfromSdifString(sdif::SdifStringS* string, std::size_t*, char const* endSet)
{
    sdif::SdifSource source{nullptr, string, nullptr};
    return sdif::SdifSourceSkipUntil(source, endSet);
}

SDIF_EXTERN_C_END
