// Finding files the way a Max user expects (the host's search path, default extensions, the home
// folder), the searcher that every processor's OSC interface uses for the file names it
// receives, the text-file dialogs, and the preset save and load that the "/preset/export" and
// "/preset/load" messages run on the main thread.
#pragma once

#include "common/ZspString.h"
#include "files/ZspFile.h"
#include "osc/ZspFilePathSearcher.h"
#include "osc/ZspOscInterface.h"

#include <maxsdk.h>

namespace maxmsp
{

// Tried in this order by FindFile on a name without extension.
inline constexpr char const* kDefaultExtensions[] = {".wav", ".aif", ".aiff", ".txt", ".jpg", ".json", ".svg", ".xml", ".sofa"};

// The full path of a file, or empty. "kemar" (any case) stays "kemar"; a "~" name is cleaned
// without a test; an absolute path counts when the file exists; any other name is looked up in
// the host's search path (as it is, then with each default extension when it has none), then
// under the home folder.
zsp::String FindFile(zsp::String const& name);
// Empty for the symbol "none".
zsp::String FindFile(t_symbol* name);

class MaxMspFilePathSearcher : public zsp::FilePathSearcher
{
public:
    ~MaxMspFilePathSearcher() override = default;
    zsp::File SearchInPath(zsp::String const& name) const override;
};

// A path starting with '/' as it is, a "~" path expanded, anything else under the home folder.
zsp::String PrependPathIfNeeded(zsp::String const& name);

// The chosen path, or empty when the dialog was cancelled.
zsp::String openSaveAsDialogForTEXTFile(zsp::String const& defaultName);
zsp::String OpenSaveAsDialogForTxtFile();
zsp::String OpenDialogForTxtFile();

// Through the interface's preset manager (nothing for a null interface); on success posts
// "file saved: " with the quoted file written (".txt" added to a name without extension) or
// "file loaded: " and the quoted path in the object's name. Failures (a missing folder, a write
// that fails) are the preset manager's exceptions, posted in the object's name.
void SavePreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path);
// The same with the state taken at the export's moment.
void SavePreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path, zsp::OscBundle const& state);
void LoadPreset(t_object* x, zsp::OscInterface* oscInterface, zsp::String const& path);

// The main-thread halves of "/preset/export" and "/preset/load". Export: no atom opens the save
// dialog, one symbol names the file (PrependPathIfNeeded); load: no atom opens the open dialog,
// one symbol is found with FindFile (else the error "Couldn't locate file: " and the quoted
// name). Any other atoms post "invalid message: /preset/export" (or load) and the atoms.
void RunPresetExport(t_object* x, zsp::OscInterface* oscInterface, long argc, t_atom* argv);
void RunPresetLoad(t_object* x, zsp::OscInterface* oscInterface, long argc, t_atom* argv);

} // namespace maxmsp
