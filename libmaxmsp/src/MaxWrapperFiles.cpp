/*
 * Turns names from patches, messages and dialogs into full paths, and saves or loads presets with
 * them. A load message goes through FindFile, which searches for the file, and an export through
 * PrependPathIfNeeded, which only builds a path; without atoms, both ask in a dialog instead. An
 * empty string stands for not found or cancelled, so callers test for it before they go on.
 * Exceptions from saving and loading are caught here and posted in the object's name.
 */
#include "MaxWrapperFiles.h"

#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperConsole.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperTypes.h"

#include <cstring>
#include <string>

namespace maxmsp
{

namespace
{

// Longest name handed to the host's file search.
constexpr unsigned long kMaximumSearchedNameLength = 511;

constexpr t_fourcc kTextFileType = MAXSDK_FOURCC('T', 'E', 'X', 'T');

zsp::String locateInSearchPath(zsp::String const& name)
{
    char buffer[MAX_PATH_CHARS] = {};
    // The buffer starts zeroed, so a name cut at 511 characters still ends in a null.
    std::strncpy(buffer, name.c_str(), kMaximumSearchedNameLength);
    short folder = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buffer, &folder, &type, nullptr, 0) != 0)
        return zsp::String();
    char fullPath[MAX_PATH_CHARS] = {};
    if (path_topathname(folder, buffer, fullPath) != 0)
        return zsp::String();
    return zsp::File::TranslateAbsolutePathFromMaxMSP(zsp::String(fullPath));
}

bool hasExtension(zsp::String const& name)
{
    long const lastSlash = name.IndexOfLastOccurence('/');
    long const lastDot = name.IndexOfLastOccurence('.');
    // A dot in a folder name does not count: in "my.folder/kick" the last dot is at 2 and the last
    // slash at 9, so there is no extension.
    return lastDot > lastSlash;
}

} // namespace

zsp::String FindFile(zsp::String const& name)
{
    // Tested first, so a file named just "kemar" in the search path is never looked for.
    if (name.EqualsIgnoreCase("kemar"))
        return "kemar";
    if (name.StartsWith("~"))
        return zsp::File::CleanMaxMspFilename(name).GetFullPathName();
    if (zsp::File::IsAbsolutePath(name))
    {
        zsp::String const path = zsp::File::TranslateAbsolutePathFromMaxMSP(name);
        return zsp::File(path).Exists() ? path : zsp::String();
    }

    zsp::String path = locateInSearchPath(name);
    if (path.IsNotEmpty())
        return path;
    if (!hasExtension(name))
    {
        for (char const* extension : kDefaultExtensions)
        {
            // For "kick" this tries "kick.wav", then "kick.aif" and so on; the first one found
            // wins.
            path = locateInSearchPath(name + extension);
            if (path.IsNotEmpty())
                return path;
        }
    }
    // No extension is added here: "kick" matches only that exact name in the home folder.
    zsp::File const inHome = zsp::File::Combine(zsp::File::GetUserHomeDirectory(), name);
    if (inHome.Exists())
        return inHome.GetFullPathName();
    return zsp::String();
}

zsp::String FindFile(t_symbol* name)
{
    // sym_none is null until CommonSymbols::Initialize has run; the comparison of the text
    // recognises "none" even then.
    if (name == nullptr || name == CommonSymbols::sym_none || std::strcmp(name->s_name, "none") == 0)
        return zsp::String();
    return FindFile(zsp::String(name->s_name));
}

zsp::File MaxMspFilePathSearcher::SearchInPath(zsp::String const& name) const { return zsp::File(FindFile(name)); }

zsp::String PrependPathIfNeeded(zsp::String const& name)
{
    // Unlike FindFile, this does not look for the file, so an export can name one that does not
    // exist yet.
    if (name.StartsWith("/"))
        return name;
    if (name.StartsWith("~"))
        return zsp::File(name).GetFullPathName();
    return zsp::File::Combine(zsp::File::GetUserHomeDirectoryAsString(), name).GetFullPathName();
}

