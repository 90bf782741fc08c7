#include "files/ZspFile.h"
#include "common/ZspExceptions.h"
#include "common/ZspScopedAutoReleasePool.h"
#include "common/ZspThread.h"
#include "common/ZspURL.h"
#include "containers/ZspStringArray.h"

#include "OsServices.h"
#include "outsidefiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Where the user folders live on Linux. The layout of the product is kept under the home folder
// so that the names stay recognisable; only the folders whose platform names differ move:
//   Documents, Desktop, Music, Pictures, Downloads  ~/<same name>
//   Movies                                           ~/Videos
//   Library/Caches/<executable>                      $XDG_CACHE_HOME, else ~/.cache, /<executable>
//   /Applications                                    /opt
//   Library/Application Support/Zorvo                $XDG_DATA_HOME, else ~/.local/share, /Zorvo
//   Documents/Zorvo/..., Documents/Tavrel            ~/Documents/Zorvo/..., ~/Documents/Tavrel
// The trash is the freedesktop home trash (see OsServices.h); "~/.Trash" is the last resort.

namespace zsp
{

namespace
{

// The home folder of a user of the user database; false for an unknown user.
bool LookUpUserHome(String const& user, String& home)
{
    long const suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return false;
    home = String(found->pw_dir);
    return true;
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else the default below the home folder.
String BaseFolder(char const* variable, char const* defaultBelowHome)
{
    char const* const value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return String(value);
    return String("~/") + defaultBelowHome;
}

bool IsPlainName(String const& name) { return name.IsNotEmpty() && name != "." && name != ".."; }

} // namespace

// ---- construction ----

File::File(String const& path) : m_path(parse(path)) {}

File::File(char const* path) : m_path(parse(String(path != nullptr ? path : ""))) {}

File const& File::NonExistent()
{
    static File const none;
    return none;
}

String const& File::SeparatorString()
{
    static String const separator("/");
    return separator;
}

String File::parse(String const& input)
{
    String text(input);
    text.RemoveLeadingAndTrailingSpaces();
    text.Replace("\\ ", " "); // a shell-escaped space
    // A blank text names no file (not the working folder).
    if (text.IsEmpty())
        return String();

    if (text[0] != '~' && text[0] != '/')
    {
        File const workingFolder(GetCurrentWorkingDirectoryAsString());
        return workingFolder.GetChildFile(text).m_path;
    }

    if (text[0] == '~')
    {
        if (text.Length() > 1 && text[1] != '/')
        {
            // "~user/...": only a known user changes the text.
            long const slash = text.IndexOfFirstOccurence('/');
            String home;
            if (slash > 0 && LookUpUserHome(text.SubString(1, static_cast<unsigned long>(slash)), home))
            {
                String const rest = text.SubString(static_cast<unsigned long>(slash) + 1);
                text = home;
                if (!text.EndsWith('/'))
                    text << "/";
                text << rest;
            }
        }
        else
            text = GetUserHomeDirectory().m_path + text.SubString(1);
    }

    while (text.Length() > 1 && text.EndsWith('/'))
        text.RemoveLastCharacter();
    return text;
}

File File::Combine(String const& folder, String const& name)
{
    String path(folder);
    if (!path.EndsWith('/'))
        path << "/";
    path << name;
    return File(path);
}

File File::Combine(File const& folder, String const& name) { return Combine(folder.m_path, name); }

File File::GetChildFile(String const& relativePath) const
{
    if (IsAbsolutePath(relativePath))
        return File(relativePath);

    std::string current = m_path.GetStdString();
    std::string const& relative = relativePath.GetStdString();
    auto const componentEnds = [&relative](std::size_t i) { return i >= relative.size() || relative[i] == '/'; };
    std::size_t i = 0;
    while (i < relative.size())
    {
        if (relative[i] == '/')
            ++i;
        else if (relative[i] == '.' && componentEnds(i + 1))
            i += 1;
        else if (relative.compare(i, 2, "..") == 0 && componentEnds(i + 2))
        {
            std::size_t const slash = current.rfind('/');
            if (slash != std::string::npos)
                current.erase(slash);
            i += 2;
        }
        else
            break;
    }
    String path(std::move(current));
    if (!path.EndsWith('/'))
        path << "/";
    path << String(relative.substr(i));
    return File(path);
}

bool File::IsAbsolutePath(String const& text) { return text.IsNotEmpty() && (text[0] == '~' || text[0] == '/'); }

// ---- names ----

String File::GetFileName() const
{
    long const slash = m_path.IndexOfLastOccurence('/');
    return slash < 0 ? m_path : m_path.SubString(static_cast<unsigned long>(slash) + 1);
}

String File::GetFileNameWithoutExtension() const
{
    long const start = m_path.IndexOfLastOccurence('/') + 1;
    long const dot = m_path.IndexOfLastOccurence('.');
    if (dot > start)
        return m_path.SubString(static_cast<unsigned long>(start), static_cast<unsigned long>(dot));
    return m_path.SubString(static_cast<unsigned long>(start));
}

bool File::HasAnExtension() const
{
    String const name = GetFileName();
    return name.Length() > 1 && name.SubString(1).Contains('.');
}

bool File::HasFileExtension(String const& extensions) const
{
    long const slash = m_path.IndexOfLastOccurence('/');
    long const dot = m_path.IndexOfLastOccurence('.');
    bool const hasDot = dot >= 0 && dot > slash;
    if (extensions.IsEmpty())
        return !hasDot;
    String const extension = hasDot ? m_path.SubString(static_cast<unsigned long>(dot) + 1).ToLowerCase() : String();
    for (String item : StringArray::SplitString(extensions, ' ', true))
    {
        if (item.StartsWith("."))
            item.RemoveFirstCharacters(1);
        if (item.ToLowerCase() == extension)
            return true;
    }
    return false;
}

void File::AppendExtension(String const& extension)
{
    if (HasFileExtension(extension))
        return;
    if (m_path.EndsWith('.'))
        m_path.RemoveLastCharacter();
    if (!extension.StartsWith("."))
        m_path << ".";
    m_path << extension;
}

String File::getPathUpToLastSlash() const
{
    long const slash = m_path.IndexOfLastOccurence('/');
    if (slash < 0)
        return m_path;
    if (slash == 0)
        return SeparatorString();
    return m_path.SubString(0, static_cast<unsigned long>(slash));
}

File File::WithAnotherExtension(String const& newExtension) const
{
    if (m_path.IsEmpty())
        return File();
    String name = GetFileName();
    long const dot = name.IndexOfLastOccurence('.');
    if (dot >= 0)
        name = name.SubString(0, static_cast<unsigned long>(dot));
    if (newExtension.IsNotEmpty() && !newExtension.StartsWith("."))
        name.Append('.');
    name.Append(newExtension);
    return GetSiblingFile(name);
}

File File::GetSiblingFile(String const& name) const
{
    return File(getPathUpToLastSlash()).GetChildFile(name);
}

// ---- tests ----

bool File::Exists() const
{
    struct stat info{};
    return m_path.IsNotEmpty() && lstat(m_path.c_str(), &info) == 0;
}

bool File::IsDirectory() const
{
    struct stat info{};
    return m_path.IsNotEmpty() && stat(m_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool File::ExistsAsFile() const
{
    if (m_path.IsEmpty() || access(m_path.c_str(), F_OK) != 0)
        return false;
    struct stat info{};
    // A status that cannot be read counts as a file.
    return stat(m_path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

bool File::HasWriteAccess() const
{
    std::string path = m_path.GetStdString();
    while (!path.empty())
    {
        if (access(path.c_str(), F_OK) == 0)
            return access(path.c_str(), W_OK) == 0;
        std::size_t const slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return false;
}

// ---- changes ----

bool File::DeleteFile() const
{
    struct stat info{};
    if (m_path.IsEmpty() || lstat(m_path.c_str(), &info) != 0)
        return true;
    if (S_ISDIR(info.st_mode))
        return rmdir(m_path.c_str()) == 0;
    return std::remove(m_path.c_str()) == 0;
}

bool File::MoveFileTo(File const& target) const
{
    if (target.m_path == m_path)
        return true;
    if (!Exists())
        return false;
    if (!target.DeleteFile())
        return false;
    return moveInternal(target);
}

bool File::moveInternal(File const& target) const
{
    if (std::rename(m_path.c_str(), target.m_path.c_str()) == 0)
        return true;
    // Another file system: copy, then remove the source (and the copy when that fails).
    if (!HasWriteAccess() || !macCopyTo(target.m_path, m_path))
        return false;
    if (DeleteFile())
        return true;
    target.DeleteFile();
    return false;
}

bool File::macCopyTo(String const& destination, String const& source)
{
    ScopedAutoReleasePool const pool;
    if (!osservices::ItemExists(source.GetStdString()))
        return false;
    return osservices::CopyItem(source.GetStdString(), destination.GetStdString());
}

bool File::macMoveToTrash() const
{
    if (!Exists())
        return true;

    auto const gone = [this] { return !Exists(); };
    // The trash request may complete after it returns: wait up to 100 × 5 ms for the item to go.
    auto const waitUntilGone = [&gone] {
        for (int i = 0; i < 100; ++i)
        {
            if (gone())
                return true;
            Thread::Sleep(std::chrono::duration<double, std::milli>(5.0));
        }
        return gone();
    };
    // Two requests, as the platform may refuse the first while the item is busy.
    for (int request = 0; request < 2; ++request)
    {
        bool accepted = false;
        {
            ScopedAutoReleasePool const pool;
            accepted = osservices::MoveToTrash(m_path.GetStdString());
        }
        if (accepted ? waitUntilGone() : gone())
            return true;
    }

    // Last resort: a plain move into ~/.Trash, under a name that replaces nothing already there.
    String const name = GetFileName();
    if (!IsPlainName(name))
        return false;
    try
    {
        // Never a home folder that does not exist.
        File const home = GetUserHomeDirectory();
        File const trash = home.GetChildFile(".Trash");
        if (!home.IsDirectory() || !trash.CreateDirectory())
            return false;
        // NAME, else NAME.2, NAME.3, ...: found in a few looks however many are there.
        String const freeName(osservices::FreeTrashName(trash.GetFullPathName().GetStdString(), name.GetStdString()));
        return freeName.IsNotEmpty() && MoveFileTo(File(freeName));
    }
    catch (Exception const&)
    {
        return false;
    }
}

bool File::CreateDirectory() const
{
    if (IsDirectory())
        return true;
    // A home folder that does not exist is never made: the folders of the user's files go inside
    // one that is there.
    if (m_path == GetUserHomeDirectory().m_path)
    {
        errno = ENOENT;
        return false;
    }
    String const parentPath = getPathUpToLastSlash();
    if (parentPath == m_path)
        throw Exception("Cannot create directory " + m_path.Quoted('"'), ZSP_HERE);
    // The parent is taken as it stands: parsing it again could change it (trailing spaces).
    File parent;
    parent.m_path = parentPath;
    if (!parent.CreateDirectory())
        return false;
    // A folder without any write permission is its owner's protection, as for a file written
    // there: nothing is made in it, even by a user the system would let (root).
    struct stat above{};
    if (stat(parentPath.c_str(), &above) == 0 && (above.st_mode & 0222) == 0)
    {
        errno = EACCES;
        return false;
    }
    String path(m_path);
    while (path.Length() > 1 && path.EndsWith('/'))
        path.RemoveLastCharacter();
    return mkdir(path.c_str(), 0777) == 0;
}

bool File::CreateDirectoryFor() const
{
    if (IsDirectory())
        return true;
    File parent;
    parent.m_path = getPathUpToLastSlash();
    return parent.CreateDirectory();
}

bool File::OverwriteIfNeeded(Overwrite const& overwrite) const
{
    // A folder keeps its own words; a device, a fifo or a socket is named as what it is.
    if (IsDirectory())
        throw Exception(m_path.Quoted('"') + " is a folder", ZSP_HERE);
    std::string refusal;
    if (!outside::CheckWriteTarget(m_path.GetStdString(), refusal))
        throw Exception(String(refusal), ZSP_HERE);
    if (ExistsAsFile() && overwrite != Overwrite::Allowed)
        throw Exception("File already exists " + m_path.Quoted('"'), ZSP_HERE);
    // The file stays until its replacement is complete: the writer (outside::Replacement) then
    // moves it to the trash, never destroyed, and renames the new file into its place.
    return true;
}

// ---- locations ----

File File::GetUserHomeDirectory()
{
    // A value starting with '~' cannot name the home folder (and would expand into itself).
    for (char const* variable : {"HOME", "home"})
    {
        char const* const value = std::getenv(variable);
        if (value != nullptr && value[0] != 0 && value[0] != '~')
            return File(String(value));
    }
    return File(GetCurrentWorkingDirectoryAsString());
}

String File::GetUserHomeDirectoryAsString() { return GetUserHomeDirectory().m_path; }

String File::GetCurrentWorkingDirectoryAsString()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return String();
    return File(String(buffer)).m_path;
}

File File::zsp_getExecutableFile() { return File(String(osservices::ExecutablePath())); }

File File::GetSpecialLocation(SpecialLocation const& location)
{
    switch (location)
    {
        case SpecialLocation::CurrentWorkingDirectory:
            return File(GetCurrentWorkingDirectoryAsString());
        case SpecialLocation::UserHomeDirectory:
            return GetUserHomeDirectory();
        case SpecialLocation::UserDocumentsDirectory:
            return File("~/Documents");
        case SpecialLocation::UserDesktopDirectory:
            return File("~/Desktop");
        case SpecialLocation::UserMusicDirectory:
            return File("~/Music");
        case SpecialLocation::UserMoviesDirectory:
            return File("~/Videos");
        case SpecialLocation::UserPicturesDirectory:
            return File("~/Pictures");
        case SpecialLocation::UserDownloadsDirectory:
            return File("~/Downloads");
        case SpecialLocation::UserCachesDirectory:
        {
            File const caches = Combine(BaseFolder("XDG_CACHE_HOME", ".cache"),
                                        zsp_getExecutableFile().GetFileNameWithoutExtension());
            caches.CreateDirectory();
            return caches;
        }
        case SpecialLocation::GlobalApplicationsDirectory:
            return File("/opt");
        case SpecialLocation::CurrentExecutableFile:
        case SpecialLocation::CurrentApplicationFile:
            return zsp_getExecutableFile();
        case SpecialLocation::ZorvoApplicationSupportDirectory:
            return Combine(BaseFolder("XDG_DATA_HOME", ".local/share"), "Zorvo");
        case SpecialLocation::ZorvoDocumentsDirectory:
            return File("~/Documents/Zorvo");
        case SpecialLocation::VortaDirectory:
            return File("~/Documents/Zorvo/vorta");
        case SpecialLocation::KaleidorDirectory:
            return File("~/Documents/Zorvo/kaleidor");
        case SpecialLocation::VortaPresetsDirectory:
            return File("~/Documents/Zorvo/vorta/presets");
        case SpecialLocation::SofaDirectory:
            return File("~/Documents/Zorvo/sofa");
        case SpecialLocation::TeylaDirectory:
            return File("~/Documents/Zorvo/teyla");
        case SpecialLocation::TavrelDocumentsDirectory:
            return File("~/Documents/Tavrel");
    }
    return File();
}

// ---- the path forms of Max ----

String File::TranslateAbsolutePathFromMaxMSP(String const& path)
{
    long const colon = path.IndexOfFirstOccurence(':');
    if (path.StartsWith("/") || colon < 0)
        return path;
    String translated("/Volumes/");
    translated << path.SubString(0, static_cast<unsigned long>(colon))
               << path.SubString(static_cast<unsigned long>(colon) + 1);
    return translated;
}

File File::CleanMaxMspFilename(String const& name)
{
    if (name.IsEmpty())
        return File();
    if (name.StartsWith("/") || name.StartsWith("~"))
        return File(name);
    if (name.Contains(String(":/")))
        return File(TranslateAbsolutePathFromMaxMSP(name));
    return Combine(GetUserHomeDirectoryAsString(), name);
}

File File::CleanPresetFilenameFromMaxMSP(String const& name)
{
    if (name.StartsWith("/"))
        return File(name);
    if (name.Contains(String(":/")))
        return File(TranslateAbsolutePathFromMaxMSP(name));
    File const presets = GetSpecialLocation(SpecialLocation::VortaPresetsDirectory);
    if (!presets.IsDirectory())
        presets.CreateDirectory();
    return Combine(presets, name);
}

File File::LoadFilenameFromMaxMsp(String const& name)
{
    if (name.IsEmpty())
        return File();
    String candidate(name);
    if (!name.StartsWith("/") && !name.StartsWith("~") && name.Contains(String(":/")))
        candidate = TranslateAbsolutePathFromMaxMSP(name);
    File const asGiven(candidate);
    if (asGiven.Exists())
        return asGiven;
    File const inHome = Combine(GetUserHomeDirectoryAsString(), name);
    if (inHome.Exists())
        return inHome;
    throw exceptions::NoSuchFile(name, ZSP_HERE);
}

File File::TryToRelocate(String const& path)
{
    String copy(path);
    bool removed = false;
    if (copy.StartsWith("/Users/"))
    {
        copy.RemoveFirstCharacters(7);
        removed = true;
    }
    if (copy.StartsWith("/home/"))
    {
        copy.RemoveFirstCharacters(6);
        removed = true;
    }
    if (removed)
    {
        // Drop the other user's name.
        long const slash = copy.IndexOfFirstOccurence('/');
        String const remainder = slash < 0 ? String() : copy.SubString(static_cast<unsigned long>(slash) + 1);
        if (remainder.IsNotEmpty())
        {
            File const inHome = Combine(GetUserHomeDirectoryAsString(), remainder);
            if (inHome.ExistsAsFile())
                return inHome;
        }
    }
    if (path.EndsWith(String(".sofa")) && !URL::IsProbablyAWebsiteURL(path))
    {
        String const name = File(path).GetFileName();
        if (name.IsNotEmpty())
        {
            File const inSofaFolder = Combine(GetSpecialLocation(SpecialLocation::SofaDirectory), name);
            if (inSofaFolder.ExistsAsFile())
                return inSofaFolder;
        }
    }
    if (path.StartsWith("/") || path.StartsWith("~"))
        return File();
    for (String const& folder : {GetUserHomeDirectoryAsString(), GetCurrentWorkingDirectoryAsString()})
    {
        File const candidate = Combine(folder, path);
        if (candidate.ExistsAsFile())
            return candidate;
    }
    return File();
}

// ---- the file exceptions that name a zsp::File ----

namespace exceptions
{

NoSuchFile::NoSuchFile(File const& file, SourceLineInfo const& location) : NoSuchFile(file.GetFullPathName(), location) {}

UnsupportedFile::UnsupportedFile(File const& file, SourceLineInfo const& location)
    : UnsupportedFile(file.GetFullPathName(), location)
{
}

ErrorReadingFile::ErrorReadingFile(File const& file, SourceLineInfo const& location)
    : ErrorReadingFile(file.GetFullPathName(), location)
{
}

} // namespace exceptions

} // namespace zsp
