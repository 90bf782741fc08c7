#pragma once
// Paths, folders and safe file replacement of the older library. Paths are POSIX: "/" separates,
// absolute paths start with "/"; a backslash in given text reads as a separator, so names typed
// on Windows still work. Main thread of the older externals; no locking.

#include <vector>

#include "outsidefiles.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class File {
public:
    File() = default;
    // Normalised: trimmed, backslashes turned into "/", relative text resolved against the
    // current folder, no trailing "/" (except the root "/").
    explicit File(const String& path);

    const String& GetFullPathName() const { return path_; }
    bool IsEmpty() const { return path_.IsEmpty(); }
    bool operator==(const File& other) const { return path_ == other.path_; }

    String GetFileName() const;
    String GetFileExtension() const;  // from the last "." of the name, dot included
    String GetFileNameWithoutExtension() const;
    File GetParentDirectory() const;
    String AddTrailingSeparator() const;
    File GetChildFile(const String& relativePath) const;
    // A child that does not exist yet: take.txt, then take2.txt, take1(2).txt, take(5).txt ...
    File GetNonexistentChildFile(const String& prefix, const String& suffix, bool putNumbersInBrackets) const;

    bool Exists() const;
    // True when nothing at all is at the path, not even a link (a link that leads nowhere or into
    // a loop is something): the readers' "missing file" case, told apart from what the
    // outside-file gate refuses with its own reason.
    bool IsAbsent() const;
    bool IsDirectory() const;
    bool IsExistingFile() const;
    // True when nothing is left at the path (also when nothing was there); folders must be empty.
    bool DeleteFile() const;
    // True when the folder exists or was made, parents first; throws when a path is its own parent.
    bool CreateDirectory() const;

    static File GetCurrentWorkingDirectory();
    static File HomeFolderPath();
    static String GetHomeDirectory() { return HomeFolderPath().GetFullPathName(); }
    static String Join(const String& folder, const String& name);
    // True when the path's extension (lower case, without its dot) is one of the blank-separated
    // names of the list (given with or without dots); with an empty list, when it has none.
    static bool HasExtension(const String& path, const String& extensions);
    static bool IsExistingFile(const String& path) { return File(path).IsExistingFile(); }
    // The same test on this path.
    bool HasExtension(const String& extensions) const;
    // True at the first list that matches: an empty one matches a path without extension,
    // others are blank-separated lists as for HasExtension; false for no list.
    bool HasExtensionIn(const std::vector<String>& lists) const;

    // True when the path is a folder; otherwise makes its parent folders (and says so).
    bool CreateParentFolder() const;
    // Checks the path for a new file: true when nothing is there, or an existing file when
    // `overwrite` is set (it stays until the writer's new file is complete, which then replaces
    // it and sends it to the trash: outside::Replacement), else throws "File already exists :
    // <path>"; throws "<path> is a folder", and the gate's refusal of a device, a fifo or a socket.
    bool PrepareForWriting(bool overwrite) const;

private:
    struct Raw {};
    File(Raw, const String& path) : path_(path) {}
    String path_;
};

// Writes a file through a uniquely named sibling that is then moved over the target.
class TemporaryFile {
public:
    enum Flags { hiddenName = 1, numbersInBrackets = 2 };
    TemporaryFile(const File& target, int flags);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const File& GetFile() const { return temporary_; }
    const File& GetTargetFile() const { return target_; }
    bool OverwriteTargetFileWithTemporary() const;
    bool DeleteTemporaryFile() const;

private:
    File temporary_;
    File target_;
};

// The file's text (a CR LF pair reads as LF) up to its first zero byte, read whole through the
// outside-file gate (outsidefiles.h): a fifo, a socket, a device, a folder or a file larger than
// the format takes is refused before a byte is read. False, the text empty and the gate's reason
// in `error` ("\"PATH\" is a named pipe (fifo), not a file") when the file cannot be read.
bool LoadFileAsString(const File& file, const outside::Format& format, String& text, String& error);

}  // namespace zorvodsp
}  // namespace legacy