zsp::String openSaveAsDialogForTEXTFile(zsp::String const& defaultName)
{
    char name[MAX_PATH_CHARS] = {};
    // One character less than the buffer holds, so its last zero still ends the name.
    std::strncpy(name, defaultName.c_str(), MAX_PATH_CHARS - 1);
    short folder = 0;
    t_fourcc type = 0;
    t_fourcc types[1] = {kTextFileType};
    if (saveasdialog_extended(name, &folder, &type, types, 1) != 0)
        return zsp::String();
    char fullPath[MAX_PATH_CHARS] = {};
    // Unlike path_topathname, this builds a path for a file that need not exist yet.
    if (path_topotentialname(folder, name, fullPath, 0) != 0)
        return zsp::String();
    return zsp::File::TranslateAbsolutePathFromMaxMSP(zsp::String(fullPath));
}

zsp::String OpenSaveAsDialogForTxtFile() { return openSaveAsDialogForTEXTFile("file.txt"); }

zsp::String OpenDialogForTxtFile()
{
    char name[MAX_PATH_CHARS] = {};
    short folder = 0;
    t_fourcc type = 0;
    t_fourcc types[1] = {kTextFileType};
    if (open_dialog(name, &folder, &type, types, 1) != 0)
        return zsp::String();
    char fullPath[MAX_PATH_CHARS] = {};
    if (path_topathname(folder, name, fullPath) != 0)
        return zsp::String();
    return zsp::File::TranslateAbsolutePathFromMaxMSP(zsp::String(fullPath));
}

namespace
{

// Both SavePreset overloads pass their save as a callable and share the null test, the message and
// the exception handling. The null test has to come before the call, as the callables dereference
// the pointer.
template <typename Save>
void savePresetAndPost(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path, Save&& save)
{
    if (oscInterface == nullptr)
        return;
    try
    {
        // The name written, ".txt" included when the preset manager added it.
        if (save())
        {
            zsp::String const written = oscInterface->GetPresetManager().GetLastSavedFile().GetFullPathName();
            Console::postMessage(x, "file saved: " + (written.IsEmpty() ? path : written).Quoted('"'));
        }
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

} // namespace

void SavePreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path)
{
    // Capturing by reference is enough, because the callable runs before this function returns.
    savePresetAndPost(x, oscInterface, path, [&] { return oscInterface->SavePreset(zsp::File(path)); });
}

void SavePreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path, zsp::OscBundle const& state)
{
    savePresetAndPost(x, oscInterface, path, [&] { return oscInterface->SavePreset(zsp::File(path), state); });
}

void LoadPreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path)
{
    if (oscInterface == nullptr)
        return;
    try
    {
        if (oscInterface->LoadPreset(zsp::File(path), zsp::MessageFlag::kNotify))
            Console::postMessage(x, "file loaded: " + path.Quoted('"'));
    }
    catch (...)
    {
        PostThrownException(x);
    }
}

void RunPresetExport(t_object* x, zsp::OscInterface* oscInterface, long argc, t_atom* argv)
{
    zsp::String path;
    if (argc <= 0)
        path = OpenSaveAsDialogForTxtFile();
    else if (argc == 1 && atom_gettype(argv) == A_SYM)
        path = PrependPathIfNeeded(zsp::String(atom_getsym(argv)->s_name));
    else
    {
        // Reached with a single atom that is not a symbol, or with two or more atoms.
        post_error_message(x, static_cast<unsigned long>(argc), argv, "invalid message: /preset/export");
        return;
    }
    if (path.IsNotEmpty())
        SavePreset(x, oscInterface, path);
}

void RunPresetLoad(t_object* x, zsp::OscInterface* oscInterface, long argc, t_atom* argv)
{
    zsp::String path;
    if (argc <= 0)
        path = OpenDialogForTxtFile();
    else if (argc == 1 && atom_gettype(argv) == A_SYM)
    {
        t_symbol* const name = atom_getsym(argv);
        // The symbol "none" also gives an empty path, so it ends in the error below.
        path = FindFile(name);
        if (path.IsEmpty())
        {
            Console::postError(x, "Couldn't locate file: " + zsp::String(name->s_name).Quoted('"'));
            return;
        }
    }
    else
    {
        post_error_message(x, static_cast<unsigned long>(argc), argv, "invalid message: /preset/load");
        return;
    }
    // Only the dialog can leave the path empty here, as the symbol branch has already returned in
    // that case; a cancelled load posts nothing.
    if (path.IsNotEmpty())
        LoadPreset(x, oscInterface, path);
}

} // namespace maxmsp
