/*
 * Loads the text catalogue, answers key lookups from it, and formats kernel output for the report
 * callback or for an exception. A load parses the area files in turn, keeps the texts whose
 * conversions fit their keys, and publishes one finished table through an atomic pointer. Lookups
 * walk that table without a lock, while loading and reinstating take a mutex. The printers share
 * one quiet flag and end in the same callback; the fatal functions throw instead of returning.
 */
#include "tmx/messages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "util/paramfile.h"

#ifndef TMX_SITE_FOLDER
// A build may define its own folder. It is tried when no admin folder is in use and the share
// folder does not yield a file.
#define TMX_SITE_FOLDER "/usr/local/share/tmx"
#endif

namespace tmx_internal {
// Atomic because printers read it without a common lock while another thread may switch it.
std::atomic<int> l_quiet{0};
// Serialises loading and reinstating; lookups do not take it.
std::mutex mutex_langmessages;
std::mutex mutex_debug_messages;

// This is also the load order, and a lookup stops at the first match, so a key present in two
// areas resolves to the earlier one. The names go unchanged into the file names.
const char* const kCatalogueAreas[kCatalogueAreaCount] = {
    "Aiff", "Ampli", "Analyse", "Connexion", "Filter", "General", "Horloge", "Icanal",
    "Lib-sf", "Message", "Mixer", "Module", "Ocanal", "Patch", "Resample", "Sf",
    "TMX", "Synthese", "Util", "Voix", "Window", "Leccmd1", "Leccmd2", "Leccmd3"};
}  // namespace tmx_internal

