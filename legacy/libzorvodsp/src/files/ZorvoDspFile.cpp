/*
 * Holds a path as text and does its file work through system calls. Input text is trimmed, given
 * forward slashes and made absolute up front, so later methods can cut the string at its last
 * slash or dot. Whether a file exists is asked of the disk on each call; nothing is cached.
 * Replacing a file goes through a temporary one beside the target, which is renamed over it once
 * the earlier file has gone to the trash.
 */
#include "files/ZorvoDspFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "OsServices.h"
#include "math/ZorvoDspExceptions.h"
#include "outsidefiles.h"

namespace legacy {
namespace zorvodsp {

namespace {

String withSlashes(const String& text) {
    String result = text;
    result.ReplaceCharacter('\\', '/');
    return result;
}

bool statPath(const String& path, struct stat& info) {
    // stat follows links, so a link to nothing counts as not found.
    return path.IsNotEmpty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// Blank text gives an empty path. Relative text is joined to the working directory and passes
// through here again as absolute, which ends the recursion. A .. inside absolute text is kept as
// written.
File::File(const String& text) {
    if (text.IsEmpty()) return;
    String path = withSlashes(text.Trimmed());
    if (path.IsEmpty()) return;
    if (!path.StartsWith('/')) {
        *this = GetCurrentWorkingDirectory().GetChildFile(path);
        return;
    }
    while (path.GetLength() > 1 && path.EndsWith('/')) path.RemoveEnd(1);
    path_ = path;
}

String File::GetFileName() const {
    const int slash = path_.FindLast('/');
    return slash < 0 ? path_ : path_.Substring(slash + 1);
}

String File::GetFileExtension() const {
    const int dot = path_.FindLast('.');
    // The dot must come after the last slash: /a.b/c has no extension, /a/b.tar.gz has .gz, and
    // /a/.x is all extension.
    return dot > path_.FindLast('/') ? path_.Substring(dot) : String();
}

String File::GetFileNameWithoutExtension() const {
    const int slash = path_.FindLast('/');
    const int dot = path_.FindLast('.');
    return dot > slash ? path_.Substring(slash + 1, dot) : path_.Substring(slash + 1);
}

File File::GetParentDirectory() const {
    const int slash = path_.FindLast('/');
    if (slash < 0) return *this;
    // The root is its own parent, and so is an empty path; CreateDirectory uses this to stop
    // climbing.
    if (slash == 0) return File(Raw{}, String("/"));
    return File(Raw{}, path_.Substring(0, slash));
}

String File::AddTrailingSeparator() const { return path_.EndsWith('/') ? path_ : path_ + '/'; }

// Takes leading ../ and ./ off one at a time: ../c below /a/b gives /a/c. Going above the root
// stays at the root. A name such as .x ends the loop, and absolute text replaces the base
// altogether.
File File::GetChildFile(const String& relativeText) const {
    String relative = withSlashes(relativeText);
    if (relative.StartsWith('/')) return File(relative);
    String base = path_;
    while (relative.StartsWith('.')) {
        if (relative.StartsWith("..") && (relative.GetLength() == 2 || *relative.CharPointerAt(2) == '/')) {
            const int slash = base.FindLast('/');
            if (slash >= 0) base = base.Substring(0, slash);
            relative.RemoveStart(relative.GetLength() == 2 ? 2 : 3);
        } else if (relative.StartsWith("./")) {
            relative.RemoveStart(2);
        } else {
            break;
        }
    }
    String joined = base.EndsWith('/') ? base : base + '/';
    joined += relative;
    return File(joined);
}

// Counts up from a number found in brackets: if take (2).wav exists, take (3).wav is tried next. A
// prefix ending in a digit gets brackets so the numbers do not run together, take7 giving
// take7(2), while a plain take gives take2. No file is created, so the name is not reserved.
File File::GetNonexistentChildFile(const String& prefixText, const String& suffix, bool putNumbersInBrackets) const {
    File candidate = GetChildFile(prefixText + suffix);
    if (!candidate.Exists()) return candidate;
    String prefix = prefixText;
    int number = 1;
    bool brackets = putNumbersInBrackets;
    const String trimmed = prefix.Trimmed();
    if (trimmed.EndsWith(')')) {
        brackets = true;
        const int open = trimmed.FindLast('(');
        const int close = trimmed.FindLast(')');
        if (open > 0 && open < close && trimmed.Substring(open + 1, close).ContainsOnly("0123456789")) {
            number = trimmed.Substring(open + 1, close).GetIntValue();
            prefix = trimmed.Substring(0, open);
        }
    } else if (prefix.IsNotEmpty() && prefix.GetLastCharacter() >= '0' && prefix.GetLastCharacter() <= '9') {
        brackets = true;
    }
    // A count beyond any folder's size ends the search rather than spinning for ever.
    for (int attempts = 0; attempts < 1000000; ++attempts) {
        ++number;
        String name = prefix;
        if (brackets) name += "(";
        name += String(number);
        if (brackets) name += ")";
        candidate = GetChildFile(name + suffix);
        if (!candidate.Exists()) break;
    }
    return candidate;
}

bool File::Exists() const {
    struct stat info;
    return statPath(path_, info);
}

bool File::IsAbsent() const {
    struct stat info;
    if (path_.IsEmpty()) return true;
    // lstat looks at the link itself, and errors such as a refused permission do not count as
    // absent, so this is stricter than the opposite of Exists.
    return ::lstat(path_.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool File::IsDirectory() const {
    struct stat info;
    return statPath(path_, info) && S_ISDIR(info.st_mode);
}

bool File::IsExistingFile() const {
    struct stat info;
    return statPath(path_, info) && !S_ISDIR(info.st_mode);
}

// Nothing to delete counts as success, which the temporary file's clean-up relies on. rmdir
// removes a folder just when it is empty.
bool File::DeleteFile() const {
    if (!Exists()) return true;
    if (IsDirectory()) return ::rmdir(path_.c_str()) == 0;
    return ::unlink(path_.c_str()) == 0;
}

bool File::CreateDirectory() const {
    if (IsDirectory()) return true;
    // Missing parents are made first, from the top down. An empty path is its own parent and
    // throws.
    const File parent = GetParentDirectory();
    if (parent == *this)
        throw Exception(String("Cannot create directory ") + path_, __FILE__, __LINE__, true, false);
    if (!parent.CreateDirectory()) return false;
    // Another process may make the folder in between, so EEXIST is fine if it is a folder.
    return ::mkdir(path_.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory());
}

File File::GetCurrentWorkingDirectory() {
    char buffer[8192];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return File(Raw{}, String("/"));
    return File(Raw{}, String(buffer));
}

File File::HomeFolderPath() {
    if (const char* home = std::getenv("HOME")) return File(String(home));
    if (const char* home = std::getenv("home")) return File(String(home));
    const char* drive = std::getenv("HOMEDRIVE");
    const char* path = std::getenv("HOMEPATH");
    if (drive != nullptr && path != nullptr) return File(String(drive) + path);
    return GetCurrentWorkingDirectory();
}

// A name with a leading slash still lands inside folder, unlike in GetChildFile. An empty folder
// gives a path below the root.
String File::Join(const String& folder, const String& name) {
    const String separated = withSlashes(folder);
    return File(separated.EndsWith('/') ? separated + name : separated + '/' + name).GetFullPathName();
}

bool File::HasExtension(const String& path, const String& extensions) { return File(path).HasExtension(extensions); }

// The list is split at white space; case and a leading dot do not matter, so wav .AIF matches
// x.aif. An empty list asks for a path without an extension.
bool File::HasExtension(const String& extensions) const {
    const String list = extensions.Trimmed();
    // No extension: no "." after the last separator.
    if (list.IsEmpty()) return path_.FindLast('.') <= path_.FindLast('/');
    String extension = GetFileExtension().ToLower();
    if (extension.StartsWith('.')) extension.RemoveStart(1);
    if (extension.IsEmpty()) return false;
    std::istringstream words(list.ToLower().ToStdString());
    for (std::string word; words >> word;) {
        if (word.front() == '.') word.erase(0, 1);
        if (extension.ToStdString() == word) return true;
    }
    return false;
}

bool File::HasExtensionIn(const std::vector<String>& lists) const {
    for (const String& list : lists)
        if (HasExtension(list)) return true;
    return false;
}

bool File::CreateParentFolder() const {
    if (IsDirectory()) return true;
    return GetParentDirectory().CreateDirectory();
}

// Refusals are thrown, so false is not returned. The target check comes before the overwrite flag
// and thus applies to both settings.
bool File::PrepareForWriting(bool overwrite) const {
    if (IsEmpty() || !Exists()) return true;
    if (IsDirectory()) throw Exception(path_ + " is a folder", __FILE__, __LINE__, true, false);
    std::string refusal;
    if (!outside::CheckWriteTarget(path_.ToStdString(), refusal))
        throw Exception(String(refusal), __FILE__, __LINE__, true, false);
    if (!overwrite) throw Exception(String("File already exists : ") + path_, __FILE__, __LINE__, true, false);
    // The file stays until its replacement is complete (outside::Replacement), which then moves
    // it to the trash: never deleted before the new file exists.
    return true;
}

TemporaryFile::TemporaryFile(const File& target, int flags) : target_(target) {
    static std::mt19937 generator{std::random_device{}()};
    String prefix = target.GetFileNameWithoutExtension() + "_temp" + String::ToHexString(static_cast<unsigned>(generator()));
    if ((flags & hiddenName) != 0) prefix = "." + prefix;
    // Placed beside the target so that the rename stays in one folder. The extension is kept:
    // take.wav gives take_temp, hex digits, then .wav.
    temporary_ = target.GetParentDirectory().GetNonexistentChildFile(prefix, target.GetFileExtension(),
                                                                      (flags & numbersInBrackets) != 0);
}

// After a successful rename the temporary path is gone, which DeleteFile reports as success at
// once.
TemporaryFile::~TemporaryFile() { DeleteTemporaryFile(); }

// Tries up to five times, 100 ms apart, looking at both files afresh each time since either may
// have changed.
bool TemporaryFile::OverwriteTargetFileWithTemporary() const {
    if (temporary_.IsEmpty() || !temporary_.Exists()) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (target_ == temporary_) return true;
        // The rename replaces the target in one step; the earlier file goes to the trash first,
        // never deleted (a failed rename takes it back out).
        std::string trashed, reason;
        const bool earlier = target_.IsExistingFile();
        if (temporary_.Exists() && (!earlier || osservices::KeepCopyInTrash(target_.GetFullPathName().ToStdString(),
                                                                            trashed, reason))) {
            if (std::rename(temporary_.GetFullPathName().c_str(), target_.GetFullPathName().c_str()) == 0) return true;
            if (earlier) osservices::WithdrawFromTrash(trashed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool TemporaryFile::DeleteTemporaryFile() const {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (temporary_.DeleteFile()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool LoadFileAsString(const File& file, const outside::Format& format, String& result, String& error) {
    // Cleared first, so a failed read leaves an empty result and the reason in error.
    result = String();
    std::string text, reason;
    if (!outside::ReadWhole(file.GetFullPathName().ToStdString(), format, text, reason)) {
        error = String(reason);
        return false;
    }
    error = String();
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Just the CR of a CR LF pair is dropped; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines.push_back(text[i]);
    }
    result = String(lines);
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
