// Long options for run control, inputs and the sound output.

#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// The test looks at characters only, so "1.2.3" passes and so does an empty text. "-norm" uses it
// to decide whether the next word is its level, and a file name with a letter in it is left alone.
bool digitsOrDots(const char* w) {
    for (; *w; ++w)
        if (!((*w >= '0' && *w <= '9') || *w == '.')) return false;
    return true;
}

// Each entry joins an option, the way its name is matched and the handler that consumes its value
// words. "-quiet" and "-xp_pipe" are accepted without effect. "-logfile" also stores nothing, but
// it still takes its value so that the file name is not read as the next word.
const LongOption kRunOptions[] = {
    {"-dup", Match::Exact, [](ParseState& s) {
         s.takeValueNoDash();
         parseError("-dup effect not supported in this version of tmx, need to replace >> stringstream");
     }},
    {"-logfile", Match::Exact, [](ParseState& s) { s.takeValue(); }},
    {"-quiet", Match::Exact, [](ParseState&) {}},
    {"-psn", Match::Exact, [](ParseState& s) {
         usage(s.argv[0], "-psn");
         // The handler only raises this flag after the usage text; ending the parse is left to the
         // code that reads it.
         s.stop = true;
     }},
    {"-xp_pipe", Match::Prefix, [](ParseState&) {}},
    {"-numC", Match::Exact, [](ParseState& s) { s.g->channelCount = leadingInt(s.takeValue()); }},
    {"-mt", Match::Exact, [](ParseState& s) {
         const char* next = s.peek();
         // The thread count is optional. "-mt 4" sets 4, while "-mt" before an option or a name
         // with other characters uses the number of logical processors and leaves that word
         // unread.
         if (next && leccmd_numbers::isAllDigits(next)) {
             ++s.index;
             s.g->params.threadLimit = leadingInt(next);
         } else {
             s.g->params.threadLimit = get_number_of_logical_cpus();
         }
     }},
    {"-nmt", Match::Exact, [](ParseState& s) { s.g->params.threadLimit = 1; }},
    {"-nvec", Match::Exact, [](ParseState& s) {
         // The value is a pair of bits that switch features off. 0 leaves all four flags on, 1
         // clears the two simple ones, 2 clears the two support ones, and 3 clears all.
         const int n = leadingInt(s.takeValue());
         s.g->sseSupport = s.g->sse2Support = (n & 2) == 0;
         s.g->sseSimple = s.g->sse2Simple = (n & 1) == 0;
     }},
    {"-isdata", Match::Exact, [](ParseState& s) {
         const char* v = s.peek();
         // Only the first letter counts, and its case picks the input: "S" for the first and "s"
         // for the second.
         if (v && v[0] == 'S') s.g->inputIsData = true;
         else if (v && v[0] == 's') s.g->secondInputIsData = true;
         else parseError(LookupMessage("leccmd:isdataerror"));
         ++s.index;
     }},
    {"-F0", Match::Exact, [](ParseState& s) { s.g->canal1.f0File = s.takeValue(); }},
    {"-f0", Match::Exact, [](ParseState& s) { s.g->canal2.f0File = s.takeValue(); }},
    {"-Vuf", Match::Exact, [](ParseState& s) { s.g->canal1.vufText = s.takeValue(); }},
    {"-vuf", Match::Exact, [](ParseState& s) { s.g->canal2.vufText = s.takeValue(); }},
    {"-sync_pc", Match::Exact, [](ParseState& s) {
         // Any value other than zero turns the lock on, and both channels always get the same
         // setting.
         const bool lock = leadingInt(s.takeValueNoDash()) != 0;
         s.g->canal1.syncParamChanges = s.g->canal2.syncParamChanges = lock;
     }},
    {"-parover", Match::Exact, [](ParseState& s) {
         const int n = leadingInt(s.takeValue());
         // The number is stored in both channels before it is checked against 1 to 128; the check
         // then reports it with the same value.
         s.g->canal1.subSegments = s.g->canal2.subSegments = n;
         if (n < 1 || n > 128) rangeErrorD(1, 128, "-parover", n);
     }},
    {"-mixlist", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValue();
         // The text is split at the first comma only, so "1,2,3" gives "1" to the first channel
         // and "2,3" to the second. Without a comma the second channel keeps its list.
         if (const char* comma = std::strchr(v, ',')) {
             s.g->canal1.mixList.assign(v, static_cast<std::size_t>(comma - v));
             s.g->canal2.mixList = comma + 1;
         } else {
             s.g->canal1.mixList = v;
         }
     }},
    {"-FCombineMax", Match::Exact, [](ParseState& s) { s.g->combineMode1 = 1; }},
    {"-FCombineMul", Match::Exact, [](ParseState& s) { s.g->combineMode1 = 0; }},
    {"-fCombineMax", Match::Exact, [](ParseState& s) { s.g->combineMode2 = 1; }},
    {"-fCombineMul", Match::Exact, [](ParseState& s) { s.g->combineMode2 = 0; }},
    {"-avseg", Match::Exact, [](ParseState& s) {
         Globals& g = *s.g;
         g.averagingSegmentsFile = s.takeValue();
         g.dataOutput = true;
         // An earlier "-O" option has already chosen the format and is left alone. Otherwise text
         // output with format "f" is selected, and averaging becomes 1 only if it was still 0, so
         // a mode set before stays.
         if (!g.analysis1.outputData) {
             g.dataOutputA = false;
             g.gabaritOutput = false;
             g.dataOutputText = true;
             g.dataNumberFormat = 'f';
             if (g.averaging == 0) g.averaging = 1;
         }
     }},
    {"-norm", Match::Exact, [](ParseState& s) {
         s.g->outSound.normalize = 1;
         // The level is reset first, so a repeated "-norm" without a number goes back to 0 and
         // does not keep the level of the earlier use.
         s.g->outSound.normLevel = 0;
         const char* next = s.peek();
         if (next && digitsOrDots(next)) {
             ++s.index;
             s.g->outSound.normLevel = toFloat(leadingReal(next));
         }
     }},
    {"-nn", Match::Exact, [](ParseState& s) {
         // The later of "-norm" and "-nn" decides whether normalising is on. A level read by
         // "-norm" stays stored but the switch is cleared.
         s.g->outSound.normalize = 0;
         ComplexWarning("\n*** WARNING: %s\n", LookupMessage("leccmd:nnFlag"));
     }},
    {"-inplace", Match::Exact, [](ParseState& s) { s.g->outSound.inplace = 1; }},
    {"-tirel", Match::Exact, [](ParseState& s) { s.g->outSound.tirel = s.takeValue(); }},
    {"-info", Match::Exact, [](ParseState& s) { s.g->outSound.info = leadingInt(s.takeValue()) != 0; }},
    {"-meta", Match::Exact, [](ParseState& s) { s.g->outSound.meta = leadingInt(s.takeValue()) != 0; }},
};

}  // namespace

// The span refers to a table with static storage, so callers may keep it for the whole run without
// copying the entries.
std::span<const LongOption> runOptions() { return kRunOptions; }

}  // namespace leccmd_internal