namespace {

using tmx_internal::l_quiet;

constexpr std::size_t kPathSize = 1024;   // paths, keys and TMXADMIN: at most 1023 characters
constexpr std::size_t kTextSize = 32768;  // texts: at most 32767 characters

// Both strings are malloc copies made for the table; a pair of nulls ends the walk in
// LookupMessage.
struct MessagePair {
    char* key;
    char* text;
};

// The catalogue: built completely, terminating pair included, before it is published; null until
// a load succeeds. A table taken out of use stays allocated (readers may still hold its texts):
// the list, never destroyed, keeps it reachable until the process ends.
std::atomic<MessagePair*> langMessages{nullptr};
std::vector<MessagePair*>* const retiredTables = new std::vector<MessagePair*>;  // under mutex_langmessages

char* copyText(const std::string& s) {
    char* copy = static_cast<char*>(std::malloc(s.size() + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

// A fixed set, independent of the locale, so a catalogue parses the same way whatever the host has
// set.
bool isWhite(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Cuts a path to the buffer of the loader's design, with a warning.
std::string boundedPath(std::string path) {
    // One place is kept for a terminator: a path of 1024 characters is cut to 1023.
    if (path.size() >= kPathSize) {
        ComplexWarning("\n*** WARNING: catalogue path cut to %d characters: %.60s...\n",
                       static_cast<int>(kPathSize - 1), path.c_str());
        path.resize(kPathSize - 1);
    }
    return path;
}

// Without a callback the message is dropped. The caller started args and has to end it.
void report(const char* fmt, va_list args) {
    if (gTMXCallbacks.reportmessage) gTMXCallbacks.reportmessage(fmt, args);
}


}  // namespace

// No buffer size is passed, so out must hold kPathSize (1024) bytes. The result begins with a
// slash and is appended directly to a folder name.
void MakeFilePathName(const char* language, const char* area, char* out) {
    std::snprintf(out, kPathSize, "/%s.messages/tmx2.99/tmx%s.%s.msg", language, area, language);
}

namespace tmx_internal {

// Reduces each conversion to its length modifier and a kind letter, dropping flags, width and
// precision. "%-10.3f %5ld" skips "-", "10" and ".3" to give "f", then skips "5" to give "ld", so
// the result is "f,ld". After a false return, conversions holds just the tokens found before the
// refused one.
bool formatConversions(const char* format, std::string& conversions) {
    conversions.clear();
    if (!format) return true;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" consumes no argument and so leaves no token.
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        // A "*" would take an extra int argument that the token list does not show.
        if (*p == '*') return false;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') return false;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // Length modifier (at most two letters) and the conversion's kind, in a fixed buffer.
        char token[3];
        std::size_t length = 0;
        // The doubled letters are tested first; otherwise "%hhd" would give up one "h" and then
        // fail on the second as an unknown kind.
        if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
            token[length++] = p[0];
            token[length++] = p[1];
            p += 2;
        } else if (*p && std::strchr("hlLjztq", *p)) {
            token[length++] = *p;
            ++p;
        }
        // strchr also finds the terminator, so without this test a format ending in "%" would pass
        // as an integer conversion and the loop would run past the end.
        if (!*p) return false;
        if (std::strchr("diouxXc", *p))
            token[length++] = 'd';
        else if (std::strchr("eEfFgGaA", *p))
            token[length++] = 'f';
        else if (*p == 's')
            token[length++] = 's';
        else if (*p == 'p')
            token[length++] = 'p';
        else
            return false;  // "%n" and anything unknown
        if (!conversions.empty()) conversions += ',';
        conversions.append(token, length);
    }
    return true;
}

// An empty result means a known key without arguments; null means an unknown key.
const char* catalogueConversions(const char* key) {
    for (const CatalogueKey& entry : catalogueKeys())
        if (std::strcmp(entry.key, key) == 0) return entry.conversions;
    return nullptr;
}

// Tokens must agree in order as well as in kind, because arguments are passed by position: "d,s"
// is refused where "s,d" is expected. An unknown key is held to an empty list, so its text passes
// if it has no conversions.
bool acceptCatalogueText(const std::string& key, const std::string& text, const char* relativeName) {
    std::string found;
    const bool valid = formatConversions(text.c_str(), found);
    const char* expected = catalogueConversions(key.c_str());
    if (valid && found == (expected ? expected : "")) return true;
    ComplexWarning("\n*** WARNING: message \"%.100s\" in <%s> refused: its conversions (%s) differ from (%s)\n",
                   key.c_str(), relativeName, valid ? found.c_str() : "invalid", expected ? expected : "none");
    return false;
}

// A state machine over single characters. White space ends a key, "~" ends a text, and an entry is
// stored only at that "~". The caller keeps ownership of file and must close it even when
// MessageDie throws.
void parseCatalogueFile(FILE* file, const char* relativeName, CatalogueEntries& entries) {
    enum { eBetween, eKey, eText, eEnd } state = eBetween;
    std::string key;
    std::string text;
    bool keyCut = false;
    bool textCut = false;
    auto cutWarning = [&](const char* what, std::size_t limit) {
        ComplexWarning("\n*** WARNING: %s cut to %d characters in <%s>: %.40s...\n", what,
                       static_cast<int>(limit), relativeName, key.c_str());
    };
    auto appendKey = [&](int c) {
        // Characters beyond the limit are still consumed, so parsing stays in step with the file;
        // the flag limits the warning to one per key.
        if (key.size() < kPathSize - 1)
            key += static_cast<char>(c);
        else if (!keyCut) {
            keyCut = true;
            cutWarning("key", kPathSize - 1);
        }
    };
    auto appendText = [&](int c) {
        if (text.size() < kTextSize - 1)
            text += static_cast<char>(c);
        else if (!textCut) {
            textCut = true;
            cutWarning("text", kTextSize - 1);
        }
    };
    auto skipWhite = [&]() {
        int c;
        do c = std::fgetc(file);
        while (c != EOF && isWhite(c));
        return c;
    };

    while (state != eEnd) {
        int c = std::fgetc(file);
        switch (state) {
        case eBetween:
            if (c == EOF) {
                state = eEnd;
                break;
            }
            if (isWhite(c)) break;
            key.clear();
            keyCut = false;
            appendKey(c);
            state = eKey;
            break;
        case eKey:
            if (c == EOF) {
                state = eEnd;  // a key without "=" is dropped
                break;
            }
            // An "=" inside a key does not end it: "a=b = c~" yields the key "a=b".
            if (!isWhite(c)) {
                appendKey(c);
                break;
            }
            c = skipWhite();
            if (c == EOF) MessageDie("ERROR: prematurely found end of file when loading in the message file.\n");
            if (c != '=')
                MessageDie("Expected '%c' delimeter after variable name \"%s\" when loading the message file <%s>.\n",
                           '=', key.c_str(), relativeName);
            c = skipWhite();
            if (c == EOF) MessageDie("ERROR: prematurely found end of file when loading in the message file.\n");
            // The first character goes back so that eText judges it like the others: "~" here
            // gives an empty text, and a backslash starts an escape.
            std::ungetc(c, file);
            text.clear();
            textCut = false;
            state = eText;
            break;
        case eText:
            if (c == EOF) {
                state = eEnd;  // an unterminated last text is dropped with its key
            } else if (c == '~') {
                entries.emplace_back(key, text);
                state = eBetween;
            } else if (c == '\\') {
                const int next = std::fgetc(file);
                if (next == EOF) {
                    state = eEnd;
                    break;
                }
                // Other escaped characters stand for themselves, which is how "~" and the
                // backslash get into a text.
                appendText(next == 't' ? '\t' : next == 'n' ? '\n' : next);
            } else {
                appendText(c);
            }
            break;
        case eEnd:
            break;
        }
    }
}

}  // namespace tmx_internal

// Appends a slash to the caller's baseFolder when it does the loading; the early returns leave the
// string alone.
void LoadMessages(std::string& baseFolder, const char* language) {
    if (langMessages.load(std::memory_order_acquire)) return;
    // Warnings reach the callback while this lock is held, so a callback must not call
    // LoadMessages or reinstateCatalogue.
    std::lock_guard<std::mutex> lock(tmx_internal::mutex_langmessages);
    // Another thread may have finished loading while this one waited. A relaxed read is enough
    // because the mutex orders it after that thread's store.
    if (langMessages.load(std::memory_order_relaxed)) return;

    if (!language) language = "english";
    if (!baseFolder.empty() && baseFolder.back() != '/') baseFolder += '/';

    // "-" stands for no admin folder, so setting TMXADMIN to "-" has the same effect as leaving it
    // unset.
    std::string admin = "-";
    if (const char* env = std::getenv("TMXADMIN")) {
        if (std::strlen(env) < kPathSize)
            admin = env;
        else
            ComplexWarning("\n*** WARNING: TMXADMIN is longer than %d characters and is not used\n",
                           static_cast<int>(kPathSize - 1));
    }
    // If the language folder is not beside the executable's folder, the path one level further up
    // is used without a check.
    const std::string share = isDirectory(baseFolder + "../share/tmx/" + language + ".messages")
                                  ? baseFolder + "../share/tmx"
                                  : baseFolder + "../../share/tmx";

    tmx_internal::CatalogueEntries accepted;
    accepted.reserve(100);
    bool missAnnounced = false;
    for (const char* area : tmx_internal::kCatalogueAreas) {
        char name[kPathSize];
        MakeFilePathName(language, area, name);
        const std::string sharePath = boundedPath(share + name);
        // With an admin folder the order is admin, then share; without one it is share, then the
        // site folder. The choice is made per area, so an admin folder may hold just a few files.
        const std::string first = admin != "-" ? boundedPath(admin + name) : sharePath;
        const std::string second = admin != "-" ? sharePath : boundedPath(std::string(TMX_SITE_FOLDER) + name);
        // Through the outside-file gate: a catalogue that is there but is no regular file within
        // the limit (a fifo would block the start forever) is refused with the gate's words.
        FILE* file = nullptr;
        for (const std::string* path : {&first, &second}) {
            std::string refusal;
            file = openOutsideFile(path->c_str(), outside::formats::MessageCatalogue, refusal);
            struct stat named;
            if (file) break;
            // An absent file is passed over silently; one that exists but was refused is reported.
            // lstat does not follow links, so a dangling link counts as present.
            if (::lstat(path->c_str(), &named) == 0) ComplexWarning("\n*** WARNING: %s\n", refusal.c_str());
        }
        if (!file) {
            if (!missAnnounced) {
                missAnnounced = true;
                // Picks the candidate that is not sharePath, since sharePath is already the first
                // one named.
                const std::string& other = admin != "-" ? first : second;
                ComplexWarning("cannot open language file \"%s\" or \"%s\" for messages!!\n", sharePath.c_str(),
                               other.c_str());
                ComplexWarning("output will be cryptic - further missing message files will not be announced!!\n");
            }
            continue;
        }
        tmx_internal::CatalogueEntries entries;
        try {
            tmx_internal::parseCatalogueFile(file, name, entries);
        } catch (...) {
            std::fclose(file);
            throw;  // the lock is released on the way out; the catalogue stays unloaded
        }
        std::fclose(file);
        for (auto& entry : entries)
            if (tmx_internal::acceptCatalogueText(entry.first, entry.second, name)) accepted.push_back(std::move(entry));
    }

    // The table is published even when nothing was accepted. It then holds just the null pair, and
    // later loads return early instead of searching again.
    MessagePair* table = new MessagePair[accepted.size() + 1];
    for (std::size_t i = 0; i < accepted.size(); ++i)
        table[i] = MessagePair{copyText(accepted[i].first), copyText(accepted[i].second)};
    table[accepted.size()] = MessagePair{nullptr, nullptr};
    // The release store pairs with the acquire in LookupMessage: a reader that sees the pointer
    // also sees the filled pairs.
    langMessages.store(table, std::memory_order_release);
}

namespace tmx_internal {

const void* loadedCatalogue() {
    return langMessages.load(std::memory_order_acquire);
}

// The pointer must come from loadedCatalogue, as it is cast back unchecked.
void reinstateCatalogue(const void* catalogue) {
    std::lock_guard<std::mutex> lock(mutex_langmessages);
    MessagePair* const current = langMessages.load(std::memory_order_relaxed);
    if (current == catalogue) return;
    // A table can be swapped out several times; the search keeps it from being listed twice. A
    // reinstated table stays in the list.
    if (current && std::find(retiredTables->begin(), retiredTables->end(), current) == retiredTables->end())
        retiredTables->push_back(current);
    langMessages.store(static_cast<MessagePair*>(const_cast<void*>(catalogue)), std::memory_order_release);
}

}  // namespace tmx_internal

// The caller must neither free nor modify the result. When the key itself comes back, it lives no
// longer than the caller's string.
char* LookupMessage(const char* key) {
    if (!key) return const_cast<char*>("");
    const MessagePair* table = langMessages.load(std::memory_order_acquire);
    if (!table) {
        ComplexWarning("No message %s defined\n", key);
        return const_cast<char*>(key);
    }
    for (const MessagePair* p = table; p->key && p->text; ++p)
        if (std::strcmp(p->key, key) == 0) return p->text;
    // Room for 20 characters and the terminator.
    char truncated[21];
    std::snprintf(truncated, sizeof truncated, "%s", key);
    // The warning text is itself a catalogue entry, searched here directly: a recursive lookup
    // would not end if that entry were missing too. Without it the key is returned silently.
    for (const MessagePair* p = table; p->key && p->text; ++p)
        if (std::strcmp(p->key, "message:nomessage") == 0) ComplexWarning(p->text, truncated);
    return const_cast<char*>(key);
}

void ComplexMessage(const char* fmt, ...) {
    if (l_quiet) return;
    va_list args;
    va_start(args, fmt);
    report(fmt, args);
    va_end(args);
}

void ComplexWarning(const char* fmt, ...) {
    if (l_quiet) return;
    va_list args;
    va_start(args, fmt);
    report(fmt, args);
    va_end(args);
}

// The lock keeps output from threads using this printer apart. The callback must not call it
// again, since the mutex is not recursive.
void ComplexMessageBlocked(const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(tmx_internal::mutex_debug_messages);
    if (l_quiet) return;
    va_list args;
    va_start(args, fmt);
    report(fmt, args);
    va_end(args);
}

// Lays out the format before the arguments are filled in, so the length of a value cannot move the
// colon. A name reaching column 32 or beyond is overwritten from there on, so conversions belong
// after the colon.
void ComplexParamMess(const char* fmt, ...) {
    if (l_quiet || !fmt) return;
    constexpr int kColon = 32;
    constexpr int kLast = 217;
    char line[224];
    std::memset(line, ' ', kColon);
    int pos = 1;
    // The last character lands at 217, the newline at 218 and the terminator at 219, inside the
    // 224 bytes.
    for (const char* p = fmt; *p && pos <= kLast; ++p) {
        if (*p == ':') pos = kColon;
        line[pos++] = *p;
    }
    line[pos++] = '\n';
    line[pos] = '\0';
    va_list args;
    va_start(args, fmt);
    report(line, args);
    va_end(args);
}

// Ignores the quiet flag and prints nothing; the text travels in the exception.
void MessageDie(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    throw tmx_2_99_122::KernelExit(-42, text);
}

// Formatting goes to a local buffer first, so an argument may point into out.
std::string& CreateMessageString(std::string& out, const char* fmt, ...) {
    char text[2048];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    out = text;
    return out;
}

// The compiler cannot check these arguments; they must match the key's conversions in order and
// type. For a missing key the key itself serves as the format, so keys must hold no "%".
void MESSAGE_with_args(const char* key, ...) {
    ComplexMessage("\n");
    const char* fmt = LookupMessage(key);
    if (!l_quiet) {
        va_list args;
        va_start(args, key);
        report(fmt, args);
        va_end(args);
    }
    ComplexMessage("\n");
}

// Code 0 throws as well, so callers must be ready to catch even an ordinary end. The qualified
// name selects the exception class over this function.
void KernelExit(int code) {
    if (code != 0) throw tmx_2_99_122::KernelExit(code, "KernelExit\n");
    const char* text = LookupMessage("tmx:prematureterm");
    ComplexMessage("\n%s\n", text);
    throw tmx_2_99_122::KernelExit(0, text);
}

// A flag, not a counter: one unset_quiet undoes any number of calls.
void set_quiet() {
    l_quiet = 1;
}
void unset_quiet() {
    l_quiet = 0;
}
