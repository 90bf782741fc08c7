// File search paths and file dialogs. Folders are named by small path ids; paths are POSIX.
#include "Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Maps folders to small ids and finds files by name, returning a folder id plus a bare file name
// that can be joined to a full path again. The folder table only grows, so an id stays valid once
// handed out. Dialogs show nothing: they consume scripted answers from a queue in order. Table,
// default folder and queue share one mutex that is not recursive, so code holding it must not call
// the id lookups. Apart from the default folder getter, the public functions that return a value
// use 0 for success and 1 for failure or cancel.
constexpr int kMaxSearchDepth = 8;

struct Paths {
  std::mutex mutex;
  std::vector<std::string> folders; // path id = index + 1
  // 0 means not chosen yet; the getter then fills it from the current directory.
  short defaultPath = 0;
  // An empty optional in the queue stands for a dialog the user cancels.
  std::deque<std::optional<std::string>> dialogAnswers;
};

Paths& paths() {
  static Paths* instance = new Paths;
  return *instance;
}

short folderId(const std::string& folder) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  auto it = std::find(p.folders.begin(), p.folders.end(), folder);
  // Ids start at 1 so that 0 can mean failure: the folder at index 0 gets id 1. Folders are
  // compared as text, so callers normalise their paths first to avoid several ids for one folder.
  if (it != p.folders.end()) return short(it - p.folders.begin() + 1);
  // The cap keeps every id within the range of a short.
  if (p.folders.size() >= 30000) return 0;
  p.folders.push_back(folder);
  return short(p.folders.size());
}

// Returns a copy, because another thread may add a folder and reallocate the vector once the lock
// is released.
std::optional<std::string> folderOf(short id) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  // Rejecting ids below 1 matters because 0 would otherwise wrap around in the index calculation.
  if (id < 1 || size_t(id) > p.folders.size()) return std::nullopt;
  return p.folders[size_t(id) - 1];
}

t_fourcc typeOf(const fs::path& file) {
  std::string ext = file.extension().string();
  // Taking unsigned char keeps bytes above 127 within the range tolower accepts. Lower-casing
  // makes "A.WAV" match ".wav".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".txt") return MAXSDK_FOURCC('T', 'E', 'X', 'T');
  if (ext == ".wav") return MAXSDK_FOURCC('W', 'A', 'V', 'E');
  if (ext == ".aif" || ext == ".aiff") return MAXSDK_FOURCC('A', 'I', 'F', 'F');
  if (ext == ".json") return MAXSDK_FOURCC('J', 'S', 'O', 'N');
  if (ext == ".xml") return MAXSDK_FOURCC('T', 'E', 'X', 'T');
  return 0;
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  // The error_code overload turns an unreadable or missing path into false instead of an
  // exception.
  return fs::is_regular_file(p, ec);
}

bool acceptedType(const fs::path& file, const t_fourcc* types, short ntypes) {
  // An absent or empty type list means that any file is accepted, including those with an unknown
  // extension.
  if (types == nullptr || ntypes <= 0) return true;
  t_fourcc t = typeOf(file);
  return std::find(types, types + ntypes, t) != types + ntypes;
}

// Depth-first, names in sorted order, so that the first match never depends on the file system.
std::optional<fs::path> search(const fs::path& folder, const std::string& name, const t_fourcc* types,
                               short ntypes, int depth) {
  // The name may itself contain folders, such as "z/hrtf.sofa", and is tried below every folder
  // visited. A match here wins over one deeper down.
  fs::path candidate = folder / name;
  if (isFile(candidate) && acceptedType(candidate, types, ntypes)) return candidate;
  // The search folder is depth 0, so folders up to 8 levels below it are tried. The limit also
  // ends the descent when linked folders form a loop.
  if (depth >= kMaxSearchDepth) return std::nullopt;
  std::vector<fs::path> subfolders;
  std::error_code ec;
  // A missing or unreadable folder sets ec and simply contributes no subfolders, so the search
  // goes on elsewhere.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code keeps one unreadable entry from ending the whole listing.
    std::error_code dirError;
    if (it->is_directory(dirError) && !dirError) subfolders.push_back(it->path());
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const fs::path& sub : subfolders) {
    if (auto found = search(sub, name, types, ntypes, depth + 1)) return found;
  }
  return std::nullopt;
}

bool writeString(char* out, size_t capacity, const std::string& text, const char* caller) {
  // The extra byte is the terminator: a capacity of 4 takes "abc" but not "abcd". On failure the
  // output is left untouched.
  if (text.size() + 1 > capacity) {
    maxsdk::runtimeError(nullptr, caller, "path too long");
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// Splits a chosen file into a folder id and a file name.
bool split(const std::string& path, short* folder, char* filename, const char* caller) {
  std::error_code ec;
  // Normalising is purely textual: "/a/./b/../c.txt" becomes "/a/c.txt", giving folder "/a" and
  // file "c.txt". The file need not exist.
  fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec) return false;
  short id = folderId(p.parent_path().string());
  if (id == 0) return false;
  // The name is written before the folder id, so a name that is too long fails with the caller's
  // folder id unchanged.
  if (filename != nullptr &&
      !writeString(filename, MAX_FILENAME_CHARS, p.filename().string(), caller)) {
    return false;
  }
  if (folder != nullptr) *folder = id;
  return true;
}

short answerDialog(char* name, short* vol, t_fourcc* type, const char* caller) {
  std::optional<std::string> answer;
  {
    // The lock covers only taking the answer. Splitting it later registers a folder, which locks
    // the same mutex and would deadlock if this lock were still held.
    Paths& p = paths();
    std::lock_guard lock(p.mutex);
    // Running out of answers is treated as a cancel like an empty answer, but also leaves a note
    // on stderr so that a forgotten script entry can be noticed.
    if (p.dialogAnswers.empty()) {
      std::fprintf(stderr, "maxsdk: %s opened with no scripted answer: cancelled\n", caller);
      return 1;
    }
    answer = std::move(p.dialogAnswers.front());
    p.dialogAnswers.pop_front();
  }
  if (!answer) return 1;
  if (name == nullptr || vol == nullptr) {
    maxsdk::runtimeError(nullptr, caller, "null name or path pointer");
    return 1;
  }
  if (!split(*answer, vol, name, caller)) return 1;
  if (type != nullptr) *type = typeOf(*answer);
  return 0;
}

} // namespace

