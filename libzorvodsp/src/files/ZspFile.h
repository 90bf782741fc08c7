// A file-system path, made absolute and tidy when built, with the file operations the library
// needs, the user folders of the product and the path forms that Max hands to externals.
// Paths are POSIX paths with '/' as separator, as UTF-8 text.
#pragma once

#include "common/ZspString.h"

#include <cstdint>

namespace zsp
{

// Handed to every export: Allowed replaces an existing file (which goes to the trash once the new
// one is complete);
// any other value forbids it.
enum class Overwrite : std::uint8_t
{
    Forbidden = 0,
    Allowed = 1,
};

// The places GetSpecialLocation knows (their folders on Linux: see ZspFile.cpp).
enum class SpecialLocation : int
{
    CurrentWorkingDirectory = 0,
    UserHomeDirectory = 1,
    UserDocumentsDirectory = 2,
    UserDesktopDirectory = 3,
    UserMusicDirectory = 4,
    UserMoviesDirectory = 5,
    UserPicturesDirectory = 6,
    UserDownloadsDirectory = 7,
    UserCachesDirectory = 8,
    GlobalApplicationsDirectory = 9,
    CurrentExecutableFile = 10,
    CurrentApplicationFile = 11,
    ZorvoApplicationSupportDirectory = 12,
    ZorvoDocumentsDirectory = 13,
    VortaDirectory = 14,
    KaleidorDirectory = 15,
    VortaPresetsDirectory = 16,
    SofaDirectory = 17,
    TeylaDirectory = 18,
    TavrelDocumentsDirectory = 19,
};

class File
{
public:
    // ---- construction ----
    // The empty path: the non-existent file.
    File() = default;
    // Trims spaces, unescapes "\ ", expands "~" and "~user/", makes a relative text absolute
    // from the working folder and removes trailing '/' (except for "/" itself). An unknown
    // "~user/..." stays unchanged (and is then not absolute).
    File(String const& path);
    File(char const* path);

    static File const& NonExistent();
    static String const& SeparatorString(); // "/"

    // The folder text, '/' unless it already ends with one, and the name, parsed.
    static File Combine(String const& folder, String const& name);
    static File Combine(File const& folder, String const& name);
    // A path from this one: an absolute relativePath (starting with '~' or '/') stands alone;
    // otherwise leading ".", ".." and runs of '/' are resolved, the rest appended.
    File GetChildFile(String const& relativePath) const;
    // The first character is '~' or '/'.
    static bool IsAbsolutePath(String const& text);

    String const& GetFullPathName() const noexcept { return m_path; }
    bool IsEmpty() const noexcept { return m_path.IsEmpty(); }
    bool operator==(File const& other) const noexcept { return m_path == other.m_path; }
    bool operator!=(File const& other) const noexcept { return m_path != other.m_path; }

    // ---- names ----
    String GetFileName() const;                    // after the last '/'
    String GetFileNameWithoutExtension() const;    // «a.b.wav» gives «a.b»; «.hidden» stays
    bool HasAnExtension() const;                   // a '.' in the name, not as first character
    // `extensions`: space-separated, with or without '.', any case («wav .AIF»); an empty text
    // asks whether the file has no extension.
    bool HasFileExtension(String const& extensions) const;
    // Appends ".extension" unless the file already has it («song.» with «wav» gives «song.wav»).
    void AppendExtension(String const& extension);
    // Before the last '/'; "/" for a file at the root; the whole path when it has no '/'.
    String getPathUpToLastSlash() const;
    // The same name with its last extension replaced by `newExtension` (with or without '.';
    // empty removes it), in the same folder: «a/take.aif» with «wav» gives «a/take.wav». The
    // file system is not touched; an empty path stays empty.
    File WithAnotherExtension(String const& newExtension) const;
    // The file `name` in this file's folder.
    File GetSiblingFile(String const& name) const;

    // ---- tests ----
    bool Exists() const;      // anything at the path (a dangling link included)
    bool IsDirectory() const; // an existing folder
    // Something exists and it is not a folder.
    bool ExistsAsFile() const;
    // For a missing path, whether its nearest existing ancestor is writable.
    bool HasWriteAccess() const;

    // ---- changes (true on success; failures return false) ----
    // Nothing there counts as deleted; a folder is removed only when empty.
    bool DeleteFile() const;
    // Replaces the target: whatever is there is deleted first.
    bool MoveFileTo(File const& target) const;
    // Moves the item to the trash; it is never deleted outright. True when nothing is left at
    // the path. Blocks for up to about a second: never on the audio thread.
    bool macMoveToTrash() const;
    // Creates the folder and its missing parents, never a home folder that does not exist nor
    // one inside a folder without any write permission (false, errno ENOENT or EACCES). Throws
    // when the path has no parent.
    bool CreateDirectory() const;
    // Creates the folder that is to hold this file.
    bool CreateDirectoryFor() const;
    // Called by every export before it writes: throws "File already exists "... when the file
    // exists and overwriting is forbidden, "... is a folder" when a folder is in the way, and
    // names a device, a fifo or a socket as what it is. An allowed replacement leaves the file
    // where it is: the writer (files/ZspFileReplacement.h) moves it to the trash only once the
    // new file is complete.
    bool OverwriteIfNeeded(Overwrite const& overwrite) const;

    // Copies the item (file or folder) at `source` to `destination` with the file manager.
    static bool macCopyTo(String const& destination, String const& source);

    // ---- locations ----
    // $HOME, else $home, else the working folder.
    static File GetUserHomeDirectory();
    static String GetUserHomeDirectoryAsString();
    static String GetCurrentWorkingDirectoryAsString();
    // The running executable (inside Max: the Max application); empty when unknown.
    static File zsp_getExecutableFile();
    // The folder (or file) of `location`; the empty file for an unknown value. Only the cache
    // folder is created here; callers create the others when they need them.
    static File GetSpecialLocation(SpecialLocation const& location);

    // ---- the path forms of Max ----
    // "Volume:/path" gives "/Volumes/Volume/path"; anything else is returned unchanged.
    static String TranslateAbsolutePathFromMaxMSP(String const& path);
    // An absolute path, a Max volume path, or a name relative to the home folder.
    static File CleanMaxMspFilename(String const& name);
    // An absolute path, a Max volume path, or a name in the presets folder (created if needed).
    static File CleanPresetFilenameFromMaxMSP(String const& name);
    // The existing file of a name as given in a Max message, tried as it is, then in the home
    // folder; throws exceptions::NoSuchFile when neither exists.
    static File LoadFilenameFromMaxMsp(String const& name);
    // Finds again a file stored with another machine's path (another home folder, a SOFA file
    // by its name); the empty file when nothing is found.
    static File TryToRelocate(String const& path);

private:
    static String parse(String const& text);
    bool moveInternal(File const& target) const;

    String m_path;
};

} // namespace zsp
