// The selection that may follow a file name after "::" (streams, frames, matrices, columns, rows,
// times), parsed into element lists and integer masks.
#include "sdif/libsdif/sdif.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace sdif
{

// Each index is the Token value of that separator, so the order must match the enum. The first
// match wins, which is why "::" has to stand before ":". The last entry belongs to sst_norange and
// is never compared with the text.
char const* SdifSelectSeparators[11] = {"::", "#", ":", "/", ".", "_", "@", ",", "-", "+", "??"};
int SdifSelectSeparatorLen[11] = {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
// First character of each separator, in one NUL-terminated string that strchr can search.
char sep_first[11] = ":#:/._@,-+";
char const* const SdifSelectWhitespace = " \t\r\n";

namespace
{

// Results of parsenexttoken. Values 0 to 9 index the separator table; 10 means that no separator
// was found. sst_range and sst_delta are also stored as an element's rangetype, which
// SdifSelectGetIntMask compares with the literals 8 and 9.
enum Token
{
    sst_specsep = 0,
    sst_stream = 1,
    sst_frame = 2,
    sst_matrix = 3,
    sst_column = 4,
    sst_row = 5,
    sst_time = 6,
    sst_list = 7,
    sst_range = 8,
    sst_delta = 9,
    sst_norange = 10
};

// Cursor shared by all the readers. The text is borrowed and never changed; pos moves forward,
// while last and start serve the error messages.
struct SdifSelectContextS
{
    char const* pos;
    char const* last;  // start of the last token or value read
    char const* start; // start of the selection text
    int token;
};

void SkipWhite(SdifSelectContextS& c)
{
    // The NUL test is needed because strchr also finds the terminator, and the loop would run past
    // the end of the text.
    while (*c.pos != '\0' && std::strchr(SdifSelectWhitespace, *c.pos) != nullptr)
        ++c.pos;
}

// Consumes one separator, if there is one, and stores its index. Without a match only white space
// is skipped, so sst_norange with *pos at NUL means the end and with anything else means stray
// text.
void parsenexttoken(SdifSelectContextS& c)
{
    SkipWhite(c);
    c.last = c.pos;
    for (int k = 0; k < 10; ++k)
        if (std::strncmp(c.pos, SdifSelectSeparators[k], std::size_t(SdifSelectSeparatorLen[k])) == 0)
        {
            c.token = k;
            c.pos += SdifSelectSeparatorLen[k];
            return;
        }
    c.token = sst_norange;
}

char const* NextSeparator(char const* p)
{
    while (*p != '\0' && std::strchr(sep_first, *p) == nullptr)
        ++p;
    return p;
}

// Integers of streams, rows and columns index masks: negative values and values above the bound
// are refused like malformed ones.
bool parseint(SdifSelectContextS& c, SdifSelectValueS& value)
{
    c.last = c.pos;
    char* end = nullptr;
    long long const v = std::strtoll(c.pos, &end, 10);
    // An overflowing number comes back from strtoll as its largest or smallest value and fails the
    // same bounds. On refusal pos stays put, so the message can quote the bad text.
    if (end == c.pos || v < 0 || v > eSelectMaxInteger)
        return false;
    value.integer = static_cast<std::int32_t>(v);
    c.pos = end;
    return true;
}

// Reads with '.' as the decimal point whatever locale the program has set; the locale object is
// created once and kept. The whole number is taken, so in "1e-2" the '-' is part of the exponent
// and not a range sign.
bool parsereal(SdifSelectContextS& c, SdifSelectValueS& value)
{
    static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    c.last = c.pos;
    char* end = nullptr;
    double const v = strtod_l(c.pos, &end, cLocale);
    if (end == c.pos)
        return false;
    value.real = v;
    c.pos = end;
    return true;
}

// Packs up to four characters, first one highest. "1FQ0X" gives 1FQ0 and the X is skipped; "AB"
// gives 0x41420000. An empty word is refused.
bool parsesig(SdifSelectContextS& c, SdifSelectValueS& value)
{
    SkipWhite(c);
    c.last = c.pos;
    char const* const end = NextSeparator(c.pos);
    std::size_t const n = std::size_t(end - c.pos);
    if (n == 0)
        return false;
    unsigned char chars[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < n; ++i)
        chars[i] = static_cast<unsigned char>(c.pos[i]);
    value.signature = (SdifSignature(chars[0]) << 24) | (SdifSignature(chars[1]) << 16) |
                      (SdifSignature(chars[2]) << 8) | SdifSignature(chars[3]);
    c.pos = end;
    return true;
}

// Accepts column numbers only. For a name, pos moves to the next separator while last keeps its
// start, so for ".Frequency" the message names Frequency as the text that failed. A number out of
// bounds leaves pos where it is.
bool parsecol(SdifSelectContextS& c, SdifSelectValueS& value)
{
    if (parseint(c, value))
        return true;
    char* end = nullptr;
    std::strtoll(c.pos, &end, 10);
    if (end == c.pos) // no digits: a name, which is not accepted
        c.pos = NextSeparator(c.pos);
    return false;
}

using Reader = bool (*)(SdifSelectContextS&, SdifSelectValueS&);

// Quotes the text from last on, then what came before it, from start up to last. Both must be set
// before this is called.
void Message(SdifSelectContextS const& c, char const* name, char const* text, bool shortEnd = false)
{
    std::fprintf(stderr, "ERROR: SDIF selection: can't parse %s from '%s'\n(recently read: '%.*s'):\n", name, c.last,
                 int(c.last - c.start), c.start);
    std::fprintf(stderr, "%s%s", text, shortEnd ? "\n\n" : "\n\n\n");
}

// The format must hold exactly one %s. The buffer is sized from the argument because that can be
// any length of user text; if it can't be allocated, the message is dropped.
void MessageWith(SdifSelectContextS const& c, char const* name, char const* format, char const* argument,
                 bool shortEnd = false)
{
    std::size_t const n = std::strlen(format) + std::strlen(argument) + 1;
    char* const text = static_cast<char*>(std::malloc(n));
    if (text == nullptr)
        return;
    std::snprintf(text, n, format, argument);
    Message(c, name, text, shortEnd);
    std::free(text);
}

SdifSelectElementS* NewElement()
{
    // Zeroed memory matters: a rangetype of 0 marks a single value.
    return static_cast<SdifSelectElementS*>(std::calloc(1, sizeof(SdifSelectElementS)));
}

// Takes over the element in either case: the list owns it on success, and it is freed on failure.
bool Append(SdifListS* list, SdifSelectElementS* element)
{
    if (SdifListPutTail(list, element) != nullptr)
        return true;
    std::free(element);
    return false;
}

// Reads one comma-separated list after a selector. Returns 1 at the end of the text or at a
// separator that starts another part, which stays in c.token for SdifParseSelection, and 0 on an
// error. Elements appended before an error remain: "#1-2-3" fails but keeps the range 1-2. For
// "#1,3-5", 1 is appended at the comma, then 3 with range end 5.
int parse(SdifSelectContextS& c, Reader reader, SdifListS* list, bool rangeAllowed, char const* name)
{
    SdifSelectElementS* element = NewElement();
    if (element == nullptr)
        return 0;
    if (!reader(c, element->value))
    {
        MessageWith(c, name, "Can't read value from '%s'", c.pos);
        std::free(element);
        return 0;
    }
    for (;;)
    {
        parsenexttoken(c);
        if (c.token == sst_range || c.token == sst_delta)
        {
            // Signatures have no order or distance, so frame and matrix lists refuse '-' and '+'.
            if (!rangeAllowed)
            {
                Message(c, name, "Range only permitted with numerical values");
                std::free(element);
                return 0;
            }
            int const kind = c.token;
            if (!reader(c, element->range))
            {
                Message(c, name, "Malformed range expression");
                std::free(element);
                return 0;
            }
            element->rangetype = kind;
            if (!Append(list, element))
                return 0;
            element = nullptr;
            // A complete range may be followed only by a comma, a new selector or the end of the
            // text.
            parsenexttoken(c);
            if (c.token == sst_range || c.token == sst_delta)
            {
                MessageWith(c, name, "Another range symbol '%s' after complete range", SdifSelectSeparators[c.token],
                            true);
                return 0;
            }
            if (c.token == sst_list)
            {
                element = NewElement();
                if (element == nullptr)
                    return 0;
                if (!reader(c, element->value))
                {
                    MessageWith(c, name, "Can't read value from '%s'", c.pos);
                    std::free(element);
                    return 0;
                }
                continue;
            }
            // sst_norange before the end of the text is leftover input, such as the x in "#1-2x".
            if (c.token == sst_norange && *c.pos != '\0')
            {
                MessageWith(c, name, "No separator after value '%s'", c.pos);
                return 0;
            }
            return 1;
        }
        if (!Append(list, element))
            return 0;
        element = nullptr;
        if (c.token == sst_list)
        {
            element = NewElement();
            if (element == nullptr)
                return 0;
            if (!reader(c, element->value))
            {
                MessageWith(c, name, "Can't read value from '%s'", c.pos);
                std::free(element);
                return 0;
            }
            continue;
        }
        if (c.token == sst_norange && *c.pos != '\0')
        {
            MessageWith(c, name, "No separator after value '%s'", c.pos);
            return 0;
        }
        return 1;
    }
}

void KillSelectElementData(void* p)
{
    SdifKillSelectElement(static_cast<SdifSelectElementS*>(p));
}

// The pointer must become null, because SdifSelectGetIntMask frees it again before building a new
// mask.
void FreeMask(SdifSelectIntMaskS& mask)
{
    std::free(mask.Mask);
    mask.Mask = nullptr;
}

} // namespace

// Returns 2 when there was nothing to parse, 1 when all was read and 0 at the first error. The
// lists must already exist, so SdifInitSelection has to run first. Null text acts like an empty
// selection, and a lone "#" also gives 2, as nothing follows it.
int SdifParseSelection(SdifSelectionT* selection, char const* text)
{
    SdifSelectContextS c{text != nullptr ? text : "", nullptr, nullptr, sst_norange};
    c.last = c.start = c.pos;
    if (text != nullptr)
        parsenexttoken(c);
    int result = 2;
    while (*c.pos != '\0')
    {
        switch (c.token)
        {
        case sst_stream:
            result = parse(c, parseint, selection->stream, true, "stream");
            break;
        case sst_matrix:
            result = parse(c, parsesig, selection->matrix, false, "matrix");
            break;
        case sst_column:
            result = parse(c, parsecol, selection->column, true, "column");
            break;
        case sst_row:
            result = parse(c, parseint, selection->row, true, "row");
            break;
        case sst_time:
            result = parse(c, parsereal, selection->time, true, "time");
            break;
        // Text without a leading separator ends up here, so "1FQ0" and ":1FQ0" both select a
        // frame.
        default:
            result = parse(c, parsesig, selection->frame, false, "frame");
            break;
        }
        if (result == 0)
            break;
    }
    // Built even after an error, from whatever elements the lists received before it.
    SdifSelectGetIntMask(selection->stream, &selection->streammask);
    SdifSelectGetIntMask(selection->row, &selection->rowmask);
    SdifSelectGetIntMask(selection->column, &selection->colmask);
    return result;
}

// Lists and masks are set to null as they are released, so a second call finds nothing left to
// free. Always returns 1.
int SdifFreeSelectionLists(SdifSelectionT* selection)
{
    for (SdifListS** list : {&selection->stream, &selection->frame, &selection->matrix, &selection->column,
                             &selection->row, &selection->time})
        if (*list != nullptr)
        {
            SdifKillList(*list);
            *list = nullptr;
        }
    FreeMask(selection->streammask);
    FreeMask(selection->rowmask);
    FreeMask(selection->colmask);
    return 1;
}

} // namespace sdif

// The functions below have C linkage, and SdifParseSelection calls SdifSelectGetIntMask from above
// its definition here.
SDIF_EXTERN_C_BEGIN

int SdifInitSelect()
{
    // Derives lengths and first characters from SdifSelectSeparators; both go stale if an entry of
    // that table changes without this being run again. The eleventh entry gets length 0 and the
    // closing NUL.
    for (int k = 0; k < 10; ++k)
    {
        sdif::SdifSelectSeparatorLen[k] = int(std::strlen(sdif::SdifSelectSeparators[k]));
        sdif::sep_first[k] = sdif::SdifSelectSeparators[k][0];
    }
    sdif::SdifSelectSeparatorLen[10] = 0;
    sdif::sep_first[10] = '\0';
    return 1;
}

// Overwrites the fields without freeing earlier contents, so a selection in use has to go through
// SdifFreeSelection first.
int SdifInitSelection(sdif::SdifSelectionT* selection, char const* text, std::size_t length)
{
    // The zeroed extra byte terminates the name, as the copied text need not end in NUL.
    selection->filename = static_cast<char*>(std::calloc(length + 1, 1));
    if (selection->filename != nullptr && text != nullptr)
        std::memcpy(selection->filename, text, length);
    char* const colon = selection->filename != nullptr ? std::strrchr(selection->filename, ':') : nullptr;
    // Points into filename rather than at a copy, so it must not be freed on its own and is valid
    // only as long as filename is.
    selection->basename = colon != nullptr ? colon + 1 : selection->filename;
    sdif::SdifKillerT const killer = sdif::KillSelectElementData;
    selection->stream = SdifCreateList(killer);
    selection->frame = SdifCreateList(killer);
    selection->matrix = SdifCreateList(killer);
    selection->column = SdifCreateList(killer);
    selection->row = SdifCreateList(killer);
    selection->time = SdifCreateList(killer);
    // The null Mask is needed before the first SdifSelectGetIntMask call, which frees whatever the
    // pointer holds.
    for (SdifSelectIntMaskS* mask : {&selection->streammask, &selection->rowmask, &selection->colmask})
        *mask = SdifSelectIntMaskS{0, 0, nullptr, 1};
    return 1;
}

// Turns a list of integers into one flag per index from 0 to Max. The first pass finds the highest
// index, the second sets the flags. An empty list or a failed allocation leaves the mask open,
// with no flag array.
void SdifSelectGetIntMask(sdif::SdifListS* list, SdifSelectIntMaskS* mask)
{
    std::free(mask->Mask);
    *mask = SdifSelectIntMaskS{0, 0, nullptr, 1};
    if (list == nullptr || list->Head == nullptr)
        return;
    // Values are at most eSelectMaxInteger (the parser refuses larger ones), so 64-bit ends
    // never wrap and the mask stays small.
    auto ends = [](SdifSelectElementS const* e, std::int64_t& low, std::int64_t& high) {
        std::int64_t const v = std::uint32_t(e->value.integer);
        std::int64_t const r = std::uint32_t(e->range.integer);
        std::int64_t const magnitude = std::llabs(std::int64_t(e->range.integer));
        switch (e->rangetype)
        {
        case 8:
            // The ends may come in either order: "5-3" selects 3 to 5, just like "3-5".
            low = std::min(v, r);
            high = std::max(v, r);
            break;
        case 9:
            low = v - magnitude;
            high = v + magnitude;
            break;
        default:
            low = high = v;
            break;
        }
    };
    std::int64_t max = 0;
    for (SdifListNodeS* n = list->Head; n != nullptr; n = n->Next)
    {
        std::int64_t low, high;
        ends(static_cast<SdifSelectElementS*>(n->Data), low, high);
        max = std::max(max, high);
    }
    // A delta can reach twice the parser's limit, value plus distance, hence the factor 2.
    if (max > 2 * sdif::eSelectMaxInteger)
        return; // cannot come from the parser
    int* const flags = static_cast<int*>(std::calloc(std::size_t(max) + 1, sizeof(int)));
    if (flags == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "Selection mask", SDIF_HERE("SdifSelect"));
        return;
    }
    std::uint32_t selected = 0;
    for (SdifListNodeS* n = list->Head; n != nullptr; n = n->Next)
    {
        std::int64_t low, high;
        ends(static_cast<SdifSelectElementS*>(n->Data), low, high);
        // "#1+3" spans -2 to 4: nothing is flagged, but Max is still 4 and the mask is closed, so
        // it selects no index at all.
        if (low < 0 || low > high)
            continue; // a delta reaching below 0 marks nothing
        // Overlaps count once: "#1,1-2" gives 2 selected, not 3.
        for (std::int64_t i = low; i <= high; ++i)
            if (flags[i] == 0)
            {
                flags[i] = 1;
                ++selected;
            }
    }
    *mask = SdifSelectIntMaskS{selected, std::uint32_t(max), flags, 0};
}

int SdifFreeSelection(sdif::SdifSelectionT* selection)
{
    // A missing name is reported, yet the lists and masks are still released.
    if (selection->filename == nullptr)
        sdif::SdifDirectReport(sdif::eFreeNull, "Selection->filename", SDIF_HERE("SdifSelect"));
    std::free(selection->filename);
    selection->filename = nullptr;
    return sdif::SdifFreeSelectionLists(selection);
}

void SdifKillSelectElement(SdifSelectElementS* element)
{
    std::free(element);
}

SDIF_EXTERN_C_END