namespace maxsdk::host {

void pushDialogAnswer(std::optional<std::string> path) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  p.dialogAnswers.push_back(std::move(path));
}

} // namespace maxsdk::host

extern "C" {

// The name buffer is both input and output: it holds the wanted name or path on entry and the bare
// file name on success. It is unchanged when nothing is found.
short locatefile_extended(char* name, short* outvol, t_fourcc* outtype, const t_fourcc* filetypelist,
                          short numtypes) {
  if (name == nullptr || outvol == nullptr) {
    maxsdk::runtimeError(nullptr, "locatefile_extended", "null name or path pointer");
    return 1;
  }
  // The bounded length stops the read at MAX_PATH_CHARS if the buffer has no terminator.
  std::string wanted(name, strnlen(name, MAX_PATH_CHARS));
  if (wanted.empty()) return 1;
  std::optional<fs::path> found;
  if (wanted[0] == '/') {
    if (isFile(wanted) && acceptedType(wanted, filetypelist, numtypes)) found = fs::path(wanted);
  } else {
    for (const std::string& folder : maxsdk::host::settings().searchPaths) {
      // Each search folder's whole tree is tried before the next one, so a deep match in an
      // earlier folder beats a direct match in a later one.
      found = search(folder, wanted, filetypelist, numtypes, 0);
      if (found) break;
    }
  }
  if (!found) return 1;
  // For a name like "z/hrtf.sofa" the id must refer to the folder "z" that holds the file, not to
  // the search folder, so the parent is taken from the full result.
  fs::path file = found->lexically_normal();
  short id = folderId(file.parent_path().string());
  if (id == 0) return 1;
  std::string base = file.filename().string();
  std::memcpy(name, base.c_str(), base.size() + 1); // never longer than what it was found from
  *outvol = id;
  if (outtype != nullptr) *outtype = typeOf(file);
  return 0;
}

short path_topathname(short path, const char* file, char* name) {
  if (name == nullptr) {
    maxsdk::runtimeError(nullptr, "path_topathname", "null output buffer");
    return 1;
  }
  std::optional<std::string> folder = folderOf(path);
  if (!folder) {
    maxsdk::runtimeError(nullptr, "path_topathname", maxsdk::format("unknown path id %d", path));
    return 1;
  }
  // A null or empty file name yields the folder path itself. Nothing checks that the result
  // exists.
  std::string full = (file && *file) ? *folder + "/" + file : *folder;
  return writeString(name, MAX_PATH_CHARS, full, "path_topathname") ? 0 : 1;
}

short path_topotentialname(short path, const char* file, char* name, short) {
  return path_topathname(path, file, name);
}

short path_frompathname(const char* name, short* path, char* filename) {
  if (name == nullptr || path == nullptr) {
    maxsdk::runtimeError(nullptr, "path_frompathname", "null argument");
    return 1;
  }
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(name), ec).lexically_normal();
  if (ec) return 1;
  // A folder gets its own id and an empty file name, instead of being split into parent and last
  // component.
  if (fs::is_directory(p, ec)) {
    *path = folderId(p.string());
    if (filename) filename[0] = '\0';
    return *path ? 0 : 1;
  }
  // Only the parent folder has to exist, so the path of a file yet to be created is accepted.
  if (!fs::is_directory(p.parent_path(), ec)) return 1;
  return split(p.string(), path, filename, "path_frompathname") ? 0 : 1;
}

short path_getdefault(void) {
  Paths& p = paths();
  {
    // This lock must end before the folder is registered below, because registering takes the same
    // mutex.
    std::lock_guard lock(p.mutex);
    if (p.defaultPath != 0) return p.defaultPath;
  }
  std::error_code ec;
  short id = folderId(fs::current_path(ec).string());
  std::lock_guard lock(p.mutex);
  p.defaultPath = id;
  return id;
}

void path_setdefault(short path, short) {
  // The check takes and releases the lock by itself. The id cannot become invalid before the
  // second lock, since folders are never removed.
  if (!folderOf(path)) {
    maxsdk::runtimeError(nullptr, "path_setdefault", maxsdk::format("unknown path id %d", path));
    return;
  }
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  p.defaultPath = path;
}

// The list of accepted types is ignored: the scripted answer is returned whatever its extension.
short open_dialog(char* name, short* volptr, t_fourcc* typeptr, t_fourcc*, short) {
  return answerDialog(name, volptr, typeptr, "open_dialog");
}

short saveas_dialog(char* filename, short* path, short*) {
  return answerDialog(filename, path, nullptr, "saveas_dialog");
}

short saveasdialog_extended(char* name, short* vol, t_fourcc* type, t_fourcc*, short) {
  return answerDialog(name, vol, type, "saveasdialog_extended");
}

} // extern "C"
