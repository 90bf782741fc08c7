#pragma once
// Kernel messages: the process-wide catalogue of user-visible texts (loaded once per process from
// one file per area, looked up by key), the printers that go through the message callback, and
// the fatal-error path.
//
// Catalogue texts are printf formats read from files that TMXADMIN can point anywhere, so every
// text is checked at load against its key's conversions (see catalogue/messages.tsv); a text
// that does not match, or holds "%n", is refused and its key behaves as missing.

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tmx_internal {
extern std::atomic<int> l_quiet;  // nonzero: nothing is printed
}  // namespace tmx_internal

void LoadMessages(std::string& baseFolder, const char* language);
// The first text of the key; the key itself (after a warning) when the catalogue lacks it.
char* LookupMessage(const char* key);

void ComplexMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ComplexWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ComplexMessageBlocked(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One aligned line: the text before each colon padded so that the colon stands at column 32.
void ComplexParamMess(const char* fmt, ...);
// Formats (at most 1023 characters) and throws KernelExit with code -42.
[[noreturn]] void MessageDie(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats (at most 2047 characters) into out and returns it.
std::string& CreateMessageString(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A blank line, the key's text formatted with the arguments, a blank line.
void MESSAGE_with_args(const char* key, ...);
// Ends the run: code 0 prints "tmx:prematureterm" and carries its text; others "KernelExit\n".
[[noreturn]] void KernelExit(int code);
void set_quiet();
void unset_quiet();

// "/<language>.messages/tmx2.99/tmx<area>.<language>.msg", cut to 1023 characters.
void MakeFilePathName(const char* language, const char* area, char* out);

namespace tmx_internal {

constexpr int kCatalogueAreaCount = 24;
extern const char* const kCatalogueAreas[kCatalogueAreaCount];

// The canonical conversions of a printf format ("s,d,lf", one token per argument); false when
// the format holds a conversion the catalogue refuses ("%n", "*" widths, unknown letters).
bool formatConversions(const char* format, std::string& conversions);

struct CatalogueKey {
    const char* key;
    const char* area;         // the area file that holds the key
    const char* conversions;  // canonical, as formatConversions gives it
};
// The table every shipped catalogue is generated from.
const std::vector<CatalogueKey>& catalogueKeys();
// The key's conversions, or null when the table does not know it (such texts may hold none).
const char* catalogueConversions(const char* key);

using CatalogueEntries = std::vector<std::pair<std::string, std::string>>;
// Parses one catalogue file into its (key, text) entries, in order; a malformed file ends in
// MessageDie. relativeName names the file in messages.
void parseCatalogueFile(FILE* file, const char* relativeName, CatalogueEntries& entries);
// Whether a text may stand for its key (warns and refuses otherwise).
bool acceptCatalogueText(const std::string& key, const std::string& text, const char* relativeName);

// The process-wide catalogue is shared by everything in the process that uses the kernel (every
// object of a host, every test of a test program). Whoever needs a given state puts back the
// one it found: loadedCatalogue() names the catalogue in use (null: none loaded yet), and
// reinstateCatalogue() makes a catalogue named so the one in use again (null: the next
// LoadMessages loads anew). Texts already looked up stay valid: tables are never freed.
const void* loadedCatalogue();
void reinstateCatalogue(const void* catalogue);

}  // namespace tmx_internal
